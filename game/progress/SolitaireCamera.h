#pragma once
// Solitaire::SolitaireCamera: how the card table is shown on the screen.
//
// The card table is a plane in table coordinates; the camera shows a table point t at the
// screen point position + t x zoom. Position and zoom glide to their targets through eased
// interpolations, stay inside the limits the card manager sets for the dealt layout, can be
// dragged with the mouse, zoomed with the wheel about the pointer, fitted to a table area,
// and scrolled while the player drags cards near the edges of the screen area.
//
// [SECTION] Construction and settings
// [SECTION] Targets
// [SECTION] Conversions
// [SECTION] Mouse and time

#include "engine/core/Interpolation.h"
#include "engine/core/NamedObject.h"
#include "engine/devices/InputStates.h"
#include "platform/D3DXMath.h"

namespace Solitaire {

// The table camera. The game application object owns one, hands it to the table renderer
// and routes the mouse to it; the card manager converts the cursor through it and sets its
// limits and fit when a game starts. Setters compare against and move the targets (the ends
// of the interpolations); the renderer draws with the current values.
class SolitaireCamera : public Lanthorn::NamedObject {
public:
    // Bits of what `update` answers: which edges scrolled.
    static constexpr int EDGE_LEFT = 1;
    static constexpr int EDGE_TOP = 2;
    static constexpr int EDGE_RIGHT = 4;
    static constexpr int EDGE_BOTTOM = 8;

    // [SECTION] Construction and settings

    // A camera at position (0, 0) and zoom 1 whose moves take the speed factor and easing
    // exponent given; the other settings take their defaults (see the members).
    SolitaireCamera(const float& speed = 2.0f, const float& exponent = 0.5f);

    // Stores the table area that must stay in view (min x, min y, max x, max y) and moves the
    // targets into it at speed factor 1 when they lie outside.
    void setLimits(const D3DXVECTOR4& limits);
    // The table area that must stay in view: min x, min y, max x, max y.
    const D3DXVECTOR4& getLimits() const { return m_limits; }
    // Whether position and zoom are held within the limits and the screen area.
    void setClampToLimits(const bool& clamp) { m_clampToLimits = clamp; }
    bool isClampingToLimits() const { return m_clampToLimits; }
    // The zoom bounds every zoom target is held within.
    void setMaxZoom(const float& maxZoom) { m_maxZoom = maxZoom; }
    void setMinZoom(const float& minZoom) { m_minZoom = minZoom; }
    float getMaxZoom() const { return m_maxZoom; }
    float getMinZoom() const { return m_minZoom; }
    // The mouse button that drags the table (0 to 7; -1 every motion drags; -2 no dragging,
    // edge scrolling while cards are dragged) and the one that must be held for the wheel to
    // zoom (negative: none needed).
    void setScrollButtons(const int& dragButton, const int& zoomButton)
    {
        m_dragButton = dragButton;
        m_zoomButton = zoomButton;
    }
    int getDragButton() const { return m_dragButton; }
    int getZoomButton() const { return m_zoomButton; }
    // The widths of the edge zones (left, top, right, bottom) as fractions of the screen
    // area's width or height.
    void setEdgeZones(const D3DXVECTOR4& zones) { m_edgeZones = zones; }
    const D3DXVECTOR4& getEdgeZones() const { return m_edgeZones; }
    // The edge scrolling speed in screen units per second, in x and y.
    void setEdgeScrollSpeed(const D3DXVECTOR2& speed) { m_edgeScrollSpeed = speed; }
    const D3DXVECTOR2& getEdgeScrollSpeed() const { return m_edgeScrollSpeed; }
    // The screen area that shows the table; with clamping on, the targets are re-applied at
    // once through the clamp.
    void setScreenRect(const RECT& rect);
    const RECT& getScreenRect() const { return m_screenRect; }
    // The area `relativeToTable` measures its fractions in.
    void setViewport(const RECT& rect) { m_viewport = rect; }
    const RECT& getViewport() const { return m_viewport; }

    // [SECTION] Targets

    // Moves the x target (through the clamp when it is on); speedFactor 0 or less jumps, above
    // 0 animates at speed x speedFactor. True when the target moved more than 0.1.
    bool setX(const float& x, const float& speedFactor);
    // The same for y.
    bool setY(const float& y, const float& speedFactor);
    // Moves the zoom target, bounded to [minZoom, maxZoom] and through the clamp; true when it
    // moved more than 0.001. A zoom that is not a positive number is refused (false).
    bool setZoom(const float& zoom, const float& speedFactor);

    // The current position (the screen offset of the table origin) and zoom.
    D3DXVECTOR2 getPosition() const;
    float getZoom() const;
    // The targets the position and zoom are moving to.
    D3DXVECTOR2 getTargetPosition() const;
    float getTargetZoom() const;

    // [SECTION] Conversions

    // out = (screen - position) / zoom, with the targets or the current values.
    void screenToTable(D3DXVECTOR2& out, const D3DXVECTOR2& screen, const bool& useTarget) const;
    // out = position + table x zoom, with the targets or the current values.
    void tableToScreen(D3DXVECTOR2& out, const D3DXVECTOR2& table, const bool& useTarget) const;
    // The table point at a place of the viewport given as fractions 0 to 1 of its width and
    // height, with the targets or the current values.
    void relativeToTable(D3DXVECTOR2& out, const D3DXVECTOR2& relative, const bool& useTarget) const;

    // [SECTION] Mouse and time

    // A mouse button changed; the camera never takes the event (always false).
    bool onMouseButton(Lanthorn::MouseState& mouse, const Lanthorn::LanthornMouseButton& button);
    // The pointer moved or the wheel turned: drags the table and zooms about the pointer as
    // the scroll buttons allow; true when the camera used the motion.
    bool onMouseAxis(Lanthorn::MouseState& mouse, const Lanthorn::LanthornAchse& axis);
    // Advances position and zoom by the elapsed seconds and, while cards are dragged with the
    // pointer at `mouse` (screen units, may be null) and dragButton is -2, scrolls at the edges
    // of the screen area. Answers the EDGE_ bits of the edges that scrolled.
    int update(const double& seconds, const D3DXVECTOR2* mouse, const bool& draggingCards);
    // Zooms so that the table rectangle from min to max fills the screen area along one axis
    // (cover: it covers the area; otherwise it fits inside) and centres it along the other;
    // speedFactor 0 jumps.
    void fitToRect(const D3DXVECTOR2& min, const D3DXVECTOR2& max, const bool& cover, const float& speedFactor);

private:
    // Holds a position and zoom within the limits and the screen area (see the .cpp); false
    // and untouched while clamping is off. True when anything changed.
    bool clamp(D3DXVECTOR2& position, float& zoom) const;
    // Bounds a zoom to [minZoom, maxZoom].
    float boundZoom(const float& zoom) const;
    // Starts a glide of the interpolation to `value`, or jumps there when the speed is 0.
    void moveTo(Lanthorn::Interpolation<float, float>& value, const float& target, const float& speedFactor);

    Lanthorn::Interpolation<float, float> m_x;
    Lanthorn::Interpolation<float, float> m_y;
    Lanthorn::Interpolation<float, float> m_zoom;
    float m_speed;
    float m_exponent;
    int m_dragButton = 0;
    int m_zoomButton = 0;
    RECT m_screenRect{0, 0, 1024, 768};
    RECT m_viewport{0, 0, 1024, 768};
    D3DXVECTOR4 m_limits;
    bool m_clampToLimits = true;
    float m_maxZoom;
    float m_minZoom = 0.0f;
    D3DXVECTOR4 m_edgeZones{0.1f, 0.1f, 0.1f, 0.1f};
    D3DXVECTOR2 m_edgeScrollSpeed{50.0f, 50.0f};
};

} // namespace Solitaire
