/*
 * Shows a blocking SDL message box, or writes its title and text to standard error when dialogs
 * are suppressed or SDL fails.
 */
#include "platform/MessageBox.h"

#include "platform/Utf8.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace Platform {

namespace {

Uint32 sdlFlags(MessageBoxIcon icon)
{
    switch (icon) {
    case MessageBoxIcon::Warning: return SDL_MESSAGEBOX_WARNING;
    case MessageBoxIcon::Information: return SDL_MESSAGEBOX_INFORMATION;
    default: return SDL_MESSAGEBOX_ERROR;
    }
}

void writeLine(const std::string& title, const std::string& text)
{
    std::fprintf(stderr, "[message box] %s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
}

} // namespace

bool dialogsSuppressed()
{
    // Only the variable's presence counts; an empty value or "0" suppresses boxes too.
    return std::getenv("QUINDLE_NO_DIALOGS") != nullptr;
}

bool messageBox(const std::wstring& title, const std::wstring& text, MessageBoxIcon icon)
{
    const std::string utf8Title = wideToUtf8(title);
    const std::string utf8Text = wideToUtf8(text);
    // The suppression test comes first, so SDL is never called then; a nonzero SDL result means no
    // box appeared.
    if (dialogsSuppressed() || SDL_ShowSimpleMessageBox(sdlFlags(icon), utf8Title.c_str(), utf8Text.c_str(), nullptr) != 0) {
        writeLine(utf8Title, utf8Text);
        return false;
    }
    return true;
}

} // namespace Platform
