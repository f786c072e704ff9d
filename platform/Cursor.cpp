/*
 * Each change moves one shared count and then passes its sign on to SDL, so two hides from 0 give
 * -2 and need two shows.
 */
#include "platform/Cursor.h"

#include "platform/Video.h"

#include <SDL.h>

namespace Platform {

namespace {

int& counter()
{
    static int value = 0;
    return value;
}

void tellSdl()
{
    if (isVideoReady())
        SDL_ShowCursor(counter() >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace

int showCursor(bool show)
{
    counter() += show ? 1 : -1;
    tellSdl();
    return counter();
}

int cursorCounter()
{
    return counter();
}

void resetCursorCounter()
{
    counter() = 0;
    tellSdl();
}

} // namespace Platform
