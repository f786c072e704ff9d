#pragma once
// System-font text on our own device: FreeType glyphs in a glyph cache, laid out into a
// rectangle with the text-format flags and drawn as quads through the D3DX sprite (or queued
// in another sprite's running batch).
//
// `D3DXFontStandIn` offers what the system fonts (engine/graphics/D3DXFont.h) need of a D3DX
// font object: creation from a face name, height, width, weight and italic flag; `DrawText`
// into a rectangle with DT_* flags, returning the text's height (with DT_CALCRECT it only
// measures); `PreloadText`; and the lost/reset hooks. Glyphs are rendered anti-aliased by
// FreeType once and kept in 512 x 512 A8R8G8B8 pages (white, coverage in alpha), so the
// sprite's colour tints them.
//
// `FontFaceRegistry` is the process's list of font faces by family name: the font files
// registered from the data (font resources) and the fonts shipped in data\Fonts, looked up
// case-insensitively. Names of the usual Windows faces ("Arial", "Tahoma", ...) stand for
// DejaVu Sans. Weight 600 and above picks a bold face of the family and italic an oblique
// one; without such a face FreeType emboldens or slants the regular one.
//
// Layout rules (the same as the bitmap text's, so both kinds wrap alike): words end at tab,
// blank, line feed, carriage return, "-", "/" and "\" (the last three stay on their word;
// no space follows them); runs of blanks give one space; line feeds and carriage returns
// start new lines (CR LF counts once) unless DT_SINGLELINE; empty lines at the start and end
// are dropped. DT_WORDBREAK starts a new line before a word that does not fit; a word wider
// than the rectangle is never split. DT_RIGHT wins over DT_CENTER and DT_BOTTOM over
// DT_VCENTER. Without DT_NOCLIP, glyphs are cut at the rectangle. DT_CALCRECT sets the
// rectangle to the union of the line boxes (line width x line height, placed as they would
// be drawn); an empty text gives the rectangle's centre point.
//
// [SECTION] Font faces
// [SECTION] Layout records
// [SECTION] Font object

#include "platform/TextFormatFlags.h"
#include "platform/WinTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace Lanthorn {

class BaseSprite;
class D3DDevice;
class ID3DXSprite;
class DeviceTexture2D;

// [SECTION] Font faces

// The bytes of one font file, shared by the registration and every font object opened from
// it (FreeType reads a face's bytes for as long as the face lives).
using FontFileBytes = std::shared_ptr<const std::vector<unsigned char>>;

// One face that a font object can open: the file bytes and the face's index in it, plus the
// styles FreeType has to add because the family has no such face.
struct FontFaceChoice {
    FontFileBytes bytes;
    int faceIndex = 0;
    std::wstring familyName;
    bool emboldened = false;
    bool slanted = false;
};

// The process's font faces by family name: registered font files and the shipped fonts.
// Used by the font resources (engine/graphics/FontResourceHandle.h) and the font objects.
class FontFaceRegistry {
public:
    // The largest font file accepted (bigger files register nothing).
    static constexpr unsigned MAX_FONT_FILE_SIZE = 64u << 20;
    // The most faces taken from one file (a collection may hold several).
    static constexpr int MAX_FACES_PER_FILE = 64;

    // The registry, built on first use.
    static FontFaceRegistry& getInstance();
    ~FontFaceRegistry();
    FontFaceRegistry(const FontFaceRegistry&) = delete;
    FontFaceRegistry& operator=(const FontFaceRegistry&) = delete;

    // Registers every face of the font file held in the bytes (they are copied) under its
    // family name. Returns a registration id (0 when the bytes hold no face FreeType can
    // read) and the number of faces added in `faceCount`.
    unsigned addFontMemory(const unsigned char* bytes, unsigned size, unsigned& faceCount);
    // Removes a registration; fonts already opened from it keep working.
    void removeFontMemory(unsigned id);

    // Finds the face for a face name (case-insensitive; registered files first, then the
    // shipped fonts, then the stand-in for the usual Windows faces) with the weight and
    // italic flag. False when no family of that name exists.
    bool findFace(const std::wstring& faceName, unsigned weight, bool italic, FontFaceChoice& out);
    // True when a family of that name is known (same search as `findFace`).
    bool hasFamily(const std::wstring& faceName);

    // The FreeType library, shared by the font objects (it lives as long as the last of them).
    const std::shared_ptr<FT_LibraryRec_>& getLibrary() const { return m_library; }

private:
    struct Entry {
        unsigned id = 0;           // registration id; 0 for the shipped fonts
        std::wstring family;       // lower case
        bool bold = false;
        bool italic = false;
        int faceIndex = 0;
        FontFileBytes bytes;
    };

    FontFaceRegistry();
    unsigned addEntries(FontFileBytes bytes, unsigned id);
    void loadShippedFonts();
    bool findInEntries(const std::wstring& family, unsigned weight, bool italic, FontFaceChoice& out) const;

    std::shared_ptr<FT_LibraryRec_> m_library;
    std::vector<Entry> m_entries;  // registered files, in registration order
    std::vector<Entry> m_shipped;  // data\Fonts
    bool m_shippedLoaded = false;
    unsigned m_nextId = 1;
};

// [SECTION] Layout records

// One glyph quad of a laid-out text: its glyph-cache page, the source rectangle in the page
// and the destination rectangle on screen (both in whole pixels, one texel per pixel).
struct TextLayoutGlyph {
    int page = 0;
    RECT source{0, 0, 0, 0};
    RECT dest{0, 0, 0, 0};
};

// A laid-out text: the glyph quads to draw and the measured extent. Reuse one record for
// many layouts to keep its buffers.
struct TextLayout {
    std::vector<TextLayoutGlyph> glyphs;
    RECT extent{0, 0, 0, 0};  // union of the line boxes; the centre point for an empty text
    int lineCount = 0;
    int height = 0;           // lineCount x line height

    // Working buffers of the layout.
    struct PendingGlyph {
        const void* glyph;    // the cached glyph
        int pen;              // pen position from the line's start
    };
    struct Line {
        unsigned first = 0;   // first pending glyph
        unsigned count = 0;
        int width = 0;
    };
    std::vector<PendingGlyph> pending;
    std::vector<Line> lines;
};

// [SECTION] Font object

// What a font object was asked for at creation (the fields of a D3DX font description).
struct D3DXFONT_DESCW {
    int Height = 0;          // > 0: cell height (ascent + descent); < 0: character height
    UINT Width = 0;          // average character width; 0 = natural
    UINT Weight = 400;       // 100..900; 600 and above is bold
    UINT MipLevels = 1;
    BOOL Italic = FALSE;
    BYTE CharSet = 1;
    BYTE OutputPrecision = 0;
    BYTE Quality = 0;
    BYTE PitchAndFamily = 0;
    std::wstring FaceName;
};

// The system-font object: one face at one size with its glyph cache (see the file comment).
class D3DXFontStandIn {
public:
    // Pixels of a glyph-cache page edge.
    static constexpr int PAGE_SIZE = 512;
    // The most glyph-cache pages one font fills; glyphs beyond them are not drawn.
    static constexpr int MAX_PAGES = 16;
    // The largest cell height accepted at creation.
    static constexpr int MAX_HEIGHT = 1024;

    // Creates a font for the description on the device (which may be null: the glyph pages
    // are made on the first draw). E_FAIL when the face name names no known family, the face
    // cannot be opened or the height is 0 or above MAX_HEIGHT.
    static HRESULT create(D3DDevice* device, const D3DXFONT_DESCW& desc, std::unique_ptr<D3DXFontStandIn>& out);
    // Makes the next `count` creations fail, as a system without the face would (for tests).
    static void failNextCreations(int count);

    ~D3DXFontStandIn();
    D3DXFontStandIn(const D3DXFontStandIn&) = delete;
    D3DXFontStandIn& operator=(const D3DXFontStandIn&) = delete;

    // Draws the first `count` characters of the text (-1: all) into the rectangle with the
    // format flags and the colour, through the sprite, which must be inside a batch. With
    // DT_CALCRECT nothing is drawn and the rectangle receives the extent. Returns the
    // height of the text (0 for an empty text).
    int DrawText(ID3DXSprite* sprite, const std::wstring& text, int count, RECT* rect, DWORD format, D3DCOLOR colour);
    // The same, queuing the glyph quads (in target pixels) in another sprite's running batch.
    int drawTextInBatch(BaseSprite& sprite, const std::wstring& text, int count, RECT* rect, DWORD format,
                        D3DCOLOR colour);
    // Lays the text out exactly as `DrawText` would draw it, without drawing.
    void layoutText(const std::wstring& text, int count, const RECT& rect, DWORD format, TextLayout& out);
    // Renders the glyphs of the text into the cache now.
    HRESULT PreloadText(const std::wstring& text, int count);
    // The device is about to be reset (the glyph pages survive it).
    HRESULT OnLostDevice();
    // The device was reset.
    HRESULT OnResetDevice();
    // The description the font was created with.
    HRESULT GetDesc(D3DXFONT_DESCW* desc) const;

    // Line height in pixels (the cell height).
    int getLineHeight() const { return m_lineHeight; }
    // Pixels from a line's top to its baseline.
    int getAscent() const { return m_ascent; }
    // The family the face came from.
    const std::wstring& getFamilyName() const { return m_choice.familyName; }
    // Advance of a character in pixels (0 when the face has no glyph for it).
    int getAdvance(wchar_t character);

private:
    struct CachedGlyph {
        unsigned index = 0;    // glyph index in the face
        int advance = 0;       // pixels
        int bearingX = 0;      // bitmap left from the pen
        int bearingTop = 0;    // bitmap top above the baseline
        int width = 0;
        int height = 0;
        int page = -1;         // -1: nothing to draw (blank, or no room)
        int atlasX = 0;
        int atlasY = 0;
    };
    struct Page {
        std::vector<DWORD> pixels;  // the rows filled so far
        int cursorX = 1;
        int cursorY = 1;
        int rowHeight = 0;
        int dirtyTop = PAGE_SIZE;   // rows changed since the last upload
        int dirtyBottom = 0;
        DeviceTexture2D* texture = nullptr;
        bool textureFailed = false;
    };

    D3DXFontStandIn() = default;
    bool open(const D3DXFONT_DESCW& desc, const FontFaceChoice& choice);
    const CachedGlyph& glyphFor(char32_t code);
    void renderGlyph(char32_t code, CachedGlyph& glyph);
    bool placeInPage(int width, int height, int& page, int& x, int& y);
    // Kerning between two characters (with their glyph indices) in pixels.
    int kerning(char32_t leftCode, unsigned left, char32_t rightCode, unsigned right);
    bool uploadPage(Page& page);
    // Uploads what changed in the pages; the glyph's page texture, or null when it has none.
    void uploadPages();
    DeviceTexture2D* pageTexture(const TextLayoutGlyph& glyph) const;
    void drawLayout(ID3DXSprite* sprite, const TextLayout& layout, D3DCOLOR colour);
    void buildLines(const std::wstring& text, size_t length, const RECT& rect, DWORD format, TextLayout& out);

    D3DXFONT_DESCW m_desc;
    FontFaceChoice m_choice;
    std::shared_ptr<FT_LibraryRec_> m_library;
    FT_FaceRec_* m_face = nullptr;
    bool m_hasKerning = false;
    int m_lineHeight = 0;
    int m_ascent = 0;
    std::array<int, 128> m_asciiGlyphs{};   // index into m_glyphStore + 1; 0 = not cached yet
    std::unordered_map<char32_t, int> m_otherGlyphs;
    static constexpr std::int8_t kUnknownKerning = 127;
    std::vector<std::int8_t> m_asciiKerning;  // 128 x 128 pairs, filled as they are met
    std::vector<std::unique_ptr<CachedGlyph>> m_glyphStore;
    std::vector<Page> m_pages;
    TextLayout m_scratch;
};

// The D3DX name of the font object.
using ID3DXFont = D3DXFontStandIn;

} // namespace Lanthorn
