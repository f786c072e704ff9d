#include "engine/gui/GUIWindowDrawer.h"

#include "engine/core/XMLNode.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWindowDrawerColor.h"
#include "engine/gui/GUIWindowDrawerColorCatmull.h"
#include "engine/gui/GUIWindowDrawerRotation.h"
#include "engine/gui/GUIWindowDrawerRotationCatmull.h"

#include <vector>

namespace Lanthorn {

GUIWindowDrawer::GUIWindowDrawer() = default;

GUIWindowDrawer::GUIWindowDrawer(XMLNode& node)
{
    readGUINumber(node, L"ROTATION", m_rotation);
    if (const XMLAttribute* color = node.getAttribute(L"COLOR"))
        m_color = D3DXCOLOR(DWORD(color->getHex()));
    readRotationCenter(node);
}

void GUIWindowDrawer::readRotationCenter(const XMLNode& node)
{
    const std::wstring key = L"ROT_CENTER_REL";
    std::vector<float> numbers;
    if (!readGUINumbers(node, key, numbers))
        return;
    D3DXVECTOR2 center(numbers[0], numbers.size() > 1 ? numbers[1] : numbers[0]);
    if (numbers.size() >= 3) {
        const float divisorY = numbers.size() >= 4 ? numbers[3] : numbers[2];
        divideGUIValue(node, key, center.x, numbers[2], center.x);
        divideGUIValue(node, key, center.y, divisorY, center.y);
    }
    m_rotationCenter = center;
}

GUIWindowDrawer* GUIWindowDrawer::create(XMLNode& node)
{
    const XMLAttribute* typeAttribute = node.getAttribute(L"TYPE");
    const std::wstring type = typeAttribute ? typeAttribute->getValue() : std::wstring();
    if (type == L"ROTATION")
        return new GUIWindowDrawerRotation(node);
    if (type == L"ROTATION_CATMULL")
        return new GUIWindowDrawerRotationCatmull(node);
    if (type == L"COLOR")
        return new GUIWindowDrawerColor(node);
    if (type == L"COLOR_CATMULL")
        return new GUIWindowDrawerColorCatmull(node);
    return new GUIWindowDrawer(node);
}

GUIWindowDrawer* GUIWindowDrawer::clone() const
{
    return new GUIWindowDrawer(*this);
}

void GUIWindowDrawer::update(const float&) {}

void GUIWindowDrawer::getColor(D3DXCOLOR& out) const
{
    out = m_color;
}

} // namespace Lanthorn
