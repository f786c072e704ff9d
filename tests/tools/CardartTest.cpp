// Tests of the card-art generator (tools/cardart). The build has run it into
// build/generated-data and packed that into build/quindle.gob; the tests mount the archive and
// read the card sets and backgrounds the way the game does: the files through the engine's
// texture-list loader, the pictures through its image decoder. Every texture a card set looks
// up must be there at the card size, the backgrounds must be table-sized, the archive must
// hold what the generator wrote, and a second run must give the same bytes. The pictures are
// looked at as a player would: each court card has its own figure, the pip cards are laid out
// evenly and keep clear of the corner indices, the four backs of a family are one design, the
// quiet backs have a pattern too, and the contact sheet of every face and back is written into
// test-output/ of the build folder.

#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureInitParams.h"
#include "engine/graphics/TextureList.h"
#include "engine/graphics/TextureManager.h"

#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Lanthorn;
namespace fs = std::filesystem;

namespace {

using ToolTest::channel;
using ToolTest::GENERATED;

const char* const CARD_SETS[] = {"Classic", "Contrast"};
const char* const BACKGROUNDS[] = {"Felt", "Wood", "Slate"};

// Every texture name a card set looks up when it loads.
std::vector<std::wstring> namesACardSetLooksUp()
{
    const std::wstring suits[] = {L"KREUZ", L"KARO", L"PIK", L"HERZ"};
    const std::wstring values[] = {L"ASS", L"2", L"3", L"4", L"5", L"6", L"7",
                                   L"8", L"9", L"10", L"BUBE", L"DAME", L"KOENIG"};
    const std::wstring piles[] = {L"VORRAT", L"MUELL", L"BASIS", L"TABLEAU", L"FAECHER", L"ABLAGE", L"RESERVE", L"CELL"};
    std::vector<std::wstring> names;
    for (const std::wstring& suit : suits) {
        names.push_back(L"ACCEPTS_" + suit);
        for (const std::wstring& value : values)
            names.push_back(suit + L"_" + value);
    }
    for (const std::wstring& value : values)
        names.push_back(L"ACCEPTS_" + value);
    for (int i = 0; i < 20; ++i)
        names.push_back(L"EXTRA_" + std::to_wstring(i));
    for (int i = 0; i < 4; ++i) {
        names.push_back(L"BACK_" + std::to_wstring(i + 1));
        names.push_back(L"BACK_FLAT_" + std::to_wstring(i + 1));
        names.push_back(L"LOCK_" + std::to_wstring(i));
        names.push_back(L"KEY_" + std::to_wstring(i));
    }
    for (const std::wstring& pile : piles)
        names.push_back(L"STAPEL_" + pile);
    for (const wchar_t* name : {L"ACCEPTS_ALL_F", L"ACCEPTS_ALL_W", L"ACCEPTS_", L"MARK", L"INVALID", L"SHAPE",
                                L"WILDCARD", L"JOKER"})
        names.push_back(name);
    return names;
}

// Runs the generator with the arguments and returns its exit status.
int runCardart(const std::vector<std::string>& args)
{
    return ToolTest::runTool(QUINDLE_CARDART, args);
}

std::wstring wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// The size of a card in the contact sheet, in pixels.
constexpr unsigned SHEET_CARD_W = 100;
constexpr unsigned SHEET_CARD_H = 145;
// The widest card a 1920 x 1080 table shows (Golf at the largest card size): the pictures are
// at least this wide, so that no card is drawn larger than its picture.
constexpr unsigned LARGEST_SHOWN_CARD_W = 176;

const wchar_t* const SUIT_WORDS[] = {L"KREUZ", L"KARO", L"PIK", L"HERZ"};
const wchar_t* const VALUE_WORDS[] = {L"ASS", L"2", L"3", L"4", L"5", L"6", L"7",
                                      L"8", L"9", L"10", L"BUBE", L"DAME", L"KOENIG"};

// How far apart two colours are: the sum of the red, green and blue differences.
int colourDistance(std::uint32_t a, std::uint32_t b)
{
    return std::abs(channel(a, 16) - channel(b, 16)) + std::abs(channel(a, 8) - channel(b, 8)) +
           std::abs(channel(a, 0) - channel(b, 0));
}

int luminance(std::uint32_t colour)
{
    return (channel(colour, 16) * 30 + channel(colour, 8) * 59 + channel(colour, 0) * 11) / 100;
}

// A patch of ink on a card: its bounding box, right and bottom exclusive.
struct Blob {
    int left, top, right, bottom;
    double centreX() const { return (left + right) / 2.0; }
    double centreY() const { return (top + bottom) / 2.0; }
};

// The gap between two boxes (0 when they overlap).
double gapBetween(const Blob& a, const Blob& b)
{
    const double dx = std::max({0, b.left - a.right, a.left - b.right});
    const double dy = std::max({0, b.top - a.bottom, a.top - b.bottom});
    return std::sqrt(dx * dx + dy * dy);
}

// Loads card-set and background files from the mounted archive (ToolTestSupport.h).
class CardartTest : public ToolTest::GameArchiveTest {
protected:
    // Reads the file (a name like "data\Cardsets\Classic.kset") into `root` and its textures
    // into `manager`.
    void load(const std::wstring& name, XMLNode& root, TextureManager& manager)
    {
        ASSERT_TRUE(readXML(root, name, 0)) << "cannot read the file";
        manager.loadTextures(root, TextureSizeLimits());
    }

    // Loads the card set's file and decodes its atlas, for `pixel`.
    void loadSet(const char* set)
    {
        m_root = XMLNode();
        m_manager = std::make_unique<TextureManager>();
        load(L"data\\Cardsets\\" + wide(set) + L".kset", m_root, *m_manager);
        const std::string png = packed(L"data\\Cardsets\\" + wide(set) + L"\\cards.png");
        ASSERT_TRUE(decodeImageFromMemory(reinterpret_cast<const std::uint8_t*>(png.data()), png.size(), m_atlas,
                                          nullptr, L"cards.png"));
        Texture2D* face = m_manager->getTexture2D(L"HERZ_ASS");
        ASSERT_NE(face, nullptr);
        m_cardW = face->getWidth();
        m_cardH = face->getHeight();
    }

    // Pixels of the loaded set's pictures per pixel of a card 100 pixels wide: the measures
    // below are given for such a card.
    double perHundred() const { return m_cardW / 100.0; }

    // The pixel (0xAARRGGBB) at (x, y) of the loaded set's picture of that name.
    std::uint32_t pixel(const std::wstring& name, unsigned x, unsigned y)
    {
        Texture2D* texture = m_manager->getTexture2D(name);
        if (!texture) {
            ADD_FAILURE() << "no picture " << std::string(name.begin(), name.end());
            return 0;
        }
        const RECT r = texture->getRect();
        return m_atlas.at(unsigned(r.left) + x, unsigned(r.top) + y);
    }

    XMLNode m_root;
    std::unique_ptr<TextureManager> m_manager;
    DecodedImage m_atlas;
    // The size of every card picture of the loaded set, in pixels.
    unsigned m_cardW = 0;
    unsigned m_cardH = 0;
};

} // namespace

TEST_F(CardartTest, EveryTextureACardSetLooksUpIsListedAtTheCardSizeWithoutOverlap)
{
    for (const char* set : CARD_SETS) {
        SCOPED_TRACE(set);
        EXPECT_EQ(packed(L"data\\Cardsets\\" + wide(set) + L".kset").substr(0, 2), "\xFF\xFE")
            << "data files are UTF-16 with a byte-order mark";

        XMLNode root;
        TextureManager manager;
        load(L"data\\Cardsets\\" + wide(set) + L".kset", root, manager);
        ASSERT_NE(root.getAttribute(L"NAME"), nullptr);
        EXPECT_EQ(root.getAttribute(L"NAME")->getValue(), wide(set));

        // DEFAULT_SIZE gives a minimum and a maximum size; the pictures are at least as wide as
        // the largest card a 1920 x 1080 table shows, in the maximum size's proportions (much
        // larger ones would only take memory and loading time).
        XMLAttribute* sizeKey = root.getAttribute(L"DEFAULT_SIZE");
        ASSERT_NE(sizeKey, nullptr);
        std::wistringstream sizes(sizeKey->getValue());
        float minW = 0, minH = 0, maxW = 0, maxH = 0;
        ASSERT_TRUE(bool(sizes >> minW >> minH >> maxW >> maxH));
        EXPECT_LT(0.0f, minW);
        EXPECT_LE(minW, maxW);
        EXPECT_LE(minH, maxH);

        XMLNode* sets = root.getChild(L"KARTENSET_SETS");
        ASSERT_NE(sets, nullptr);
        EXPECT_GE(sets->getPropertyCount(), 2u);
        EXPECT_EQ(sets->getPropertyCount() % 2, 0u) << "set memberships come in pairs";

        std::vector<RECT> taken;
        for (const std::wstring& name : namesACardSetLooksUp()) {
            Texture2D* texture = manager.getTexture2D(name);
            ASSERT_NE(texture, nullptr) << std::string(name.begin(), name.end());
            const unsigned width = texture->getWidth(), height = texture->getHeight();
            EXPECT_GE(width, LARGEST_SHOWN_CARD_W) << std::string(name.begin(), name.end());
            EXPECT_LE(width, LARGEST_SHOWN_CARD_W * 6 / 5) << std::string(name.begin(), name.end());
            EXPECT_NEAR(float(width) / float(height), maxW / maxH, 0.01f) << std::string(name.begin(), name.end());
            // The part must lie inside the atlas it is cut from.
            Texture2D* atlas = texture->getParent();
            ASSERT_NE(atlas, nullptr) << "pictures share one atlas";
            const RECT r = texture->getRect();
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= LONG(atlas->getWidth()) &&
                        r.bottom <= LONG(atlas->getHeight()))
                << std::string(name.begin(), name.end());
            // No two pictures share pixels.
            for (const RECT& other : taken)
                EXPECT_FALSE(r.left < other.right && other.left < r.right && r.top < other.bottom &&
                             other.top < r.bottom)
                    << std::string(name.begin(), name.end());
            taken.push_back(r);
        }
    }
}

TEST_F(CardartTest, TheMarkHasABoldRimThatAHintShowsAtAGlance)
{
    // The game tints the mark for a hint and a held card: its rim must be a bold opaque band
    // along every edge (a hairline is lost against the paper), with the middle left clear so
    // that the card stays readable.
    for (const char* set : CARD_SETS) {
        SCOPED_TRACE(set);
        loadSet(set);
        const unsigned band = unsigned(std::lround(m_cardW * 0.035));
        auto opaque = [&](unsigned x, unsigned y) { return (pixel(L"MARK", x, y) >> 24) >= 0xE6; };
        for (unsigned i = 1; i < band; ++i) {
            EXPECT_TRUE(opaque(i, m_cardH / 2)) << "left edge, " << i << " px in";
            EXPECT_TRUE(opaque(m_cardW - 1 - i, m_cardH / 2)) << "right edge, " << i << " px in";
            EXPECT_TRUE(opaque(m_cardW / 2, i)) << "top edge, " << i << " px in";
            EXPECT_TRUE(opaque(m_cardW / 2, m_cardH - 1 - i)) << "bottom edge, " << i << " px in";
        }
        EXPECT_EQ(pixel(L"MARK", m_cardW / 2, m_cardH / 2) >> 24, 0u) << "the middle stays clear";
    }
}

TEST_F(CardartTest, CardsHaveTransparentRoundedCorners)
{
    for (const char* set : CARD_SETS) {
        SCOPED_TRACE(set);
        XMLNode root;
        TextureManager manager;
        load(L"data\\Cardsets\\" + wide(set) + L".kset", root, manager);
        const std::string png = packed(L"data\\Cardsets\\" + wide(set) + L"\\cards.png");
        DecodedImage atlas;
        ASSERT_TRUE(decodeImageFromMemory(reinterpret_cast<const std::uint8_t*>(png.data()), png.size(), atlas,
                                          nullptr, L"cards.png"));
        ASSERT_EQ(atlas.format, D3DFMT_A8R8G8B8);

        for (const wchar_t* name : {L"PIK_ASS", L"HERZ_KOENIG", L"KARO_10", L"BACK_1", L"BACK_FLAT_4", L"SHAPE",
                                    L"JOKER", L"EXTRA_19"}) {
            Texture2D* texture = manager.getTexture2D(name);
            ASSERT_NE(texture, nullptr);
            const RECT r = texture->getRect();
            const unsigned x = unsigned(r.left), y = unsigned(r.top), w = texture->getWidth(), h = texture->getHeight();
            // Outside the rounded corners nothing is drawn; the middle of an edge and the
            // centre are opaque.
            EXPECT_EQ(atlas.at(x, y) >> 24, 0u);
            EXPECT_EQ(atlas.at(x + w - 1, y + h - 1) >> 24, 0u);
            EXPECT_EQ(atlas.at(x + w / 2, y + 1) >> 24, 0xFFu);
            EXPECT_EQ(atlas.at(x + w / 2, y + h / 2) >> 24, 0xFFu);
        }
    }
}

TEST_F(CardartTest, BackgroundsListTableSizedPicturesNamedBackground)
{
    for (const char* name : BACKGROUNDS) {
        SCOPED_TRACE(name);
        XMLNode root;
        TextureManager manager;
        load(L"data\\Backgrounds\\" + wide(name) + L".bgr", root, manager);
        ASSERT_NE(root.getAttribute(L"NAME"), nullptr);
        EXPECT_EQ(root.getAttribute(L"NAME")->getValue(), wide(name));
        const std::vector<Texture2D*> pictures = manager.getTextures2DContaining(L"BACKGROUND");
        ASSERT_FALSE(pictures.empty());
        for (Texture2D* picture : pictures) {
            EXPECT_EQ(picture->getWidth(), 1920u);
            EXPECT_EQ(picture->getHeight(), 1080u);
        }
    }
    // Kept small enough for the archive: a few hundred kilobytes each.
    for (const auto& entry : fs::directory_iterator(GENERATED / "Backgrounds")) {
        if (entry.path().extension() == ".jpg") {
            EXPECT_LT(entry.file_size(), 700u * 1024u) << entry.path();
        }
    }
}

TEST_F(CardartTest, ASecondRunWritesTheSameBytes)
{
    const fs::path again = fs::temp_directory_path() / ("quindle-cardart-" + std::to_string(::getpid()));
    fs::remove_all(again);
    ASSERT_EQ(runCardart({again.string()}), 0);
    const std::map<std::string, std::string> first = ToolTest::filesBelow(GENERATED);
    const std::map<std::string, std::string> second = ToolTest::filesBelow(again);
    fs::remove_all(again);
    ASSERT_FALSE(second.empty());
    // The build's folder also holds what other generators wrote beside the card art: compare
    // the folders this run wrote into.
    std::set<std::string> folders;
    for (const auto& [name, bytes] : second)
        folders.insert(name.substr(0, name.find('/')));
    for (const auto& [name, bytes] : first) {
        if (folders.count(name.substr(0, name.find('/')))) {
            EXPECT_TRUE(second.count(name)) << name << " is not written any more";
        }
    }
    for (const auto& [name, bytes] : second) {
        auto other = first.find(name);
        ASSERT_NE(other, first.end()) << name;
        EXPECT_TRUE(bytes == other->second) << name << " differs between runs";
    }
}

TEST_F(CardartTest, TheArchiveHoldsEveryGeneratedFile)
{
    for (const auto& [name, bytes] : ToolTest::filesBelow(GENERATED)) {
        std::wstring archived = L"data\\";
        for (char c : name)
            archived += c == '/' ? L'\\' : wchar_t(c);
        EXPECT_TRUE(packed(archived) == bytes) << name;
    }
}

TEST_F(CardartTest, BadArgumentsAndAnUnwritableFolderAreRefused)
{
    EXPECT_EQ(runCardart({}), 2);
    EXPECT_EQ(runCardart({"--contact-sheet"}), 2);
    EXPECT_EQ(runCardart({"one", "two"}), 2);
    // A file where the output folder should be cannot be written into.
    const fs::path blocked = fs::temp_directory_path() / ("quindle-cardart-blocked-" + std::to_string(::getpid()));
    std::ofstream(blocked) << "a file";
    EXPECT_EQ(runCardart({blocked.string()}), 1);
    fs::remove(blocked);
}

// [SECTION] Looking at the pictures

TEST_F(CardartTest, EveryCourtCardHasItsOwnFigure)
{
    // Printed decks give each jack, queen and king its own figure: no two court cards of a set
    // may share their picture, not even two of the same colour (the jacks of clubs and spades,
    // the red kings). The middle of the card, where the figure stands, must differ in a good
    // part of its pixels.
    for (const char* set : CARD_SETS) {
        SCOPED_TRACE(set);
        loadSet(set);
        std::vector<std::wstring> courts;
        for (const wchar_t* suit : SUIT_WORDS)
            for (int value = 10; value < 13; ++value)
                courts.push_back(std::wstring(suit) + L"_" + VALUE_WORDS[value]);
        for (std::size_t i = 0; i < courts.size(); ++i)
            for (std::size_t j = i + 1; j < courts.size(); ++j) {
                int differing = 0, total = 0;
                for (unsigned y = m_cardH / 10; y < m_cardH * 9 / 10; y += 2)
                    for (unsigned x = m_cardW * 3 / 10; x < m_cardW * 7 / 10; x += 2) {
                        differing += colourDistance(pixel(courts[i], x, y), pixel(courts[j], x, y)) > 60;
                        ++total;
                    }
                EXPECT_GT(differing, total / 4) << std::string(courts[i].begin(), courts[i].end()) << " and "
                                                << std::string(courts[j].begin(), courts[j].end())
                                                << " look alike";
            }
    }
}

TEST_F(CardartTest, PipCardsAreLaidOutEvenlyAndClearOfTheIndices)
{
    // The pips of every card from 2 to 10 look the same turned upside down (a 7 with its
    // middle pip high leaves a hole above its bottom pair), there is one patch of ink per pip,
    // and the corner indices keep a clear margin from the nearest pip.
    for (const char* set : CARD_SETS) {
        SCOPED_TRACE(set);
        loadSet(set);
        for (const wchar_t* suit : SUIT_WORDS)
            for (int value = 1; value < 10; ++value) {
                const std::wstring name = std::wstring(suit) + L"_" + VALUE_WORDS[value];
                SCOPED_TRACE(std::string(name.begin(), name.end()));
                // Ink: opaque pixels much darker than the paper, away from the card's outline.
                const int margin = 2;
                std::vector<int> label(m_cardW * m_cardH, -1);
                std::vector<Blob> blobs;
                for (int y = margin; y < int(m_cardH) - margin; ++y)
                    for (int x = margin; x < int(m_cardW) - margin; ++x) {
                        auto ink = [&](int px, int py) {
                            const std::uint32_t colour = pixel(name, unsigned(px), unsigned(py));
                            return (colour >> 24) == 0xFF && luminance(colour) < 170;
                        };
                        if (label[y * m_cardW + x] >= 0 || !ink(x, y))
                            continue;
                        // Flood the patch from here.
                        Blob blob{x, y, x + 1, y + 1};
                        std::vector<std::pair<int, int>> open{{x, y}};
                        label[y * m_cardW + x] = int(blobs.size());
                        while (!open.empty()) {
                            const auto [cx, cy] = open.back();
                            open.pop_back();
                            blob = Blob{std::min(blob.left, cx), std::min(blob.top, cy), std::max(blob.right, cx + 1),
                                        std::max(blob.bottom, cy + 1)};
                            const int next[4][2] = {{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
                            for (const auto& n : next) {
                                if (n[0] < margin || n[1] < margin || n[0] >= int(m_cardW) - margin ||
                                    n[1] >= int(m_cardH) - margin || label[n[1] * m_cardW + n[0]] >= 0 ||
                                    !ink(n[0], n[1]))
                                    continue;
                                label[n[1] * m_cardW + n[0]] = int(blobs.size());
                                open.push_back({n[0], n[1]});
                            }
                        }
                        blobs.push_back(blob);
                    }
                // The indices stand in the outer columns; the pips between them.
                std::vector<Blob> pips, indices;
                for (const Blob& blob : blobs)
                    (blob.centreX() > m_cardW * 0.22 && blob.centreX() < m_cardW * 0.78 ? pips : indices).push_back(blob);
                EXPECT_EQ(pips.size(), std::size_t(value + 1));
                for (const Blob& pip : pips) {
                    const bool mirrored = std::any_of(pips.begin(), pips.end(), [&](const Blob& other) {
                        return std::fabs(other.centreX() - (m_cardW - pip.centreX())) <= 1.5 * perHundred() &&
                               std::fabs(other.centreY() - (m_cardH - pip.centreY())) <= 1.5 * perHundred();
                    });
                    EXPECT_TRUE(mirrored) << "the pip at " << pip.centreX() << ", " << pip.centreY()
                                          << " has no partner turned about the middle";
                }
                double closest = m_cardW;
                for (const Blob& index : indices)
                    for (const Blob& pip : pips)
                        closest = std::min(closest, gapBetween(index, pip));
                EXPECT_GE(closest, 7.0 * perHundred()) << "an index crowds a pip";
            }
    }
}

TEST_F(CardartTest, TheFourBacksOfAFamilyAreOneDesign)
{
    // The deal gives neighbouring cards different back numbers, and a column of face-down
    // cards shows the top strip of each: the strips of the four backs of a family (patterned
    // or quiet) must look the same; only the middle may tell them apart.
    for (const char* set : CARD_SETS) {
        SCOPED_TRACE(set);
        loadSet(set);
        for (const std::wstring family : {L"BACK_", L"BACK_FLAT_"})
            for (int number = 2; number <= 4; ++number) {
                const std::wstring first = family + L"1", other = family + std::to_wstring(number);
                long difference = 0, total = 0;
                for (unsigned y = 0; y < m_cardH / 4; ++y)
                    for (unsigned x = 0; x < m_cardW; ++x) {
                        difference += colourDistance(pixel(first, x, y), pixel(other, x, y));
                        ++total;
                    }
                EXPECT_LT(double(difference) / double(total), 3.0)
                    << std::string(other.begin(), other.end()) << " is not a variation of "
                    << std::string(first.begin(), first.end());
            }
    }
}

TEST_F(CardartTest, TheQuietBacksArePatternedToo)
{
    // The quiet backs are the default: a field of one flat colour looks unfinished, so their
    // field carries a fine pattern (the brightness varies across it).
    for (const char* set : CARD_SETS) {
        SCOPED_TRACE(set);
        loadSet(set);
        for (int number = 1; number <= 4; ++number) {
            const std::wstring name = L"BACK_FLAT_" + std::to_wstring(number);
            double sum = 0, squares = 0, count = 0;
            for (unsigned y = m_cardH * 15 / 100; y < m_cardH * 30 / 100; ++y)
                for (unsigned x = m_cardW * 20 / 100; x < m_cardW * 80 / 100; ++x) {
                    const double value = luminance(pixel(name, x, y));
                    sum += value;
                    squares += value * value;
                    ++count;
                }
            const double mean = sum / count;
            EXPECT_GT(std::sqrt(squares / count - mean * mean), 4.0) << std::string(name.begin(), name.end());
        }
    }
}

TEST_F(CardartTest, TheContactSheetShowsEveryFaceAndBackOfEachSet)
{
    // The sheet is for people to look at after changing a drawing: written into test-output/
    // with the faces and backs of both sets at the size the game gets them, so it is wider than
    // 13 cards and taller than two sets of six rows.
    const fs::path folder = fs::temp_directory_path() / ("quindle-cardart-sheet-" + std::to_string(::getpid()));
    const fs::path sheet = fs::path(QUINDLE_BINARY_DIR) / "test-output" / "cardart-contact-sheet.png";
    fs::create_directories(sheet.parent_path());
    fs::remove(sheet);
    ASSERT_EQ(runCardart({folder.string(), "--contact-sheet", sheet.string()}), 0);
    fs::remove_all(folder);
    const std::string png = ToolTest::readBytes(sheet);
    DecodedImage image;
    ASSERT_TRUE(decodeImageFromMemory(reinterpret_cast<const std::uint8_t*>(png.data()), png.size(), image, nullptr,
                                      L"cardart-contact-sheet.png"));
    EXPECT_GE(image.width, 13 * SHEET_CARD_W);
    EXPECT_GE(image.height, 2 * 6 * SHEET_CARD_H);
    std::printf("contact sheet: %s\n", sheet.string().c_str());
}
