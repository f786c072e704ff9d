// Solitaire::SolPartikel: reading a particle template, copying it, and a live particle's start,
// motion, curves and drawing.
//
// [SECTION] Construction and copying
// [SECTION] Reading
// [SECTION] Starting
// [SECTION] Updating
// [SECTION] Drawing

#include "game/particles/SolPartikel.h"

#include "engine/core/CRandom.h"
#include "engine/core/Spline.h"
#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/SpriteDrawParams.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/SolitaireCamera.h"
#include "game/table/Kartenmanager.h"

#include <cmath>
#include <cstdint>

namespace Solitaire {

namespace {

// Carries one sprite effect from its template to the screen. Loading fills ranges, curves and
// animation names; a clone copies them, start() draws concrete values from the ranges, and
// update() advances motion and curves by age over lifetime until the finished flag is set. Drawing
// combines the drawn size and colour with the curves' present values without changing either.
// start() has to run before the first update, since it sets the age, the velocity and the lifetime
// the update works from. Path and animation belong to the particle itself and are cloned with it.
const D3DXCOLOR OPAQUE_WHITE(1.0f, 1.0f, 1.0f, 1.0f);

// Sprite flags of a drawn particle: the rotation centre is a fraction of the size and the
// position is where that centre goes.
constexpr int DRAWN_FLAGS = Lanthorn::SpriteDrawParams::CENTRE_RELATIVE | Lanthorn::SpriteDrawParams::POSITION_IS_CENTRE;

// White leaves the other colour unchanged, which makes it the neutral curve value. Alphas multiply
// as well: 0.5 and 0.5 give 0.25.
D3DXCOLOR multiplyColours(const D3DXCOLOR& a, const D3DXCOLOR& b)
{
    return D3DXCOLOR(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// The curves' life fraction: age over lifetime; a particle without a lifetime is at its end.
float lifeFraction(const float& age, const float& lifetime)
{
    // The result is not clamped: a particle kept alive past its lifetime gets a fraction above 1,
    // and a negative lifetime gives a negative one.
    return lifetime != 0.0f ? age / lifetime : 1.0f;
}

} // namespace

// [SECTION] Construction and copying

SolPartikel::SolPartikel(const std::wstring& name)
    : m_scaleAtLife(D3DXVECTOR2(1.0f, 1.0f), D3DXVECTOR2(1.0f, 1.0f), 0.0f),
      m_colourAtLife(OPAQUE_WHITE, OPAQUE_WHITE, 0.0f)
{
    setName(name);
}

SolPartikel::SolPartikel(Lanthorn::XMLNode& element)
    : RenderObjekt(element), m_scaleAtLife(D3DXVECTOR2(1.0f, 1.0f), D3DXVECTOR2(1.0f, 1.0f), 0.0f),
      m_colourAtLife(OPAQUE_WHITE, OPAQUE_WHITE, 0.0f)
{
    SolPartikel::load(element);
}

SolPartikel::SolPartikel(const SolPartikel& other) : RenderObjekt(other)
{
    // copyFrom deletes the present path and drops the present animation, so both pointers have to
    // be null by the time the constructor body runs.
    copyFrom(other);
}

SolPartikel::~SolPartikel()
{
    dropAnimation();
    delete m_path;
}

SolPartikel* SolPartikel::clone() const
{
    return new SolPartikel(*this);
}

// Copies this class's members but nothing of RenderObjekt, so an element that copies a VORLAGE
// keeps what its own base part read. Run state such as age, position and the finished flag is
// copied too; start() sets these anew.
void SolPartikel::copyFrom(const SolPartikel& source)
{
    // Without this test a self-copy would delete m_path and then clone from the deleted object.
    if (&source == this)
        return;
    m_sound = source.m_sound;
    m_layer = source.m_layer;
    delete m_path;
    // Each particle deletes its own path, so sharing the source's pointer would end in a double
    // delete.
    m_path = source.m_path ? source.m_path->clone() : nullptr;
    m_pathMode = source.m_pathMode;
    m_finishOverride = source.m_finishOverride;
    m_finished = source.m_finished;
    m_age = source.m_age;
    m_depth = source.m_depth;
    m_animationNames = source.m_animationNames;
    dropAnimation();
    if (source.m_animation) {
        m_animation = source.m_animation->clone();
        // Bounds signals of the new clone have to reach this particle, not the source, or
        // END_IF_ANI_FINISHED would have no effect here.
        m_animation->boundsReached.connect(this, &SolPartikel::onAnimationBounds);
    }
    m_positionRange = source.m_positionRange;
    m_startOffset = source.m_startOffset;
    m_position = source.m_position;
    m_speedRange = source.m_speedRange;
    m_directionRange = source.m_directionRange;
    m_velocity = source.m_velocity;
    m_baseVelocity = source.m_baseVelocity;
    m_sizeRange = source.m_sizeRange;
    m_size = source.m_size;
    m_scaleAtLife = source.m_scaleAtLife;
    m_colourFirst = source.m_colourFirst;
    m_colourSecond = source.m_colourSecond;
    m_colour = source.m_colour;
    m_colourAtLife = source.m_colourAtLife;
    m_gravityRange = source.m_gravityRange;
    m_gravity = source.m_gravity;
    m_baseGravity = source.m_baseGravity;
    m_lifetimeRange = source.m_lifetimeRange;
    m_lifetime = source.m_lifetime;
    m_rotation = source.m_rotation;
    m_rotationRange = source.m_rotationRange;
    m_rotationSpeed = source.m_rotationSpeed;
    m_rotationSpeedRange = source.m_rotationSpeedRange;
    m_rotationCentre = source.m_rotationCentre;
    m_rotationCentreRange = source.m_rotationCentreRange;
    m_sizeProportional = source.m_sizeProportional;
    m_syncWithAnimation = source.m_syncWithAnimation;
    m_colourPerChannel = source.m_colourPerChannel;
    m_endWithAnimation = source.m_endWithAnimation;
}

// [SECTION] Reading

void SolPartikel::load(Lanthorn::XMLNode& element)
{
    RenderObjekt::load(element);
    // The template is copied before this element's own keys are read, so the keys override the
    // copied values; the other way round the copy would wipe them out. Dereferencing the attribute
    // in the message is sound because false is returned only when VORLAGE is present.
    if (!copyParticleVorlage(element))
        logPartikelError(element, L"VORLAGE \"" + element.getAttribute(L"VORLAGE")->getValue() +
                                      L"\" names no particle template defined before; nothing is copied");
    loadParticleKeys(element);
}

bool SolPartikel::copyParticleVorlage(Lanthorn::XMLNode& element)
{
    const Lanthorn::XMLAttribute* vorlage = element.getAttribute(L"VORLAGE");
    // No VORLAGE is a normal case and counts as success; false is kept for a name that was not
    // found.
    if (!vorlage)
        return true;
    // The search covers only templates registered so far, so a file has to define a template
    // before the elements that build on it.
    const SolPartikel* source = PartikelManager::getInstance()->findPartikelTemplate(vorlage->getValue());
    if (!source)
        return false;
    copyFrom(*source);
    return true;
}

void SolPartikel::loadParticleKeys(Lanthorn::XMLNode& element)
{
    // Names are appended, not replaced. An element that copied "A" from its VORLAGE and gives "B"
    // itself ends up choosing between both at each start.
    if (const Lanthorn::XMLAttribute* animation = element.getAttribute(L"ANIMATION"))
        m_animationNames.push_back(animation->getValue());
    if (const Lanthorn::XMLNode* animations = element.getChild(L"ANIMATIONEN"))
        for (const Lanthorn::XMLProperty* name : animations->properties())
            m_animationNames.push_back(name->getValue());
    readPartikelBool(element, L"END_IF_ANI_FINISHED", m_endWithAnimation);
    readPartikelBool(element, L"SYNC_WITH_ANI", m_syncWithAnimation);
    double layer = m_layer;
    // Clamping to the 32-bit range comes first because converting a larger double to an integer is
    // undefined. The low 16 bits then remain: 70000 becomes 4464.
    if (readPartikelNumbers(element, L"IGNORE_CAMERA", &layer, 1) >= 1)
        m_layer = short(std::int16_t(std::int32_t(std::fmax(-2147483648.0, std::fmin(2147483647.0, layer)))));
    if (const Lanthorn::XMLAttribute* sound = element.getAttribute(L"SOUND"))
        m_sound = sound->getValue();
    if (Lanthorn::XMLNode* spline = element.getChild(L"SPLINE")) {
        // The old path may be the one copied from the VORLAGE; the element's own SPLINE replaces
        // it entirely.
        delete m_path;
        m_path = new Lanthorn::Spline(*spline);
    }
    if (Lanthorn::XMLNode* curve = element.getChild(L"COLOR_AT_LIFE"))
        readColourCurve(*curve);
    if (Lanthorn::XMLNode* curve = element.getChild(L"SCALE_AT_LIFE"))
        readScaleCurve(*curve);
    readPartikelRange(element, L"LIFETIME", m_lifetimeRange);
    readPartikelRange(element, L"ROTATION_SPEED", m_rotationSpeedRange);
    readPartikelRange(element, L"ROTATION", m_rotationRange);
    if (const Lanthorn::XMLAttribute* colour = element.getAttribute(L"COLOR")) {
        const std::vector<std::wstring> words = Lanthorn::splitWords(colour->getValue(), L" \t\r\n");
        D3DXCOLOR value;
        for (size_t i = 0; i < words.size() && i < 2; ++i) {
            if (!parsePartikelColour(words[i], value)) {
                logPartikelError(element, L"COLOR: \"" + words[i] + L"\" is no ARGB colour; the colour stays as it was");
                continue;
            }
            // The first word sets both colours and a second replaces only m_colourSecond, so a
            // single word gives a fixed colour. If the first is unreadable, a good second still
            // counts.
            if (i == 0)
                m_colourFirst = value;
            m_colourSecond = value;
        }
        double slots[3] = {0.0, 0.0, m_colourPerChannel ? 1.0 : 0.0};
        if (words.size() >= 3 && readPartikelNumbers(element, L"COLOR", slots, 3) >= 3)
            m_colourPerChannel = slots[2] != 0.0;
    }
    readPartikelBox(element, L"POSITION", m_positionRange);
    // The fifth number of SIZE becomes m_sizeProportional, which makes start() use one random
    // fraction for width and height.
    readPartikelBox(element, L"SIZE", m_sizeRange, &m_sizeProportional);
    readPartikelBox(element, L"ROTATION_CENTER", m_rotationCentreRange);
    readPartikelBox(element, L"GRAVITATION", m_gravityRange);
    readPartikelRange(element, L"SPEED", m_speedRange);
    readPartikelRange(element, L"DIRECTION", m_directionRange);
}

void SolPartikel::readColourCurve(Lanthorn::XMLNode& curve)
{
    // An element's own curve replaces a copied one as a whole; without the clear its keys would
    // follow those of the VORLAGE.
    m_colourAtLife.keys.clear();
    for (Lanthorn::XMLNode* key : curve.children()) {
        if (key->getName() != L"VALUE_DELTATIME")
            continue;
        key->markRead();
        // A key without a VALUE, or with an unreadable one, stays opaque white and so does not
        // tint the particle.
        D3DXCOLOR value = OPAQUE_WHITE;
        if (const Lanthorn::XMLAttribute* text = key->getAttribute(L"VALUE"))
            if (!parsePartikelColour(text->getValue(), value))
                logPartikelError(*key, L"VALUE: \"" + text->getValue() + L"\" is no ARGB colour; opaque white is used");
        float duration = 0.0f;
        readPartikelFloat(*key, L"DELTA_TIME", duration);
        m_colourAtLife.addKey(value, duration, true);
    }
    m_colourAtLife.updateTotalDuration();
    m_colourAtLife.setTime(0.0f);
}

void SolPartikel::readScaleCurve(Lanthorn::XMLNode& curve)
{
    m_scaleAtLife.keys.clear();
    for (Lanthorn::XMLNode* key : curve.children()) {
        if (key->getName() != L"VALUE_DELTATIME")
            continue;
        key->markRead();
        // One number scales both axes: "2" gives (2, 2), "2 0.5" gives double width and half
        // height. A key without VALUE keeps the neutral (1, 1).
        PartikelRange pair{1.0f, 1.0f};
        readPartikelRange(*key, L"VALUE", pair);
        float duration = 0.0f;
        readPartikelFloat(*key, L"DELTA_TIME", duration);
        m_scaleAtLife.addKey(D3DXVECTOR2(pair.first, pair.second), duration, true);
    }
    m_scaleAtLife.updateTotalDuration();
    m_scaleAtLife.setTime(0.0f);
}

// [SECTION] Starting

void SolPartikel::start(const D3DXVECTOR2& position, const D3DXVECTOR2* direction)
{
    // Resets age and flag so that a clone of an object that already ran begins afresh.
    // m_finishOverride is left alone and still decides isFinished().
    m_age = 0.0f;
    m_finished = false;
    // The offset is kept apart from the position because PATH_POSITION rebuilds the position from
    // it on each update.
    m_startOffset = drawFromBox(m_positionRange, partikelRandom(), partikelRandom());
    m_position = m_startOffset + position;

    if (direction) {
        D3DXVECTOR2 unit(0.0f, 0.0f);
        // A zero vector has no direction to normalise; unit stays (0, 0) and the particle starts
        // at rest. Other vectors lose their length, so (3, 4) at speed 10 gives (6, 8).
        if (direction->x != 0.0f || direction->y != 0.0f)
            D3DXVec2Normalize(&unit, direction);
        m_velocity = unit;
    } else {
        // DIRECTION is in degrees: 0 points along +x and 90 along +y.
        const float angle = D3DXToRadian(drawFromRange(m_directionRange, partikelRandom()));
        m_velocity = D3DXVECTOR2(std::cos(angle), std::sin(angle));
    }
    m_velocity *= drawFromRange(m_speedRange, partikelRandom());
    // Kept unchanged for PATH_VELOCITY, which adds the path point to this starting value instead
    // of to the running velocity.
    m_baseVelocity = m_velocity;

    // One fraction serves both axes, so the vector lies on the line between the two given: (0,
    // 100) and (0, 200) at 0.5 give (0, 150).
    const float g = partikelRandom();
    m_gravity = drawFromBox(m_gravityRange, g, g);
    m_baseGravity = m_gravity;

    const float s = partikelRandom();
    // With SIZE 10 20 30 60 and s = 0.5 the proportional form gives 20 by 40. Otherwise the height
    // gets its own fraction, and the aspect ratio varies.
    m_size = m_sizeProportional ? drawFromBox(m_sizeRange, s, s) : drawFromBox(m_sizeRange, s, partikelRandom());

    if (m_colourPerChannel) {
        // Separate fractions allow mixtures off the line between the two colours, for instance the
        // first's red with the second's blue. The other branch stays on that line.
        const float r = partikelRandom(), gr = partikelRandom(), b = partikelRandom(), a = partikelRandom();
        m_colour = D3DXCOLOR(m_colourSecond.r + r * (m_colourFirst.r - m_colourSecond.r),
                             m_colourSecond.g + gr * (m_colourFirst.g - m_colourSecond.g),
                             m_colourSecond.b + b * (m_colourFirst.b - m_colourSecond.b),
                             m_colourSecond.a + a * (m_colourFirst.a - m_colourSecond.a));
    } else {
        D3DXColorLerp(&m_colour, &m_colourSecond, &m_colourFirst, partikelRandom());
    }

    m_lifetime = drawFromRange(m_lifetimeRange, partikelRandom());
    m_rotation = drawFromRange(m_rotationRange, partikelRandom());
    m_rotationSpeed = drawFromRange(m_rotationSpeedRange, partikelRandom());
    const float c = partikelRandom();
    m_rotationCentre = drawFromBox(m_rotationCentreRange, c, c);

    // A clone brings along the curve time of its source, so both curves are wound back before the
    // first drawing.
    m_scaleAtLife.setTime(0.0f);
    m_colourAtLife.setTime(0.0f);
    if (!m_animationNames.empty())
        startAnimation();
    playSound(m_sound);
}

// Requires at least one name, since the list is indexed without a test; start() checks this. An
// animation copied from the source is dropped first, and a new choice is made.
void SolPartikel::startAnimation()
{
    dropAnimation();
    // One name needs no choice: the C library generator is drawn from only for a real choice,
    // so that a single-animation effect leaves the deals' sequence alone.
    size_t pick = 0;
    if (m_animationNames.size() > 1)
        pick = size_t(unsigned(Lanthorn::crtRand())) % m_animationNames.size();
    Lanthorn::Texture2DAnimation* prototype =
        Lanthorn::TextureAnimationLibrary::getInstance()->getAnimation(m_animationNames[pick]);
    // An unknown name leaves m_animation null. The particle still moves and ages, but
    // getDrawnPlacement refuses to draw it.
    if (!prototype)
        return;
    // The library's prototype is shared; a clone gives each particle its own frame position and
    // speed.
    m_animation = prototype->clone();
    m_animation->boundsReached.connect(this, &SolPartikel::onAnimationBounds);
    const float shortest = m_lifetimeRange.first;
    // Speed follows from the first LIFETIME value, not from the lifetime drawn in start(): 20
    // frames over 2 give a speed of 10. A zero or negative value would make a useless speed, so
    // the animation then keeps its own.
    if (m_syncWithAnimation && shortest > 0.0f)
        m_animation->setSpeed(float(m_animation->getFrameCount()) / shortest);
    m_animation->play();
}

void SolPartikel::dropAnimation()
{
    if (!m_animation)
        return;
    // Disconnecting comes before the release: if another holder keeps the animation alive, it must
    // not signal a particle that has let go of it.
    m_animation->boundsReached.disconnect(this);
    m_animation->release();
    m_animation = nullptr;
}

// Sets only the flag and leaves the animation in place, so it stays valid even when the signal
// comes from inside its own update. The manager deletes the particle later.
void SolPartikel::onAnimationBounds(Lanthorn::Texture2DAnimation* animation)
{
    if (animation == m_animation && m_endWithAnimation)
        m_finished = true;
}

// [SECTION] Updating

void SolPartikel::update(const float& seconds)
{
    if (isFinished())
        return;
    if (m_animation)
        m_animation->update(seconds);

    // Taken from the age before this step, so the first update reads the path at its beginning.
    // The curves below use the age after it: with lifetime 2 and a step of 0.5 the path is at 0
    // and the curves at 0.25.
    const float fraction = lifeFraction(m_age, m_lifetime);
    if (m_path && (m_pathMode == PATH_POSITION || m_pathMode == PATH_VELOCITY || m_pathMode == PATH_GRAVITY)) {
        // Going by distance instead of using the fraction as the spline parameter keeps the pace
        // even: a quarter of the life on a path of length 400 means distance 100.
        const float t = m_path->getParameterAtDistance(m_path->getLength() * fraction);
        const Lanthorn::SplinePoint point = m_path->getPoint(t);
        const D3DXVECTOR2 at(point.position.x, point.position.y);
        if (m_pathMode == PATH_POSITION) {
            // Path points are absolute apart from the start offset; the position given to start(),
            // the velocity and the gravity play no part in this mode.
            m_position = m_startOffset + at;
        } else {
            // The path point is added to the starting value each time, so it does not pile up. In
            // PATH_VELOCITY the velocity is rebuilt per update and gravity adds just one step's
            // worth; in PATH_GRAVITY the velocity keeps accumulating.
            if (m_pathMode == PATH_VELOCITY)
                m_velocity = m_baseVelocity + at;
            else
                m_gravity = m_baseGravity + at;
            moveFreely(seconds);
        }
    } else {
        moveFreely(seconds);
    }

    m_rotation += m_rotationSpeed * seconds;
    m_age += seconds;
    const float life = lifeFraction(m_age, m_lifetime);
    m_scaleAtLife.setTime(life);
    m_colourAtLife.setTime(life);
    // A negative lifetime never runs out by age; such a particle ends through its animation,
    // setFinished or the override. A lifetime of 0 ends in the first update.
    if (m_lifetime >= 0.0f && m_age >= m_lifetime)
        m_finished = true;
}

void SolPartikel::moveFreely(const float& seconds)
{
    // Velocity changes first, and the position uses the new value: from rest, gravity 100 over 0.1
    // s gives velocity 10 and a move of 1.
    m_velocity += m_gravity * seconds;
    m_position += m_velocity * seconds;
}

// Takes ownership of the path, which is deleted on replacement or with the particle. Passing the
// path already held changes only the mode, and null returns the particle to free motion.
void SolPartikel::setPath(Lanthorn::Spline* path, const int& mode)
{
    if (path != m_path)
        delete m_path;
    m_path = path;
    m_pathMode = mode;
}

void SolPartikel::setFinished(const bool& finished)
{
    m_finished = finished;
}

// A positive override finishes the particle whatever its flag says; a negative one keeps it alive,
// and update() goes on moving it past its lifetime. Only 0 lets the flag decide.
bool SolPartikel::isFinished() const
{
    if (m_finishOverride > 0)
        return true;
    if (m_finishOverride < 0)
        return false;
    return m_finished;
}

// [SECTION] Drawing

void SolPartikel::addToRenderList(RenderContext&, RenderList& list)
{
    list.add(this, m_depth);
}

bool SolPartikel::getDrawnPlacement(const RenderContext& context, Lanthorn::SpriteDrawParams& placement,
                                    D3DCOLOR& colour) const
{
    // Without an animation or a texture there is nothing to place; both outputs stay untouched,
    // and callers must not use them.
    if (!m_animation || !m_animation->getCurrentFrame()->texture)
        return false;
    const D3DXVECTOR2 scale = m_scaleAtLife.segment.current;
    // The scale goes into a local copy. Writing it back to m_size would compound it from frame to
    // frame.
    D3DXVECTOR2 size(m_size.x * scale.x, m_size.y * scale.y);
    D3DXVECTOR2 position = m_position;
    if (m_layer == 0) {
        // The table layer goes through the camera as the cards do: screen = camera position +
        // table x zoom, so that sparks stay on the card they rise from at every zoom.
        if (context.camera) {
            const float zoom = context.camera->getZoom();
            // With the camera at (100, 50) and zoom 2, table point (30, 10) lands on (160, 70),
            // and the size doubles along with it.
            position = context.camera->getPosition() + position * zoom;
            size *= zoom;
        }
    } else {
        // Other layers are placed in screen units: they shift by the pass's offset but ignore the
        // zoom.
        position += context.offset;
    }
    placement = Lanthorn::SpriteDrawParams(position, size, m_rotation, m_rotationCentre, DRAWN_FLAGS);
    colour = packPartikelColour(multiplyColours(m_colour, m_colourAtLife.segment.current));
    return true;
}

void SolPartikel::render(RenderContext& context)
{
    Lanthorn::SpriteDrawParams placement;
    D3DCOLOR colour = 0;
    // A true result from getDrawnPlacement also guarantees that m_animation is set, which the
    // frame access below relies on.
    if (!context.spriteRenderer || !getDrawnPlacement(context, placement, colour))
        return;
    const Lanthorn::AnimationFrame* frame = m_animation->getCurrentFrame();
    context.spriteRenderer->drawTexture(frame->texture, &frame->rect, placement, Lanthorn::SDP_SCALE,
                                        Lanthorn::SDP_SCALE, colour);
}

// Works with the size drawn at start and the particle's own coordinates; scale curve, camera and
// layer offset do not enter, so it can differ from the area drawn.
Lanthorn::SpriteDrawParams SolPartikel::getBoundingRect()
{
    return Lanthorn::SpriteDrawParams(m_position, m_size, m_rotation, m_rotationCentre,
                                      Lanthorn::SpriteDrawParams::CENTRE_RELATIVE);
}

} // namespace Solitaire
