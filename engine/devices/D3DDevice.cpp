/*
 * Carries Direct3D 9 style calls out on an OpenGL context. Most setters store a value and mark it
 * dirty; a draw then runs prepareDraw, which checks the inputs, sends changed states, lays out the
 * vertex attributes and brings in a colour shader when no program is in use, and finishDraw clears
 * the bindings. create and reset share applyParameters and initStates, in this order. Code that
 * changes GL state directly, such as clear and StretchRect, has to mark the stored state dirty.
 * Buffers, textures and declarations in use are plain pointers, which destroy listeners drop.
 */
#include "engine/devices/D3DDevice.h"

#include "engine/devices/GLRenderTarget.h"
#include "engine/devices/GLTexture.h"
#include "platform/GLProgram.h"
#include "platform/Window.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>

namespace Lanthorn {

namespace {

int& creationFailures()
{
    static int count = 0;
    return count;
}

int& resetFailures()
{
    static int count = 0;
    return count;
}

// A new value for a device's clip-plane serial: unique across devices, so a program's record
// of uploaded planes never matches the planes of another device.
unsigned long long nextClipPlaneSerial()
{
    // Counting starts at 1, which leaves 0 free to mean that a program has had no planes uploaded
    // yet; uploadClipPlanes relies on that.
    static unsigned long long serial = 0;
    return ++serial;
}

// Takes one simulated failure from a counter; true when there was one.
bool takeFailure(int& counter)
{
    if (counter <= 0)
        return false;
    --counter;
    return true;
}

void depthStencilBits(D3DFORMAT format, int& depth, int& stencil)
{
    switch (format) {
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D16: depth = 16; stencil = 0; break;
    case D3DFMT_D15S1: depth = 16; stencil = 1; break;
    case D3DFMT_D24X8: depth = 24; stencil = 0; break;
    case D3DFMT_D24X4S4: depth = 24; stencil = 4; break;
    case D3DFMT_D32:
    case D3DFMT_D32F_LOCKABLE: depth = 32; stencil = 0; break;
    default: depth = 24; stencil = 8; break; // D24S8, D24FS8
    }
}

} // namespace

int swapIntervalFor(UINT presentationInterval)
{
    switch (presentationInterval) {
    case D3DPRESENT_INTERVAL_IMMEDIATE: return 0;
    case D3DPRESENT_INTERVAL_TWO: return 2;
    case D3DPRESENT_INTERVAL_THREE: return 3;
    case D3DPRESENT_INTERVAL_FOUR: return 4;
    default: return 1;
    }
}

void uploadMatrixUniform(int location, const float* matrices, int count)
{
    // Direct3D matrices lie in memory row by row, while GL reads columns. GL_TRUE makes GL
    // transpose them while loading, so a shader writes the product as row vector times matrix, as
    // the colour shader does. `count` is the number of whole matrices, 16 floats apiece.
    glUniformMatrix4fv(location, count, GL_TRUE, matrices);
}

// [SECTION] Creation

Platform::GLSettings D3DDevice::surfaceSettingsFor(const D3DPRESENT_PARAMETERS& parameters)
{
    Platform::GLSettings settings;
    if (parameters.EnableAutoDepthStencil) {
        depthStencilBits(parameters.AutoDepthStencilFormat, settings.depthBits, settings.stencilBits);
    } else {
        settings.depthBits = 0;
        settings.stencilBits = 0;
    }
    // Direct3D's sample types from 2 up equal their sample count, so D3DMULTISAMPLE_4_SAMPLES
    // gives 4; no multisampling and the non-maskable type give 0.
    settings.samples = parameters.MultiSampleType >= D3DMULTISAMPLE_2_SAMPLES ? int(parameters.MultiSampleType) : 0;
    return settings;
}

std::unique_ptr<D3DDevice> D3DDevice::create(const D3DPRESENT_PARAMETERS& parameters, std::string* error)
{
    if (takeFailure(creationFailures())) {
        if (error)
            *error = "device creation refused (simulated)";
        return nullptr;
    }
    std::unique_ptr<Platform::GLContext> context = Platform::GLContext::create(parameters.hDeviceWindow, error);
    if (!context)
        return nullptr;
    // The context must be in place before applyParameters, which makes it current, and initStates
    // comes last because its GL calls need a current context.
    std::unique_ptr<D3DDevice> device(new D3DDevice());
    device->m_context = std::move(context);
    device->applyParameters(parameters);
    device->initStates();
    return device;
}

D3DDevice::~D3DDevice()
{
    // The listeners go first: they carry this device as their context, and a texture or buffer
    // destroyed later would otherwise call into a freed device.
    GLTexture::removeDestroyListener(this);
    removeVertexInputDestroyListener(this);
    if (m_context && m_context->makeCurrent()) {
        if (m_samplers[0] != 0)
            glDeleteSamplers(GLsizei(kSamplerCount), m_samplers.data());
        if (m_vertexArray)
            glDeleteVertexArrays(1, &m_vertexArray);
        if (m_colourProgram)
            glDeleteProgram(m_colourProgram);
    }
}

// Runs at creation and at each reset, so the samplers are made only while the first name is still
// 0, whereas states, matrices, planes, streams and textures are put back to their defaults.
void D3DDevice::initStates()
{
    // Direct3D's depth range: clip z from 0 to 1.
    m_clipControl = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    if (m_clipControl)
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    if (m_samplers[0] == 0) {
        glGenSamplers(GLsizei(kSamplerCount), m_samplers.data());
        // Sampler i stays bound to unit i. In GL a bound sampler overrides the texture's own
        // parameters, so the settings belong to the stage, as in Direct3D.
        for (DWORD stage = 0; stage < kSamplerCount; ++stage)
            glBindSampler(stage, m_samplers[stage]);
    }
    // GL's default alignment of 4 would take a 5-byte row as 8 bytes. With 1, rows follow each
    // other directly in uploads and reads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Direct3D's default for depth testing depends on whether there is an automatic depth buffer,
    // hence the argument.
    m_states.reset(m_parameters.EnableAutoDepthStencil != 0);
    D3DXMatrixIdentity(&m_world);
    m_view = m_projection = m_world;
    for (auto& plane : m_clipPlanes)
        plane.fill(0.0f);
    // Derived from the states just reset, so it has to come after them. The new serial makes
    // programs that hold older planes receive the cleared ones.
    m_clipPlanesInForce = activeClipPlaneBits(m_states.values());
    m_clipPlaneSerial = nextClipPlaneSerial();
    m_declaration = nullptr;
    m_fvf = 0;
    m_streams.fill(Stream{});
    m_indices = nullptr;
    setVertexInputDestroyListener(
        [](void* context, const void* resource) { static_cast<D3DDevice*>(context)->forgetVertexInput(resource); },
        this);
    m_textures.fill(nullptr);
    GLTexture::setDestroyListener(
        [](void* context, GLTexture* texture) { static_cast<D3DDevice*>(context)->forgetTexture(texture); }, this);
    m_samplerMips.fill(false);
    // The back buffer has to be the target before the viewport is reset, because the size is taken
    // from the current target.
    m_target = nullptr;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    resetViewportToTarget();
}

void D3DDevice::resetViewportToTarget()
{
    m_viewport = D3DVIEWPORT9{0, 0, getTargetWidth(), getTargetHeight(), 0.0f, 1.0f};
    m_scissor = RECT{0, 0, LONG(getTargetWidth()), LONG(getTargetHeight())};
    m_viewportDirty = true;
    // The back buffer's size is noted only while it is the target; beginScene compares it with the
    // window to notice a resize, and presentRegion cuts its region to it.
    if (!m_target) {
        m_backBufferWidth = getTargetWidth();
        m_backBufferHeight = getTargetHeight();
    }
}

void D3DDevice::setClipControlForTests(bool on)
{
    bool available = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    if (!available)
        return;
    m_clipControl = on;
    glClipControl(GL_LOWER_LEFT, on ? GL_ZERO_TO_ONE : GL_NEGATIVE_ONE_TO_ONE);
}

void D3DDevice::failNextCreations(int count)
{
    creationFailures() = count;
}

void D3DDevice::failNextResets(int count)
{
    resetFailures() = count;
}

// [SECTION] Loss and reset

bool D3DDevice::windowUsable() const
{
    Platform::Window* window = Platform::Window::fromHandle(m_context->window());
    return window && !window->isMinimized();
}

HRESULT D3DDevice::testCooperativeLevel()
{
    // The lost flag outlasts its cause: a minimised window gives D3DERR_DEVICELOST, the restored
    // one D3DERR_DEVICENOTRESET until a reset succeeds, and after that D3D_OK.
    if (!windowUsable()) {
        m_lost = true;
        return D3DERR_DEVICELOST;
    }
    return m_lost ? D3DERR_DEVICENOTRESET : D3D_OK;
}

HRESULT D3DDevice::reset(const D3DPRESENT_PARAMETERS& parameters)
{
    // The refusals come before the first change, so a refused reset leaves parameters, states and
    // the lost flag as they were.
    if (takeFailure(resetFailures()))
        return D3DERR_NOTAVAILABLE;
    if (!windowUsable())
        return D3DERR_DEVICELOST;
    if (!parameters.Windowed && (parameters.BackBufferWidth == 0 || parameters.BackBufferHeight == 0))
        return D3DERR_INVALIDCALL;
    applyParameters(parameters);
    // As in Direct3D, a reset brings every state back to its default.
    initStates();
    m_lost = false;
    m_inScene = false;
    return D3D_OK;
}

void D3DDevice::applyParameters(const D3DPRESENT_PARAMETERS& parameters)
{
    m_parameters = parameters;
    m_parameters.hDeviceWindow = m_context->window();
    m_context->makeCurrent();
    m_swapInterval = swapIntervalFor(parameters.PresentationInterval);
    // A driver may refuse to wait for several blanks: D3DPRESENT_INTERVAL_THREE then falls from 3
    // to 1. A refused 0 or 1 is not tried again.
    if (!m_context->setSwapInterval(m_swapInterval) && m_swapInterval > 1) {
        m_swapInterval = 1;
        m_context->setSwapInterval(1);
    }
}

// [SECTION] Drawing a frame

HRESULT D3DDevice::clear(DWORD flags, D3DCOLOR colour, float z, DWORD stencil)
{
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        // D3DCOLOR is packed as alpha, red, green, blue and GL takes alpha last: 0x80FF4000 gives
        // 1.0, 0.251, 0.0 and 0.502.
        glClearColor(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                     float(colour & 0xFF) / 255.0f, float((colour >> 24) & 0xFF) / 255.0f);
        // glClear obeys the write masks and Direct3D's Clear does not, so the mask of each buffer
        // to be cleared is opened first. Marking the state dirty makes the next draw put the
        // caller's mask back; without that, writes the caller switched off would stay on.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        m_states.markDirty(D3DRS_COLORWRITEENABLE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        glClearDepth(double(std::clamp(z, 0.0f, 1.0f)));
        glDepthMask(GL_TRUE);
        m_states.markDirty(D3DRS_ZWRITEENABLE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        glClearStencil(GLint(stencil & 0xFFu));
        glStencilMask(0xFFFFFFFFu);
        m_states.markDirty(D3DRS_STENCILWRITEMASK);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask == 0)
        return D3DERR_INVALIDCALL;
    int x = 0, y = 0, width = 0, height = 0;
    clearRect(x, y, width, height);
    if (width <= 0 || height <= 0)
        return D3D_OK;
    // glClear ignores the viewport but obeys the scissor test, so the area is imposed as a scissor
    // rectangle. Switch and rectangle are then marked for renewal, since the next draw needs its
    // own.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    glClear(mask);
    m_states.markDirty(D3DRS_SCISSORTESTENABLE);
    m_viewportDirty = true;
    return D3D_OK;
}

// The part of the target a clear fills, in GL window coordinates: the viewport, cut by the
// scissor rectangle while the scissor test is on.
void D3DDevice::clearRect(int& x, int& y, int& width, int& height) const
{
    long left = long(m_viewport.X);
    long top = long(m_viewport.Y);
    long right = left + long(m_viewport.Width);
    long bottom = top + long(m_viewport.Height);
    if (m_states.getRenderState(D3DRS_SCISSORTESTENABLE)) {
        left = std::max(left, long(m_scissor.left));
        top = std::max(top, long(m_scissor.top));
        right = std::min(right, long(m_scissor.right));
        bottom = std::min(bottom, long(m_scissor.bottom));
    }
    // The frame region cuts the clear whether or not the scissor test is on, so a partial frame
    // leaves the rest of the back buffer as it was.
    if (regionInForce()) {
        left = std::max(left, long(m_region.left));
        top = std::max(top, long(m_region.top));
        right = std::min(right, long(m_region.right));
        bottom = std::min(bottom, long(m_region.bottom));
    }
    width = int(std::max(0L, right - left));
    height = int(std::max(0L, bottom - top));
    x = int(left);
    // GL's y is the lower edge: on a back buffer 600 high, rows 100 to 300 start at y = 300. A
    // texture target keeps row 0 at GL row 0, so its top edge serves unchanged.
    y = m_target ? int(top) : int(long(getTargetHeight()) - bottom);
}

HRESULT D3DDevice::clear(D3DCOLOR colour)
{
    return clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, colour, 1.0f, 0);
}

HRESULT D3DDevice::beginScene()
{
    if (m_inScene)
        return D3DERR_INVALIDCALL;
    if (!m_context->makeCurrent())
        return D3DERR_DEVICELOST;
    // A back buffer whose window changed size without a reset keeps a whole-target viewport.
    if (!m_target && (getTargetWidth() != m_backBufferWidth || getTargetHeight() != m_backBufferHeight))
        resetViewportToTarget();
    m_viewportDirty = true;
    m_inScene = true;
    return D3D_OK;
}

HRESULT D3DDevice::endScene()
{
    if (!m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = false;
    ++m_scenesEnded;
    return D3D_OK;
}

HRESULT D3DDevice::present()
{
    if (!windowUsable())
        return D3DERR_DEVICELOST;
    return m_context->swapBuffers() ? D3D_OK : D3DERR_DEVICELOST;
}

// [SECTION] Drawing part of a frame

void D3DDevice::setFrameRegion(const RECT* region)
{
    m_hasRegion = region != nullptr;
    m_region = region ? *region : RECT{};
    // The scissor test and rectangle are given to GL anew before the next draw.
    m_states.markDirty(D3DRS_SCISSORTESTENABLE);
    m_viewportDirty = true;
}

bool D3DDevice::getFrameRegion(RECT& out) const
{
    out = m_region;
    return m_hasRegion;
}

bool D3DDevice::canPresentRegion() const
{
    return m_context->canSwapRegion();
}

HRESULT D3DDevice::presentRegion(const RECT& region)
{
    if (!windowUsable())
        return D3DERR_DEVICELOST;
    if (!canPresentRegion())
        return D3DERR_INVALIDCALL;
    // The region is cut to the back buffer before it is turned over for GL: with 800 x 600, a
    // region from (100, 50) to (300, 150) becomes x 100, y 450, 200 wide and 100 high.
    const long height = long(m_backBufferHeight);
    const long left = std::max(0L, long(region.left));
    const long top = std::max(0L, long(region.top));
    const long right = std::min(long(m_backBufferWidth), long(region.right));
    const long bottom = std::min(height, long(region.bottom));
    if (right <= left || bottom <= top)
        return D3D_OK;
    // GL counts window rows from the bottom.
    return m_context->swapRegion(int(left), int(height - bottom), int(right - left), int(bottom - top))
               ? D3D_OK
               : D3DERR_DEVICELOST;
}

// [SECTION] States

HRESULT D3DDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (!m_states.setRenderState(state, value))
        return D3DERR_INVALIDCALL;
    // These two states decide which clip planes count, so a change of either may call for a new
    // upload.
    if (state == D3DRS_CLIPPING || state == D3DRS_CLIPPLANEENABLE)
        noteClipPlanesInForce();
    return D3D_OK;
}

void D3DDevice::noteClipPlanesInForce()
{
    const DWORD planes = activeClipPlaneBits(m_states.values());
    if (planes != m_clipPlanesInForce) {
        m_clipPlanesInForce = planes;
        m_clipPlaneSerial = nextClipPlaneSerial();
    }
}

HRESULT D3DDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const
{
    if (!value || !isRenderState(state))
        return D3DERR_INVALIDCALL;
    *value = m_states.getRenderState(state);
    return D3D_OK;
}

HRESULT D3DDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    return m_states.setSamplerState(sampler, type, value) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT D3DDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const
{
    if (!value || sampler >= kSamplerCount || type == 0 || type >= kSamplerStateCount)
        return D3DERR_INVALIDCALL;
    *value = m_states.getSamplerState(sampler, type);
    return D3D_OK;
}

HRESULT D3DDevice::SetTexture(DWORD stage, GLTexture* texture)
{
    if (stage >= kSamplerCount)
        return D3DERR_INVALIDCALL;
    if (texture && texture->getGLName() == 0)
        return D3DERR_INVALIDCALL;  // system-memory textures cannot be drawn from
    // A stage holds one texture of any kind: the old one leaves its GL target first, so a
    // sampler of another kind never finds a stale texture on the unit.
    GLTexture* previous = m_textures[stage];
    m_textures[stage] = texture;
    // Unlike a render state, a texture is bound in GL at once. The active unit goes back to 0
    // afterwards, so code that binds without choosing a unit finds unit 0.
    glActiveTexture(GL_TEXTURE0 + stage);
    if (previous && (!texture || previous->getGLTarget() != texture->getGLTarget()) && GLTexture::isAlive(previous))
        glBindTexture(previous->getGLTarget(), 0);
    glBindTexture(texture ? texture->getGLTarget() : GL_TEXTURE_2D, texture ? texture->getGLName() : 0);
    glActiveTexture(GL_TEXTURE0);
    return D3D_OK;
}

void D3DDevice::forgetTexture(GLTexture* texture)
{
    // The texture may sit on several stages, so the search goes on after a hit. Going through
    // SetTexture clears the GL binding together with the pointer.
    for (DWORD stage = 0; stage < kSamplerCount; ++stage) {
        if (m_textures[stage] == texture)
            SetTexture(stage, nullptr);
    }
}

GLTexture* D3DDevice::GetTexture(DWORD stage) const
{
    return stage < kSamplerCount ? m_textures[stage] : nullptr;
}

HRESULT D3DDevice::CreateStateBlock(D3DSTATEBLOCKTYPE type, std::unique_ptr<D3DStateBlock>& block)
{
    if (type != D3DSBT_ALL && type != D3DSBT_PIXELSTATE && type != D3DSBT_VERTEXSTATE)
        return D3DERR_INVALIDCALL;
    block = std::make_unique<D3DStateBlock>(*this, type);
    return block->Capture();
}

// [SECTION] Targets, viewport and scissor

UINT D3DDevice::getTargetWidth() const
{
    if (m_target)
        return m_target->getWidth();
    int width = 0, height = 0;
    m_context->drawableSize(width, height);
    return UINT(std::max(width, 0));
}

UINT D3DDevice::getTargetHeight() const
{
    if (m_target)
        return m_target->getHeight();
    int width = 0, height = 0;
    m_context->drawableSize(width, height);
    return UINT(std::max(height, 0));
}

HRESULT D3DDevice::SetViewport(const D3DVIEWPORT9& viewport)
{
    // The sums are 64-bit: an X of 4294967295 and a Width of 2 would wrap to 1 in 32 bits and pass
    // the check.
    unsigned long long right = (unsigned long long)viewport.X + viewport.Width;
    unsigned long long bottom = (unsigned long long)viewport.Y + viewport.Height;
    if (right > getTargetWidth() || bottom > getTargetHeight())
        return D3DERR_INVALIDCALL;
    // Written as a negated condition so that a NaN depth, for which every comparison is false, is
    // refused too.
    if (!(viewport.MinZ >= 0.0f && viewport.MaxZ <= 1.0f && viewport.MinZ <= viewport.MaxZ))
        return D3DERR_INVALIDCALL;
    m_viewport = viewport;
    m_viewportDirty = true;
    return D3D_OK;
}

HRESULT D3DDevice::GetViewport(D3DVIEWPORT9* viewport) const
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = m_viewport;
    return D3D_OK;
}

// The stored matrix of a transform kind, or null for a kind the device does not keep.
static D3DXMATRIX* transformSlot(D3DTRANSFORMSTATETYPE kind, D3DXMATRIX& world, D3DXMATRIX& view,
                                 D3DXMATRIX& projection)
{
    switch (kind) {
    case D3DTS_WORLD:
        return &world;
    case D3DTS_VIEW:
        return &view;
    case D3DTS_PROJECTION:
        return &projection;
    }
    return nullptr;
}

HRESULT D3DDevice::SetTransform(D3DTRANSFORMSTATETYPE kind, const D3DXMATRIX* matrix)
{
    // The matrix is only stored here; the colour shader multiplies the three kinds at the next
    // draw that uses it.
    D3DXMATRIX* slot = transformSlot(kind, m_world, m_view, m_projection);
    if (!slot || !matrix)
        return D3DERR_INVALIDCALL;
    *slot = *matrix;
    return D3D_OK;
}

HRESULT D3DDevice::GetTransform(D3DTRANSFORMSTATETYPE kind, D3DXMATRIX* matrix) const
{
    auto& self = const_cast<D3DDevice&>(*this);
    const D3DXMATRIX* slot = transformSlot(kind, self.m_world, self.m_view, self.m_projection);
    if (!slot || !matrix)
        return D3DERR_INVALIDCALL;
    *matrix = *slot;
    return D3D_OK;
}

HRESULT D3DDevice::SetScissorRect(const RECT& rect)
{
    if (rect.right < rect.left || rect.bottom < rect.top)
        return D3DERR_INVALIDCALL;
    m_scissor = rect;
    m_viewportDirty = true;
    return D3D_OK;
}

HRESULT D3DDevice::GetScissorRect(RECT* rect) const
{
    if (!rect)
        return D3DERR_INVALIDCALL;
    *rect = m_scissor;
    return D3D_OK;
}

HRESULT D3DDevice::SetRenderTarget(GLRenderTarget* target)
{
    m_target = target;
    glBindFramebuffer(GL_FRAMEBUFFER, target ? target->getFramebuffer() : 0);
    resetViewportToTarget();
    // The frame region holds for the back buffer only: the scissor switch is given anew.
    if (m_hasRegion)
        m_states.markDirty(D3DRS_SCISSORTESTENABLE);
    return D3D_OK;
}

void D3DDevice::applyViewportAndScissor()
{
    GLint targetHeight = GLint(getTargetHeight());
    // On a back buffer of 600 rows, a viewport at Y 100 and 200 high starts at GL row 300.
    GLint viewportY = m_target ? GLint(m_viewport.Y) : targetHeight - GLint(m_viewport.Y + m_viewport.Height);
    glViewport(GLint(m_viewport.X), viewportY, GLsizei(m_viewport.Width), GLsizei(m_viewport.Height));
    glDepthRange(double(m_viewport.MinZ), double(m_viewport.MaxZ));
    RECT scissor = m_scissor;
    if (regionInForce()) {
        // The region alone, or the region cut by the scissor rectangle while that is on.
        if (!m_regionScissorSwitch)
            scissor = m_region;
        scissor.left = std::max(scissor.left, m_region.left);
        scissor.top = std::max(scissor.top, m_region.top);
        // The outer max keeps the size from going negative, which glScissor refuses: a scissor
        // rectangle from 0 to 50 against a region from 100 to 300 gives left 100 and right 100, so
        // nothing is drawn.
        scissor.right = std::max(scissor.left, std::min(scissor.right, m_region.right));
        scissor.bottom = std::max(scissor.top, std::min(scissor.bottom, m_region.bottom));
    }
    GLint scissorY = m_target ? GLint(scissor.top) : targetHeight - GLint(scissor.bottom);
    glScissor(GLint(scissor.left), scissorY, GLsizei(scissor.right - scissor.left), GLsizei(scissor.bottom - scissor.top));
    m_viewportDirty = false;
}

void D3DDevice::applyStateChanges()
{
    // Render states go first, because they may switch the scissor test off; a frame region then
    // switches it on again below.
    int applied = m_states.applyRenderStates(m_target != nullptr);
    if (regionInForce()) {
        // The scissor test stays on whatever the scissor switch says; the switch decides
        // whether the scissor rectangle cuts the region further.
        const bool scissorSwitch = m_states.getRenderState(D3DRS_SCISSORTESTENABLE) != 0;
        // While a region is in force, the rectangle itself depends on the switch, so a change of
        // the switch has to renew the rectangle too.
        if (scissorSwitch != m_regionScissorSwitch) {
            m_regionScissorSwitch = scissorSwitch;
            m_viewportDirty = true;
        }
        glEnable(GL_SCISSOR_TEST);
    }
    if (m_viewportDirty) {
        applyViewportAndScissor();
        ++applied;
    }
    for (DWORD stage = 0; stage < kSamplerCount; ++stage) {
        GLTexture* texture = m_textures[stage];
        if (!texture)
            continue;
        // Filtering depends on the texture too: GL takes a texture without mip levels as
        // incomplete when its sampler filters between them. So the sampler is set again when a
        // texture with mipmaps gives way to one without, or the reverse, even if no sampler state
        // changed.
        bool mips = texture->hasMipmaps();
        if (m_states.isSamplerDirty(stage) || mips != m_samplerMips[stage]) {
            m_states.applySamplerStates(stage, m_samplers[stage], mips);
            m_samplerMips[stage] = mips;
            ++applied;
        }
    }
    m_lastApplied = applied;
}

ClipFix D3DDevice::getClipFix() const
{
    ClipFix fix;
    // A texture target keeps its top row at GL row 0, the bottom in GL's view, so drawing into one
    // is turned over.
    fix.flipY = m_target ? -1.0f : 1.0f;
    // Without clip control GL expects depth from -1 to 1. Twice z minus 1 maps Direct3D's range
    // onto it, so 0.25 becomes -0.5.
    if (!m_clipControl) {
        fix.zScale = 2.0f;
        fix.zOffset = -1.0f;
    }
    return fix;
}

bool D3DDevice::readPixels(std::vector<DWORD>& pixels, UINT& width, UINT& height)
{
    width = getTargetWidth();
    height = getTargetHeight();
    if (width == 0 || height == 0)
        return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    pixels.assign(size_t(width) * height, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_target ? m_target->getFramebuffer() : 0);
    glReadBuffer(m_target ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    // This pair of format and type gives each pixel as a DWORD of the form 0xAARRGGBB, the layout
    // of D3DCOLOR.
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    if (!m_target) {
        // The back buffer's GL rows start at the bottom.
        for (UINT row = 0; row < height / 2; ++row) {
            // Rows are exchanged from the outside in: with 5 rows, 0 and 4, then 1 and 3, and row
            // 2 stays.
            std::swap_ranges(pixels.begin() + std::ptrdiff_t(row) * width,
                             pixels.begin() + std::ptrdiff_t(row + 1) * width,
                             pixels.begin() + std::ptrdiff_t(height - 1 - row) * width);
        }
    }
    return glGetError() == GL_NO_ERROR;
}

// [SECTION] Clip planes

HRESULT D3DDevice::SetClipPlane(DWORD index, const float* plane)
{
    if (index >= kClipPlaneCount || !plane)
        return D3DERR_INVALIDCALL;
    if (!std::equal(plane, plane + 4, m_clipPlanes[index].begin())) {
        std::copy(plane, plane + 4, m_clipPlanes[index].begin());
        m_clipPlaneSerial = nextClipPlaneSerial();
    }
    return D3D_OK;
}

HRESULT D3DDevice::GetClipPlane(DWORD index, float* plane) const
{
    if (index >= kClipPlaneCount || !plane)
        return D3DERR_INVALIDCALL;
    std::copy(m_clipPlanes[index].begin(), m_clipPlanes[index].end(), plane);
    return D3D_OK;
}

void D3DDevice::uploadClipPlanes(int location, unsigned long long& uploaded) const
{
    // `uploaded` is the record of the program being drawn with and has to start at 0. A negative
    // location means the program has no such uniform; an equal serial means it already holds the
    // present planes.
    if (location < 0 || uploaded == m_clipPlaneSerial)
        return;
    // A program that never had planes holds zeros (GL's initial uniform values): nothing to
    // send while none is in force.
    if (uploaded == 0 && m_clipPlanesInForce == 0)
        return;
    // Planes out of force go as zeros, which clip nothing: some drivers (llvmpipe) clip by
    // every distance a shader writes while no GL_CLIP_DISTANCEi is switched on.
    float planes[kClipPlaneCount][4] = {};
    for (unsigned i = 0; i < kClipPlaneCount; ++i)
        if (m_clipPlanesInForce & (1u << i))
            std::copy(m_clipPlanes[i].begin(), m_clipPlanes[i].end(), planes[i]);
    glUniform4fv(location, GLsizei(kClipPlaneCount), planes[0]);
    uploaded = m_clipPlaneSerial;
}

// [SECTION] Vertices and drawing

namespace {

// The GL primitive and the vertices (or indices) `count` primitives of a type take; 0 for
// an unknown type.
UINT primitiveVertices(D3DPRIMITIVETYPE type, UINT count, GLenum& mode)
{
    // Four triangles take 12 vertices as a list and 6 as a strip or fan, where each triangle after
    // the first adds one vertex.
    switch (type) {
    case D3DPT_POINTLIST: mode = GL_POINTS; return count;
    case D3DPT_LINELIST: mode = GL_LINES; return count * 2;
    case D3DPT_LINESTRIP: mode = GL_LINE_STRIP; return count + 1;
    case D3DPT_TRIANGLELIST: mode = GL_TRIANGLES; return count * 3;
    case D3DPT_TRIANGLESTRIP: mode = GL_TRIANGLE_STRIP; return count + 2;
    case D3DPT_TRIANGLEFAN: mode = GL_TRIANGLE_FAN; return count + 2;
    }
    return 0;
}

// The GL layout of an element type: components, GL type, normalised, and whether GL gets it
// as a plain integer turned into float.
struct AttributeFormat {
    GLint size;
    GLenum type;
    GLboolean normalised;
};

AttributeFormat attributeFormat(BYTE type)
{
    switch (type) {
    case D3DDECLTYPE_FLOAT1: return {1, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT2: return {2, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT3: return {3, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT4: return {4, GL_FLOAT, GL_FALSE};
    // D3DCOLOR lies in memory as blue, green, red, alpha. GL_BGRA in place of a component count
    // makes GL swap them, and GL accepts it only with normalised values.
    case D3DDECLTYPE_D3DCOLOR: return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
    case D3DDECLTYPE_UBYTE4: return {4, GL_UNSIGNED_BYTE, GL_FALSE};
    case D3DDECLTYPE_UBYTE4N: return {4, GL_UNSIGNED_BYTE, GL_TRUE};
    case D3DDECLTYPE_SHORT2: return {2, GL_SHORT, GL_FALSE};
    case D3DDECLTYPE_SHORT4: return {4, GL_SHORT, GL_FALSE};
    case D3DDECLTYPE_SHORT2N: return {2, GL_SHORT, GL_TRUE};
    case D3DDECLTYPE_SHORT4N: return {4, GL_SHORT, GL_TRUE};
    case D3DDECLTYPE_USHORT2N: return {2, GL_UNSIGNED_SHORT, GL_TRUE};
    case D3DDECLTYPE_USHORT4N: return {4, GL_UNSIGNED_SHORT, GL_TRUE};
    case D3DDECLTYPE_FLOAT16_2: return {2, GL_HALF_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT16_4: return {4, GL_HALF_FLOAT, GL_FALSE};
    }
    return {4, GL_FLOAT, GL_FALSE};
}

// Has no #version line because useColourShader puts one in front, together with the text that
// defines lan_d3dClip. Without vertex colours the attribute would deliver GL's constant value, so
// u_HasColour picks white instead. The fixed locations have to agree with what
// vertexAttributeLocation gives for position and colour.
const char* const kColourVertexShader = R"GLSL(
layout(location = 0) in vec4 a_Position;
layout(location = 1) in vec4 a_Colour;
uniform mat4 u_WorldViewProjection;
uniform float u_HasColour;
out vec4 v_Colour;
void main()
{
    v_Colour = u_HasColour != 0.0 ? a_Colour : vec4(1.0);
    gl_Position = lan_d3dClip(a_Position * u_WorldViewProjection);
}
)GLSL";

const char* const kColourFragmentShader = R"GLSL(
in vec4 v_Colour;
out vec4 o_Colour;
void main()
{
    lan_alphaTest(v_Colour.a);
    o_Colour = v_Colour;
}
)GLSL";

} // namespace

HRESULT D3DDevice::CreateVertexBuffer(UINT size, DWORD usage, DWORD fvf, std::unique_ptr<D3DVertexBuffer>& buffer)
{
    // The caller's pointer is replaced even on failure, so a buffer it held before is destroyed
    // either way.
    buffer = D3DVertexBuffer::create(size, usage, fvf);
    return buffer ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT D3DDevice::CreateIndexBuffer(UINT size, DWORD usage, D3DFORMAT format, std::unique_ptr<D3DIndexBuffer>& buffer)
{
    buffer = D3DIndexBuffer::create(size, usage, format);
    return buffer ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT D3DDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                           std::unique_ptr<D3DVertexDeclaration>& declaration)
{
    declaration = D3DVertexDeclaration::create(elements);
    return declaration ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT D3DDevice::SetVertexDeclaration(D3DVertexDeclaration* declaration)
{
    m_declaration = declaration;
    m_fvf = 0;
    return D3D_OK;
}

HRESULT D3DDevice::SetFVF(DWORD fvf)
{
    // A code is turned into a declaration once and kept, so asking for it again costs only this
    // search.
    for (auto& entry : m_fvfDeclarations) {
        if (entry.first == fvf) {
            m_declaration = entry.second.get();
            m_fvf = fvf;
            return D3D_OK;
        }
    }
    std::unique_ptr<D3DVertexDeclaration> declaration = D3DVertexDeclaration::fromFVF(fvf);
    if (!declaration)
        return D3DERR_INVALIDCALL;
    // The pointer is taken before the move and stays valid, because a growing list moves the
    // owning pointers and not the declarations. A code that could not be turned into one has left
    // the earlier declaration set.
    m_declaration = declaration.get();
    m_fvf = fvf;
    m_fvfDeclarations.emplace_back(fvf, std::move(declaration));
    return D3D_OK;
}

HRESULT D3DDevice::SetStreamSource(UINT stream, D3DVertexBuffer* buffer, UINT offset, UINT stride)
{
    if (stream >= kStreamCount)
        return D3DERR_INVALIDCALL;
    // A null buffer clears offset and stride as well. Whether the buffer is long enough is checked
    // at the draw, when the vertex range is known.
    m_streams[stream] = buffer ? Stream{buffer, offset, stride} : Stream{};
    return D3D_OK;
}

HRESULT D3DDevice::GetStreamSource(UINT stream, D3DVertexBuffer** buffer, UINT* offset, UINT* stride) const
{
    if (stream >= kStreamCount || !buffer || !offset || !stride)
        return D3DERR_INVALIDCALL;
    *buffer = m_streams[stream].buffer;
    *offset = m_streams[stream].offset;
    *stride = m_streams[stream].stride;
    return D3D_OK;
}

HRESULT D3DDevice::SetIndices(D3DIndexBuffer* indices)
{
    m_indices = indices;
    return D3D_OK;
}

void D3DDevice::forgetVertexInput(const void* resource)
{
    // Only addresses are compared, as the object is being destroyed. One buffer can feed several
    // streams, so all of them are looked at.
    for (Stream& stream : m_streams)
        if (stream.buffer == resource)
            stream = Stream{};
    if (m_indices == resource)
        m_indices = nullptr;
    if (m_declaration == resource) {
        m_declaration = nullptr;
        m_fvf = 0;
    }
}

// Checks the declaration and the streams it reads for vertices [firstVertex, vertexEnd),
// then gives GL the states, the vertex layout and, when no program is in use, the colour
// shader.
HRESULT D3DDevice::prepareDraw(UINT firstVertex, UINT vertexEnd)
{
    if (!m_declaration || !D3DVertexDeclaration::isAlive(m_declaration))
        return D3DERR_INVALIDCALL;
    for (const D3DVERTEXELEMENT9& element : m_declaration->getElements()) {
        const Stream& stream = m_streams[element.Stream];
        if (!D3DVertexBuffer::isAlive(stream.buffer) || stream.buffer->isLocked() || stream.stride == 0)
            return D3DERR_INVALIDCALL;
        // The last vertex needs room up to the end of this element, not a full stride. With offset
        // 0, stride 20, vertexEnd 4 and two floats at byte 12, the end is 3 * 20 + 12 + 8 = 80, so
        // 80 bytes are enough. The 64-bit arithmetic keeps large values from wrapping.
        const unsigned long long end = (unsigned long long)stream.offset
                                       + (unsigned long long)(vertexEnd ? vertexEnd - 1 : 0) * stream.stride
                                       + element.Offset + vertexElementSize(element.Type);
        if (vertexEnd > firstVertex && end > stream.buffer->getSize())
            return D3DERR_INVALIDCALL;
    }
    // A buffer never unlocked has no GL storage yet: it holds zeros, as Direct3D's new ones.
    for (const D3DVERTEXELEMENT9& element : m_declaration->getElements()) {
        D3DVertexBuffer* buffer = m_streams[element.Stream].buffer;
        if (buffer->getGLName() == 0) {
            void* data = nullptr;
            // Size 0 locks the whole copy, and flags of 0 mean neither read-only nor discard, so
            // Unlock makes the storage from all the bytes. The loop above has ruled out a lock
            // already held.
            buffer->Lock(0, 0, &data, 0);
            buffer->Unlock();
        }
    }
    applyStateChanges();
    if (m_vertexArray == 0)
        glGenVertexArrays(1, &m_vertexArray);
    // The attribute pointers set next are recorded in the bound vertex array, and GL's core
    // profile cannot draw without one.
    glBindVertexArray(m_vertexArray);
    bindVertexAttributes();
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    m_colourInUse = program == 0;
    if (m_colourInUse)
        useColourShader();
    return D3D_OK;
}

// Points each attribute of the semantic table at its element, or switches it off.
void D3DDevice::bindVertexAttributes()
{
    std::array<bool, kVertexAttributeCount> used{};
    for (const D3DVERTEXELEMENT9& element : m_declaration->getElements()) {
        const int location = vertexAttributeLocation(element.Usage, element.UsageIndex);
        // An element without a place in the table is passed over; when two elements name the same
        // place, the first one counts.
        if (location < 0 || used[std::size_t(location)])
            continue;
        used[std::size_t(location)] = true;
        const Stream& stream = m_streams[element.Stream];
        const AttributeFormat format = attributeFormat(element.Type);
        // glVertexAttribPointer takes the buffer bound at that moment, so each element binds its
        // stream's buffer first. Its last argument is a byte offset into that buffer, passed as a
        // pointer.
        glBindBuffer(GL_ARRAY_BUFFER, stream.buffer->getGLName());
        glEnableVertexAttribArray(GLuint(location));
        glVertexAttribPointer(GLuint(location), format.size, format.type, format.normalised, GLsizei(stream.stride),
                              reinterpret_cast<const void*>(std::uintptr_t(stream.offset + element.Offset)));
    }
    // One vertex array serves all draws, so attributes switched on for an earlier declaration
    // would still read from that one's buffers.
    for (unsigned location = 0; location < kVertexAttributeCount; ++location)
        if (!used[location])
            glDisableVertexAttribArray(location);
}

void D3DDevice::useColourShader()
{
    if (m_colourProgram == 0) {
        std::string error;
        const std::string prelude = std::string("#version 330 core\n");
        // Boxes and lines of the world may be drawn into water and mirror images: clipped.
        m_colourProgram = Platform::buildGLProgram(prelude + "#define LAN_CLIP_PLANES 1\n" + kClipFixGLSL + kColourVertexShader,
                                                   prelude + kAlphaTestGLSL + kColourFragmentShader, error);
        m_colourTransform = glGetUniformLocation(m_colourProgram, "u_WorldViewProjection");
        m_colourHasColour = glGetUniformLocation(m_colourProgram, "u_HasColour");
        m_colourClipFix = glGetUniformLocation(m_colourProgram, "lan_ClipFix");
        m_colourAlphaTest = glGetUniformLocation(m_colourProgram, "lan_AlphaTest");
        m_colourClipPlanes = glGetUniformLocation(m_colourProgram, "lan_ClipPlanes");
        m_colourClipPlanesUploaded = 0;
    }
    glUseProgram(m_colourProgram);
    D3DXMATRIX worldView, transform;
    // With row vectors the transforms apply from left to right: world, then view, then projection.
    D3DXMatrixMultiply(&worldView, &m_world, &m_view);
    D3DXMatrixMultiply(&transform, &worldView, &m_projection);
    uploadMatrixUniform(m_colourTransform, &transform._11);
    glUniform1f(m_colourHasColour, m_declaration->has(D3DDECLUSAGE_COLOR, 0) ? 1.0f : 0.0f);
    const ClipFix fix = getClipFix();
    glUniform4f(m_colourClipFix, fix.flipY, fix.zScale, fix.zOffset, 0.0f);
    uploadClipPlanes(m_colourClipPlanes, m_colourClipPlanesUploaded);
    const AlphaTestValues alpha = getAlphaTest();
    glUniform3f(m_colourAlphaTest, alpha.enabled ? 1.0f : 0.0f, float(alpha.func), alpha.ref);
}

HRESULT D3DDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count)
{
    GLenum mode = GL_TRIANGLES;
    const UINT vertices = primitiveVertices(type, count, mode);
    // A count of 0 is tested by itself, because strips and fans would still give 1 or 2 vertices
    // for it.
    if (count == 0 || vertices == 0)
        return D3DERR_INVALIDCALL;
    HRESULT result = prepareDraw(start, start + vertices);
    if (result != D3D_OK)
        return result;
    glDrawArrays(mode, GLint(start), GLsizei(vertices));
    finishDraw();
    return D3D_OK;
}

HRESULT D3DDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int baseVertex, UINT minIndex, UINT vertexCount,
                                        UINT startIndex, UINT count)
{
    GLenum mode = GL_TRIANGLES;
    const UINT indexCount = primitiveVertices(type, count, mode);
    if (count == 0 || indexCount == 0 || !D3DIndexBuffer::isAlive(m_indices) || m_indices->isLocked())
        return D3DERR_INVALIDCALL;
    const UINT indexSize = m_indices->getIndexSize();
    // A buffer of 600 bytes holds 300 16-bit indices: a list of 4 triangles from index 290 would
    // end at 302 and is refused.
    if ((unsigned long long)(startIndex) + indexCount > m_indices->getSize() / indexSize)
        return D3DERR_INVALIDCALL;
    // baseVertex may be negative, so the sum is signed and 64-bit. With baseVertex 100, minIndex 4
    // and vertexCount 8, the streams are checked for vertices 104 to 111.
    const long long first = (long long)baseVertex + minIndex;
    if (first < 0)
        return D3DERR_INVALIDCALL;
    HRESULT result = prepareDraw(UINT(first), UINT(first + vertexCount));
    if (result != D3D_OK)
        return result;
    if (m_indices->getGLName() == 0) {
        void* data = nullptr;
        m_indices->Lock(0, 0, &data, 0);
        m_indices->Unlock();
    }
    // This binding is part of the vertex array, so it has to follow prepareDraw, which binds that
    // array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indices->getGLName());
    glDrawElementsBaseVertex(mode, GLsizei(indexCount), indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(std::uintptr_t(startIndex) * indexSize), GLint(baseVertex));
    finishDraw();
    return D3D_OK;
}

// Leaves GL as other drawers expect it: no vertex array bound, and no program in use when the
// colour shader drew.
void D3DDevice::finishDraw()
{
    glBindVertexArray(0);
    if (m_colourInUse)
        glUseProgram(0);
    m_colourInUse = false;
    countDrawCall();
}

// [SECTION] Copies between targets

HRESULT D3DDevice::GetRenderTargetData(GLTexture* renderTarget, GLTexture* destination)
{
    if (!renderTarget || !destination)
        return D3DERR_INVALIDCALL;
    return renderTarget->copyTargetTo(*destination);
}

HRESULT D3DDevice::StretchRect(GLRenderTarget* source, const RECT* sourceRect, GLRenderTarget* dest,
                               const RECT* destRect, DWORD filter)
{
    int backWidth = 0, backHeight = 0;
    m_context->drawableSize(backWidth, backHeight);
    auto whole = [&](GLRenderTarget* target) {
        return target ? RECT{0, 0, LONG(target->getWidth()), LONG(target->getHeight())}
                      : RECT{0, 0, LONG(backWidth), LONG(backHeight)};
    };
    const RECT from = sourceRect ? *sourceRect : whole(source);
    const RECT to = destRect ? *destRect : whole(dest);
    const RECT fromWhole = whole(source), toWhole = whole(dest);
    auto inside = [](const RECT& r, const RECT& area) {
        return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom
               && r.left < r.right && r.top < r.bottom;
    };
    if (!inside(from, fromWhole) || !inside(to, toWhole) || (filter != D3DTEXF_POINT && filter != D3DTEXF_LINEAR
                                                             && filter != D3DTEXF_NONE))
        return D3DERR_INVALIDCALL;
    // Rectangles that merely share an edge do not overlap, so columns 0 to 100 may be copied to
    // columns 100 to 200 of the same surface.
    const bool overlap = from.left < to.right && to.left < from.right && from.top < to.bottom && to.top < from.bottom;
    if (source == dest && overlap)
        return D3DERR_INVALIDCALL;
    // Texture targets keep row 0 at GL row 0; the back buffer's GL rows start at the bottom.
    auto glTop = [](GLRenderTarget* target, LONG row, LONG height) { return target ? row : height - row; };
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source ? source->getFramebuffer() : 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dest ? dest->getFramebuffer() : 0);
    if (!source)
        glReadBuffer(GL_BACK);
    // glBlitFramebuffer obeys the scissor test, which would cut the copy to an unrelated
    // rectangle.
    glDisable(GL_SCISSOR_TEST);
    // The edges are converted one by one, so a back-buffer rectangle runs from a higher GL row to
    // a lower one. Rows 0 to 100 of a 600-row back buffer become 600 to 500; copied to rows 0 to
    // 100 of a texture target, the opposite directions make GL mirror the image, and the top row
    // stays the top.
    glBlitFramebuffer(from.left, glTop(source, from.top, fromWhole.bottom), from.right,
                      glTop(source, from.bottom, fromWhole.bottom), to.left, glTop(dest, to.top, toWhole.bottom),
                      to.right, glTop(dest, to.bottom, toWhole.bottom), GL_COLOR_BUFFER_BIT,
                      filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, m_target ? m_target->getFramebuffer() : 0);
    m_states.markDirty(D3DRS_SCISSORTESTENABLE);
    m_viewportDirty = true;
    return D3D_OK;
}

} // namespace Lanthorn
