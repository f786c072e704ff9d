#pragma once
// A window taken away by the X server, noticed instead of ending the program.
//
// Under the x11 video driver Xlib's default handlers end the process: when the window is
// destroyed from outside (another client, as `xdotool windowclose` does) the next buffer
// swap fails with GLXBadDrawable, and when the connection to the server breaks Xlib exits at
// once; either way before the settings are saved. `watchWindowLoss` puts handlers in front
// for the window's display: an error about a window or drawable that no longer exists, and a
// lost connection, mark the window as lost; every other error goes on to the handler that
// was there before. The message queue (platform/MessageQueue.h) turns a loss into the
// system's quit request, so the program ends through its normal quit path.
//
// A window that is gone must also not be drawn into at a size the server never gave, nor
// crash or stall the libraries that ask about it: the file also stands in for the few Xlib
// calls whose callers read a failed answer or wait for an event that never comes (see the
// .cpp file), so that no call waits on a lost connection.
//
// Other video drivers (offscreen, wayland) never lose a window this way: nothing is watched.

struct SDL_Window;

namespace Platform {

// Watches the X display the window lives on; nothing when it is not an X11 window. Safe to
// call for every window: the handlers are put in front only once.
void watchWindowLoss(SDL_Window* window);

// True once after the X server reported the window gone or the connection lost; false
// afterwards until the next loss.
bool takeWindowLoss();

// Whether a loss waits to be taken by `takeWindowLoss` (the loss stays pending).
bool isWindowLossPending();

// True once the connection to the X server broke: from then on nothing may ask the server
// anything (it would wait for an answer forever), so windows are forgotten, not destroyed.
bool isConnectionLost();

// Whether the window is gone: a loss was reported, the connection is lost, or the X server
// says it has no such window (then the loss is noted as if reported). Asks the server, so
// only for a failure that a vanished window may explain. False for windows not on X11.
bool isWindowGone(SDL_Window* window);

// For tests: reports the loss as the X error handler would.
void noteWindowLoss();

} // namespace Platform
