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
// The recorder for tests.
bool g_recording = false;
std::vector<PerfEventRecord> g_records;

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
    if (g_recording)
        g_records.push_back({PerfEventRecord::BEGIN, name});
    if (hasGroup(g_depth)) {
        const std::string text = Platform::wideToUtf8(name);
        glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, GLuint(colour), GLsizei(text.size()), text.c_str());
    }
    return g_depth++;
}

int D3DPERF_EndEvent()
{
    if (g_recording)
        g_records.push_back({PerfEventRecord::END, std::wstring()});
    if (g_depth == 0)
        return -1;
    --g_depth;
    if (hasGroup(g_depth))
        glPopDebugGroup();
    return g_depth;
}

void D3DPERF_SetMarker(D3DCOLOR colour, const std::wstring& name)
{
    if (g_recording)
        g_records.push_back({PerfEventRecord::MARKER, name});
    // A marker needs debug messages, which come with the same support as the groups.
    if (hasGroup(0)) {
        const std::string text = Platform::wideToUtf8(name);
        glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_MARKER, GLuint(colour),
                             GL_DEBUG_SEVERITY_NOTIFICATION, GLsizei(text.size()), text.c_str());
    }
}

void setPerfEventRecording(bool on)
{
    g_recording = on;
    g_records.clear();
}

const std::vector<PerfEventRecord>& getRecordedPerfEvents()
{
    return g_records;
}

std::vector<std::wstring> describeRecordedPerfEvents()
{
    std::vector<std::wstring> out;
    for (const PerfEventRecord& record : g_records) {
        if (record.kind == PerfEventRecord::BEGIN)
            out.push_back(L"+" + record.name);
        else if (record.kind == PerfEventRecord::END)
            out.push_back(L"-");
        else
            out.push_back(L"*" + record.name);
    }
    return out;
}

} // namespace Lanthorn
