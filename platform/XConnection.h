#pragma once
// What the program asks of the X server directly, beside SDL: the connection as a file
// descriptor to wait on (the message queue sleeps on it between the main loop's passes, so
// that an event of the server wakes the loop at once), and copying part of a GLX back buffer
// to the window (so that a frame drawn again only where it changed is shown only there).

struct SDL_Window;

namespace Platform {

// The file descriptor of the X connection of the window; -1 when the window is not an X11
// window (offscreen or Wayland driver), is null, or the connection broke.
int xConnectionOf(SDL_Window* window);

// Whether Xlib has read events of the window's connection that nobody took yet (asks
// nothing of the server).
bool xEventsRead(SDL_Window* window);

// Whether the GL context current on this thread draws into the window through GLX and the
// server offers copying part of its back buffer to the window (GLX_MESA_copy_sub_buffer).
bool canCopySubBuffer(SDL_Window* window);

// Copies the rectangle of the current GLX context's back buffer to the window, in GL window
// coordinates (x, y from the bottom left). Only after canCopySubBuffer said yes.
void copySubBuffer(int x, int y, int width, int height);

} // namespace Platform
