// Bitmap fonts, their glyph data, text layout and drawing (see the header).

#include "engine/graphics/BitmapFont.h"

#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/RectF.h"
#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/core/LanthornEngine.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/TastaturLayout.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/D3DXFont.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/graphics/RenderToTexture.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/FontStyle.h"
#include "engine/graphics/SpriteDrawParams.h"
#include "engine/graphics/SpritePair.h"
#include "engine/graphics/Texture.h"
#include "platform/AtomicFile.h"
#include "platform/TextFormatFlags.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace Lanthorn {

namespace {

// The numbers of a blank-separated list (at most `count`); missing ones stay untouched.
int readNumbers(const std::wstring& text, float* out, int count)
{
    // The stream splits at any white space, and the count is tested before a piece is taken. "512
    // 256 7" with a count of 2 therefore stores 512 and 256 and returns 2.
    std::wistringstream stream(text);
    std::wstring piece;
    int read = 0;
    while (read < count && stream >> piece)
        out[read++] = float(parseDouble(piece));
    return read;
}

// Marks every key below the node as read: the font works on its own copy of the element.
void markTreeRead(const XMLNode& node)
{
    // Later reads go to the copy and would leave the original keys unmarked, so the whole subtree
    // of the original is marked here at once.
    node.markRead();
    for (const XMLAttribute* attribute : node.attributes())
        attribute->markRead();
    for (const XMLNode* child : node.children())
        markTreeRead(*child);
}

int intAttribute(const XMLNode& node, const wchar_t* key, int fallback)
{
    // The fallback stands in only for a missing attribute; one that is present with the value 0
    // yields 0.
    const XMLAttribute* attribute = node.getAttribute(key);
    return attribute ? attribute->getInt() : fallback;
}

} // namespace

// [SECTION] Glyph data

BitmapFontData::BitmapFontData(const std::wstring& name)
    : NamedObject(name), m_glyphIndex(GLYPH_INDEX_SIZE, 0)
{
}

BitmapFontData::BitmapFontData(XMLNode& node, const std::wstring& fileName)
    : m_glyphIndex(GLYPH_INDEX_SIZE, 0)
{
    // The name comes first because the log lines below quote it, and the pages are loaded before
    // the letters because readLetter looks them up by name.
    if (const XMLAttribute* name = node.getAttribute(L"NAME"))
        setName(name->getValue());
    if (XMLNode* list = node.getChild(L"TEXTUREN"))
        m_textures.loadTextures(*list, TextureSizeLimits(0, 0xFFFFFFFFu, false, false));
    std::wstring defaultTexture;
    if (const XMLAttribute* texture = node.getAttribute(L"TEXTUR"))
        defaultTexture = texture->getValue();
    // A refused height leaves the earlier reference height in place, so loading goes on after the
    // log line.
    if (const XMLAttribute* zero = node.getAttribute(L"ZERO_SIZE"))
        if (!setReferenceHeight(zero->getFloat()))
            logDataError(fileName, node.getLine(), L"BITMAPFONT_DATA \"" + getName() + L"\": ZERO_SIZE \"" + zero->getValue() +
                                          L"\" is no positive height; 1 is used");
    if (const XMLAttribute* offsets = node.getAttribute(L"OFFSETS")) {
        // The array starts at zero because readNumbers leaves missing entries untouched: "-1 -1"
        // sets left and top and keeps right and bottom at 0.
        float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        readNumbers(offsets->getValue(), values, 4);
        setOffsets(values[0], values[1], values[2], values[3]);
    }
    const unsigned count = node.getChildCount(L"LETTER");
    for (unsigned i = 0; i < count; ++i)
        if (XMLNode* letter = node.getChild(L"LETTER", int(i)))
            readLetter(*letter, defaultTexture, fileName);
    m_valid = true;
}

BitmapFontData::~BitmapFontData() = default;

void BitmapFontData::readLetter(XMLNode& node, const std::wstring& defaultTexture, const std::wstring& fileName)
{
    // The character may stand in a TYPE attribute or in the first property of a TYPE child; the
    // attribute wins. Only the first character of the value counts, and a LETTER without one is
    // skipped silently.
    std::wstring type;
    if (const XMLAttribute* attribute = node.getAttribute(L"TYPE"))
        type = attribute->getValue();
    else if (const XMLNode* child = node.getChild(L"TYPE"))
        if (const XMLProperty* value = child->getProperty(0))
            type = value->getValue();
    if (type.empty())
        return;
    const unsigned code = unsigned(type[0]);
    if (code >= GLYPH_INDEX_SIZE) {
        logDataError(fileName, node.getLine(), L"BITMAPFONT_DATA \"" + getName() + L"\": a LETTER's character lies beyond the "
                                  L"16-bit codes; skipped");
        return;
    }
    BitmapFontLetter letter;
    // A TEXTUR on the letter overrides the one of the whole data element, so a font can spread
    // over several pages.
    std::wstring textureName = defaultTexture;
    if (const XMLAttribute* texture = node.getAttribute(L"TEXTUR"))
        textureName = texture->getValue();
    // A letter with an unknown page is still added. It keeps its widths, so the text around it is
    // spaced as usual, and the sprite simply returns false for the null texture.
    letter.texture = m_textures.getTexture2D(textureName);
    if (!letter.texture)
        logDataError(fileName, node.getLine(), L"BITMAPFONT_DATA \"" + getName() + L"\": the page \"" + textureName +
                                      L"\" of a LETTER is unknown; the letter draws nothing");
    RECT& cell = letter.cell;
    cell.left = intAttribute(node, L"L", 0);
    cell.top = intAttribute(node, L"T", 0);
    // An explicit right or bottom edge wins over a width or height. With L=10 and W=12 the right
    // edge is 22; adding R=30 makes it 30 and the cell 20 wide.
    cell.right = node.getAttribute(L"R") ? intAttribute(node, L"R", 0) : cell.left + intAttribute(node, L"W", 0);
    cell.bottom = node.getAttribute(L"B") ? intAttribute(node, L"B", 0) : cell.top + intAttribute(node, L"H", 0);
    letter.width = float(cell.right - cell.left);
    letter.height = float(cell.bottom - cell.top);
    // A is the space before the ink, B the ink and C the space after it. Without ABC the advance
    // equals the cell width, and a short list such as "1 8" changes A and B and leaves C at 0.
    float abc[3] = {0.0f, letter.width, 0.0f};
    if (const XMLAttribute* widths = node.getAttribute(L"ABC"))
        readNumbers(widths->getValue(), abc, 3);
    letter.A = abc[0];
    letter.B = abc[1];
    letter.C = abc[2];
    addLetter(code, letter);
}

// The index table holds the letter's position in m_letters, so the index must be taken before the
// push. Adding a code twice makes the later letter the one that is found, while the earlier one
// stays in the list.
bool BitmapFontData::addLetter(unsigned code, const BitmapFontLetter& letter)
{
    if (code >= GLYPH_INDEX_SIZE)
        return false;
    m_glyphIndex[code] = std::uint32_t(m_letters.size());
    m_letters.push_back(letter);
    return true;
}

bool BitmapFontData::setReferenceHeight(float height)
{
    // The negated comparison also refuses NaN, which would pass a plain test for height <= 0.
    // Infinity is refused because its inverse would be 0, and layout divides by that inverse.
    if (!(height > 0.0f) || !std::isfinite(height))
        return false;
    // Kept as an inverse because layout multiplies by it: a reference height of 32 stores 0.03125,
    // and a font height of 24 then gives a glyph scale of 0.75.
    m_inverseReferenceHeight = 1.0f / height;
    return true;
}

void BitmapFontData::setOffsets(float left, float top, float right, float bottom)
{
    // Layout adds these to the quad's edges in pixels, without the glyph scale. Negative left and
    // top values and positive right and bottom values enlarge the quad, which is how generated
    // fonts make room for the halo.
    m_offsets[0] = left;
    m_offsets[1] = top;
    m_offsets[2] = right;
    m_offsets[3] = bottom;
}

// [SECTION] Bitmap font

BitmapFont::BitmapFont(XMLNode& node, BitmapFontInterface& fonts) : Font(node)
{
    // The glyph data must already be registered with the interface, since it is looked up here
    // once. The face name is the second choice when BITMAPFONT_DATA is missing or names nothing
    // known.
    BitmapFontData* data = nullptr;
    if (const XMLAttribute* dataName = node.getAttribute(L"BITMAPFONT_DATA"))
        data = fonts.findFontData(dataName->getValue());
    if (!data)
        data = fonts.findFontData(getFaceName());
    setData(data);
    if (const XMLNode* params = node.getChild(L"CREATE_PARAMS")) {
        // The copy lets buildFontData run again at a later device reset without depending on the
        // lifetime of the loaded XML tree.
        m_createParams = std::make_unique<XMLNode>(*params);
        markTreeRead(*params);
    }
    else
        m_createParams = std::make_unique<XMLNode>(L"CREATE_PARAMS");
    // Only notes that pages are to be generated; the rendering waits for create.
    m_generate = intAttribute(node, L"CREATE_BITMAP_FONT_DATA", 0) != 0;
    computeScaledHeight();
}

BitmapFont::BitmapFont(const std::wstring& name, BitmapFontData* data)
    : Font(name), m_createParams(std::make_unique<XMLNode>(L"CREATE_PARAMS"))
{
    setData(data);
    computeScaledHeight();
}

BitmapFont::~BitmapFont()
{
    // Gives back the font's reference; the data lives on while the interface or another font still
    // holds one.
    setData(nullptr);
}

void BitmapFont::setData(BitmapFontData* data)
{
    // The new reference is taken before the old one is dropped. When both are the same object and
    // this font holds the last reference, the other order would destroy it before it is stored
    // again.
    if (data)
        data->addRef();
    if (m_data)
        m_data->release();
    m_data = data;
}

void BitmapFont::computeScaledHeight()
{
    // The base class is called by name because BitmapFont::getHeight would return this very cached
    // value for a generating font.
    m_scaledHeight = Font::getHeight(true);
}

bool BitmapFont::create()
{
    // The flag is set before the build, so the body runs once until releaseFont or onResetDevice
    // clears it. A build that failed is therefore not repeated by calling create again;
    // fontCreated is still raised and the return value shows that no data is there.
    if (!m_created) {
        m_created = true;
        computeScaledHeight();
        if (m_generate) {
            setData(nullptr);
            buildFontData();
        }
        fontCreated(*this);
    }
    return m_data != nullptr;
}

void BitmapFont::onResetDevice()
{
    // Fonts with loaded data have nothing to rebuild. A generated font keeps its pages if its size
    // does not follow the screen and the pages rendered properly, as managed textures survive a
    // reset; otherwise it is rendered again.
    if (!m_generate || (!isScaledWithScreen() && m_data && m_data->isValid()))
        return;
    setData(nullptr);
    // A font that was never created only drops its data here and is built at its first create.
    // Clearing the flag is what makes create do its work again.
    if (m_created) {
        m_created = false;
        create();
    }
}

float BitmapFont::getHeight(const bool& scaled) const
{
    // buildFontData also cuts the system font's height to a whole number for the reference height.
    // If that is 21.6, both sides use 21, the glyph scale becomes 1 and the pages are drawn at the
    // size they were rendered.
    if (m_generate && scaled)
        return std::trunc(m_scaledHeight);
    return Font::getHeight(scaled);
}

void BitmapFont::releaseFont()
{
    // Loaded data is kept because create could not bring it back, while generated data is rebuilt
    // by the next create.
    if (m_generate)
        setData(nullptr);
    m_created = false;
}

void BitmapFont::setHeight(const int& height)
{
    // The cached height must follow the new one. Pages already generated are not rendered again
    // here; layout scales them to the new height.
    Font::setHeight(height);
    computeScaledHeight();
}

// [SECTION] Generated glyph pages

namespace {

// Pages are never larger than this, whatever SIZE_TABLES says.
constexpr unsigned kMaxPageEdge = 4096;
// Glyphs that would need more pages than this are left out (and logged).
constexpr int kMaxPages = 32;

void markRange(std::vector<char>& wanted, unsigned first, unsigned last, char value)
{
    // The clamp keeps the writes inside the table and lets the loop end even for an upper bound of
    // 0xFFFFFFFF. If the first code lies past the table, nothing is marked.
    last = std::min(last, BitmapFontData::GLYPH_INDEX_SIZE - 1);
    for (unsigned code = first; code <= last; ++code)
        wanted[code] = value;
}

void markCharacters(std::vector<char>& wanted, const std::u16string& characters)
{
    for (char16_t c : characters)
        if (c != 0 && unsigned(c) < BitmapFontData::GLYPH_INDEX_SIZE)
            wanted[c] = 1;
}

// Renders the glyphs of every page into an off-screen target with the system font (halo
// included), reads each page back into a page texture of the data and appends the letters.
// A page that cannot be rendered leaves its glyphs blank and the data invalid.
void renderPages(BitmapFontData& data, D3DXFont& system, const FontStyle& style, const std::vector<GlyphCell>& cells,
                 int lastPage, unsigned pageWidth, unsigned pageHeight)
{
    D3DDevice* device = D3DInterface::getInstance()->getDevice();
    SpritePair* pair = D3DInterface::getInstance()->getSpritePair();
    RenderToTexture target(RECT{0, 0, LONG(pageWidth), LONG(pageHeight)}, D3DFMT_A8R8G8B8, D3DFMT_D24X8, true);
    target.recreate();
    // Invalid data makes the next onResetDevice build the pages again, even for a font that does
    // not scale with the screen.
    if (!device || !pair || !target.isCreated()) {
        logMessage(1, 100, L"Bitmap font \"" + data.getName() + L"\": no off-screen target for its glyph pages");
        data.setValid(false);
        return;
    }
    BaseSprite* sprite = pair->getD3DXSprite();
    const float* offsets = data.getOffsets();
    std::vector<DWORD> pixels;
    for (int page = 0; page <= lastPage; ++page) {
        auto* texture = new Texture2D();
        texture->setName(L"page" + std::to_wstring(page));
        bool ok = texture->createEmpty(pageWidth, pageHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
        if (ok && target.begin()) {
            // The page starts with alpha 0 everywhere, so texels that no glyph or halo touches
            // stay transparent.
            device->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00FFFFFF, 1.0f, 0);
            const bool batch = sprite->Begin(SPRITE_ALPHABLEND);
            for (unsigned code = 0; code < cells.size(); ++code) {
                const GlyphCell& cell = cells[code];
                if (!cell.wanted || !cell.inFont || cell.page != page)
                    continue;
                // A negative A would put ink left of the cell, so the pen is moved right by its
                // whole part. With a cell at 40, A of -2.5 and a left offset of -1, shift is 42
                // and the text rectangle starts at 43.
                const float shift = float(cell.cell.left) - std::trunc(std::min(cell.A, 0.0f));
                // Taking the offsets away shrinks the cell by the halo margins. A cell 24 high
                // with offsets of -1 above and 3 below leaves 20 rows, the font's own height, and
                // DT_BOTTOM sets the glyph on the lower edge of these.
                RECT rect{LONG(shift - offsets[0]), LONG(float(cell.cell.top) - offsets[1]),
                          LONG(shift + cell.B + cell.C - offsets[2]), LONG(float(cell.cell.bottom) - offsets[3])};
                system.draw(std::wstring(1, wchar_t(code)), rect, DT_NOCLIP | DT_BOTTOM, style, nullptr);
                // The letter is added whether or not the page succeeds later, so a failed page
                // still leaves widths for the layout.
                BitmapFontLetter letter;
                letter.texture = texture;
                letter.cell = cell.cell;
                letter.width = float(cell.cell.right - cell.cell.left);
                letter.height = float(cell.cell.bottom - cell.cell.top);
                letter.A = cell.A;
                letter.B = cell.B;
                letter.C = cell.C;
                data.addLetter(code, letter);
            }
            // End is called only if Begin succeeded. The pixels are then read after the batch has
            // ended and while the target is still begun.
            const bool ended = batch && sprite->End();
            UINT width = 0, height = 0;
            const bool read = device->readPixels(pixels, width, height) && width == pageWidth && height == pageHeight;
            // target.end stands first in the condition so that it runs even when the batch or the
            // read failed; behind the other tests it could be skipped and the target would stay
            // begun.
            ok = target.end() && ended && read;
            D3DLOCKED_RECT locked{};
            RECT all{0, 0, LONG(pageWidth), LONG(pageHeight)};
            if (ok && texture->lockRect(0, locked, &all, 0)) {
                // Rows are copied one by one because the pitch of a locked texture may be larger
                // than the pageWidth * 4 bytes of a packed row.
                for (unsigned y = 0; y < pageHeight; ++y)
                    std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch),
                                pixels.data() + size_t(y) * pageWidth, pageWidth * 4);
                ok = texture->unlockRect(0);
            } else {
                ok = false;
            }
        } else {
            ok = false;
        }
        if (!ok) {
            logMessage(1, 100, L"Bitmap font \"" + data.getName() + L"\": glyph page " + std::to_wstring(page) +
                       L" could not be rendered; its glyphs stay blank");
            data.setValid(false);
        }
        // A failed page is added as well, since the letters made above already point to its
        // texture.
        data.getTextures().addTexture(texture, true);
    }
}

} // namespace

bool saveTextureAsPng(Texture2D& texture, const std::string& path, Platform::WriteError* error)
{
    const unsigned width = texture.getWidth();
    const unsigned height = texture.getHeight();
    std::vector<std::uint8_t> bytes(size_t(width) * height * 4);
    D3DLOCKED_RECT locked{};
    RECT all{0, 0, LONG(width), LONG(height)};
    Platform::WriteError failure;
    // The size is tested before the lock, so an empty texture is never locked and no unlock is
    // owed on this path.
    if (width == 0 || height == 0 || !texture.lockRect(0, locked, &all, D3DLOCK_READONLY)) {
        failure.message = "the texture \"" + toUtf8(texture.getName()) + "\" cannot be read";
    } else {
        // This packs the rows: the source advances by the pitch, the destination by exactly width
        // * 4 bytes, which is the layout the buffer was sized for.
        for (unsigned y = 0; y < height; ++y)
            std::memcpy(bytes.data() + size_t(y) * width * 4,
                        static_cast<const std::uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch), width * 4);
        // The texture can be released before encoding because the bytes are a full copy by now.
        texture.unlockRect(0);
        std::vector<std::uint8_t> png;
        if (!encodePngToMemory(bytes.data(), width, height, png))
            failure.message = "the texture \"" + toUtf8(texture.getName()) + "\" cannot be encoded";
        else if (Platform::writeFileAtomically(path, std::string(png.begin(), png.end()), &failure))
            return true;
    }
    // Each failure above leaves its reason in the local record and arrives here, so it is logged
    // even when the caller passes no error pointer. On success the caller's record is not touched.
    logMessage(1, 100, L"The texture \"" + texture.getName() + L"\" could not be saved as a PNG file: " +
               fromUtf8(failure.message));
    if (error)
        *error = failure;
    return false;
}

// Picks a power-of-two page from the area the cells need, with a quarter step added to the
// exponent as slack for unfilled row ends. A total width of 3000 at height 20 is 60000 pixels, so
// e is about 8.19 and the page 512 by 256. An area of 100000 gives about 8.55 and the full 512 by
// 512.
void BitmapFont::automaticPageSize(double totalWidth, int cellHeight, unsigned& width, unsigned& height)
{
    const double area = totalWidth * double(cellHeight);
    // Written as a negation so that NaN lands here too; it also keeps the logarithm below from
    // seeing zero or a negative exponent.
    if (!(area >= 1.0)) {
        width = height = 1;
        return;
    }
    const double e = std::log2(std::sqrt(area)) + 0.25;
    // The exponent is capped at 9, which gives 2 << 9 = 1024. Larger areas get a full 1024 square
    // and spread over several pages.
    const int k = std::min(int(e), 9);
    width = std::min(2u << unsigned(k), 1024u);
    height = (e - double(int(e)) >= 0.5 || int(e) > 9) ? width : width / 2;
    height = std::min(height, 1024u);
}

bool BitmapFont::wantsDefaultSet(const XMLNode& params)
{
    // Giving any RANGE replaces the default set, unless DEFAULT_RANGES asks for both.
    return params.getChildCount(L"RANGE") == 0 || intAttribute(params, L"DEFAULT_RANGES", 0) != 0;
}

void BitmapFont::markWantedCodes(const XMLNode& params, const std::vector<char16_t>& textCharacters,
                                 std::vector<char>& wanted)
{
    wanted.assign(BitmapFontData::GLYPH_INDEX_SIZE, 0);
    // Ranges apply in document order and the later one wins, so ADD="0" can cut a hole into an
    // earlier range: 32 to 126 followed by 48 to 57 with ADD 0 leaves out the digits.
    const unsigned ranges = params.getChildCount(L"RANGE");
    for (unsigned i = 0; i < ranges; ++i) {
        const XMLNode* range = params.getChild(L"RANGE", int(i));
        if (!range)
            continue;
        const char add = intAttribute(*range, L"ADD", 1) != 0 ? 1 : 0;
        const XMLAttribute* start = range->getAttribute(L"START");
        const XMLAttribute* end = range->getAttribute(L"END");
        // START alone means that single character, END alone means 32 up to END, and a RANGE with
        // neither covers 32 to 256. A range whose end lies before its start is ignored.
        unsigned first = 32;
        unsigned last = 256;
        if (start) {
            first = start->getUnsigned();
            last = end ? end->getUnsigned() : first;
        } else if (end) {
            last = end->getUnsigned();
        }
        if (last >= first)
            markRange(wanted, first, last, add);
    }
    // The default set is added after the ranges, so a range with ADD="0" cannot remove a character
    // that belongs to it.
    if (!wantsDefaultSet(params))
        return;
    markRange(wanted, 32, 128, 1);
    for (unsigned code : {167u, 178u, 196u, 214u, 220u, 223u, 228u, 246u, 252u, 8364u, 8734u})
        wanted[code] = 1;
    // Characters that can be typed are included so that text entered by the user can be shown,
    // even if no game text contains them.
    if (TastaturLayout* layout = TastaturLayoutManager::getInstance()->getActiveLayout()) {
        std::u16string characters;
        for (wchar_t c : layout->getTypeableChars())
            if (unsigned(c) < 0xFFFF)
                characters.push_back(char16_t(c));
        markCharacters(wanted, characters);
    }
    markCharacters(wanted, std::u16string(textCharacters.begin(), textCharacters.end()));
}

void BitmapFont::buildFontData()
{
    // Pages are rendered on the device: without one there is nothing to build (the next
    // device reset tries again).
    if (!D3DInterface::getInstance()->getDevice()) {
        // Returning here leaves m_data null, so create returns false. onResetDevice then sees no
        // valid data and tries again.
        logMessage(1, 100, L"Bitmap font \"" + getName() + L"\": no device to render its glyph pages");
        return;
    }
    // A system font with this font's settings renders the glyphs.
    XMLNode settings(L"D3DXFONT");
    settings.addAttribute(new XMLAttribute(L"NAME", L"~" + getName()));
    settings.addAttribute(new XMLAttribute(L"FONT_NAME", getFaceName()));
    settings.addAttribute(new XMLAttribute(L"HEIGHT", getStoredHeight()));
    settings.addAttribute(new XMLAttribute(L"WIDTH", getWidth()));
    settings.addAttribute(new XMLAttribute(L"SIZE", getWeight()));
    settings.addAttribute(new XMLAttribute(L"ITALIC", isItalic() ? 1 : 0));
    settings.addAttribute(new XMLAttribute(L"SCALE_WITH_SCREEN", isScaledWithScreen() ? 1 : 0));
    auto* system = new D3DXFont(settings);
    system->create();
    // If this is null, the measuring loop does not run at all; the result is then data without
    // letters, which layout treats as nothing to draw.
    ID3DXFont* glyphs = system->getD3DXFont();

    FontStyle style;
    // The halo colour starts fully transparent and counts only if the FONTSTYLE of the parameters
    // changes the style.
    style.setHalo(D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.0f));
    if (XMLNode* styleNode = m_createParams->getChild(L"FONTSTYLE"))
        style.load(*styleNode);
    // These are the halo's margins around a glyph: left and top zero or negative, right and bottom
    // zero or positive. Radius 2 with a shadow of (1, 1) gives -1, -1, 3, 3. A shadow further out
    // than the radius leaves 0 on the side it points away from.
    float extents[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (style.getDrawHalo()) {
        const float radius = style.getRadius();
        const D3DXVECTOR2& shadow = style.getShadow();
        extents[0] = std::min(0.0f, shadow.x - radius);
        extents[1] = std::min(0.0f, shadow.y - radius);
        extents[2] = std::max(0.0f, radius + shadow.x);
        extents[3] = std::max(0.0f, radius + shadow.y);
    }
    const int height = int(system->getHeight(true));
    // Every cell has the same height, font height plus both vertical margins: 20 with margins of 1
    // and 3 makes 24.
    const int cellHeight = int(float(height) + std::fabs(extents[1]) + std::fabs(extents[3]));
    int space = intAttribute(*m_createParams, L"SPACE", 0);
    space = std::clamp(space, 0, 256);

    std::vector<char> wanted;
    // The texts are asked only for the default set: they live in the engine object.
    std::vector<char16_t> textCharacters;
    if (wantsDefaultSet(*m_createParams))
        if (LanthornEngine* engine = LanthornEngine::getInstance())
            textCharacters = engine->getLanguageManager()->getUsedCharacters();
    markWantedCodes(*m_createParams, textCharacters, wanted);
    std::vector<GlyphCell> cells(BitmapFontData::GLYPH_INDEX_SIZE);
    std::vector<float> widths(BitmapFontData::GLYPH_INDEX_SIZE, 0.0f);
    double total = 0.0;
    bool anyCell = false;
    TextLayout inkLayout;
    for (unsigned code = 0; glyphs && code < BitmapFontData::GLYPH_INDEX_SIZE; ++code) {
        if (!wanted[code])
            continue;
        const int advance = glyphs->getAdvance(wchar_t(code));
        GlyphCell& cell = cells[code];
        cell.wanted = true;
        // Characters without an advance get no cell and no letter.
        cell.inFont = advance > 0;
        if (!cell.inFont)
            continue;
        // The ink's place on the pen's line gives the ABC widths.
        cell.B = float(advance);
        // The rectangle starts at 0 and is far larger than any glyph, so the ink's left edge is A
        // itself. With an advance of 10 and ink from 1 to 8, A is 1, B is 7 and C is 2. A
        // character without ink, such as the space, keeps B as its whole advance.
        glyphs->layoutText(std::wstring(1, wchar_t(code)), 1, RECT{0, 0, 1 << 20, 1 << 20}, DT_NOCLIP, inkLayout);
        if (!inkLayout.glyphs.empty()) {
            const RECT& ink = inkLayout.glyphs.front().dest;
            cell.A = float(ink.left);
            cell.B = float(std::max<LONG>(ink.right - ink.left, 0));
            cell.C = float(advance) - cell.A - cell.B;
        }
        // This is the cell width the quad in layout will need: the three widths, without a
        // negative C, plus both side margins. With A 1, B 7, C 2 and margins of 1 and 3 it is 14.
        // A negative A counts by its size because the ink reaches left of the pen.
        widths[code] = std::max(cell.C, 0.0f) + std::fabs(cell.A) + cell.B + std::fabs(extents[0]) +
                       std::fabs(extents[2]);
        // The gap is counted between cells only, so the total is the length of one long row, which
        // automaticPageSize then folds into a page.
        if (anyCell)
            total += space;
        total = std::trunc(total + widths[code]);
        anyCell = true;
    }

    unsigned pageWidth = 0;
    unsigned pageHeight = 0;
    float sizes[2] = {0.0f, 0.0f};
    const XMLAttribute* sizeTables = m_createParams->getAttribute(L"SIZE_TABLES");
    const int sizeCount = sizeTables ? readNumbers(sizeTables->getValue(), sizes, 2) : 0;
    if (sizeCount > 0) {
        pageWidth = unsigned(std::clamp(sizes[0], 1.0f, float(kMaxPageEdge)));
        // A single number in SIZE_TABLES gives a square page; both edges are held between 1 and
        // kMaxPageEdge.
        pageHeight = sizeCount > 1 ? unsigned(std::clamp(sizes[1], 1.0f, float(kMaxPageEdge))) : pageWidth;
    } else {
        automaticPageSize(total, cellHeight, pageWidth, pageHeight);
    }

    // Rows, then pages, in code order.
    int left = 0, top = 0, bottom = cellHeight, page = 0;
    for (unsigned code = 0; code < BitmapFontData::GLYPH_INDEX_SIZE; ++code) {
        GlyphCell& cell = cells[code];
        if (!cell.wanted || !cell.inFont)
            continue;
        int right = int(float(left) + widths[code]);
        // The row is full, so the cell starts the next one. With cells 24 high and a space of 1,
        // rows start at 0, 25, 50 and so on.
        if (right > int(pageWidth)) {
            left = 0;
            top += cellHeight + space;
            bottom += cellHeight + space;
            right = int(widths[code]);
        }
        // Checked after the row break, because that break is what usually pushes the bottom edge
        // past the page. Left is then already 0, and the new page starts with this glyph.
        if (bottom > int(pageHeight)) {
            if (page + 1 >= kMaxPages) {
                logMessage(1, 100, L"Bitmap font \"" + getName() + L"\": its glyphs need more than " +
                                       std::to_wstring(kMaxPages) + L" pages; the rest are left out");
                // Clearing inFont from this glyph on makes renderPages skip the rest. Their cells
                // were never placed and would otherwise be drawn at the top left of page 0.
                for (unsigned rest = code; rest < BitmapFontData::GLYPH_INDEX_SIZE; ++rest)
                    cells[rest].inFont = false;
                break;
            }
            ++page;
            top = 0;
            bottom = cellHeight;
            right = int(float(left) + widths[code]);
        }
        cell.cell = RECT{left, top, right, bottom};
        cell.page = page;
        // The gap goes to the right of the cell, so the first cell of a row always starts at 0.
        left = right + space;
    }

    auto* data = new BitmapFontData(getName());
    data->setOffsets(extents[0], extents[1], extents[2], extents[3]);
    data->setReferenceHeight(float(height));
    // Set before rendering, because renderPages clears it again when a page fails.
    data->setValid(true);
    if (anyCell)
        renderPages(*data, *system, style, cells, page, pageWidth, pageHeight);
    // setData takes the font's own reference, so the one from new is given back on the next line
    // and the font alone keeps the data alive. The system font goes last since the pages were
    // drawn with it.
    setData(data);
    data->release();
    system->release();
}

// [SECTION] Laid-out text

GlyphPlacement::GlyphPlacement(const BitmapFontLetter* letter_, const float& scale) : letter(letter_)
{
    // A placement without a letter keeps its default values, and the drawing code skips it.
    if (!letter)
        return;
    srcLeft = float(letter->cell.left);
    srcRight = float(letter->cell.right);
    srcTop = float(letter->cell.top);
    srcBottom = float(letter->cell.bottom);
    const float a = letter->A * scale;
    const float b = letter->B * scale;
    const float c = letter->C * scale;
    // The quad runs from pen + leftOverhang to pen + inkExtent. With A -2, B 8 and C 1 that is -2
    // to 9, or 11 pixels, the cell width buildFontData reserves without a halo, while the pen
    // moves on by only 7.
    leftOverhang = std::min(a, 0.0f);
    inkExtent = std::max(a, 0.0f) + b + std::max(c, 0.0f);
    advance = a + b + c;
}

FontText* BitmapFontText::clone() const
{
    return new BitmapFontText(*this);
}

namespace {

// A word of the text: characters [begin, end).
struct WordSpan {
    size_t begin;
    size_t end;
};

bool isBreakingMark(wchar_t c)
{
    // A mark closes its word and stays part of it, so a line may break after it: "well-known"
    // becomes "well-" and "known".
    return c == L'-' || c == L'/' || c == L'\\';
}

// Splits the text into lines of words; leading and trailing lines without words are dropped.
void splitWords(const std::wstring& text, std::vector<std::vector<WordSpan>>& lines)
{
    lines.assign(1, {});
    size_t wordStart = 0;
    // Empty spans are dropped, so several blanks in a row do not produce empty words.
    auto endWord = [&](size_t end) {
        if (end > wordStart)
            lines.back().push_back(WordSpan{wordStart, end});
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (isBlank(c)) {
            endWord(i);
            wordStart = i + 1;
        } else if (c == L'\n' || c == L'\r') {
            endWord(i);
            // A carriage return followed by a line feed counts as one break; without the skip each
            // such pair would add a blank line.
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
            wordStart = i + 1;
            lines.emplace_back();
        } else if (isBreakingMark(c)) {
            endWord(i + 1);
            wordStart = i + 1;
        }
    }
    endWord(text.size());
    // Only the outer empty lines go. "\n\na\n\nb\n" splits into six lines, and three remain: "a",
    // an empty one and "b". Text made of blanks alone leaves no line.
    size_t first = 0;
    while (first < lines.size() && lines[first].empty())
        ++first;
    size_t last = lines.size();
    while (last > first && lines[last - 1].empty())
        --last;
    // The tail is erased first, so that the count of leading lines still points to the right place
    // for the second erase.
    lines.erase(lines.begin() + long(last), lines.end());
    lines.erase(lines.begin(), lines.begin() + long(first));
}

// Cuts a quad at the target's edges, moving the source edges by the same fraction.
// False when the quad lies entirely outside.
bool clipPlacement(GlyphPlacement& p, const RECT& target)
{
    const float left = float(target.left), right = float(target.right);
    const float top = float(target.top), bottom = float(target.bottom);
    // A quad that only touches an edge counts as outside. One that passes and crosses an edge has
    // a positive extent in that direction, so the divisions below never divide by zero.
    if (p.quadRight <= left || p.quadLeft >= right || p.quadBottom <= top || p.quadTop >= bottom)
        return false;
    // Fractions are taken from the uncut quad, so cutting one edge does not disturb the opposite
    // one. For a quad from 0 to 20 over a cell at 100 that is 10 wide, a target from 5 to 15 gives
    // source edges 102.5 and 107.5.
    const GlyphPlacement uncut = p;
    const float width = uncut.quadRight - uncut.quadLeft;
    const float height = uncut.quadBottom - uncut.quadTop;
    const float letterLeft = float(p.letter ? p.letter->cell.left : 0);
    const float letterTop = float(p.letter ? p.letter->cell.top : 0);
    const float letterWidth = p.letter ? p.letter->width : 0.0f;
    const float letterHeight = p.letter ? p.letter->height : 0.0f;
    if (uncut.quadLeft < left) {
        p.srcLeft = letterLeft + (left - uncut.quadLeft) / width * letterWidth;
        p.quadLeft = left;
    }
    if (uncut.quadRight > right) {
        p.srcRight = letterLeft + (right - uncut.quadLeft) / width * letterWidth;
        p.quadRight = right;
    }
    if (uncut.quadTop < top) {
        p.srcTop = letterTop + (top - uncut.quadTop) / height * letterHeight;
        p.quadTop = top;
    }
    if (uncut.quadBottom > bottom) {
        p.srcBottom = letterTop + (bottom - uncut.quadTop) / height * letterHeight;
        p.quadBottom = bottom;
    }
    return true;
}

} // namespace

void BitmapFontText::layout()
{
    lines.clear();
    const bool measure = (flags & DT_CALCRECT) != 0;
    if (measure) {
        // Empty text measures as a point in the middle of the target. For other text the rectangle
        // starts turned inside out, so that the minimum and maximum taken per glyph can shrink it
        // onto the text.
        if (text.empty()) {
            const LONG x = (target.left + target.right) / 2;
            const LONG y = (target.top + target.bottom) / 2;
            measured = RECT{x, y, x, y};
        } else {
            measured = RECT{target.right, target.bottom, target.left, target.top};
        }
    }
    auto* font = dynamic_cast<BitmapFont*>(getFont());
    BitmapFontData* data = font ? font->getData() : nullptr;
    if (!data || data->getLetters().empty())
        return;

    std::vector<std::vector<WordSpan>> sourceLines;
    splitWords(text, sourceLines);

    const float inverseHeight = data->getInverseReferenceHeight();
    // Font height over reference height, times the text's own scale unless that is negative, which
    // means none. Height 24 over 32 gives 0.75, and dividing by the inverse again gives a line
    // height of 24.
    float glyphScale = font->getHeight(true) * inverseHeight;
    if (scale >= 0.0f)
        glyphScale *= scale;
    const float lineHeight = glyphScale / inverseHeight;
    const float available = float(target.right - target.left) - 0.5f;
    const GlyphPlacement space(data->findLetter(L' '), glyphScale);

    std::vector<GlyphPlacement> word;
    for (const std::vector<WordSpan>& sourceLine : sourceLines) {
        // One output line is opened per source line even when it has no words, so blank lines keep
        // their height.
        lines.emplace_back();
        // A word that ends with a hyphen takes the next one without a space, unless a blank
        // stood between them in the text ("well-known", but "ace - the card").
        bool gluedToNext = false;
        for (const WordSpan& span : sourceLine) {
            word.clear();
            float wordWidth = 0.0f;
            for (size_t i = span.begin; i < span.end; ++i) {
                // Characters for which the data returns no letter are left out and take no width.
                const BitmapFontLetter* letter = data->findLetter(unsigned(text[i]));
                if (!letter)
                    continue;
                word.emplace_back(letter, glyphScale);
                wordWidth += word.back().advance;
            }
            BitmapTextLine* line = &lines.back();
            // The test needs a line that already holds something, so a word wider than the target
            // gets a line of its own instead of leaving an empty one. With 99.5 available, a line
            // of 60, a space of 5 and a word of 40 need 105 and cause a break.
            if ((flags & DT_WORDBREAK) && !line->placements.empty() &&
                available < line->width + space.advance + wordWidth) {
                lines.emplace_back();
                // The pointer is fetched again because growing the vector may have moved its
                // elements.
                line = &lines.back();
            }
            if (!line->placements.empty() && !gluedToNext) {
                line->placements.push_back(space);
                line->width += space.advance;
            }
            line->placements.insert(line->placements.end(), word.begin(), word.end());
            line->width += wordWidth;
            gluedToNext = text[span.end - 1] == L'-' && span.end < text.size() && !isBlank(text[span.end]);
        }
    }

    const float* offsets = data->getOffsets();
    const float count = float(lines.size());
    for (size_t j = 0; j < lines.size(); ++j) {
        BitmapTextLine& line = lines[j];
        // Top-aligned lines keep fractional positions, while bottom and centred text is cut to
        // whole pixels. Two lines of 20 in a target from 0 to 100 start at 60 and 80 with
        // DT_BOTTOM, and at 30 and 50 with DT_VCENTER. DT_BOTTOM wins if both are set.
        float y = float(target.top) + float(j) * lineHeight;
        if (flags & DT_BOTTOM)
            y = std::trunc(float(target.bottom) - count * lineHeight + float(j) * lineHeight);
        else if (flags & DT_VCENTER)
            y = std::trunc((float(target.top + target.bottom) - count * lineHeight) * 0.5f + float(j) * lineHeight);
        float pen = float(target.left);
        if (flags & DT_RIGHT)
            pen = std::trunc(float(target.right) - line.width);
        else if (flags & DT_CENTER)
            pen = std::trunc((float(target.left + target.right) - line.width) * 0.5f);

        // Surviving glyphs are moved to the front of the same vector. The write position never
        // passes the read position, and p is a copy, so nothing is overwritten before it is read.
        size_t kept = 0;
        for (size_t i = 0; i < line.placements.size(); ++i) {
            GlyphPlacement p = line.placements[i];
            // The offsets widen the quad to match the halo margin in the cell; they do not enter
            // the advance, so neighbouring quads may overlap without spreading the text.
            p.quadLeft = pen + p.leftOverhang + offsets[0];
            p.quadRight = pen + p.inkExtent + offsets[2];
            p.quadTop = y + offsets[1];
            p.quadBottom = y + lineHeight + offsets[3];
            // The pen moves before the clip test, so a glyph that is dropped still holds its place
            // in the line.
            pen += p.advance;
            if (!(flags & DT_NOCLIP) && !clipPlacement(p, target))
                continue;
            // Measured after clipping, so without DT_NOCLIP the result counts only the parts
            // inside the target.
            if (measure) {
                measured.left = std::min(measured.left, LONG(std::trunc(p.quadLeft)));
                measured.top = std::min(measured.top, LONG(std::trunc(p.quadTop)));
                measured.right = std::max(measured.right, LONG(std::trunc(p.quadRight)));
                measured.bottom = std::max(measured.bottom, LONG(std::trunc(p.quadBottom)));
            }
            line.placements[kept++] = p;
        }
        line.placements.resize(kept);
    }
}

// [SECTION] Interface

BitmapFontInterface::~BitmapFontInterface()
{
    // Named with its class since a destructor does not reach overrides further down; the data
    // references have to be given back while the list still exists.
    BitmapFontInterface::clear();
}

void BitmapFontInterface::clear()
{
    FontDrawInterface::clear();
    std::vector<BitmapFontData*> data;
    // The list is emptied before the releases, so m_fontData never holds a pointer to data that is
    // already gone.
    data.swap(m_fontData);
    for (BitmapFontData* entry : data)
        entry->release();
}

void BitmapFontInterface::load(XMLNode& root, const std::wstring& fileName)
{
    // All glyph data is read before the fonts, because the BitmapFont constructor looks its data
    // up by name in this interface.
    const unsigned dataCount = root.getChildCount(L"BITMAPFONT_DATA");
    for (unsigned i = 0; i < dataCount; ++i) {
        XMLNode* node = root.getChild(L"BITMAPFONT_DATA", int(i));
        if (!node)
            continue;
        node->markRead();
        auto* data = new BitmapFontData(*node, fileName);
        if (!addFontData(data))
            logDataError(fileName, node->getLine(),
                         L"BITMAPFONT_DATA \"" + data->getName() + L"\" is defined twice; the first is kept");
        // The list took its own reference in addFontData, so this drops the one from new. A
        // refused duplicate is destroyed here, which is why its name is logged before.
        data->release();
    }
    const unsigned fontCount = root.getChildCount(L"BITMAPFONT");
    for (unsigned i = 0; i < fontCount; ++i) {
        XMLNode* node = root.getChild(L"BITMAPFONT", int(i));
        if (!node)
            continue;
        node->markRead();
        auto* font = new BitmapFont(*node, *this);
        // A generating font has no data at this point by design; its pages come with create.
        if (!font->getData() && !font->isGenerating())
            logDataError(fileName, node->getLine(), L"BITMAPFONT \"" + font->getName() + L"\" names no known glyph data; "
                                      L"it draws nothing");
        if (!addFont(font))
            logDataError(fileName, node->getLine(), L"BITMAPFONT \"" + font->getName() + L"\" is defined twice; the first is kept");
        font->release();
    }
}

bool BitmapFontInterface::addFontData(BitmapFontData* data)
{
    if (!data)
        return false;
    // Refusing a second entry of the same name keeps names unique, so the linear search in
    // findFontData has one possible answer.
    for (BitmapFontData* kept : m_fontData)
        if (kept == data || kept->getName() == data->getName())
            return false;
    data->addRef();
    m_fontData.push_back(data);
    return true;
}

BitmapFontData* BitmapFontInterface::findFontData(const std::wstring& name) const
{
    for (BitmapFontData* data : m_fontData)
        if (data->getName() == name)
            return data;
    return nullptr;
}

bool BitmapFontInterface::isOwnFont(Font* font) const
{
    return dynamic_cast<BitmapFont*>(font) != nullptr;
}

bool BitmapFontInterface::isOwnText(FontText* text) const
{
    return dynamic_cast<BitmapFontText*>(text) != nullptr;
}

bool BitmapFontInterface::addFont(Font* font)
{
    if (!FontDrawInterface::addFont(font))
        return false;
    // A font added after the interface was created has missed the general creation and is created
    // on the spot. The return value tells only whether it was registered, not whether it has data.
    if (m_created)
        font->create();
    return true;
}

void BitmapFontInterface::drawText(Font* font, const std::wstring& text, RECT& rect, unsigned flags,
                                   const FontStyle* style)
{
    // Without a style or with a font of another kind the call does nothing, and the rectangle
    // stays as it was even for DT_CALCRECT.
    if (!style || !isOwnFont(font))
        return;
    BitmapFontText laidOut(font, *style);
    laidOut.text = text;
    laidOut.flags = flags;
    laidOut.target = rect;
    laidOut.measured = rect;
    laidOut.layout();
    // Measuring and drawing exclude each other: with DT_CALCRECT the caller's rectangle receives
    // the extent and no sprite is touched.
    if (flags & DT_CALCRECT)
        rect = laidOut.measured;
    else
        drawFontText(laidOut);
}

void BitmapFontInterface::drawTextByFontName(const std::wstring& fontName, const std::wstring& text, RECT& rect,
                                             unsigned flags, const FontStyle* style)
{
    drawText(getFont(fontName), text, rect, flags, style);
}

void BitmapFontInterface::drawTextByFontAndStyleName(const std::wstring& fontName, const std::wstring& text,
                                                     RECT& rect, unsigned flags, const std::wstring& styleName)
{
    drawText(getFont(fontName), text, rect, flags, FontManager::getInstance()->getFontStyle(styleName));
}

void BitmapFontInterface::drawFontText(FontText& text)
{
    auto* laidOut = dynamic_cast<BitmapFontText*>(&text);
    if (!laidOut)
        return;
    // A sprite set in FontManager::textSprite takes precedence over the device interface's own
    // D3DX sprite.
    BaseSprite* sprite = FontManager::textSprite;
    if (!sprite)
        if (SpritePair* pair = D3DInterface::getInstance()->getSpritePair())
            sprite = pair->getD3DXSprite();
    if (!sprite)
        return;
    // Inside a running batch the glyphs simply join it, and it stays open for its owner. Only a
    // batch begun here is ended here.
    const bool ownBatch = !sprite->isInBatch();
    if (ownBatch && !sprite->Begin(SPRITE_ALPHABLEND))
        return;
    drawLaidOutText(*laidOut, *sprite);
    if (ownBatch)
        sprite->End();
}

namespace {

D3DCOLOR multiplyColours(D3DCOLOR a, D3DCOLOR b)
{
    D3DCOLOR out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Each channel, alpha included, is treated as a fraction of 255: 255 leaves the other
        // value unchanged, and 128 times 128 gives 64.
        const unsigned product = ((a >> shift) & 0xFFu) * ((b >> shift) & 0xFFu) / 255u;
        out |= D3DCOLOR(product) << shift;
    }
    return out;
}

void drawGlyph(BaseSprite& sprite, const GlyphPlacement& p, const RectF& destination, D3DCOLOR colour)
{
    // Source edges are cut to whole texels, so a clipped edge at 102.5 becomes 102, while the
    // destination keeps its fractions. Scaling in both directions then stretches the cell part
    // over exactly that rectangle.
    RECT source{LONG(p.srcLeft), LONG(p.srcTop), LONG(p.srcRight), LONG(p.srcBottom)};
    sprite.drawTextureInRect(p.letter->texture, &source, destination, SDP_SCALE, SDP_SCALE, colour);
}

} // namespace

void BitmapFontInterface::drawLaidOutText(const BitmapFontText& text, BaseSprite& sprite)
{
    std::vector<POINT> halo;
    text.style.haloOffsets(halo);
    // The halo of the whole text is drawn before any foreground; drawn glyph by glyph, the halo of
    // one letter would cover the edge of the letter before it.
    if (!halo.empty()) {
        const D3DCOLOR haloColour = colourToD3D(text.style.getHalo());
        for (const BitmapTextLine& line : text.lines)
            for (const GlyphPlacement& p : line.placements) {
                if (!p.letter)
                    continue;
                for (const POINT& offset : halo) {
                    // The halo copies sit on whole pixels, moved by whole offsets, and use the
                    // halo colour regardless of any colour set on a single glyph.
                    const RectF moved(std::trunc(p.quadLeft) + float(offset.x), std::trunc(p.quadTop) + float(offset.y),
                                      std::trunc(p.quadRight) + float(offset.x),
                                      std::trunc(p.quadBottom) + float(offset.y));
                    drawGlyph(sprite, p, moved, haloColour);
                }
            }
    }
    const D3DCOLOR foreground = colourToD3D(text.style.getForeground());
    for (const BitmapTextLine& line : text.lines)
        for (const GlyphPlacement& p : line.placements) {
            if (!p.letter)
                continue;
            // Mode 1 replaces the style's foreground with the glyph's own colour, mode 2 tints
            // that colour with the foreground, and other modes leave the foreground as it is.
            D3DCOLOR colour = foreground;
            if (p.colourMode == 1)
                colour = p.colour;
            else if (p.colourMode == 2)
                colour = multiplyColours(p.colour, foreground);
            drawGlyph(sprite, p, RectF(p.quadLeft, p.quadTop, p.quadRight, p.quadBottom), colour);
        }
}

} // namespace Lanthorn
