#pragma once
// The system mouse pointer's display counter.
//
// Windows shows the pointer while a counter is at least 0; each hide lowers it and each show
// raises it, so nested hides need as many shows. The application window hides the pointer
// when the engine draws its own, and the intro video and the splash screen show it again.
// The counter works without SDL (tests count it); SDL is told only while its video runs.

namespace Platform {

// Raises (`show` true) or lowers the counter and returns the new value; the pointer is
// visible while the value is 0 or more.
int showCursor(bool show);

// The counter's value now (starts at 0: visible).
int cursorCounter();

// Puts the counter back to 0 and shows the pointer (for tests).
void resetCursorCounter();

} // namespace Platform
