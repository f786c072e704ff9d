#pragma once
// System fonts: fonts rendered from font files (through FreeType) and drawn as text quads
// through the device's D3DX sprite or into the caller's running sprite batch.
//
// A D3DXFONT element of the font file makes one; the system-font interface
// (engine/graphics/D3DXFontInterface.h) keeps them and draws with them. Creation builds the
// font object (engine/graphics/D3DXFontStandIn.h) at the screen-scaled size; when the face
// name is unknown it tries "Arial" (which stands for the shipped default face), and when that
// fails too the font is marked as failed and draws nothing.

#include "engine/graphics/D3DXFontStandIn.h"
#include "engine/graphics/Font.h"

#include <memory>
#include <string>

namespace Lanthorn {

class BaseSprite;
class FontStyle;

// See the file comment.
class D3DXFont : public Font {
public:
    // Reads a D3DXFONT element (see `Font`); no font object yet.
    explicit D3DXFont(XMLNode& node);
    // A font with the defaults and that name.
    explicit D3DXFont(const std::wstring& name);
    // Copies the settings (the copy builds its own font object when created).
    D3DXFont(const D3DXFont& other);
    // Releases the font object.
    ~D3DXFont() override;

    // Builds the font object at the scaled height and width (see the file comment), sets the
    // created flag and emits `fontCreated`; does nothing while created. True when the font
    // has a font object.
    bool create() override;
    // Releases the font object and clears the created flag.
    void releaseFont() override;
    void onLostDevice() override;
    // Resets the font object; a font that scales with the screen is rebuilt at the new size.
    void onResetDevice() override;
    // The setters rebuild a created font.
    void setFaceName(const std::wstring& faceName) override;
    void setHeight(const int& height) override;
    void setWeight(const int& weight) override;
    // Renders the glyphs of the text into the font's glyph cache.
    void preloadText(const std::wstring& text) override;

    // Draws the text into the rectangle with the flags in the style: halo copies, then the
    // foreground. With DT_CALCRECT only measures into the rectangle. Nothing happens without a
    // font object. `textSprite` is the sprite the caller draws with: when it is another sprite
    // than the device's D3DX sprite and inside a batch, the glyph quads join that batch (in
    // target pixels, after what it queued so far). Otherwise they go through the device's D3DX
    // sprite with the identity transform, in a batch with alpha blending opened when none runs.
    void draw(const std::wstring& text, RECT& rect, unsigned flags, const FontStyle& style,
              BaseSprite* textSprite);

    // The font object, or null.
    ID3DXFont* getD3DXFont() const { return m_font.get(); }
    // True when both creation attempts failed.
    bool hasCreationFailed() const { return m_creationFailed; }

private:
    void rebuild();
    // Draws the halo copies and the foreground through the plain drawer or, when given, into
    // the batch.
    void drawCopies(ID3DXSprite* plain, BaseSprite* batch, const std::wstring& text, RECT& rect, unsigned flags,
                    const FontStyle& style);
    void drawOnce(ID3DXSprite* plain, BaseSprite* batch, const std::wstring& text, RECT& rect, unsigned flags,
                  D3DCOLOR colour);

    bool m_creationFailed = false;
    std::unique_ptr<ID3DXFont> m_font;
};

} // namespace Lanthorn
