#pragma once
// Texture animations: named lists of frames cut from 2D textures, with a play state.
//
// A `Texture2DAnimation` holds its frames, advances a fractional frame position on its
// user's update, picks the current frame and draws it through a sprite. Its speed (frames per
// second, negative runs backward) may be scaled on every update by a speed term
// (SpeedTerm.h). `Texture2DAnimation360` adds frame sets per direction angle. Animations are
// built from definition nodes (the readers are in TextureAnimationDefinition.cpp), above all
// the ANIMATION_2D elements that the animation library (TextureAnimationLibrary.h) keeps as
// prototypes; the GUI, the cursor, particles and the story clone a prototype to get a play
// state of their own.
//
// [SECTION] Frames
// [SECTION] Texture2DAnimation
// [SECTION] Texture2DAnimation360

#include "engine/core/NamedObject.h"
#include "engine/core/Signals.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/SpriteDrawParams.h"
#include "engine/graphics/SpeedTerm.h"
#include "platform/D3DXMath.h"
#include "platform/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {

class BaseSprite;
class Texture2D;
class TextureManager;

// [SECTION] Frames

// One textured piece of a frame: a source rectangle of a texture and where it sits in the
// frame. It covers the box from topLeftOffset to (frame size + bottomRightOffset). Copies add
// a reference to the texture; destruction releases it.
struct AnimationFramePart {
    Texture2D* texture = nullptr;
    RECT rect{0, 0, 0, 0};
    D3DXVECTOR2 topLeftOffset{0.0f, 0.0f};
    D3DXVECTOR2 bottomRightOffset{0.0f, 0.0f};

    AnimationFramePart() = default;
    // A plain part showing `rect` of `texture` over the whole frame (adds a reference).
    AnimationFramePart(Texture2D* texture_, const RECT& rect_);
    AnimationFramePart(const AnimationFramePart& other);
    AnimationFramePart& operator=(const AnimationFramePart& other);
    ~AnimationFramePart();

    // Replaces the texture, moving the reference.
    void setTexture(Texture2D* newTexture);
};

// One frame of an animation: its parts, drawn in order, and its size (the box that draw
// placements fill). `texture` and `rect` repeat those of the first part for quick access.
struct AnimationFrame {
    std::vector<AnimationFramePart> parts;
    float width = 0.0f;
    float height = 0.0f;
    Texture2D* texture = nullptr;
    RECT rect{0, 0, 0, 0};

    AnimationFrame() = default;
    // A frame of `rect`'s size with one plain part showing it.
    AnimationFrame(Texture2D* texture_, const RECT& rect_);
    AnimationFrame(const AnimationFrame& other);
    AnimationFrame& operator=(const AnimationFrame& other);
    ~AnimationFrame();

    // Sets texture and rect from the first part (null and zero without parts).
    void takeFirstPart();
};

// [SECTION] Texture2DAnimation

// See the file comment. Created with new by the library's factory or by `clone`; the last
// `release` deletes it.
class Texture2DAnimation : public NamedObject {
public:
    // Play flags: the frames run forward, then backward; the position is held at the ends.
    static constexpr unsigned FORWARD_BACKWARD = 1;
    static constexpr unsigned ONCE = 2;
    // The speed an animation starts with, in frames per second.
    static constexpr float DEFAULT_SPEED = 20.0f;

    // Emitted when playing starts.
    signal1<Texture2DAnimation*> started;
    // Emitted when an update or setPosition leaves the position outside the frame range.
    signal1<Texture2DAnimation*> boundsReached;

    // An animation with defaults, then `load` of the definition.
    explicit Texture2DAnimation(XMLNode& definition);
    ~Texture2DAnimation() override;
    Texture2DAnimation& operator=(const Texture2DAnimation&) = delete;

    // Reads a definition (TextureAnimationDefinition.cpp): speed, play type, textures,
    // frames, order and start state. Adds to what is there; `reload` starts afresh.
    void load(XMLNode& definition) override;
    // Clears frames, term and play state back to the defaults and loads the kept definition
    // again (new random speed and start frame). Textures declared inside the definition are
    // kept and not loaded again.
    virtual void reload();
    // Appends "PLAY", "SPEED", "PLAYTYPE" and "FRAME" to the node.
    virtual void writeState(XMLNode& node);
    // Reads those four keys where present (no signal for PLAY).
    virtual void readState(XMLNode& node);
    // A new animation of the same class with the same frames and play state, owned by the
    // caller (reference count 1). With reloadOnClone the copy loads the definition afresh.
    virtual Texture2DAnimation* clone();
    // Advances a playing animation by `seconds` (see Texture2DAnimation.cpp).
    virtual void update(double seconds);
    // The frame at the current position, or the empty frame; never null.
    virtual const AnimationFrame* getCurrentFrame() const;
    // The frame at `index`, or null past the end.
    virtual const AnimationFrame* getFrame(unsigned index) const;
    // The number of frames.
    virtual unsigned getFrameCount() const { return unsigned(m_frames.size()); }
    // The index of the frame the current position shows (0 without frames; the frame count
    // when the position lies just past the end, which shows the empty frame).
    unsigned getCurrentFrameIndex() const;

    // Starts playing (emits `started`) unless already playing.
    void play();
    bool isPlaying() const { return m_playing; }
    void setSpeed(float speed) { m_speed = speed; }
    float getSpeed() const { return m_speed; }
    // Sets the position; emits `boundsReached` outside the range, and with ONCE clamps it.
    void setPosition(float position);
    float getPosition() const { return m_position; }
    // Reverses the frame list when the value differs from the current one.
    void setReversed(bool reversed);
    bool isReversed() const { return m_reversed; }
    unsigned getPlayFlags() const { return m_playFlags; }
    void setPlayFlags(unsigned flags) { m_playFlags = flags; }
    // The size at which users draw the animation.
    const D3DXVECTOR2& getDesiredSize() const { return m_desiredSize; }
    void setDesiredSize(const D3DXVECTOR2& size) { m_desiredSize = size; }
    bool isReloadOnClone() const { return m_reloadOnClone; }
    // The speed term, or null.
    const SpeedTermNode* getSpeedTerm() const { return m_speedTerm.get(); }
    const std::vector<AnimationFrame>& getFrames() const { return m_frames; }

    // Draws the current frame placed by `placement` and fitted by the two modes, every part
    // of the frame clipped to the pieces the placement gives, tinted by `colour`.
    void draw(BaseSprite& sprite, const SpriteDrawParams& placement, SpriteDrawPartMode horizontal,
              SpriteDrawPartMode vertical, D3DCOLOR colour) const;
    // The pieces `draw` hands to the sprite, each with its part's texture (not referenced).
    std::vector<SpriteDrawPiece> buildDrawPieces(const SpriteDrawParams& placement, SpriteDrawPartMode horizontal,
                                                 SpriteDrawPartMode vertical) const;

protected:
    // The copy that `clone` makes (see Texture2DAnimation.cpp).
    Texture2DAnimation(const Texture2DAnimation& other);

    // The texture of that name: the private textures, the library's, the device's; or null.
    Texture2D* findTexture(const std::wstring& name) const;
    // Resets frames, term and play state to the defaults (reload's first step).
    void resetToDefaults();
    // Emits boundsReached; false when a listener released the animation's last reference
    // (it is gone then and must not be touched).
    bool emitBoundsReached();

    std::vector<AnimationFrame> m_frames;
    AnimationFrame m_emptyFrame;
    unsigned m_playFlags = 0;
    float m_speed = DEFAULT_SPEED;
    float m_position = 0.0f;
    D3DXVECTOR2 m_desiredSize{0.0f, 0.0f};
    bool m_playing = false;
    bool m_reversed = false;
    std::unique_ptr<SpeedTermNode> m_speedTerm;
    XMLNode m_definition;
    bool m_reloadOnClone = false;
    TextureManager* m_ownTextures = nullptr; // counted reference, may be null

private:
    // Reads the frames of a definition (FRAME, FRAMES, ORDER) and the start state.
    void loadFrames(XMLNode& definition);
    void loadFramesElement(XMLNode& framesNode, const std::wstring& definitionName);
    void loadComposedFrame(XMLNode& frameNode);
    void loadPrivateTextures(XMLNode& definition);
};

// [SECTION] Texture2DAnimation360

// One frame set of a direction-dependent animation: its frames and its angle in degrees.
struct AnimationAngleSet {
    std::vector<AnimationFrame> frames;
    float angle = 0.0f;
};

// A texture animation with a frame set per direction angle: `setAngle` makes the set nearest
// to the angle the current frame list. Used for things that turn, drawn from numbered images
// or grid cells per angle.
class Texture2DAnimation360 : public Texture2DAnimation {
public:
    // The base construction (with `load`), then the angle sets of the definition.
    explicit Texture2DAnimation360(XMLNode& definition);
    ~Texture2DAnimation360() override;

    // A copy with every angle set, turned to this animation's angle.
    Texture2DAnimation* clone() override;

    // Sets the angle (degrees, brought into [0, 360)) and makes the nearest set's frames the
    // frame list; the first set wins ties. Nothing changes in the frames without sets.
    void setAngle(float degrees);
    float getAngle() const { return m_angle; }
    const std::vector<std::unique_ptr<AnimationAngleSet>>& getAngleSets() const { return m_angleSets; }
    // The set whose frames are current, or null.
    const AnimationAngleSet* getCurrentSet() const { return m_currentSet; }

protected:
    Texture2DAnimation360(const Texture2DAnimation360& other);

private:
    // Reads ANGLE children, LOAD_PARAMS children and the ANGLE attribute
    // (TextureAnimationDefinition.cpp).
    void loadAngleSets(XMLNode& definition);
    void loadAngleChild(XMLNode& angleNode);
    void loadNumberedImages(XMLNode& loadParams);

    std::vector<std::unique_ptr<AnimationAngleSet>> m_angleSets;
    float m_angle = 0.0f;
    AnimationAngleSet* m_currentSet = nullptr;
};

} // namespace Lanthorn
