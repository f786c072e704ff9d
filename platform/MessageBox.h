#pragma once
// Message boxes for failures the player must see ("Fehler!").
//
// A box blocks the program's only thread until it is closed, so when the environment variable
// QUINDLE_NO_DIALOGS is set (tests and CI set it) the box becomes one line on standard error
// instead. The same line is written when no box can be shown (no display).

#include <string>

namespace Platform {

// The look of a box.
enum class MessageBoxIcon { Error, Warning, Information };

// Shows a box with the title and text and waits until it is closed. True when a box was
// shown; false when it became a line on standard error.
bool messageBox(const std::wstring& title, const std::wstring& text, MessageBoxIcon icon = MessageBoxIcon::Error);

// True when QUINDLE_NO_DIALOGS is set: boxes become lines.
bool dialogsSuppressed();

} // namespace Platform
