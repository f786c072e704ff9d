#pragma once
// Where a GUI window sits: Lanthorn::GUIRectParams and Lanthorn::GUIRect.
//
// A `GUIRect` places a window relative to a reference rectangle (its parent's, or the screen)
// with a position block and a size block of placement terms: fractions of the reference, pixels
// and fractions of the screen. An aspect mode may derive the width from the height (or the
// height from the width) with the terms of a third block; the anchor names the edge that stays
// put when it does. Windows keep one as their current placement, goals keep one to blend to.
// Both are plain values copied by assignment.

#include "engine/core/RectF.h"
#include "platform/D3DXMath.h"

namespace Lanthorn {

class XMLNode;

// One placement term per axis and kind; every field is 0 by default.
struct GUIRectParams {
    float X_REL = 0.0f;        // fraction of the reference width
    float Y_REL = 0.0f;        // fraction of the reference height
    float X_OFF = 0.0f;        // pixels
    float Y_OFF = 0.0f;        // pixels
    float X_REL_SCREEN = 0.0f; // fraction of the screen width
    float Y_REL_SCREEN = 0.0f; // fraction of the screen height

    GUIRectParams() = default;
    // From the relative, offset and screen-relative terms of both axes.
    GUIRectParams(const D3DXVECTOR2& relative, const D3DXVECTOR2& offset, const D3DXVECTOR2& screenRelative);

    // The component-wise sum.
    GUIRectParams operator+(const GUIRectParams& other) const;
    // Exact comparison of the six terms.
    bool operator==(const GUIRectParams& other) const;
    // from + (to - from) * t, term by term.
    static GUIRectParams blend(const GUIRectParams& from, const GUIRectParams& to, double t);
};

class GUIRect {
public:
    // Anchor bits: vertical, then horizontal; SIZE_POINT marks the size point of a GUIRECT node.
    static constexpr int ANCHOR_TOP = 1;
    static constexpr int ANCHOR_VCENTER = 2;
    static constexpr int ANCHOR_BOTTOM = 4;
    static constexpr int ANCHOR_LEFT = 8;
    static constexpr int ANCHOR_HCENTER = 16;
    static constexpr int ANCHOR_RIGHT = 32;
    static constexpr int SIZE_POINT = 64;
    // Rectangle interpolation mode bits.
    static constexpr int MODE_POSITION = 1;
    static constexpr int MODE_SIZE = 2;
    static constexpr int MODE_PARAMS = 4;

    int PARAMS_X = 0;      // 1: the width is derived from the height ("AS_VERH")
    int PARAMS_Y = 0;      // 1: the height is derived from the width
    int anchor = ANCHOR_TOP | ANCHOR_LEFT;
    GUIRectParams position; // the top-left corner
    GUIRectParams size;     // width (X terms) and height (Y terms)
    GUIRectParams params;   // the aspect terms that build a derived side

    // Reads a block's six keys; "a b" means a / b (GUIValues.h). A term beyond 1000000 (in
    // fractions or pixels) is refused with a log line.
    static GUIRectParams loadParams(XMLNode& node);

    // Updates the rectangle from a "GUIRECT" node: aspect modes, the "PARAMS" child and up to
    // two point children ("POS_TL" ... "POS_BR", "SIZE"); what is absent stays.
    void load(XMLNode& node);

    // The absolute rectangle within `reference`, with the display size of the device. Every
    // edge lies within 10000000 pixels of the origin, so rectangles stay finite.
    void computeRect(RectF& out, const RectF& reference) const;
    // The same with the screen size given.
    void computeRect(RectF& out, const RectF& reference, float screenWidth, float screenHeight) const;

    // Moves every edge within 10000000 pixels of the origin (an edge that is no number becomes
    // 0) and collapses an inverted side to its mean, so the rectangle is finite.
    static void boundRect(RectF& rect);

    // The size block with the aspect correction against the reference rectangle folded into its
    // X_OFF and Y_OFF (no screen terms); the fill layouts use it.
    GUIRectParams getEffectiveSize(const RectF& reference) const;

    // The blocks by reference; callers edit them and then recompute the window's rectangle.
    GUIRectParams& getPosition() { return position; }
    GUIRectParams& getSize() { return size; }
    GUIRectParams& getParams() { return params; }
    void setAnchor(const int& bits) { anchor = bits; }
    int getAnchor() const { return anchor; }

    // The blend of two rectangles: `fixed` with the blocks `mode` selects taken from
    // from + (to - from) * t; aspect modes and anchor from `from` while t < 0.5, else from `to`.
    static GUIRect interpolate(const GUIRect& from, const GUIRect& to, const GUIRect& fixed, double t, int mode);

    // Exact comparison of every field.
    bool operator==(const GUIRect& other) const;
};

} // namespace Lanthorn
