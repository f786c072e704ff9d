/*
 * Builds, advances and draws a small texture animation placed inside a story element's rectangle.
 * The constructor clones a library animation by name, reads its placement and optionally fills a
 * track of frame rates. On update the track runs first and hands its current rate to the
 * animation, which then advances by the same step. Drawing turns the stored fractions into a
 * destination rectangle and passes the current frame to the GUI's sprite. The free functions for
 * rectangles, frame drawing and cloning hold no state of their own.
 */
#include "game/story/StoryPartPartAnimation.h"

#include "engine/core/Random.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/FontStyle.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "engine/gui/GUISystem.h"
#include "game/story/StoryReader.h"

#include <vector>

namespace Solitaire {

namespace {

// A random number between the first and second numbers of a list attribute (one number: that
// number); `fallback` without the attribute.
float drawBetween(const Lanthorn::XMLNode& node, const StoryReader& reader, const wchar_t* key, float fallback)
{
    std::vector<float> numbers;
    // An attribute that is present but holds no pieces also ends here, so the indexing below has
    // an element to read.
    if (!reader.readNumbers(node, key, numbers) || numbers.empty())
        return fallback;
    if (numbers.size() == 1)
        return numbers[0];
    // Numbers after the second are ignored: "10 20 99" draws between 10 and 20.
    return Lanthorn::randomFloat(numbers[0], numbers[1]);
}

} // namespace

// [SECTION] Helpers shared with the part-part

D3DXVECTOR4 readStoryRect(const Lanthorn::XMLNode& node, const StoryReader& reader)
{
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    reader.readFraction(node, L"L", left);
    reader.readFraction(node, L"T", top);
    // The return values tell whether the key was present, not whether its value differs from 0, so
    // R="0" still counts as a given right edge for the W step.
    const bool rightGiven = reader.readFraction(node, L"R", right);
    const bool bottomGiven = reader.readFraction(node, L"B", bottom);
    float width = 0.0f;
    // A width is measured from the right edge when R is present, and this overwrites L: R=0.9 with
    // W=0.3 gives left 0.6. Without R, L=0.1 and W=0.3 give right 0.4.
    if (reader.readFraction(node, L"W", width)) {
        if (rightGiven)
            left = right - width;
        else
            right = left + width;
    }
    float height = 0.0f;
    if (reader.readFraction(node, L"H", height)) {
        if (bottomGiven)
            top = bottom - height;
        else
            bottom = top + height;
    }
    return D3DXVECTOR4(left, top, right, bottom);
}

Lanthorn::RectF placeStoryRect(const Lanthorn::RectF& outer, const D3DXVECTOR4& fractions)
{
    // Fractions are not clamped, so values below 0 or above 1 reach outside the outer rectangle.
    // With outer edges 100 and 300, the fractions 0.25 and 0.75 land at 150 and 250.
    const float width = outer.right - outer.left;
    const float height = outer.bottom - outer.top;
    return Lanthorn::RectF(outer.left + width * fractions.x, outer.top + height * fractions.y,
                           outer.left + width * fractions.z, outer.top + height * fractions.w);
}

RECT wholeStoryPixels(const Lanthorn::RectF& rect)
{
    return RECT{LONG(Lanthorn::truncToPixels(rect.left)), LONG(Lanthorn::truncToPixels(rect.top)),
                LONG(Lanthorn::truncToPixels(rect.right)), LONG(Lanthorn::truncToPixels(rect.bottom))};
}

void drawStoryFrame(const Lanthorn::Texture2DAnimation* animation, const D3DXVECTOR4& crop,
                    const Lanthorn::RectF& destination, unsigned modeX, unsigned modeY, D3DCOLOR colour)
{
    // A null animation is accepted and draws nothing, as does one without a current frame or
    // texture, so callers need not check first.
    const Lanthorn::AnimationFrame* frame = animation ? animation->getCurrentFrame() : nullptr;
    if (!frame || !frame->texture)
        return;
    Lanthorn::BaseSprite* sprite = Lanthorn::GUISystem::getInstance()->getGUISprite();
    if (!sprite)
        return;
    // The crop is relative to the frame's own area of the texture, not to the whole texture: for a
    // frame from x 64 to 128, a left crop of 0.5 starts at x 96.
    const Lanthorn::RectF part = placeStoryRect(Lanthorn::RectF(frame->rect), crop);
    const RECT source = wholeStoryPixels(part);
    sprite->drawTextureInRect(frame->texture, &source, destination, Lanthorn::SpriteDrawPartMode(modeX),
                              Lanthorn::SpriteDrawPartMode(modeY), colour);
}

Lanthorn::Texture2DAnimation* copyStoryAnimation(const std::wstring& name)
{
    Lanthorn::Texture2DAnimation* prototype = Lanthorn::TextureAnimationLibrary::getInstance()->getAnimation(name);
    return prototype ? prototype->clone() : nullptr;
}

// [SECTION] StoryPartPartAnimation

StoryPartPartAnimation::StoryPartPartAnimation(const Lanthorn::XMLNode& node, const StoryReader& reader)
{
    // Set ahead of the early return below, so the track is marked running even when the element
    // has no ANIMATION_SPEED.
    speedTrack.running = true;
    std::wstring name;
    if (reader.readText(node, L"ANIMATION", name)) {
        animation = copyStoryAnimation(name);
        // Loading goes on after the report with a null animation; update and draw then do nothing.
        if (!animation)
            reader.report(node, L"no animation \"" + name + L"\" is loaded");
    }
    reader.readDrawMode(node, L"DRAW_PARAM_X", modeX);
    reader.readDrawMode(node, L"DRAW_PARAM_Y", modeY);
    // Without a POSITION child the fractions stay 0, which places a rectangle of no size at the
    // outer rectangle's top left corner.
    if (const Lanthorn::XMLNode* position = node.getChild(L"POSITION"))
        rect = readStoryRect(*position, reader);

    const Lanthorn::XMLNode* speeds = node.getChild(L"ANIMATION_SPEED");
    if (!speeds)
        return;
    reader.readBool(*speeds, L"LOOP", loopSpeedTrack);
    // The presence of ANIMATION_SPEED switches the track on by itself; a USE key read afterwards
    // can switch it off again.
    useSpeedTrack = true;
    reader.readBool(*speeds, L"USE", useSpeedTrack);
    speedTrack.keys.clear();
    speedTrack.updateTotalDuration();
    for (const Lanthorn::XMLNode* key : speeds->children()) {
        if (key->getNameView() != L"VALUE_DELTATIME")
            continue;
        // The draws happen here once, so loops of the track repeat the same rates, and copies of
        // this object take over the drawn values. A missing VALUE means 12 frames per second, a
        // missing DELTA_TIME a duration of 0.
        const float value = drawBetween(*key, reader, L"VALUE", 12.0f);
        const float duration = drawBetween(*key, reader, L"DELTA_TIME", 0.0f);
        speedTrack.addKey(value, duration, true);
    }
    speedTrack.setTime(0.0f);
}

// The animation must be cloned, not shared: each object's destructor releases its own pointer, and
// a copied pointer would be released twice. The speed track is copied with its present time.
StoryPartPartAnimation::StoryPartPartAnimation(const StoryPartPartAnimation& other)
    : rect(other.rect), animation(other.animation ? other.animation->clone() : nullptr), modeX(other.modeX),
      modeY(other.modeY), useSpeedTrack(other.useSpeedTrack), loopSpeedTrack(other.loopSpeedTrack),
      speedTrack(other.speedTrack)
{
}

StoryPartPartAnimation::~StoryPartPartAnimation()
{
    if (animation)
        animation->release();
}

void StoryPartPartAnimation::update(const float& seconds)
{
    if (!animation)
        return;
    if (useSpeedTrack) {
        speedTrack.update(seconds);
        // Restarting at 0 drops the time past the end: with a total of 2 seconds, a track at 2.1
        // goes back to 0, not to 0.1.
        if (loopSpeedTrack && speedTrack.time >= speedTrack.totalDuration)
            speedTrack.setTime(0.0f);
        // With no keys the animation keeps the speed it already has. A single key acts as a
        // constant rate, read straight from the key instead of from the current segment.
        if (!speedTrack.keys.empty())
            animation->setSpeed(speedTrack.keys.size() == 1 ? speedTrack.keys[0].value : speedTrack.segment.current);
    }
    animation->update(seconds);
}

void StoryPartPartAnimation::draw(const Lanthorn::RectF& drawnRect, const D3DXCOLOR& colour) const
{
    drawStoryFrame(animation, D3DXVECTOR4(0.0f, 0.0f, 1.0f, 1.0f), placeStoryRect(drawnRect, rect), modeX, modeY,
                   Lanthorn::colourToD3D(colour));
}

} // namespace Solitaire
