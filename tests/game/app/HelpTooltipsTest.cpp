// The game application object's help pages and credits, its tooltips and the table's info
// tabs, on the offscreen device with the built archive. One object lives for the whole
// program, built as the program builds it (without the intro pictures). Most tests give it a
// small GUI of their own and page pictures of their own (the shipped ones are put aside); the
// shipped help screen is stepped through from its first page to the credits in both languages.
//
// [SECTION] Environment and fixture
// [SECTION] Help pages
// [SECTION] The shipped help screen
// [SECTION] Tooltips and info tabs

#include "tests/game/app/GameObjectTestSupport.h"
#include "tests/engine/gui/GUITestSupport.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"

#include "engine/core/ApplicationInfo.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/DirectInputInterface.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIDrawOptions.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUITooltip.h"
#include "engine/gui/GUIWindow.h"
#include "game/app/SolitaireGame2.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireManager.h"
#include "game/table/Kartenmanager.h"
#include "game/table/StyleManager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Lanthorn;
using namespace Solitaire;
using GUIWindowTestSupport::placed;

namespace {

// [SECTION] Environment and fixture

using GameObjectTestSupport::g_game;

const ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new GameObjectTestSupport::GameEnvironment("quindle-help-test", true));

std::string narrow(const std::wstring& text)
{
    return toNarrow(text);
}

// A window of the class at (x, y), w x h; `params` adds WINDOW_PARAMS content.
std::wstring widget(const std::wstring& type, const std::wstring& name, const std::wstring& params = L"",
                    float x = 0, float y = 0, float w = 40, float h = 20)
{
    return L"<WINDOW TYPE=\"" + type + L"\" NAME=\"" + name + L"\"><WINDOW_PARAMS>" + placed(x, y, w, h) + params +
           L"</WINDOW_PARAMS></WINDOW>";
}

// The goals "AN" and "AUS" of a topic window.
std::wstring onOffGoals()
{
    return GameObjectTestSupport::goalsText({L"AN", L"AUS"});
}

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(g_game, nullptr);
        game = g_game;
        gui()->reset();
        game->helpTopic = -2;
        game->helpPage = -1;
        // The shipped pages are put aside, so that only the test's own pictures count.
        for (Texture2D* texture : textures()->getTextures2DContaining(L"H_HELP_S")) {
            aside.push_back(texture);
            texture->setName(L"aside_" + texture->getName());
        }
    }

    void TearDown() override
    {
        for (Texture2D* texture : own)
            texture->setName(L"gone_" + texture->getName());
        for (Texture2D* texture : aside)
            texture->setName(texture->getName().substr(6));
        game->storyFlag = false;
        game->cardTooltipText.clear();
        game->cardTooltipShowing = false;
        gui()->setMarkedWindow(nullptr);
        gui()->reset();
        game->initGui();
    }

    static GUISystem* gui() { return GUISystem::getInstance(); }
    static TextureManager* textures() { return D3DInterface::getInstance()->getTextureManager(); }
    static GUIWindow* find(const std::wstring& name) { return gui()->findWindow(name); }

    // Loads the GUI file holding the windows and runs the GUI initialisation on it.
    void init(const std::wstring& windows)
    {
        XMLNode root = GUITestSupport::parseNode(L"<GUI>" + windows + L"</GUI>");
        gui()->load(root, L"test.gui");
        game->initGui();
    }

    // A small texture of that name in the device's list.
    Texture2D* addPicture(const std::wstring& name)
    {
        auto* texture = new Texture2D();
        texture->setName(name);
        EXPECT_TRUE(texture->createEmpty(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
        textures()->addTexture(texture, true);
        own.push_back(texture);
        return texture;
    }

    // Help topic t has pages 0 to count - 1.
    void addPages(int topic, int count)
    {
        for (int page = 0; page < count; ++page)
            addPicture(L"H_HELP_S" + std::to_wstring(topic) + L"_P" + std::to_wstring(page));
    }

    // The help screen of the stepping example: topic buttons and windows 0 and 1, the credits
    // button when asked, the page frame, both step buttons and the credits' windows.
    void loadHelpScreen(bool withCredits)
    {
        std::wstring windows = widget(L"BUTTON", L"H_HELP_S0") + widget(L"BUTTON", L"H_HELP_S1") +
                               widget(L"WINDOW", L"H_HELP_FENSTER") + widget(L"BUTTON", L"H_PREV") +
                               widget(L"BUTTON", L"H_NEXT") + widget(L"WINDOW", L"H_C_Credits") +
                               widget(L"LABEL", L"H_C_Version") +
                               widget(L"WINDOW", L"H_HELP_FENSTER_S0", onOffGoals()) +
                               widget(L"WINDOW", L"H_HELP_FENSTER_S1", onOffGoals());
        if (withCredits)
            windows += widget(L"BUTTON", L"H_HELP_CREDITS");
        init(windows);
        addPages(0, 3);
        addPages(1, 1);
    }

    std::pair<int, int> stepped(int topic, int page, bool forward)
    {
        game->stepHelpPage(topic, page, forward);
        return {topic, page};
    }

    SolitaireGame2* game = nullptr;
    std::vector<Texture2D*> aside;
    std::vector<Texture2D*> own;
};

// [SECTION] Help pages

TEST_F(HelpTest, StepsThroughEveryPageOfEveryTopicToTheCreditsAndBack)
{
    loadHelpScreen(true);
    struct Step {
        std::pair<int, int> from;
        bool forward;
        std::pair<int, int> to;
    };
    for (const Step& step : {Step{{0, 0}, true, {0, 1}}, Step{{0, 2}, true, {1, 0}}, Step{{1, 0}, true, {-1, 0}},
                             Step{{-1, 0}, false, {1, 0}}, Step{{1, 0}, false, {0, 2}}, Step{{0, 1}, false, {0, 0}},
                             Step{{0, 0}, false, {0, 0}}}) {
        SCOPED_TRACE(std::to_string(step.from.first) + "/" + std::to_string(step.from.second) +
                     (step.forward ? " forward" : " backward"));
        EXPECT_EQ(stepped(step.from.first, step.from.second, step.forward), step.to);
    }
}

TEST_F(HelpTest, WithoutACreditsButtonTheLastPageIsTheEnd)
{
    loadHelpScreen(false);
    EXPECT_EQ(stepped(1, 0, true), std::make_pair(1, 0));
    EXPECT_EQ(stepped(0, 2, true), std::make_pair(1, 0));
}

TEST_F(HelpTest, StepButtonsFramePictureAndCreditsFollowThePage)
{
    loadHelpScreen(true);
    GameObjectTestSupport::loadTexts({{L"VERSION", L"Version %d.%d"}});
    int major = 0, minor = 0, build = 0, revision = 0;
    ApplicationInfo::getInstance()->getFileVersion(major, minor, build, revision);

    game->showHelpPage(0, 0);
    EXPECT_FALSE(find(L"H_PREV")->getOptions().enabled);
    EXPECT_TRUE(find(L"H_NEXT")->getOptions().enabled);
    EXPECT_EQ(find(L"H_HELP_FENSTER")->getDrawOptions().getTexBackground(), textures()->getTexture2D(L"H_HELP_S0_P0"));
    EXPECT_FALSE(find(L"H_C_Credits")->getOptions().visible);
    EXPECT_FALSE(find(L"H_C_Version")->getOptions().visible);
    EXPECT_EQ(game->helpTopic, 0);
    EXPECT_EQ(game->helpPage, 0);

    game->showHelpPage(1, 0);
    EXPECT_TRUE(find(L"H_PREV")->getOptions().enabled) << "the previous topic is there";
    EXPECT_EQ(find(L"H_HELP_FENSTER")->getDrawOptions().getTexBackground(), textures()->getTexture2D(L"H_HELP_S1_P0"));

    game->showHelpPage(-1, 0);
    EXPECT_TRUE(find(L"H_PREV")->getOptions().enabled);
    EXPECT_FALSE(find(L"H_NEXT")->getOptions().enabled);
    EXPECT_EQ(find(L"H_HELP_FENSTER")->getDrawOptions().getTexBackground(), nullptr);
    EXPECT_TRUE(find(L"H_C_Credits")->getOptions().visible);
    EXPECT_TRUE(find(L"H_C_Version")->getOptions().visible);
    EXPECT_EQ(labelOf(find(L"H_C_Version"))->getText(),
              L"Version " + std::to_wstring(major) + L"." + std::to_wstring(minor));

    // A topic whose button has no pictures shows an empty frame.
    game->showHelpPage(7, 0);
    EXPECT_EQ(find(L"H_HELP_FENSTER")->getDrawOptions().getTexBackground(), nullptr);
}

TEST_F(HelpTest, TopicWindowsBlendAndTheSelectedButtonLooksPressed)
{
    loadHelpScreen(true);
    Texture2D* normal = addPicture(L"normal");
    Texture2D* mark = addPicture(L"mark");
    Texture2D* press = addPicture(L"press");
    for (bool withPress : {true, false}) {
        SCOPED_TRACE(withPress ? "with a press texture" : "without a press texture");
        game->helpTopic = -2;
        for (const wchar_t* name : {L"H_HELP_S0", L"H_HELP_S1"}) {
            GUIDrawOptions& looks = find(name)->getDrawOptions();
            looks.setTexture(GUIDrawOptions::TEX_NORMAL, normal);
            looks.setTexture(GUIDrawOptions::TEX_MARK, mark);
            looks.setTexture(GUIDrawOptions::TEX_PRESS, withPress ? press : nullptr);
            looks.setTexture(GUIDrawOptions::TEX_PRESS_MARK, nullptr);
            looks.setTexture(GUIDrawOptions::TEX_DISABLE, nullptr);
        }
        const GUIDrawOptions& first = find(L"H_HELP_S0")->getDrawOptions();
        const GUIDrawOptions& second = find(L"H_HELP_S1")->getDrawOptions();
        Texture2D* selectedNormal = withPress ? press : mark;
        Texture2D* selectedMark = withPress ? press : mark;

        game->showHelpPage(0, 0);
        EXPECT_EQ(first.getTexture(GUIDrawOptions::TEX_NORMAL), selectedNormal);
        EXPECT_EQ(first.getTexture(GUIDrawOptions::TEX_MARK), selectedMark);
        EXPECT_EQ(first.getTexture(GUIDrawOptions::TEX_DISABLE), normal);
        // The same topic again, on another page: the button looks exactly as before.
        game->showHelpPage(0, 2);
        EXPECT_EQ(first.getTexture(GUIDrawOptions::TEX_NORMAL), selectedNormal);
        EXPECT_EQ(first.getTexture(GUIDrawOptions::TEX_MARK), selectedMark);
        EXPECT_EQ(first.getTexture(GUIDrawOptions::TEX_DISABLE), normal);
        // Another topic: the first button gets its own look back.
        game->showHelpPage(1, 0);
        EXPECT_EQ(first.getTexture(GUIDrawOptions::TEX_NORMAL), normal);
        EXPECT_EQ(first.getTexture(GUIDrawOptions::TEX_MARK), mark);
        EXPECT_EQ(second.getTexture(GUIDrawOptions::TEX_NORMAL), selectedNormal);
        EXPECT_EQ(find(L"H_HELP_FENSTER_S0")->getGoalBlend().getBlendTargetGoal().getName(), L"AUS");
        EXPECT_EQ(find(L"H_HELP_FENSTER_S1")->getGoalBlend().getBlendTargetGoal().getName(), L"AN");
    }
}

// [SECTION] The shipped help screen

// Every page of the shipped help has its picture, every topic's text fits its window in both
// languages, and the next button leads through all of them to the credits.
TEST_F(HelpTest, ShippedHelpStepsFromTheFirstPageToTheCreditsWithEveryTextInside)
{
    for (Texture2D* texture : aside)
        texture->setName(texture->getName().substr(6));
    aside.clear();
    gui()->reset();
    XMLNode menus;
    ASSERT_TRUE(readXML(menus, L"data\\GUI\\menus.mnu", 0));
    GUIMenuManagerN::getInstance().load(menus, L"data\\GUI\\menus.mnu");
    game->initGui();
    LanguageManager* texts = LanthornEngine::getInstance()->getLanguageManager();
    const std::wstring language = texts->getCurrentLanguageName();
    for (const wchar_t* name : {L"ENGLISH", L"DEUTSCH"}) {
        SCOPED_TRACE(narrow(name));
        XMLNode choice;
        ASSERT_TRUE(readXML(choice, L"<TEXTE DEF_LANGUAGE=\"" + std::wstring(name) + L"\"/>", 1));
        texts->load(choice, L"choice");
        // (Leaving the title screen the game starts on only routes the player on.)
        ASSERT_TRUE(GUIMenuManagerN::getInstance().activateMenuByName(L"HAUPTMENU", 0.0));
        ASSERT_TRUE(GUIMenuManagerN::getInstance().activateMenuByName(L"HILFEMENU", 0.0));
        GameObjectTestSupport::endTutorialStrips();
        EXPECT_EQ(game->helpTopic, 0);
        int pages = 0;
        while (game->helpTopic != -1 && pages < 100) {
            ++pages;
            const std::wstring page = std::to_wstring(game->helpTopic) + L"_P" + std::to_wstring(game->helpPage);
            EXPECT_NE(find(L"H_HELP_FENSTER")->getDrawOptions().getTexBackground(), nullptr) << narrow(page);
            for (int step = 0; step < 20; ++step)
                gui()->update(0.1);
            auto* text = dynamic_cast<GUILabel*>(find(L"H_HELP_TEXT_S" + std::to_wstring(game->helpTopic)));
            ASSERT_NE(text, nullptr) << narrow(page);
            EXPECT_TRUE(text->getOptions().visible && text->getParent()->getOptions().visible);
            EXPECT_NE(text->getText().find(L"(missing"), 0u);
            RECT used{};
            text->calcTextRect(used);
            const RectF& box = text->getAbsoluteRect();
            EXPECT_LE(used.bottom, box.bottom + 1) << narrow(page) << " \"" << narrow(text->getText()) << "\"";
            EXPECT_LE(used.right, box.right + 1) << narrow(page);
            game->onWindowClicked(*find(L"H_NEXT"));
        }
        EXPECT_EQ(pages, 17) << "fourteen topics, three of them with more than one page";
        EXPECT_TRUE(find(L"H_C_Credits")->getOptions().visible);
        EXPECT_FALSE(labelOf(find(L"H_C_Version"))->getText().empty());
    }
    XMLNode back;
    ASSERT_TRUE(readXML(back, L"<TEXTE DEF_LANGUAGE=\"" + language + L"\"/>", 1));
    texts->load(back, L"choice");
}

// [SECTION] Tooltips and info tabs

TEST_F(HelpTest, TooltipTypeChoosesTheWindowTheOptionsTextAndTheSeparator)
{
    const std::wstring tooltipWindow = L"<TOOLTIP_PARAMS TIMER=\"0.6\" TOOLTIP_ID=\"0\"/>";
    init(widget(L"LABEL", L"O_TOOLTIPTYPE") +
         L"<WINDOW TYPE=\"TOOLTIP\" NAME=\"TOOLTIP_OBEN\"><WINDOW_PARAMS>" + placed(0, 0, 40, 20) +
         L"</WINDOW_PARAMS>" + tooltipWindow + L"</WINDOW>" +
         L"<WINDOW TYPE=\"TOOLTIP\" NAME=\"TOOLTIP_CURSOR\"><WINDOW_PARAMS>" + placed(0, 0, 40, 20) +
         L"</WINDOW_PARAMS>" + tooltipWindow + L"</WINDOW>");
    struct Case {
        TooltipType type;
        const wchar_t* key;
        bool top, cursor;
        const wchar_t* separator;
    };
    auto* top = dynamic_cast<GUITooltip*>(find(L"TOOLTIP_OBEN"));
    auto* cursor = dynamic_cast<GUITooltip*>(find(L"TOOLTIP_CURSOR"));
    ASSERT_NE(top, nullptr);
    ASSERT_NE(cursor, nullptr);
    for (const Case& c : {Case{TOOLTIP_AT_CURSOR, L"O_TT_CURSOR", false, true, L"\n"},
                          Case{TOOLTIP_NONE, L"O_TT_AUS", false, false, L" "},
                          Case{TOOLTIP_TOP_WINDOW, L"O_TT_OBEN", true, false, L" | "}}) {
        SCOPED_TRACE(int(c.type));
        StyleManager::getInstance()->setTooltipType(c.type);
        EXPECT_EQ(labelOf(find(L"O_TOOLTIPTYPE"))->getTextId(), c.key);
        EXPECT_EQ(top->isTooltipEnabled(), c.top);
        EXPECT_EQ(cursor->isTooltipEnabled(), c.cursor);
        EXPECT_EQ(tooltipSeparator, c.separator);
    }
    // A type that names no placement changes nothing.
    game->onTooltipTypeChanged(TooltipType(7));
    EXPECT_EQ(tooltipSeparator, L" | ");
    EXPECT_TRUE(top->isTooltipEnabled());
}

TEST_F(HelpTest, CardTooltipCarrierFollowsTheCursorOnlyInAFreeGame)
{
    init(widget(L"WINDOW", L"TMPWINDOW", L"<TOOLTIP NAME=\"KARTEN_TOOLTIP\" TEXT=\" \"/>"));
    GUIWindow* carrier = find(L"TMPWINDOW");
    ASSERT_EQ(game->cardTooltipWindow, carrier);
    MouseState& mouse = DirectInputInterface::getInputStates()->mouse;
    mouse.absoluteX = 300.0f;
    mouse.absoluteY = 200.0f;

    game->onCardTooltipText(L"Tableau | 3 cards", true);
    EXPECT_TRUE(game->cardTooltipShowing);
    EXPECT_EQ(carrier->getAbsoluteRect(), RectF(280.0f, 180.0f, 320.0f, 220.0f));
    EXPECT_EQ(gui()->getMarkedWindow(), carrier);
    std::wstring asked = L"defined";
    game->onCardTooltipRequested(*carrier, *carrier->findTooltipParam(L"KARTEN_TOOLTIP"), asked);
    EXPECT_EQ(asked, L"Tableau | 3 cards");

    // An empty text parks the carrier and lets go of the mark.
    game->onCardTooltipText(L"", true);
    EXPECT_FALSE(game->cardTooltipShowing);
    EXPECT_EQ(carrier->getAbsoluteRect().left, -1000.0f);
    EXPECT_EQ(carrier->getAbsoluteRect().top, -1000.0f);
    EXPECT_EQ(gui()->getMarkedWindow(), nullptr);

    // In a campaign level cards show no tooltips.
    game->storyFlag = true;
    game->onCardTooltipText(L"Tableau", true);
    EXPECT_FALSE(game->cardTooltipShowing);
    EXPECT_EQ(gui()->getMarkedWindow(), nullptr);
}

TEST_F(HelpTest, PointsTooltipNamesTheMedalGoalsOfACampaignLevel)
{
    init(widget(L"LABEL", L"I_Points", L"<TOOLTIP NAME=\"DEF\" TEXT=\"points\"/>"));
    // The third level of the first chapter asks for 5000, 3500 and 2000 points.
    SolVariant* before = game->solitaireManager->getActualVariant();
    ASSERT_TRUE(game->solitaireManager->selectVariantByNames(L"KAMPAGNE", L"KAPITEL_0", L"LEVEL_2"));
    GUIWindow* points = find(L"I_Points");
    std::wstring text = L"points";
    game->onPointsTooltip(*points, *points->findTooltipParam(L"DEF"), text);
    EXPECT_EQ(text, L"points") << "a free game keeps the defined text";
    game->storyFlag = true;
    game->onPointsTooltip(*points, *points->findTooltipParam(L"DEF"), text);
    EXPECT_EQ(text, LanthornEngine::getInstance()->getLanguageManager()->format(
                        L"INGAME_POINTS_TIPP_STORY", {5000.0, 3500.0, 2000.0}));
    EXPECT_NE(text.find(L"5000"), std::wstring::npos);
    game->solitaireManager->selectVariant(before);
}

TEST_F(HelpTest, TabsRevealTheirPanelsWhileTheMouseRestsOnThem)
{
    init(widget(L"LABEL", L"I_Help", onOffGoals()) + widget(L"LABEL", L"I_Help_TZ") +
         widget(L"LABEL", L"I_Statistiken", onOffGoals()) + widget(L"LABEL", L"I_Statistiken_TZ"));
    const auto target = [](const wchar_t* name) {
        return find(name)->getGoalBlend().getBlendTargetGoal().getName();
    };
    GUIWindow* helpTab = find(L"I_Help_TZ");
    GUIWindow* statisticsTab = find(L"I_Statistiken_TZ");

    // While the help banner is up, its tab does nothing.
    game->helpBannerValue = 1.0f;
    find(L"I_Help")->setGoal(L"AUS");
    helpTab->marked.emit(*helpTab);
    EXPECT_EQ(target(L"I_Help"), L"AUS");
    game->helpBannerValue = 0.0f;
    helpTab->marked.emit(*helpTab);
    EXPECT_EQ(target(L"I_Help"), L"AN");
    helpTab->unmarked.emit(*helpTab);
    EXPECT_EQ(target(L"I_Help"), L"AUS");

    statisticsTab->marked.emit(*statisticsTab);
    EXPECT_EQ(target(L"I_Statistiken"), L"AN");
    statisticsTab->unmarked.emit(*statisticsTab);
    EXPECT_EQ(target(L"I_Statistiken"), L"AUS");
}

} // namespace
