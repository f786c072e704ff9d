#include "engine/graphics/StandingPicture.h"

#include "engine/graphics/TextureInitParams.h"

namespace Lanthorn {

namespace {

constexpr std::uint64_t NO_PICTURE = UINT64_MAX;

// The texture clock when the last whole frame began.
std::uint64_t wholeFrameSince = NO_PICTURE;

} // namespace

void StandingPicture::noteWholeFrame()
{
    wholeFrameSince = TextureSystemSettings::get().textureClock;
}

void StandingPicture::forget()
{
    wholeFrameSince = NO_PICTURE;
}

bool StandingPicture::shows(std::uint64_t lastUse)
{
    return wholeFrameSince != NO_PICTURE && lastUse >= wholeFrameSince;
}

} // namespace Lanthorn
