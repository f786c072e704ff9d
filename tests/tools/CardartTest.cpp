// Tests of the card-art generator (tools/cardart). The build has run it into
// build/generated-data and packed that into build/quindle.gob; the tests mount the archive and
// read the card sets and backgrounds the way the game does: the files through the engine's
// texture-list loader, the pictures through its image decoder. Every texture a card set looks
// up must be there at the card size, the backgrounds must be table-sized, the archive must
// hold what the generator wrote, and a second run must give the same bytes.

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

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Lanthorn;
namespace fs = std::filesystem;

namespace {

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

// Runs the generator with the arguments (each quoted) and returns its exit status.
int runCardart(const std::vector<std::string>& args)
{
    std::string command = "'" QUINDLE_CARDART "'";
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    command += " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file below the folder by its relative path, with its bytes.
std::map<std::string, std::string> filesBelow(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(folder).generic_string()] = readBytes(entry.path());
    return files;
}

const fs::path GENERATED = fs::path(QUINDLE_BINARY_DIR) / "generated-data";

// Mounts the game's archive before the disk, as the game does, and loads card-set and
// background files from it with suspension on load, so only sizes are read and no graphics
// device is needed.
class CardartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedSuspend = TextureSystemSettings::get().suspendOnLoad;
        TextureSystemSettings::get().suspendOnLoad = true;
        GOBManager* archives = GOBManager::getInstance();
        archives->reset();
        m_archive = new GOBFile(L"GAME", fromOsPath(QUINDLE_BINARY_DIR "/quindle.gob"), 0);
        ASSERT_TRUE(m_archive->isOpen()) << "the build packs build/quindle.gob before the tests";
        archives->addGOBFile(m_archive);
        archives->sortDefaultOrder(1);
    }
    void TearDown() override
    {
        GOBManager::getInstance()->reset();
        TextureSystemSettings::get().suspendOnLoad = m_savedSuspend;
    }

    // Reads the file (a name like "data\Cardsets\Classic.kset") into `root` and its textures
    // into `manager`.
    void load(const std::wstring& name, XMLNode& root, TextureManager& manager)
    {
        ASSERT_TRUE(readXML(root, name, 0)) << "cannot read the file";
        manager.loadTextures(root, TextureSizeLimits());
    }

    // The bytes of a file in the archive; "<missing>" when it holds none of that name.
    std::string packed(const std::wstring& name)
    {
        GOBOrder order(L"GAME");
        order.getEntries().assign(1, m_archive);
        File file(L"PACKED");
        unsigned char* data = nullptr;
        unsigned size = 0;
        if (!file.open(name, order) || !file.readAll(data, size))
            return "<missing>";
        std::string bytes(reinterpret_cast<char*>(data), size);
        delete[] data;
        return bytes;
    }

    bool m_savedSuspend = false;
    GOBFile* m_archive = nullptr;
};

std::wstring wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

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

        // DEFAULT_SIZE gives a minimum and a maximum size; the pictures are drawn at about twice
        // the maximum, in its proportions.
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
            EXPECT_GE(float(width), 1.9f * maxW) << std::string(name.begin(), name.end());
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
    const std::map<std::string, std::string> first = filesBelow(GENERATED);
    const std::map<std::string, std::string> second = filesBelow(again);
    fs::remove_all(again);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
        auto other = second.find(name);
        ASSERT_NE(other, second.end()) << name;
        EXPECT_TRUE(bytes == other->second) << name << " differs between runs";
    }
}

TEST_F(CardartTest, TheArchiveHoldsEveryGeneratedFile)
{
    for (const auto& [name, bytes] : filesBelow(GENERATED)) {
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
