/*
 * Collects textured quads between Begin and End and draws them with GL in as few calls as their
 * order allows. Draw places the four corners on the CPU with the current transform and queues
 * them; End and Flush sort the queue if a flag asks for it, cut it into runs of one texture and
 * send each run through one shared vertex buffer and a fixed index buffer. Render states,
 * textures, clip planes and alpha test go through the D3DDevice, so Begin can save them and End
 * can put them back. The GL objects are dropped when the device is lost and made again on reset;
 * Begin refuses while they are missing.
 */
#include "engine/graphics/D3DXSpriteStandIn.h"

#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/GLTexture.h"
#include "engine/devices/RenderStates.h"
#include "engine/graphics/Texture.h"
#include "platform/GLContext.h"
#include "platform/GLProgram.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <string>

namespace Lanthorn {

namespace {

// Quads drawn by one GL draw call at most (the index buffer holds this many).
constexpr std::size_t kQuadsPerDraw = 4096;

// Vertices are row vectors multiplied from the left, as in D3DX math. The text has no #version
// line because createObjects puts the version and the helper that defines lan_d3dClip in front of
// it.
const char* const kVertexShader = R"GLSL(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec4 a_Colour;
layout(location = 2) in vec2 a_TexCoord;
uniform mat4 u_Transform;
out vec4 v_Colour;
out vec2 v_TexCoord;
void main()
{
    gl_Position = lan_d3dClip(vec4(a_Position, 1.0) * u_Transform);
    v_Colour = a_Colour;
    v_TexCoord = a_TexCoord;
}
)GLSL";

const char* const kFragmentShader = R"GLSL(
in vec4 v_Colour;
in vec2 v_TexCoord;
uniform sampler2D u_Texture;
out vec4 o_Colour;
void main()
{
    vec4 colour = texture(u_Texture, v_TexCoord) * v_Colour;
    lan_alphaTest(colour.a);
    o_Colour = colour;
}
)GLSL";

D3DXMATRIX identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

} // namespace

// [SECTION] Creation

HRESULT D3DXCreateSprite(D3DDevice* device, ID3DXSprite** sprite)
{
    if (!device || !sprite)
        return D3DERR_INVALIDCALL;
    *sprite = nullptr;
    auto* created = new ID3DXSprite(device);
    // The new object starts with one reference, so on failure Release deletes it and the caller's
    // pointer stays null.
    if (!created->createObjects()) {
        created->Release();
        return E_FAIL;
    }
    *sprite = created;
    return D3D_OK;
}

ID3DXSprite::ID3DXSprite(D3DDevice* device)
    : m_device(device), m_transform(identity()), m_view(identity()), m_projection(identity())
{
}

ID3DXSprite::~ID3DXSprite() { releaseObjects(); }

unsigned ID3DXSprite::Release()
{
    if (m_refCount == 0)
        return 0;
    // The count is kept in a local because the members are gone after `delete this`.
    const unsigned left = --m_refCount;
    if (left == 0)
        delete this;
    return left;
}

bool ID3DXSprite::createObjects()
{
    // Makes a repeated call harmless: old GL names are deleted before new ones overwrite them.
    releaseObjects();
    const std::string header = "#version 330 core\n";
    std::string error;
    m_program = Platform::buildGLProgram(header + kClipFixGLSL + kVertexShader,
                                         header + kAlphaTestGLSL + kFragmentShader, error);
    if (!m_program) {
        logMessage(LOG_KIND_ERROR, 100, L"The sprite drawer's shaders did not build: " + fromUtf8(error));
        releaseObjects();
        return false;
    }
    m_uniformTransform = glGetUniformLocation(m_program, "u_Transform");
    m_uniformClipFix = glGetUniformLocation(m_program, "lan_ClipFix");
    m_uniformClipPlanes = glGetUniformLocation(m_program, "lan_ClipPlanes");
    // A newly linked program holds none of the device's clip planes, so the record starts at 0.
    m_clipPlanesUploaded = 0;
    m_uniformAlphaTest = glGetUniformLocation(m_program, "lan_AlphaTest");
    m_uniformTexture = glGetUniformLocation(m_program, "u_Texture");

    glGenVertexArrays(1, &m_vao);
    // The vertex array records the attribute layout and the index buffer bound below, so drawRun
    // needs to bind just this one object to get both back.
    glBindVertexArray(m_vao);
    glGenBuffers(1, &m_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    // A D3DCOLOR 0xAARRGGBB lies in little-endian memory as B, G, R, A. GL_BGRA puts the bytes
    // back in RGBA order for the shader, and GL_TRUE scales 0..255 to 0..1.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, colour)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));

    // The index pattern does not change, so it is built once for the largest run. The highest
    // index is 4096 * 4 - 1 = 16383, which fits GLushort; a larger kQuadsPerDraw has to stay
    // within 16384 quads.
    std::vector<GLushort> indices(kQuadsPerDraw * 6);
    for (std::size_t q = 0; q < kQuadsPerDraw; ++q) {
        const GLushort base = GLushort(q * 4);
        // Two triangles share the edge from top-right to bottom-left. Quad 0 gives 0,1,2 and
        // 1,3,2; quad 1 gives 4,5,6 and 5,7,6.
        const GLushort quad[6] = {base, GLushort(base + 1), GLushort(base + 2), GLushort(base + 1),
                                  GLushort(base + 3), GLushort(base + 2)};
        std::copy(quad, quad + 6, indices.begin() + std::ptrdiff_t(q * 6));
    }
    glGenBuffers(1, &m_ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
    // Unbound last, since the index buffer binding belongs to the bound vertex array and later
    // buffer binds must not change it.
    glBindVertexArray(0);
    return true;
}

void ID3DXSprite::releaseObjects()
{
    // Without a context (the program's end, after the window) the objects are gone already.
    if (!Platform::GLContext::anyCurrent()) {
        m_vao = m_vbo = m_ibo = m_program = 0;
        return;
    }
    if (m_vao)
        glDeleteVertexArrays(1, &m_vao);
    if (m_vbo)
        glDeleteBuffers(1, &m_vbo);
    if (m_ibo)
        glDeleteBuffers(1, &m_ibo);
    if (m_program)
        glDeleteProgram(m_program);
    // Zero marks the objects as missing: Begin and drawQueued test m_program, and a second release
    // finds nothing to delete.
    m_vao = m_vbo = m_ibo = m_program = 0;
}

HRESULT ID3DXSprite::OnLostDevice()
{
    m_quads.clear();
    // The saved states are dropped without being applied, and quads still queued are not drawn.
    m_savedStates.reset();
    releaseObjects();
    return D3D_OK;
}

HRESULT ID3DXSprite::OnResetDevice()
{
    // A reset without a loss before it keeps the existing objects.
    if (m_program)
        return D3D_OK;
    return createObjects() ? D3D_OK : E_FAIL;
}

// [SECTION] Batches

HRESULT ID3DXSprite::Begin(DWORD flags)
{
    if (m_begun || !m_program)
        return D3DERR_INVALIDCALL;
    m_begun = true;
    m_flags = flags;
    ++m_beginCount;
    m_quads.clear();
    m_savedStates.reset();
    // The states must be saved before setSpriteStates changes them, or End would restore the
    // sprite's own values.
    if (!(flags & D3DXSPRITE_DONOTSAVESTATE))
        m_device->CreateStateBlock(D3DSBT_ALL, m_savedStates);
    if (!(flags & D3DXSPRITE_DONOTMODIFY_RENDERSTATE))
        setSpriteStates();
    return D3D_OK;
}

HRESULT ID3DXSprite::End()
{
    if (!m_begun)
        return D3DERR_INVALIDCALL;
    // The queue is drawn while the batch's states are still set; applying the saved states first
    // would draw the quads with the caller's blending and filters.
    drawQueued();
    m_begun = false;
    ++m_endCount;
    if (m_savedStates) {
        m_savedStates->Apply();
        m_savedStates.reset();
    }
    return D3D_OK;
}

HRESULT ID3DXSprite::Flush()
{
    if (!m_begun)
        return D3DERR_INVALIDCALL;
    drawQueued();
    return D3D_OK;
}

// The fixed states a sprite batch draws with.
void ID3DXSprite::setSpriteStates()
{
    const bool alpha = (m_flags & D3DXSPRITE_ALPHABLEND) != 0;
    D3DDevice& d = *m_device;
    d.SetRenderState(D3DRS_ALPHABLENDENABLE, alpha ? TRUE : FALSE);
    d.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d.SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    d.SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    // Together with GREATER and reference 0 this drops pixels whose alpha is 0 and keeps the rest.
    d.SetRenderState(D3DRS_ALPHATESTENABLE, alpha ? TRUE : FALSE);
    d.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    d.SetRenderState(D3DRS_ALPHAREF, 0);
    d.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d.SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    d.SetRenderState(D3DRS_STENCILENABLE, FALSE);
    d.SetRenderState(D3DRS_COLORWRITEENABLE, 15);
    d.SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    d.SetRenderState(D3DRS_SRGBWRITEENABLE, FALSE);
    d.SetRenderState(D3DRS_FOGENABLE, FALSE);
    d.SetRenderState(D3DRS_LIGHTING, FALSE);
    d.SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    // Stage 0 is the one drawRun binds the texture to.
    d.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    d.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    d.SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d.SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
}

// [SECTION] Transforms

HRESULT ID3DXSprite::SetTransform(const D3DXMATRIX* transform)
{
    if (!transform)
        return D3DERR_INVALIDCALL;
    // Draw applies this matrix at once, so quads already queued keep their placement and changing
    // it does not split a run.
    m_transform = *transform;
    return D3D_OK;
}

HRESULT ID3DXSprite::GetTransform(D3DXMATRIX* transform) const
{
    if (!transform)
        return D3DERR_INVALIDCALL;
    *transform = m_transform;
    return D3D_OK;
}

HRESULT ID3DXSprite::SetWorldViewLH(const D3DXMATRIX* world, const D3DXMATRIX* view)
{
    // The world matrix shares its storage with SetTransform. A null argument leaves that matrix as
    // it was. The view is read when the queue is drawn, so a new one also applies to quads queued
    // earlier in an object-space batch.
    if (world)
        m_transform = *world;
    if (view)
        m_view = *view;
    return D3D_OK;
}

HRESULT ID3DXSprite::SetProjection(const D3DXMATRIX* projection)
{
    if (!projection)
        return D3DERR_INVALIDCALL;
    m_projection = *projection;
    return D3D_OK;
}

// [SECTION] Drawing

HRESULT ID3DXSprite::Draw(DeviceTexture2D* texture, const RECT* sourceRect, const D3DXVECTOR3* centre,
                          const D3DXVECTOR3* position, D3DCOLOR colour)
{
    return Draw(texture ? texture->getGLTexture() : nullptr, sourceRect, centre, position, colour);
}

HRESULT ID3DXSprite::Draw(GLTexture* texture, const RECT* sourceRect, const D3DXVECTOR3* centre,
                          const D3DXVECTOR3* position, D3DCOLOR colour)
{
    if (!m_begun || !texture)
        return D3DERR_INVALIDCALL;
    const float width = float(texture->getWidth(0));
    const float height = float(texture->getHeight(0));
    // Also keeps the divisions by width and height below from dividing by zero.
    if (width <= 0.0f || height <= 0.0f)
        return D3DERR_INVALIDCALL;
    const RECT source = sourceRect ? *sourceRect : RECT{0, 0, LONG(width), LONG(height)};
    const D3DXVECTOR3 c = centre ? *centre : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 p = position ? *position : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // With position (100, 50), centre (8, 8) and a 16x16 source the corners run from (92, 42) to
    // (108, 58) before the transform.
    const float left = p.x - c.x;
    const float top = p.y - c.y;
    const float w = float(source.right - source.left);
    const float h = float(source.bottom - source.top);
    const D3DXVECTOR3 corners[4] = {{left, top, p.z - c.z},
                                    {left + w, top, p.z - c.z},
                                    {left, top + h, p.z - c.z},
                                    {left + w, top + h, p.z - c.z}};
    // Source pixels become texture coordinates: left 16 and right 32 in a texture 64 wide give
    // 0.25 and 0.5.
    const float u0 = float(source.left) / width;
    const float u1 = float(source.right) / width;
    const float v0 = float(source.top) / height;
    const float v1 = float(source.bottom) / height;
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};

    Quad quad{};
    // The queue holds the bare pointer, so the texture has to live until End or Flush has drawn
    // the quad.
    quad.texture = texture;
    for (int i = 0; i < 4; ++i) {
        D3DXVECTOR3 placed;
        D3DXVec3TransformCoord(&placed, &corners[i], &m_transform);
        quad.corners[i] = Vertex{placed.x, placed.y, placed.z, colour, uv[i][0], uv[i][1]};
    }
    // The mean of two opposite corners is the depth of the quad's middle when the transform is
    // affine.
    quad.depth = (quad.corners[0].z + quad.corners[3].z) * 0.5f;
    m_quads.push_back(quad);
    return D3D_OK;
}

void ID3DXSprite::drawQueued()
{
    if (m_quads.empty() || !m_program)
        return;
    // If several sort flags are set, texture order wins over depth, and back to front over front
    // to back. The sorts are stable, so quads that compare equal keep the order they were queued
    // in.
    if (m_flags & D3DXSPRITE_SORT_TEXTURE) {
        std::stable_sort(m_quads.begin(), m_quads.end(),
                         [](const Quad& a, const Quad& b) { return a.texture < b.texture; });
    } else if (m_flags & D3DXSPRITE_SORT_DEPTH_BACKTOFRONT) {
        std::stable_sort(m_quads.begin(), m_quads.end(),
                         [](const Quad& a, const Quad& b) { return a.depth > b.depth; });
    } else if (m_flags & D3DXSPRITE_SORT_DEPTH_FRONTTOBACK) {
        std::stable_sort(m_quads.begin(), m_quads.end(),
                         [](const Quad& a, const Quad& b) { return a.depth < b.depth; });
    }
    std::size_t first = 0;
    while (first < m_quads.size()) {
        std::size_t count = 1;
        // Just neighbours are joined. Textures A, A, B, A give three runs, or two once sorted by
        // texture; 10000 quads of one texture give runs of 4096, 4096 and 1808.
        while (first + count < m_quads.size() && count < kQuadsPerDraw
               && m_quads[first + count].texture == m_quads[first].texture)
            ++count;
        drawRun(first, count);
        first += count;
    }
    m_quads.clear();
}

// Draws `count` queued quads of one texture with one draw call.
void ID3DXSprite::drawRun(std::size_t first, std::size_t count)
{
    m_vertices.clear();
    for (std::size_t i = first; i < first + count; ++i)
        m_vertices.insert(m_vertices.end(), m_quads[i].corners, m_quads[i].corners + 4);

    D3DDevice& d = *m_device;
    d.SetTexture(0, m_quads[first].texture);
    d.applyStateChanges();
    glUseProgram(m_program);
    D3DXMATRIX toClip;
    if (m_flags & D3DXSPRITE_OBJECTSPACE) {
        D3DXMatrixMultiply(&toClip, &m_view, &m_projection);
    } else {
        // Maps target pixels to clip space with row 0 at the top. On an 800x600 target, (0, 0)
        // goes to (-1, 1), (400, 300) to (0, 0) and (800, 600) to (1, -1); depth 0..1 stays as it
        // is.
        D3DXMatrixOrthoOffCenterLH(&toClip, 0.0f, float(d.getTargetWidth()), float(d.getTargetHeight()), 0.0f,
                                   0.0f, 1.0f);
    }
    uploadMatrixUniform(m_uniformTransform, &toClip._11);
    const ClipFix fix = d.getClipFix();
    glUniform4f(m_uniformClipFix, fix.flipY, fix.zScale, fix.zOffset, 0.0f);
    d.uploadClipPlanes(m_uniformClipPlanes, m_clipPlanesUploaded);
    // Read from the device rather than from the batch flags, so a batch begun with
    // D3DXSPRITE_DONOTMODIFY_RENDERSTATE follows the caller's alpha test.
    const AlphaTestValues alpha = d.getAlphaTest();
    glUniform3f(m_uniformAlphaTest, alpha.enabled ? 1.0f : 0.0f, float(alpha.func), alpha.ref);
    glUniform1i(m_uniformTexture, 0);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    // Each run replaces the buffer's contents from the start, which is why the fixed indices can
    // begin at 0 for every run.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(Vertex)), m_vertices.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, GLsizei(count * 6), GL_UNSIGNED_SHORT, nullptr);
    d.countDrawCall();
    glBindVertexArray(0);
}

} // namespace Lanthorn
