/*
 * Holds one scene element's content and blends its rectangle, crop and colour over time. Picking a
 * track gives a channel a new target, starting from the value it shows at that moment; update()
 * then moves the tracks, retargets the channels and advances them, and drawing reads the channels'
 * current values. Drawing also stores the window rectangle, from which startEmitter() works out
 * its spawn point. Tracks and animations belong to the element, while relativeTo merely points at
 * another one.
 */
#include "game/story/StoryPartPart.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/SoundManager.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/FontStyle.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/TextSpriteScope.h"
#include "game/particles/PartikelManager.h"
#include "game/story/StoryColor.h"
#include "game/story/StoryManager.h"
#include "game/story/StoryPartPartAnimation.h"
#include "game/story/StoryPosition.h"
#include "game/story/StoryReader.h"
#include "game/table/Kartenmanager.h"
#include "platform/TextFormatFlags.h"

#include <algorithm>

namespace Solitaire {

namespace {

// The format of story texts: centred both ways and word-wrapped.
constexpr unsigned STORY_TEXT_FORMAT = DT_CENTER | DT_VCENTER | DT_WORDBREAK;

D3DXCOLOR multiply(const D3DXCOLOR& a, const D3DXCOLOR& b)
{
    return D3DXCOLOR(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

} // namespace

// [SECTION] Reading

StoryPartPart::StoryPartPart(const std::wstring& name) : Lanthorn::NamedObject(name)
{
    initChannels();
}

StoryPartPart::StoryPartPart(const Lanthorn::XMLNode& node, const StoryReader& reader)
{
    // The channel defaults come first because a template brings its own channel values, and the
    // keys come after the template so that they override or extend it. The three calls at the end
    // need the filled lists, as an index past a list is ignored; speed 0 puts the element on its
    // first tracks without a blend.
    initChannels();
    std::wstring name;
    if (reader.readText(node, L"NAME", name))
        setName(name);
    std::wstring templateName;
    if (reader.readText(node, L"VORLAGE", templateName)) {
        const StoryPartPart* templ =
            reader.getTemplates() ? reader.getTemplates()->findTemplate(templateName) : nullptr;
        if (templ)
            copyFromTemplate(*templ);
        else
            reader.report(node, L"VORLAGE names no template \"" + templateName + L"\"");
    }
    readKeys(node, reader);
    setPositionTrack(0, 0.0f, 0.0f, 0.0f);
    setTexRect(0, 0.0f);
    setColorTrack(0, 0.0f);
}

StoryPartPart::~StoryPartPart()
{
    stopSounds();
    if (emitter)
        emitter->release();
    releaseContent();
}

void StoryPartPart::initChannels()
{
    positionChannel = Lanthorn::MultiInterpolation<D3DXVECTOR4, float>(D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f),
                                                                       D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f), 0.0f);
    positionChannel.running = true;
    texRectChannel = Lanthorn::Interpolation<D3DXVECTOR4, float>(D3DXVECTOR4(0.0f, 0.0f, 1.0f, 1.0f));
    texRectChannel.running = true;
    colourChannel = Lanthorn::Interpolation<D3DXCOLOR, float>(D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
    colourChannel.running = true;
}

void StoryPartPart::releaseContent()
{
    // copyFromTemplate() calls this on an element that lives on, so the lists are emptied and the
    // animation pointer set to null to leave nothing dangling.
    for (StoryPosition* track : positions)
        delete track;
    positions.clear();
    for (StoryColor* track : colours)
        delete track;
    colours.clear();
    for (StoryPartPartAnimation* entry : animations)
        delete entry;
    animations.clear();
    if (animation)
        animation->release();
    animation = nullptr;
}

void StoryPartPart::copyFromTemplate(const StoryPartPart& templ)
{
    // Copying from itself would first delete the very tracks it is about to clone.
    if (&templ == this)
        return;
    releaseContent();
    // Tracks are cloned because update() changes them and each element deletes its own; a shared
    // one would be moved by two elements and deleted twice.
    for (const StoryPosition* track : templ.positions)
        positions.push_back(track->clone());
    texRects = templ.texRects;
    for (const StoryColor* track : templ.colours)
        colours.push_back(track->clone());
    visible = templ.visible;
    modeX = templ.modeX;
    modeY = templ.modeY;
    animation = templ.animation ? templ.animation->clone() : nullptr;
    textId = templ.textId;
    fontName = templ.fontName;
    fontStyleName = templ.fontStyleName;
    music = templ.music;
    positionChannel = templ.positionChannel;
    texRectChannel = templ.texRectChannel;
    colourChannel = templ.colourChannel;
    for (const StoryPartPartAnimation* entry : templ.animations)
        animations.push_back(new StoryPartPartAnimation(*entry));
    textRect = templ.textRect;
    // Just the name is copied, not relativeTo: the part looks the name up among its own elements.
    relativeToName = templ.relativeToName;
    emitterName = templ.emitterName;
    particleLayerGiven = templ.particleLayerGiven;
    particleLayer = templ.particleLayer;
    emitterStart = templ.emitterStart;
    sounds = templ.sounds;
}

void StoryPartPart::readKeys(const Lanthorn::XMLNode& node, const StoryReader& reader)
{
    std::wstring animationName;
    // A name here replaces the picture taken from the template. If no such animation is loaded,
    // the element is left without a picture and does not fall back on the template's.
    if (reader.readText(node, L"ANIMATION", animationName)) {
        if (animation)
            animation->release();
        animation = copyStoryAnimation(animationName);
        if (!animation)
            reader.report(node, L"no animation \"" + animationName + L"\" is loaded");
    }
    reader.readDrawMode(node, L"DRAW_PARAM_X", modeX);
    reader.readDrawMode(node, L"DRAW_PARAM_Y", modeY);
    // New tracks go behind those of the template: if it had two positions, the first POSITION here
    // becomes index 2. TEX_RECT, COLOR, SOUNDS and the ANIMATION children extend their lists in
    // the same way.
    for (const Lanthorn::XMLNode* child : reader.children(node, L"POSITION"))
        positions.push_back(createStoryPosition(*child, reader));

    // The working values carry over from one TEX_RECT to the next.
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    for (const Lanthorn::XMLNode* child : reader.children(node, L"TEX_RECT")) {
        reader.readNumber(*child, L"L", left);
        reader.readNumber(*child, L"T", top);
        reader.readNumber(*child, L"R", right);
        reader.readNumber(*child, L"B", bottom);
        float size = 0.0f;
        // W and H are read after R and B and win over them. With L 0.25 and W 0.5 the right edge
        // is 0.75; a following TEX_RECT that gives just L 0.5 keeps that 0.75.
        if (reader.readNumber(*child, L"W", size))
            right = left + size;
        if (reader.readNumber(*child, L"H", size))
            bottom = top + size;
        texRects.push_back(D3DXVECTOR4(left, top, right, bottom));
    }
    for (const Lanthorn::XMLNode* child : reader.children(node, L"COLOR"))
        colours.push_back(createStoryColor(*child, reader));

    reader.readText(node, L"RELATIV_TO", relativeToName);
    reader.readText(node, L"TEXT_ID", textId);
    reader.readText(node, L"FONT_STYLE", fontStyleName);
    reader.readText(node, L"FONT_NAME", fontName);
    reader.readBool(node, L"VISIBLE", visible);
    if (reader.readUnsigned(node, L"DRAW_PARTIKEL_EBENE", particleLayer))
        particleLayerGiven = true;
    reader.readText(node, L"PARTIKEL_EMITTER", emitterName);
    std::vector<float> start;
    if (reader.readNumbers(node, L"PARTIKEL_START_POS", start) && !start.empty()) {
        emitterStart = D3DXVECTOR2(start[0], start[0]);
        if (start.size() > 1)
            emitterStart.y = start[1];
    }
    reader.appendValues(node, L"SOUNDS", sounds);
    reader.readText(node, L"MUSIK", music);
    if (const Lanthorn::XMLNode* text = node.getChild(L"TEXT_RECT"))
        textRect = readStoryRect(*text, reader);
    for (const Lanthorn::XMLNode* child : reader.children(node, L"ANIMATION"))
        animations.push_back(new StoryPartPartAnimation(*child, reader));
}

// [SECTION] Tracks and channels

void StoryPartPart::buildPositionKeys(const D3DXVECTOR4& target)
{
    positionChannel.keys.clear();
    // The path ends on the target with or without the overshoot. Moving from left 0 to left 0.5
    // with 10 percent, g is 1.1 and the extra key lies at 0.55, between two keys at 0.5.
    positionChannel.addKey(positionStart, 0.0f, true);
    positionChannel.addKey(target, 1.0f, true);
    if (overshootPercent != 0.0f && overshootTime > 0.0f) {
        const float g = 1.0f + overshootPercent / 100.0f;
        const D3DXVECTOR4 beyond = positionStart + (target - positionStart) * g;
        positionChannel.addKey(beyond, overshootTime / 2.0f, true);
        positionChannel.addKey(target, overshootTime / 2.0f, true);
    }
}

void StoryPartPart::setPositionTrack(const unsigned& index, const float& speed, const float& percent,
                                     const float& time)
{
    if (index >= positions.size())
        return;
    currentPosition = index;
    overshootPercent = percent;
    overshootTime = time;
    // The rectangle must be read before the keys are rebuilt, so that a move cut short by the next
    // switch goes on from where the element is.
    positionStart = getCurrentRect();
    buildPositionKeys(positions[index]->getValue());
    if (speed > 0.0f) {
        positionChannel.speed = speed;
        positionChannel.setTime(0.0f);
    } else {
        positionChannel.setTime(positionChannel.totalDuration);
    }
}

void StoryPartPart::followPositionTrack()
{
    if (currentPosition >= positions.size())
        return;
    // Rebuilding clears the keys, so the time is saved first and set again on the new path. That
    // path still begins at positionStart, not at the current rectangle, which keeps the move's
    // progress intact.
    const float time = positionChannel.time;
    buildPositionKeys(positions[currentPosition]->getValue());
    positionChannel.setTime(time);
}

void StoryPartPart::setColorTrack(const unsigned& index, const float& speed)
{
    if (index >= colours.size())
        return;
    currentColour = index;
    // Kept for update(), which sets the range anew while a moving track changes its target. The
    // last argument of setRange() is the progress: 0 begins the blend, 1 puts it at its end.
    colourStart = colourChannel.current;
    colourChannel.setRange(colourStart, colours[index]->getValue(), speed > 0.0f ? 0.0f : 1.0f);
    if (speed > 0.0f)
        colourChannel.speed = speed;
}

void StoryPartPart::setTexRect(const unsigned& index, const float& speed)
{
    if (index >= texRects.size())
        return;
    texRectChannel.setRange(texRectChannel.current, texRects[index], speed > 0.0f ? 0.0f : 1.0f);
    if (speed > 0.0f)
        texRectChannel.speed = speed;
}

Lanthorn::RectF StoryPartPart::placeIn(const Lanthorn::RectF& outer) const
{
    return placeStoryRect(outer, getCurrentRect());
}

Lanthorn::RectF StoryPartPart::getAbsoluteRect(const Lanthorn::RectF& outer) const
{
    // The chain is gathered from the element outwards, then placed from the outermost inwards. In
    // a window from 0 to 800, a parent at 0.5 to 1 covers 400 to 800, and a child at 0 to 0.5 of
    // it covers 400 to 600. If A and B refer to each other, asking A places B in the window and A
    // in B.
    std::vector<const StoryPartPart*> chain;
    for (const StoryPartPart* element = this; element; element = element->relativeTo) {
        if (std::find(chain.begin(), chain.end(), element) != chain.end())
            break;
        chain.push_back(element);
    }
    Lanthorn::RectF rect = outer;
    for (auto element = chain.rbegin(); element != chain.rend(); ++element)
        rect = (*element)->placeIn(rect);
    return rect;
}

bool StoryPartPart::contains(const D3DXVECTOR2& point) const
{
    const D3DXVECTOR4 rect = getCurrentRect();
    return rect.x <= point.x && point.x <= rect.z && rect.y <= point.y && point.y <= rect.w;
}

// [SECTION] Update

void StoryPartPart::update(const float& seconds)
{
    // Static tracks are skipped, as their channel target has not changed. Moving ones advance
    // before the channels, so the channels blend towards this frame's target.
    if (currentPosition < positions.size() && !positions[currentPosition]->isStatic()) {
        positions[currentPosition]->update(seconds);
        followPositionTrack();
    }
    if (currentColour < colours.size() && !colours[currentColour]->isStatic()) {
        StoryColor* track = colours[currentColour];
        track->update(seconds);
        colourChannel.setRange(colourStart, track->getValue(), colourChannel.position);
    }
    positionChannel.update(seconds);
    colourChannel.update(seconds);
    texRectChannel.update(seconds);
    // A hidden element keeps its tracks and channels running, so it has the current place and
    // colour when shown again; its animations stand still meanwhile.
    if (!visible)
        return;
    if (animation)
        animation->update(seconds);
    for (StoryPartPartAnimation* entry : animations)
        entry->update(seconds);
}

// [SECTION] Drawing

void StoryPartPart::render(Lanthorn::GUIWindow& window)
{
    if (!visible)
        return;
    renderInto(window.getAbsoluteRect(), float(window.getEffectiveAlpha()));
}

void StoryPartPart::renderInto(const Lanthorn::RectF& window, const float& windowAlpha)
{
    if (!visible)
        return;
    // Both rectangles are stored before drawing, because drawPicture() and drawText() take
    // drawnRect from the member.
    windowRect = window;
    drawnRect = getAbsoluteRect(windowRect);
    D3DXCOLOR colour = colourChannel.current;
    // The two alphas multiply: a colour at 0.8 in a window at 0.5 is drawn at 0.4.
    colour.a *= windowAlpha;
    drawPicture(Lanthorn::colourToD3D(colour));
    for (const StoryPartPartAnimation* entry : animations)
        entry->draw(drawnRect, colour);
    drawText(colour);
}

void StoryPartPart::drawPicture(const D3DCOLOR& colour) const
{
    drawStoryFrame(animation, texRectChannel.current, drawnRect, modeX, modeY, colour);
}

void StoryPartPart::drawText(const D3DXCOLOR& colour) const
{
    if (textId.empty())
        return;
    Lanthorn::FontManager* fonts = Lanthorn::FontManager::getInstance();
    const Lanthorn::FontStyle* style = fonts->getFontStyle(fontStyleName);
    if (!style)
        return;
    // The tint goes into a copy, so the font manager's style keeps its colours for the next draw.
    Lanthorn::FontStyle tinted(*style);
    tinted.setForeground(multiply(style->getForeground(), colour));
    tinted.setHalo(multiply(style->getHalo(), colour));
    RECT rect = wholeStoryPixels(placeStoryRect(drawnRect, textRect));
    const std::wstring text = Lanthorn::LanthornEngine::getInstance()->getLanguageManager()->getString(textId);
    // Through the GUI's sprite, so the text lands over the pictures drawn before it.
    Lanthorn::TextSpriteScope textSprite;
    fonts->drawText(fonts->getFont(fontName), text, rect, STORY_TEXT_FORMAT, &tinted);
}

// [SECTION] Emitter and sounds

void StoryPartPart::stopEmitter()
{
    if (!emitter)
        return;
    emitter->setFinishOverride(1);
    emitter->release();
    // Clearing the pointer keeps a second call or the destructor from releasing the same reference
    // again.
    emitter = nullptr;
}

void StoryPartPart::startEmitter()
{
    // Ending the old emitter first keeps a single held reference. The start point is a fraction of
    // the window, not of the element: in a window from 100 to 900, a start x of 0.25 lies at 300.
    stopEmitter();
    const D3DXVECTOR2 at(windowRect.left + (windowRect.right - windowRect.left) * emitterStart.x,
                         windowRect.top + (windowRect.bottom - windowRect.top) * emitterStart.y);
    emitter = PartikelManager::getInstance()->spawnAt(emitterName, at);
    if (emitter)
        emitter->addRef();
}

void StoryPartPart::startSounds()
{
    // Names that yield no handle are skipped. Repeated starts add to the list, so stopSounds()
    // reaches the sounds of earlier starts too.
    for (const std::wstring& name : sounds)
        if (std::shared_ptr<Lanthorn::PlayingSound> sound = startSound(name))
            playingSounds.push_back(sound);
}

void StoryPartPart::stopSounds()
{
    for (const std::shared_ptr<Lanthorn::PlayingSound>& sound : playingSounds) {
        sound->stop();
        sound->setFinished();
    }
    playingSounds.clear();
}

} // namespace Solitaire
