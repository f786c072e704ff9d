#pragma once
// Lanthorn::GUIDrawOptions: how a GUI window is painted.
//
// Alpha, modulate colour, the cross-blend times of the marked look, the sprite fitting modes
// of each layer, the window's layer among its siblings, eight texture slots and four animation
// slots. The window's drawer reads them; goals carry a set to blend to. A copy shares the
// textures (each holds a reference) and gives every animation slot its own clone, so copies
// never advance each other's animations.

#include "platform/D3DXMath.h"
#include "platform/WinTypes.h"

namespace Lanthorn {

class Texture2D;
class Texture2DAnimation;
class XMLNode;

class GUIDrawOptions {
public:
    // The texture slots, in the order the data names them.
    enum TextureSlot : int {
        TEX_NORMAL = 0,
        TEX_PRESS,
        TEX_MARK,
        TEX_PRESS_MARK,
        TEX_DISABLE,
        TEX_SHAPE,
        TEX_BACKGROUND,
        TEX_FOREGROUND,
        TEXTURE_SLOT_COUNT
    };
    // The animation slots.
    enum AnimationSlot : int { ANI_NORMAL = 0, ANI_MARK, ANI_BACKGROUND, ANI_FOREGROUND, ANIMATION_SLOT_COUNT };

    double alpha = 1.0;
    D3DXCOLOR modulateColor{1.0f, 1.0f, 1.0f, 1.0f};
    double activeBlend = 0.0;   // seconds to fade in the marked look
    double inactiveBlend = 0.0; // seconds to fade it out
    bool playAniOnFocus = false;
    bool crossBlend = false;
    bool useFloatRect = true;
    RECT normalSourceRect{};   // the part of the state texture drawn while its flag is set
    bool useNormalSourceRect = false;
    int drawTypeX = 1;         // SpriteDrawPartMode sets of the state layer
    int drawTypeY = 1;
    int shapeDrawTypeX = 1;
    int shapeDrawTypeY = 1;
    RECT backgroundSourceRect{};
    bool useBackgroundSourceRect = false;
    int backDrawTypeX = 4;
    int backDrawTypeY = 4;
    RECT foregroundSourceRect{};
    bool useForegroundSourceRect = false;
    int foreDrawTypeX = 4;
    int foreDrawTypeY = 4;
    unsigned layer = 0;        // "EBENE": siblings draw in rising order

    // The defaults above, every slot empty.
    GUIDrawOptions() = default;
    // Shares the textures and clones the animations.
    GUIDrawOptions(const GUIDrawOptions& other);
    GUIDrawOptions& operator=(const GUIDrawOptions& other);
    // Releases every texture and animation.
    ~GUIDrawOptions();

    // Reads a "DRAWOPTIONS" node (numbers, flags, the four draw-type children), then its
    // textures with loadTextures.
    void load(XMLNode& node);
    // Loads an inline texture list ("TEXTURE_2D_NODE") into the device's texture manager, then
    // fills the texture slots by name (an unknown name empties the slot) and the animation
    // slots with clones of library prototypes (an unknown name keeps the slot).
    void loadTextures(XMLNode& node);

    // The slot's texture or animation (null when empty); no reference is added.
    Texture2D* getTexture(TextureSlot slot) const { return m_textures[slot]; }
    Texture2DAnimation* getAnimation(AnimationSlot slot) const { return m_animations[slot]; }
    // Puts the object into the slot (null allowed), adding a reference to it and releasing
    // the slot's old one.
    void setTexture(TextureSlot slot, Texture2D* texture);
    void setAnimation(AnimationSlot slot, Texture2DAnimation* animation);

    // The named slots.
    Texture2D* getTexNormal() const { return getTexture(TEX_NORMAL); }
    Texture2D* getTexPress() const { return getTexture(TEX_PRESS); }
    Texture2D* getTexMark() const { return getTexture(TEX_MARK); }
    Texture2D* getTexDisable() const { return getTexture(TEX_DISABLE); }
    Texture2D* getTexBackground() const { return getTexture(TEX_BACKGROUND); }
    Texture2D* getTexForeground() const { return getTexture(TEX_FOREGROUND); }
    Texture2DAnimation* getAniNormal() const { return getAnimation(ANI_NORMAL); }
    Texture2DAnimation* getAniMark() const { return getAnimation(ANI_MARK); }
    Texture2DAnimation* getAniBackground() const { return getAnimation(ANI_BACKGROUND); }
    Texture2DAnimation* getAniForeground() const { return getAnimation(ANI_FOREGROUND); }
    void setTexNormal(Texture2D* texture) { setTexture(TEX_NORMAL, texture); }
    void setTexMark(Texture2D* texture) { setTexture(TEX_MARK, texture); }
    void setTexPressMark(Texture2D* texture) { setTexture(TEX_PRESS_MARK, texture); }
    void setTexDisable(Texture2D* texture) { setTexture(TEX_DISABLE, texture); }
    void setTexBackground(Texture2D* texture) { setTexture(TEX_BACKGROUND, texture); }
    void setAniBackground(Texture2DAnimation* animation) { setAnimation(ANI_BACKGROUND, animation); }

    // Sets the state layer's two fitting-mode sets.
    void setDrawType(const int& x, const int& y);

    // Texture modes of interpolate: which side a group of slots comes from.
    enum TextureMode : int { STATIC = 0, START_GOAL = 1, STATIC_GOAL = 2, START_STATIC = 3 };

    // A copy of `fixed` with alpha, colour, blend times and layer mixed from `from` to `to` at
    // t, the state-layer group taken by mode1 and the background/foreground group by mode2
    // (STATIC: fixed; START_GOAL: from, then to above 0.5; STATIC_GOAL: fixed, then to;
    // START_STATIC: from, then fixed). Slots taken over are shared, not cloned.
    static GUIDrawOptions interpolate(const GUIDrawOptions& from, const GUIDrawOptions& to, const GUIDrawOptions& fixed,
                                      double t, int mode1, int mode2);

private:
    // Takes over the slots of `other`: textures shared, animations cloned.
    void copySlotsFrom(const GUIDrawOptions& other);
    void releaseSlots();
    // Puts an animation into the slot without adding a reference (a fresh clone).
    void adoptAnimation(AnimationSlot slot, Texture2DAnimation* animation);
    // Shares the state-layer group, or the background/foreground group, of `source`.
    void takeStateGroup(const GUIDrawOptions& source);
    void takeLayerGroup(const GUIDrawOptions& source);

    Texture2D* m_textures[TEXTURE_SLOT_COUNT] = {};
    Texture2DAnimation* m_animations[ANIMATION_SLOT_COUNT] = {};
};

// The number at t on the way from `from` (t = 0) to `to` (t = 1), as goal blends mix their
// numbers: from + (to - from) * t.
inline double mix(double from, double to, double t)
{
    return from + (to - from) * t;
}

} // namespace Lanthorn
