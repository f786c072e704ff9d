#pragma once
// Performance events: named, nested markers around parts of a frame for graphics debuggers.
//
// Drawing code brackets its steps with `D3DPERF_BeginEvent` and `D3DPERF_EndEvent`, as it
// would on Direct3D. Where the current GL context offers debug groups (GL 4.3 or
// GL_KHR_debug), each event becomes one (`glPushDebugGroup` with the event's name and its
// colour as the id), so graphics debuggers show the frame's structure;
// without a context or without debug groups the calls do nothing. Groups nested deeper than
// the context allows are skipped (their ends too), so unbalanced stacks never reach GL.
// `D3DPERF_SetMarker` inserts a single debug message the same way.
//
// Tests switch a recorder on (`setPerfEventRecording`) to read back which events and markers
// a piece of drawing code opened, in order (`getRecordedPerfEvents`); it is off by default and
// then costs one test of a flag per call.

#include "platform/WinTypes.h"

#include <string>
#include <vector>

namespace Lanthorn {

// Opens an event named `name`; `colour` (0xAARRGGBB) becomes the group's id. Returns the
// level of the new event (0: outermost).
int D3DPERF_BeginEvent(D3DCOLOR colour, const std::wstring& name);
// Closes the innermost open event; returns the depth left, -1 when none was open.
int D3DPERF_EndEvent();
// Marks one point of the frame with `name` (a debug message where the context has them).
void D3DPERF_SetMarker(D3DCOLOR colour, const std::wstring& name);

// One recorded call: the kind and, for a begin or a marker, the name.
struct PerfEventRecord {
    enum Kind { BEGIN, END, MARKER };
    Kind kind;
    std::wstring name;
};

// Switches the recorder on or off; switching either way empties the record.
void setPerfEventRecording(bool on);
// The calls recorded since recording was switched on, in order.
const std::vector<PerfEventRecord>& getRecordedPerfEvents();
// The record as text, one entry per call: "+name" for a begin, "-" for an end, "*name" for a
// marker.
std::vector<std::wstring> describeRecordedPerfEvents();

} // namespace Lanthorn
