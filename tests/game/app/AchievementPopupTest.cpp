// The achievement popup and the achievements page's hover, on the offscreen device with the
// built archive. One game object lives for the whole program, built as the program builds it;
// each test gives it a small GUI of its own (the popup with its picture and sparkle windows,
// page entries with their texts) and the menus that hold the popup back, and raises the
// shipped achievements, whose medal pictures and sparkle templates come from the archive.
//
// [SECTION] Environment and fixture
// [SECTION] Popup
// [SECTION] Popup queue
// [SECTION] Hover

#include "tests/game/app/GameObjectTestSupport.h"
#include "tests/engine/gui/GUITestSupport.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"

#include "engine/core/LanthornEngine.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIGoalBlend.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "game/app/PageLabels.h"
#include "game/app/SolitaireGame2.h"
#include "game/particles/PartikelManager.h"
#include "game/particles/SolPartikelEmitter.h"
#include "game/progress/AchivementManager.h"
#include "game/table/Kartenmanager.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace Solitaire;
using GUIWindowTestSupport::placed;

namespace {

// [SECTION] Environment and fixture

using GameObjectTestSupport::g_game;

// The registration runs while namespace-scope variables are initialised, because gtest has to know
// the environment before RUN_ALL_TESTS sets up the first test. gtest owns the object afterwards,
// so nothing here may delete it; the variable is only there to make the call happen.
const ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new GameObjectTestSupport::GameEnvironment("quindle-achievement-test", true));

// The menus that hold the popup back, and the table screen, which does not.
const std::vector<std::wstring> BLOCKING_MENUS = {L"ACHIVEMENTS_MENU", L"ACHIVEMENTS_MENU2", L"TUTORIALMENU",
                                                  L"USE_SETTINGS_MENU", L"MINIGAMEMENU"};

// The popup (shown "AN" on the screen, hidden "AUS" above it) with its picture window, the
// sparkle window beside it, and two achievements-page entries with their texts, one of them
// with a sparkle mask, and the page's shared text box.
std::wstring testGui()
{
    // Both goals share x, width and height and differ only in y. At y -200 with a height of 100
    // the hidden popup ends at -100, wholly above the top edge.
    const std::wstring popupGoals = L"<ANIMATION_GOAL NAME=\"AN\">" + placed(100, 10, 300, 100) +
                                    L"</ANIMATION_GOAL><ANIMATION_GOAL NAME=\"AUS\">" + placed(100, -200, 300, 100) +
                                    L"</ANIMATION_GOAL>";
    // Each text id passed to this helper needs an entry in SetUp's loadTexts list, since the tests
    // compare the labels with those words.
    const auto label = [](const std::wstring& name, const std::wstring& textId, float y) {
        return L"<WINDOW NAME=\"" + name + L"\" TYPE=\"LABEL\"><WINDOW_PARAMS>" + placed(500, y, 200, 20) +
               L"</WINDOW_PARAMS><LABEL_PARAMS TEXT_ID=\"" + textId + L"\"/></WINDOW>";
    };
    using GUIWindowTestSupport::windowText;
    // Two entries hold a child with the same name, PARTIKEL_MASK, so a test has to look the mask
    // up from its entry and not from the whole GUI. UNDO_USED has no mask, which
    // HoverWithoutMedalOrMaskShowsOnlyTheText depends on.
    return L"<GUI>" +
           windowText(L"SOLITAIRE_ACHIVEMENT", placed(100, -200, 300, 100) + popupGoals,
                      windowText(L"SOLITAIRE_ACHIVEMENT_PIC", placed(10, 10, 80, 80)) +
                          label(L"SOLITAIRE_ACHIVEMENT_TITLE", L"TEST_POPUP_TITLE", 10) +
                          label(L"SOLITAIRE_ACHIVEMENT_TEXT", L"TEST_POPUP_TEXT", 50)) +
           windowText(L"SOLITAIRE_ACHIVEMENT_PARTIKEL", placed(110, 20, 80, 80)) +
           windowText(L"KARTEN_MOVED", placed(0, 300, 100, 100), windowText(L"PARTIKEL_MASK", placed(20, 20, 60, 60))) +
           windowText(L"TIPP_USED", placed(100, 300, 100, 100), windowText(L"PARTIKEL_MASK", placed(20, 20, 60, 60))) +
           windowText(L"UNDO_USED", placed(200, 300, 100, 100)) + label(L"TEXT_KARTEN_MOVED", L"TEST_MOVED", 400) +
           label(L"TEXT_TIPP_USED", L"TEST_HINTS", 420) + label(L"TEXT_UNDO_USED", L"TEST_UNDOS", 440) +
           label(L"ACHIVE_TEXT_BOX", L"TEST_BOX", 460) + L"</GUI>";
}

// The tests set and read the game's own members directly. Since that game outlives each fixture,
// whatever a test leaves in it reaches the next one unless SetUp or TearDown puts it back.
class AchievementPopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(g_game, nullptr);
        game = g_game;
        // The shared list is copied before INGAMEMENU is added, because the tests loop over
        // BLOCKING_MENUS and the table screen must not appear in it.
        std::vector<std::wstring> menus = BLOCKING_MENUS;
        menus.push_back(L"INGAMEMENU");
        GameObjectTestSupport::loadScreens(*game, testGui(), GameObjectTestSupport::menusText(menus), L"INGAMEMENU");
        GameObjectTestSupport::loadTexts({{L"TEST_MOVED", L"Cards moved"},
                                          {L"TEST_HINTS", L"Hints asked for"},
                                          {L"TEST_UNDOS", L"Moves undone"},
                                          {L"TEST_BOX", L"Point at a medal"},
                                          {L"TEST_POPUP_TITLE", L"New medal!"},
                                          {L"TEST_POPUP_TEXT", L"Keep playing"}});
        // Every test loads a GUI of its own, so the window pointers the game keeps have to be
        // looked up again after loadScreens.
        game->achivementPopup = gui()->findWindow(L"SOLITAIRE_ACHIVEMENT");
        game->achivementParticleWindow = gui()->findWindow(L"SOLITAIRE_ACHIVEMENT_PARTIKEL");
        game->achivementPopupQueue.clear();
        // A delay of -1 means that no popup is showing; closing a popup leaves the same value
        // behind.
        game->achivementPopupDelay = -1.0f;
        // Achievements keep their values from test to test. Without the reset, a medal earned
        // earlier would already be held, and setValue would report no new one.
        for (const wchar_t* name : {L"KARTEN_MOVED", L"TIPP_USED", L"UNDO_USED"}) {
            Achivement* achivement = game->achivementManager->findAchivement(name);
            ASSERT_NE(achivement, nullptr) << "the shipped achievements define it";
            achivement->reset();
        }
        partikel()->clearSpawnRecords();
        // The observer captures this fixture, so it must not stay installed longer than the
        // fixture lives.
        setSoundObserver([this](const std::wstring& name) { sounds.push_back(name); });
    }

    void TearDown() override
    {
        // gtest builds a new fixture for each test. An observer left in place would push the next
        // sound into the destroyed vector of this one.
        setSoundObserver(nullptr);
        // The game holds a counted reference in each of these members. Releasing without setting
        // null would leave a stale pointer, which the next popup or hover would try to finish.
        for (SolPartikel** held : {&game->achivementPopupPartikel, &game->achivementHoverPartikel})
            if (*held) {
                (*held)->release();
                *held = nullptr;
            }
        game->hoveredAchivement = nullptr;
        game->achivementPopupQueue.clear();
        partikel()->clear();
        // These windows belong to this test's GUI, so the game may not keep them once the next
        // test loads another.
        game->achivementPopup = nullptr;
        game->achivementParticleWindow = nullptr;
    }

    static GUISystem* gui() { return GUISystem::getInstance(); }
    static PartikelManager* partikel() { return PartikelManager::getInstance(); }
    // SetUp has asserted that the three achievements used with this helper exist, which is why the
    // tests use the result unchecked.
    Achivement* achivement(const wchar_t* name) const { return game->achivementManager->findAchivement(name); }
    static void activate(const std::wstring& menu) { GUIMenuManagerN::getInstance().activateMenuByName(menu, 0.0); }

    // The animation the popup's picture window shows (null: none).
    Texture2DAnimation* shownPicture() const
    {
        // The tests compare this pointer with the one animation() returns, so a match means the
        // very same library object and not just an equal picture.
        return game->achivementPopup->findWindow(L"SOLITAIRE_ACHIVEMENT_PIC")->getDrawOptions().getAniBackground();
    }
    static Texture2DAnimation* animation(const std::wstring& name)
    {
        return TextureAnimationLibrary::getInstance()->getAnimation(name);
    }

    // `seconds` of frames of a 60th of a second: the GUI blends, the frame update serves the
    // queue.
    void runFrames(float seconds)
    {
        // A call with 1/60 runs exactly one frame: t starts at 0, and after one step it is no
        // longer below the limit. The GUI goes first, so the queue is served with the popup's
        // blend already moved on for that frame.
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) {
            gui()->update(1.0 / 60.0);
            game->serveAchivementPopups(1.0f / 60.0f);
        }
    }

    // The spawn records of the medals' sparkle templates, oldest first.
    std::vector<PartikelSpawnRecord> medalSparkles() const
    {
        std::vector<PartikelSpawnRecord> found;
        // rfind with position 0 can match only at the very start, which makes this a prefix test.
        // The records are copied, so a result stays valid after clearSpawnRecords.
        for (const PartikelSpawnRecord& record : partikel()->getSpawnRecords())
            if (record.templateName.rfind(L"SOLITAIRE_ACHIVE_PARTIKEL_", 0) == 0)
                found.push_back(record);
        return found;
    }

    // Borrowed from g_game; the fixture never deletes it.
    SolitaireGame2* game = nullptr;
    // Names in the order they were played, filled by the observer from SetUp.
    std::vector<std::wstring> sounds;
};

// [SECTION] Popup

TEST_F(AchievementPopupTest, EachMedalShowsItsPictureWithItsSoundAndSparkles)
{
    struct Case {
        float value; // TIPP_USED's goals are 1, 25 and 100
        const wchar_t* picture;
        const wchar_t* sparkles; // null: none
    };
    // The values sit exactly on the goals, so the cases also prove that reaching a goal is enough.
    // A value of 0 is below the first goal and selects the NIX picture.
    const Case cases[] = {{0.0f, L"NIX_TIPP_USED", nullptr},
                          {1.0f, L"BRONZE_TIPP_USED", L"SOLITAIRE_ACHIVE_PARTIKEL_BRONZE"},
                          {25.0f, L"SILBER_TIPP_USED", L"SOLITAIRE_ACHIVE_PARTIKEL_SILBER"},
                          {100.0f, L"GOLD_TIPP_USED", L"SOLITAIRE_ACHIVE_PARTIKEL_GOLD"}};
    Achivement* hints = achivement(L"TIPP_USED");
    // Taken once before the loop, since the sparkle window is no child of the popup and has no
    // goals of its own to move it.
    const D3DXVECTOR2 sparkleCentre = centreOf(*game->achivementParticleWindow);
    // Holds a reference of the test's own to the last case's sparkles, so their state can still be
    // read after the game has dropped them.
    SolPartikel* previous = nullptr;
    for (const Case& c : cases) {
        // Copying wide characters one by one into a narrow string works because these names are
        // plain ASCII.
        SCOPED_TRACE(std::string(c.picture, c.picture + std::wcslen(c.picture)));
        // The field is written directly because setValue would also announce the medal and queue a
        // popup, while this test calls showAchivementPopup itself.
        hints->value = c.value;
        partikel()->clearSpawnRecords();
        sounds.clear();
        // With a missing picture, the comparison below could pass by matching null with null.
        ASSERT_NE(animation(c.picture), nullptr) << "the build drew the picture";

        ASSERT_TRUE(game->showAchivementPopup(hints));
        EXPECT_EQ(shownPicture(), animation(c.picture));
        EXPECT_EQ(game->achivementPopup->getGoalBlend().getBlendTargetGoal().getName(), L"AN");
        EXPECT_FLOAT_EQ(game->achivementPopupDelay, 3.0f);
        // The sound is expected in every case, including the one without a medal and without
        // sparkles.
        EXPECT_EQ(sounds, std::vector<std::wstring>{L"ACHIVEMENT_UNLOCKED"});
        // Runs for silver and gold only: the first case leaves no sparkles, so bronze finds
        // nothing to check. An override of 1 means told to end, against -1 while they run freely.
        if (previous) {
            EXPECT_EQ(previous->getFinishOverride(), 1) << "the last popup's sparkles end";
            previous->release();
            previous = nullptr;
        }
        const std::vector<PartikelSpawnRecord> spawned = medalSparkles();
        if (!c.sparkles) {
            EXPECT_TRUE(spawned.empty());
            EXPECT_EQ(game->achivementPopupPartikel, nullptr);
            continue;
        }
        ASSERT_EQ(spawned.size(), 1u);
        EXPECT_EQ(spawned[0].templateName, c.sparkles);
        EXPECT_FLOAT_EQ(spawned[0].from.x, sparkleCentre.x);
        EXPECT_FLOAT_EQ(spawned[0].from.y, sparkleCentre.y);
        auto* sparkles = dynamic_cast<SolPartikelEmitter*>(game->achivementPopupPartikel);
        ASSERT_NE(sparkles, nullptr);
        EXPECT_EQ(sparkles->getFinishOverride(), -1) << "they last as long as the popup";
        EXPECT_EQ(sparkles->getEmissionWindow(), game->achivementParticleWindow);
        previous = sparkles;
        // The reference must be taken now, because the next showAchivementPopup lets go of the
        // game's own.
        previous->addRef();
    }
    // The gold case has no successor in the loop, so its reference is given back here.
    if (previous)
        previous->release();
}

TEST_F(AchievementPopupTest, MissingPicturesOrWindowsShowNothing)
{
    Achivement* hints = achivement(L"TIPP_USED");
    // Its value of 3 reaches the gold goal, so the missing pictures are the only reason left for a
    // refusal. The object stays in the shared manager after the test, so other tests need
    // different names.
    auto* unknown = new Achivement(L"POPUP_TEST_WITHOUT_PICTURES", 1.0f, 2.0f, 3.0f, true);
    game->achivementManager->addAchivement(unknown);
    unknown->value = 3.0f;
    EXPECT_FALSE(game->showAchivementPopup(unknown));

    GUIWindow* popup = game->achivementPopup;
    // The game's pointer is taken away for one call and then restored, as the last part of the
    // test needs the popup again.
    game->achivementPopup = nullptr;
    hints->value = 1.0f;
    EXPECT_FALSE(game->showAchivementPopup(hints));
    game->achivementPopup = popup;
    // Covers both refusals above: neither may play the sound.
    EXPECT_TRUE(sounds.empty());
    EXPECT_NE(popup->getGoalBlend().getBlendTargetGoal().getName(), L"AN") << "the popup stays hidden";

    // Without the sparkle window the popup still shows, without sparkles.
    game->achivementParticleWindow = nullptr;
    EXPECT_TRUE(game->showAchivementPopup(hints));
    EXPECT_TRUE(medalSparkles().empty());
    EXPECT_EQ(game->achivementPopupPartikel, nullptr);
}

TEST_F(AchievementPopupTest, ThePopupNamesTheMedalAndTheAchievement)
{
    // TIPP_USED's goals are 1, 25 and 100; no medal keeps the heading's own text. The medal
    // headings and the achievement's name are the shipped texts.
    LanguageManager* texts = LanthornEngine::getInstance()->getLanguageManager();
    const std::wstring name = texts->getString(L"ACHN_TIPP_USED");
    // An empty name would let the comparison with the label pass without showing anything.
    ASSERT_FALSE(name.empty());
    // The case without a medal comes last on purpose of order: the title then has to go back from
    // the bronze heading to the label's own text, loaded in SetUp.
    const struct {
        float value;
        std::wstring heading;
    } cases[] = {{100.0f, texts->getString(L"ACH_POPUP_TITLE_GOLD")},
                 {1.0f, texts->getString(L"ACH_POPUP_TITLE_BRONZE")},
                 {0.0f, L"New medal!"}};
    Achivement* hints = achivement(L"TIPP_USED");
    const auto textOf = [this](const wchar_t* window) {
        return labelOf(game->achivementPopup->findWindow(window))->getText();
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.heading.empty());
        hints->value = c.value;
        ASSERT_TRUE(game->showAchivementPopup(hints));
        EXPECT_EQ(textOf(L"SOLITAIRE_ACHIVEMENT_TITLE"), c.heading);
        EXPECT_EQ(textOf(L"SOLITAIRE_ACHIVEMENT_TEXT"), name) << "the achievement as its page names it";
    }
}

// [SECTION] Popup queue

TEST_F(AchievementPopupTest, MedalsEarnedTogetherShowOneAfterTheOther)
{
    // setValue, unlike writing the field, announces a new medal, and that fills the queue.
    achivement(L"KARTEN_MOVED")->setValue(100.0f); // bronze
    // Going from 0 to 100 passes the goals 1 and 25 as well, yet only one entry is queued for it,
    // so the two calls give 2 entries and not 4.
    achivement(L"TIPP_USED")->setValue(100.0f);    // gold at once
    ASSERT_EQ(game->achivementPopupQueue.size(), 2u) << "each new medal is queued";

    runFrames(1.0f / 60.0f);
    EXPECT_EQ(shownPicture(), animation(L"BRONZE_KARTEN_MOVED"));
    EXPECT_EQ(game->achivementPopupQueue.size(), 1u);

    // About 2.92 seconds have passed after this, just short of the popup's 3. The 0.15 seconds
    // that follow bring it to about 3.07, so the popup has started to close but is still blending.
    runFrames(2.9f);
    EXPECT_EQ(shownPicture(), animation(L"BRONZE_KARTEN_MOVED")) << "the first shows for three seconds";
    runFrames(0.15f);
    EXPECT_EQ(game->achivementPopup->getGoalBlend().getBlendTargetGoal().getName(), L"AUS");
    EXPECT_EQ(game->achivementPopupQueue.size(), 1u) << "the next waits while the popup blends away";

    // One more second is enough for the blend to finish and for the waiting medal to be served.
    runFrames(1.0f);
    EXPECT_EQ(shownPicture(), animation(L"GOLD_TIPP_USED"));
    EXPECT_TRUE(game->achivementPopupQueue.empty());
    EXPECT_EQ(sounds.size(), 2u);
}

TEST_F(AchievementPopupTest, BlockingMenusHoldTheQueueUntilTheyClose)
{
    for (const std::wstring& menu : BLOCKING_MENUS) {
        SCOPED_TRACE(std::string(menu.begin(), menu.end()));
        // All rounds share one GUI and one game. Without the reset, the second round's setValue
        // would find the bronze medal already held and queue nothing.
        achivement(L"KARTEN_MOVED")->reset();
        game->achivementPopupQueue.clear();
        game->achivementPopup->setGoal(L"AUS");
        game->achivementPopupDelay = -1.0f;
        // The last round left its bronze picture in the window, which would defeat the check for
        // null below.
        game->achivementPopup->findWindow(L"SOLITAIRE_ACHIVEMENT_PIC")->getDrawOptions().setAniBackground(nullptr);

        activate(menu);
        achivement(L"KARTEN_MOVED")->setValue(100.0f);
        // A single frame would serve a free queue, so thirty or so frames without a popup show
        // that the menu holds it.
        runFrames(0.5f);
        EXPECT_EQ(shownPicture(), nullptr);
        EXPECT_EQ(game->achivementPopupQueue.size(), 1u) << "held back";

        activate(L"INGAMEMENU");
        runFrames(1.0f / 60.0f);
        EXPECT_EQ(shownPicture(), animation(L"BRONZE_KARTEN_MOVED")) << "served once the menu closed";
        EXPECT_TRUE(game->achivementPopupQueue.empty());
    }
}

TEST_F(AchievementPopupTest, TutorialMenuClosesAShowingPopup)
{
    achivement(L"KARTEN_MOVED")->setValue(100.0f);
    runFrames(0.5f);
    // These two checks make sure there is a showing popup with sparkles; otherwise the
    // expectations below could hold with nothing closed.
    ASSERT_GT(game->achivementPopupDelay, 0.0f);
    ASSERT_NE(game->achivementPopupPartikel, nullptr);
    // No frame runs after this, so the menu change itself has to close the popup, not the next
    // pass over the queue.
    activate(L"TUTORIALMENU");
    EXPECT_EQ(game->achivementPopup->getGoalBlend().getBlendTargetGoal().getName(), L"AUS");
    EXPECT_EQ(game->achivementPopupPartikel, nullptr);
    EXPECT_FLOAT_EQ(game->achivementPopupDelay, -1.0f);
}

TEST_F(AchievementPopupTest, EntryWithoutPictureIsDroppedNotRetried)
{
    auto* unknown = new Achivement(L"POPUP_TEST_DROPPED", 1.0f, 2.0f, 3.0f, true);
    game->achivementManager->addAchivement(unknown);
    // This achievement joins after the game was built, so its signal is connected by hand; without
    // that, setValue would queue nothing.
    unknown->medalChanged.connect(game, &SolitaireGame2::onAchivementMedalChanged);
    unknown->setValue(1.0f);
    achivement(L"TIPP_USED")->setValue(1.0f);
    // The order matters as well as the count: the entry without a picture is first and must not
    // block the one behind it.
    ASSERT_EQ(game->achivementPopupQueue.size(), 2u);

    runFrames(1.0f / 60.0f);
    EXPECT_EQ(game->achivementPopupQueue.size(), 1u) << "dropped without a popup";
    EXPECT_EQ(shownPicture(), nullptr);
    runFrames(1.0f / 60.0f);
    EXPECT_EQ(shownPicture(), animation(L"BRONZE_TIPP_USED")) << "the next one follows at once";
    EXPECT_TRUE(game->achivementPopupQueue.empty());
    // The achievement stays in the manager after this test, so the connection is taken off to keep
    // later changes to it out of the queue.
    unknown->medalChanged.disconnect(game);
}

// [SECTION] Hover

TEST_F(AchievementPopupTest, HoverShowsTheEntrysTextAndSparklesUntilThePointerLeaves)
{
    // Written to the field directly, so that no popup is queued beside the hover.
    achivement(L"KARTEN_MOVED")->value = 1000.0f; // silver
    achivement(L"TIPP_USED")->value = 100.0f;     // gold
    GUILabel* box = labelOf(gui()->findWindow(L"ACHIVE_TEXT_BOX"));
    GUIWindow* moved = gui()->findWindow(L"KARTEN_MOVED");
    GUIWindow* hints = gui()->findWindow(L"TIPP_USED");

    game->onAchivementEntryMarked(*moved);
    EXPECT_EQ(box->getText(), L"Cards moved");
    EXPECT_EQ(game->hoveredAchivement, achivement(L"KARTEN_MOVED"));
    auto* first = dynamic_cast<SolPartikelEmitter*>(game->achivementHoverPartikel);
    ASSERT_NE(first, nullptr);
    // The records run from oldest to newest, so back() is the hover that has just started.
    EXPECT_EQ(medalSparkles().back().templateName, L"SOLITAIRE_ACHIVE_PARTIKEL_SILBER");
    EXPECT_EQ(first->getEmissionWindow(), moved->findWindow(L"PARTIKEL_MASK"));
    EXPECT_EQ(first->getFinishOverride(), -1);
    // The next hover makes the game drop these sparkles, and the test still wants to read their
    // finish override after that.
    first->addRef();

    // Straight on to the next entry: the first entry's sparkles end before the next start.
    game->onAchivementEntryMarked(*hints);
    EXPECT_EQ(first->getFinishOverride(), 1);
    EXPECT_EQ(box->getText(), L"Hints asked for");
    EXPECT_EQ(medalSparkles().back().templateName, L"SOLITAIRE_ACHIVE_PARTIKEL_GOLD");
    SolPartikel* second = game->achivementHoverPartikel;
    ASSERT_NE(second, nullptr);
    second->addRef();

    game->onAchivementEntryUnmarked(*hints);
    EXPECT_EQ(second->getFinishOverride(), 1);
    EXPECT_EQ(game->achivementHoverPartikel, nullptr);
    EXPECT_EQ(game->hoveredAchivement, nullptr);
    EXPECT_EQ(box->getText(), L"Point at a medal") << "the box shows its own text again";
    first->release();
    second->release();
}

TEST_F(AchievementPopupTest, HoverWithoutMedalOrMaskShowsOnlyTheText)
{
    GUILabel* box = labelOf(gui()->findWindow(L"ACHIVE_TEXT_BOX"));
    // SetUp reset this achievement to no medal, so the mask alone must not start sparkles.
    game->onAchivementEntryMarked(*gui()->findWindow(L"KARTEN_MOVED")); // no medal yet
    EXPECT_EQ(game->achivementHoverPartikel, nullptr);
    EXPECT_EQ(game->hoveredAchivement, achivement(L"KARTEN_MOVED"));

    achivement(L"UNDO_USED")->value = 250.0f;
    game->onAchivementEntryMarked(*gui()->findWindow(L"UNDO_USED")); // gold, but no mask
    EXPECT_EQ(box->getText(), L"Moves undone");
    EXPECT_EQ(game->achivementHoverPartikel, nullptr);
    // The second hover follows without an unmark in between. The first achievement must not linger
    // here, and an entry without a mask is not recorded, while one with a mask but no medal was.
    EXPECT_EQ(game->hoveredAchivement, nullptr);
    EXPECT_TRUE(medalSparkles().empty());
}

} // namespace
