#pragma once
// The process-wide font manager: text styles, font resources and the fonts of every kind.
//
// All text on screen is drawn through it: the GUI labels, the game's screens and the bitmap
// font builder call `drawText` (or draw by font and style name) with a rectangle and
// text-format flags (platform/TextFormatFlags.h). It reads the font file "data\font.fnt":
// FONTSTYLE elements become the styles, FONT_RESOURCE elements register font files from the
// data, D3DXFONT elements become system fonts, BITMAPFONT_DATA and BITMAPFONT elements bitmap
// fonts. Each font kind has an interface
// (engine/graphics/FontDrawInterface.h); the manager asks them from the last to the first and
// hands each call to the first that owns the font. The engine builds the manager in its
// constructor (`getInstance`) and calls `createFonts` once the device exists; the game loads
// the font file after the texts.
//
// [SECTION] Loading
// [SECTION] Lookup
// [SECTION] Drawing

#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/D3DXFontInterface.h"
#include "platform/TextFormatFlags.h"
#include "platform/WinTypes.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Lanthorn {

class BaseSprite;
class Font;
class FontResourceHandle;
class FontStyle;
class XMLNode;

// See the file comment.
class FontManager {
public:
    // The sprite through which the caller's own quads are being drawn (set by the GUI before
    // it draws text); system-font text pauses that sprite's batch so that earlier quads stay
    // below the text. Set to the device's D3DX sprite when the manager is built.
    static BaseSprite* textSprite;

    // The one font manager, built on first use.
    static FontManager* getInstance();
    // Releases everything (see `clear`).
    ~FontManager();
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    // [SECTION] Loading

    // Reads a font file's tree: all FONTSTYLE elements, then all FONT_RESOURCE, then all
    // D3DXFONT, whatever their order. The first definition of a name wins; later ones are
    // logged and dropped. `fileName` names the file in log lines.
    void load(XMLNode& root, const std::wstring& fileName = L"data\\font.fnt");
    // Reads the font file of that name and loads it; false (with a log line) when it cannot be
    // read.
    bool loadFile(const std::wstring& fileName);
    // Creates the fonts of every interface (system fonts first); fonts added later are
    // created as they are added. Called once by engine initialisation.
    void createFonts();
    // Releases every font, resource and style (fonts from the last interface to the first).
    // The manager can load again afterwards; the interfaces stay created.
    void clear();

    // [SECTION] Lookup

    // The font of that name (bitmap fonts before system fonts), or null. Borrowed.
    Font* getFont(const std::wstring& name) const;
    // The style of that name, or null. Borrowed.
    FontStyle* getFontStyle(const std::wstring& name) const;
    // Adds a style (taking a reference): false for null or a name already taken.
    bool addFontStyle(FontStyle* style);
    // Keeps a font resource (taking a reference): false for null, a resource already kept or
    // a name already taken.
    bool addFontResource(FontResourceHandle* resource);
    // The first font resource of that name, or null. Borrowed.
    FontResourceHandle* findFontResource(const std::wstring& name) const;
    // The system fonts' interface.
    D3DXFontInterface& getD3DXFontInterface() { return m_d3dxFontInterface; }
    // The bitmap fonts' interface (asked before the system fonts').
    BitmapFontInterface& getBitmapFontInterface() { return m_bitmapFontInterface; }

    // [SECTION] Drawing

    // Draws the text in the font and style into the rectangle (with DT_CALCRECT: measures it
    // into the rectangle), through the interface that owns the font; nothing happens when
    // none does.
    void drawText(Font* font, const std::wstring& text, RECT& rect, unsigned flags, const FontStyle* style);
    // The same with the font found by name.
    void drawTextByFontName(const std::wstring& fontName, const std::wstring& text, RECT& rect, unsigned flags,
                            const FontStyle* style);
    // The same with the font and the style found by name; nothing is drawn when either is
    // unknown.
    void drawTextByFontAndStyleName(const std::wstring& fontName, const std::wstring& text, RECT& rect,
                                    unsigned flags, const std::wstring& styleName);
    // Renders the glyphs of the text in the named font ahead of drawing.
    void preloadText(const std::wstring& fontName, const std::wstring& text);

private:
    FontManager();
    void loadStyles(XMLNode& root, const std::wstring& fileName);
    void loadResources(XMLNode& root, const std::wstring& fileName);

    D3DXFontInterface m_d3dxFontInterface;
    BitmapFontInterface m_bitmapFontInterface;
    std::unordered_map<std::wstring, FontStyle*> m_styles;
    std::vector<FontDrawInterface*> m_interfaces;  // system fonts first
    std::vector<FontResourceHandle*> m_fontResources;
};

} // namespace Lanthorn
