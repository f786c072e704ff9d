#include "engine/gui/GUIWindowDrawer.h"

#include "engine/core/XMLNode.h"
#include "engine/gui/GUIValueReading.h"
#include "engine/gui/GUIWindowDrawerColor.h"
#include "engine/gui/GUIWindowDrawerColorCatmull.h"
#include "engine/gui/GUIWindowDrawerRotation.h"
#include "engine/gui/GUIWindowDrawerRotationCatmull.h"

#include <vector>

namespace Lanthorn {

GUIWindowDrawer::GUIWindowDrawer() = default;

GUIWindowDrawer::GUIWindowDrawer(XMLNode& node, const std::wstring& file, int line)
{
    readGuiFloat(node, L"ROTATION", m_rotation, file, line);
    if (const XMLAttribute* color = node.getAttribute(L"COLOR"))
        m_color = D3DXCOLOR(DWORD(color->getHex()));
    readRotationCenter(node, file, line);
}

void GUIWindowDrawer::readRotationCenter(XMLNode& node, const std::wstring& file, int line)
{
    const std::wstring key = L"ROT_CENTER_REL";
    std::vector<float> numbers;
    if (!readGuiNumbers(node, key, numbers, file, line))
        return;
    D3DXVECTOR2 center(numbers[0], numbers.size() > 1 ? numbers[1] : numbers[0]);
    if (numbers.size() == 3) {
        divideGuiValue(center.x, numbers[2], key, file, line);
        divideGuiValue(center.y, numbers[2], key, file, line);
    } else if (numbers.size() >= 4) {
        divideGuiValue(center.x, numbers[2], key, file, line);
        divideGuiValue(center.y, numbers[3], key, file, line);
    }
    m_rotationCenter = center;
}

GUIWindowDrawer* GUIWindowDrawer::create(XMLNode& node, const std::wstring& file, int line)
{
    const XMLAttribute* typeAttribute = node.getAttribute(L"TYPE");
    const std::wstring type = typeAttribute ? typeAttribute->getValue() : std::wstring();
    if (type == L"ROTATION")
        return new GUIWindowDrawerRotation(node, file, line);
    if (type == L"ROTATION_CATMULL")
        return new GUIWindowDrawerRotationCatmull(node, file, line);
    if (type == L"COLOR")
        return new GUIWindowDrawerColor(node, file, line);
    if (type == L"COLOR_CATMULL")
        return new GUIWindowDrawerColorCatmull(node, file, line);
    return new GUIWindowDrawer(node, file, line);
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
