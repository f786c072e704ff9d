/*
 * Fades m_color from leg to leg towards random colours, which the base drawer then paints;
 * GUIColorPairs supplies each target and remembers whose turn it is.
 */
#include "engine/gui/GUIWindowDrawerColor.h"

#include "engine/core/Random.h"
#include "engine/gui/GUIValues.h"

namespace Lanthorn {

void GUIColorPairs::read(XMLNode& node)
{
    readGUIColorPair(node, L"COLOR_MIN", lowerFirst, lowerSecond);
    readGUIColorPair(node, L"COLOR_MAX", upperFirst, upperSecond);
}

D3DXCOLOR GUIColorPairs::drawNext()
{
    const float e = randomFloat(0.0f, 1.0f);
    const D3DXCOLOR color = lowerNext ? lowerFirst + (lowerSecond - lowerFirst) * e
                                      : upperFirst + (upperSecond - upperFirst) * e;
    lowerNext = !lowerNext;
    return color;
}

GUIWindowDrawerColor::GUIWindowDrawerColor(XMLNode& node)
    : GUIWindowDrawer(node)
{
    m_pairs.read(node);
    float speed = 1.0f;
    readGUINumber(node, L"SPEED", speed);
    m_leg.speed = speed;
    m_leg.running = true;
    // Puts COLOR into the leg as its present value, because startNextLeg begins from
    // m_leg.current.
    m_leg.setRange(m_color, m_color, 1.0f);
    startNextLeg();
}

GUIWindowDrawer* GUIWindowDrawerColor::clone() const
{
    auto* copy = new GUIWindowDrawerColor(*this);
    // The copy draws its own random target from the present colour, so original and copy drift
    // apart.
    copy->startNextLeg();
    return copy;
}

void GUIWindowDrawerColor::update(const float& seconds)
{
    m_leg.update(seconds);
    if (m_leg.position >= 1.0f)
        startNextLeg();
    m_color = m_leg.current;
}

void GUIWindowDrawerColor::startNextLeg()
{
    // Starting at the present colour, not at COLOR, joins the legs without a jump.
    m_leg.setRange(m_leg.current, m_pairs.drawNext(), 0.0f);
}

} // namespace Lanthorn
