// The table camera: targets, the clamp to the limits, conversions, mouse and edge scrolling.
//
// [SECTION] Helpers
// [SECTION] Construction and settings
// [SECTION] The clamp
// [SECTION] Targets
// [SECTION] Conversions
// [SECTION] Mouse and time

#include "game/progress/SolitaireCamera.h"

#include "engine/core/Logger.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Solitaire {

// [SECTION] Helpers

namespace {

// The difference a target must move by to count as a change.
constexpr float POSITION_CHANGE_THRESHOLD = 0.1f;
constexpr float ZOOM_CHANGE_THRESHOLD = 0.001f;

// What one wheel step multiplies the zoom by.
constexpr float WHEEL_ZOOM_OUT = 0.75f;
constexpr float WHEEL_ZOOM_IN = 4.0f / 3.0f;

// Importance of the camera's warnings about impossible requests.
constexpr int CAMERA_WARNING_IMPORTANCE = 50;

// True when `button` names a mouse button (0 to 7) that is held.
bool isHeld(const Lanthorn::MouseState& mouse, int button)
{
    if (button < 0 || button >= Lanthorn::MOUSE_BUTTON_COUNT)
        return false;
    return mouse.isButtonDown(Lanthorn::LanthornMouseButton(button));
}

// True when a limit range can be clamped to: both ends numbers and min not above max.
bool isUsableRange(float minValue, float maxValue)
{
    return !std::isnan(minValue) && !std::isnan(maxValue) && minValue <= maxValue;
}

// Moves one position coordinate so that the visible range [visibleMin, visibleMax] of the
// table lies within [limitMin, limitMax], or centres the limits when the view is wider than
// them. True when the coordinate changed.
bool clampAxis(float& position, float zoom, float screenMin, float screenMax, float limitMin, float limitMax)
{
    const float visibleMin = (screenMin - position) / zoom;
    const float visibleMax = (screenMax - position) / zoom;
    if (visibleMax - visibleMin > limitMax - limitMin) {
        const float freeBefore = limitMin - visibleMin;
        const float freeAfter = visibleMax - limitMax;
        if (freeBefore == freeAfter)
            return false;
        position -= zoom * (freeBefore - freeAfter) / 2.0f;
        return true;
    }
    if (limitMin > visibleMin) {
        position -= (limitMin - visibleMin) * zoom;
        return true;
    }
    if (visibleMax > limitMax) {
        position += (visibleMax - limitMax) * zoom;
        return true;
    }
    return false;
}

// The zoom at which a visible extent of the screen shows no more than the limit extent;
// `zoom` itself when it already does or the limits have no extent to fit.
float zoomToFit(float zoom, float screenExtent, float limitExtent, bool& changed)
{
    if (!(limitExtent > 0.0f))
        return zoom;
    const float visible = screenExtent / zoom;
    if (!(visible > limitExtent))
        return zoom;
    changed = true;
    return zoom * visible / limitExtent;
}

// How far one edge scrolls in a step, given how far the pointer is inside the screen area
// from that edge (negative beyond it): the full step beyond the edge, falling linearly across
// the zone to 0 at its inner border, nothing further in. A zone of width 0 scrolls only beyond
// its edge.
float edgeScrollShift(float inside, float zone, float step)
{
    if (inside < 0.0f)
        return step;
    if (zone > 0.0f && inside < zone)
        return (1.0f - inside / zone) * step;
    return 0.0f;
}

} // namespace

// [SECTION] Construction and settings

SolitaireCamera::SolitaireCamera(const float& speed, const float& exponent)
    : m_x(0.0f), m_y(0.0f), m_zoom(1.0f), m_speed(speed), m_exponent(exponent),
      m_limits(-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX), m_maxZoom(FLT_MAX)
{
    for (Lanthorn::Interpolation<float, float>* value : {&m_x, &m_y, &m_zoom}) {
        value->running = true;
        value->speed = speed;
        value->exponent = exponent;
        value->position = 1.0f;
    }
}

void SolitaireCamera::setLimits(const D3DXVECTOR4& limits)
{
    m_limits = limits;
    if (!isUsableRange(limits.x, limits.z) || !isUsableRange(limits.y, limits.w))
        Lanthorn::logMessage(Lanthorn::LOG_KIND_WARNING, CAMERA_WARNING_IMPORTANCE,
                             L"SolitaireCamera: Grenzen ohne Ausdehnung (min über max); diese Achse bleibt frei");
    D3DXVECTOR2 position = getTargetPosition();
    float zoom = getTargetZoom();
    if (!clamp(position, zoom))
        return;
    // The zoom first, so that the position is clamped with the zoom it will be shown at.
    setZoom(zoom, 1.0f);
    setX(position.x, 1.0f);
    setY(position.y, 1.0f);
}

void SolitaireCamera::setScreenRect(const RECT& rect)
{
    m_screenRect = rect;
    if (!m_clampToLimits)
        return;
    const D3DXVECTOR2 position = getTargetPosition();
    setZoom(getTargetZoom(), 0.0f);
    setX(position.x, 0.0f);
    setY(position.y, 0.0f);
}

// [SECTION] The clamp

// With clamping on: first the zoom grows until the visible table is no larger than the limits
// (bounded by minZoom and maxZoom), then the position moves the view inside the limits; when
// the zoom bound kept the view larger, the limits are centred in it instead. An axis whose
// limits are not a usable range is left free.
bool SolitaireCamera::clamp(D3DXVECTOR2& position, float& zoom) const
{
    if (!m_clampToLimits)
        return false;
    const float left = float(m_screenRect.left);
    const float right = float(m_screenRect.right);
    const float top = float(m_screenRect.top);
    const float bottom = float(m_screenRect.bottom);
    const bool useX = isUsableRange(m_limits.x, m_limits.z);
    const bool useY = isUsableRange(m_limits.y, m_limits.w);

    bool changed = false;
    const float zoomX = useX ? zoomToFit(zoom, right - left, m_limits.z - m_limits.x, changed) : zoom;
    const float zoomY = useY ? zoomToFit(zoom, bottom - top, m_limits.w - m_limits.y, changed) : zoom;
    const float bounded = boundZoom(std::max(zoomX, zoomY));
    if (bounded > 0.0f && std::isfinite(bounded))
        zoom = bounded;

    if (useX && clampAxis(position.x, zoom, left, right, m_limits.x, m_limits.z))
        changed = true;
    if (useY && clampAxis(position.y, zoom, top, bottom, m_limits.y, m_limits.w))
        changed = true;
    return changed;
}

float SolitaireCamera::boundZoom(const float& zoom) const
{
    return std::max(m_minZoom, std::min(m_maxZoom, zoom));
}

// [SECTION] Targets

void SolitaireCamera::moveTo(Lanthorn::Interpolation<float, float>& value, const float& target,
                             const float& speedFactor)
{
    const float speed = m_speed * speedFactor;
    if (speed > 0.0f) {
        value.start = value.current;
        value.position = 0.0f;
        value.end = target;
        value.speed = speed;
        return;
    }
    value.setRange(target, target, 1.0f);
}

bool SolitaireCamera::setX(const float& x, const float& speedFactor)
{
    if (!std::isfinite(x))
        return false;
    float target = x;
    if (m_clampToLimits) {
        D3DXVECTOR2 position(x, m_y.end);
        float zoom = m_zoom.end;
        clamp(position, zoom);
        target = position.x;
    }
    const bool changed = std::fabs(m_x.end - target) > POSITION_CHANGE_THRESHOLD;
    moveTo(m_x, target, speedFactor);
    return changed;
}

bool SolitaireCamera::setY(const float& y, const float& speedFactor)
{
    if (!std::isfinite(y))
        return false;
    float target = y;
    if (m_clampToLimits) {
        D3DXVECTOR2 position(m_x.end, y);
        float zoom = m_zoom.end;
        clamp(position, zoom);
        target = position.y;
    }
    const bool changed = std::fabs(m_y.end - target) > POSITION_CHANGE_THRESHOLD;
    moveTo(m_y, target, speedFactor);
    return changed;
}

bool SolitaireCamera::setZoom(const float& zoom, const float& speedFactor)
{
    // The conversions divide by the zoom: a target that is no positive number is refused.
    if (std::isnan(zoom) || zoom <= 0.0f)
        return false;
    float target = boundZoom(zoom);
    if (m_clampToLimits) {
        D3DXVECTOR2 position = getTargetPosition();
        clamp(position, target);
    }
    if (!(target > 0.0f) || !std::isfinite(target))
        return false;
    const bool changed = std::fabs(m_zoom.end - target) > ZOOM_CHANGE_THRESHOLD;
    moveTo(m_zoom, target, speedFactor);
    return changed;
}

D3DXVECTOR2 SolitaireCamera::getPosition() const
{
    return D3DXVECTOR2(m_x.current, m_y.current);
}

float SolitaireCamera::getZoom() const
{
    return m_zoom.current;
}

D3DXVECTOR2 SolitaireCamera::getTargetPosition() const
{
    return D3DXVECTOR2(m_x.end, m_y.end);
}

float SolitaireCamera::getTargetZoom() const
{
    return m_zoom.end;
}

// [SECTION] Conversions

void SolitaireCamera::screenToTable(D3DXVECTOR2& out, const D3DXVECTOR2& screen, const bool& useTarget) const
{
    const D3DXVECTOR2 position = useTarget ? getTargetPosition() : getPosition();
    const float zoom = useTarget ? getTargetZoom() : getZoom();
    out = (screen - position) / zoom;
}

void SolitaireCamera::tableToScreen(D3DXVECTOR2& out, const D3DXVECTOR2& table, const bool& useTarget) const
{
    const D3DXVECTOR2 position = useTarget ? getTargetPosition() : getPosition();
    const float zoom = useTarget ? getTargetZoom() : getZoom();
    out = position + table * zoom;
}

void SolitaireCamera::relativeToTable(D3DXVECTOR2& out, const D3DXVECTOR2& relative, const bool& useTarget) const
{
    const D3DXVECTOR2 position = useTarget ? getTargetPosition() : getPosition();
    const float zoom = useTarget ? getTargetZoom() : getZoom();
    const float width = float(m_viewport.right - m_viewport.left);
    const float height = float(m_viewport.bottom - m_viewport.top);
    out.x = (width * relative.x - position.x) / zoom + float(m_viewport.left);
    out.y = (height * relative.y - position.y) / zoom + float(m_viewport.top);
}

// [SECTION] Mouse and time

bool SolitaireCamera::onMouseButton(Lanthorn::MouseState&, const Lanthorn::LanthornMouseButton&)
{
    return false;
}

bool SolitaireCamera::onMouseAxis(Lanthorn::MouseState& mouse, const Lanthorn::LanthornAchse& axis)
{
    bool used = false;
    if (m_dragButton == -1 || isHeld(mouse, m_dragButton)) {
        if (axis == Lanthorn::ACHSE_X) {
            setX(m_x.end + mouse.deltaX, 1.0f);
            used = true;
        } else if (axis == Lanthorn::ACHSE_Y) {
            setY(m_y.end + mouse.deltaY, 1.0f);
            used = true;
        }
    }

    if (axis != Lanthorn::ACHSE_W || !(m_zoomButton < 0 || isHeld(mouse, m_zoomButton)))
        return used;

    // Zoom about the pointer: the table point under it stays under it.
    const D3DXVECTOR2 pointer(mouse.absoluteX, mouse.absoluteY);
    const D3DXVECTOR2 position = getTargetPosition();
    const float zoom = getTargetZoom();
    const D3DXVECTOR2 underPointer = (pointer - position) / zoom;
    const float asked = zoom * (mouse.deltaWheel < 0.0f ? WHEEL_ZOOM_OUT : WHEEL_ZOOM_IN);
    setZoom(asked, 1.0f);
    // The zoom actually reached, so that a bounded zoom keeps the point in place too.
    const float reached = getTargetZoom();
    const D3DXVECTOR2 moved = ((pointer - position) / reached - underPointer) * reached + position;
    setX(moved.x, 1.0f);
    setY(moved.y, 1.0f);
    return true;
}

int SolitaireCamera::update(const double& seconds, const D3DXVECTOR2* mouse, const bool& draggingCards)
{
    const float dt = float(seconds);
    m_zoom.update(dt);
    m_x.update(dt);
    m_y.update(dt);
    if (!mouse || m_dragButton != -2 || !draggingCards)
        return 0;

    const float left = float(m_screenRect.left);
    const float right = float(m_screenRect.right);
    const float top = float(m_screenRect.top);
    const float bottom = float(m_screenRect.bottom);
    const float zoneLeft = m_edgeZones.x * (right - left);
    const float zoneTop = m_edgeZones.y * (bottom - top);
    const float zoneRight = m_edgeZones.z * (right - left);
    const float zoneBottom = m_edgeZones.w * (bottom - top);
    const float stepX = m_edgeScrollSpeed.x * dt;
    const float stepY = m_edgeScrollSpeed.y * dt;
    const float shiftLeft = edgeScrollShift(mouse->x - left, zoneLeft, stepX);
    const float shiftRight = edgeScrollShift(right - mouse->x, zoneRight, stepX);
    const float shiftTop = edgeScrollShift(mouse->y - top, zoneTop, stepY);
    const float shiftBottom = edgeScrollShift(bottom - mouse->y, zoneBottom, stepY);

    int edges = 0;
    if (shiftLeft != 0.0f && setX(m_x.end + shiftLeft, 1.0f))
        edges |= EDGE_LEFT;
    if (shiftRight != 0.0f && setX(m_x.end - shiftRight, 1.0f))
        edges |= EDGE_RIGHT;
    if (shiftTop != 0.0f && setY(m_y.end + shiftTop, 1.0f))
        edges |= EDGE_TOP;
    if (shiftBottom != 0.0f && setY(m_y.end - shiftBottom, 1.0f))
        edges |= EDGE_BOTTOM;
    return edges;
}

void SolitaireCamera::fitToRect(const D3DXVECTOR2& min, const D3DXVECTOR2& max, const bool& cover,
                                const float& speedFactor)
{
    const float width = float(m_screenRect.right - m_screenRect.left);
    const float height = float(m_screenRect.bottom - m_screenRect.top);
    const D3DXVECTOR2 size = max - min;
    const float sx = size.x / width;
    const float sy = size.y / height;
    if (!(width > 0.0f) || !(height > 0.0f) || !(sx >= 0.0f) || !(sy >= 0.0f) || !std::isfinite(sx) ||
        !std::isfinite(sy)) {
        Lanthorn::logMessage(Lanthorn::LOG_KIND_WARNING, CAMERA_WARNING_IMPORTANCE,
                             L"SolitaireCamera: fitToRect mit leerem Bildschirmbereich oder verkehrtem Rechteck ignoriert");
        return;
    }

    const float zoom = cover ? 1.0f / std::min(sx, sy) : 1.0f / std::max(sx, sy);
    setZoom(zoom, speedFactor);
    const float z = getTargetZoom();

    D3DXVECTOR2 position = -min * z;
    const bool centreY = cover ? !(sy < sx) : sx > sy;
    if (centreY)
        position.y += (height - z * size.y) / 2.0f;
    else
        position.x += (width - z * size.x) / 2.0f;
    setX(position.x, speedFactor);
    setY(position.y, speedFactor);
}

} // namespace Solitaire
