#include "engine/devices/PerfEvents.h"

#include "platform/GLContext.h"
#include "platform/Utf8.h"

#include <epoxy/gl.h>

namespace Lanthorn {

namespace {

// Events open now.
int g_depth = 0;
// -1 until the first event with a current context asks; then the number of debug groups the
// context nests for us (0: it has none); events deeper than that open no group.
GLint g_groupLimit = -1;

GLint groupLimit()
{
    if (g_groupLimit < 0) {
        g_groupLimit = 0;
        if (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug")) {
            glGetIntegerv(GL_MAX_DEBUG_GROUP_STACK_DEPTH, &g_groupLimit);
            // The context's own default group takes the first place of the stack.
            g_groupLimit = g_groupLimit > 1 ? g_groupLimit - 1 : 0;
        }
    }
    return g_groupLimit;
}

// Whether the event at `depth` (0 = outermost) has a debug group of its own.
bool hasGroup(int depth)
{
    return Platform::GLContext::anyCurrent() && depth < groupLimit();
}

} // namespace

int D3DPERF_BeginEvent(D3DCOLOR colour, const std::wstring& name)
{
    if (hasGroup(g_depth)) {
        const std::string text = Platform::wideToUtf8(name);
        glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, GLuint(colour), GLsizei(text.size()), text.c_str());
    }
    return g_depth++;
}

int D3DPERF_EndEvent()
{
    if (g_depth == 0)
        return -1;
    --g_depth;
    if (hasGroup(g_depth))
        glPopDebugGroup();
    return g_depth;
}

} // namespace Lanthorn
