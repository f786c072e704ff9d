#pragma once
// The rendering device: an OpenGL 3.3 core context on the application window, offered with
// the calls of a Direct3D device.
//
// The device interface (engine/devices/D3DInterface.h) creates it from the present
// parameters and resets it for every display-mode change; everything that draws reaches it
// through `D3DInterface::getDevice`. OpenGL is never really lost, but a minimised window
// counts as a lost device: while minimised `testCooperativeLevel` answers D3DERR_DEVICELOST,
// after restoring D3DERR_DEVICENOTRESET until `reset` runs, so the engine rebuilds its window-
// sized resources as it would after a real loss. Clearing and presenting go straight to GL.
//
// States: render and sampler states, textures, viewport and scissor rectangle are kept in a
// shadow table (engine/devices/RenderStates.h) and given to GL lazily: whoever draws calls
// `applyStateChanges` right before its GL draw call, and only what changed since is applied.
//
// Conventions (pinned by tests/engine/devices/GLTextureTest.cpp):
// - Row 0 is the top, on the screen and in texture targets; viewport and scissor rectangles
//   count rows from the top. Vertex shaders output Direct3D clip space (y up on the screen) and
//   pass it through `lan_d3dClip` (kClipFixGLSL) with the uniform from `getClipFix`: on the
//   back buffer it leaves y as it is; in a texture target it negates y, so that target row 0
//   lands in texture row 0 and textures sample with v = 0 at the top. Culling follows.
// - User clip planes are Direct3D clip-space planes: `lan_d3dClip` writes gl_ClipDistance from
//   them in vertex shaders, and the device switches GL_CLIP_DISTANCE0 + i on exactly while
//   D3DRS_CLIPPING is TRUE and bit i of D3DRS_CLIPPLANEENABLE is set (see `SetClipPlane`).
// - Depth: Direct3D's clip z from 0 to 1. With GL_ARB_clip_control the device sets
//   glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE) and `getClipFix` keeps z; otherwise it gives
//   z' = 2z - w. Viewport MinZ..MaxZ become glDepthRange.
// - Matrices: D3DX layout (row vectors, stored row by row). Upload them with
//   `uploadMatrixUniform` (glUniformMatrix4fv with transpose GL_TRUE) and write `v * M` in
//   GLSL, exactly as Direct3D's mul(v, M); products keep D3DX's order (world * view * proj).
//   (Uploading unchanged with GL_FALSE would need `M * v` instead: do not mix the two.)
// - Vertex colours: a D3DCOLOR (0xAARRGGBB, in memory B, G, R, A) is bound with
//   glVertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, ...) and arrives in
//   the shader as vec4(r, g, b, a).
// - Pixel centres lie at +0.5 (GL's rule, not Direct3D 9's): a quad with whole-pixel corners
//   covers exactly those pixels and maps texels one to one; draw code must not add
//   Direct3D 9's half-pixel shift.
// - Drawing: `DrawPrimitive` and `DrawIndexedPrimitive` draw the buffers of the streams through
//   the vertex declaration (or FVF) set, with the GL program in use. When none is (effects
//   leave none after `end`), a built-in colour shader draws: positions through world x view x
//   projection, the vertex colour (white without one); lighting and texture stages are not
//   modelled. Code that draws with its own GL program leaves it in use; the device's draws
//   then use that program.
// - Clear: fills the viewport (cut by the scissor rectangle while D3DRS_SCISSORTESTENABLE is
//   on) whatever the colour write mask and stencil write mask are, as Direct3D does.

#include "engine/devices/D3DBuffers.h"
#include "engine/devices/D3DTypes.h"
#include "engine/devices/D3DVertexDeclaration.h"
#include "engine/devices/RenderStates.h"
#include "platform/D3DXMatrix.h"
#include "platform/GLContext.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// What a draw call's vertices form.
enum D3DPRIMITIVETYPE : unsigned {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

// Texture filters of a copy between targets (StretchRect) use D3DTEXF_POINT or D3DTEXF_LINEAR.

namespace Lanthorn {

class GLTexture;
class GLRenderTarget;

// User clip planes a device has.
constexpr unsigned kClipPlaneCount = 6;

// What `lan_d3dClip` needs (kClipFixGLSL): y sign, z scale and z offset (times w).
struct ClipFix {
    float flipY = 1.0f;
    float zScale = 1.0f;
    float zOffset = 0.0f;
};

class D3DDevice {
public:
    ~D3DDevice();
    D3DDevice(const D3DDevice&) = delete;
    D3DDevice& operator=(const D3DDevice&) = delete;

    // Creates the context on the parameters' device window and applies the parameters.
    // Null on failure, with the reason in `error`.
    static std::unique_ptr<D3DDevice> create(const D3DPRESENT_PARAMETERS& parameters, std::string* error = nullptr);

    // The buffer layout the window needs for these parameters (depth, stencil, samples);
    // ask for it before the window is created.
    static Platform::GLSettings surfaceSettingsFor(const D3DPRESENT_PARAMETERS& parameters);

    // D3D_OK while the device can draw; D3DERR_DEVICELOST while the window is minimised or
    // gone; D3DERR_DEVICENOTRESET once it can be used again after a `reset`.
    HRESULT testCooperativeLevel();
    // Takes new present parameters (back-buffer size, presentation interval). D3DERR_INVALIDCALL
    // for an empty back buffer; D3DERR_DEVICELOST while the window is minimised or gone.
    HRESULT reset(const D3DPRESENT_PARAMETERS& parameters);

    // Clears the whole back buffer: the D3DCLEAR_* targets to the colour (0xAARRGGBB), the
    // depth and the stencil value.
    HRESULT clear(DWORD flags, D3DCOLOR colour, float z, DWORD stencil);
    // Clears colour, depth (to 1) and stencil (to 0).
    HRESULT clear(D3DCOLOR colour);
    // Starts a frame: makes the context current and sets the viewport to the back buffer.
    HRESULT beginScene();
    // Ends the frame started by `beginScene`.
    HRESULT endScene();
    // Frames ended so far: every sprite batch of a frame has ended by then, so what a batch
    // may still hold can be freed once this count has moved on.
    unsigned long long getScenesEnded() const { return m_scenesEnded; }
    // Shows the back buffer; D3DERR_DEVICELOST when the window is minimised or gone.
    HRESULT present();

    // [SECTION] Drawing part of a frame

    // Limits every clear and draw into the back buffer to the rectangle (pixels, row 0 at the
    // top; cut by the scissor rectangle too while that is on), so that a frame can be drawn
    // again where it changed only; null lets them reach the whole back buffer again. Drawing
    // into texture targets is never limited.
    void setFrameRegion(const RECT* region);
    // Whether a frame region is set, and which.
    bool getFrameRegion(RECT& out) const;
    // Whether `presentRegion` can show part of the back buffer on this system (X11 with
    // GLX_MESA_copy_sub_buffer, as Mesa offers it).
    bool canPresentRegion() const;
    // Shows the rectangle of the back buffer (row 0 at the top), leaving the rest of the
    // window as it was. D3DERR_INVALIDCALL when the system cannot; D3DERR_DEVICELOST as
    // `present`.
    HRESULT presentRegion(const RECT& region);

    // [SECTION] States

    // Sets a render state (kept until the next draw, see `applyStateChanges`).
    // D3DERR_INVALIDCALL for a number that names no state.
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    // A render state's value; D3DERR_INVALIDCALL for a number that names no state.
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const;
    // Sets a sampler state of a texture stage (0 to 15).
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
    // A sampler state's value.
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const;
    // Binds a texture to a stage (null unbinds); bound at once to texture unit `stage`. A
    // texture destroyed while bound is unbound by itself.
    HRESULT SetTexture(DWORD stage, GLTexture* texture);
    // The texture of a stage, or null.
    GLTexture* GetTexture(DWORD stage) const;
    // A state block of that kind holding the current states.
    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, std::unique_ptr<D3DStateBlock>& block);

    // Sets the viewport (pixels of the current target, row 0 at the top). D3DERR_INVALIDCALL
    // when it reaches outside the target or MinZ/MaxZ leave 0..1.
    HRESULT SetViewport(const D3DVIEWPORT9& viewport);
    HRESULT GetViewport(D3DVIEWPORT9* viewport) const;
    // Stores the world, view or projection transform (all identity at creation and after a
    // reset); D3DERR_INVALIDCALL for another kind or a null matrix.
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE kind, const D3DXMATRIX* matrix);
    // The stored transform of that kind; D3DERR_INVALIDCALL for another kind or a null matrix.
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE kind, D3DXMATRIX* matrix) const;

    // Sets the scissor rectangle (used while D3DRS_SCISSORTESTENABLE is on).
    HRESULT SetScissorRect(const RECT& rect);
    HRESULT GetScissorRect(RECT* rect) const;

    // Stores user clip plane `index` (a, b, c, d; 0 to kClipPlaneCount - 1) in Direct3D clip
    // space: a vertex at clip position p is kept where dot(plane, p) >= 0. The plane cuts while
    // D3DRS_CLIPPING is TRUE and bit `index` of D3DRS_CLIPPLANEENABLE is set, in every shader
    // that ends with `lan_d3dClip` (kClipFixGLSL) and gets the planes from `uploadClipPlanes`
    // (the colour shader, sprites and effects do). D3DERR_INVALIDCALL for another index or a
    // null plane.
    HRESULT SetClipPlane(DWORD index, const float* plane);
    HRESULT GetClipPlane(DWORD index, float* plane) const;
    // Gives the planes in force to the uniform `lan_ClipPlanes` (at `location`) of the program
    // in use, zeros (which clip nothing) for the others, when `uploaded` (the program's record,
    // 0 for a new program) is older than they are; then records them as uploaded. No GL call
    // otherwise, nor for a new program while no plane is in force, so drawing without clip
    // planes costs nothing.
    void uploadClipPlanes(int location, unsigned long long& uploaded) const;
    // Changes whenever a plane's value or the set of planes in force changes (never 0): what
    // `uploadClipPlanes` compares.
    unsigned long long getClipPlaneSerial() const { return m_clipPlaneSerial; }

    // [SECTION] Vertices and drawing

    // A vertex buffer of `size` bytes; `fvf` only records the code (0 for declarations).
    HRESULT CreateVertexBuffer(UINT size, DWORD usage, DWORD fvf, std::unique_ptr<D3DVertexBuffer>& buffer);
    // An index buffer of `size` bytes of D3DFMT_INDEX16 or D3DFMT_INDEX32 indices.
    HRESULT CreateIndexBuffer(UINT size, DWORD usage, D3DFORMAT format, std::unique_ptr<D3DIndexBuffer>& buffer);
    // A vertex declaration of the elements up to D3DDECL_END.
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    std::unique_ptr<D3DVertexDeclaration>& declaration);
    // Sets the vertex layout of the next draws (null for none).
    HRESULT SetVertexDeclaration(D3DVertexDeclaration* declaration);
    // The declaration set, or the one of the FVF set last; null when none.
    D3DVertexDeclaration* GetVertexDeclaration() const { return m_declaration; }
    // Sets the layout from an FVF code (the device keeps one declaration per code).
    // D3DERR_INVALIDCALL for a code without position or with unknown bits.
    HRESULT SetFVF(DWORD fvf);
    // The FVF code set last, 0 when a declaration was set after it.
    DWORD GetFVF() const { return m_fvf; }
    // Sets the buffer a stream reads, from byte `offset`, `stride` bytes a vertex (null
    // unsets). D3DERR_INVALIDCALL for a stream past kStreamCount.
    HRESULT SetStreamSource(UINT stream, D3DVertexBuffer* buffer, UINT offset, UINT stride);
    HRESULT GetStreamSource(UINT stream, D3DVertexBuffer** buffer, UINT* offset, UINT* stride) const;
    // Sets the index buffer of indexed draws (null unsets).
    HRESULT SetIndices(D3DIndexBuffer* indices);
    D3DIndexBuffer* GetIndices() const { return m_indices; }
    // Draws `count` primitives from vertex `start` of the streams. D3DERR_INVALIDCALL without
    // a declaration, with a locked, destroyed or missing buffer on a declared stream, for a
    // count of 0 or a range past a buffer's end.
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count);
    // Draws `count` primitives from index `startIndex` of the index buffer; each index is
    // added to `baseVertex`. `minIndex` and `vertexCount` bound the vertices used (checked
    // against the buffers, as far as they tell). Fails as `DrawPrimitive`, and without indices.
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int baseVertex, UINT minIndex, UINT vertexCount,
                                 UINT startIndex, UINT count);

    // Copies a rectangle of one target into a rectangle of another (null target: the back
    // buffer; null rectangle: the whole target), stretched with D3DTEXF_POINT or
    // D3DTEXF_LINEAR (D3DTEXF_NONE copies as POINT). Rows count from the top on both sides.
    // Targets of different sizes and formats copy into each other (8-bit, L16 and float
    // targets alike; an 8-bit target clamps what it takes to 0..1). The current target stays.
    // D3DERR_INVALIDCALL for an empty rectangle or one reaching outside its target, another
    // filter, or overlapping rectangles of the same target (GL leaves that copy undefined).
    HRESULT StretchRect(GLRenderTarget* source, const RECT* sourceRect, GLRenderTarget* dest, const RECT* destRect,
                        DWORD filter);
    // Copies level 0 of a 2D render-target texture into level 0 of a SYSTEMMEM texture of the
    // same size and format (the CPU copy then holds the GPU's image, rows from the top), as
    // Direct3D's GetRenderTargetData; see GLTexture::copyTargetTo. D3DERR_INVALIDCALL for a
    // null texture and as copyTargetTo.
    HRESULT GetRenderTargetData(GLTexture* renderTarget, GLTexture* destination);

    // Draws into a texture target from now on; null returns to the back buffer. As in
    // Direct3D, the viewport becomes the whole new target and the scissor rectangle too.
    HRESULT SetRenderTarget(GLRenderTarget* target);
    // The current texture target, or null for the back buffer.
    GLRenderTarget* GetRenderTarget() const { return m_target; }
    // Size of the current target (the back buffer's drawable size when no texture target).
    UINT getTargetWidth() const;
    UINT getTargetHeight() const;

    // Gives GL every state changed since the last call: render states, sampler states of the
    // stages with a texture, viewport and scissor rectangle. Call it right before each draw.
    void applyStateChanges();
    // The shadow table (for tests and diagnostics).
    const RenderStateShadow& getStateShadow() const { return m_states; }
    // GL state groups touched by the last `applyStateChanges` (0 when nothing had changed).
    int getLastAppliedCount() const { return m_lastApplied; }
    // Draw calls made on this device so far: whoever draws calls `countDrawCall` after each
    // GL draw call (tests and benchmarks compare the count before and after).
    void countDrawCall() { ++m_drawCalls; }
    unsigned long long getDrawCallCount() const { return m_drawCalls; }
    // The alpha test for the shader uniform `lan_AlphaTest` (kAlphaTestGLSL).
    AlphaTestValues getAlphaTest() const { return m_states.getAlphaTest(); }
    // The clip-space fix for the shader uniform `lan_ClipFix` (kClipFixGLSL) on the current
    // target.
    ClipFix getClipFix() const;
    // Whether GL takes Direct3D's depth range as it is (glClipControl).
    bool hasClipControl() const { return m_clipControl; }
    // Switches glClipControl off or on, so tests can check the shader-side depth mapping that
    // drivers without it use. Does nothing where GL has no clip control.
    void setClipControlForTests(bool on);

    // Reads the current target's pixels: `width` x `height` values 0xAARRGGBB, row 0 at the
    // top, each channel clamped to 0..1 and taken to 8 bits (an L16 target gives its value in
    // red, green and blue 0, alpha 1: read float and L16 targets exactly through
    // GLTexture::readBack). False when nothing can be read.
    bool readPixels(std::vector<DWORD>& pixels, UINT& width, UINT& height);

    // The parameters in use.
    const D3DPRESENT_PARAMETERS& getPresentParameters() const { return m_parameters; }
    // The swap interval given to GL (0 presents at once).
    int getSwapInterval() const { return m_swapInterval; }

    // Makes the next `count` creations fail, as a system without OpenGL would (for tests).
    static void failNextCreations(int count);
    // Makes the next `count` resets fail (for tests).
    static void failNextResets(int count);

private:
    D3DDevice() = default;
    bool windowUsable() const;
    void applyParameters(const D3DPRESENT_PARAMETERS& parameters);

    void initStates();
    // Takes a new clip-plane serial when the set of planes in force has changed.
    void noteClipPlanesInForce();
    void forgetTexture(GLTexture* texture);
    void resetViewportToTarget();
    void applyViewportAndScissor();
    void clearRect(int& x, int& y, int& width, int& height) const;
    HRESULT prepareDraw(UINT firstVertex, UINT vertexEnd);
    void bindVertexAttributes();
    void useColourShader();
    void finishDraw();
    // Unsets a buffer or declaration that is being destroyed.
    void forgetVertexInput(const void* resource);
    // Whether the frame region limits the drawing now (it is set and the back buffer is the
    // target).
    bool regionInForce() const { return m_hasRegion && !m_target; }

    std::unique_ptr<Platform::GLContext> m_context;
    D3DPRESENT_PARAMETERS m_parameters{};
    RenderStateShadow m_states;
    std::array<GLTexture*, kSamplerCount> m_textures{};
    std::array<unsigned, kSamplerCount> m_samplers{};   // GL sampler objects per stage
    std::array<bool, kSamplerCount> m_samplerMips{};     // mip state the sampler was built for
    D3DVIEWPORT9 m_viewport{};
    RECT m_scissor{};
    D3DXMATRIX m_world, m_view, m_projection;
    std::array<std::array<float, 4>, kClipPlaneCount> m_clipPlanes{};
    unsigned long long m_clipPlaneSerial = 0;  // see getClipPlaneSerial
    DWORD m_clipPlanesInForce = 0;             // activeClipPlaneBits of the states
    // Vertex input: the declaration (maybe one of `m_fvfDeclarations`), the streams, indices.
    struct Stream {
        D3DVertexBuffer* buffer = nullptr;
        UINT offset = 0;
        UINT stride = 0;
    };
    D3DVertexDeclaration* m_declaration = nullptr;
    DWORD m_fvf = 0;
    std::vector<std::pair<DWORD, std::unique_ptr<D3DVertexDeclaration>>> m_fvfDeclarations;
    std::array<Stream, kStreamCount> m_streams{};
    D3DIndexBuffer* m_indices = nullptr;
    unsigned m_vertexArray = 0;  // made at the first draw
    // The built-in colour shader, made at its first use.
    unsigned m_colourProgram = 0;
    int m_colourTransform = -1, m_colourClipFix = -1, m_colourAlphaTest = -1, m_colourHasColour = -1;
    int m_colourClipPlanes = -1;
    unsigned long long m_colourClipPlanesUploaded = 0;
    bool m_colourInUse = false;  // the draw being made uses the colour shader
    bool m_viewportDirty = true;
    UINT m_backBufferWidth = 0;   // drawable size the back-buffer viewport was made for
    UINT m_backBufferHeight = 0;
    GLRenderTarget* m_target = nullptr;
    bool m_clipControl = false;
    int m_lastApplied = 0;
    unsigned long long m_drawCalls = 0;
    unsigned long long m_scenesEnded = 0;
    int m_swapInterval = 0;
    bool m_inScene = false;
    bool m_lost = false;
    RECT m_region{};
    bool m_hasRegion = false;
    bool m_regionScissorSwitch = false; // the scissor switch the region's rectangle was cut for
};

// Sets a mat4 uniform (or an array of `count`) from D3DX matrices (16 floats each, row by row)
// so that `v * M` in GLSL is Direct3D's mul(v, M). The program must be in use.
void uploadMatrixUniform(int location, const float* matrices, int count = 1);

// The GL swap interval of a presentation interval: 0 for immediate, 1 for the default and
// one retrace, 2 to 4 for two to four retraces.
int swapIntervalFor(UINT presentationInterval);

} // namespace Lanthorn
