#pragma once
// Performance events: named, nested markers around parts of a frame for graphics debuggers.
//
// Drawing code brackets its steps with `D3DPERF_BeginEvent` and `D3DPERF_EndEvent`, as it
// would on Direct3D. Where the current GL context offers debug groups (GL 4.3 or
// GL_KHR_debug), each event becomes one (`glPushDebugGroup` with the event's name and its
// colour as the id), so graphics debuggers show the frame's structure;
// without a context or without debug groups the calls do nothing. Groups nested deeper than
// the context allows are skipped (their ends too), so unbalanced stacks never reach GL.

#include "platform/WinTypes.h"

#include <string>

namespace Lanthorn {

// Opens an event named `name`; `colour` (0xAARRGGBB) becomes the group's id. Returns the
// level of the new event (0: outermost).
int D3DPERF_BeginEvent(D3DCOLOR colour, const std::wstring& name);
// Closes the innermost open event; returns the depth left, -1 when none was open.
int D3DPERF_EndEvent();

} // namespace Lanthorn
