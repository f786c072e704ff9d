// The splash pictures the game shows while it loads (`LanthornEngine::showSplashImages`).

#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/core/Interpolation.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/RectF.h"
#include "engine/core/Text.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/SpritePair.h"
#include "engine/graphics/Texture.h"
#include "platform/Clock.h"
#include "platform/MessageQueue.h"

#include <algorithm>

namespace Lanthorn {

namespace {

// The segments of the brightness track: fade-in, hold, fade-out.
constexpr int SEGMENT_FADE_IN = 0;
// The numbers follow the order of the addKey calls in buildTrack; segment 1, the hold, has no name
// and is met below as a segment less than SEGMENT_FADE_OUT.
constexpr int SEGMENT_FADE_OUT = 2;

// One colour channel as a byte: 1 or more is 255, 0 or less is 0, else rounded.
unsigned channelByte(float value)
{
    if (value >= 1.0f)
        return 255u;
    if (value <= 0.0f)
        return 0u;
    // Adding 0.5 before the cut to a whole number rounds to the nearest: 0.25 gives 63.75 + 0.5 =
    // 64.25, so 64.
    return unsigned(value * 255.0f + 0.5f);
}

D3DCOLOR toArgb(const D3DXCOLOR& colour)
{
    // Alpha goes in the top byte, then red, green and blue: half grey at full alpha becomes
    // 0xFF808080.
    return (channelByte(colour.a) << 24) | (channelByte(colour.r) << 16) | (channelByte(colour.g) << 8) |
           channelByte(colour.b);
}

bool movesOn(UINT message)
{
    // Only presses count, so letting go of a key or button does not act again. Windows can send
    // the double click in place of a second left press, hence its entry.
    return message == WM_KEYDOWN || message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK ||
           message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

// The picture names of the folder, sorted by their UTF-16 code units.
std::vector<std::wstring> splashNames(const std::wstring& folder)
{
    GOBOrder& order = GOBManager::getInstance()->getOrder(L"DEFAULT");
    std::vector<std::wstring> names;
    listFiles(normalizePath(folder + L"\\*.jpg"), names, order);
    listFiles(normalizePath(folder + L"\\*.png"), names, order);
    // Both listings are joined before the sort, so the two types mix: a.png comes before b.jpg.
    std::sort(names.begin(), names.end(),
              [](const std::wstring& a, const std::wstring& b) { return toUtf16(a) < toUtf16(b); });
    return names;
}

// Black, fading to white, holding, fading back to black: `displayMs` in all. Fades longer
// than the display time are cut, so the hold never runs backwards.
void buildTrack(MultiInterpolation<D3DXCOLOR>& track, unsigned displayMs, unsigned fadeInMs, unsigned fadeOutMs)
{
    // The fade-in is cut first, which keeps the unsigned subtraction for the fade-out from
    // wrapping: 1000, 800 and 500 ms give a fade-out of 200 and a hold of 0.
    fadeInMs = std::min(fadeInMs, displayMs);
    fadeOutMs = std::min(fadeOutMs, displayMs - fadeInMs);
    const unsigned holdMs = displayMs - fadeInMs - fadeOutMs;
    const D3DXCOLOR black(0.0f, 0.0f, 0.0f, 1.0f);
    const D3DXCOLOR white(1.0f, 1.0f, 1.0f, 1.0f);
    track.addKey(black, float(fadeInMs), true);
    track.addKey(white, float(fadeInMs), true);
    track.addKey(white, float(holdMs), true);
    track.addKey(black, float(fadeOutMs), true);
    track.setTime(0.0f);
}

} // namespace

// Blocks until the last picture has run through the track or WM_QUIT arrives, handling the window
// messages itself meanwhile. A picture that fails to load is released and passed over.
void LanthornEngine::showSplashImages(const std::wstring& folder, const unsigned& displayMs, const unsigned& fadeInMs,
                                      const unsigned& fadeOutMs)
{
    MultiInterpolation<D3DXCOLOR> track;
    buildTrack(track, displayMs, fadeInMs, fadeOutMs);
    bool quitRequested = false;

    for (const std::wstring& name : splashNames(folder)) {
        if (quitRequested)
            break;
        Texture2D* picture = new Texture2D();
        if (!picture->loadFromFile(name, TextureSizeLimits(0, 0xFFFFFFFFu, true, true), TextureCreateParams())) {
            picture->release();
            continue;
        }
        // The one track serves the pictures in turn, so it is rewound for each.
        track.setTime(0.0f);
        track.advance(0.0f); // evaluates the colour at the start
        // Read after loading, so that the time spent on the file does not eat into the fade-in.
        std::uint64_t last = Platform::tickCountMs();
        while (track.time < track.totalDuration) {
            MSG message;
            // One message is taken per pass and a frame is drawn only when none waits; the track
            // advances by real time either way.
            if (Platform::peekMessage(message, PM_REMOVE)) {
                Platform::translateMessage(message);
                Platform::dispatchMessage(message);
                if (message.message == WM_QUIT) {
                    // Passed on: the main loop must still see the player's wish to quit.
                    quitRequested = true;
                    Platform::postQuitMessage(int(message.wParam));
                    break;
                }
                if (movesOn(message.message)) {
                    float fraction = 0.0f;
                    const int segment = track.getSegmentAt(fraction, track.time);
                    // A press during the fade-in enters the fade-out at the same brightness,
                    // avoiding a jump: a quarter in, it continues at 0.75 of the fade-out. During
                    // the hold it starts the fade-out, and during the fade-out it changes nothing.
                    if (segment == SEGMENT_FADE_IN)
                        track.setTimeAtSegment(SEGMENT_FADE_OUT, 1.0f - fraction);
                    else if (segment < SEGMENT_FADE_OUT)
                        track.setTimeAtSegment(SEGMENT_FADE_OUT, 0.0f);
                }
            } else if (m_d3dInterface->checkDevice()) {
                drawSplash(picture, toArgb(track.segment.current));
            }
            const std::uint64_t now = Platform::tickCountMs();
            track.advance(float(now - last));
            last = now;
        }
        picture->release();
    }
}

void LanthornEngine::drawSplash(Texture2D* picture, D3DCOLOR colour)
{
    D3DDevice* device = m_d3dInterface->getDevice();
    SpritePair* sprite = m_d3dInterface->getSpritePair();
    device->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
    device->beginScene();
    // If Begin fails, the scene is still ended and presented, showing just the cleared black.
    if (sprite->Begin(SPRITE_ALPHABLEND)) {
        const RectF screen(0.0f, 0.0f, float(m_d3dInterface->getWidth()), float(m_d3dInterface->getHeight()));
        sprite->drawTextureInRect(picture, nullptr, screen, SDP_SCALE, SDP_SCALE, colour);
        sprite->End();
    }
    device->endScene();
    device->present();
}

} // namespace Lanthorn
