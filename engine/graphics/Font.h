#pragma once
// Fonts: the named fonts that every text on screen is drawn with.
//
// `Font` is the base of the two font kinds: system fonts (`D3DXFont`,
// engine/graphics/D3DXFont.h) rendered from font files through FreeType, and bitmap fonts
// built from glyph pages. A font is defined by a D3DXFONT (or BITMAPFONT) element of the font
// file; the font manager (engine/graphics/FontManager.h) keeps every font in the interface of
// its kind and routes draw calls to it. Heights are given for a 768-pixel-high screen and
// widths for a 1024-pixel-wide one; a font that scales with the screen is built at
// trunc(screen height / 768 x height) and rebuilt after every device reset.

#include "engine/core/NamedObject.h"
#include "engine/core/Signals.h"

#include <string>

namespace Lanthorn {

class FontResourceHandle;
class XMLNode;

// See the file comment.
class Font : public NamedObject {
public:
    // Emitted after each creation of the font's device resources.
    signal1<Font&> fontCreated;

    // Reads the font keys of a definition element (NAME, FONT_NAME, HEIGHT, WIDTH, SIZE,
    // ITALIC, SCALE_WITH_SCREEN, USE_FONT_RESOURCE) over the defaults ("Arial", 15, 0, 400, no,
    // yes), connects to the device signals and takes a reference on its font resource: the one
    // named by USE_FONT_RESOURCE or, without that key, the one named like the face.
    explicit Font(XMLNode& node);
    // A font with the defaults and that name (for code and tests).
    explicit Font(const std::wstring& name);
    // Copies every setting and both flags, takes a reference on the same font resource and
    // connects to the device signals.
    Font(const Font& other);
    Font& operator=(const Font&) = delete;
    // Drops the font resource reference.
    ~Font() override;

    // Builds the device resources; does nothing while created. True when the font can draw.
    virtual bool create() = 0;
    // Frees them and clears the created flag. (Named apart from `release`, which drops a
    // reference.)
    virtual void releaseFont() = 0;
    // The device is about to be reset.
    virtual void onLostDevice();
    // The device was reset.
    virtual void onResetDevice();
    // With `scaled` and scale-with-screen: trunc(screen height / 768 x height); otherwise the
    // height.
    virtual float getHeight(const bool& scaled) const;
    // The GDI weight (400 normal, 700 bold).
    virtual int getWeight() const { return m_weight; }
    // Setters: store the value (system fonts then rebuild when created).
    virtual void setFaceName(const std::wstring& faceName) { m_faceName = faceName; }
    virtual void setHeight(const int& height) { m_height = height; }
    virtual void setWeight(const int& weight) { m_weight = weight; }
    // Prepares the glyphs of the text (system fonts); nothing here.
    virtual void preloadText(const std::wstring& text);

    const std::wstring& getFaceName() const { return m_faceName; }
    // The stored height (for a 768-pixel-high screen when the font scales).
    int getStoredHeight() const { return m_height; }
    // The stored width (for a 1024-pixel-wide screen when the font scales); 0 = natural.
    int getWidth() const { return m_width; }
    // The width at the current screen size, as `getHeight` does for the height.
    int getScaledWidth() const;
    bool isItalic() const { return m_italic; }
    bool isCreated() const { return m_created; }
    bool isScaledWithScreen() const { return m_scaleWithScreen; }
    void setScaledWithScreen(bool scale) { m_scaleWithScreen = scale; }
    // The font resource the font keeps alive, or null.
    FontResourceHandle* getFontResource() const { return m_fontResource; }

protected:
    // The screen size used for scaling (the display mode; 768 x 1024 while there is none).
    static void screenSize(int& width, int& height);

    std::wstring m_faceName = L"Arial";
    int m_height = 15;
    int m_width = 0;
    bool m_italic = false;
    int m_weight = 400;
    bool m_created = false;
    bool m_scaleWithScreen = true;
    FontResourceHandle* m_fontResource = nullptr;

private:
    void connectToDevice();
};

} // namespace Lanthorn
