// The game's user settings: the node "API_PARAMS" read from small texts (with damaged values,
// which are logged and skipped), written and read back through the engine's settings file,
// the volume setters' clamping as the sound and music managers see it, and the framed box's
// pieces as a recording sprite receives them.
//
// [SECTION] Fixture
// [SECTION] Reading
// [SECTION] Writing and reading back
// [SECTION] Volumes
// [SECTION] Framed boxes

#include "game/app/MyGlobals.h"

#include "tests/engine/core/LogCapture.h"
#include "tests/engine/devices/SoundTestSupport.h"
#include "tests/engine/graphics/SpriteStub.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/MusicManager.h"
#include "engine/devices/SoundManager.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Lanthorn;
using Solitaire::MyGlobals;
namespace fs = std::filesystem;
using SoundTestSupport::ScopedEnv;

// Rectangles compared and printed by the checks below (found by argument lookup).
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// When a check fails, gtest prints both rectangles through this operator; without it the message
// would show raw bytes. Both operators must stay outside the unnamed namespace below, because
// argument lookup searches the namespace of RECT itself.
std::ostream& operator<<(std::ostream& out, const RECT& r)
{
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

// [SECTION] Fixture

// The sound manager on SDL's silent driver, so that the volumes the settings apply can be read
// back from it; each test starts with both manager volumes at 0.3.
class MyGlobalsTest : public ::testing::Test {
protected:
    // gtest runs this once for a suite, not for each test. FramedBoxTest inherits it and is a
    // suite of its own, so the sound manager is started and shut down once more for that one.
    static void SetUpTestSuite()
    {
        // Must be set before init, since SDL looks at SDL_AUDIODRIVER when its audio starts.
        ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
        // Static, so that the address given to init stays valid after this function has returned.
        static SoundInitParams params;
        SoundManager::getInstance()->init(&params);
    }
    static void TearDownTestSuite() { SoundManager::getInstance()->shutdown(); }

    void SetUp() override
    {
        // No check in these tests expects 0.3 from an applied setting, so a manager still at 0.3
        // was not touched.
        SoundManager::getInstance()->setSoundVolume(0.3);
        MusicManager::getInstance()->setMusicVolume(0.3);
    }

    static double managerSoundVolume() { return SoundManager::getInstance()->getSoundVolume(); }
    // Asks the sound manager, although SetUp sets the music volume on the music manager. The
    // checks rely on the music manager passing its volume on.
    static double managerMusicVolume() { return SoundManager::getInstance()->getMusicVolume(); }

    // Reads an "API_PARAMS" text into the settings; the log lines it wrote go to `log`.
    static void load(MyGlobals& globals, const std::wstring& text, std::string* log = nullptr)
    {
        XMLNode root;
        // The 1 makes readXML take the string as the XML text itself. ASSERT_TRUE needs a function
        // returning void, which is why the log goes out through a pointer. It leaves this helper
        // alone: after a failed read the calling test runs on, with its settings unchanged.
        ASSERT_TRUE(readXML(root, text, 1)) << toNarrow(text);
        // Thresholds and capture start after the parsing, so the captured text holds what
        // loadParams logs and nothing from readXML.
        DefaultLogThresholds thresholds;
        LogCapture capture;
        // Expected for damaged values too: a value that cannot be used is logged and skipped, and
        // the load still counts as a success.
        EXPECT_TRUE(globals.loadParams(root));
        if (log)
            *log = capture.text;
    }
};

// [SECTION] Reading

TEST_F(MyGlobalsTest, StartsWithTheDefaults)
{
    MyGlobals globals;
    EXPECT_FLOAT_EQ(globals.getSoundVolume(), 75.0f);
    EXPECT_FLOAT_EQ(globals.getMusicVolume(), 50.0f);
    EXPECT_EQ(globals.getMouseCursor(), 3) << "the system arrow";
    EXPECT_EQ(globals.getGodCount(), 3);
    EXPECT_TRUE(globals.getGameNode().isEmpty());
    // The texture is looked up by onPostInit, which has not run here; FramedBoxTest calls it in
    // its SetUp.
    EXPECT_EQ(globals.getBoxTexture(), nullptr);
}

// One "API_PARAMS" text and what the settings and the managers hold after it. A manager
// volume of 0.3 is the one it had before: the settings did not touch it.
struct ReadCase {
    const char* what;
    const wchar_t* text;
    float sound;
    float music;
    int cursor;
    // The managers count from 0 to 1 where the settings count in hundredths: SOUNDVOLUME 20
    // arrives here as 0.2.
    double managerSound;
    double managerMusic;
    const char* logged; // a piece of the log line, or "" for none
};

TEST_F(MyGlobalsTest, ReadsTheNodeAndLogsWhatItSkips)
{
    // The rows show that the presence of VOLUME decides whether the managers are set, not its
    // content: an empty or damaged VOLUME still applies the defaults 75 and 50 as 0.75 and 0.5. Of
    // the numbers refused, 1e999 is too large even for a double, while 1e39 fits a double but
    // exceeds the largest float, about 3.4e38.
    const ReadCase cases[] = {
        {"an empty node changes nothing", L"<API_PARAMS/>", 75, 50, 3, 0.3, 0.3, ""},
        {"without VOLUME the managers keep theirs", L"<API_PARAMS MOUSE_CURSOR=\"0\"/>", 75, 50, 0, 0.3, 0.3, ""},
        {"both volumes, applied in hundredths",
         L"<API_PARAMS MOUSE_CURSOR=\"2\"><VOLUME SOUNDVOLUME=\"20\" MUSICVOLUME=\"90.5\"/></API_PARAMS>", 20, 90.5f,
         2, 0.2, 0.905, ""},
        {"one volume: the other stays, both are applied",
         L"<API_PARAMS><VOLUME MUSICVOLUME=\"10\"/></API_PARAMS>", 75, 10, 3, 0.75, 0.1, ""},
        {"an empty VOLUME still applies the volumes", L"<API_PARAMS><VOLUME/></API_PARAMS>", 75, 50, 3, 0.75, 0.5, ""},
        {"volumes are taken as read; the managers clamp",
         L"<API_PARAMS><VOLUME SOUNDVOLUME=\"150\" MUSICVOLUME=\"-5\"/></API_PARAMS>", 150, -5, 3, 1.0, 0.0, ""},
        {"a volume that is no number is skipped",
         L"<API_PARAMS><VOLUME SOUNDVOLUME=\"loud\" MUSICVOLUME=\"40\"/></API_PARAMS>", 75, 40, 3, 0.75, 0.4,
         "config.cfg:1: API_PARAMS: VOLUME SOUNDVOLUME \"loud\" is no number; keeping 75"},
        {"half a number is no number", L"<API_PARAMS><VOLUME MUSICVOLUME=\"40%\"/></API_PARAMS>", 75, 50, 3, 0.75,
         0.5, "MUSICVOLUME \"40%\" is no number"},
        {"nor is an empty value", L"<API_PARAMS><VOLUME MUSICVOLUME=\"\"/></API_PARAMS>", 75, 50, 3, 0.75, 0.5,
         "MUSICVOLUME \"\" is no number"},
        {"nor NaN", L"<API_PARAMS><VOLUME SOUNDVOLUME=\"nan\"/></API_PARAMS>", 75, 50, 3, 0.75, 0.5,
         "SOUNDVOLUME \"nan\" is no number"},
        {"nor an overflowing one", L"<API_PARAMS><VOLUME SOUNDVOLUME=\"1e999\"/></API_PARAMS>", 75, 50, 3, 0.75,
         0.5, "SOUNDVOLUME \"1e999\" is no number"},
        {"nor one beyond a float", L"<API_PARAMS><VOLUME SOUNDVOLUME=\"1e39\"/></API_PARAMS>", 75, 50, 3, 0.75,
         0.5, "SOUNDVOLUME \"1e39\" is no number"},
        {"a cursor style with blanks", L"<API_PARAMS MOUSE_CURSOR=\" 1 \"/>", 75, 50, 1, 0.3, 0.3, ""},
        {"a cursor style beyond the arrow is skipped", L"<API_PARAMS MOUSE_CURSOR=\"4\"/>", 75, 50, 3, 0.3, 0.3,
         "config.cfg:1: API_PARAMS: MOUSE_CURSOR \"4\" is no cursor style (0 to 3); keeping 3"},
        {"as is a negative one", L"<API_PARAMS MOUSE_CURSOR=\"-1\"/>", 75, 50, 3, 0.3, 0.3,
         "MOUSE_CURSOR \"-1\" is no cursor style"},
        {"and one beyond the int range", L"<API_PARAMS MOUSE_CURSOR=\"99999999999\"/>", 75, 50, 3, 0.3, 0.3,
         "MOUSE_CURSOR \"99999999999\""},
        {"and a word", L"<API_PARAMS MOUSE_CURSOR=\"arrow\"/>", 75, 50, 3, 0.3, 0.3, "MOUSE_CURSOR \"arrow\""},
        {"and a fraction", L"<API_PARAMS MOUSE_CURSOR=\"1.5\"/>", 75, 50, 3, 0.3, 0.3, "MOUSE_CURSOR \"1.5\""},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole table, so each row resets the managers itself. Otherwise
        // the row with the cursor style " 1 ", which expects 0.3 twice, would find the 0.75 and
        // 0.5 applied by the row before it.
        SoundManager::getInstance()->setSoundVolume(0.3);
        MusicManager::getInstance()->setMusicVolume(0.3);
        MyGlobals globals;
        std::string log;
        load(globals, c.text, &log);
        EXPECT_FLOAT_EQ(globals.getSoundVolume(), c.sound);
        EXPECT_FLOAT_EQ(globals.getMusicVolume(), c.music);
        EXPECT_EQ(globals.getMouseCursor(), c.cursor);
        // The settings are floats and the managers report doubles, so a value such as 0.905 need
        // not match to the last digit.
        EXPECT_NEAR(managerSoundVolume(), c.managerSound, 1e-6);
        EXPECT_NEAR(managerMusicVolume(), c.managerMusic, 1e-6);
        // A row without a log piece demands a wholly empty log, so an unexpected warning fails it
        // as well.
        if (*c.logged)
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        else
            EXPECT_EQ(log, "");
    }
}

TEST_F(MyGlobalsTest, TheGameNodeIsReplacedOnlyByAnotherSolitaireNode)
{
    MyGlobals globals;
    load(globals, L"<API_PARAMS><SOLITAIRE ACTUAL_STYLE=\"Classic\"><CARDSET NAME=\"A\"/></SOLITAIRE></API_PARAMS>");
    // Taken once and read again after both later loads, so loadParams has to change this node in
    // place and not put another object in its stead.
    XMLNode& game = globals.getGameNode();
    ASSERT_NE(game.getAttribute(L"ACTUAL_STYLE"), nullptr);
    EXPECT_EQ(game.getAttribute(L"ACTUAL_STYLE")->getValue(), L"Classic");
    ASSERT_NE(game.getChild(L"CARDSET"), nullptr);

    load(globals, L"<API_PARAMS MOUSE_CURSOR=\"1\"/>");
    ASSERT_NE(game.getAttribute(L"ACTUAL_STYLE"), nullptr) << "no SOLITAIRE: the node read before stays";

    load(globals, L"<API_PARAMS><SOLITAIRE ACTUAL_CARDSET=\"2\"/></API_PARAMS>");
    EXPECT_EQ(game.getAttribute(L"ACTUAL_STYLE"), nullptr) << "a new SOLITAIRE replaces the old one whole";
    EXPECT_EQ(game.getChild(L"CARDSET"), nullptr);
    ASSERT_NE(game.getAttribute(L"ACTUAL_CARDSET"), nullptr);
}

// [SECTION] Writing and reading back

// The bytes of a file.
std::string readBytes(const fs::path& path)
{
    // Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
    // string, so the caller asserts that both saves succeeded before it compares.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(MyGlobalsTest, WritesTheNodeInItsOrder)
{
    MyGlobals globals;
    globals.setMouseCursor(1);
    globals.getGameNode().addAttribute(new XMLAttribute(L"ACTUAL_STYLE", L"Classic"));
    XMLNode node(L"API_PARAMS");
    EXPECT_TRUE(globals.saveParams(node));

    // Attributes and children are fetched by position and then checked by name, so a changed order
    // fails. The counts are asserted first because the lines after them use the results without a
    // null check. Whole volumes are written without decimals: 75.0f becomes "75".
    ASSERT_EQ(node.getAttributeCount(), 1u);
    EXPECT_EQ(node.getAttributeAt(0)->getName(), L"MOUSE_CURSOR");
    EXPECT_EQ(node.getAttributeAt(0)->getValue(), L"1");
    ASSERT_EQ(node.getChildCount(), 2u);
    const XMLNode* volume = node.getChild(L"", 0);
    EXPECT_EQ(volume->getName(), L"VOLUME");
    ASSERT_EQ(volume->getAttributeCount(), 2u);
    EXPECT_EQ(volume->getAttributeAt(0)->getName(), L"SOUNDVOLUME");
    EXPECT_EQ(volume->getAttributeAt(0)->getValue(), L"75");
    EXPECT_EQ(volume->getAttributeAt(1)->getName(), L"MUSICVOLUME");
    EXPECT_EQ(volume->getAttributeAt(1)->getValue(), L"50");
    const XMLNode* game = node.getChild(L"", 1);
    EXPECT_EQ(game->getName(), L"SOLITAIRE");
    ASSERT_NE(game->getAttribute(L"ACTUAL_STYLE"), nullptr);

    // These settings never read a file, so the name SOLITAIRE has to come from MyGlobals itself.
    MyGlobals empty;
    XMLNode emptyNode(L"API_PARAMS");
    empty.saveParams(emptyNode);
    ASSERT_NE(emptyNode.getChild(L"SOLITAIRE"), nullptr) << "an empty game node is still written, named";
    EXPECT_TRUE(emptyNode.getChild(L"SOLITAIRE")->isEmpty());
}

TEST_F(MyGlobalsTest, TheSettingsFileGivesBackWhatWasSaved)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("quindle-myglobals-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::wstring first = fromUtf8((folder / "first.cfg").string());
    const std::wstring second = fromUtf8((folder / "second.cfg").string());
    LanthornEngine* engine = LanthornEngine::getInstance();

    // Made with new because the engine takes the settings over and deletes them when others are
    // set. After the second setUserGlobals below, this pointer must not be used.
    MyGlobals* saved = new MyGlobals();
    // Both volumes and the cursor style differ from the defaults 75, 50 and 3, so a load that did
    // nothing would show. 37.5 and 12.25 are exact in binary, so their decimal text gives back the
    // same float.
    saved->setSoundVolume(37.5f);
    saved->setMusicVolume(12.25f);
    saved->setMouseCursor(0);
    XMLNode choice;
    ASSERT_TRUE(readXML(choice,
                        L"<SOLITAIRE ACTUAL_CARDSET=\"2\"><CARDSET NAME=\"Fine\" BACK=\"3\"/>"
                        L"<BACKGROUND NAME=\"Felt\"/></SOLITAIRE>",
                        1));
    // Quotes, angle brackets and the ampersand have a meaning in XML, so the save must escape them
    // and the load undo it. Added as an object, the value passes through no parser on its way in.
    choice.addAttribute(new XMLAttribute(L"ACTUAL_STYLE", L"Classic \"gold\" <&>"));
    saved->getGameNode() = choice;
    engine->setUserGlobals(saved);
    ASSERT_TRUE(engine->saveConfig(first));

    // The fresh settings must be in place before loadConfig, which fills whichever object the
    // engine holds at that moment.
    MyGlobals* loaded = new MyGlobals();
    engine->setUserGlobals(loaded); // the engine deletes the first
    ASSERT_TRUE(engine->loadConfig(first));
    EXPECT_FLOAT_EQ(loaded->getSoundVolume(), 37.5f);
    EXPECT_FLOAT_EQ(loaded->getMusicVolume(), 12.25f);
    EXPECT_EQ(loaded->getMouseCursor(), 0);
    EXPECT_NEAR(managerSoundVolume(), 0.375, 1e-6);
    // Saving what was loaded and comparing bytes covers nested values and their order as well.
    // Something already lost in the first save would be absent from both files and compare equal,
    // so the checks after it look into the loaded tree.
    ASSERT_TRUE(engine->saveConfig(second));
    EXPECT_EQ(readBytes(folder / "first.cfg"), readBytes(folder / "second.cfg"))
        << "the same volumes, cursor style and SOLITAIRE subtree";
    const XMLNode& game = loaded->getGameNode();
    ASSERT_NE(game.getAttribute(L"ACTUAL_STYLE"), nullptr);
    EXPECT_EQ(game.getAttribute(L"ACTUAL_STYLE")->getValue(), L"Classic \"gold\" <&>");
    ASSERT_NE(game.getChild(L"CARDSET"), nullptr);
    ASSERT_NE(game.getChild(L"BACKGROUND"), nullptr);

    // The engine is a singleton and outlives this test; this makes it drop the settings. From here
    // on `loaded` and `game` refer to deleted objects.
    engine->setUserGlobals(nullptr);
    fs::remove_all(folder);
}

// [SECTION] Volumes

TEST_F(MyGlobalsTest, VolumeSettersClampAndApplyBothVolumes)
{
    // Unlike loadParams, which keeps a read 150 and leaves the limit to the managers, the setters
    // clamp what they store to 0 to 100.
    const struct {
        float given;
        float stored;
        double applied;
    } cases[] = {{150.0f, 100.0f, 1.0}, {100.0f, 100.0f, 1.0}, {42.5f, 42.5f, 0.425}, {0.0f, 0.0f, 0.0},
                 {-5.0f, 0.0f, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        // New settings in each row bring the music volume back to 50. The first row leaves the
        // music manager at 1.0, so finding 0.5 there after the second row's setSoundVolume shows
        // that this setter applies the music volume too.
        MyGlobals globals;
        globals.setSoundVolume(c.given);
        EXPECT_FLOAT_EQ(globals.getSoundVolume(), c.stored);
        EXPECT_NEAR(managerSoundVolume(), c.applied, 1e-6);
        EXPECT_NEAR(managerMusicVolume(), 0.5, 1e-6) << "the music volume is applied too";

        globals.setMusicVolume(c.given);
        EXPECT_FLOAT_EQ(globals.getMusicVolume(), c.stored);
        EXPECT_NEAR(managerMusicVolume(), c.applied, 1e-6);
    }
}

// [SECTION] Framed boxes

// A sprite that records the texture parts drawn into rectangles.
class RecordingSprite : public SpriteStub {
public:
    struct Draw {
        RECT source;
        RECT destination;
        D3DCOLOR colour;
    };

    bool drawTextureInRect(BaseTexture* texture, const RECT* source, const RectF& to, SpriteDrawPartMode horizontal,
                           SpriteDrawPartMode vertical, D3DCOLOR colour) override
    {
        EXPECT_NE(texture, nullptr);
        EXPECT_NE(source, nullptr);
        EXPECT_EQ(horizontal, SDP_SCALE) << "every piece fills its rectangle";
        EXPECT_EQ(vertical, SDP_SCALE);
        // The casts drop fractions; the boxes drawn in these tests have whole coordinates, so
        // nothing is lost. Source and destination are copied, since the caller's rectangles need
        // not outlive the call.
        draws.push_back({*source, RECT{LONG(to.left), LONG(to.top), LONG(to.right), LONG(to.bottom)}, colour});
        return true;
    }

    std::vector<Draw> draws;
};

// Settings whose post-initialisation found a texture "RECTS" in the device's texture manager.
class FramedBoxTest : public MyGlobalsTest {
protected:
    void SetUp() override
    {
        // gtest calls the SetUp of the most derived class alone, so the base's volume reset has to
        // be called here.
        MyGlobalsTest::SetUp();
        TextureManager* textures = D3DInterface::getInstance()->getTextureManager();
        // The texture manager outlives the single test, so a later test finds the texture an
        // earlier one added and must not add a second. No picture is loaded into it: the recording
        // sprite checks just that a texture is given.
        if (!textures->getTexture2D(L"RECTS")) {
            Texture2D* texture = new Texture2D();
            texture->setName(L"RECTS");
            textures->addTexture(texture, true);
        }
        DefaultLogThresholds thresholds;
        LogCapture capture; // the texture list itself is not read here
        EngineParams& params = LanthornEngine::getInstance()->getEngineParams();
        // Must follow the adding of the texture, because this is the call that looks "RECTS" up
        // and keeps it.
        EXPECT_TRUE(globals.onPostInit(params));
        // After a fatal failure in SetUp gtest skips the test body, so no test here goes on
        // without the texture.
        ASSERT_NE(globals.getBoxTexture(), nullptr);
    }

    // gtest builds a new fixture object for each test, so selected pieces and recorded draws never
    // carry over.
    MyGlobals globals;
    RecordingSprite sprite;
};

TEST_F(FramedBoxTest, ThePauseVeilDrawsOnlyTheDarkenedCentreOfTheFirstSet)
{
    // With corner 0 the eight outer pieces have no width or no height and are left out, while the
    // centre covers the whole target. The second and third layers have colour 0 and are not drawn,
    // which leaves one draw in all.
    globals.drawFramedBox(sprite, RECT{0, 0, 1024, 768}, 0, 0xA0000000u, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(sprite.draws.size(), 1u);
    EXPECT_EQ(sprite.draws[0].source, (RECT{30, 30, 60, 60}));
    EXPECT_EQ(sprite.draws[0].destination, (RECT{0, 0, 1024, 768}));
    EXPECT_EQ(sprite.draws[0].colour, 0xA0000000u);
}

TEST_F(FramedBoxTest, NinePiecesKeepTheirCornersAndStretchTheRest)
{
    globals.drawFramedBox(sprite, RECT{10, 20, 210, 120}, 30, 0xFFFFFFFFu, 0, 0, 0, 0, 0, 0);
    // Pieces come row by row. Corner 30 cuts the width from 10 to 210 at 40 and 180, and the
    // height from 20 to 120 at 50 and 90, so the centre is 140 by 40.
    const RECT expected[9] = {{10, 20, 40, 50},   {40, 20, 180, 50},   {180, 20, 210, 50},
                              {10, 50, 40, 90},   {40, 50, 180, 90},   {180, 50, 210, 90},
                              {10, 90, 40, 120},  {40, 90, 180, 120},  {180, 90, 210, 120}};
    ASSERT_EQ(sprite.draws.size(), 9u);
    for (int piece = 0; piece < 9; ++piece) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(sprite.draws[piece].destination, expected[piece]);
        // The source pieces stay 30 by 30 whatever the target's size. Piece 5, for example, is
        // column 2 of row 1 and starts at (60, 30).
        const LONG left = 30 * (piece % 3), top = 30 * (piece / 3);
        EXPECT_EQ(sprite.draws[piece].source, (RECT{left, top, left + 30, top + 30}));
    }
}

TEST_F(FramedBoxTest, CornerShrinksToHalfTheSmallerSideAndABackwardTargetTurnsRound)
{
    // The corner used is the smaller of the one given and half the shorter side, and the size of
    // the top left piece shows it. In the last row the edges are swapped to (20, 10, 120, 90)
    // before anything is cut, so the piece starts at (20, 10).
    const struct {
        const char* what;
        RECT target;
        int corner;
        RECT topLeft;
    } cases[] = {
        {"20 wide, 100 high, corner 15: half the width", {0, 0, 20, 100}, 15, {0, 0, 10, 10}},
        {"corner equal to half the height", {0, 0, 100, 40}, 20, {0, 0, 20, 20}},
        {"a corner that fits stays", {0, 0, 100, 40}, 19, {0, 0, 19, 19}},
        {"right and bottom before left and top", {120, 90, 20, 10}, 5, {20, 10, 25, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The sprite serves all rows; without clearing, draws[0] would remain the first row's
        // piece.
        sprite.draws.clear();
        globals.drawFramedBox(sprite, c.target, c.corner, 0xFFFFFFFFu, 0, 0, 0, 0, 0, 0);
        ASSERT_FALSE(sprite.draws.empty());
        EXPECT_EQ(sprite.draws[0].destination, c.topLeft);
    }
}

TEST_F(FramedBoxTest, ThreeLayersTakeTheirSetsFromTheirColumnsOfTheRow)
{
    // Row 1; first layer set 2 (column 2), second layer set 1 (column 4), third set 0 (column 6).
    globals.drawFramedBox(sprite, RECT{0, 0, 90, 90}, 30, 0xFF000001u, 0xFF000003u, 0xFF000002u, 1, 2, 0, 1);
    ASSERT_EQ(sprite.draws.size(), 27u);
    // In drawing order, which is not the order of the arguments: the colour passed second belongs
    // to the layer drawn last. The columns fit three for each layer, 3 * layer + set: 0 + 2, 3 + 1
    // and 6 + 0.
    const struct {
        D3DCOLOR colour;
        LONG column;
    } layers[3] = {{0xFF000001u, 2}, {0xFF000002u, 4}, {0xFF000003u, 6}};
    for (int layer = 0; layer < 3; ++layer) {
        SCOPED_TRACE(layer);
        const RecordingSprite::Draw& topLeft = sprite.draws[layer * 9];
        EXPECT_EQ(topLeft.colour, layers[layer].colour);
        // Cells are 100 apart in both directions. The second layer, column 4 of row 1, starts at
        // (400, 100), and its ninth piece is (460, 160, 490, 190).
        EXPECT_EQ(topLeft.source, (RECT{100 * layers[layer].column, 100, 100 * layers[layer].column + 30, 130}));
        EXPECT_EQ(sprite.draws[layer * 9 + 8].source,
                  (RECT{100 * layers[layer].column + 60, 160, 100 * layers[layer].column + 90, 190}));
    }
    const RECT* selected = globals.getSelectedPieces();
    EXPECT_EQ(selected[0], (RECT{600, 100, 630, 130})) << "the last layer's pieces stay selected";
}

TEST_F(FramedBoxTest, SelectPiecesMovesTheBasePiecesByWholeCells)
{
    // The row comes first, then the column: row 2 gives top 200 and column 3 gives left 300.
    globals.selectPieces(2, 3);
    const RECT* selected = globals.getSelectedPieces();
    EXPECT_EQ(selected[0], (RECT{300, 200, 330, 230}));
    EXPECT_EQ(selected[4], (RECT{330, 230, 360, 260}));
    EXPECT_EQ(selected[8], (RECT{360, 260, 390, 290}));
    // The offset is added to the base pieces, not to the last selection, so (0, 0) leads back to
    // the first cell. The pointer fetched before is read again, so the array must be refilled in
    // place.
    globals.selectPieces(0, 0);
    EXPECT_EQ(selected[8], (RECT{60, 60, 90, 90}));
}

TEST_F(MyGlobalsTest, WithoutTheBoxTextureNothingIsDrawn)
{
    // Local settings on which onPostInit was never called, so the box texture is null. Three
    // visible colours and a target with room for its pieces leave the missing texture as the one
    // reason for drawing nothing.
    MyGlobals globals;
    RecordingSprite sprite;
    globals.drawFramedBox(sprite, RECT{0, 0, 100, 100}, 10, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, 0, 0);
    EXPECT_TRUE(sprite.draws.empty());
}

} // namespace
