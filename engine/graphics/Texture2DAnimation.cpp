/*
 * Plays a list of frames cut from textures and draws the one that is due. `update` moves a
 * position counted in frames, `getCurrentFrameIndex` folds that position into the list according
 * to the play flags, and `draw` turns the chosen frame into sprite pieces, cutting each piece
 * against the parts of the frame. Frames and their parts hold counted references to their
 * textures. The 360 variant keeps one frame list for each angle and copies the nearest one into
 * `m_frames`, which the playing and drawing code then uses unchanged.
 */
#include "engine/graphics/Texture2DAnimation.h"

// [SECTION] Frames
// [SECTION] Construction and copies
// [SECTION] Play state
// [SECTION] Frame choice
// [SECTION] Saved state
// [SECTION] Drawing
// [SECTION] Texture2DAnimation360
//
// The definition readers (`load` and the angle sets) are in TextureAnimationDefinition.cpp.

#include "engine/core/Logger.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureAnimationDefinition.h"
#include "engine/graphics/TextureManager.h"

#include <algorithm>
#include <cmath>

namespace Lanthorn {

namespace {

// Keeps `value` inside [low, high] without assuming low <= high (high wins then), and lets
// NaN through unchanged.
float clampPosition(float value, float low, float high)
{
    if (value < low)
        value = low;
    if (value > high)
        value = high;
    return value;
}

} // namespace

// [SECTION] Frames

AnimationFramePart::AnimationFramePart(Texture2D* texture_, const RECT& rect_)
    : rect(rect_)
{
    setTexture(texture_);
}

AnimationFramePart::AnimationFramePart(const AnimationFramePart& other)
    : rect(other.rect)
    , topLeftOffset(other.topLeftOffset)
    , bottomRightOffset(other.bottomRightOffset)
{
    // Goes through `setTexture` so that this part takes a reference of its own. `setTexture` also
    // releases whatever the member held before, so the member has to be null when a constructor
    // gets here.
    setTexture(other.texture);
}

AnimationFramePart& AnimationFramePart::operator=(const AnimationFramePart& other)
{
    if (this != &other) {
        setTexture(other.texture);
        rect = other.rect;
        topLeftOffset = other.topLeftOffset;
        bottomRightOffset = other.bottomRightOffset;
    }
    return *this;
}

AnimationFramePart::~AnimationFramePart()
{
    setTexture(nullptr);
}

void AnimationFramePart::setTexture(Texture2D* newTexture)
{
    // The new texture gains its reference before the old one loses its own. When both are the same
    // object with a count of 1, the reverse order would destroy it before it is stored again.
    if (newTexture)
        newTexture->addRef();
    if (texture)
        texture->release();
    texture = newTexture;
}

AnimationFrame::AnimationFrame(Texture2D* texture_, const RECT& rect_)
    : width(rectSize(rect_).x)
    , height(rectSize(rect_).y)
{
    parts.emplace_back(texture_, rect_);
    takeFirstPart();
}

AnimationFrame::AnimationFrame(const AnimationFrame& other)
    : parts(other.parts)
    , width(other.width)
    , height(other.height)
    , rect(other.rect)
{
    // This reference is separate from the ones the copied parts hold: a frame counts its first
    // texture twice, once in the part and once here, and the destructor gives back only this one.
    texture = other.texture;
    if (texture)
        texture->addRef();
}

AnimationFrame& AnimationFrame::operator=(const AnimationFrame& other)
{
    if (this != &other) {
        parts = other.parts;
        width = other.width;
        height = other.height;
        rect = other.rect;
        if (other.texture)
            other.texture->addRef();
        if (texture)
            texture->release();
        texture = other.texture;
    }
    return *this;
}

AnimationFrame::~AnimationFrame()
{
    if (texture)
        texture->release();
}

// Mirrors the first part's texture and rectangle into the frame itself, with a reference of its
// own. Call it again whenever the first part changes; without parts the texture becomes null and
// the rectangle empty.
void AnimationFrame::takeFirstPart()
{
    Texture2D* first = parts.empty() ? nullptr : parts.front().texture;
    if (first)
        first->addRef();
    if (texture)
        texture->release();
    texture = first;
    rect = parts.empty() ? RECT{0, 0, 0, 0} : parts.front().rect;
}

// [SECTION] Construction and copies

Texture2DAnimation::Texture2DAnimation(XMLNode& definition)
    : NamedObject(definition)
{
    Texture2DAnimation::load(definition);
}

Texture2DAnimation::Texture2DAnimation(const Texture2DAnimation& other)
    : NamedObject(other)
    , m_frames(other.m_frames)
    , m_playFlags(other.m_playFlags)
    , m_speed(other.m_speed)
    , m_position(other.m_position)
    , m_desiredSize(other.m_desiredSize)
    , m_playing(other.m_playing)
    , m_reversed(other.m_reversed)
    , m_definition(other.m_definition)
    , m_reloadOnClone(other.m_reloadOnClone)
    , m_ownTextures(other.m_ownTextures)
{
    // The signals start without connections: they are constructed afresh, not copied.
    if (m_ownTextures)
        m_ownTextures->addRef();
    // Rebuilding from the definition throws away the frames, speed and position copied above.
    // During construction the virtual `load` resolves to this class, even when a
    // `Texture2DAnimation360` is being copied. Otherwise the speed term is duplicated, so that
    // each animation owns its own.
    if (m_reloadOnClone)
        reload();
    else if (other.m_speedTerm)
        m_speedTerm = std::make_unique<SpeedTermNode>(*other.m_speedTerm);
}

Texture2DAnimation::~Texture2DAnimation()
{
    if (m_ownTextures)
        m_ownTextures->release();
}

Texture2DAnimation* Texture2DAnimation::clone()
{
    return new Texture2DAnimation(*this);
}

// Leaves `m_definition`, `m_reloadOnClone` and `m_ownTextures` alone; `reload` reads the
// definition right after this call.
void Texture2DAnimation::resetToDefaults()
{
    m_speedTerm.reset();
    m_frames.clear();
    m_playFlags = 0;
    m_speed = DEFAULT_SPEED;
    m_position = 0.0f;
    m_desiredSize = D3DXVECTOR2(0.0f, 0.0f);
    m_playing = false;
    m_reversed = false;
}

void Texture2DAnimation::reload()
{
    resetToDefaults();
    XMLNode definition(m_definition);
    load(definition);
}

// [SECTION] Play state

void Texture2DAnimation::play()
{
    if (m_playing)
        return;
    m_playing = true;
    started.emit(this);
}

void Texture2DAnimation::update(double seconds)
{
    if (!m_playing)
        return;
    // The rate is in frames per second: a speed of 10 over 0.25 seconds moves the position by 2.5.
    // A speed term multiplies the speed rather than replacing it.
    float rate = m_speed;
    if (m_speedTerm)
        rate = toFloat(evaluate(*m_speedTerm)) * m_speed;
    // A term that is momentarily no finite number (a division by zero at time 0) skips this
    // step; added to the position it would leave it NaN or infinite for good.
    if (!std::isfinite(rate))
        return;
    m_position += toFloat(double(rate) * seconds);

    const float count = float(m_frames.size());
    // Playing there and back takes two passes, so four frames give a range of 8. The position is
    // not wrapped here when the animation loops; `getCurrentFrameIndex` does the folding, and the
    // signal repeats on every step that ends outside the range.
    const float range = count * ((m_playFlags & FORWARD_BACKWARD) ? 2.0f : 1.0f);
    if ((m_position < 0.0f || m_position >= range) && !emitBoundsReached())
        return;
    // Playing once holds the position at the end. With four frames, a plain run that reaches 4 is
    // put back to 3, the last frame; a run there and back that reaches 8 is put back to 7, which
    // folds to frame 0.
    if (m_playFlags & ONCE) {
        const float last = count - 1.0f;
        if (m_playFlags & FORWARD_BACKWARD) {
            if (m_position >= 2.0f * last + 2.0f)
                m_position = 2.0f * last + 1.0f;
            if (m_position <= -2.0f * last - 2.0f)
                m_position = -2.0f * last - 1.0f;
        } else {
            if (m_position >= last + 1.0f)
                m_position = last;
            if (m_position <= 0.0f)
                m_position = 0.0f;
        }
    }
}

bool Texture2DAnimation::emitBoundsReached()
{
    // A listener may release this animation (a particle ending itself): hold it meanwhile.
    addRef();
    boundsReached.emit(this);
    // A count of 1 means that only the reference taken above is left, so the release destroys this
    // object. After false, callers must return at once without touching a member.
    if (getRefCount() == 1) {
        release();
        return false;
    }
    release();
    return true;
}

void Texture2DAnimation::setPosition(float position)
{
    m_position = position;
    const float count = float(m_frames.size());
    const float range = count * ((m_playFlags & FORWARD_BACKWARD) ? 2.0f : 1.0f);
    if ((position < 0.0f || position > range) && !emitBoundsReached())
        return;
    if (m_playFlags & ONCE) {
        // Without frames `last` is -1, so the lower bound passed below is greater than the upper
        // one; `clampPosition` accepts that, where `std::clamp` would be undefined. It is given
        // `m_position` and not the argument, because a listener may have moved the position during
        // the signal.
        const float last = count - 1.0f;
        const float bound = (m_playFlags & FORWARD_BACKWARD) ? 2.0f * last : last;
        m_position = clampPosition(m_position, -bound, bound);
    }
}

void Texture2DAnimation::setReversed(bool reversed)
{
    // The list itself is turned round and the position stays, so with four frames position 0 now
    // shows what was frame 3. Passing the current state again changes nothing.
    if (reversed != m_reversed)
        std::reverse(m_frames.begin(), m_frames.end());
    m_reversed = reversed;
}

// [SECTION] Frame choice

unsigned Texture2DAnimation::getCurrentFrameIndex() const
{
    const std::size_t count = m_frames.size();
    // Must come first: the folding below divides by the frame count.
    if (count == 0)
        return 0;
    // Worked in double so that positions far beyond the int range stay well defined.
    const double n = double(count);
    const double p = std::isfinite(m_position) ? std::trunc(double(m_position)) : 0.0;
    const bool once = (m_playFlags & ONCE) != 0;
    const bool forwardBackward = (m_playFlags & FORWARD_BACKWARD) != 0;
    double i = 0.0;
    if (once && forwardBackward) {
        i = std::clamp(p, -2.0 * n, 2.0 * n);
        if (i >= n)
            i = 2.0 * n - i - 1.0;
    } else if (once) {
        // A position at or past the count becomes the count itself, which is no valid index and so
        // leads to the empty frame at the end.
        i = std::clamp(p, -n, n);
    } else if (forwardBackward) {
        i = std::fmod(p, 2.0 * n);
        // The second pass runs backwards and shows the end frames twice: with four frames,
        // positions 0 to 7 give 0, 1, 2, 3, 3, 2, 1, 0. Position 5, for example, gives 8 - 5 - 1 =
        // 2.
        if (i >= n)
            i = 2.0 * n - i - 1.0;
    } else {
        i = std::fmod(p, n);
    }
    // Negative values move up by whole lists until they are in range: with four frames -1 becomes
    // 3, and -6 gains 8 and becomes 2.
    if (i < 0.0)
        i += n * std::ceil(-i / n);
    if (i >= 0.0 && i <= n - 1.0)
        return unsigned(i);
    return unsigned(count); // past the end: the empty frame
}

// Never returns null, which `buildDrawPieces` relies on; `getFrame` does return null for a bad
// index. The result points into `m_frames`, so do not keep it across a reload, `setReversed` or
// `setAngle`.
const AnimationFrame* Texture2DAnimation::getCurrentFrame() const
{
    const unsigned index = getCurrentFrameIndex();
    return index < m_frames.size() ? &m_frames[index] : &m_emptyFrame;
}

const AnimationFrame* Texture2DAnimation::getFrame(unsigned index) const
{
    return index < m_frames.size() ? &m_frames[index] : nullptr;
}

// [SECTION] Saved state

void Texture2DAnimation::writeState(XMLNode& node)
{
    // Only the play state is stored. Frames and speed term come from the definition, so an
    // animation must be loaded before its state is read back.
    node.addAttribute(new XMLAttribute(L"PLAY", m_playing));
    node.addAttribute(new XMLAttribute(L"SPEED", m_speed));
    node.addAttribute(new XMLAttribute(L"PLAYTYPE", m_playFlags));
    node.addAttribute(new XMLAttribute(L"FRAME", m_position));
}

void Texture2DAnimation::readState(XMLNode& node)
{
    // Missing attributes keep the current values. The members are set directly, so neither signal
    // fires and the position is not clamped here.
    if (const XMLAttribute* play = node.getAttribute(L"PLAY"))
        m_playing = play->getBool();
    if (const XMLAttribute* speed = node.getAttribute(L"SPEED"))
        m_speed = speed->getFloat();
    if (const XMLAttribute* playType = node.getAttribute(L"PLAYTYPE"))
        m_playFlags = playType->getUnsigned();
    if (const XMLAttribute* frame = node.getAttribute(L"FRAME"))
        m_position = frame->getFloat();
}

// [SECTION] Drawing

std::vector<SpriteDrawPiece> Texture2DAnimation::buildDrawPieces(const SpriteDrawParams& placement,
                                                                 SpriteDrawPartMode horizontal,
                                                                 SpriteDrawPartMode vertical) const
{
    std::vector<SpriteDrawPiece> result;
    const AnimationFrame& frame = *getCurrentFrame();
    const double w = frame.width;
    const double h = frame.height;
    // Written as negated comparisons so that a NaN size is rejected too, before anything is
    // divided by it.
    if (frame.parts.empty() || !(w > 0.0) || !(h > 0.0))
        return result;
    std::vector<SpriteDrawPiece> pieces;
    const RECT frameRect{0, 0, truncateToEdge(w), truncateToEdge(h)};
    buildSpriteDrawPieces(pieces, placement, frameRect, horizontal, vertical);

    // Pieces and parts are compared as fractions of the frame size. The bottom right offset counts
    // from the frame's bottom right corner: in a frame 100 wide, offsets of 10 and -20 make a part
    // span 0.1 to 0.8.
    for (const SpriteDrawPiece& piece : pieces) {
        const RECT& source = piece.sourceRect;
        const double pl = source.left / w;
        const double pt = source.top / h;
        const double pr = source.right / w;
        const double pb = source.bottom / h;
        for (const AnimationFramePart& part : frame.parts) {
            const double ql = part.topLeftOffset.x / w;
            const double qt = part.topLeftOffset.y / h;
            const double qr = (part.bottomRightOffset.x + w) / w;
            const double qb = (part.bottomRightOffset.y + h) / h;
            // Parts that merely touch the piece are skipped. The strict test also keeps every
            // divisor below above zero in the branch that uses it.
            if (!(ql < pr && qt < pb && pl < qr && pt < qb))
                continue;
            SpriteDrawPiece clipped = piece;
            clipped.texture = part.texture;
            clipped.sourceRect = part.rect;
            const double partWidth = double(part.rect.right) - part.rect.left;
            const double partHeight = double(part.rect.bottom) - part.rect.top;
            const double pieceWidth = double(source.right) - source.left;
            const double pieceHeight = double(source.bottom) - source.top;
            // The piece begins inside the part, so the source loses its left share. For a part
            // spanning 0.1 to 0.6 whose rectangle starts at 200 and is 50 wide, a piece starting
            // at 0.3 gives 200 + 0.2 / 0.5 * 50 = 220.
            if (pl > ql) {
                clipped.sourceRect.left = truncateToEdge(part.rect.left + (pl - ql) / (qr - ql) * partWidth);
            } else {
                // The part begins inside the piece, so it is moved right by the scaled gap: 0.1 of
                // a piece 100 wide at scale 2 gives 20. The rotation centre moves back by the same
                // amount, which keeps one common pivot for all parts.
                const float d = toFloat((ql - pl) / (pr - pl) * pieceWidth * piece.scaling.x);
                clipped.translation.x += d;
                clipped.rotationCentre.x -= d;
            }
            if (qr > pr)
                clipped.sourceRect.right = truncateToEdge(part.rect.right - (qr - pr) / (qr - ql) * partWidth);
            if (pt > qt) {
                clipped.sourceRect.top = truncateToEdge(part.rect.top + (pt - qt) / (qb - qt) * partHeight);
            } else {
                const float d = toFloat((qt - pt) / (pb - pt) * pieceHeight * piece.scaling.y);
                clipped.translation.y += d;
                clipped.rotationCentre.y -= d;
            }
            if (qb > pb)
                clipped.sourceRect.bottom = truncateToEdge(part.rect.bottom - (qb - pb) / (qb - qt) * partHeight);
            result.push_back(clipped);
        }
    }
    return result;
}

void Texture2DAnimation::draw(BaseSprite& sprite, const SpriteDrawParams& placement, SpriteDrawPartMode horizontal,
                              SpriteDrawPartMode vertical, D3DCOLOR colour) const
{
    for (const SpriteDrawPiece& piece : buildDrawPieces(placement, horizontal, vertical)) {
        auto* texture = static_cast<Texture2D*>(piece.texture);
        if (!texture)
            continue;
        // Fetched anew for each piece, because this call brings back suspended pixels and stamps
        // the use that holds off automatic suspension.
        DeviceTexture2D*& deviceTexture = texture->getTextureRef();
        sprite.DrawSprite2D(deviceTexture, &piece.sourceRect, &piece.scaling, &piece.rotationCentre, piece.rotation,
                            &piece.translation, colour);
    }
}

// [SECTION] Texture2DAnimation360

Texture2DAnimation360::Texture2DAnimation360(XMLNode& definition)
    : Texture2DAnimation(definition)
{
    // The base constructor can only run its own `load`, so the angle sets are read here.
    loadAngleSets(definition);
}

Texture2DAnimation360::Texture2DAnimation360(const Texture2DAnimation360& other)
    : Texture2DAnimation(other)
{
    for (const auto& set : other.m_angleSets)
        m_angleSets.push_back(std::make_unique<AnimationAngleSet>(*set));
    // Choosing the set again makes `m_currentSet` point at this object's own copies instead of the
    // other's, and refills `m_frames` from them.
    setAngle(other.m_angle);
}

Texture2DAnimation360::~Texture2DAnimation360() = default;

Texture2DAnimation* Texture2DAnimation360::clone()
{
    return new Texture2DAnimation360(*this);
}

void Texture2DAnimation360::setAngle(float degrees)
{
    // The remainder first, so that a huge negative angle needs no endless adding of 360.
    degrees = std::fmod(degrees, 360.0f);
    if (degrees < 0.0f)
        degrees += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360; the second remainder turns that
    // into 0, so the angle stays below 360.
    m_angle = std::fmod(degrees, 360.0f);

    AnimationAngleSet* nearest = nullptr;
    float nearestDifference = 0.0f;
    for (const auto& set : m_angleSets) {
        const float difference = std::fabs(set->angle - m_angle);
        // The strict comparison lets the earlier set win a tie.
        if (!nearest || difference < nearestDifference) {
            nearest = set.get();
            nearestDifference = difference;
        }
    }
    m_currentSet = nearest;
    // Without angle sets the frames from the base definition stay. The position is not touched, so
    // a change of angle does not restart the animation.
    if (nearest)
        m_frames = nearest->frames;
}

} // namespace Lanthorn
