#pragma once
// Starting and stopping SDL's video subsystem.
//
// Windows, the display list, the cursor and the message queue need SDL's video subsystem.
// It starts on first use and honours the SDL_VIDEODRIVER environment variable (tests set it to
// "offscreen", which needs no X server). Starting is counted, so every `initVideo` that
// succeeded is matched by one `quitVideo`.

#include <string>

namespace Platform {

// Starts the video subsystem (again counted when already running). False with a reason in
// `error` when no video driver can start (for example x11 with no reachable display).
bool initVideo(std::string* error = nullptr);

// Undoes one successful `initVideo`; the subsystem stops with the last one.
void quitVideo();

// True while the video subsystem runs.
bool isVideoReady();

// The name of the running video driver ("x11", "offscreen", ...), empty when none runs.
std::string videoDriverName();

} // namespace Platform
