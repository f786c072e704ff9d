#pragma once
// The registry and drawer of one font kind.
//
// `FontDrawInterface` keeps the fonts of its kind by name (one reference each; the first font
// of a name stays) and draws text with them; the font manager (engine/graphics/FontManager.h)
// holds one interface per kind and routes each call to the interface that owns the font.
// Fonts added after `createFonts` are created at once. The system fonts' interface is
// `D3DXFontInterface` (engine/graphics/D3DXFontInterface.h).

#include "engine/core/Signals.h"
#include "platform/WinTypes.h"

#include <string>
#include <unordered_map>

namespace Lanthorn {

class Font;
class FontStyle;
class FontText;
class XMLNode;

// See the file comment.
class FontDrawInterface : public has_slots {
public:
    // An empty registry, connected to the device signals.
    FontDrawInterface();
    // Releases every font.
    ~FontDrawInterface() override;
    FontDrawInterface(const FontDrawInterface&) = delete;
    FontDrawInterface& operator=(const FontDrawInterface&) = delete;

    // Releases every registered font and empties the registry.
    virtual void clear();
    // Reads this kind's elements of the font file; `fileName` names it in log lines.
    virtual void load(XMLNode& root, const std::wstring& fileName) = 0;
    // Creates every registered font, then marks the interface as created.
    virtual void createFonts();
    // Draws a prepared text with its font, text, rectangle, flags and style.
    virtual void drawFontText(FontText& text);
    // Draws (or with DT_CALCRECT measures into `rect`) a text in the font and style.
    virtual void drawText(Font* font, const std::wstring& text, RECT& rect, unsigned flags,
                          const FontStyle* style) = 0;
    // The same with the font found by name here.
    virtual void drawTextByFontName(const std::wstring& fontName, const std::wstring& text, RECT& rect,
                                    unsigned flags, const FontStyle* style) = 0;
    // The same with the style found by name in the font manager; nothing is drawn when the
    // style or the font is unknown.
    virtual void drawTextByFontAndStyleName(const std::wstring& fontName, const std::wstring& text, RECT& rect,
                                            unsigned flags, const std::wstring& styleName) = 0;
    // Prepares the glyphs of the text in the named font.
    virtual void preloadText(const std::wstring& fontName, const std::wstring& text);
    // Whether the font is of this interface's kind (here: any font).
    virtual bool isOwnFont(Font* font) const;
    // Whether the text's font is of this interface's kind.
    virtual bool isOwnText(FontText* text) const;
    // Whether a font of that name is registered.
    virtual bool hasFont(const std::wstring& name) const;
    // Device signals; nothing to do here.
    virtual void onLostDevice() {}
    virtual void onResetDevice() {}
    // Registers the font (taking a reference): false for null, a font of another kind or a
    // name already taken.
    virtual bool addFont(Font* font);
    // Releases the font registered under that font's name: false for null or an unknown name.
    virtual bool removeFont(Font* font);

    // The font of that name, or null. Borrowed.
    Font* getFont(const std::wstring& name) const;
    // Whether `createFonts` ran.
    bool isCreated() const { return m_created; }

protected:
    std::unordered_map<std::wstring, Font*> m_fonts;
    bool m_created = false;
};

} // namespace Lanthorn
