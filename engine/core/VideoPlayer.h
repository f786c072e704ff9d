#pragma once
// Plays a video file in the engine's window before the game starts (the intro).
//
// The host makes one with the file name ("intro.wmv", a plain path relative to the working
// folder: videos never come from the data archive) and calls `play` after creating the window
// and before `init`. Pictures are decoded by platform/VideoFile and shown through a small GL
// context of their own (platform/VideoScreen), because the drawing device does not exist yet;
// the sound plays through the engine's mixer. The window stays hidden until the decoder, the
// sound and the first picture are ready, so it opens on the video, not on a black wait.
// Escape ends the video; closing the window asks the engine to quit, and the host then ends
// the program. A missing, truncated or unplayable file is skipped with a log line.

#include "platform/WinTypes.h"

#include <string>
#include <utility>

namespace Lanthorn {

class LanthornEngine;

class VideoPlayer {
public:
    // A player for the file; nothing is opened yet.
    explicit VideoPlayer(const std::wstring& fileName);

    // Plays the video to its end, or until Escape or a close request. Returns whether a quit
    // was requested, and S_OK when the video played (E_FAIL when it could not be opened or
    // shown: the start-up goes on then).
    std::pair<bool, HRESULT> play();

    // The engine the player shows in and asks to quit; the process's engine by default.
    void setEngine(LanthornEngine* engine) { m_engine = engine; }

private:
    LanthornEngine* m_engine;
    std::wstring m_fileName;
    bool m_playing = false;
};

} // namespace Lanthorn
