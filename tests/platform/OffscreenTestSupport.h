#pragma once
// Include once in a test program that opens windows on SDL's offscreen driver.
//
// `startOffscreenVideo` starts SDL's video on the offscreen driver, which needs no X server.
// Under the leak checker, each window the offscreen driver creates leaves about 1.6 KB behind
// inside the system's EGL driver (allocated through SDL, from code that has no symbols). Our
// own leaks must still fail the run, so only allocations made inside SDL's library are
// excused; to see that library in the allocation stacks, stacks are unwound the slow, exact
// way.
//
// A program that compiles shaders defines QUINDLE_TEST_COMPILES_SHADERS before including
// this header: the driver's shader compiler registers its code with the unwinder, and the
// exact unwinder then deadlocks, so such programs run with the fast unwinder and without the
// leak check (memory errors are still caught). Without the sanitizers none of this is used.

#include "platform/Video.h"

#include <cstdlib>
#include <string>

extern "C" const char* __asan_default_options()
{
#ifdef QUINDLE_TEST_COMPILES_SHADERS
    return "detect_leaks=0";
#else
    return "fast_unwind_on_malloc=0";
#endif
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2-2.0.so\n";
}

// Starts SDL's video on the offscreen driver; false with the reason in `error`.
inline bool startOffscreenVideo(std::string& error)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return Platform::initVideo(&error);
}
