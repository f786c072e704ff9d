/*
 * Swings m_rotation in legs between random angles, which the base drawer uses when it paints;
 * GUIRotationRanges supplies the targets, switching range at each draw.
 */
#include "engine/gui/GUIWindowDrawerRotation.h"

#include "engine/gui/GUIValues.h"

namespace Lanthorn {

void GUIRotationRanges::read(XMLNode& node)
{
    readGUIRange(node, L"ROTATION_MIN", lower);
    readGUIRange(node, L"ROTATION_MAX", upper);
}

float GUIRotationRanges::drawNext()
{
    const float value = randomInGUIRange(upperNext ? upper : lower);
    upperNext = !upperNext;
    return value;
}

GUIWindowDrawerRotation::GUIWindowDrawerRotation(XMLNode& node)
    : GUIWindowDrawer(node)
{
    m_ranges.read(node);
    float speed = 1.0f;
    readGUINumber(node, L"ROTATION_SPEED", speed);
    // Speed counts legs, not degrees: at 0.5 a leg takes two seconds, however far it turns.
    m_leg.speed = speed;
    m_leg.running = true;
    // Gives the leg ROTATION as its present value before startNextLeg reads m_leg.current.
    m_leg.setRange(m_rotation, m_rotation, 1.0f);
    startNextLeg();
}

GUIWindowDrawer* GUIWindowDrawerRotation::clone() const
{
    auto* copy = new GUIWindowDrawerRotation(*this);
    copy->startNextLeg();
    return copy;
}

void GUIWindowDrawerRotation::update(const float& seconds)
{
    m_leg.update(seconds);
    // The next leg is set up before m_rotation is taken from it.
    if (m_leg.position >= 1.0f)
        startNextLeg();
    m_rotation = m_leg.current;
}

void GUIWindowDrawerRotation::startNextLeg()
{
    m_leg.setRange(m_leg.current, m_ranges.drawNext(), 0.0f);
}

} // namespace Lanthorn
