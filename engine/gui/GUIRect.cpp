// Where a GUI window sits (see GUIRect.h).
//
// [SECTION] GUIRectParams
// [SECTION] Reading
// [SECTION] Computing the rectangle
// [SECTION] Blending

#include "engine/gui/GUIRect.h"

#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/gui/GUIValues.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Lanthorn {

// [SECTION] GUIRectParams

GUIRectParams::GUIRectParams(const D3DXVECTOR2& relative, const D3DXVECTOR2& offset, const D3DXVECTOR2& screenRelative)
    : X_REL(relative.x), Y_REL(relative.y), X_OFF(offset.x), Y_OFF(offset.y), X_REL_SCREEN(screenRelative.x),
      Y_REL_SCREEN(screenRelative.y)
{
}

GUIRectParams GUIRectParams::operator+(const GUIRectParams& other) const
{
    GUIRectParams sum = *this;
    sum.X_REL += other.X_REL;
    sum.Y_REL += other.Y_REL;
    sum.X_OFF += other.X_OFF;
    sum.Y_OFF += other.Y_OFF;
    sum.X_REL_SCREEN += other.X_REL_SCREEN;
    sum.Y_REL_SCREEN += other.Y_REL_SCREEN;
    return sum;
}

bool GUIRectParams::operator==(const GUIRectParams& other) const
{
    return X_REL == other.X_REL && Y_REL == other.Y_REL && X_OFF == other.X_OFF && Y_OFF == other.Y_OFF
        && X_REL_SCREEN == other.X_REL_SCREEN && Y_REL_SCREEN == other.Y_REL_SCREEN;
}

namespace {

float blendTerm(float from, float to, double t)
{
    return float(from + (to - from) * t);
}

} // namespace

GUIRectParams GUIRectParams::blend(const GUIRectParams& from, const GUIRectParams& to, double t)
{
    GUIRectParams out;
    out.X_REL = blendTerm(from.X_REL, to.X_REL, t);
    out.Y_REL = blendTerm(from.Y_REL, to.Y_REL, t);
    out.X_OFF = blendTerm(from.X_OFF, to.X_OFF, t);
    out.Y_OFF = blendTerm(from.Y_OFF, to.Y_OFF, t);
    out.X_REL_SCREEN = blendTerm(from.X_REL_SCREEN, to.X_REL_SCREEN, t);
    out.Y_REL_SCREEN = blendTerm(from.Y_REL_SCREEN, to.Y_REL_SCREEN, t);
    return out;
}

// [SECTION] Reading

namespace {

// The largest placement term a GUI file may give, fractions and pixels alike; with it and the
// coordinate limit below no product or sum of rectangle arithmetic overflows a float.
constexpr float TERM_LIMIT = 1.0e6f;
// The largest distance from the screen's origin an edge of a computed rectangle may have.
constexpr float COORDINATE_LIMIT = 1.0e7f;

// Reads one placement term; a term beyond TERM_LIMIT is refused with a log line.
void readTerm(XMLNode& node, const wchar_t* key, float& out)
{
    float value = out;
    if (!readGUIQuotient(node, key, value))
        return;
    if (std::fabs(value) > TERM_LIMIT) {
        logGUIValueError(node, std::wstring(key) + L" lies beyond 1000000; the value is kept");
        return;
    }
    out = value;
}

// The edge within COORDINATE_LIMIT of the origin; an edge that is no number becomes 0.
float boundedEdge(float edge)
{
    if (std::isnan(edge))
        return 0.0f;
    return std::clamp(edge, -COORDINATE_LIMIT, COORDINATE_LIMIT);
}

} // namespace

GUIRectParams GUIRect::loadParams(XMLNode& node)
{
    GUIRectParams block;
    readTerm(node, L"X_REL", block.X_REL);
    readTerm(node, L"Y_REL", block.Y_REL);
    readTerm(node, L"X_OFF", block.X_OFF);
    readTerm(node, L"Y_OFF", block.Y_OFF);
    readTerm(node, L"X_REL_SCREEN", block.X_REL_SCREEN);
    readTerm(node, L"Y_REL_SCREEN", block.Y_REL_SCREEN);
    return block;
}

namespace {

// A point of a GUIRECT node: its anchor code and its block.
struct RectPoint {
    int code;
    GUIRectParams block;
};

// The code of a point child's name; `fallback` for a name not in the table.
int pointCode(const std::wstring& name, int fallback)
{
    static const struct {
        const wchar_t* name;
        int code;
    } table[] = {
        {L"POS_TL", 9},  {L"POS_LT", 9},  {L"POS_TC", 17}, {L"POS_CT", 17}, {L"POS_TR", 33}, {L"POS_RT", 33},
        {L"POS_CL", 10}, {L"POS_LC", 10}, {L"POS_CC", 18}, {L"POS_CR", 34}, {L"POS_RC", 34}, {L"POS_BL", 12},
        {L"POS_LB", 12}, {L"POS_BC", 20}, {L"POS_CB", 20}, {L"POS_BR", 36}, {L"POS_RB", 36}, {L"SIZE", 64},
    };
    for (const auto& entry : table)
        if (name == entry.name)
            return entry.code;
    return fallback;
}

// The lowest of the three bits 1, 2, 4 set in `bits`, 0 when none is.
int lowestAxisBit(int bits)
{
    for (int bit = 1; bit <= 4; bit <<= 1)
        if (bits & bit)
            return bit;
    return 0;
}

// Places one term of an axis from the two points' terms p and q; pBit and qBit are the points'
// bits of the axis (1 front, 2 centre, 4 back; 0 for the size point, whose term is the size).
void placeTerm(float p, float q, int pBit, int qBit, float& position, float& size)
{
    if (qBit == 0)
        size = q;
    else if (pBit == 1 && qBit == 2)
        size = (q - p) * 2.0f;
    else if (pBit == 1 && qBit == 4)
        size = q - p;
    else if (pBit == 2 && qBit == 1)
        size = (p - q) * 2.0f;
    else if (pBit == 2 && qBit == 4)
        size = (q - p) * 2.0f;
    else if (pBit == 4 && qBit == 1)
        size = p - q;
    else if (pBit == 4 && qBit == 2)
        size = (p - q) * 2.0f;

    if (pBit == 1)
        position = p;
    else if (pBit == 2)
        position = p - size / 2.0f;
    else
        position = p - size;
}

// Places both axes from the two points; nothing when the first point has no vertical bit.
void placeFromPoints(const RectPoint& p, const RectPoint& q, GUIRectParams& position, GUIRectParams& size)
{
    const int pY = lowestAxisBit(p.code);
    const int pX = lowestAxisBit(p.code >> 3);
    if (pY == 0)
        return;
    const int qY = q.code == GUIRect::SIZE_POINT ? 0 : lowestAxisBit(q.code);
    placeTerm(p.block.Y_REL, q.block.Y_REL, pY, qY, position.Y_REL, size.Y_REL);
    placeTerm(p.block.Y_OFF, q.block.Y_OFF, pY, qY, position.Y_OFF, size.Y_OFF);
    placeTerm(p.block.Y_REL_SCREEN, q.block.Y_REL_SCREEN, pY, qY, position.Y_REL_SCREEN, size.Y_REL_SCREEN);
    if (pX == 0)
        return;
    const int qX = q.code == GUIRect::SIZE_POINT ? 0 : lowestAxisBit(q.code >> 3);
    placeTerm(p.block.X_REL, q.block.X_REL, pX, qX, position.X_REL, size.X_REL);
    placeTerm(p.block.X_OFF, q.block.X_OFF, pX, qX, position.X_OFF, size.X_OFF);
    placeTerm(p.block.X_REL_SCREEN, q.block.X_REL_SCREEN, pX, qX, position.X_REL_SCREEN, size.X_REL_SCREEN);
}

} // namespace

void GUIRect::load(XMLNode& node)
{
    if (const XMLAttribute* mode = node.getAttribute(L"PARAMS_X"))
        PARAMS_X = mode->getValue() == L"AS_VERH" ? 1 : 0;
    if (const XMLAttribute* mode = node.getAttribute(L"PARAMS_Y"))
        PARAMS_Y = mode->getValue() == L"AS_VERH" ? 1 : 0;

    RectPoint points[2] = {{ANCHOR_TOP | ANCHOR_LEFT, position}, {SIZE_POINT, size}};
    int filled = 0;
    for (XMLNode* child : node.children()) {
        child->markRead();
        if (child->getName() == L"PARAMS") {
            params = loadParams(*child);
            continue;
        }
        if (filled >= 2) {
            logGUIValueError(*child, L"a third point of a GUIRECT is ignored");
            continue;
        }
        RectPoint& point = points[filled++];
        point.block = loadParams(*child);
        point.code = pointCode(child->getName(), point.code);
        if (child->getName() != L"SIZE")
            anchor = point.code;
    }
    placeFromPoints(points[0], points[1], position, size);
}

// [SECTION] Computing the rectangle

void GUIRect::computeRect(RectF& out, const RectF& reference) const
{
    const D3DInterface* device = D3DInterface::getInstance();
    computeRect(out, reference, float(device->getWidth()), float(device->getHeight()));
}

namespace {

// Rebuilds the span [front, back] to the length d + offset from the edge the anchor bits keep:
// the front edge (frontBit), the back edge (backBit), or the centre (centreBit, where the
// offset counts on both sides).
void deriveSpan(float& front, float& back, float d, float offset, int anchor, int frontBit, int backBit, int centreBit)
{
    if (anchor & frontBit)
        back = front + d + offset;
    if (anchor & backBit)
        front = back - d - offset;
    if (anchor & centreBit) {
        const float centre = (front + back) / 2.0f;
        back = centre + d / 2.0f + offset;
        front = centre - d / 2.0f - offset;
    }
}

// An inverted span collapses to its mean.
void collapseInverted(float& front, float& back)
{
    if (back < front) {
        const float mean = (front + back) / 2.0f;
        front = mean;
        back = mean;
    }
}

} // namespace

void GUIRect::computeRect(RectF& out, const RectF& reference, float screenWidth, float screenHeight) const
{
    const float rw = reference.right - reference.left;
    const float rh = reference.bottom - reference.top;
    out.left = position.X_REL_SCREEN * screenWidth + position.X_REL * rw + position.X_OFF + reference.left;
    out.top = position.Y_REL_SCREEN * screenHeight + position.Y_REL * rh + position.Y_OFF + reference.top;
    out.right = out.left + size.X_REL_SCREEN * screenWidth + size.X_REL * rw + size.X_OFF;
    out.bottom = out.top + size.Y_REL_SCREEN * screenHeight + size.Y_REL * rh + size.Y_OFF;

    bool adjustWidth = PARAMS_X == 1;
    bool adjustHeight = PARAMS_Y == 1;
    if (adjustWidth && adjustHeight) {
        const float w = out.right - out.left;
        const float h = out.bottom - out.top;
        adjustHeight = w / h <= params.X_REL + params.X_OFF;
        adjustWidth = h / w <= params.Y_REL + params.Y_OFF;
    }
    if (adjustWidth) {
        const float d = params.X_REL_SCREEN * screenHeight + params.X_REL * (out.bottom - out.top);
        deriveSpan(out.left, out.right, d, params.X_OFF, anchor, ANCHOR_LEFT, ANCHOR_RIGHT, ANCHOR_HCENTER);
    }
    if (adjustHeight) {
        const float e = params.Y_REL_SCREEN * screenWidth + params.Y_REL * (out.right - out.left);
        deriveSpan(out.top, out.bottom, e, params.Y_OFF, anchor, ANCHOR_TOP, ANCHOR_BOTTOM, ANCHOR_VCENTER);
    }
    boundRect(out);
}

void GUIRect::boundRect(RectF& rect)
{
    rect.left = boundedEdge(rect.left);
    rect.top = boundedEdge(rect.top);
    rect.right = boundedEdge(rect.right);
    rect.bottom = boundedEdge(rect.bottom);
    collapseInverted(rect.left, rect.right);
    collapseInverted(rect.top, rect.bottom);
}

GUIRectParams GUIRect::getEffectiveSize(const RectF& reference) const
{
    const float rw = reference.right - reference.left;
    const float rh = reference.bottom - reference.top;
    float left = reference.left + position.X_REL * rw + position.X_OFF;
    float top = reference.top + position.Y_REL * rh + position.Y_OFF;
    float right = left + size.X_REL * rw + size.X_OFF;
    float bottom = top + size.Y_REL * rh + size.Y_OFF;
    const float oldWidth = right - left;
    const float oldHeight = bottom - top;
    if (PARAMS_X == 1)
        deriveSpan(left, right, params.X_REL * (bottom - top), params.X_OFF, anchor, ANCHOR_LEFT, ANCHOR_RIGHT,
                   ANCHOR_HCENTER);
    if (PARAMS_Y == 1)
        deriveSpan(top, bottom, params.Y_REL * (right - left), params.Y_OFF, anchor, ANCHOR_TOP, ANCHOR_BOTTOM,
                   ANCHOR_VCENTER);
    GUIRectParams effective = size;
    effective.X_OFF += (right - left) - oldWidth;
    effective.Y_OFF += (bottom - top) - oldHeight;
    return effective;
}

// [SECTION] Blending

GUIRect GUIRect::interpolate(const GUIRect& from, const GUIRect& to, const GUIRect& fixed, double t, int mode)
{
    GUIRect out = fixed;
    if (mode & MODE_SIZE)
        out.size = GUIRectParams::blend(from.size, to.size, t);
    if (mode & MODE_POSITION)
        out.position = GUIRectParams::blend(from.position, to.position, t);
    if (mode & MODE_PARAMS)
        out.params = GUIRectParams::blend(from.params, to.params, t);
    const GUIRect& side = t < 0.5 ? from : to;
    out.PARAMS_X = side.PARAMS_X;
    out.PARAMS_Y = side.PARAMS_Y;
    out.anchor = side.anchor;
    return out;
}

bool GUIRect::operator==(const GUIRect& other) const
{
    return PARAMS_X == other.PARAMS_X && PARAMS_Y == other.PARAMS_Y && anchor == other.anchor
        && position == other.position && size == other.size && params == other.params;
}

} // namespace Lanthorn
