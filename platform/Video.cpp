/*
 * Keeps no state of its own: SDL's count of subsystem starts decides when video runs.
 */
#include "platform/Video.h"

#include <SDL.h>

namespace Platform {

bool initVideo(std::string* error)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error)
            *error = SDL_GetError();
        return false;
    }
    return true;
}

void quitVideo()
{
    if (isVideoReady())
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool isVideoReady()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

std::string videoDriverName()
{
    // Null must not reach the std::string constructor, so both null cases end as an empty name.
    const char* name = isVideoReady() ? SDL_GetCurrentVideoDriver() : nullptr;
    return name ? std::string(name) : std::string();
}

} // namespace Platform
