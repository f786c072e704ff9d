// The free-game screen's selection panels on a small GUI: the buttons each panel gets from its
// template, a click that selects its item and the first shown items below it, the styling of
// the selected button, the catalogue order that pressed buttons keep, the preview that fills
// the screen for a game of one variant and shows the player's card set, the win counts of the chosen variant, the game frames,
// and screens that lack a panel, a template or a text.
//
// [SECTION] Fixture
// [SECTION] Building and clicking
// [SECTION] Preview and counts
// [SECTION] Frames, templates and missing windows

#include "game/progress/SolitaireManager.h"

#include "tests/engine/core/LogCapture.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIScrollPanel.h"
#include "engine/gui/GUIWindow.h"
#include "game/progress/SolCategorie.h"
#include "game/progress/SolSolitaire.h"
#include "game/progress/SolVariant.h"
#include "game/progress/StatistikManager.h"
#include "game/table/Kartenset.h"
#include "game/table/StyleManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Solitaire;
using Lanthorn::GUIWindow;
using GUIWindowTestSupport::placed;

namespace {

// [SECTION] Fixture

// A button template of that name: its caption shows a placeholder key.
std::wstring buttonTemplate(const std::wstring& name, const std::wstring& type = L"BUTTON")
{
    // The type is a parameter because the same markup also serves where no button is wanted:
    // fullTemplates() passes WINDOW for the category banner, and one test passes LABEL to show
    // that such a template is refused. The TOP layout is checked later: game buttons must keep it,
    // while category buttons must replace it with LEFT.
    return L"<WINDOW TYPE=\"" + type + L"\" NAME=\"" + name + L"\"><WINDOW_PARAMS>" + placed(0, 0, 100, 20) +
           L"<OPTIONS LAYOUT_PARAM=\"TOP\"/></WINDOW_PARAMS></WINDOW>";
}

// A plain window of that name with the goals NORMAL, FULL and AUS.
std::wstring windowWithGoals(const std::wstring& name, const std::wstring& type = L"WINDOW")
{
    // The goal names are the ones the tests compare with currentGoal(): the preview goes to NORMAL
    // or FULL. The goals are 50 by 50 while the window itself is 200 by 200, so a goal never
    // coincides with the window's own placement.
    std::wstring goals;
    for (const wchar_t* goal : {L"NORMAL", L"FULL", L"AUS"})
        goals += L"<ANIMATION_GOAL NAME=\"" + std::wstring(goal) + L"\">" + placed(0, 0, 50, 50) + L"</ANIMATION_GOAL>";
    return L"<WINDOW TYPE=\"" + type + L"\" NAME=\"" + name + L"\"><WINDOW_PARAMS>" + placed(0, 0, 200, 200) + goals +
           L"</WINDOW_PARAMS></WINDOW>";
}

// captions() reads the buttons from the inner panel of such a window, so a selection panel has to
// be of this type; a plain WINDOW of the same name would read as having no buttons.
std::wstring scrollPanel(const std::wstring& name)
{
    return L"<WINDOW TYPE=\"SCROLL_PANEL\" NAME=\"" + name + L"\"><WINDOW_PARAMS>" + placed(0, 0, 200, 100) +
           L"</WINDOW_PARAMS><SCROLL_PANEL_PARAMS VERTICAL_SCROLL=\"1\"/></WINDOW>";
}

// The key names a text with a %d in it, such as "Won %d". The label keeps the key and only its
// shown text gets the number, which is why the tests read getText() and getTextId() separately.
std::wstring label(const std::wstring& name, const std::wstring& textId)
{
    return L"<WINDOW TYPE=\"LABEL\" NAME=\"" + name + L"\"><WINDOW_PARAMS>" + placed(0, 0, 100, 20) +
           L"</WINDOW_PARAMS><LABEL_PARAMS TEXT_ID=\"" + textId + L"\"/></WINDOW>";
}

// The whole screen: templates first, then the screen's windows.
std::wstring fullTemplates()
{
    // There is no frame template for games here, so by default a game's button sits directly in
    // its panel. Tests about frames append FG_GameBannerVorlage themselves.
    return buttonTemplate(L"FG_KategorieVorlage") + buttonTemplate(L"FG_GameVorlage") +
           buttonTemplate(L"FG_VarianteVorlage") + buttonTemplate(L"FG_KategorieBannerVorlage", L"WINDOW");
}

std::wstring fullScreen()
{
    // The variants panel is written out instead of using scrollPanel() because it needs the goals
    // NORMAL and AUS, between which it switches with the number of shown variants. The last window
    // carries no parameters, since the tests only look at the connections of its signal.
    return scrollPanel(L"FG_KategoriePanel") + scrollPanel(L"FG_GamePanel") + windowWithGoals(L"FG_Preview") +
           L"<WINDOW TYPE=\"SCROLL_PANEL\" NAME=\"FG_VariantenPanel\"><WINDOW_PARAMS>" + placed(0, 0, 200, 100) +
           L"<ANIMATION_GOAL NAME=\"NORMAL\"/><ANIMATION_GOAL NAME=\"AUS\"/></WINDOW_PARAMS></WINDOW>" +
           label(L"FG_STATISTIKEN_WIN", L"FG_TEST_WON") + label(L"FG_STATISTIKEN_STARTED", L"FG_TEST_PLAYED") +
           L"<WINDOW NAME=\"FG_FreiesSpielFrame\"/>";
}

// Two shown categories and a hidden one; the first holds a hidden game, a game of two shown
// variants (and a hidden one) and a game of one variant.
const wchar_t* CATALOGUE = LR"(<CATALOGUE>
  <KATEGORIE NAME="HIDDEN" SHOW_IN_AUSWAHL="0"><GAME NAME="H"><VARIANTE NAME="HV"/></GAME></KATEGORIE>
  <KATEGORIE NAME="CARDS" SHOW_EXTRA_BANNER="1">
    <GAME NAME="OFF" SHOW_IN_AUSWAHL="0"><VARIANTE NAME="OFFV"/></GAME>
    <GAME NAME="TWO">
      <VARIANTE NAME="GONE" SHOW_IN_AUSWAHL="0"/><VARIANTE NAME="ONE" PREVIEW="PicOne"/>
      <VARIANTE NAME="THREE" PREVIEW="PicThree"/>
    </GAME>
    <GAME NAME="SINGLE" SHOW_EXTRA_BANNER="1"><VARIANTE NAME="ALONE" PREVIEW="PicAlone"/></GAME>
  </KATEGORIE>
  <KATEGORIE NAME="MORE"><GAME NAME="LAST"><VARIANTE NAME="END"/></GAME></KATEGORIE>
</CATALOGUE>)";

// Gives each test an empty screen, three named preview textures, two label texts and a catalogue
// whose selection signals are recorded. Nothing is loaded until the test calls loadScreen(), so a
// test can first decide which templates and windows the screen has.
class SelectionPanelsTest : public GUIWindowTestSupport::GUIWindowFixture {
protected:
    void SetUp() override
    {
        // The textures carry the names that the PREVIEW attributes in CATALOGUE use, so the
        // preview can be looked up by name with no picture file behind it. The tests then compare
        // texture pointers.
        for (const wchar_t* name : {L"PicOne", L"PicThree", L"PicAlone"}) {
            auto* texture = new Lanthorn::Texture2D;
            texture->setName(name);
            textures()->addTexture(texture, true);
        }
        Lanthorn::XMLNode texts;
        ASSERT_TRUE(Lanthorn::readXML(texts,
                                      L"<TEXTE><TEXT NAME=\"FG_TEST_WON\" LANG=\"ENGLISH\"> \"|Won %d|\" </TEXT>"
                                      L"<TEXT NAME=\"FG_TEST_PLAYED\" LANG=\"ENGLISH\"> \"|Played %d|\" </TEXT></TEXTE>",
                                      1));
        LogCapture quiet; // the texts of an earlier test are there already
        Lanthorn::LanthornEngine::getInstance()->getLanguageManager()->load(texts, L"panels.lng");
        // All three levels write into one list, so a test can check the order across levels and
        // not just within one. The connections are made before any catalogue is loaded, which lets
        // the signals of the first automatic selection be recorded too.
        catalogue.categorieSelected.connect(this, [this](SolCategorie* item) { signals.push_back(nameOf(item)); });
        catalogue.solitaireSelected.connect(this, [this](SolSolitaire* item) { signals.push_back(nameOf(item)); });
        catalogue.variantSelected.connect(this, [this](SolVariant* item) { signals.push_back(nameOf(item)); });
    }
    void TearDown() override
    {
        // The GUI goes first because the preview window may still have one of these textures as
        // its background; only after that are the textures released.
        GUIWindowFixture::TearDown();
        textures()->releaseAll();
    }

    static Lanthorn::TextureManager* textures() { return Lanthorn::D3DInterface::getInstance()->getTextureManager(); }

    // A null item becomes "-", so a lost selection shows up as a readable mismatch in a comparison
    // instead of crashing the test.
    static std::wstring nameOf(Lanthorn::NamedObject* item) { return item ? item->getName() : L"-"; }

    // Loads the GUI (templates in VORLAGEN, then the windows) and the catalogue.
    void loadScreen(const std::wstring& templates = fullTemplates(), const std::wstring& windows = fullScreen())
    {
        // The windows must exist before the catalogue is read: catalogue.load() fills the panels
        // and makes the first selection at once, and with no screen it selects nothing.
        load(L"<GUI><VORLAGEN>" + templates + L"</VORLAGEN>" + windows + L"</GUI>");
        Lanthorn::XMLNode root;
        // A failing ASSERT leaves only this helper, not the test that called it; the test then
        // goes on with an empty catalogue and its own checks fail as well.
        ASSERT_TRUE(Lanthorn::readXML(root, CATALOGUE, 1));
        LogCapture quiet; // the variants name no game file
        catalogue.load(root, L"panels.dat");
    }

    // The text keys of the buttons in the panel, in panel order (a frame's button for a frame).
    static std::vector<std::wstring> captions(const wchar_t* panelName)
    {
        // A panel that is absent, or is not a scroll panel, gives the same empty list as a panel
        // without buttons. Tests that need to tell the two apart have to look the window up
        // themselves.
        std::vector<std::wstring> keys;
        auto* panel = dynamic_cast<Lanthorn::GUIScrollPanel*>(find(panelName));
        if (!panel)
            return keys;
        for (GUIWindow* child : panel->getPanel()->children()) {
            // The child itself is put in the list before its descendants are added. A plain button
            // is thus found as the child, and a framed one among the frame's descendants, so both
            // layouts yield one key per item in panel order.
            std::vector<GUIWindow*> all{child};
            child->getAllDescendants(all);
            for (GUIWindow* window : all)
                if (auto* button = dynamic_cast<Lanthorn::GUIButton*>(window))
                    keys.push_back(button->getLabel()->getTextId());
        }
        return keys;
    }

    // The button of the panel showing that key.
    static Lanthorn::GUIButton* buttonOf(const wchar_t* panelName, const std::wstring& key)
    {
        // Searches the whole subtree, so frames make no difference. The panel itself must exist,
        // because the result of find() is used without a check.
        std::vector<GUIWindow*> all;
        find(panelName)->getAllDescendants(all);
        for (GUIWindow* window : all) {
            auto* button = dynamic_cast<Lanthorn::GUIButton*>(window);
            if (button && button->getLabel()->getTextId() == key)
                return button;
        }
        // The wide key is narrowed character by character, which is enough for the plain ASCII
        // keys used here, such as VAR_ONE.
        ADD_FAILURE() << "no button " << std::string(key.begin(), key.end());
        return nullptr;
    }

    // Reads the goal the window is currently heading for or resting at, by name, so a test need
    // not let any animation time pass.
    static std::wstring currentGoal(const wchar_t* name) { return find(name)->getGoalBlend().getCurrentGoal().getName(); }

    // The text after the number has been filled in, as opposed to the key, which the label keeps.
    static std::wstring shownText(const wchar_t* name) { return Lanthorn::labelOf(find(name))->getText(); }

    SolitaireManager catalogue;
    std::vector<std::wstring> signals;
};

// [SECTION] Building and clicking

TEST_F(SelectionPanelsTest, LoadingFillsThePanelsAndSelectsTheFirstShownItems)
{
    loadScreen();
    // A button's key is a prefix for the level plus the item's name: the category CARDS gives
    // CAT_CARDS, the game TWO gives GAME_TWO and the variant ONE gives VAR_ONE.
    EXPECT_EQ(captions(L"FG_KategoriePanel"), (std::vector<std::wstring>{L"CAT_CARDS", L"CAT_MORE"}))
        << "a hidden category gets no button but stays in the catalogue";
    EXPECT_EQ(captions(L"FG_GamePanel"), (std::vector<std::wstring>{L"GAME_TWO", L"GAME_SINGLE"}));
    // GONE comes first in the catalogue but is hidden, so ONE is both the first button and the
    // variant selected below.
    EXPECT_EQ(captions(L"FG_VariantenPanel"), (std::vector<std::wstring>{L"VAR_ONE", L"VAR_THREE"}));
    EXPECT_EQ(nameOf(catalogue.getSelectedCategorie()), L"CARDS");
    EXPECT_EQ(nameOf(catalogue.getSelectedSolitaire()), L"TWO");
    EXPECT_EQ(nameOf(catalogue.getSelectedVariant()), L"ONE");
    EXPECT_EQ(nameOf(catalogue.getActualVariant()), L"ONE") << "the panels set the actual items too";
    // Selecting CARDS first selects TWO, which first selects ONE. The announcements therefore
    // arrive innermost first: a listener on the category signal can already rely on the game and
    // the variant below it.
    EXPECT_EQ(signals, (std::vector<std::wstring>{L"ONE", L"TWO", L"CARDS"}))
        << "each level announces its choice once the levels below it have chosen";
    EXPECT_NE(catalogue.getCategorie(L"HIDDEN"), nullptr);

    // The category template says TOP, so LEFT can only come from the code that fills the panel.
    // The game button in the next check keeps the TOP of its own template.
    const Lanthorn::GUIButton* category = buttonOf(L"FG_KategoriePanel", L"CAT_CARDS");
    EXPECT_EQ(category->getOptions().layoutParam, L"LEFT") << "categories line up side by side";
    EXPECT_EQ(buttonOf(L"FG_GamePanel", L"GAME_TWO")->getOptions().layoutParam, L"TOP") << "the template's";
    EXPECT_TRUE(category->getOptions().visible);
    EXPECT_TRUE(category->getOptions().usableForLayoutManager);
    // CARDS asks for an extra banner and a category banner template is loaded, so this is the case
    // in which a second child could appear. The one child left is the caption label.
    EXPECT_EQ(category->children().size(), 1u) << "a button keeps no banner window beside its caption";
}

TEST_F(SelectionPanelsTest, TheSelectedButtonsTakeTheActiveFontsAndTheOthersTheInactiveOnes)
{
    loadScreen();
    // One row per button: which panel and key to look up, then the font and the two style names
    // its caption must have.
    struct Case {
        const wchar_t* panel;
        const wchar_t* key;
        const wchar_t* font;
        const wchar_t* normal;
        const wchar_t* marked;
    };
    // Each panel contributes its selected button and one that is not selected. The font name
    // differs from level to level, while the style names are shared by all levels and depend only
    // on whether the button is active.
    const Case cases[] = {
        {L"FG_KategoriePanel", L"CAT_CARDS", L"ActiveSolKategorieFont", L"ACTIVE_FG_NORMAL", L"ACTIVE_FG_MARKED"},
        {L"FG_KategoriePanel", L"CAT_MORE", L"SolKategorieFont", L"INACTIVE_FG_NORMAL", L"INACTIVE_FG_MARKED"},
        {L"FG_GamePanel", L"GAME_TWO", L"ActiveSolGameFont", L"ACTIVE_FG_NORMAL", L"ACTIVE_FG_MARKED"},
        {L"FG_GamePanel", L"GAME_SINGLE", L"SolGameFont", L"INACTIVE_FG_NORMAL", L"INACTIVE_FG_MARKED"},
        {L"FG_VariantenPanel", L"VAR_ONE", L"ActiveSolVariantFont", L"ACTIVE_FG_NORMAL", L"ACTIVE_FG_MARKED"},
        {L"FG_VariantenPanel", L"VAR_THREE", L"SolVariantFont", L"INACTIVE_FG_NORMAL", L"INACTIVE_FG_MARKED"},
    };
    for (const Case& c : cases) {
        const Lanthorn::GUILabel* caption = buttonOf(c.panel, c.key)->getLabel();
        EXPECT_EQ(caption->getFontName(), c.font);
        EXPECT_EQ(caption->getFontStyleName(Lanthorn::GUILabel::STYLE_NORMAL), c.normal);
        EXPECT_EQ(caption->getFontStyleName(Lanthorn::GUILabel::STYLE_MARKED), c.marked);
    }

    // Emitting the signal stands in for a mouse click. The buttons are looked up again for the
    // checks, so the test does not depend on whether a click restyles the old buttons or builds
    // new ones.
    buttonOf(L"FG_VariantenPanel", L"VAR_THREE")->clicked.emit(*buttonOf(L"FG_VariantenPanel", L"VAR_THREE"));
    EXPECT_EQ(buttonOf(L"FG_VariantenPanel", L"VAR_THREE")->getLabel()->getFontName(), L"ActiveSolVariantFont");
    EXPECT_EQ(buttonOf(L"FG_VariantenPanel", L"VAR_ONE")->getLabel()->getFontName(), L"SolVariantFont");
}

TEST_F(SelectionPanelsTest, AClickSelectsItsItemAndTheFirstShownItemsBelowIt)
{
    loadScreen();
    Lanthorn::GUIButton* three = buttonOf(L"FG_VariantenPanel", L"VAR_THREE");
    three->clicked.emit(*three);
    EXPECT_EQ(nameOf(catalogue.getActualVariant()), L"THREE");

    // Drops what loading and the first click announced, so the list below holds only the signals
    // of the click on MORE.
    signals.clear();
    Lanthorn::GUIButton* more = buttonOf(L"FG_KategoriePanel", L"CAT_MORE");
    more->clicked.emit(*more);
    // MORE has one game with one variant, so both lower panels must be emptied of the CARDS items
    // and refilled with a single button each.
    EXPECT_EQ(captions(L"FG_GamePanel"), (std::vector<std::wstring>{L"GAME_LAST"}));
    EXPECT_EQ(captions(L"FG_VariantenPanel"), (std::vector<std::wstring>{L"VAR_END"}));
    EXPECT_EQ(nameOf(catalogue.getActualSolitaire()), L"LAST");
    EXPECT_EQ(nameOf(catalogue.getActualVariant()), L"END");
    EXPECT_EQ(signals, (std::vector<std::wstring>{L"END", L"LAST", L"MORE"}));

    // The category already selected: its games are built again and the first one chosen again.
    Lanthorn::GUIButton* cards = buttonOf(L"FG_KategoriePanel", L"CAT_CARDS");
    // This click only returns from MORE to CARDS. SINGLE is then chosen so that the game in use is
    // not the first one; otherwise the second click on CARDS could not show that the choice falls
    // back to TWO.
    cards->clicked.emit(*cards);
    Lanthorn::GUIButton* single = buttonOf(L"FG_GamePanel", L"GAME_SINGLE");
    single->clicked.emit(*single);
    EXPECT_EQ(nameOf(catalogue.getActualVariant()), L"ALONE");
    // The button is looked up again because clicks came in between and the old pointer might
    // belong to an earlier set of buttons.
    cards = buttonOf(L"FG_KategoriePanel", L"CAT_CARDS");
    cards->clicked.emit(*cards);
    EXPECT_EQ(nameOf(catalogue.getActualSolitaire()), L"TWO") << "the previous game choice is dropped";
    EXPECT_EQ(nameOf(catalogue.getActualVariant()), L"ONE");

    // A button without an item does nothing.
    cards->setUserData(nullptr);
    // The button knows its item only through its user data. With that cleared, the click must
    // leave the choice of ONE as it was instead of selecting a null category.
    cards->clicked.emit(*cards);
    EXPECT_EQ(nameOf(catalogue.getActualVariant()), L"ONE");
}

TEST_F(SelectionPanelsTest, ReselectStylesThePanelsAfterTheVariantChosenByName)
{
    loadScreen();
    // Choosing by name changes the actual items, from which a game would be started, but not the
    // selected ones, which the panels show. The two stay apart until reselect() brings the
    // selection in line.
    ASSERT_TRUE(catalogue.selectVariantByNames(L"CARDS", L"TWO", L"THREE"));
    EXPECT_EQ(nameOf(catalogue.getSelectedVariant()), L"ONE") << "a choice by name leaves the panels";
    signals.clear();
    catalogue.reselect();
    EXPECT_EQ(nameOf(catalogue.getSelectedVariant()), L"THREE");
    EXPECT_EQ(buttonOf(L"FG_VariantenPanel", L"VAR_THREE")->getLabel()->getFontName(), L"ActiveSolVariantFont");
    // Category and game are the same as before, so only the variant level has something to
    // announce.
    EXPECT_EQ(signals, (std::vector<std::wstring>{L"THREE"}));

    // A variant whose button the panel does not hold leaves every button inactive.
    ASSERT_TRUE(catalogue.selectVariantByNames(L"MORE", L"LAST", L"END"));
    // The variants panel still holds the buttons of TWO at this point, as the lookups below show:
    // reselect() restyles what is there and does not refill the panel for END. No button matches,
    // so none may stay active.
    catalogue.reselect();
    for (const wchar_t* key : {L"VAR_ONE", L"VAR_THREE"})
        EXPECT_EQ(buttonOf(L"FG_VariantenPanel", key)->getLabel()->getFontName(), L"SolVariantFont");
}

TEST_F(SelectionPanelsTest, PressedButtonsKeepTheCatalogueOrderWhenTheScreenIsShownAgain)
{
    // With a frame template loaded, each game button sits inside a frame of its own. Bringing such
    // a button to the front moves it within its frame, whereas category and variant buttons are
    // moved among each other, so both arrangements are covered.
    const std::wstring frames = L"<WINDOW NAME=\"FG_GameBannerVorlage\"><WINDOW_PARAMS>" + placed(0, 0, 120, 30) +
                                L"</WINDOW_PARAMS></WINDOW>";
    loadScreen(fullTemplates() + frames);
    // A press as the GUI system handles it: the pressed window is brought to the front of its
    // siblings, then its click is announced.
    auto press = [](const wchar_t* panel, const wchar_t* key) {
        // The order of the two calls matters: the button has already changed its place among its
        // siblings when the click handler runs, so the panel has to restore the catalogue order
        // from there.
        Lanthorn::GUIButton* button = buttonOf(panel, key);
        button->bringToFront();
        button->clicked.emit(*button);
    };
    // The presses alternate between variants and levels so that buttons are moved both with and
    // without a refill of their panel in between. The last press is on ONE, the variant the
    // catalogue lists first, where a place changed by the press would show.
    press(L"FG_VariantenPanel", L"VAR_THREE");
    press(L"FG_VariantenPanel", L"VAR_ONE");
    press(L"FG_GamePanel", L"GAME_TWO");
    press(L"FG_VariantenPanel", L"VAR_ONE");
    press(L"FG_KategoriePanel", L"CAT_CARDS");
    press(L"FG_VariantenPanel", L"VAR_ONE");

    // Leaving for a game and coming back: the screen applies the choice again.
    catalogue.reselect();
    EXPECT_EQ(nameOf(catalogue.getSelectedVariant()), L"ONE");
    EXPECT_EQ(captions(L"FG_KategoriePanel"), (std::vector<std::wstring>{L"CAT_CARDS", L"CAT_MORE"}));
    EXPECT_EQ(captions(L"FG_GamePanel"), (std::vector<std::wstring>{L"GAME_TWO", L"GAME_SINGLE"}));
    EXPECT_EQ(captions(L"FG_VariantenPanel"), (std::vector<std::wstring>{L"VAR_ONE", L"VAR_THREE"}))
        << "the chosen variant stays first, where the catalogue has it";

    // Filled again from the category: the same order.
    press(L"FG_KategoriePanel", L"CAT_MORE");
    // Going to MORE and back refills the lower panels, but the category buttons have themselves
    // just been pressed, so their order is checked again as well.
    press(L"FG_KategoriePanel", L"CAT_CARDS");
    catalogue.reselect();
    EXPECT_EQ(captions(L"FG_KategoriePanel"), (std::vector<std::wstring>{L"CAT_CARDS", L"CAT_MORE"}));
    EXPECT_EQ(captions(L"FG_VariantenPanel"), (std::vector<std::wstring>{L"VAR_ONE", L"VAR_THREE"}));
}

// [SECTION] Preview and counts

TEST_F(SelectionPanelsTest, AGameOfOneVariantShowsThePreviewAloneAndTheVariantsPicture)
{
    loadScreen();
    // TWO has three variants in the catalogue and two shown ones. Only the shown ones count, and
    // two are enough to leave the preview at its normal size beside the panel.
    EXPECT_EQ(currentGoal(L"FG_Preview"), L"NORMAL");
    EXPECT_EQ(currentGoal(L"FG_VariantenPanel"), L"NORMAL") << "two shown variants, one hidden";
    // Comparing pointers shows that the preview uses the very texture registered under the
    // variant's PREVIEW name.
    EXPECT_EQ(find(L"FG_Preview")->getDrawOptions().getTexBackground(), textures()->getTexture(L"PicOne"));

    Lanthorn::GUIButton* single = buttonOf(L"FG_GamePanel", L"GAME_SINGLE");
    single->clicked.emit(*single);
    // SINGLE has just the variant ALONE, so there is nothing to choose: the variants panel goes to
    // AUS and the preview to FULL. ALONE is selected all the same, as its picture shows.
    EXPECT_EQ(currentGoal(L"FG_Preview"), L"FULL");
    EXPECT_EQ(currentGoal(L"FG_VariantenPanel"), L"AUS");
    EXPECT_EQ(find(L"FG_Preview")->getDrawOptions().getTexBackground(), textures()->getTexture(L"PicAlone"));
}

// The picture of another card set lies beside the named one, its name the card set file's stem
// added before the extension.
TEST(KartensetPreviewFile, AddsTheCardSetsStemToThePicturesName)
{
    // For the first row the set's stem is Contrast, so Golf.png becomes Golf_Contrast.png in the
    // picture's own folder. In the third row the dot of Level.v2 belongs to a folder and must not
    // be taken for an extension, so the stem goes at the very end. In the last row My.Set.kset
    // loses only .kset, and Golf.Big.png is split only before .png.
    const struct {
        const wchar_t* picture;
        const wchar_t* kartenset;
        const wchar_t* expected;
        const char* why;
    } cases[] = {
        {L"data\\Level\\Golf.png", L"data\\Cardsets\\Contrast.kset", L"data\\Level\\Golf_Contrast.png", "the usual"},
        {L"data/Level/Golf.png", L"data/Cardsets/Contrast.kset", L"data/Level/Golf_Contrast.png", "forward slashes"},
        {L"data\\Level.v2\\Golf", L"Contrast", L"data\\Level.v2\\Golf_Contrast", "dots only in folders"},
        {L"Golf.Big.png", L"sets\\My.Set.kset", L"Golf.Big_My.Set.png", "only the last dot ends a name"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kartensetPreviewFile(c.picture, c.kartenset), c.expected) << c.why;
}

// Two card sets listed, the second chosen: a variant shows the second set's picture beside its
// named one; a variant without one logs it once and shows its named picture; the first card set
// shows the named pictures.
class KartensetPreviewTest : public SelectionPanelsTest {
protected:
    void SetUp() override
    {
        // The base comes first, as it sets up the GUI and the signal recording on which this
        // fixture builds.
        SelectionPanelsTest::SetUp();
        // Kept so that TearDown() can go back: the current folder belongs to the whole process,
        // and later tests must not inherit this one.
        previous = std::filesystem::current_path();
        // The run's random seed is part of the name, so runs with different seeds use different
        // folders.
        folder = std::filesystem::temp_directory_path() /
                 ("kartenset-preview-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        std::filesystem::create_directories(folder / "pics");
        // The catalogue below names its pictures by relative paths such as pics\Both.png, so these
        // are found only while the temporary folder is the current one.
        std::filesystem::current_path(folder);
        // Both.png has a partner for the card set Contrast and Named.png has none, which gives one
        // case for each outcome. The contents are no real pictures; what counts is which files
        // exist.
        for (const char* file : {"pics/Both.png", "pics/Both_Contrast.png", "pics/Named.png"})
            std::ofstream(file, std::ios::binary) << "not read while suspended";
        LogCapture quiet; // the card sets name no pictures
        for (const wchar_t* name : {L"Classic", L"Contrast"}) {
            Lanthorn::XMLNode node(L"KARTENSET");
            node.addAttribute(new Lanthorn::XMLAttribute(L"NAME", name));
            // The file name matters more than the NAME attribute here: the stem of
            // sets\Contrast.kset is what gets added to a picture's name.
            auto* kartenset = new Kartenset(node, L"sets\\" + std::wstring(name) + L".kset");
            StyleManager::getInstance()->addKartenset(kartenset);
            sets.push_back(kartenset);
            // Gives up the reference from creation. The style manager keeps the set alive from
            // then on, so the pointers in sets stay usable until TearDown() destroys that manager.
            kartenset->release();
        }
    }
    void TearDown() override
    {
        SelectionPanelsTest::TearDown();
        StyleManager::destroyInstance();
        // The old folder is made current again before the temporary one is deleted, because
        // Windows does not remove a folder that is some process's current one. The error code
        // overload keeps a failed deletion from throwing out of the teardown.
        std::filesystem::current_path(previous);
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    // Does what loadScreen() does, but with a catalogue whose variants name picture files through
    // PREVIEW_FILE instead of registered textures through PREVIEW. BOTH comes first and is
    // therefore the variant selected after loading.
    void loadPictureScreen()
    {
        load(L"<GUI><VORLAGEN>" + fullTemplates() + L"</VORLAGEN>" + fullScreen() + L"</GUI>");
        Lanthorn::XMLNode root;
        ASSERT_TRUE(Lanthorn::readXML(root,
                                      LR"(<CATALOGUE><KATEGORIE NAME="C"><GAME NAME="G">
                                            <VARIANTE NAME="BOTH" PREVIEW_FILE="pics\Both.png"/>
                                            <VARIANTE NAME="NAMED" PREVIEW_FILE="pics\Named.png"/>
                                          </GAME></KATEGORIE></CATALOGUE>)",
                                      1));
        LogCapture quiet; // the variants name no game file
        catalogue.load(root, L"panels.dat");
    }

    // The file of the picture the preview shows.
    static std::wstring shownPicture()
    {
        // Identifies the picture by the file it was made from, so the test can tell Both.png from
        // Both_Contrast.png; "-" means the preview has no background at all.
        const Lanthorn::Texture2D* texture = find(L"FG_Preview")->getDrawOptions().getTexBackground();
        return texture ? texture->getSourceFileName() : L"-";
    }

    void chooseVariant(const std::wstring& key)
    {
        // Goes through the button's click, so the preview is updated by the same path as for a
        // player's choice.
        Lanthorn::GUIButton* button = buttonOf(L"FG_VariantenPanel", key);
        button->clicked.emit(*button);
    }

    std::filesystem::path previous;
    std::filesystem::path folder;
    // In the order in which they were listed: sets[0] is Classic, for which the named pictures are
    // used, and sets[1] is Contrast.
    std::vector<Kartenset*> sets;
};

TEST_F(KartensetPreviewTest, ThePreviewShowsTheChosenCardSetsPictureOrLogsAndShowsTheNamedOne)
{
    loadPictureScreen();
    StyleManager::getInstance()->selectKartenset(sets[1]);
    // The catalogue was loaded before the card set was chosen, so the preview is applied again
    // here. BOTH is still selected, and its partner file for Contrast exists.
    catalogue.reselect();
    EXPECT_EQ(shownPicture(), L"pics\\Both_Contrast.png");

    {
        // Each block has its own capture, so the second one starts empty and can prove that a
        // message did not come again.
        LogCapture log;
        chooseVariant(L"VAR_NAMED");
        EXPECT_EQ(shownPicture(), L"pics\\Named.png");
        EXPECT_NE(log.text.find("no picture \"pics\\Named_Contrast.png\" for the card set"), std::string::npos)
            << log.text;
    }
    {
        LogCapture log;
        // Moving to BOTH and back makes the preview look for the missing Named_Contrast.png a
        // second time; the fallback must work again, but without a second message.
        chooseVariant(L"VAR_BOTH");
        chooseVariant(L"VAR_NAMED");
        EXPECT_EQ(shownPicture(), L"pics\\Named.png");
        EXPECT_EQ(log.text.find("no picture"), std::string::npos) << "logged once: " << log.text;
    }

    // NAMED is still the selected variant here, so reselect() shows its picture. Choosing BOTH
    // afterwards is the stronger check, because that variant does have another picture that could
    // wrongly remain.
    StyleManager::getInstance()->selectKartenset(sets[0]);
    catalogue.reselect();
    EXPECT_EQ(shownPicture(), L"pics\\Named.png");
    chooseVariant(L"VAR_BOTH");
    EXPECT_EQ(shownPicture(), L"pics\\Both.png") << "the first card set shows the named pictures";
}

TEST_F(SelectionPanelsTest, TheLabelsCountTheVariantsWinsAndFinishedGames)
{
    loadScreen();
    // The variant has no statistics object yet, which has to count as zero instead of leaving the
    // raw format or an empty label.
    EXPECT_EQ(shownText(L"FG_STATISTIKEN_WIN"), L"Won 0") << "a variant never played";
    EXPECT_EQ(shownText(L"FG_STATISTIKEN_STARTED"), L"Played 0");

    // The list includes hidden items and runs in catalogue order: HV, OFFV, GONE, ONE, THREE, so
    // index 4 is THREE. The name is asserted next, since a change to CATALOGUE would shift the
    // index.
    SolVariant* three = catalogue.getAllVariants().at(4);
    ASSERT_EQ(three->getName(), L"THREE");
    three->statistik = new Statistik(L"VAR_STATS");
    // The started count is 5 on purpose, a number that neither label may show. The played label
    // must be won plus end, 1 + 1 = 2.
    three->statistik->won = 1;
    three->statistik->end = 1;
    three->statistik->started = 5;
    catalogue.selectVariant(three);
    EXPECT_EQ(shownText(L"FG_STATISTIKEN_WIN"), L"Won 1");
    EXPECT_EQ(shownText(L"FG_STATISTIKEN_STARTED"), L"Played 2") << "won and lost, not started";
    EXPECT_EQ(Lanthorn::labelOf(find(L"FG_STATISTIKEN_WIN"))->getTextId(), L"FG_TEST_WON") << "the key stays";

    // The largest 32-bit unsigned value. Adding the one lost game gives 4294967296, which fits
    // only if the sum is formed and formatted in 64 bits; in 32 bits it would read 0.
    three->statistik->won = 4294967295u;
    catalogue.selectVariant(three);
    EXPECT_EQ(shownText(L"FG_STATISTIKEN_STARTED"), L"Played 4294967296") << "the sum does not wrap";
}

TEST_F(SelectionPanelsTest, ALabelWhoseKeyHasNoTextShowsNothing)
{
    loadScreen();
    // The key is changed after loading, so the label still shows "Won 0" from before. reselect()
    // has to clear that old text, not merely skip the label.
    Lanthorn::labelOf(find(L"FG_STATISTIKEN_WIN"))->setTextId(L"FG_TEST_NO_SUCH_TEXT");
    catalogue.reselect();
    EXPECT_EQ(shownText(L"FG_STATISTIKEN_WIN"), L"");
}

// [SECTION] Frames, templates and missing windows

TEST_F(SelectionPanelsTest, GamesSitInFramesAndAGameWithABannerTakesTheSecondPair)
{
    // Two pairs of frame and button template. The button template FG_GameVorlage of the first pair
    // already comes from fullTemplates(), so only the second one is added here.
    const std::wstring frames = L"<WINDOW NAME=\"FG_GameBannerVorlage\"><WINDOW_PARAMS>" + placed(0, 0, 120, 30) +
                                L"</WINDOW_PARAMS></WINDOW><WINDOW NAME=\"FG_GameBannerVorlage2\"><WINDOW_PARAMS>" +
                                placed(0, 0, 120, 40) + L"</WINDOW_PARAMS></WINDOW>" +
                                buttonTemplate(L"FG_GameVorlage2");
    loadScreen(fullTemplates() + frames);
    // Looks at the direct children of the inner panel, where the frames themselves appear;
    // captions() would skip over them and report just the buttons.
    const std::vector<GUIWindow*>& content =
        dynamic_cast<Lanthorn::GUIScrollPanel*>(find(L"FG_GamePanel"))->getPanel()->children();
    ASSERT_EQ(content.size(), 2u);
    // TWO has no SHOW_EXTRA_BANNER and takes the first frame; SINGLE has it and takes the second
    // frame together with the second button template, which the child's name shows.
    EXPECT_EQ(content[0]->getName(), L"FG_GameBannerVorlage");
    EXPECT_EQ(content[1]->getName(), L"FG_GameBannerVorlage2") << "SHOW_EXTRA_BANNER";
    EXPECT_EQ(content[1]->children().at(0)->getName(), L"FG_GameVorlage2");
    EXPECT_TRUE(content[0]->getOptions().usableForLayoutManager);

    // The button lies one level deeper than usual, so this checks that the click is connected to
    // the button itself and still leads to the right game.
    Lanthorn::GUIButton* single = buttonOf(L"FG_GamePanel", L"GAME_SINGLE");
    single->clicked.emit(*single);
    EXPECT_EQ(nameOf(catalogue.getActualSolitaire()), L"SINGLE") << "a framed button selects its game";
}

TEST_F(SelectionPanelsTest, TemplatesMayBeWindowsButMustBeButtons)
{
    // The category template among the windows, the game template a label.
    loadScreen(buttonTemplate(L"FG_VarianteVorlage") + buttonTemplate(L"FG_GameVorlage", L"LABEL"),
               fullScreen() + buttonTemplate(L"FG_KategorieVorlage"));
    // The category template stands among the screen's windows and not under VORLAGEN, yet the
    // buttons are made from it all the same.
    EXPECT_EQ(captions(L"FG_KategoriePanel"), (std::vector<std::wstring>{L"CAT_CARDS", L"CAT_MORE"}));
    EXPECT_TRUE(captions(L"FG_GamePanel").empty()) << "a label is no button template";
    // Selection does not depend on buttons having been built: TWO is chosen although its panel is
    // empty, and that is why the variants panel below it is still filled.
    EXPECT_EQ(nameOf(catalogue.getSelectedSolitaire()), L"TWO") << "an empty panel still selects";
    EXPECT_EQ(captions(L"FG_VariantenPanel"), (std::vector<std::wstring>{L"VAR_ONE", L"VAR_THREE"}));
}

TEST_F(SelectionPanelsTest, AMissingPanelLeavesItsLevelAndTheLevelsBelowUnselected)
{
    // The game panel is left out while the panels above and below it exist. The gap must stop the
    // selection at the game level, even though the variants panel could be filled.
    loadScreen(fullTemplates(), scrollPanel(L"FG_KategoriePanel") + scrollPanel(L"FG_VariantenPanel"));
    EXPECT_EQ(nameOf(catalogue.getSelectedCategorie()), L"CARDS");
    EXPECT_EQ(catalogue.getSelectedSolitaire(), nullptr);
    EXPECT_EQ(catalogue.getSelectedVariant(), nullptr);
    EXPECT_TRUE(captions(L"FG_VariantenPanel").empty());
    EXPECT_FALSE(catalogue.connectFreeGameFrame()) << "no frame";

    // Called by hand to take the whole GUI away in mid-test. The framework runs the teardown once
    // more afterwards, so it has to cope with a GUI that is already gone.
    GUIWindowFixture::TearDown();
    catalogue.load(*std::make_unique<Lanthorn::XMLNode>());
    EXPECT_EQ(catalogue.getSelectedCategorie(), nullptr) << "no screen at all: nothing is selected";
}

TEST_F(SelectionPanelsTest, TheFrameIsConnectedOnceHoweverOftenItIsAskedTo)
{
    loadScreen();
    GUIWindow* frame = find(L"FG_FreiesSpielFrame");
    // Only the difference is checked, so connections made by others do not matter. Two requests
    // must add exactly one listener, or every arrival at a goal would be handled twice.
    const std::size_t before = frame->goalReached.connectionCount();
    EXPECT_TRUE(catalogue.connectFreeGameFrame());
    EXPECT_TRUE(catalogue.connectFreeGameFrame());
    EXPECT_EQ(frame->goalReached.connectionCount(), before + 1);
    frame->setGoal(L"AN");
    EXPECT_EQ(nameOf(catalogue.getSelectedVariant()), L"ONE") << "scrolling changes no choice";
}

} // namespace
