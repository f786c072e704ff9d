#pragma once
// Lanthorn::GUIWindowDrawer: the plain drawer of a GUI window.
//
// Every window has a drawer that paints it; this base drawer holds what all kinds share: the
// rotation of the window's pictures, the centre they turn about (relative to the window's
// rectangle) and a colour multiplied into every layer. It is read from a window's "DRAWER"
// node; `create` picks the kind by the node's TYPE (the animated kinds wander the rotation or
// the colour over time and paint as this one does).
//
// Painting goes to the GUI sprite (the GUI system's) in three layers, from the back: the
// background, the state layer (the normal picture cross-blended with the marked one by the
// window's active factor, or the disabled picture) and the foreground, each an animation when
// its slot has one, else a texture. Colours are the drawer's colour times MODULATE_COLOR, with the alpha
// also times the window's effective alpha.
//
// Keys of a DRAWER node:
//   ROTATION        degrees, default 0
//   COLOR           AARRGGBB (hexadecimal), default FFFFFFFF
//   ROT_CENTER_REL  "x [y [dx [dy]]]", default 0.5 0.5: one number sets both coordinates, two
//                   set x and y; a third divides both, a fourth then divides y instead
//   TYPE            "ROTATION", "ROTATION_CATMULL", "COLOR", "COLOR_CATMULL"; anything else
//                   (or none) gives the plain drawer

#include "engine/core/RectF.h"
#include "platform/D3DXMath.h"

#include <string>

namespace Lanthorn {

class GUIWindow;
class XMLNode;

class GUIWindowDrawer {
public:
    // Rotation 0, centre 0.5 0.5, colour white.
    GUIWindowDrawer();
    // The keys of a DRAWER node (see the top of this file); what it cannot read is logged
    // and keeps its default.
    explicit GUIWindowDrawer(XMLNode& node);
    GUIWindowDrawer(const GUIWindowDrawer& other) = default;
    GUIWindowDrawer& operator=(const GUIWindowDrawer& other) = default;
    virtual ~GUIWindowDrawer() = default;

    // A new drawer of the kind the node's TYPE names, read from the node; the caller owns it.
    static GUIWindowDrawer* create(XMLNode& node);

    // A new drawer of the same kind and values; the caller owns it.
    virtual GUIWindowDrawer* clone() const;
    // Paints the window's layers into `rect`: background, state layer, foreground.
    virtual void draw(GUIWindow& window, const RectF& rect);
    // Paints the window's shape for the stencil clip of its children: TEX_SHAPE in the
    // window's modulate colour and effective alpha, else the picture `draw` paints.
    virtual void drawShape(GUIWindow& window, const RectF& rect);
    // Advances the drawer by the seconds of one window update; the plain drawer stays still.
    virtual void update(const float& seconds);
    // True for the kinds whose look changes with time (so that their window never rests).
    virtual bool isAnimated() const { return false; }
    // The colour multiplied into every layer of the window.
    virtual void getColor(D3DXCOLOR& out) const;

    // The rotation of the window's pictures, in degrees.
    float getRotation() const { return m_rotation; }
    // The point the pictures turn about, relative to the window's rectangle (0.5 0.5: its middle).
    const D3DXVECTOR2& getRotationCenter() const { return m_rotationCenter; }

protected:
    float m_rotation = 0.0f;
    D3DXVECTOR2 m_rotationCenter{0.5f, 0.5f};
    D3DXCOLOR m_color{1.0f, 1.0f, 1.0f, 1.0f};

private:
    void readRotationCenter(const XMLNode& node);
};

} // namespace Lanthorn
