#pragma once
// The interface of the system fonts: registers `D3DXFont`s by name and draws text with them.
//
// The font manager (engine/graphics/FontManager.h) holds it as its first interface and
// routes every call for a system font here; it reads the D3DXFONT elements of the font file.
// Text is drawn through the device's D3DX sprite or the caller's sprite batch (see
// `D3DXFont::draw`).

#include "engine/graphics/FontDrawInterface.h"

namespace Lanthorn {

class D3DXFont;

// See the file comment.
class D3DXFontInterface : public FontDrawInterface {
public:
    // For each D3DXFONT element: a system font (not yet created) that is added and whose
    // creation reference is dropped. A name that is taken is logged and the font dropped.
    void load(XMLNode& root, const std::wstring& fileName) override;
    void drawText(Font* font, const std::wstring& text, RECT& rect, unsigned flags,
                  const FontStyle* style) override;
    void drawTextByFontName(const std::wstring& fontName, const std::wstring& text, RECT& rect, unsigned flags,
                            const FontStyle* style) override;
    void drawTextByFontAndStyleName(const std::wstring& fontName, const std::wstring& text, RECT& rect,
                                    unsigned flags, const std::wstring& styleName) override;
    // The font is a system font.
    bool isOwnFont(Font* font) const override;
    // Also creates the font when the interface was created already.
    bool addFont(Font* font) override;

private:
    void draw(D3DXFont* font, const std::wstring& text, RECT& rect, unsigned flags, const FontStyle* style,
              bool interruptTextSprite);
};

} // namespace Lanthorn
