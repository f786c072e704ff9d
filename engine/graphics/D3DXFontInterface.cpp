// The system fonts' interface (see the header).

#include "engine/graphics/D3DXFontInterface.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/D3DXFont.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/FontStyle.h"

namespace Lanthorn {

void D3DXFontInterface::load(XMLNode& root, const std::wstring& fileName)
{
    const unsigned count = root.getChildCount(L"D3DXFONT");
    for (unsigned i = 0; i < count; ++i) {
        XMLNode* node = root.getChild(L"D3DXFONT", int(i));
        if (!node)
            continue;
        // A duplicate is marked as well, since the mark comes before addFont() can refuse it.
        node->markRead();
        auto* font = new D3DXFont(*node);
        if (!addFont(font))
            logDataError(fileName, node->getLine(), L"D3DXFONT \"" + font->getName() + L"\" is defined twice; the first is kept");
        // Ends this loop's own hold on the font whether or not it was added, so the log line above
        // has to read the name first.
        font->release();
    }
}

bool D3DXFontInterface::isOwnFont(Font* font) const
{
    // The cast of a null pointer is null, so a null font gives false.
    return dynamic_cast<D3DXFont*>(font) != nullptr;
}

bool D3DXFontInterface::addFont(Font* font)
{
    // The base class refuses a taken name first, so a duplicate is not created.
    if (!FontDrawInterface::addFont(font))
        return false;
    // This is the interface's flag, not the font's. The result of create() is not looked at: a
    // font that fails still counts as added.
    if (m_created)
        font->create();
    return true;
}

void D3DXFontInterface::draw(D3DXFont* font, const std::wstring& text, RECT& rect, unsigned flags,
                             const FontStyle* style, bool interruptTextSprite)
{
    if (!font)
        return;
    static const FontStyle plain;
    // Passing the text sprite lets the glyphs join its running batch; null sends them to the
    // device's D3DX sprite.
    font->draw(text, rect, flags, style ? *style : plain, interruptTextSprite ? FontManager::textSprite : nullptr);
}

void D3DXFontInterface::drawText(Font* font, const std::wstring& text, RECT& rect, unsigned flags,
                                 const FontStyle* style)
{
    // A font of another type becomes null in the cast, and draw() then does nothing.
    draw(dynamic_cast<D3DXFont*>(font), text, rect, flags, style, true);
}

void D3DXFontInterface::drawTextByFontName(const std::wstring& fontName, const std::wstring& text, RECT& rect,
                                           unsigned flags, const FontStyle* style)
{
    draw(dynamic_cast<D3DXFont*>(getFont(fontName)), text, rect, flags, style, false);
}

void D3DXFontInterface::drawTextByFontAndStyleName(const std::wstring& fontName, const std::wstring& text,
                                                   RECT& rect, unsigned flags, const std::wstring& styleName)
{
    const FontStyle* style = FontManager::getInstance()->getFontStyle(styleName);
    // An unknown style name draws nothing, unlike a null style pointer, which gets the default
    // style.
    if (!style)
        return;
    drawTextByFontName(fontName, text, rect, flags, style);
}

} // namespace Lanthorn
