// Tests of card sets and backgrounds: their settings, the textures picked out of a card-set
// or background file (tiny pictures written to a temp folder and loaded on an offscreen
// device), activation, the guarded lookups and the release of every texture reference. The
// shipped card sets and backgrounds are checked through the archive the build packs.

#include "tests/engine/core/BuiltArchive.h"
#include "tests/engine/graphics/TextureTestSupport.h"

#include "engine/core/GOBFile.h"
#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/Texture.h"
#include "game/table/Background.h"
#include "game/table/Kartenset.h"
#include "game/table/StyleManager.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include <unistd.h>

using namespace Lanthorn;
using namespace Solitaire;
namespace fs = std::filesystem;

namespace {

// Lets a unique_ptr hold a reference-counted object: at scope end it calls `release()` instead of
// `delete`, so the object goes away through its own count. The pointer takes over the reference
// that `new` creates, so no `addRef()` is needed, and a test using these pointers must not release
// the object itself.
struct Releaser {
    void operator()(NamedObject* object) const { object->release(); }
};
using KartensetPtr = std::unique_ptr<Kartenset, Releaser>;
using BackgroundPtr = std::unique_ptr<Background, Releaser>;

// Parses XML given as text; the 1 makes readXML take the string as the document, where the
// shipped-file test passes 0 with a path. EXPECT is used because ASSERT cannot return from a
// function with a result, so after a parse failure the caller still gets `root` and goes on.
XMLNode parse(const std::wstring& text)
{
    XMLNode root;
    EXPECT_TRUE(readXML(root, text, 1));
    return root;
}

// Turns a size into text such as "90x135", so one comparison covers both numbers and a failure
// prints them readably. The stream's default six significant digits drop trailing zeros: 0.5 and 2
// give "0.5x2".
std::string size(const D3DXVECTOR2& v)
{
    std::ostringstream out;
    out << v.x << 'x' << v.y;
    return out.str();
}

// A temp folder with a few tiny pictures of known sizes, and card-set files written into it.
class CardFilesTest : public ::testing::Test {
protected:
    // The process id keeps test processes running side by side out of each other's folder. The two
    // scale globals are set again for each test because the picture-size tests leave them changed,
    // and card sizes are computed from them.
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("quindle-kartenset-test-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        writePicture("tall.png", 2, 3);
        writePicture("wide.png", 4, 2);
        writePicture("square.png", 3, 3);
        scaleParam = 0.5f;
        displayScale = 1.0f;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // A picture file of that size, every byte of its pixels `value` (white by default).
    void writePicture(const std::string& name, unsigned width, unsigned height, std::uint8_t value = 0xff)
    {
        // Four bytes per pixel: "tall.png" at 2 x 3 takes 24. The value fills the alpha byte as
        // well, so the default gives opaque white and any lower value is partly transparent.
        std::vector<std::uint8_t> pixels(width * height * 4, value);
        std::vector<std::uint8_t> png;
        // A failure here only leaves this helper. When SetUp is the caller, GoogleTest then skips
        // the test body; when a test is the caller, it carries on without the picture.
        ASSERT_TRUE(encodePngToMemory(pixels.data(), width, height, png));
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // on disk before a card set opens it.
        std::ofstream(m_folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }

    // A texture definition of that name drawn from one of the pictures.
    std::wstring texture(const std::wstring& name, const std::string& picture) const
    {
        // The full path goes into the definition, so the picture is found whatever the working
        // directory is. It is widened one char at a time, which keeps an ASCII path intact.
        const std::string path = (m_folder / picture).string();
        return L"<TEXTUR2D NAME=\"" + name + L"\"><FILE FILENAME=\"" + std::wstring(path.begin(), path.end()) +
               L"\"/></TEXTUR2D>";
    }

    fs::path m_folder;
};

// Every distinct texture the card set holds.
std::set<Texture2D*> texturesOf(Kartenset& set)
{
    // A set, because one texture may fill many slots: the fallback rule icon, the foundation
    // picture, or a back that also serves as its flat version. Empty slots are null and are left
    // out, so callers can use each pointer without a check.
    std::set<Texture2D*> textures;
    auto add = [&](Texture2D* t) {
        if (t)
            textures.insert(t);
    };
    for (auto& row : set.faces)
        for (Texture2D* t : row)
            add(t);
    for (Texture2D* t : set.extras) add(t);
    for (Texture2D* t : set.wertIcons) add(t);
    for (Texture2D* t : set.farbeIcons) add(t);
    for (Texture2D* t : set.backs) add(t);
    for (Texture2D* t : set.flatBacks) add(t);
    for (Texture2D* t : set.stapel) add(t);
    for (Texture2D* t : set.locks) add(t);
    for (Texture2D* t : set.keys) add(t);
    for (Texture2D* t : {set.mark, set.invalid, set.joker, set.shape, set.wildcard}) add(t);
    return textures;
}

} // namespace

// [SECTION] Settings

TEST(KartensetTest, DefaultSizeLists)
{
    struct Case {
        const wchar_t* value;
        const char* minimum;
        const char* maximum;
        const char* current; // at scale parameter 0.5
    };
    // Two numbers give one fixed size, four give the minimum and then the maximum. A missing
    // height repeats its width: "80 120 100" ends in 100x100. The current size lies between both
    // by the scale parameter: at 0.5, 80 to 100 gives 90 and 120 to 150 gives 135. One bad number
    // refuses the whole list, as "88 -1" shows.
    const Case cases[] = {
        {L"90 130", "90x130", "90x130", "90x130"},
        {L"80 120 100 150", "80x120", "100x150", "90x135"},
        {L"100", "100x100", "100x100", "100x100"},
        {L"80 120 100", "80x120", "100x100", "90x110"},
        // Refused: the card keeps its default size, so nothing downstream divides by zero.
        {L"0 128", "88x128", "88x128", "88x128"},
        {L"88 -1", "88x128", "88x128", "88x128"},
        {L"nan 128", "88x128", "88x128", "88x128"},
        {L"1e9 1e9", "88x128", "88x128", "88x128"},
        {L"big", "88x128", "88x128", "88x128"},
    };
    // These tests run without the CardFilesTest fixture, so the globals behind the current size
    // have to be set here; another test may have left other values.
    scaleParam = 0.5f;
    displayScale = 1.0f;
    for (const Case& c : cases) {
        XMLNode root = parse(std::wstring(L"<KARTENSET NAME=\"S\" DEFAULT_SIZE=\"") + c.value + L"\"/>");
        KartensetPtr set(new Kartenset(root));
        EXPECT_EQ(size(set->sizeMin), c.minimum) << std::string(c.value, c.value + wcslen(c.value));
        EXPECT_EQ(size(set->sizeMax), c.maximum);
        EXPECT_EQ(size(set->cardSize), c.current);
    }
}

TEST(KartensetTest, MembershipsColoursAndEffectNames)
{
    XMLNode root = parse(L"<KARTENSET NAME=\"Classic\" VERSCHIEBUNG_MULT=\"0.5 2\" TIP_COLOR1=\"ff112233\" "
                         L"COLOR_MARK=\"80ff0000\" TIP_EMITTER=\"SPARKLE\" USE_TEXTURE_CHECK=\"1\">"
                         L"<KARTENSET_SETS> \"|A|\" \"|R|\" \"|B|\" \"|R|\" \"|C|\" </KARTENSET_SETS></KARTENSET>");
    // The capture has to exist before the card set is built, since the odd value is reported
    // during construction.
    LogCapture log;
    KartensetPtr set(new Kartenset(root, L"sets.kset"));
    // The values are read in pairs, so five of them make (A, R) and (B, R), and the C without a
    // partner is dropped. The repeated R shows that the second half of a pair need not be unique.
    ASSERT_EQ(set->sets.size(), 2u);
    EXPECT_EQ(set->sets[0], std::make_pair(std::wstring(L"A"), std::wstring(L"R")));
    EXPECT_EQ(set->sets[1], std::make_pair(std::wstring(L"B"), std::wstring(L"R")));
    EXPECT_NE(log.text.find("sets.kset"), std::string::npos) << "the odd last value is reported";

    EXPECT_EQ(size(set->verschiebungMult), "0.5x2");
    // The argument selects the colour: 64 gives the TIP_COLOR1 from the XML, 128 gives its
    // built-in colour because the XML sets none for it, and 32 gives fully transparent black.
    EXPECT_EQ(DWORD(set->getTipColor(64)), 0xff112233u);
    EXPECT_EQ(DWORD(set->getTipColor(128)), 0xffff00ffu);
    EXPECT_EQ(DWORD(set->getTipColor(32)), 0u);
    EXPECT_EQ(DWORD(set->colorMark), 0x80ff0000u);
    EXPECT_TRUE(set->useTextureCheck);
    EXPECT_EQ(set->tipEmitter, L"SPARKLE");
    // Emitter names missing from the XML fall back one by one, so setting TIP_EMITTER leaves the
    // other two at their defaults.
    EXPECT_EQ(set->toZielEmitter, L"TO_ZIEL_EMITTER");
    EXPECT_EQ(set->shuffleEmitter, L"SHUFFLE_EMITTER");

    XMLNode plain = parse(L"<KARTENSET NAME=\"Plain\"/>");
    KartensetPtr defaults(new Kartenset(plain));
    EXPECT_EQ(defaults->tipEmitter, L"TIPP_EMITTER");
    EXPECT_TRUE(defaults->sets.empty());
}

TEST(KartensetTest, UnreadableFileGivesDefaultsAndNoTextures)
{
    // A node that was never read stands for a file that could not be loaded. The card set must
    // still be usable: default size, activation without textures, and a ratio of 1 for an empty
    // back.
    XMLNode empty;
    KartensetPtr set(new Kartenset(empty));
    EXPECT_EQ(set->getTextureCount(), 0u);
    EXPECT_EQ(size(set->sizeMin), "88x128");
    set->setActive(true);
    EXPECT_EQ(set->getBackRatio(1, 0), 1.0f);
}

// [SECTION] Textures

TEST_F(CardFilesTest, SlotsAreFilledByName)
{
    XMLNode root = parse(L"<KARTENSET NAME=\"T\">" + texture(L"HERZ_ASS", "tall.png") + texture(L"KREUZ_KOENIG", "wide.png") +
                         texture(L"EXTRA_0", "square.png") + texture(L"BACK_1", "wide.png") +
                         texture(L"BACK_2", "tall.png") + texture(L"BACK_FLAT_1", "square.png") +
                         texture(L"ACCEPTS_", "square.png") + texture(L"ACCEPTS_ALL_W", "wide.png") +
                         texture(L"ACCEPTS_HERZ", "tall.png") + texture(L"STAPEL_BASIS", "wide.png") +
                         texture(L"STAPEL_CELL", "tall.png") + texture(L"LOCK_2", "square.png") +
                         texture(L"KEY_0", "square.png") + texture(L"JOKER", "tall.png") +
                         texture(L"SHAPE", "tall.png") + texture(L"MARK", "tall.png") + L"</KARTENSET>");
    KartensetPtr set(new Kartenset(root));
    // Faces are looked up as suit, then value, both from zero: HERZ_ASS is (3, 0) and KREUZ_KOENIG
    // is (0, 12). A face the XML does not list stays null, with no fallback.
    EXPECT_NE(set->getFace(3, 0), nullptr);
    EXPECT_NE(set->getFace(0, 12), nullptr);
    EXPECT_EQ(set->getFace(1, 0), nullptr);
    EXPECT_NE(set->getExtra(0), nullptr);
    // Back 2 has no flat picture: the back itself serves; back 1 has its own flat one.
    EXPECT_EQ(set->getBack(0, 1), set->getBack(1, 1));
    // The first argument is 0 for the flat back and 1 for the normal one; the second counts from
    // zero, so BACK_1 is number 0.
    EXPECT_NE(set->getBack(0, 0), set->getBack(1, 0));
    EXPECT_NE(set->getBack(0, 0), nullptr);
    // Rule icons: a code of its own, the "all" codes, and the common fallback.
    EXPECT_NE(set->getFarbeIcon(3), nullptr);
    // Suit code 3 has its own ACCEPTS_HERZ, while code 5 has none here and takes the common
    // "ACCEPTS_" picture. Value code 30 takes the same one, so both tables end up holding the same
    // texture object. Value code 0 gets no such fallback and stays null.
    EXPECT_NE(set->getFarbeIcon(3), set->getFarbeIcon(5));
    EXPECT_EQ(set->getFarbeIcon(5), set->getWertIcon(30));
    EXPECT_NE(set->getWertIcon(17), set->getWertIcon(30));
    EXPECT_EQ(set->getWertIcon(0), nullptr) << "no ACCEPTS_ASS listed";
    // Kinds 7 to 9 show the foundation picture.
    for (int kind : {7, 8, 9})
        EXPECT_EQ(set->getStapel(kind), set->getStapel(2)) << kind;
    EXPECT_NE(set->getStapel(10), nullptr);
    EXPECT_NE(set->getLock(2), nullptr);
    EXPECT_NE(set->getKey(0), nullptr);
    EXPECT_EQ(set->getKey(1), nullptr);

    // Ratios are valid after activation.
    EXPECT_EQ(set->getFaceRatio(3, 0), 1.0f);
    // A ratio is width divided by height, and before activation it reads 1 even for a filled slot.
    // Activation measures the pictures: the 2 x 3 one gives 2/3, the 4 x 2 one gives 2, and the
    // square flat back gives 1.
    set->setActive(true);
    EXPECT_FLOAT_EQ(set->getFaceRatio(3, 0), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(set->getFaceRatio(0, 12), 2.0f);
    EXPECT_FLOAT_EQ(set->getBackRatio(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(set->getBackRatio(1, 0), 2.0f);
    EXPECT_FLOAT_EQ(set->jokerRatio, 2.0f / 3.0f);
    EXPECT_EQ(set->getFaceRatio(1, 1), 1.0f) << "an empty slot";

    set->setActive(false);
    for (Texture2D* t : texturesOf(*set))
        EXPECT_TRUE(t->isSuspended()) << std::string(t->getName().begin(), t->getName().end());
    // Activation leaves the pixels to the first draw.
    set->setActive(true);
    // The order of the two checks matters: `getTextureRef()` is the first use that brings the
    // pixels back, so the texture can be expected to be out of suspension only after that call.
    for (Texture2D* t : texturesOf(*set)) {
        EXPECT_NE(t->getTextureRef(), nullptr);
        EXPECT_FALSE(t->isSuspended());
    }
}

TEST_F(CardFilesTest, LookupsOutsideTheTablesAreSafe)
{
    // Few slots are filled on purpose. Back 1 and back 4 sit at the two ends of the back table,
    // and EXTRA_19 is the last extra, so 19 must be found while 20 must not.
    XMLNode root = parse(L"<KARTENSET NAME=\"T\">" + texture(L"BACK_1", "wide.png") + texture(L"BACK_4", "tall.png") +
                         texture(L"EXTRA_19", "square.png") + L"</KARTENSET>");
    KartensetPtr set(new Kartenset(root));
    set->setActive(true);
    struct Case {
        int farbe;
        int wert;
    };
    // One step past each end of the 4 suits and 13 values, then a pair far outside. A bad index
    // must give null and the neutral ratio 1 rather than read a neighbouring slot.
    for (Case c : {Case{4, 0}, Case{-1, 0}, Case{0, 13}, Case{0, -1}, Case{1000000, 1000000}}) {
        EXPECT_EQ(set->getFace(c.farbe, c.wert), nullptr);
        EXPECT_EQ(set->getFaceRatio(c.farbe, c.wert), 1.0f);
    }
    EXPECT_NE(set->getExtra(19), nullptr);
    for (int type : {-1, 20, 255})
        EXPECT_EQ(set->getExtra(type), nullptr) << type;
    for (int code : {-1, 58, 16000}) {
        EXPECT_EQ(set->getWertIcon(code), nullptr);
        EXPECT_EQ(set->getFarbeIcon(code), nullptr);
        EXPECT_EQ(set->getStapel(code), nullptr);
        EXPECT_EQ(set->getLock(code), nullptr);
    }
    // Back family and number are clamped into the eight slots.
    EXPECT_EQ(set->getBack(1, 9), set->backs[3]);
    // Unlike the other lookups, a back outside the table is moved to the nearest slot of the 2
    // families by 4 numbers: (255, 255) becomes (1, 3) and (-2, -1) becomes (0, 0). The ratio
    // lookup follows the same rule, so (7, 4) reads the 2 x 3 picture of BACK_4.
    EXPECT_EQ(set->getBack(255, 255), set->backs[3]);
    EXPECT_EQ(set->getBack(-2, -1), set->flatBacks[0]);
    EXPECT_FLOAT_EQ(set->getBackRatio(7, 4), 2.0f / 3.0f);
}

TEST_F(CardFilesTest, DestroyingReleasesEveryReference)
{
    XMLNode root = parse(L"<KARTENSET NAME=\"T\">" + texture(L"JOKER", "tall.png") + texture(L"BACK_1", "wide.png") +
                         texture(L"BACK_FLAT_3", "wide.png") + texture(L"BACK_3", "square.png") +
                         texture(L"ACCEPTS_", "square.png") + texture(L"STAPEL_BASIS", "tall.png") +
                         texture(L"PIK_DAME", "tall.png") + texture(L"WILDCARD", "wide.png") + L"</KARTENSET>");
    // A plain pointer, because the test itself gives back the last reference in the middle of its
    // run; a KartensetPtr would release the set a second time.
    auto* set = new Kartenset(root);
    const std::set<Texture2D*> textures = texturesOf(*set);
    // Eight definitions give eight texture objects, although several name the same picture file.
    // The check also keeps the loops below from passing on an empty set.
    ASSERT_EQ(textures.size(), 8u);
    // The extra reference keeps each texture alive after the card set is gone; without it the
    // counts below would be read from destroyed objects.
    for (Texture2D* t : textures)
        t->addRef();
    set->release();
    // Only the test's own reference is left on each: no slot kept one, and no slot dropped
    // one it did not take (the shared "ACCEPTS_" and "STAPEL_BASIS" pictures fill many slots).
    for (Texture2D* t : textures) {
        EXPECT_EQ(t->getRefCount(), 1) << std::string(t->getName().begin(), t->getName().end());
        t->release();
    }
}

// [SECTION] Picture sizes for the screen

// A card set of one atlas whose two cells are 100 x 145 cards, and the largest card the
// screen shows at 768, 512 and 1536 pixels high (the card screen factor is the height / 1024).
TEST_F(CardFilesTest, PicturesAreLoadedForTheScreenAndAgainWhenItChanges)
{
    writePicture("atlas.png", 200, 145);
    const std::string path = (m_folder / "atlas.png").string();
    XMLNode root = parse(L"<KARTENSET NAME=\"T\" DEFAULT_SIZE=\"72 104 100 145\"><TEXTUR2D NAME=\"ATLAS\"><FILE FILENAME=\"" +
                         std::wstring(path.begin(), path.end()) +
                         L"\"/><TEX_PART NAME=\"HERZ_ASS\" L=\"0\" T=\"0\" W=\"100\" H=\"145\"/>"
                         L"<TEX_PART NAME=\"BACK_1\" L=\"100\" T=\"0\" W=\"100\" H=\"145\"/></TEXTUR2D></KARTENSET>");
    KartensetPtr set(new Kartenset(root));
    // Declared after the card set, so it is destroyed first, while the set it was given still
    // exists.
    StyleManager styles;
    styles.addKartenset(set.get());
    styles.selectKartenset(set.get());
    Texture2D* face = set->getFace(3, 0);
    Texture2D* back = set->getBack(1, 0);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(back, nullptr);

    struct Case {
        float cardScreenFactor;
        unsigned atlasWidth, atlasHeight; // what the device holds once the cards are drawn
        LONG backLeft, cardRight, cardBottom;
        const char* why;
    };
    // The atlas shrinks as a whole by the factor of the largest card, 100 x 145. At 0.75 that is
    // 75 x 108.75, so the 200 x 145 atlas becomes 150 x 109 and the second cell starts at 75. At
    // 0.5 the height of 72.5 becomes 73. At 1.5 the scale stops at 1 and the file's own size
    // remains.
    const Case cases[] = {
        {0.75f, 150, 109, 75, 75, 109, "1024 x 768: the largest card is 75 x 108.75"},
        {0.5f, 100, 73, 50, 50, 73, "a smaller screen loads them again, smaller"},
        {1.5f, 200, 145, 100, 100, 145, "a screen larger than the pictures: never enlarged"},
        {0.75f, 150, 109, 75, 75, 109, "back to 1024 x 768"},
    };
    DeviceTexture2D* previous = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The factor is written first, so that both the `setScaleParam()` call and the use of the
        // texture after it work with the new value.
        displayScale = c.cardScreenFactor;
        styles.setScaleParam(0.5f); // what a resolution change does
        DeviceTexture2D* pixels = face->getTextureRef();
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels->getWidth(), c.atlasWidth);
        EXPECT_EQ(pixels->getHeight(), c.atlasHeight);
        EXPECT_EQ(back->getTextureRef(), pixels) << "both cards are cut from the one atlas";
        // The rectangles are in pixels of the atlas as loaded, not as stored in the file, so they
        // have to shrink with it.
        const RECT faceRect = face->getRect();
        const RECT backRect = back->getRect();
        EXPECT_EQ(faceRect.left, 0);
        EXPECT_EQ(faceRect.right, c.cardRight);
        EXPECT_EQ(faceRect.bottom, c.cardBottom);
        EXPECT_EQ(backRect.left, c.backLeft);
        EXPECT_EQ(backRect.right, LONG(c.atlasWidth));
        // The ratio comes from the cell's size in the file. Taken from the rounded 75 x 109 pixels
        // it would be about 0.688 instead of 0.690, and would drift with each screen size.
        EXPECT_FLOAT_EQ(set->getFaceRatio(3, 0), 100.0f / 145.0f) << "the picture's own aspect";
        // Nothing holds the pixels of the size before: they were given back.
        if (previous)
            EXPECT_EQ(previous->Release(), 0u);
        // The test keeps its own reference so the old pixels can still be asked for their count in
        // the next round. `Release()` returns what is left: 0 there means the texture had already
        // given up its share. `getTextureRef()` adds no reference, so only this AddRef needs a
        // matching Release.
        previous = pixels;
        previous->AddRef();
    }

    // The size slider moves the cards inside the range the pictures were loaded for.
    styles.setScaleParam(0.1f);
    EXPECT_EQ(face->getTextureRef(), previous);
    // Gives back the test's reference; a count above zero shows the texture still holds these
    // pixels and did not load them again.
    EXPECT_GT(previous->Release(), 0u);
}

// A card set of one atlas whose two cells are 320 x 480 cards on a screen 1000 pixels high,
// where the tallest card a layout shows is 160 x 240: the pictures are loaded at half their
// size whatever layout is dealt, and only a layout of larger cards loads larger ones.
TEST_F(CardFilesTest, PicturesFollowTheScreenNotTheLayoutDealt)
{
    writePicture("atlas.png", 640, 480);
    const std::string path = (m_folder / "atlas.png").string();
    XMLNode root = parse(L"<KARTENSET NAME=\"T\" DEFAULT_SIZE=\"72 104 100 150\"><TEXTUR2D NAME=\"ATLAS\"><FILE FILENAME=\"" +
                         std::wstring(path.begin(), path.end()) +
                         L"\"/><TEX_PART NAME=\"HERZ_ASS\" L=\"0\" T=\"0\" W=\"320\" H=\"480\"/>"
                         L"<TEX_PART NAME=\"BACK_1\" L=\"320\" T=\"0\" W=\"320\" H=\"480\"/></TEXTUR2D></KARTENSET>");
    KartensetPtr set(new Kartenset(root));
    StyleManager styles;
    styles.addKartenset(set.get());
    styles.selectKartenset(set.get());
    // The screen height sets the size to load: at 1000 pixels the tallest card is 240, half of the
    // 480 in the file, so the 640 x 480 atlas is loaded as 320 x 240.
    styles.setScreenSize(1333, 1000);
    Texture2D* face = set->getFace(3, 0);
    ASSERT_NE(face, nullptr);

    struct Case {
        float cardScreenFactor; // what a deal's layout sets
        float sizeOption;
        unsigned atlasWidth, atlasHeight;
        bool samePixels; // as the case before: nothing decoded again
        const char* why;
    };
    // The largest card is 100 x 150 times the factor. Up to 1.5 it is at most 225 high, below the
    // screen's 240, so the same pictures serve. At 2.0 it is 300 high, which takes 300/480 of the
    // file: 400 x 300. The size option has no influence, since loading goes by the largest card.
    const Case cases[] = {
        {0.75f, 0.5f, 320, 240, false, "a layout whose largest card is 75 x 112.5"},
        {1.5f, 0.5f, 320, 240, true, "another layout, its largest card 150 x 225: the same pictures"},
        {1.5f, 1.0f, 320, 240, true, "the size option at its top"},
        {2.0f, 0.5f, 400, 300, false, "a layout of cards taller than the screen's tallest: larger pictures"},
        {0.75f, 0.5f, 320, 240, false, "back to the screen's pictures"},
    };
    DeviceTexture2D* previous = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        displayScale = c.cardScreenFactor;
        styles.setScaleParam(c.sizeOption);
        DeviceTexture2D* pixels = face->getTextureRef();
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels->getWidth(), c.atlasWidth);
        EXPECT_EQ(pixels->getHeight(), c.atlasHeight);
        EXPECT_EQ(face->getRect().bottom, LONG(c.atlasHeight));
        // When the pixels are kept, the test's one reference stays with `previous`; skipping the
        // rest avoids releasing it or taking a second.
        if (c.samePixels) {
            EXPECT_EQ(pixels, previous);
            continue;
        }
        // Comparing addresses is reliable only because the test still holds the old pixels: a
        // freed object's address could be used again for the new one.
        EXPECT_NE(pixels, previous);
        if (previous)
            EXPECT_EQ(previous->Release(), 0u) << "the pixels of the size before were given back";
        previous = pixels;
        previous->AddRef();
    }
    previous->Release();

    // A new screen, before any deal: the pictures for it are decoded ahead, and the deal takes
    // them. The file is painted grey meanwhile: a decode at the deal would show grey cards.
    displayScale = 0.5f;
    styles.setScreenSize(667, 500);
    styles.setScaleParam(0.5f);
    styles.decodeAhead();
    // Has to come after `decodeAhead()`, or the pictures decoded ahead would be grey too and the
    // colour check below would prove nothing.
    writePicture("atlas.png", 640, 480, 0x80);
    displayScale = 0.7f;
    styles.setScaleParam(0.5f);
    DeviceTexture2D* pixels = face->getTextureRef();
    ASSERT_NE(pixels, nullptr);
    // A screen 500 high halves the tallest card to 120, a quarter of the file's 480, which gives
    // 160 x 120. The deal's factor of 0.7 needs only 105, so it stays within the pictures decoded
    // ahead.
    EXPECT_EQ(pixels->getWidth(), 160u);
    EXPECT_EQ(pixels->getHeight(), 120u);
    D3DXCOLOR colour;
    ASSERT_TRUE(face->readPixel(colour, 5, 5));
    EXPECT_EQ(DWORD(colour), 0xFFFFFFFFu) << "the white cards decoded ahead";
}

TEST_F(CardFilesTest, BackgroundCoversTheScreenWithItsOwnAspect)
{
    writePicture("table.png", 192, 108);
    XMLNode root = parse(L"<BACKGROUNDS NAME=\"Table\">" + texture(L"BACKGROUND_1", "table.png") + L"</BACKGROUNDS>");
    BackgroundPtr background(new Background(root));
    StyleManager styles;
    styles.addBackground(background.get());
    Texture2D* picture = background->getTexture();
    ASSERT_NE(picture, nullptr);
    struct Case {
        unsigned screenWidth, screenHeight, width, height;
        const char* why;
    };
    // The larger of the two screen-to-picture ratios is used, so no edge stays bare, and it is
    // capped at 1. For 96 x 72 these are 96/192 = 0.5 and 72/108 = 0.667; the second wins and
    // gives 128 x 72. For 96 x 20 the width's 0.5 wins and gives 96 x 54.
    const Case cases[] = {
        {96, 72, 128, 72, "a 4:3 screen: the height decides"},
        {96, 20, 96, 54, "a wide screen: the width decides"},
        {400, 300, 192, 108, "a screen larger than the picture: never enlarged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        styles.setScreenSize(c.screenWidth, c.screenHeight);
        ASSERT_NE(picture->getTextureRef(), nullptr);
        EXPECT_EQ(picture->getTextureRef()->getWidth(), c.width);
        EXPECT_EQ(picture->getTextureRef()->getHeight(), c.height);
        EXPECT_EQ(picture->getRect().right, LONG(c.width));
    }
}

// [SECTION] Backgrounds

TEST_F(CardFilesTest, BackgroundTakesOnlyBackgroundTextures)
{
    XMLNode root = parse(L"<BACKGROUNDS NAME=\"Table\">" + texture(L"BACKGROUND_1", "wide.png") +
                         texture(L"MY_BACKGROUND", "tall.png") + texture(L"SKY", "square.png") + L"</BACKGROUNDS>");
    BackgroundPtr background(new Background(root));
    EXPECT_EQ(background->getName(), L"Table");
    // BACKGROUND may stand anywhere in the name, so MY_BACKGROUND counts and SKY does not. The
    // order of the XML is kept.
    ASSERT_EQ(background->getTextures().size(), 2u);
    EXPECT_EQ(background->getTextures()[0]->getName(), L"BACKGROUND_1");
    EXPECT_EQ(background->getTextures()[1]->getName(), L"MY_BACKGROUND");
    ASSERT_NE(background->getTexture(), nullptr);
    EXPECT_EQ(background->getRenderDepth(), 0.0f);

    // Every picture turns up when picking again and again.
    std::set<Texture2D*> picked;
    // With two pictures and even, independent picks, 40 tries show only one of them about once in
    // 2^39 runs, so a failure points to the picking and not to chance.
    for (int i = 0; i < 40; ++i) {
        background->pickRandomTexture();
        picked.insert(background->getTexture());
    }
    EXPECT_EQ(picked.size(), 2u);

    RenderList list;
    RenderContext context;
    background->addToRenderList(context, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.getEntries()[0].getDepth(), 0.0f);
    background->render(context); // no sprite renderer: draws nothing, and must not fail
}

TEST_F(CardFilesTest, BackgroundWithoutPicturesDrawsNothingAndReleasesAll)
{
    XMLNode none = parse(L"<BACKGROUNDS NAME=\"Bare\">" + texture(L"SKY", "square.png") + L"</BACKGROUNDS>");
    BackgroundPtr bare(new Background(none));
    EXPECT_EQ(bare->getTexture(), nullptr);
    // Picking from an empty list must leave the current picture null instead of indexing into
    // nothing.
    bare->pickRandomTexture();
    EXPECT_EQ(bare->getTexture(), nullptr);

    XMLNode root = parse(L"<BACKGROUNDS NAME=\"Two\">" + texture(L"BACKGROUND_A", "wide.png") +
                         texture(L"BACKGROUND_B", "tall.png") + L"</BACKGROUNDS>");
    auto* background = new Background(root);
    // A copy of the list, since the background's own list goes away with it at the release below.
    std::vector<Texture2D*> textures = background->getTextures();
    for (Texture2D* t : textures)
        t->addRef();
    background->release();
    for (Texture2D* t : textures) {
        // This covers the picture currently picked too: being the current one must not leave a
        // further reference behind.
        EXPECT_EQ(t->getRefCount(), 1);
        t->release();
    }
}

// [SECTION] Shipped card sets and backgrounds

TEST(ShippedCardFilesTest, EveryCardSetAndBackgroundIsComplete)
{
    ASSERT_TRUE(mountBuiltArchive()) << "the build packs build/quindle.gob before the tests";

    for (const wchar_t* file : {L"data\\Cardsets\\Classic.kset", L"data\\Cardsets\\Contrast.kset"}) {
        const std::string label(file, file + wcslen(file));
        XMLNode root;
        // A missing file is recorded as a failure and skipped, so the remaining files are still
        // checked in the same run.
        if (!readXML(root, file, 0)) {
            ADD_FAILURE() << label << " is not in the archive";
            continue;
        }
        KartensetPtr set(new Kartenset(root, file));
        // Needed for the ratio checks at the end of the loop: without activation every ratio reads
        // 1 and the upper bound would fail.
        set->setActive(true);
        for (int farbe = 0; farbe < 4; ++farbe)
            for (int wert = 0; wert < Kartenset::WERT_COUNT; ++wert)
                EXPECT_NE(set->getFace(farbe, wert), nullptr) << label << " face " << farbe << ' ' << wert;
        for (int i = 0; i < Kartenset::EXTRA_COUNT; ++i)
            EXPECT_NE(set->getExtra(i), nullptr) << label << " star " << i;
        for (int bg = 0; bg < 2; ++bg)
            for (int nr = 0; nr < Kartenset::BACK_COUNT; ++nr)
                EXPECT_NE(set->getBack(bg, nr), nullptr) << label << " back " << bg << ' ' << nr;
        for (int kind = 0; kind < Kartenset::STAPEL_COUNT; ++kind)
            EXPECT_NE(set->getStapel(kind), nullptr) << label << " pile " << kind;
        for (int i = 0; i < Kartenset::LOCK_COUNT; ++i) {
            EXPECT_NE(set->getLock(i), nullptr) << label << " lock " << i;
            EXPECT_NE(set->getKey(i), nullptr) << label << " key " << i;
        }
        // Value code 0 has no common fallback, so finding it shows that the set brings its own
        // icon.
        for (int code : {0, 12, 17})
            EXPECT_NE(set->getWertIcon(code), nullptr) << label << " value icon " << code;
        for (int code : {0, 3, 9})
            EXPECT_NE(set->getFarbeIcon(code), nullptr) << label << " suit icon " << code;
        // `invalid` is not in this list, so a shipped set may do without that picture.
        for (Texture2D* t : {set->mark, set->shape, set->joker, set->wildcard})
            EXPECT_NE(t, nullptr) << label;
        // Cards are taller than wide, as the faces are.
        EXPECT_GT(set->sizeMin.y, set->sizeMin.x) << label;
        EXPECT_GT(set->getFaceRatio(0, 0), 0.5f) << label;
        // An empty slot also reads exactly 1, so the strict bound shows that a real picture was
        // measured.
        EXPECT_LT(set->getFaceRatio(0, 0), 1.0f) << label;
    }
    for (const wchar_t* file :
         {L"data\\Backgrounds\\Felt.bgr", L"data\\Backgrounds\\Wood.bgr", L"data\\Backgrounds\\Slate.bgr"}) {
        const std::string label(file, file + wcslen(file));
        XMLNode root;
        if (!readXML(root, file, 0)) {
            ADD_FAILURE() << label << " is not in the archive";
            continue;
        }
        BackgroundPtr background(new Background(root, file));
        EXPECT_NE(background->getTexture(), nullptr) << label;
    }
    // The manager is shared by the whole process; resetting it keeps the archive mounted above
    // from reaching tests that run later.
    GOBManager::getInstance()->reset();
}
