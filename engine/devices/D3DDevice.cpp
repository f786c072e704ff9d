#include "engine/devices/D3DDevice.h"

#include "platform/Window.h"

#include <epoxy/gl.h>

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
    std::unique_ptr<D3DDevice> device(new D3DDevice());
    device->m_context = std::move(context);
    device->applyParameters(parameters);
    return device;
}

D3DDevice::~D3DDevice() = default;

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
    if (!windowUsable()) {
        m_lost = true;
        return D3DERR_DEVICELOST;
    }
    return m_lost ? D3DERR_DEVICENOTRESET : D3D_OK;
}

HRESULT D3DDevice::reset(const D3DPRESENT_PARAMETERS& parameters)
{
    if (takeFailure(resetFailures()))
        return D3DERR_NOTAVAILABLE;
    if (!windowUsable())
        return D3DERR_DEVICELOST;
    if (!parameters.Windowed && (parameters.BackBufferWidth == 0 || parameters.BackBufferHeight == 0))
        return D3DERR_INVALIDCALL;
    applyParameters(parameters);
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
        glClearColor(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                     float(colour & 0xFF) / 255.0f, float((colour >> 24) & 0xFF) / 255.0f);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        glClearDepth(double(z));
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        glClearStencil(GLint(stencil));
        glStencilMask(0xFFFFFFFFu);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask == 0)
        return D3DERR_INVALIDCALL;
    glDisable(GL_SCISSOR_TEST);
    glClear(mask);
    return D3D_OK;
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
    int width = 0, height = 0;
    m_context->drawableSize(width, height);
    glViewport(0, 0, width, height);
    m_inScene = true;
    return D3D_OK;
}

HRESULT D3DDevice::endScene()
{
    if (!m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = false;
    return D3D_OK;
}

HRESULT D3DDevice::present()
{
    if (!windowUsable())
        return D3DERR_DEVICELOST;
    return m_context->swapBuffers() ? D3D_OK : D3DERR_DEVICELOST;
}

} // namespace Lanthorn
