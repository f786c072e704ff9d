#pragma once
// Bitmap fonts: text drawn as textured quads cut from glyph pages.
//
// `BitmapFontData` holds the glyphs of one bitmap font (the pages in a texture manager of its
// own and one `BitmapFontLetter` per glyph, found through a direct table over the 16-bit
// character codes). A `BitmapFont` is a font of the font file (BITMAPFONT element) that draws
// with such data. `BitmapFontInterface` is the font manager's second font interface: it reads
// the BITMAPFONT_DATA and BITMAPFONT elements of "data\font.fnt" and lays out and draws every
// text the manager routes to a bitmap font (`BitmapFontText`, one `GlyphPlacement` per glyph).
// Labels and the game's screens reach it through the font manager (engine/graphics/FontManager.h).
//
// [SECTION] Glyph data
// [SECTION] Bitmap font
// [SECTION] Laid-out text
// [SECTION] Interface

#include "engine/core/NamedObject.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/FontDrawInterface.h"
#include "engine/graphics/FontText.h"
#include "engine/graphics/TextureManager.h"
#include "platform/AtomicFile.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {

class BaseSprite;
class BitmapFontInterface;
class Texture2D;
class XMLNode;

// [SECTION] Glyph data

// One glyph of a bitmap font: its cell on a page and its spacing (GDI's ABC widths: the space
// before the ink, the ink's width, the space after it).
struct BitmapFontLetter {
    Texture2D* texture = nullptr;  // the page (borrowed from the data's texture manager)
    RECT cell{0, 0, 0, 0};
    float width = 0.0f;            // cell width
    float height = 0.0f;           // cell height
    float A = 0.0f;
    float B = 0.0f;
    float C = 0.0f;
};

// The glyphs of one bitmap font, read from a BITMAPFONT_DATA element (pages from a texture
// list, one rectangle per letter). Bitmap fonts hold references to it; the bitmap-font
// interface keeps the data read from the font file.
class BitmapFontData : public NamedObject {
public:
    // Codes 0..GLYPH_INDEX_SIZE-1 have a table entry; higher codes have no letter.
    static constexpr unsigned GLYPH_INDEX_SIZE = 65535;

    // Empty, invalid data of that name (for code and tests).
    explicit BitmapFontData(const std::wstring& name);
    // Reads a BITMAPFONT_DATA element; broken letters are logged (naming `fileName`) and
    // skipped. The data is valid afterwards.
    BitmapFontData(XMLNode& node, const std::wstring& fileName);
    BitmapFontData(const BitmapFontData&) = delete;
    BitmapFontData& operator=(const BitmapFontData&) = delete;
    ~BitmapFontData() override;

    // The letter of a character code: its own, the first letter when the code has none of its
    // own, null when the code lies beyond the table or there are no letters.
    const BitmapFontLetter* findLetter(unsigned code) const
    {
        if (code >= GLYPH_INDEX_SIZE)
            return nullptr;
        const std::uint32_t index = m_glyphIndex[code];
        return index < m_letters.size() ? &m_letters[index] : nullptr;
    }
    // Appends a letter and makes it the letter of `code`; false (nothing added) for a code
    // beyond the table.
    bool addLetter(unsigned code, const BitmapFontLetter& letter);

    bool isValid() const { return m_valid; }
    void setValid(bool valid) { m_valid = valid; }
    const std::vector<BitmapFontLetter>& getLetters() const { return m_letters; }
    TextureManager& getTextures() { return m_textures; }
    // 1 / the pixel height the letters were drawn at.
    float getInverseReferenceHeight() const { return m_inverseReferenceHeight; }
    // Sets 1 / height; heights that are not positive and finite keep the current value.
    bool setReferenceHeight(float height);
    // How far a glyph's cell reaches beyond its ink (left, top, right, bottom).
    const float* getOffsets() const { return m_offsets; }
    void setOffsets(float left, float top, float right, float bottom);

private:
    void readLetter(XMLNode& node, const std::wstring& defaultTexture, const std::wstring& fileName);

    bool m_valid = false;
    std::vector<BitmapFontLetter> m_letters;
    std::vector<std::uint32_t> m_glyphIndex;  // one entry per code; 0 = the first letter
    TextureManager m_textures;
    float m_inverseReferenceHeight = 1.0f;
    float m_offsets[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// [SECTION] Bitmap font

// One character's cell while glyph pages are generated.
struct GlyphCell {
    RECT cell{0, 0, 0, 0};
    float A = 0.0f;
    float B = 0.0f;
    float C = 0.0f;
    bool inFont = false;
    bool wanted = false;
    int page = 0;
};

// A font that draws with glyph data: the BITMAPFONT element names the data (BITMAPFONT_DATA,
// else the data named like its face). Its height scales the glyphs against the height they
// were drawn at.
class BitmapFont : public Font {
public:
    // Reads a BITMAPFONT element; the data is looked up in `fonts` (one reference kept).
    BitmapFont(XMLNode& node, BitmapFontInterface& fonts);
    // A font of that name drawing with `data` (may be null; a reference is kept).
    BitmapFont(const std::wstring& name, BitmapFontData* data);
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;
    // Drops the glyph data.
    ~BitmapFont() override;

    // Marks the font created and computes the scaled height; a generating font then builds
    // its glyph pages from its own settings. True when it has glyph data.
    bool create() override;
    // Clears the created flag (a generating font also drops its data).
    void releaseFont() override;
    // Glyph data survives device losses.
    void onLostDevice() override {}
    // A generating font builds its pages again when it scales with the screen or its data
    // is invalid; other fonts keep their data.
    void onResetDevice() override;
    // Stores the height and recomputes the scaled height (the glyphs are then scaled).
    void setHeight(const int& height) override;

    // The glyph data, or null. Borrowed.
    BitmapFontData* getData() const { return m_data; }
    // Replaces the glyph data (references are taken and dropped).
    void setData(BitmapFontData* data);
    // Whether the font file asked for generated glyph data (CREATE_BITMAP_FONT_DATA).
    bool isGenerating() const { return m_generate; }
    // The CREATE_PARAMS element (empty when the file had none).
    const XMLNode* getCreateParams() const { return m_createParams.get(); }
    float getScaledHeight() const { return m_scaledHeight; }
    // Trunc(scaled height) for a generating font, else the font's height.
    float getHeight(const bool& scaled) const override;

    // The automatic page size for cells of `totalWidth` pixels side by side, each
    // `cellHeight` high: powers of two, at most 1024 (1 x 1 for no cells).
    static void automaticPageSize(double totalWidth, int cellHeight, unsigned& width, unsigned& height);
    // Marks the codes a CREATE_PARAMS element wants: its RANGE children in order, then the
    // default set (always without RANGE children, with them when DEFAULT_RANGES is
    // non-zero): 32..128, a few accented letters and signs, the active keyboard layout's
    // characters and `textCharacters` (the characters of the loaded texts). `wanted`
    // receives one flag per code.
    static void markWantedCodes(const XMLNode& params, const std::vector<char16_t>& textCharacters,
                                std::vector<char>& wanted);
    // Whether a CREATE_PARAMS element asks for the default set.
    static bool wantsDefaultSet(const XMLNode& params);

private:
    void computeScaledHeight();
    void buildFontData();

    BitmapFontData* m_data = nullptr;
    float m_scaledHeight = 0.0f;
    bool m_generate = false;
    std::unique_ptr<XMLNode> m_createParams;
};

// [SECTION] Laid-out text

// Writes a glyph page (or any 2D texture's level 0) as a PNG file through the atomic writer;
// false (with a log line, and the reason in `error` when given) when it cannot be read or
// written.
bool saveTextureAsPng(Texture2D& texture, const std::string& path, Platform::WriteError* error = nullptr);

// One glyph placed on screen: the letter, the part of its cell to draw and where.
struct GlyphPlacement {
    const BitmapFontLetter* letter = nullptr;
    float srcLeft = 0.0f, srcRight = 0.0f, srcTop = 0.0f, srcBottom = 0.0f;
    float quadLeft = 0.0f, quadRight = 0.0f, quadTop = 0.0f, quadBottom = 0.0f;
    float leftOverhang = 0.0f;  // min(A, 0), scaled
    float inkExtent = 0.0f;     // max(A, 0) + B + max(C, 0), scaled
    float advance = 0.0f;       // A + B + C, scaled
    D3DCOLOR colour = 0xFFFFFFFF;
    int colourMode = 0;         // 0 style foreground, 1 own colour, 2 own x foreground

    GlyphPlacement() = default;
    // The placement of a letter (or none: all numbers 0) at glyph scale `scale`; the source is
    // the letter's cell, the quad is zero.
    GlyphPlacement(const BitmapFontLetter* letter_, const float& scale);
};

// One output line: its width and its glyphs.
struct BitmapTextLine {
    float width = 0.0f;
    std::vector<GlyphPlacement> placements;
};

// A text in a bitmap font, laid out into lines of glyph placements (word wrap, alignment,
// clipping and measuring by the text-format flags). The bitmap-font interface builds one per
// draw call.
class BitmapFontText : public FontText {
public:
    // An empty text in that font and style, scale not set (-1).
    BitmapFontText(Font* font, const FontStyle& style) : FontText(font, style) {}
    BitmapFontText(const BitmapFontText& other) = default;
    FontText* clone() const override;
    // Lays the text out into `lines` (and with DT_CALCRECT measures it into `measured`).
    void layout() override;

    float scale = -1.0f;  // multiplies the glyph scale when >= 0
    std::vector<BitmapTextLine> lines;
};

// [SECTION] Interface

// The font manager's interface for bitmap fonts: keeps the glyph data and the bitmap fonts of
// the font file and lays out and draws their texts.
class BitmapFontInterface : public FontDrawInterface {
public:
    BitmapFontInterface() = default;
    // Releases every font and every glyph data.
    ~BitmapFontInterface() override;

    // Releases every font, then every glyph data.
    void clear() override;
    // Reads every BITMAPFONT_DATA element, then every BITMAPFONT element (so a font may name
    // data defined after it). Names already taken are logged and dropped.
    void load(XMLNode& root, const std::wstring& fileName) override;
    void drawText(Font* font, const std::wstring& text, RECT& rect, unsigned flags,
                  const FontStyle* style) override;
    void drawTextByFontName(const std::wstring& fontName, const std::wstring& text, RECT& rect, unsigned flags,
                            const FontStyle* style) override;
    void drawTextByFontAndStyleName(const std::wstring& fontName, const std::wstring& text, RECT& rect,
                                    unsigned flags, const std::wstring& styleName) override;
    // Draws a laid-out bitmap text (other texts are ignored) through the font manager's text
    // sprite, or the device's D3DX sprite when there is none; a batch is opened when none runs.
    void drawFontText(FontText& text) override;
    // The font is a bitmap font.
    bool isOwnFont(Font* font) const override;
    // The text is a laid-out bitmap text.
    bool isOwnText(FontText* text) const override;
    // Registers a bitmap font (created at once when the interface is).
    bool addFont(Font* font) override;

    // Keeps the data (one reference): false for null, data already kept or a name taken.
    bool addFontData(BitmapFontData* data);
    // The first data of that name, or null. Borrowed.
    BitmapFontData* findFontData(const std::wstring& name) const;

    // Draws a laid-out text through `sprite` (for callers holding their own sprite).
    static void drawLaidOutText(const BitmapFontText& text, BaseSprite& sprite);

private:
    std::vector<BitmapFontData*> m_fontData;
};

} // namespace Lanthorn
