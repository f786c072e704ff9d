#include "platform/GLContext.h"

#include "platform/Window.h"
#include "platform/WindowLoss.h"
#include "platform/XConnection.h"

#include <SDL.h>

#include <malloc.h>

namespace Platform {

namespace {

GLSettings& settingsInForce()
{
    static GLSettings settings;
    return settings;
}

// Why a window taken away from outside gets no context.
constexpr const char* WINDOW_GONE = "the window was closed before its GL context was made";

// The freed top of the heap is kept up to this size instead of going back to the system.
constexpr int kKeptHeapBytes = 64 << 20;
// Blocks up to this size come from the heap, so they are reused too, rather than mapped anew
// for each allocation (glibc's own largest threshold, which fixing the trim size would freeze
// at its starting 128 KiB).
constexpr int kHeapBlockBytes = 32 << 20;

// Keeps the heap's freed memory in the process. A software GL driver (Mesa's llvmpipe) takes
// fresh blocks for every frame's binned drawing and frees them once the frame is rasterised;
// handed back to the system, they come back as new pages the next frame, and every first
// touch of a page costs a page fault, which is dear (most of all under a virtual machine).
void keepFreedHeapMemory()
{
    mallopt(M_TRIM_THRESHOLD, kKeptHeapBytes);
    mallopt(M_MMAP_THRESHOLD, kHeapBlockBytes);
}

} // namespace

void GLContext::requestSettings(const GLSettings& settings)
{
    settingsInForce() = settings;
}

GLSettings GLContext::requestedSettings()
{
    return settingsInForce();
}

void GLContext::dropSamples()
{
    settingsInForce().samples = 0;
}

void GLContext::applySettingsForNewWindow(bool withSamples)
{
    const GLSettings& settings = settingsInForce();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, settings.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, settings.stencilBits);
    const bool samples = withSamples && settings.samples > 0;
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples ? settings.samples : 0);
}

std::unique_ptr<GLContext> GLContext::create(HWND window, std::string* error)
{
    Window* target = Window::fromHandle(window);
    if (!target) {
        if (error)
            *error = "no window for the GL context";
        return nullptr;
    }
    // A window taken away from outside gets no context; its loss ends the program.
    if (isConnectionLost() || isWindowLossPending()) {
        if (error)
            *error = WINDOW_GONE;
        return nullptr;
    }
    applySettingsForNewWindow(settingsInForce().samples > 0);
    keepFreedHeapMemory();
    SDL_GLContext context = SDL_GL_CreateContext(target->sdlWindow());
    if (!context) {
        if (error)
            *error = isWindowGone(target->sdlWindow()) ? WINDOW_GONE : SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<GLContext> result(new GLContext());
    result->m_window = window;
    result->m_context = context;
    return result;
}

GLContext::~GLContext()
{
    if (m_context)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
}

bool GLContext::anyCurrent()
{
    return SDL_GL_GetCurrentContext() != nullptr;
}

bool GLContext::makeCurrent()
{
    Window* target = Window::fromHandle(m_window);
    return target && SDL_GL_MakeCurrent(target->sdlWindow(), static_cast<SDL_GLContext>(m_context)) == 0;
}

bool GLContext::swapBuffers()
{
    Window* target = Window::fromHandle(m_window);
    if (!target)
        return false;
    SDL_GL_SwapWindow(target->sdlWindow());
    return true;
}

bool GLContext::canSwapRegion()
{
    if (m_canSwapRegion < 0) {
        Window* target = Window::fromHandle(m_window);
        if (!target || !makeCurrent())
            return false;
        m_canSwapRegion = canCopySubBuffer(target->sdlWindow()) ? 1 : 0;
    }
    return m_canSwapRegion == 1;
}

bool GLContext::swapRegion(int x, int y, int width, int height)
{
    Window* target = Window::fromHandle(m_window);
    if (!target || !canSwapRegion())
        return false;
    copySubBuffer(x, y, width, height);
    return true;
}

bool GLContext::setSwapInterval(int interval)
{
    return SDL_GL_SetSwapInterval(interval) == 0;
}

bool GLContext::drawableSize(int& width, int& height) const
{
    Window* target = Window::fromHandle(m_window);
    if (!target)
        return false;
    target->drawableSize(width, height);
    return true;
}

} // namespace Platform
