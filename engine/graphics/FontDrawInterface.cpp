// Font registries by kind (see the header).

#include "engine/graphics/FontDrawInterface.h"

#include "engine/devices/D3DInterface.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/FontText.h"
#include "platform/TextFormatFlags.h"

#include <vector>

namespace Lanthorn {

// Keeps the fonts of one kind in a name-to-font map that owns one reference per entry, and offers
// the lookup, creation and default text calls that the concrete kinds build on. Adding takes a
// reference; removing or clearing gives it back. Creation walks a referenced copy of the map, and
// the drawing itself is left to the pure virtual `drawText`.
FontDrawInterface::FontDrawInterface()
{
    D3DInterface* device = D3DInterface::getInstance();
    device->deviceLost.connect(this, &FontDrawInterface::onLostDevice);
    device->deviceReset.connect(this, &FontDrawInterface::onResetDevice);
}

FontDrawInterface::~FontDrawInterface()
{
    // The qualified call names the version that runs: an override's part of the object is already
    // gone by now.
    FontDrawInterface::clear();
}

void FontDrawInterface::clear()
{
    std::unordered_map<std::wstring, Font*> fonts;
    // Emptied before the first release, so code reached from a font's destruction finds no stale
    // pointers here.
    fonts.swap(m_fonts);
    for (auto& entry : fonts)
        if (entry.second)
            entry.second->release();
}

void FontDrawInterface::createFonts()
{
    // A snapshot: a font's creation signal may add or remove fonts.
    std::vector<Font*> fonts;
    for (auto& entry : m_fonts)
        if (entry.second) {
            entry.second->addRef();
            fonts.push_back(entry.second);
        }
    for (Font* font : fonts) {
        font->create();
        font->release();
    }
    m_created = true;
}

void FontDrawInterface::drawFontText(FontText& text)
{
    // A copy, so measuring leaves the text's own target rectangle unchanged.
    RECT rect = text.target;
    drawText(text.getFont(), text.text, rect, text.flags, &text.style);
    if (text.flags & DT_CALCRECT)
        text.measured = rect;
}

void FontDrawInterface::preloadText(const std::wstring& fontName, const std::wstring& text)
{
    if (Font* font = getFont(fontName))
        font->preloadText(text);
}

bool FontDrawInterface::isOwnFont(Font* font) const
{
    return font != nullptr;
}

bool FontDrawInterface::isOwnText(FontText* text) const
{
    return text && isOwnFont(text->getFont());
}

bool FontDrawInterface::hasFont(const std::wstring& name) const
{
    return getFont(name) != nullptr;
}

bool FontDrawInterface::addFont(Font* font)
{
    if (!font || !isOwnFont(font) || hasFont(font->getName()))
        return false;
    font->addRef();
    m_fonts[font->getName()] = font;
    return true;
}

bool FontDrawInterface::removeFont(Font* font)
{
    if (!font)
        return false;
    auto found = m_fonts.find(font->getName());
    if (found == m_fonts.end())
        return false;
    // The name decides, so this may be another object than `font`. It is read before `erase`
    // invalidates the iterator.
    Font* registered = found->second;
    m_fonts.erase(found);
    if (registered)
        registered->release();
    return true;
}

Font* FontDrawInterface::getFont(const std::wstring& name) const
{
    auto found = m_fonts.find(name);
    return found == m_fonts.end() ? nullptr : found->second;
}

} // namespace Lanthorn
