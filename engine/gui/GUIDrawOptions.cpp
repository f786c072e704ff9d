// How a GUI window is painted (see GUIDrawOptions.h).
//
// [SECTION] Copying and slots
// [SECTION] Reading
// [SECTION] Blending

#include "engine/gui/GUIDrawOptions.h"

#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/SpriteDrawParams.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/GUIValues.h"

namespace Lanthorn {

// [SECTION] Copying and slots

GUIDrawOptions::GUIDrawOptions(const GUIDrawOptions& other)
    : alpha(other.alpha), modulateColor(other.modulateColor), activeBlend(other.activeBlend),
      inactiveBlend(other.inactiveBlend), playAniOnFocus(other.playAniOnFocus), crossBlend(other.crossBlend),
      useFloatRect(other.useFloatRect), normalSourceRect(other.normalSourceRect),
      useNormalSourceRect(other.useNormalSourceRect), drawTypeX(other.drawTypeX), drawTypeY(other.drawTypeY),
      shapeDrawTypeX(other.shapeDrawTypeX), shapeDrawTypeY(other.shapeDrawTypeY),
      backgroundSourceRect(other.backgroundSourceRect), useBackgroundSourceRect(other.useBackgroundSourceRect),
      backDrawTypeX(other.backDrawTypeX), backDrawTypeY(other.backDrawTypeY),
      foregroundSourceRect(other.foregroundSourceRect), useForegroundSourceRect(other.useForegroundSourceRect),
      foreDrawTypeX(other.foreDrawTypeX), foreDrawTypeY(other.foreDrawTypeY), layer(other.layer)
{
    // The slot arrays start out null through their member initialisers, so filling them here
    // releases nothing. They are left out of the initialiser list because a plain pointer copy
    // would skip the reference counting.
    copySlotsFrom(other);
}

// The plain values are listed by hand here and again in the copy constructor, so a new field has
// to be added in both places or copies silently lose it. The old textures and animations are
// released one at a time as copySlotsFrom replaces them.
GUIDrawOptions& GUIDrawOptions::operator=(const GUIDrawOptions& other)
{
    // Without this exit a self-assignment would swap every animation for a clone of itself and
    // release the original, which would invalidate pointers handed out earlier by getAnimation.
    if (this == &other)
        return *this;
    alpha = other.alpha;
    modulateColor = other.modulateColor;
    activeBlend = other.activeBlend;
    inactiveBlend = other.inactiveBlend;
    playAniOnFocus = other.playAniOnFocus;
    crossBlend = other.crossBlend;
    useFloatRect = other.useFloatRect;
    normalSourceRect = other.normalSourceRect;
    useNormalSourceRect = other.useNormalSourceRect;
    drawTypeX = other.drawTypeX;
    drawTypeY = other.drawTypeY;
    shapeDrawTypeX = other.shapeDrawTypeX;
    shapeDrawTypeY = other.shapeDrawTypeY;
    backgroundSourceRect = other.backgroundSourceRect;
    useBackgroundSourceRect = other.useBackgroundSourceRect;
    backDrawTypeX = other.backDrawTypeX;
    backDrawTypeY = other.backDrawTypeY;
    foregroundSourceRect = other.foregroundSourceRect;
    useForegroundSourceRect = other.useForegroundSourceRect;
    foreDrawTypeX = other.foreDrawTypeX;
    foreDrawTypeY = other.foreDrawTypeY;
    layer = other.layer;
    copySlotsFrom(other);
    return *this;
}

GUIDrawOptions::~GUIDrawOptions()
{
    releaseSlots();
}

// Works on fresh and on filled objects alike, since both setters release what the slot held
// before. An empty slot in the source empties the slot here too, so nothing of the old set
// survives.
void GUIDrawOptions::copySlotsFrom(const GUIDrawOptions& other)
{
    for (int i = 0; i < TEXTURE_SLOT_COUNT; ++i)
        setTexture(TextureSlot(i), other.m_textures[i]);
    for (int i = 0; i < ANIMATION_SLOT_COUNT; ++i) {
        Texture2DAnimation* source = other.m_animations[i];
        // A clone already carries the reference that the slot will own, so it is adopted;
        // setAnimation would add a second one that nobody releases.
        adoptAnimation(AnimationSlot(i), source ? source->clone() : nullptr);
    }
}

// Goes through the setters with null, so each slot is empty afterwards and a repeated call would
// find nothing left to release.
void GUIDrawOptions::releaseSlots()
{
    for (int i = 0; i < TEXTURE_SLOT_COUNT; ++i)
        setTexture(TextureSlot(i), nullptr);
    for (int i = 0; i < ANIMATION_SLOT_COUNT; ++i)
        adoptAnimation(AnimationSlot(i), nullptr);
}

void GUIDrawOptions::setTexture(TextureSlot slot, Texture2D* texture)
{
    // The new reference is taken before the old one is dropped. If the slot already holds this
    // texture with a count of 1, the count goes 1, 2, 1; in the other order it would reach 0 and
    // the slot would keep a destroyed object.
    if (texture)
        texture->addRef();
    Texture2D* old = m_textures[slot];
    m_textures[slot] = texture;
    if (old)
        old->release();
}

// For animations that someone else also holds: the added reference becomes the slot's, and
// adoptAnimation then drops the old one. Setting the animation already in the slot is harmless for
// the same reason as in setTexture.
void GUIDrawOptions::setAnimation(AnimationSlot slot, Texture2DAnimation* animation)
{
    if (animation)
        animation->addRef();
    adoptAnimation(slot, animation);
}

// Takes over one reference from the caller, who must not release it afterwards. Passing the slot's
// present animation without an extra reference would give away the one the slot lives on. Null
// just empties the slot.
void GUIDrawOptions::adoptAnimation(AnimationSlot slot, Texture2DAnimation* animation)
{
    Texture2DAnimation* old = m_animations[slot];
    m_animations[slot] = animation;
    if (old)
        old->release();
}

void GUIDrawOptions::setDrawType(const int& x, const int& y)
{
    drawTypeX = x;
    drawTypeY = y;
}

// [SECTION] Reading

namespace {

// Reads the "X" and "Y" mode words of a draw-type child into the two sets; an absent
// attribute keeps its set. Unknown words are logged and add nothing.
void readDrawType(XMLNode& node, const std::wstring& name, int& x, int& y)
{
    XMLNode* child = node.getChild(name);
    if (!child)
        return;
    int* sets[2] = {&x, &y};
    const wchar_t* keys[2] = {L"X", L"Y"};
    for (int axis = 0; axis < 2; ++axis) {
        if (!child->getAttribute(keys[axis]))
            continue;
        // The words of one attribute are combined into a fresh set that replaces the old one
        // instead of adding to it. An attribute with nothing but unknown words therefore stores
        // SDP_NONE, not the previous modes.
        int modes = SDP_NONE;
        for (const std::wstring& word : readGUIWords(*child, keys[axis])) {
            const int mode = parseSpriteDrawPartMode(word);
            if (mode == SDP_NONE)
                logGUIValueError(*child, L"unknown draw mode \"" + word + L"\" is ignored");
            modes |= mode;
        }
        *sets[axis] = modes;
    }
}

} // namespace

// Reads on top of the present values: a colour, layer, texture or animation whose attribute is
// absent stays as it was, so a node can change a few settings of an already filled set.
void GUIDrawOptions::load(XMLNode& node)
{
    readGUINumber(node, L"ALPHA", alpha);
    readGUINumber(node, L"ACTIVE_BLEND", activeBlend);
    readGUINumber(node, L"INACTIVE_BLEND", inactiveBlend);
    // The hex number is packed as alpha, red, green, blue from the highest byte down, and
    // D3DXCOLOR scales each byte to 0..1. For example 80FF0000 gives alpha 128/255, about 0.5,
    // with full red and no green or blue.
    if (const XMLAttribute* colour = node.getAttribute(L"MODULATE_COLOR"))
        modulateColor = D3DXCOLOR(DWORD(colour->getHex()));
    if (const XMLAttribute* ebene = node.getAttribute(L"EBENE"))
        layer = ebene->getUnsigned();
    readGUIFlag(node, L"CROSSBLEND", crossBlend);
    readGUIFlag(node, L"PLAY_ANI_ON_FOCUS", playAniOnFocus);
    readGUIFlag(node, L"DRAW_USE_FRECT", useFloatRect);
    readDrawType(node, L"DRAW_TYPE", drawTypeX, drawTypeY);
    readDrawType(node, L"SHAPE_DRAW_TYPE", shapeDrawTypeX, shapeDrawTypeY);
    readDrawType(node, L"BACK_DRAW_TYPE", backDrawTypeX, backDrawTypeY);
    readDrawType(node, L"FORE_DRAW_TYPE", foreDrawTypeX, foreDrawTypeY);
    loadTextures(node);
}

void GUIDrawOptions::loadTextures(XMLNode& node)
{
    // The inline list is loaded before any name is looked up, so the texture attributes of a node
    // can refer to textures that the same node brings along. GUIFrame also calls this method
    // directly, once for each piece that has its own texture node.
    TextureManager* textures = D3DInterface::getInstance()->getTextureManager();
    if (XMLNode* list = node.getChild(L"TEXTURE_2D_NODE"))
        textures->loadTextures(*list, TextureSizeLimits(0, 0xFFFFFFFFu, true, true));

    static const struct {
        const wchar_t* key;
        TextureSlot slot;
    } textureKeys[] = {
        {L"TEX_NORMAL", TEX_NORMAL},   {L"TEX_MARK", TEX_MARK},     {L"TEX_PRESS", TEX_PRESS},
        {L"TEX_PRESS_MARK", TEX_PRESS_MARK}, {L"TEX_DISABLE", TEX_DISABLE}, {L"TEX_SHAPE", TEX_SHAPE},
        {L"TEX_BACKGROUND", TEX_BACKGROUND}, {L"TEX_FOREGROUND", TEX_FOREGROUND},
    };
    for (const auto& entry : textureKeys) {
        const XMLAttribute* name = node.getAttribute(entry.key);
        if (!name)
            continue;
        Texture2D* texture = textures->getTexture2D(name->getValue());
        if (!texture)
            logGUIValueError(node, std::wstring(entry.key) + L": no texture \"" + name->getValue() + L"\"");
        // Also reached with null after a failed lookup, so a wrong name shows as a missing picture
        // instead of leaving the earlier one in place.
        setTexture(entry.slot, texture);
    }

    static const struct {
        const wchar_t* key;
        AnimationSlot slot;
    } animationKeys[] = {
        {L"ANI_NORMAL", ANI_NORMAL},
        {L"ANI_MARK", ANI_MARK},
        {L"ANI_BACKGROUND", ANI_BACKGROUND},
        {L"ANI_FOREGROUND", ANI_FOREGROUND},
    };
    for (const auto& entry : animationKeys) {
        const XMLAttribute* name = node.getAttribute(entry.key);
        if (!name)
            continue;
        Texture2DAnimation* prototype = TextureAnimationLibrary::getInstance()->getAnimation(name->getValue());
        // Each window needs its own clone because the library's prototype is shared; playing the
        // prototype itself would move every user of it along together.
        if (prototype)
            adoptAnimation(entry.slot, prototype->clone());
        else
            logGUIValueError(node, std::wstring(entry.key) + L": no animation \"" + name->getValue() + L"\"");
    }
}

// [SECTION] Blending

namespace {

// The side a group comes from under a texture mode at t.
const GUIDrawOptions& groupSource(const GUIDrawOptions& from, const GUIDrawOptions& to, const GUIDrawOptions& fixed,
                                  double t, int mode)
{
    // The switch is a hard cut, since textures cannot be mixed like numbers. At exactly 0.5 the
    // early side still counts; an unknown mode falls through to the fixed side.
    const bool late = t > 0.5;
    switch (mode) {
    case GUIDrawOptions::START_GOAL:
        return late ? to : from;
    case GUIDrawOptions::STATIC_GOAL:
        return late ? to : fixed;
    case GUIDrawOptions::START_STATIC:
        return late ? fixed : from;
    default:
        return fixed;
    }
}

} // namespace

// Animations are shared here, not cloned as in a copy, so this object and the source point to the
// same one and its progress shows in both. The slots, their fitting modes and the source rectangle
// move together, because a rectangle or mode chosen for one picture need not suit another.
void GUIDrawOptions::takeStateGroup(const GUIDrawOptions& source)
{
    static const TextureSlot slots[] = {TEX_NORMAL, TEX_PRESS, TEX_MARK, TEX_PRESS_MARK, TEX_DISABLE, TEX_SHAPE};
    for (TextureSlot slot : slots)
        setTexture(slot, source.m_textures[slot]);
    setAnimation(ANI_NORMAL, source.m_animations[ANI_NORMAL]);
    setAnimation(ANI_MARK, source.m_animations[ANI_MARK]);
    normalSourceRect = source.normalSourceRect;
    useNormalSourceRect = source.useNormalSourceRect;
    crossBlend = source.crossBlend;
    playAniOnFocus = source.playAniOnFocus;
    useFloatRect = source.useFloatRect;
    drawTypeX = source.drawTypeX;
    drawTypeY = source.drawTypeY;
    shapeDrawTypeX = source.shapeDrawTypeX;
    shapeDrawTypeY = source.shapeDrawTypeY;
}

// The counterpart of takeStateGroup for the layers behind and in front of the state, chosen by its
// own mode so that a blend can change one group and leave the other fixed.
void GUIDrawOptions::takeLayerGroup(const GUIDrawOptions& source)
{
    setTexture(TEX_BACKGROUND, source.m_textures[TEX_BACKGROUND]);
    setTexture(TEX_FOREGROUND, source.m_textures[TEX_FOREGROUND]);
    setAnimation(ANI_BACKGROUND, source.m_animations[ANI_BACKGROUND]);
    setAnimation(ANI_FOREGROUND, source.m_animations[ANI_FOREGROUND]);
    backDrawTypeX = source.backDrawTypeX;
    backDrawTypeY = source.backDrawTypeY;
    foreDrawTypeX = source.foreDrawTypeX;
    foreDrawTypeY = source.foreDrawTypeY;
}

GUIDrawOptions GUIDrawOptions::interpolate(const GUIDrawOptions& from, const GUIDrawOptions& to,
                                           const GUIDrawOptions& fixed, double t, int mode1, int mode2)
{
    GUIDrawOptions out(fixed);
    // t is not limited here, so values outside 0..1 run past the ends. Within them, alpha going
    // from 0.2 to 1.0 at t = 0.25 gives 0.2 + 0.8 * 0.25 = 0.4.
    out.alpha = mix(from.alpha, to.alpha, t);
    out.modulateColor.r = float(mix(from.modulateColor.r, to.modulateColor.r, t));
    out.modulateColor.g = float(mix(from.modulateColor.g, to.modulateColor.g, t));
    out.modulateColor.b = float(mix(from.modulateColor.b, to.modulateColor.b, t));
    out.modulateColor.a = float(mix(from.modulateColor.a, to.modulateColor.a, t));
    out.activeBlend = mix(from.activeBlend, to.activeBlend, t);
    out.inactiveBlend = mix(from.inactiveBlend, to.inactiveBlend, t);
    const double layer = mix(double(from.layer), double(to.layer), t);
    // The fraction is cut off, so from 1 to 4 at t = 0.5 the mix of 2.5 becomes layer 2. A
    // negative mix, as from 2 to 0 at t = 1.5, is caught first because converting a negative
    // double to unsigned is undefined.
    out.layer = layer > 0.0 ? unsigned(layer) : 0u;
    const GUIDrawOptions& stateSource = groupSource(from, to, fixed, t, mode1);
    // The copy already holds the fixed group with cloned animations. Taking that group again would
    // replace the clones by the fixed set's own animations. The test compares addresses, so it
    // also holds when `from` or `to` is the same object as `fixed`.
    if (&stateSource != &fixed)
        out.takeStateGroup(stateSource);
    const GUIDrawOptions& layerSource = groupSource(from, to, fixed, t, mode2);
    if (&layerSource != &fixed)
        out.takeLayerGroup(layerSource);
    return out;
}

} // namespace Lanthorn
