// Fonts (see the header).

#include "engine/graphics/Font.h"

#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/FontResourceHandle.h"
#include "engine/graphics/FontStyle.h"

#include <cmath>

namespace Lanthorn {

// An absent attribute leaves its member at the class default. SIZE goes into m_weight; the font's
// dimensions come from HEIGHT and WIDTH.
Font::Font(XMLNode& node) : NamedObject(node)
{
    if (const XMLAttribute* value = node.getAttribute(L"FONT_NAME"))
        m_faceName = value->getValue();
    if (const XMLAttribute* value = node.getAttribute(L"HEIGHT"))
        m_height = value->getInt();
    if (const XMLAttribute* value = node.getAttribute(L"WIDTH"))
        m_width = value->getInt();
    if (const XMLAttribute* value = node.getAttribute(L"SIZE"))
        m_weight = value->getInt();
    if (const XMLAttribute* value = node.getAttribute(L"ITALIC"))
        m_italic = value->getBool();
    if (const XMLAttribute* value = node.getAttribute(L"SCALE_WITH_SCREEN"))
        m_scaleWithScreen = value->getBool();
    connectToDevice();
    const XMLAttribute* resourceName = node.getAttribute(L"USE_FONT_RESOURCE");
    // The face name is the fallback key, so FONT_NAME has to be read before this lookup. The
    // reference taken on a hit is the one the destructor gives back.
    m_fontResource =
        FontManager::getInstance()->findFontResource(resourceName ? resourceName->getValue() : m_faceName);
    if (m_fontResource)
        m_fontResource->addRef();
}

Font::Font(const std::wstring& name) : NamedObject(name)
{
    connectToDevice();
}

Font::Font(const Font& other)
    : NamedObject(other),
      m_faceName(other.m_faceName),
      m_height(other.m_height),
      m_width(other.m_width),
      m_italic(other.m_italic),
      m_weight(other.m_weight),
      m_created(other.m_created),
      m_scaleWithScreen(other.m_scaleWithScreen),
      m_fontResource(other.m_fontResource)
{
    // Copies share one font resource, and each destructor releases it, so the copy needs its own
    // reference.
    if (m_fontResource)
        m_fontResource->addRef();
    // The signal connections are bound to the object's address, so a copy has to connect itself.
    connectToDevice();
}

Font::~Font()
{
    if (m_fontResource)
        m_fontResource->release();
}

void Font::connectToDevice()
{
    D3DInterface* device = D3DInterface::getInstance();
    device->deviceLost.connect(this, &Font::onLostDevice);
    device->deviceReset.connect(this, &Font::onResetDevice);
}

// Nothing needs refreshing after a device change, because the scaled sizes are computed from the
// current screen size on each call.
void Font::onLostDevice() {}

void Font::onResetDevice() {}

void Font::preloadText(const std::wstring&) {}

void Font::screenSize(int& width, int& height)
{
    const D3DInterface* device = D3DInterface::getInstance();
    width = device->getWidth();
    height = device->getHeight();
    // If either dimension is unusable both are replaced, which makes the two scale factors below
    // exactly 1.
    if (width <= 0 || height <= 0) {
        width = 1024;
        height = 768;
    }
}

float Font::getHeight(const bool& scaled) const
{
    if (!scaled || !m_scaleWithScreen)
        return float(m_height);
    int width = 0;
    int height = 0;
    screenSize(width, height);
    // The division is done in double, as integers would lose the fraction: a height of 20 on a
    // 1080 pixel high screen gives 1.40625 * 20 = 28.125 before truncToPixels.
    return float(truncToPixels(double(height) / 768.0 * m_height));
}

int Font::getScaledWidth() const
{
    if (!m_scaleWithScreen)
        return m_width;
    int width = 0;
    int height = 0;
    screenSize(width, height);
    // Width scales apart from height: at 1920 x 1080 the factor here is 1.875, against 1.40625 for
    // the height.
    return truncToPixels(double(width) / 1024.0 * m_width);
}

} // namespace Lanthorn
