#pragma once
// System-font text on our own device: FreeType glyphs in a glyph cache, laid out into a
// rectangle with the text-format flags and drawn as quads through the D3DX sprite (or queued
// in another sprite's running batch).
//
// `D3DXFontStandIn` offers what the system fonts (engine/graphics/D3DXFont.h) need of a D3DX
// font object: creation from a face name, height, width, weight and italic flag; `DrawText`
// into a rectangle with DT_* flags, returning the text's height (with DT_CALCRECT it only
// measures); `PreloadText`; and the lost/reset hooks. Glyphs are rendered anti-aliased by
// FreeType when a text first needs them and kept in pages 512 texels wide: the font keeps
// their coverage (a byte a texel, only the rows filled so far), the page's A8R8G8B8 texture
// (white, coverage in alpha, so the sprite's colour tints it) holds the filled rows rounded
// up to a power of two and grows, up to 512 rows, as glyphs are added. A texture that gave
// way to a bigger one is freed once the device has ended a frame since, because sprite
// batches may still hold it until then.
//
// `FontFaceRegistry` is the process's list of font faces by family name: the font files
// registered from the data (font resources) and the fonts shipped in data\Fonts, looked up
// case-insensitively. Files from the data are not held in memory: FreeType reads them, from
// the disk or the archive, as it needs them. Font objects of one face at several sizes share
// one FreeType face, each with a size of its own. Names of the usual Windows faces ("Arial",
// "Tahoma", ...) stand for DejaVu Sans. Weight 600 and above picks a bold face of the family
// and italic an oblique one; without such a face FreeType emboldens or slants the regular one.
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
struct FT_SizeRec_;

namespace Platform {
class FileRange;
}

namespace Lanthorn {

class BaseSprite;
class D3DDevice;
class ID3DXSprite;
class DeviceTexture2D;

// [SECTION] Font faces

// Where a font file's bytes come from, shared by the registration and every face opened from
// it (FreeType reads a face's bytes for as long as the face lives): bytes held in memory (a
// font given as bytes), or a range of a file on the disk or in an archive, read on demand.
struct FontFileSource {
    std::vector<unsigned char> bytes;
    std::shared_ptr<Platform::FileRange> range;
};
using FontFileRef = std::shared_ptr<const FontFileSource>;

// One opened FreeType face, shared by the font objects of that face (each with its own size);
// closes the face when the last of them lets go.
struct SharedFontFace;

// One face that a font object can open: its file and the face's index in it, plus the
// styles FreeType has to add because the family has no such face.
struct FontFaceChoice {
    FontFileRef file;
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
    // As addFontMemory for a font file read as FreeType needs it (nothing is copied).
    unsigned addFontFile(std::shared_ptr<Platform::FileRange> range, unsigned& faceCount);
    // Removes a registration; fonts already opened from it keep working.
    void removeFontMemory(unsigned id);

    // The face of that file and index, opened once and shared while any font object holds
    // it; null when FreeType cannot open it.
    std::shared_ptr<SharedFontFace> openFace(const FontFileRef& file, int faceIndex);

    // Finds the face for a face name (case-insensitive; registered files first, then the
    // shipped fonts, then the stand-in for the usual Windows faces) with the weight and
    // italic flag. False when no family of that name exists.
    bool findFace(const std::wstring& faceName, unsigned weight, bool italic, FontFaceChoice& out);
    // True when a family of that name is known (same search as `findFace`).
    bool hasFamily(const std::wstring& faceName);

private:
    struct Entry {
        unsigned id = 0;           // registration id; 0 for the shipped fonts
        std::wstring family;       // lower case
        bool bold = false;
        bool italic = false;
        int faceIndex = 0;
        FontFileRef file;
    };
    struct OpenFace {
        const FontFileSource* file = nullptr;
        int faceIndex = 0;
        std::weak_ptr<SharedFontFace> face;
    };

    FontFaceRegistry();
    unsigned addEntries(const FontFileRef& file, unsigned id);
    void loadShippedFonts();
    bool findInEntries(const std::wstring& family, unsigned weight, bool italic, FontFaceChoice& out) const;

    std::shared_ptr<FT_LibraryRec_> m_library;
    std::vector<Entry> m_entries;  // registered files, in registration order
    std::vector<Entry> m_shipped;  // data\Fonts
    std::vector<OpenFace> m_openFaces;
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
    // The fewest rows of a page's texture.
    static constexpr int MIN_TEXTURE_ROWS = 32;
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

    // The glyph-cache pages: how many, the rows of glyphs filled in one, and the rows of its
    // texture (0 before its first draw).
    int getPageCount() const { return int(m_pages.size()); }
    int getPageRows(int page) const;
    int getPageTextureRows(int page) const;
    // The number of glyphs rendered so far (blanks and characters without a glyph count too).
    int getCachedGlyphCount() const { return int(m_glyphStore.size()); }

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
        std::vector<std::uint8_t> coverage;  // the rows filled so far, PAGE_SIZE bytes a row
        int cursorX = 1;
        int cursorY = 1;
        int rowHeight = 0;
        int dirtyTop = PAGE_SIZE;   // rows changed since the last upload
        int dirtyBottom = 0;
        DeviceTexture2D* texture = nullptr;
        bool textureFailed = false;
    };
    // A page texture replaced by a bigger one, and the device's count of ended frames then.
    struct RetiredTexture {
        DeviceTexture2D* texture = nullptr;
        unsigned long long frame = 0;
    };

    D3DXFontStandIn() = default;
    bool open(const D3DXFONT_DESCW& desc, const FontFaceChoice& choice);
    // Makes this font's size and transform the shared face's current ones.
    void activate();
    const CachedGlyph& glyphFor(char32_t code);
    void renderGlyph(char32_t code, CachedGlyph& glyph);
    bool placeInPage(int width, int height, int& page, int& x, int& y);
    // Kerning between two characters (with their glyph indices) in pixels.
    int kerning(char32_t leftCode, unsigned left, char32_t rightCode, unsigned right);
    bool uploadPage(Page& page);
    // Makes the page a texture big enough for its rows and fills it; the old one retires.
    bool growPageTexture(Page& page, int rows);
    // Frees the retired textures that no batch can hold any more (all of them when `all`).
    void freeRetiredTextures(bool all);
    // Uploads what changed in the pages; the glyph's page texture, or null when it has none.
    void uploadPages();
    DeviceTexture2D* pageTexture(const TextLayoutGlyph& glyph) const;
    void drawLayout(ID3DXSprite* sprite, const TextLayout& layout, D3DCOLOR colour);
    void buildLines(const std::wstring& text, size_t length, const RECT& rect, DWORD format, TextLayout& out);

    D3DXFONT_DESCW m_desc;
    FontFaceChoice m_choice;
    std::shared_ptr<SharedFontFace> m_shared;
    FT_FaceRec_* m_face = nullptr;  // the shared face
    FT_SizeRec_* m_size = nullptr;  // this font's size on it
    bool m_stretched = false;       // a width was asked for: glyphs are scaled horizontally
    long m_stretch = 0x10000;       // the horizontal scale, 16.16
    bool m_hasKerning = false;
    int m_lineHeight = 0;
    int m_ascent = 0;
    std::array<int, 128> m_asciiGlyphs{};   // index into m_glyphStore + 1; 0 = not cached yet
    std::unordered_map<char32_t, int> m_otherGlyphs;
    static constexpr std::int8_t kUnknownKerning = 127;
    std::vector<std::int8_t> m_asciiKerning;  // 128 x 128 pairs, filled as they are met
    std::vector<std::unique_ptr<CachedGlyph>> m_glyphStore;
    std::vector<Page> m_pages;
    std::vector<RetiredTexture> m_retired;
    TextLayout m_scratch;
};

// The D3DX name of the font object.
using ID3DXFont = D3DXFontStandIn;

} // namespace Lanthorn
