// System-font text with FreeType: faces, glyph cache, layout and drawing (see the header).

#include "engine/graphics/D3DXFontStandIn.h"

#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/core/Logger.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/D3DXSpriteStandIn.h"
#include "engine/graphics/Texture.h"
#include "platform/FileSystem.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYSTEM_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <cwctype>

namespace Lanthorn {

namespace {

// How many coming create() calls fail on purpose. Each one uses up a count, so 2 make a single
// D3DXFont::create() fail for both its own face and Arial.
int g_failNextCreations = 0;

// The fonts shipped in the data; the first holds the family every unknown Windows face
// stands for.
const wchar_t* const kShippedFonts[] = {
    L"data\\Fonts\\DejaVuSans.ttf",
    L"data\\Fonts\\DejaVuSans-Bold.ttf",
    L"data\\Fonts\\DejaVuSans-Oblique.ttf",
};
// Has to be lower case: addEntries() lowers family names before storing them and findInEntries()
// compares exactly.
const wchar_t* const kDefaultFamily = L"dejavu sans";

// Faces of Windows that our default family stands in for (lower case).
const wchar_t* const kWindowsFaces[] = {
    L"arial", L"tahoma", L"verdana", L"microsoft sans serif", L"ms sans serif", L"segoe ui",
    L"helvetica", L"times new roman", L"courier new", L"trebuchet ms", L"calibri", L"system",
};

std::wstring lowerCase(const std::wstring& text)
{
    std::wstring result = text;
    for (wchar_t& c : result)
        c = wchar_t(std::towlower(wint_t(c)));
    return result;
}

// Goes through unsigned char so that bytes above 127 do not turn negative: 0xE9 gives U+00E9. A
// null pointer gives an empty text, which addEntries() rejects as a family name.
std::wstring widen(const char* text)
{
    std::wstring result;
    if (text)
        for (const char* p = text; *p; ++p)
            result += wchar_t(static_cast<unsigned char>(*p));
    return result;
}


// A line may break after these characters; the character itself stays with the word before it.
bool isWordEnd(wchar_t c)
{
    return c == L'-' || c == L'/' || c == L'\\';
}

// In single-line text a line break is just a blank, so "a\nb" is laid out like "a b". Otherwise
// buildLines() treats it as a line end.
bool isBlank(wchar_t c, bool singleLine)
{
    return c == L' ' || c == L'\t' || (singleLine && (c == L'\n' || c == L'\r'));
}

} // namespace

// [SECTION] Font faces

FontFaceRegistry& FontFaceRegistry::getInstance()
{
    static FontFaceRegistry registry;
    return registry;
}

FontFaceRegistry::FontFaceRegistry()
{
    FT_Library handle = nullptr;
    // On failure m_library stays null. addEntries() and openFace() test for that, so later lookups
    // find nothing instead of calling into FreeType.
    if (FT_Init_FreeType(&handle) != 0) {
        logMessage(LOG_KIND_ERROR, 100, L"FreeType could not be started: no system fonts");
        return;
    }
    // Each open face holds a copy of this pointer, so the library closes only after the last face,
    // even when a font outlives the registry at exit.
    m_library = std::shared_ptr<FT_LibraryRec_>(handle, [](FT_Library library) { FT_Done_FreeType(library); });
}

FontFaceRegistry::~FontFaceRegistry() = default;

// [SECTION] Font faces: opening

// One FreeType face over its file; a file read on demand is read through the stream record.
struct SharedFontFace {
    std::shared_ptr<FT_LibraryRec_> library; // outlives the face
    FontFileRef file;
    FT_StreamRec stream{};
    FT_Face face = nullptr;

    SharedFontFace() = default;
    // Not copyable: FreeType keeps the address of `stream`, and two copies would close the same
    // face twice.
    SharedFontFace(const SharedFontFace&) = delete;
    SharedFontFace& operator=(const SharedFontFace&) = delete;
    // The body runs before the members are destroyed, so the stream, the file and the library
    // still exist while FreeType closes the face.
    ~SharedFontFace()
    {
        if (face)
            FT_Done_Face(face);
    }
};

namespace {

// FreeType's read function for a file range: a count of 0 is a seek, answered 0 when the
// offset lies inside the file.
unsigned long readFontRange(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    const auto* range = static_cast<const Platform::FileRange*>(stream->descriptor.pointer);
    // For a seek the result is an error code, where 0 is success; for a read it is the number of
    // bytes delivered.
    if (count == 0)
        return offset <= range->size() ? 0 : 1;
    return range->read(offset, buffer, count);
}

// Nothing to close: the range belongs to the FontFileSource, which the face's `file` reference
// keeps alive.
void closeFontRange(FT_Stream /*stream*/) {}

// Opens a face of the file on the library into `out.face`; false when FreeType cannot.
bool openSharedFace(SharedFontFace& out, int faceIndex)
{
    // `library` and `file` must be set before the call. FreeType copies neither the bytes nor the
    // range, so `out` has to hold the source for as long as the face is open.
    const FontFileSource& source = *out.file;
    if (!source.range)
        return FT_New_Memory_Face(out.library.get(), source.bytes.data(), FT_Long(source.bytes.size()), faceIndex,
                                  &out.face) == 0;
    out.stream.size = static_cast<unsigned long>(source.range->size());
    out.stream.descriptor.pointer = source.range.get();
    out.stream.read = readFontRange;
    out.stream.close = closeFontRange;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &out.stream;
    return FT_Open_Face(out.library.get(), &args, faceIndex, &out.face) == 0;
}

bool hasBytes(const FontFileRef& file)
{
    // A range takes precedence over bytes, in the same way as in openSharedFace().
    return file && (file->range ? file->range->size() > 0 : !file->bytes.empty());
}

} // namespace

std::shared_ptr<SharedFontFace> FontFaceRegistry::openFace(const FontFileRef& file, int faceIndex)
{
    // Fonts of different sizes share one FT_Face per file and index; each adds its own FT_Size.
    // The registry keeps only weak references, so a face closes with its last font.
    if (!m_library || !hasBytes(file))
        return nullptr;
    // Expired entries must go before the search, since files are compared by address and a new
    // file may get the address of a freed one. A live face holds its file, so a live entry's
    // address cannot be reused.
    m_openFaces.erase(std::remove_if(m_openFaces.begin(), m_openFaces.end(),
                                     [](const OpenFace& open) { return open.face.expired(); }),
                      m_openFaces.end());
    for (const OpenFace& open : m_openFaces)
        if (open.file == file.get() && open.faceIndex == faceIndex)
            return open.face.lock();
    auto shared = std::make_shared<SharedFontFace>();
    shared->library = m_library;
    shared->file = file;
    if (!openSharedFace(*shared, faceIndex)) {
        // Keeps the destructor from closing a face that was not opened.
        shared->face = nullptr;
        return nullptr;
    }
    m_openFaces.push_back({file.get(), faceIndex, shared});
    return shared;
}

// [SECTION] Font faces: registration

unsigned FontFaceRegistry::addEntries(const FontFileRef& file, unsigned id)
{
    if (!m_library || !hasBytes(file))
        return 0;
    unsigned added = 0;
    // Starts at 1 so that the first face is tried, then takes the real number from it: a
    // collection of 3 runs through 0, 1 and 2. MAX_FACES_PER_FILE bounds a file that claims more.
    int faceCount = 1;
    for (int index = 0; index < faceCount && index < MAX_FACES_PER_FILE; ++index) {
        // Opened once to read its names; the fonts open it again as they need it.
        SharedFontFace probe;
        probe.library = m_library;
        probe.file = file;
        if (!openSharedFace(probe, index)) {
            probe.face = nullptr;
            // Faces registered before this one stay and are counted in the result.
            break;
        }
        FT_Face face = probe.face;
        if (index == 0)
            faceCount = int(std::max<FT_Long>(1, face->num_faces));
        Entry entry;
        // An id of 0 means a shipped font. It goes into m_shipped, which removeFontMemory() leaves
        // alone and lookups search last.
        entry.id = id;
        entry.family = lowerCase(widen(face->family_name));
        entry.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        entry.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        entry.faceIndex = index;
        entry.file = file;
        // Sizes are requested freely and lookups go by name, so a bitmap-only or nameless face is
        // of no use. The loop goes on, as the next face in the file may qualify.
        if (!FT_IS_SCALABLE(face) || entry.family.empty())
            continue;
        (id ? m_entries : m_shipped).push_back(std::move(entry));
        ++added;
    }
    return added;
}

unsigned FontFaceRegistry::addFontMemory(const unsigned char* bytes, unsigned size, unsigned& faceCount)
{
    faceCount = 0;
    if (!bytes || size == 0 || size > MAX_FONT_FILE_SIZE)
        return 0;
    auto file = std::make_shared<FontFileSource>();
    // The bytes are copied, so the caller may free its buffer after the call.
    file->bytes.assign(bytes, bytes + size);
    // The number is used up even when the file turns out to have no usable face; the caller then
    // gets 0.
    const unsigned id = m_nextId++;
    faceCount = addEntries(file, id);
    return faceCount ? id : 0;
}

unsigned FontFaceRegistry::addFontFile(std::shared_ptr<Platform::FileRange> range, unsigned& faceCount)
{
    faceCount = 0;
    if (!range || range->size() == 0 || range->size() > MAX_FONT_FILE_SIZE)
        return 0;
    auto file = std::make_shared<FontFileSource>();
    // Only the range is kept, and FreeType reads through it when it needs data. The size checks
    // come before this move because `range` is null afterwards.
    file->range = std::move(range);
    const unsigned id = m_nextId++;
    faceCount = addEntries(file, id);
    return faceCount ? id : 0;
}

void FontFaceRegistry::removeFontMemory(unsigned id)
{
    if (id == 0)
        return;
    // One id covers all faces of its file. Fonts already open go on working, since their shared
    // face holds the file itself.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [id](const Entry& e) { return e.id == id; }),
                    m_entries.end());
}

void FontFaceRegistry::loadShippedFonts()
{
    // Another round happens only while m_shipped is empty, so a repeat cannot register a face
    // twice. One usable face is enough to end the attempts; files missing then are not looked for
    // again.
    if (m_shippedLoaded)
        return;
    for (const wchar_t* name : kShippedFonts) {
        File file(L"");
        if (!file.open(name, GOBManager::getInstance()->getOrder(L"DEFAULT")))
            continue;
        std::shared_ptr<Platform::FileRange> range = file.shareRange();
        if (range && range->size() <= MAX_FONT_FILE_SIZE) {
            auto source = std::make_shared<FontFileSource>();
            source->range = std::move(range);
            addEntries(source, 0);
        }
    }
    // Tried again on the next lookup when nothing was found (the data folders may come later).
    m_shippedLoaded = !m_shipped.empty();
    if (!m_shippedLoaded)
        logMessage(LOG_KIND_WARNING, 100, L"the shipped fonts in data\\Fonts were not found");
}

bool FontFaceRegistry::findInEntries(const std::wstring& family, unsigned weight, bool italic, FontFaceChoice& out) const
{
    // Weights become a yes or no: 700 is bold, 500 is not.
    const bool bold = weight >= 600;
    const Entry* best = nullptr;
    int bestScore = 100;
    for (const std::vector<Entry>* list : {&m_entries, &m_shipped}) {
        for (const Entry& entry : *list) {
            if (entry.family != family)
                continue;
            // Italic matters more than weight; a face with a style not asked for is worst.
            int score = 0;
            // The lowest score wins. Asked for bold italic among regular, bold and oblique, the
            // scores are 3, 2 and 1, so the oblique face is taken and made bold. A style that is
            // present but unwanted costs more (4 and 3) because it cannot be taken away later.
            if (entry.italic != italic)
                score += italic ? 2 : 4;
            if (entry.bold != bold)
                score += bold ? 1 : 3;
            // Strictly lower, so among equals the face registered first wins.
            if (score < bestScore) {
                best = &entry;
                bestScore = score;
            }
        }
        // A registered family hides a shipped one of the same name, even when only the shipped one
        // has the style asked for.
        if (best)
            break;
    }
    if (!best)
        return false;
    out.file = best->file;
    out.faceIndex = best->faceIndex;
    out.familyName = best->family;
    // Marks only styles that must be added; renderGlyph() makes them up from the outline.
    out.emboldened = bold && !best->bold;
    out.slanted = italic && !best->italic;
    return true;
}

bool FontFaceRegistry::findFace(const std::wstring& faceName, unsigned weight, bool italic, FontFaceChoice& out)
{
    const std::wstring family = lowerCase(faceName);
    if (family.empty())
        return false;
    // Registered files come first: the shipped fonts are read only when those do not have
    // the family (a game that registers its fonts never holds their bytes twice).
    if (findInEntries(family, weight, italic, out))
        return true;
    loadShippedFonts();
    if (findInEntries(family, weight, italic, out))
        return true;
    // A face outside this list is not replaced here. The lookup fails, and D3DXFont::create() then
    // asks for Arial, which is in the list.
    for (const wchar_t* windowsFace : kWindowsFaces)
        if (family == windowsFace)
            return findInEntries(kDefaultFamily, weight, italic, out);
    return false;
}

bool FontFaceRegistry::hasFamily(const std::wstring& faceName)
{
    FontFaceChoice choice;
    return findFace(faceName, 400, false, choice);
}

// [SECTION] Font object: creation

void D3DXFontStandIn::failNextCreations(int count)
{
    g_failNextCreations = std::max(0, count);
}

HRESULT D3DXFontStandIn::create(D3DDevice* /*device*/, const D3DXFONT_DESCW& desc,
                                std::unique_ptr<D3DXFontStandIn>& out)
{
    // Cleared first, so every failure below leaves the caller with null.
    out.reset();
    if (g_failNextCreations > 0) {
        --g_failNextCreations;
        return E_FAIL;
    }
    // A negative height is valid and means an em size, so the limit applies to both signs. The
    // width shares the same limit.
    if (desc.Height == 0 || desc.Height > MAX_HEIGHT || desc.Height < -MAX_HEIGHT || desc.Width > UINT(MAX_HEIGHT))
        return E_FAIL;
    FontFaceChoice choice;
    if (!FontFaceRegistry::getInstance().findFace(desc.FaceName, desc.Weight, desc.Italic != FALSE, choice))
        return E_FAIL;
    std::unique_ptr<D3DXFontStandIn> font(new D3DXFontStandIn());
    if (!font->open(desc, choice))
        return E_FAIL;
    out = std::move(font);
    return S_OK;
}

D3DXFontStandIn::~D3DXFontStandIn()
{
    // Takes all retired textures without waiting for a frame to end, as no later draw of this font
    // could free them.
    freeRetiredTextures(true);
    for (Page& page : m_pages)
        if (page.texture)
            page.texture->Release();
    // Has to happen here, before the members go: closing the face frees its remaining sizes, and
    // freeing this one afterwards would be a second time. It is null when open() failed early.
    if (m_size)
        FT_Done_Size(m_size);
}

void D3DXFontStandIn::activate()
{
    // Size and transform are state of the shared face, so this must run before each glyph load or
    // kerning query, or the result has another font's size. The null matrix matters too, as it
    // removes another font's stretch.
    FT_Activate_Size(m_size);
    FT_Matrix matrix{FT_Fixed(m_stretch), 0, 0, 0x10000};
    FT_Set_Transform(m_face, m_stretched ? &matrix : nullptr, nullptr);
}

bool D3DXFontStandIn::open(const D3DXFONT_DESCW& desc, const FontFaceChoice& choice)
{
    m_desc = desc;
    m_choice = choice;
    m_shared = FontFaceRegistry::getInstance().openFace(choice.file, choice.faceIndex);
    if (!m_shared)
        return false;
    FT_Face face = m_shared->face;
    m_face = face;
    if (FT_New_Size(face, &m_size) != 0) {
        m_size = nullptr;
        return false;
    }
    FT_Activate_Size(m_size);
    // Another font on the same face may have left its stretch behind; open() starts from a plain
    // transform.
    FT_Set_Transform(face, nullptr, nullptr);

    // A positive height is the cell height (ascent + descent), a negative one the em size.
    FT_Size_RequestRec request{};
    request.type = desc.Height > 0 ? FT_SIZE_REQUEST_TYPE_REAL_DIM : FT_SIZE_REQUEST_TYPE_NOMINAL;
    // FreeType counts in 1/64 pixels, so a height of 16 is requested as 1024.
    request.height = FT_Long(std::abs(desc.Height)) * 64;
    if (FT_Request_Size(face, &request) != 0)
        return false;
    // Scales the design values directly to get fractions of a pixel, then rounds once. With an
    // ascender of 950/64 (14.8 pixels), (950 + 32) >> 6 gives 15.
    const FT_Fixed yScale = face->size->metrics.y_scale;
    const long ascender = FT_MulFix(face->ascender, yScale);
    const long descender = FT_MulFix(face->descender, yScale);
    m_ascent = int((ascender + 32) >> 6);
    // A positive height is used as it stands. For a negative one the scaled metrics decide:
    // ascender 950 and descender -242 give (1192 + 32) >> 6 = 19.
    m_lineHeight = desc.Height > 0 ? desc.Height : int((ascender - descender + 32) >> 6);
    m_lineHeight = std::max(1, m_lineHeight);

    // A width asks for that average character width: stretch the glyphs horizontally.
    if (desc.Width > 0) {
        // Stays 0 when the face has no OS/2 table, and the width is then ignored instead of
        // dividing by zero.
        double average = 0;
        if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)))
            average = double(FT_MulFix(os2->xAvgCharWidth, face->size->metrics.x_scale)) / 64.0;
        if (average > 0) {
            m_stretched = true;
            // The factor is 16.16 fixed point: a width of 10 over an average of 8 is 1.25, stored
            // as 81920.
            m_stretch = long(desc.Width / average * 65536.0);
        }
    }
    m_hasKerning = FT_HAS_KERNING(face);
    return true;
}

// [SECTION] Font object: glyph cache

const D3DXFontStandIn::CachedGlyph& D3DXFontStandIn::glyphFor(char32_t code)
{
    // The ASCII table stores the index plus one, so that 0 can mean "not rendered yet".
    // m_otherGlyphs stores the plain index, since a missing key says the same.
    if (code < 128 && m_asciiGlyphs[code] != 0)
        return *m_glyphStore[size_t(m_asciiGlyphs[code] - 1)];
    if (code >= 128) {
        auto found = m_otherGlyphs.find(code);
        if (found != m_otherGlyphs.end())
            return *m_glyphStore[size_t(found->second)];
    }
    auto glyph = std::make_unique<CachedGlyph>();
    // The entry is stored whatever comes of this, so a blank or failed glyph is not tried again.
    renderGlyph(code, *glyph);
    // Each glyph has its own allocation, so its address stays valid while the store grows.
    // buildLines() relies on this: it keeps glyph pointers while further characters are being
    // rendered.
    m_glyphStore.push_back(std::move(glyph));
    const int index = int(m_glyphStore.size()) - 1;
    if (code < 128)
        m_asciiGlyphs[code] = index + 1;
    else
        m_otherGlyphs[code] = index;
    return *m_glyphStore.back();
}

void D3DXFontStandIn::renderGlyph(char32_t code, CachedGlyph& glyph)
{
    // Control characters take no room and draw nothing.
    if (code < 32 || code == 0x7F)
        return;
    activate();
    // A character the face lacks gives index 0, the face's own missing-glyph shape, which is then
    // drawn like any other.
    glyph.index = FT_Get_Char_Index(m_face, FT_ULong(code));
    if (FT_Load_Glyph(m_face, glyph.index, FT_LOAD_TARGET_LIGHT) != 0)
        return;
    FT_GlyphSlot slot = m_face->glyph;
    // Both styles change the outline, so they must come before rendering. Emboldening also widens
    // the advance, which is why that is read after it.
    if (m_choice.emboldened)
        FT_GlyphSlot_Embolden(slot);
    if (m_choice.slanted)
        FT_GlyphSlot_Oblique(slot);
    // Rounds to whole pixels: 672/64 (10.5) becomes 11. It is set before the returns below, so a
    // space or a glyph that gets no page still moves the pen.
    glyph.advance = int((slot->advance.x + 32) >> 6);
    // A glyph that cannot fit a page is not rendered at all.
    if ((slot->metrics.width >> 6) + 4 > PAGE_SIZE || (slot->metrics.height >> 6) + 4 > PAGE_SIZE)
        return;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return;
    glyph.bearingX = slot->bitmap_left;
    // Measured upwards from the baseline, which is why layoutText() subtracts it.
    glyph.bearingTop = slot->bitmap_top;
    glyph.width = int(bitmap.width);
    glyph.height = int(bitmap.rows);
    if (!placeInPage(glyph.width, glyph.height, glyph.page, glyph.atlasX, glyph.atlasY)) {
        // buildLines() skips glyphs with a negative page, so this one keeps its room in the line
        // but is not drawn.
        glyph.page = -1;
        return;
    }
    // The coverage; the texture gets white texels with it in alpha (see uploadPage).
    Page& page = m_pages[size_t(glyph.page)];
    for (int row = 0; row < glyph.height; ++row) {
        // The pitch is the distance between rows in bytes and may be more than the width, so rows
        // are copied one at a time.
        const unsigned char* source = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
        std::memcpy(page.coverage.data() + size_t(glyph.atlasY + row) * PAGE_SIZE + size_t(glyph.atlasX), source,
                    size_t(glyph.width));
    }
    // Widens the band of rows that uploadPage() has to send. Rows 1 to 15 plus a glyph of height
    // 12 at 17 make 1 to 29, with the end excluded.
    page.dirtyTop = std::min(page.dirtyTop, glyph.atlasY);
    page.dirtyBottom = std::max(page.dirtyBottom, glyph.atlasY + glyph.height);
}

bool D3DXFontStandIn::placeInPage(int width, int height, int& pageIndex, int& x, int& y)
{
    // Rows of glyphs with one empty texel between neighbours, so filtering never mixes them.
    if (width + 2 > PAGE_SIZE || height + 2 > PAGE_SIZE)
        return false;
    if (m_pages.empty())
        m_pages.emplace_back();
    // Only the last page is filled; room left on earlier pages is not used again.
    Page* page = &m_pages.back();
    // Starts a new row below the tallest glyph of this one: a row at 20 with a tallest glyph of 14
    // is followed by one at 35.
    if (page->cursorX + width + 1 > PAGE_SIZE) {
        page->cursorX = 1;
        page->cursorY += page->rowHeight + 1;
        page->rowHeight = 0;
    }
    if (page->cursorY + height + 1 > PAGE_SIZE) {
        // Pages are not given back while the font lives. A glyph refused here is cached that way
        // and stays undrawn.
        if (int(m_pages.size()) >= MAX_PAGES)
            return false;
        m_pages.emplace_back();
        page = &m_pages.back();
    }
    // A page's coverage grows by rows as glyphs fill it; the rows below are not stored.
    const size_t rowsNeeded = size_t(page->cursorY + height + 1);
    // Growing by whole rows keeps the stored texels in place, and new ones start at zero coverage.
    // A glyph of height 14 at row 20 needs 35 rows, counting the empty one below it.
    if (page->coverage.size() < rowsNeeded * PAGE_SIZE)
        page->coverage.resize(rowsNeeded * PAGE_SIZE, 0);
    pageIndex = int(m_pages.size()) - 1;
    x = page->cursorX;
    y = page->cursorY;
    page->cursorX += width + 1;
    page->rowHeight = std::max(page->rowHeight, height);
    return true;
}

int D3DXFontStandIn::kerning(char32_t leftCode, unsigned left, char32_t rightCode, unsigned right)
{
    // Index 0 is the missing glyph, which has no pairs.
    if (!m_hasKerning || left == 0 || right == 0)
        return 0;
    // Pairs of ASCII characters are looked up once and kept.
    const bool ascii = leftCode < 128 && rightCode < 128;
    if (ascii) {
        // The table is made on first use, so fonts without kerning do not pay for its 16384 bytes.
        // A pair sits at left * 128 + right: "AV" is 65 * 128 + 86 = 8406.
        if (m_asciiKerning.empty())
            m_asciiKerning.assign(128 * 128, kUnknownKerning);
        const std::int8_t known = m_asciiKerning[leftCode * 128 + rightCode];
        if (known != kUnknownKerning)
            return known;
    }
    FT_Vector delta{0, 0};
    int pixels = 0;
    activate();
    // The distance comes in 1/64 pixels, so -128 is -2. Clamping to 100 either way makes it fit
    // the one-byte table; a failed query counts as 0 and is kept as well.
    if (FT_Get_Kerning(m_face, left, right, FT_KERNING_DEFAULT, &delta) == 0)
        pixels = std::clamp(int(delta.x >> 6), -100, 100);
    if (ascii)
        m_asciiKerning[leftCode * 128 + rightCode] = std::int8_t(pixels);
    return pixels;
}

int D3DXFontStandIn::getAdvance(wchar_t character)
{
    // Measuring renders and caches the glyph as a side effect. Kerning is not included.
    return glyphFor(char32_t(character)).advance;
}

HRESULT D3DXFontStandIn::PreloadText(const std::wstring& text, int count)
{
    // A negative count means the whole text, and one beyond the end is cut to the length.
    const size_t length = count < 0 ? text.size() : std::min(text.size(), size_t(count));
    for (size_t i = 0; i < length; ++i)
        glyphFor(char32_t(text[i]));
    return S_OK;
}

HRESULT D3DXFontStandIn::OnLostDevice()
{
    // Nothing to release: page textures are made in the managed pool, and their coverage stays in
    // memory.
    return S_OK;
}

HRESULT D3DXFontStandIn::OnResetDevice()
{
    return S_OK;
}

HRESULT D3DXFontStandIn::GetDesc(D3DXFONT_DESCW* desc) const
{
    if (!desc)
        return E_FAIL;
    *desc = m_desc;
    return S_OK;
}

// [SECTION] Font object: layout

void D3DXFontStandIn::buildLines(const std::wstring& text, size_t length, const RECT& rect, DWORD format,
                                 TextLayout& out)
{
    const bool singleLine = (format & DT_SINGLELINE) != 0;
    // Single-line wins when both flags are given.
    const bool wordBreak = (format & DT_WORDBREAK) != 0 && !singleLine;
    const long available = long(rect.right) - long(rect.left);
    const int spaceAdvance = glyphFor(U' ').advance;

    size_t i = 0;
    while (true) {
        // One source line: words until a line feed or carriage return (or the end).
        TextLayout::Line line;
        line.first = unsigned(out.pending.size());
        // The last word ended with "-", "/" or "\" and no blank followed it: the next word
        // joins it without a space ("well-known", but "ace - the card").
        bool previousEndsWord = false;
        bool lineEnded = false;
        while (i < length) {
            const wchar_t c = text[i];
            if (!singleLine && (c == L'\n' || c == L'\r')) {
                // "\r\n" counts as one line end, while "\n\r" counts as two.
                i += (c == L'\r' && i + 1 < length && text[i + 1] == L'\n') ? 2 : 1;
                lineEnded = true;
                break;
            }
            // Blanks are skipped, not measured. A run of them, tabs included, becomes one space
            // added before the next word, so blanks at either end of a line take no room.
            if (isBlank(c, singleLine)) {
                previousEndsWord = false;
                ++i;
                continue;
            }
            // A word: up to a blank or line end, or through a "-", "/" or "\". Its glyphs are
            // placed from the word's start, then moved to where the word lands.
            const size_t wordFirst = out.pending.size();
            int pen = 0;
            unsigned wordCount = 0;
            char32_t previous = 0;
            unsigned previousIndex = 0;
            size_t wordEnd = i;
            while (wordEnd < length) {
                const wchar_t w = text[wordEnd];
                if (isBlank(w, singleLine) || (!singleLine && (w == L'\n' || w == L'\r')))
                    break;
                const CachedGlyph& glyph = glyphFor(char32_t(w));
                // Zero means that no character came before, so kerning applies only inside a word
                // and not across its edges.
                if (previous)
                    pen += kerning(previous, previousIndex, char32_t(w), glyph.index);
                previous = char32_t(w);
                previousIndex = glyph.index;
                // A glyph without a page adds no quad, but its advance below still counts.
                if (glyph.page >= 0) {
                    out.pending.push_back({&glyph, pen});
                    ++wordCount;
                }
                pen += glyph.advance;
                ++wordEnd;
                // Checked after the step forward, so the hyphen or slash belongs to this word.
                if (isWordEnd(w))
                    break;
            }
            const int wordWidth = pen;
            // The width is tested too, because a word may take room without having any drawn
            // glyph.
            const bool hasGlyphs = line.count > 0 || line.width > 0;
            // With 100 available, a line of 70, a space of 4 and a word of 30, the sum of 104
            // starts a new line. A word wider than the rectangle is not split: on an empty line it
            // is placed whole.
            if (wordBreak && hasGlyphs && available < long(line.width) + spaceAdvance + wordWidth) {
                out.lines.push_back(line);
                line = TextLayout::Line();
                // The word's glyphs are already in `pending` but not yet counted in the old line,
                // so the new line can simply begin at them.
                line.first = unsigned(wordFirst);
                previousEndsWord = false;
            }
            if ((line.count > 0 || line.width > 0) && !previousEndsWord)
                line.width += spaceAdvance;
            // Turns positions within the word into positions within the line: 0 and 9 become 34
            // and 43 behind a width of 34.
            for (size_t k = wordFirst; k < out.pending.size(); ++k)
                out.pending[k].pen += line.width;
            line.count += wordCount;
            line.width += wordWidth;
            // The word holds at least one character, as blanks and line ends were dealt with
            // above. So this index is valid and `i` always moves on.
            previousEndsWord = isWordEnd(text[wordEnd - 1]);
            i = wordEnd;
        }
        out.lines.push_back(line);
        if (!lineEnded)
            break;
    }

    // Lines without words at the start and the end go; empty lines in between stay.
    auto isEmpty = [](const TextLayout::Line& l) { return l.count == 0 && l.width == 0; };
    // A text that ends with a line feed has added one empty line too many. "\n\nA\n\nB\n" leaves
    // three lines: A, an empty one and B.
    while (!out.lines.empty() && isEmpty(out.lines.back()))
        out.lines.pop_back();
    size_t firstUsed = 0;
    while (firstUsed < out.lines.size() && isEmpty(out.lines[firstUsed]))
        ++firstUsed;
    out.lines.erase(out.lines.begin(), out.lines.begin() + std::ptrdiff_t(firstUsed));
}

void D3DXFontStandIn::layoutText(const std::wstring& text, int count, const RECT& rect, DWORD format, TextLayout& out)
{
    // The same layout object serves one call after another, so the last text has to go first.
    out.glyphs.clear();
    out.pending.clear();
    out.lines.clear();
    const size_t length = count < 0 ? text.size() : std::min(text.size(), size_t(count));
    buildLines(text, length, rect, format, out);

    const int lineHeight = m_lineHeight;
    const long n = long(out.lines.size());
    out.lineCount = int(n);
    out.height = int(n * lineHeight);
    // With no lines the extent shrinks to the middle of the rectangle: 10, 20, 110, 60 gives the
    // point 60, 40. It also keeps the LONG_MAX and LONG_MIN start values below out of the result.
    if (n == 0) {
        const LONG cx = LONG((long(rect.left) + rect.right) / 2);
        const LONG cy = LONG((long(rect.top) + rect.bottom) / 2);
        out.extent = RECT{cx, cy, cx, cy};
        return;
    }
    const bool clip = (format & DT_NOCLIP) == 0;
    long extentLeft = LONG_MAX, extentTop = LONG_MAX, extentRight = LONG_MIN, extentBottom = LONG_MIN;
    for (long j = 0; j < n; ++j) {
        const TextLayout::Line& line = out.lines[size_t(j)];
        long y = long(rect.top) + j * lineHeight;
        // Bottom wins over centring. Two lines of 16 in a rectangle ending at 100 start at 68 and
        // 84; text taller than the rectangle sticks out at the top.
        if (format & DT_BOTTOM)
            y = long(rect.bottom) - n * lineHeight + j * lineHeight;
        else if (format & DT_VCENTER)
            y = long(std::trunc((double(rect.top) + double(rect.bottom) - double(n * lineHeight)) * 0.5 +
                                double(j * lineHeight)));
        long x = rect.left;
        // Right wins over centre, and each line is aligned by its own width.
        if (format & DT_RIGHT)
            x = long(rect.right) - line.width;
        else if (format & DT_CENTER)
            x = long(std::trunc((double(rect.left) + double(rect.right) - double(line.width)) * 0.5));
        // The extent is built from advances and line heights before clipping, not from glyph
        // pixels. It follows the alignment, so measuring right-aligned text moves the left edge
        // and keeps the right one.
        extentLeft = std::min(extentLeft, x);
        extentRight = std::max(extentRight, x + line.width);
        extentTop = std::min(extentTop, y);
        extentBottom = std::max(extentBottom, y + lineHeight);
        if (format & DT_CALCRECT)
            continue;
        const long baseline = y + m_ascent;
        for (unsigned k = line.first; k < line.first + line.count; ++k) {
            const auto& pending = out.pending[k];
            const auto* glyph = static_cast<const CachedGlyph*>(pending.glyph);
            TextLayoutGlyph quad;
            quad.page = glyph->page;
            quad.dest.left = LONG(x + pending.pen + glyph->bearingX);
            // With y 20, an ascent of 15 and a glyph reaching 11 above the baseline, the top is 35
            // - 11 = 24.
            quad.dest.top = LONG(baseline - glyph->bearingTop);
            quad.dest.right = quad.dest.left + glyph->width;
            quad.dest.bottom = quad.dest.top + glyph->height;
            quad.source = RECT{glyph->atlasX, glyph->atlasY, glyph->atlasX + glyph->width, glyph->atlasY + glyph->height};
            if (clip) {
                // One texel per pixel: cutting the quad cuts its source by the same amounts.
                const LONG cutLeft = std::max<LONG>(0, rect.left - quad.dest.left);
                // An 8 pixel glyph at 96 in a rectangle ending at 100 gets a right cut of 4, so
                // its left half is drawn.
                const LONG cutTop = std::max<LONG>(0, rect.top - quad.dest.top);
                const LONG cutRight = std::max<LONG>(0, quad.dest.right - rect.right);
                const LONG cutBottom = std::max<LONG>(0, quad.dest.bottom - rect.bottom);
                // Nothing would be left of the quad. Both sides are added up because a narrow
                // rectangle can cut a glyph from left and right at once.
                if (cutLeft + cutRight >= glyph->width || cutTop + cutBottom >= glyph->height)
                    continue;
                quad.dest.left += cutLeft;
                quad.source.left += cutLeft;
                quad.dest.top += cutTop;
                quad.source.top += cutTop;
                quad.dest.right -= cutRight;
                quad.source.right -= cutRight;
                quad.dest.bottom -= cutBottom;
                quad.source.bottom -= cutBottom;
            }
            out.glyphs.push_back(quad);
        }
    }
    out.extent = RECT{LONG(extentLeft), LONG(extentTop), LONG(extentRight), LONG(extentBottom)};
}

// [SECTION] Font object: drawing

namespace {

// White texels with the coverage in alpha, `rows` rows of PAGE_SIZE texels from `coverage`.
void expandCoverage(const std::uint8_t* coverage, int rows, int rowPitch, unsigned char* out)
{
    constexpr int width = D3DXFontStandIn::PAGE_SIZE;
    for (int row = 0; row < rows; ++row) {
        // Coverage rows are PAGE_SIZE bytes apart, while the target uses its own pitch in bytes,
        // since a locked texture may have wider rows.
        const std::uint8_t* source = coverage + std::ptrdiff_t(row) * width;
        auto* target = reinterpret_cast<DWORD*>(out + std::ptrdiff_t(row) * rowPitch);
        for (int x = 0; x < width; ++x)
            target[x] = (DWORD(source[x]) << 24) | 0x00FFFFFFu;
    }
}

// Frames the device has ended so far (0 without a device).
unsigned long long scenesEnded()
{
    const D3DDevice* device = D3DInterface::getInstance()->getDevice();
    return device ? device->getScenesEnded() : 0;
}

// The rows of a page texture that holds `rows` rows: a power of two from MIN_TEXTURE_ROWS up.
int textureRowsFor(int rows)
{
    // Doubling means that a filling page replaces its texture only a few times, and PAGE_SIZE is
    // the end of it.
    int height = D3DXFontStandIn::MIN_TEXTURE_ROWS;
    while (height < rows && height < D3DXFontStandIn::PAGE_SIZE)
        height *= 2;
    return height;
}

} // namespace

int D3DXFontStandIn::getPageRows(int page) const
{
    if (page < 0 || page >= int(m_pages.size()))
        return 0;
    // Counts the rows stored so far, including the empty one below the last glyphs, not the
    // texture's height.
    return int(m_pages[size_t(page)].coverage.size() / PAGE_SIZE);
}

int D3DXFontStandIn::getPageTextureRows(int page) const
{
    if (page < 0 || page >= int(m_pages.size()) || !m_pages[size_t(page)].texture)
        return 0;
    return int(m_pages[size_t(page)].texture->getHeight());
}

bool D3DXFontStandIn::growPageTexture(Page& page, int rows)
{
    const int height = textureRowsFor(rows);
    // Starts as transparent white, so the rows beyond the coverage are invisible until glyphs
    // arrive there.
    std::vector<DWORD> texels(size_t(PAGE_SIZE) * size_t(height), 0x00FFFFFFu);
    expandCoverage(page.coverage.data(), rows, PAGE_SIZE * int(sizeof(DWORD)),
                   reinterpret_cast<unsigned char*>(texels.data()));
    // A drawn-only picture: GL holds the texels, the font keeps only the coverage.
    DeviceTexture2D* texture = DeviceTexture2D::createPicture(PAGE_SIZE, unsigned(height), 0, D3DFMT_A8R8G8B8,
                                                              D3DPOOL_MANAGED,
                                                              reinterpret_cast<const std::uint8_t*>(texels.data()));
    if (!texture) {
        // Remembered so that uploadPage() does not build all the texels again on each draw.
        page.textureFailed = true;
        return false;
    }
    // Quads queued in a running batch may still use the old texture, so it is kept with the
    // current frame count instead of being released.
    if (page.texture)
        m_retired.push_back({page.texture, scenesEnded()});
    page.texture = texture;
    // The new texture has all the coverage, so the changed band is set to empty, with its top
    // below its bottom.
    page.dirtyTop = PAGE_SIZE;
    page.dirtyBottom = 0;
    return true;
}

void D3DXFontStandIn::freeRetiredTextures(bool all)
{
    if (m_retired.empty())
        return;
    // The largest value stands above any frame count, so `all` releases everything.
    const unsigned long long frame = all ? ~0ull : scenesEnded();
    auto kept = m_retired.begin();
    for (RetiredTexture& retired : m_retired) {
        // A texture retired at count 7 stays while the count is 7 and goes once it is 8, when the
        // frame that could use it has ended. Those kept are moved forward in place.
        if (retired.frame < frame)
            retired.texture->Release();
        else
            *kept++ = retired;
    }
    m_retired.erase(kept, m_retired.end());
}

bool D3DXFontStandIn::uploadPage(Page& page)
{
    if (page.textureFailed)
        return false;
    const int rows = int(page.coverage.size() / PAGE_SIZE);
    if (rows == 0)
        return true;
    // A missing or too small texture is filled from the whole coverage, so the changed band does
    // not matter on this path.
    if (!page.texture || int(page.texture->getHeight()) < rows)
        return growPageTexture(page, rows);
    page.dirtyBottom = std::min(page.dirtyBottom, rows);
    if (page.dirtyTop >= page.dirtyBottom)
        return true;
    const RECT changed{0, page.dirtyTop, PAGE_SIZE, page.dirtyBottom};
    D3DLOCKED_RECT locked{};
    // On failure the band is left as it is, and the next draw tries the same rows again.
    if (FAILED(page.texture->LockRect(0, &locked, &changed, 0)))
        return false;
    // The locked pointer already stands at the first changed row, so only the coverage side is
    // offset by dirtyTop.
    expandCoverage(page.coverage.data() + size_t(page.dirtyTop) * PAGE_SIZE, page.dirtyBottom - page.dirtyTop,
                   locked.Pitch, static_cast<unsigned char*>(locked.pBits));
    page.texture->UnlockRect(0);
    page.dirtyTop = PAGE_SIZE;
    page.dirtyBottom = 0;
    return true;
}

void D3DXFontStandIn::uploadPages()
{
    // Has to run after layoutText(), because laying out is what renders new glyphs and enlarges
    // pages. Results of single pages are ignored; a glyph whose page has no texture is skipped
    // when drawing.
    freeRetiredTextures(false);
    for (Page& page : m_pages)
        uploadPage(page);
}

DeviceTexture2D* D3DXFontStandIn::pageTexture(const TextLayoutGlyph& glyph) const
{
    // The page number is valid without a check, since only glyphs with a page get into a layout.
    return m_pages[size_t(glyph.page)].texture;
}

void D3DXFontStandIn::drawLayout(ID3DXSprite* sprite, const TextLayout& layout, D3DCOLOR colour)
{
    if (!sprite || layout.glyphs.empty())
        return;
    uploadPages();
    for (const TextLayoutGlyph& glyph : layout.glyphs) {
        if (DeviceTexture2D* texture = pageTexture(glyph)) {
            const D3DXVECTOR3 position(float(glyph.dest.left), float(glyph.dest.top), 0.0f);
            sprite->Draw(texture, &glyph.source, nullptr, &position, colour);
        }
    }
}

int D3DXFontStandIn::DrawText(ID3DXSprite* sprite, const std::wstring& text, int count, RECT* rect, DWORD format,
                              D3DCOLOR colour)
{
    if (!rect)
        return 0;
    // The layout reads the rectangle before measuring overwrites it. With a null sprite the text
    // is still laid out and its height returned, but nothing is drawn.
    layoutText(text, count, *rect, format, m_scratch);
    if (format & DT_CALCRECT) {
        *rect = m_scratch.extent;
        return m_scratch.extent.bottom - m_scratch.extent.top;
    }
    drawLayout(sprite, m_scratch, colour);
    return m_scratch.height;
}

int D3DXFontStandIn::drawTextInBatch(BaseSprite& sprite, const std::wstring& text, int count, RECT* rect,
                                     DWORD format, D3DCOLOR colour)
{
    // Measuring needs no batch, and a null rectangle gives 0 there as well.
    if (!rect || (format & DT_CALCRECT))
        return DrawText(nullptr, text, count, rect, format, colour);
    layoutText(text, count, *rect, format, m_scratch);
    // Uploading in the middle of the caller's batch may replace a page texture; quads already
    // queued keep the retired one.
    if (!m_scratch.glyphs.empty())
        uploadPages();
    for (const TextLayoutGlyph& glyph : m_scratch.glyphs) {
        if (DeviceTexture2D* texture = pageTexture(glyph)) {
            const D3DXVECTOR2 position(float(glyph.dest.left), float(glyph.dest.top));
            sprite.DrawSprite2D(texture, &glyph.source, nullptr, nullptr, 0.0f, &position, colour);
        }
    }
    return m_scratch.height;
}

} // namespace Lanthorn
