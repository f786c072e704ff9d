// The shipped campaign, read as the game reads it from the packed archive: the catalogue's
// category "KAMPAGNE" holds the chapters "KAPITEL_0", "KAPITEL_1", ... in this order, each with
// its levels "LEVEL_0", "LEVEL_1", ... in order (the map counts them by position, the level
// start finds them by name, so the two must agree); every level file loads without a word left
// unread or a line logged; its goals ask for no more stars or cards than its table deals; its
// texts, its game style, its special piles and its unlocks name things that exist; together the
// levels play every game of the free-game screen; and the pinned won game of each level
// (tests/data/campaign_games.txt, found by tools/tablesolver) wins when replayed through the
// mouse, collecting every star the level offers.
//
// [SECTION] Reading the shipped data
// [SECTION] Chapter numbering
// [SECTION] Chapters, texts and unlocks
// [SECTION] Level files and goals
// [SECTION] Pinned games

#include "tests/engine/core/BuiltArchive.h"
#include "tests/engine/core/LogCapture.h"
#include "tools/tablesolver/TablePlayer.h"

#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "game/progress/SolCategorie.h"
#include "game/progress/SolSolitaire.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireManager.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenstapel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Solitaire;
using Lanthorn::toUtf8;
using Lanthorn::XMLNode;

namespace {

// [SECTION] Reading the shipped data

const wchar_t* const CAMPAIGN = L"KAMPAGNE";

// The values of a node's bare properties ("|A|" "|B|").
std::vector<std::wstring> bareValues(const XMLNode& node)
{
    std::vector<std::wstring> values;
    for (const Lanthorn::XMLProperty* property : node.properties())
        if (property)
            values.push_back(property->getValue());
    return values;
}

// The blank-separated words of a value.
std::vector<std::wstring> words(const std::wstring& text)
{
    return Lanthorn::splitWords(text, L" \t\r\n");
}

// The NAMEs of a file's root children of one element name, read from the mounted archive.
std::set<std::wstring> childNames(const wchar_t* file, const wchar_t* element)
{
    XMLNode root;
    std::set<std::wstring> names;
    if (!Lanthorn::readXML(root, file, 0))
        return names;
    for (const XMLNode* child : root.children())
        if (child->getName() == element && child->getAttribute(L"NAME"))
            names.insert(child->getAttribute(L"NAME")->getValue());
    return names;
}

// The unlock names the story asks for (each part's NEEDED_UNLOCKS), by the part that asks.
std::map<std::wstring, std::wstring> storyNeeds()
{
    XMLNode root;
    std::map<std::wstring, std::wstring> needs;
    if (!Lanthorn::readXML(root, L"data\\Story\\Story.str", 0))
        return needs;
    for (const XMLNode* part : root.children()) {
        const XMLNode* needed = part->getName() == L"STORY_PART" ? part->getChild(L"NEEDED_UNLOCKS") : nullptr;
        if (needed && part->getAttribute(L"NAME"))
            for (const std::wstring& name : bareValues(*needed))
                needs[name] = part->getAttribute(L"NAME")->getValue();
    }
    return needs;
}

// The text keys of the language file with the languages each has ("ENGLISH", "DEUTSCH").
std::map<std::wstring, std::set<std::wstring>> textKeys()
{
    XMLNode root;
    std::map<std::wstring, std::set<std::wstring>> keys;
    if (!Lanthorn::readXML(root, L"data\\texte.lng", 0))
        return keys;
    for (const XMLNode* text : root.children())
        if (text->getName() == L"TEXT" && text->getAttribute(L"NAME") && text->getAttribute(L"LANG"))
            keys[text->getAttribute(L"NAME")->getValue()].insert(text->getAttribute(L"LANG")->getValue());
    return keys;
}

// The shipped catalogue, read once from the archive; null when it cannot be read. It is kept to
// the end of the run, so that it never outlives the managers its objects go back to.
SolitaireManager* shippedCatalogue()
{
    static SolitaireManager* catalogue = nullptr;
    static const bool mounted = mountBuiltArchive();
    if (!catalogue && mounted) {
        XMLNode root;
        if (Lanthorn::readXML(root, L"data\\Level\\Level.dat", 0)) {
            catalogue = new SolitaireManager();
            catalogue->load(root);
        }
    }
    return catalogue;
}

// The catalogue's campaign; the test stops when there is none.
class CampaignDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SolitaireManager* catalogue = shippedCatalogue();
        ASSERT_NE(catalogue, nullptr) << "the build packs data\\Level\\Level.dat into the archive";
        campaign = catalogue->getCategorie(CAMPAIGN);
        ASSERT_NE(campaign, nullptr) << "the catalogue has no category KAMPAGNE";
    }

    // Every level with its chapter and level number, in catalogue order.
    struct Level {
        int chapter;
        int level;
        const SolSolitaire* game;
        const SolVariant* variant;
        std::string where() const { return "chapter " + std::to_string(chapter) + " level " + std::to_string(level); }
    };
    std::vector<Level> levels() const
    {
        std::vector<Level> out;
        const std::vector<SolSolitaire*>& games = campaign->getGames();
        for (size_t c = 0; c < games.size(); ++c)
            for (size_t l = 0; l < games[c]->getVariants().size(); ++l)
                out.push_back({int(c), int(l), games[c], games[c]->getVariants()[l]});
        return out;
    }

    SolCategorie* campaign = nullptr;
};

// [SECTION] Chapter numbering

// Where the numbers by position and by name part: the n-th chapter must be "KAPITEL_<n>" and the
// m-th level of a chapter "LEVEL_<m>". One line a mismatch; empty when all agree.
std::vector<std::string> numberingFaults(const SolCategorie& campaign)
{
    std::vector<std::string> faults;
    const std::vector<SolSolitaire*>& games = campaign.getGames();
    for (size_t c = 0; c < games.size(); ++c) {
        const std::wstring chapter = L"KAPITEL_" + std::to_wstring(c);
        if (games[c]->getName() != chapter)
            faults.push_back("chapter " + std::to_string(c) + " is named " + toUtf8(games[c]->getName()));
        const std::vector<SolVariant*>& variants = games[c]->getVariants();
        for (size_t l = 0; l < variants.size(); ++l)
            if (variants[l]->getName() != L"LEVEL_" + std::to_wstring(l))
                faults.push_back(toUtf8(chapter) + " level " + std::to_string(l) + " is named " +
                                 toUtf8(variants[l]->getName()));
    }
    return faults;
}

TEST_F(CampaignDataTest, ChapterAndLevelNumbersByPositionAndByNameAgree)
{
    const std::vector<std::string> faults = numberingFaults(*campaign);
    std::string list;
    for (const std::string& fault : faults)
        list += "\n  " + fault;
    EXPECT_TRUE(faults.empty()) << list;
    // Four chapters, one for each god, of at least eight levels each.
    ASSERT_GE(campaign->getGames().size(), 4u);
    for (const SolSolitaire* game : campaign->getGames())
        EXPECT_GE(game->getVariants().size(), 8u) << toUtf8(game->getName());
}

// The check above sees every way the two numberings can part.
TEST(CampaignNumberingTest, MismatchesAreFound)
{
    struct Case {
        const char* why;
        const wchar_t* games;
        size_t faults;
    } cases[] = {
        {"in order", L"<GAME NAME=\"KAPITEL_0\"><VARIANTE NAME=\"LEVEL_0\"/><VARIANTE NAME=\"LEVEL_1\"/></GAME>"
                     L"<GAME NAME=\"KAPITEL_1\"><VARIANTE NAME=\"LEVEL_0\"/></GAME>", 0},
        {"chapters swapped", L"<GAME NAME=\"KAPITEL_1\"/><GAME NAME=\"KAPITEL_0\"/>", 2},
        {"a level number skipped", L"<GAME NAME=\"KAPITEL_0\"><VARIANTE NAME=\"LEVEL_0\"/>"
                                   L"<VARIANTE NAME=\"LEVEL_2\"/></GAME>", 1},
        {"a leading zero", L"<GAME NAME=\"KAPITEL_00\"><VARIANTE NAME=\"LEVEL_0\"/></GAME>", 1},
        {"a level before its chapter's first", L"<GAME NAME=\"KAPITEL_0\"><VARIANTE NAME=\"LEVEL_1\"/>"
                                               L"<VARIANTE NAME=\"LEVEL_0\"/></GAME>", 2},
    };
    for (const Case& c : cases) {
        XMLNode root;
        ASSERT_TRUE(Lanthorn::readXML(root, std::wstring(L"<C><KATEGORIE NAME=\"KAMPAGNE\">") + c.games +
                                                L"</KATEGORIE></C>", 1));
        SolitaireManager catalogue;
        LogCapture log; // the levels name no game file, which is logged
        catalogue.load(root, L"data\\Level\\Test.dat");
        ASSERT_NE(catalogue.getCategorie(CAMPAIGN), nullptr);
        EXPECT_EQ(numberingFaults(*catalogue.getCategorie(CAMPAIGN)).size(), c.faults) << c.why;
    }
}

// [SECTION] Chapters, texts and unlocks

// The chapters' thresholds can be reached: no slot asks for more medal levels than the chapter
// has or more stars than its levels offer, and the star total is that of its levels.
TEST_F(CampaignDataTest, ChapterThresholdsCanBeReached)
{
    for (const SolSolitaire* game : campaign->getGames()) {
        SCOPED_TRACE(toUtf8(game->getName()));
        const unsigned count = unsigned(game->getVariants().size());
        unsigned stars = 0;
        for (const SolVariant* variant : game->getVariants())
            stars += variant->stars;
        EXPECT_EQ(game->totalStars, stars);
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_LE(game->gold[slot], count) << slot;
            EXPECT_LE(game->silver[slot], count) << slot;
            EXPECT_LE(game->bronze[slot], count) << slot;
            EXPECT_LE(game->extraCards[slot], game->totalStars) << slot;
        }
    }
}

// Every caption and banner line the campaign shows exists in English and in German.
TEST_F(CampaignDataTest, EveryTextExistsInBothLanguages)
{
    const std::map<std::wstring, std::set<std::wstring>> keys = textKeys();
    ASSERT_FALSE(keys.empty());
    std::vector<std::wstring> wanted = {campaign->textId};
    for (const SolSolitaire* game : campaign->getGames())
        wanted.push_back(game->textId);
    std::set<std::wstring> levelKeys;
    for (const Level& level : levels()) {
        wanted.push_back(level.variant->textId);
        wanted.push_back(level.variant->gameName);
        // Levels of different chapters share their names (LEVEL_0 ...), so their default keys
        // would clash: each level names keys of its own.
        EXPECT_TRUE(levelKeys.insert(level.variant->textId).second) << level.where();
        EXPECT_TRUE(levelKeys.insert(level.variant->gameName).second) << level.where();
    }
    for (const std::wstring& key : wanted) {
        const auto found = keys.find(key);
        ASSERT_NE(found, keys.end()) << toUtf8(key);
        EXPECT_EQ(found->second, (std::set<std::wstring>{L"DEUTSCH", L"ENGLISH"})) << toUtf8(key);
    }
}

// Chapter n's first level grants "KAPITEL_<n>_STORY" when it starts, which the story's part
// "STORY_KAPITEL_<n>" needs; every other unlock a level grants is one the story needs or one the
// game reads (the gods, the buildings, the fireworks).
TEST_F(CampaignDataTest, UnlocksNameWhatTheStoryAndTheGameRead)
{
    const std::map<std::wstring, std::wstring> needs = storyNeeds();
    ASSERT_FALSE(needs.empty());
    std::set<std::wstring> known = {L"FIREWORKS"};
    for (int i = 0; i < 4; ++i) {
        known.insert(L"GOD" + std::to_wstring(i));
        known.insert(L"BUILDING_" + std::to_wstring(i));
    }
    for (const Level& level : levels()) {
        SCOPED_TRACE(level.where());
        const std::vector<std::wstring> pre = words(level.variant->unlocksPre);
        if (level.level == 0) {
            const std::wstring story = L"KAPITEL_" + std::to_wstring(level.chapter) + L"_STORY";
            EXPECT_NE(std::find(pre.begin(), pre.end(), story), pre.end());
            const auto part = needs.find(story);
            ASSERT_NE(part, needs.end()) << "no story part needs " << toUtf8(story);
            EXPECT_EQ(part->second, L"STORY_KAPITEL_" + std::to_wstring(level.chapter));
        }
        std::vector<std::wstring> all = pre;
        for (const std::wstring& name : words(level.variant->unlocks))
            all.push_back(name);
        for (const std::wstring& name : all)
            EXPECT_TRUE(needs.count(name) == 1 || known.count(name) == 1) << toUtf8(name);
    }
}

// Together the levels play every game of the free-game screen: each level names the free
// variant it is built from by its preview picture, and every free game has a level.
TEST_F(CampaignDataTest, TheLevelsPlayEveryFreeGame)
{
    std::map<std::wstring, std::wstring> gameOfPreview; // a free variant's picture -> its game
    for (const SolCategorie* categorie : shippedCatalogue()->getCategories())
        if (categorie != campaign)
            for (const SolSolitaire* game : categorie->getGames())
                for (const SolVariant* variant : game->getVariants())
                    gameOfPreview[variant->previewFile] = game->getName();
    std::set<std::wstring> unplayed;
    for (const auto& entry : gameOfPreview)
        unplayed.insert(entry.second);
    for (const Level& level : levels()) {
        const auto found = gameOfPreview.find(level.variant->previewFile);
        ASSERT_NE(found, gameOfPreview.end()) << level.where() << " shows no free variant's picture";
        unplayed.erase(found->second);
    }
    std::string list;
    for (const std::wstring& game : unplayed)
        list += ' ' + toUtf8(game);
    EXPECT_TRUE(unplayed.empty()) << "no level plays" << list;
}

// Every level shows the start tutorial of the variant it is built from, as the free game does:
// the level names the strip, and its tutorial file holds it.
TEST_F(CampaignDataTest, EveryLevelShowsTheStartTutorialOfItsVariant)
{
    for (const Level& level : levels()) {
        SCOPED_TRACE(level.where());
        const std::wstring& strip = level.variant->startTutorial;
        EXPECT_EQ(strip.rfind(L"SOLITAIRE_", 0), 0u) << "no start tutorial";
        EXPECT_EQ(childNames(level.variant->tutorialFile.c_str(), L"USER_TUTORIAL").count(strip), 1u)
            << toUtf8(level.variant->tutorialFile) << " holds no strip " << toUtf8(strip);
    }
}

// [SECTION] Level files and goals

// Every level file loads cleanly and deals every card onto a pile; its game style and the piles
// it names for the special pile, the shuffle and the removal exist; a bought joker has a pile
// to go to and piles to go on; every lock has its key; and the goals set points (the map
// shows a level's goals along with them) and ask for no more stars or cards than the table deals.
TEST_F(CampaignDataTest, EveryLevelFileLoadsAndItsGoalsFitItsTable)
{
    const std::set<std::wstring> gameStyles = childNames(L"data\\Styles.sty", L"GAMESTYLE");
    ASSERT_FALSE(gameStyles.empty());
    TablePlayer player;
    Kartenmanager* km = TablePlayer::km();
    for (const Level& level : levels()) {
        SCOPED_TRACE(level.where() + " " + toUtf8(level.variant->file));
        LogCapture log;
        XMLNode root;
        ASSERT_TRUE(Lanthorn::readXML(root, level.variant->file, 0));
        km->reset();
        km->load(root, level.variant->file);
        std::vector<std::wstring> unread;
        root.collectUnread(root.getName(), unread);
        std::string list;
        for (const std::wstring& path : unread)
            list += ' ' + toUtf8(path);
        EXPECT_TRUE(unread.empty()) << "unread:" << list;
        ASSERT_NE(root.getAttribute(L"GAMESTYLE"), nullptr);
        EXPECT_EQ(gameStyles.count(root.getAttribute(L"GAMESTYLE")->getValue()), 1u);

        for (Kartenstapel* stapel : km->getStapel())
            for (const std::vector<std::wstring>* names :
                 {&stapel->getQuellStapel(), &stapel->getZielStapel(), &stapel->getVerknuepft()})
                for (const std::wstring& name : *names)
                    EXPECT_NE(km->findStapel(name), nullptr) << toUtf8(stapel->getName()) << " names " << toUtf8(name);
        for (const std::wstring& name : {km->getSpecialStapelName(), km->getShuffleStapelName()})
            EXPECT_TRUE(name.empty() || km->findStapel(name) != nullptr) << toUtf8(name);
        if (root.getAttribute(L"REMOVE_ZIELSTAPEL_NAME")) {
            EXPECT_NE(km->findStapel(km->getRemoveZielstapelName()), nullptr);
        }
        if (Kartenstapel* joker = km->getJokerStapel()) {
            EXPECT_FALSE(joker->getZielStapel().empty());
        }

        km->startGame(&player.camera(), L"1", true, {}, {}, 0.0f);
        EXPECT_EQ(log.text, "");
        EXPECT_EQ(km->getKarten().size(), size_t(km->getAnzahlKarten()) + km->getAnzahlSterne());
        D3DXVECTOR4 locks(0.0f, 0.0f, 0.0f, 0.0f);
        D3DXVECTOR4 keys(0.0f, 0.0f, 0.0f, 0.0f);
        for (Karte* karte : km->getKarten()) {
            EXPECT_NE(karte->getStapel(), nullptr) << toUtf8(karte->getName()) << " lies on no pile";
            locks += karte->lock.end;
            keys += karte->key.end;
        }
        EXPECT_TRUE((locks.x == 0.0f || keys.x > 0.0f) && (locks.y == 0.0f || keys.y > 0.0f) &&
                    (locks.z == 0.0f || keys.z > 0.0f) && (locks.w == 0.0f || keys.w > 0.0f))
            << "a lock without a key";

        const SolVariant& v = *level.variant;
        EXPECT_EQ(v.stars, km->getAnzahlSterne()) << "the level offers the stars its table deals";
        bool points = false, time = false, stars = false, rest = false, combo = false;
        v.getUsedGoals(points, time, stars, rest, combo);
        EXPECT_TRUE(points) << "the map shows the goals of a level with a points goal only";
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_LE(v.extraCards[slot], v.stars) << slot;
            EXPECT_TRUE(v.restCards[slot] == UNLIMITED_REST_CARDS || v.restCards[slot] < km->getAnzahlKarten())
                << slot;
        }
    }
}

// [SECTION] Pinned games

// One level's pinned won game: its chapter and level names, the game number and the actions.
struct PinnedGame {
    std::wstring chapter;
    std::wstring level;
    std::wstring gameName;
    std::vector<std::wstring> actions;
};

// How a failing level is named in the test output.
void PrintTo(const PinnedGame& game, std::ostream* out)
{
    *out << toUtf8(game.chapter + L"/" + game.level + L", game " + game.gameName);
}

// The pinned games of tests/data/campaign_games.txt: for each level a line "KAPITEL_<n> LEVEL_<m>
// <game number>", then its actions one a line (as TablePlayer takes them), then an empty line.
// Lines starting with "#" are comments.
std::vector<PinnedGame> readPinnedGames()
{
    std::vector<PinnedGame> games;
    std::ifstream in(std::string(QUINDLE_SOURCE_DIR) + "/tests/data/campaign_games.txt");
    std::string line;
    bool open = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '#')
            continue;
        if (line.empty()) {
            open = false;
            continue;
        }
        if (!open) {
            const std::vector<std::wstring> head = words(Lanthorn::fromUtf8(line));
            games.push_back({head.size() > 0 ? head[0] : L"", head.size() > 1 ? head[1] : L"",
                             head.size() > 2 ? head[2] : L"", {}});
            open = true;
            continue;
        }
        games.back().actions.push_back(Lanthorn::fromUtf8(line));
    }
    return games;
}

// Every level has exactly one pinned game.
TEST_F(CampaignDataTest, EveryLevelHasOnePinnedGame)
{
    std::map<std::pair<std::wstring, std::wstring>, int> pinned;
    for (const PinnedGame& game : readPinnedGames())
        ++pinned[{game.chapter, game.level}];
    for (const Level& level : levels())
        EXPECT_EQ((pinned[{level.game->getName(), level.variant->getName()}]), 1) << level.where();
    EXPECT_EQ(pinned.size(), levels().size()) << "a pinned game names no level";
}

class CampaignPinnedGameTest : public ::testing::TestWithParam<PinnedGame> {};

// The level's pinned game, dealt from the level file the catalogue names and played through the
// mouse, ends once as won, having collected every star the level offers.
TEST_P(CampaignPinnedGameTest, WinsWhenReplayed)
{
    const PinnedGame& game = GetParam();
    SolitaireManager* catalogue = shippedCatalogue();
    ASSERT_NE(catalogue, nullptr);
    ASSERT_TRUE(catalogue->selectVariantByNames(CAMPAIGN, game.chapter, game.level));
    const SolVariant* variant = catalogue->getActualVariant();
    TablePlayer player;
    ASSERT_TRUE(player.startFile(variant->file, game.gameName)) << toUtf8(player.lastError());
    Kartenmanager* km = TablePlayer::km();
    for (size_t i = 0; i < game.actions.size(); ++i) {
        ASSERT_EQ(km->getGameStatus(), GAMESTATUS_OPEN) << "decided before action " << i;
        ASSERT_TRUE(player.perform(game.actions[i]))
            << "action " << i << " \"" << toUtf8(game.actions[i]) << "\": " << toUtf8(player.lastError());
    }
    EXPECT_EQ(km->getGameStatus(), GAMESTATUS_WON);
    EXPECT_EQ(player.gameEndedCount(), 1);
    EXPECT_TRUE(player.gameWon());
    EXPECT_EQ(km->getExtraCardsFound(), variant->stars);
}

INSTANTIATE_TEST_SUITE_P(Levels, CampaignPinnedGameTest, ::testing::ValuesIn(readPinnedGames()),
                         [](const ::testing::TestParamInfo<PinnedGame>& info) {
                             std::string name = toUtf8(info.param.chapter + L"_" + info.param.level);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
