#pragma once
// Virtual-key codes (VK_*, wParam of key messages) of SDL keys.
//
// The message queue builds key messages from them, together with the DirectInput key code
// of the key (platform/DirectInputKeys.h) in lParam.

namespace Platform {

// The virtual-key code of an SDL key: letters follow the keyboard layout (the SDL keycode),
// everything else the key's place (the scancode). 0 for keys without one.
unsigned virtualKeyFromScancode(int sdlScancode, int sdlKeycode);

} // namespace Platform
