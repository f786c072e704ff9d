#include "engine/gui/GUIWindowDrawerRotation.h"

#include "engine/gui/GUIValueReading.h"

namespace Lanthorn {

void GUIRotationRanges::read(XMLNode& node, const std::wstring& file, int line)
{
    readGuiRange(node, L"ROTATION_MIN", lower, file, line);
    readGuiRange(node, L"ROTATION_MAX", upper, file, line);
}

float GUIRotationRanges::drawNext()
{
    const float value = randomInGuiRange(upperNext ? upper : lower);
    upperNext = !upperNext;
    return value;
}

GUIWindowDrawerRotation::GUIWindowDrawerRotation(XMLNode& node, const std::wstring& file, int line)
    : GUIWindowDrawer(node, file, line)
{
    m_ranges.read(node, file, line);
    float speed = 1.0f;
    readGuiFloat(node, L"ROTATION_SPEED", speed, file, line);
    m_leg.speed = speed;
    m_leg.running = true;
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
    if (m_leg.position >= 1.0f)
        startNextLeg();
    m_rotation = m_leg.current;
}

void GUIWindowDrawerRotation::startNextLeg()
{
    m_leg.setRange(m_leg.current, m_ranges.drawNext(), 0.0f);
}

} // namespace Lanthorn
