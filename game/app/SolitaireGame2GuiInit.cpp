// Solitaire::SolitaireGame2's GUI initialisation: binds the game to the windows the GUI files
// define, once, while loading.
//
// No screen is built in code: each screen is windows of the GUI files, found here by name and
// kept in the game object's members, so the screens never search the GUI while they run. Every
// lookup may fail (a window that is missing, or of another class than a step needs): the
// member then stays null and the step's connections are left out, nothing is logged, and the
// screens test each member before they use it. The option widgets get their starting values
// from the settings, and the campaign map's level buttons and buildings are listed in the
// order of the numbers that end their names, so "LEVEL_10" comes after "LEVEL_2".
//
// [SECTION] Helpers
// [SECTION] Clicks, options and the table's windows
// [SECTION] Table screen
// [SECTION] Campaign map
// [SECTION] Shop, achievements and option labels
// [SECTION] initGui and the help banner

#include "game/app/SolitaireGame2.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/Numbers.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "engine/gui/GUICheckbox.h"
#include "engine/gui/GUICheckboxButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIProgressBar.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUITooltipParam.h"
#include "engine/gui/GUIWindow.h"
#include "game/app/MyGlobals.h"
#include "game/progress/AchivementManager.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolCategorie.h"
#include "game/progress/SolitaireManager.h"
#include "game/progress/SolitaireRenderer.h"
#include "game/table/StyleManager.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

using namespace Lanthorn;

namespace Solitaire {

namespace {

// The god count when there are no user settings.
constexpr int DEFAULT_GOD_COUNT = 4;
// The number of cursor styles and of card-set set boxes the options offer.
constexpr int CURSOR_STYLE_COUNT = 4;
constexpr int CARD_SET_SET_BOXES = 5;

// The tip recharge runs from 0 to 10 at a tenth of the update time: ten seconds.
constexpr float TIP_RECHARGE_END = 10.0f;
constexpr float TIP_RECHARGE_SPEED = 0.1f;

// The text keys of the full-screen control's label.
const wchar_t* const TEXT_ON = L"O_AN";
const wchar_t* const TEXT_OFF = L"O_AUS";

// [SECTION] Helpers

// The window of that name as the widget class T, or null when it is missing or of another class.
template <class T>
T* findAs(const GUISystem& gui, const std::wstring& name)
{
    return dynamic_cast<T*>(gui.findWindow(name));
}

// Connects the text request of the window's tooltip of that name, when both exist.
void connectTooltip(GUIWindow* window, const wchar_t* tooltip, SolitaireGame2& game,
                    void (SolitaireGame2::*slot)(GUIWindow&, GUITooltipParam&, std::wstring&))
{
    if (!window)
        return;
    if (GUITooltipParam* param = window->findTooltipParam(tooltip))
        param->textRequested.connect(&game, slot);
}

// Connects the window's content-drawn signal, when the window exists.
void connectContentDrawn(GUIWindow* window, SolitaireGame2& game,
                         void (SolitaireGame2::*slot)(GUIWindow&, const bool&))
{
    if (window)
        window->afterDrawSelf.connect(&game, slot);
}

// Connects the window's click, when the window exists.
void connectClicked(GUIWindow* window, SolitaireGame2& game, void (SolitaireGame2::*slot)(GUIWindow&))
{
    if (window)
        window->clicked.connect(&game, slot);
}

// Compares the runs of digits at a[i] and b[j] as the numbers they write (of any length,
// leading zeros not counting) and moves i and j past them: negative, 0 or positive.
int compareNumbers(const std::wstring& a, std::size_t& i, const std::wstring& b, std::size_t& j)
{
    const std::size_t startA = i, startB = j;
    while (i < a.size() && isDigit(a[i]))
        ++i;
    while (j < b.size() && isDigit(b[j]))
        ++j;
    std::wstring_view x(a.data() + startA, i - startA), y(b.data() + startB, j - startB);
    x.remove_prefix(std::min(x.find_first_not_of(L'0'), x.size()));
    y.remove_prefix(std::min(y.find_first_not_of(L'0'), y.size()));
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}

// The order of the campaign map's windows: names compared character by character, but a run
// of digits as the number it writes, so "LA_KAP_0_LEVEL_2" comes before "LA_KAP_0_LEVEL_10"
// (for numbers of equal width this is the order of the text). Names that differ only in
// leading zeros keep the order of their text.
bool naturalNameLess(const GUIWindow* first, const GUIWindow* second)
{
    const std::wstring& a = first->getName();
    const std::wstring& b = second->getName();
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            if (const int order = compareNumbers(a, i, b, j))
                return order < 0;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // One name is the start of the other: the shorter comes first.
    if ((i < a.size()) != (j < b.size()))
        return j < b.size();
    return a < b;
}

// The windows whose names contain `include` and not `exclude` (empty: nothing excluded), in
// the natural order of their names.
std::vector<GUIWindow*> findSortedWindows(const GUISystem& gui, const std::wstring& include, const std::wstring& exclude)
{
    std::vector<GUIWindow*> windows;
    gui.findWindows(windows, GUIWindowFilter(include, exclude));
    std::stable_sort(windows.begin(), windows.end(), naturalNameLess);
    return windows;
}

// [SECTION] Clicks, options and the table's windows

// Step 1: every window's click goes to the button dispatcher.
void connectAllClicks(SolitaireGame2& game)
{
    std::vector<GUIWindow*> windows;
    game.guiSystem->getAllWindows(windows);
    for (GUIWindow* window : windows)
        window->clicked.connect(&game, &SolitaireGame2::onWindowClicked);
}

// Steps 3 and 4: the previews of card set, card back and background, and their buttons.
void connectOptionPreviews(SolitaireGame2& game)
{
    const GUISystem& gui = *game.guiSystem;
    connectContentDrawn(gui.findWindow(L"O_CARDSSET_PREVIEW"), game, &SolitaireGame2::drawCardsetPreview);
    connectContentDrawn(gui.findWindow(L"O_CARDSSETBACK_PREVIEW"), game, &SolitaireGame2::drawCardBackPreview);
    connectContentDrawn(gui.findWindow(L"O_BACK_PREVIEW"), game, &SolitaireGame2::drawBackgroundPreview);
    connectClicked(gui.findWindow(L"O_CARDSSET_NEXT"), game, &SolitaireGame2::nextCardSetSet);
    connectClicked(gui.findWindow(L"O_CARDSSET_PREV"), game, &SolitaireGame2::previousCardSetSet);
    connectClicked(gui.findWindow(L"O_CARDSSETBACK_NEXT"), game, &SolitaireGame2::nextCardBack);
    connectClicked(gui.findWindow(L"O_CARDSSETBACK_PREV"), game, &SolitaireGame2::previousCardBack);
    connectClicked(gui.findWindow(L"O_BACK_NEXT"), game, &SolitaireGame2::nextBackground);
    connectClicked(gui.findWindow(L"O_BACK_PREV"), game, &SolitaireGame2::previousBackground);
}

// The free-game screen's preview: the player's background drawn under the variant's picture.
void connectFreeGamePreview(SolitaireGame2& game)
{
    if (GUIWindow* preview = game.guiSystem->findWindow(L"FG_Preview"))
        preview->beforeDraw.connect(&game, &SolitaireGame2::drawFreeGameBackground);
}

// Steps 6 to 9: the full-screen flags, and the full-screen slider and check box (a GUI file
// may have either or both).
void initFullscreenControls(SolitaireGame2& game)
{
    const D3DPRESENT_PARAMETERS* present = game.d3dInterface->getPresentParameters();
    game.currentFullscreen = game.chosenFullscreen = present && !present->Windowed;
    const GUISystem& gui = *game.guiSystem;
    const wchar_t* const stateText = game.chosenFullscreen ? TEXT_ON : TEXT_OFF;

    if (auto* slider = findAs<GUISlider>(gui, L"FullscreenSlider")) {
        slider->setRange(0.0f, 1.0f);
        slider->valueChanged.connect(&game, &SolitaireGame2::onFullscreenSlider);
        slider->setValue(game.chosenFullscreen ? 1.0f : 0.0f);
        game.onFullscreenSlider(*slider, slider->getValue());
    }
    GUIWindow* fullscreen = gui.findWindow(L"O_Fullscreen");
    if (auto* button = dynamic_cast<GUICheckboxButton*>(fullscreen)) {
        button->setChecked(game.chosenFullscreen);
        button->toggled.connect(&game, &SolitaireGame2::onFullscreenToggled);
        if (auto* label = dynamic_cast<GUILabel*>(button->findWindow(L"O_Fullscreen_Label")))
            label->setTextId(stateText);
    } else if (auto* box = dynamic_cast<GUICheckbox*>(fullscreen)) {
        if (GUICheckboxButton* boxButton = box->getButton()) {
            boxButton->setChecked(game.chosenFullscreen);
            boxButton->toggled.connect(&game, &SolitaireGame2::onFullscreenToggled);
        }
        if (GUILabel* label = box->getLabel())
            label->setTextId(stateText);
    }
}

// Step 10: the resolution slider runs over the display modes and stands at the mode in use.
// A mode in use that is not listed (-1) is no mode of the list: the slider stands at its start
// without choosing that mode, so the chosen mode stays none. Without any mode there is nothing
// to choose: the slider is disabled.
void initResolutionSlider(SolitaireGame2& game)
{
    auto* slider = findAs<GUISlider>(*game.guiSystem, L"AufloesungSlider");
    if (!slider)
        return;
    const std::size_t count = game.displayModes ? game.displayModes->size() : 0;
    if (count == 0) {
        slider->getOptions().enabled = false;
        return;
    }
    slider->setRange(0.0f, float(count - 1));
    const bool listed = game.currentDisplayMode >= 0 && std::size_t(game.currentDisplayMode) < count;
    if (!listed)
        slider->setValue(0.0f);
    slider->valueChanged.connect(&game, &SolitaireGame2::onResolutionSliderChanged);
    if (!listed) {
        game.showDisplayModeInUse(*slider);
        return;
    }
    slider->setValue(float(game.currentDisplayMode));
    game.onResolutionSliderChanged(*slider, slider->getValue());
}

// Step 11: volumes, card size and style, in percent.
void initPercentSliders(SolitaireGame2& game)
{
    struct Row {
        const wchar_t* name;
        void (SolitaireGame2::*handler)(GUISlider&, const float&);
        float value; // negative: the slider's own value stays
    };
    const MyGlobals* settings = game.myGlobals;
    const Row rows[] = {
        {L"SoundSlider", &SolitaireGame2::onSoundSlider, settings ? settings->getSoundVolume() : -1.0f},
        {L"MusicSlider", &SolitaireGame2::onMusicSlider, settings ? settings->getMusicVolume() : -1.0f},
        {L"ScaleSlider", &SolitaireGame2::onScaleSlider, scaleParam * 100.0f},
        {L"RandomSlider", &SolitaireGame2::onRandomSlider, styleParam * 100.0f},
    };
    for (const Row& row : rows) {
        auto* slider = findAs<GUISlider>(*game.guiSystem, row.name);
        if (!slider)
            continue;
        slider->setRange(0.0f, 100.0f);
        slider->valueChanged.connect(&game, row.handler);
        if (row.value >= 0.0f)
            slider->setValue(row.value);
        (game.*row.handler)(*slider, slider->getValue());
    }
}

// Step 12: each cursor style button shows its pointer's current frame; the player's style is
// applied.
void initCursorStyles(SolitaireGame2& game)
{
    void (SolitaireGame2::*const styles[CURSOR_STYLE_COUNT])(GUIWindow&) = {
        &SolitaireGame2::setCursorStyle0, &SolitaireGame2::setCursorStyle1, &SolitaireGame2::setCursorStyle2,
        &SolitaireGame2::setCursorStyle3};
    for (int i = 0; i < CURSOR_STYLE_COUNT; ++i) {
        const std::wstring number = std::to_wstring(i);
        if (GUIWindow* button = game.guiSystem->findWindow(L"O_Cursor" + number)) {
            const std::size_t entry = std::size_t(CURSOR_POINTER_FIRST + i);
            Texture2DAnimation* pointer = entry < game.cursorAnimations.size() ? game.cursorAnimations[entry] : nullptr;
            if (pointer) {
                const AnimationFrame* frame = pointer->getCurrentFrame();
                GUIDrawOptions& look = button->getDrawOptions();
                look.setTexBackground(frame->texture);
                look.backgroundSourceRect = frame->rect;
                look.useBackgroundSourceRect = true;
            }
            button->clicked.connect(&game, styles[i]);
        }
        connectClicked(game.guiSystem->findWindow(L"O_C" + number), game, styles[i]);
    }
    game.showCursorChoice();
    game.applyCursorMode();
}

// Step 13: the card-set set boxes, the box of the current set on.
void initCardSetSetBoxes(SolitaireGame2& game)
{
    StyleManager* styles = StyleManager::getInstance();
    KartensetSet* current = styles->getKartensetSet();
    const int currentIndex = current ? int(styles->indexOfKartensetSet(current)) : 0;
    for (int i = 0; i < CARD_SET_SET_BOXES; ++i) {
        auto* box = findAs<GUICheckbox>(*game.guiSystem, L"O_CARDSETSET" + std::to_wstring(i));
        GUICheckboxButton* button = box ? box->getButton() : nullptr;
        if (!button)
            continue;
        button->setChecked(currentIndex == i);
        button->toggled.connect(&game, [&game, i](GUICheckboxButton& toggled) { game.onCardSetSetToggled(toggled, i); });
    }
}

// Step 14: the three show-tutorials boxes; the new-profile dialog's always starts on, the
// others show the active profile's switch. Each label names its box's state from the start (a
// box the profile leaves empty must not read "On" as its GUI file has it).
void initTutorialBoxes(SolitaireGame2& game)
{
    for (int i = 0; i < 3; ++i) {
        GUICheckbox* box = findAs<GUICheckbox>(*game.guiSystem, SolitaireGame2::TUTORIAL_BOX_NAMES[i]);
        game.tutorialBoxes[i] = box;
        if (GUICheckboxButton* button = box ? box->getButton() : nullptr)
            button->toggled.connect(&game, &SolitaireGame2::onTutorialCheckbox);
    }
    // Setting them does not reach the slot: that is the player's toggle only.
    game.checkTutorialBoxes(true, 3);
    if (const Profil* active = game.profilManager->getActiveProfil())
        game.checkTutorialBoxes(active->getShowTutorials(), 2);
}

// [SECTION] Table screen

// Step 15: the in-game displays.
void findInGameDisplays(SolitaireGame2& game)
{
    const GUISystem& gui = *game.guiSystem;
    game.pointsLabel = gui.findWindow(L"I_Points");
    game.points2Label = gui.findWindow(L"I_Points2");
    game.timeLabel = gui.findWindow(L"I_Time");
    game.multiplierLabel = gui.findWindow(L"I_Multiplier");
    game.comboLabel = gui.findWindow(L"I_Combo");
    game.itemLabel = gui.findWindow(L"I_Item");
    game.medalTotalLabel = gui.findWindow(L"I_GesMed");
    game.tipButton = findAs<GUIProgressBar>(gui, L"I_TIPP");
    game.pointsAnimation = gui.findWindow(L"I_PointsANI");
    game.comboAnimation = gui.findWindow(L"I_ComboANI");
    game.itemAnimation = gui.findWindow(L"I_ItemANI");
}

// Step 16: the tip button recharges in ten seconds of table time.
void initTipRecharge(SolitaireGame2& game)
{
    Interpolation<float, float>& recharge = game.tipRecharge;
    recharge.reachedEnd.disconnect(&game);
    recharge.changed.disconnect(&game);
    recharge.end = TIP_RECHARGE_END;
    recharge.start = 0.0f;
    recharge.running = true;
    recharge.speed = TIP_RECHARGE_SPEED;
    recharge.reachedEnd.connect(&game, &SolitaireGame2::onTipReady);
    recharge.changed.connect(&game, &SolitaireGame2::onTipProgress);
    recharge.setPosition(0.0f);
    game.onTipProgress(recharge);
}

// Step 18: the god display and one bar per god, "I_GODS_1" to "I_GODS_<count>".
void initGodBars(SolitaireGame2& game)
{
    game.godsWindow = game.guiSystem->findWindow(L"I_GODS");
    const int count = std::max(0, game.myGlobals ? game.myGlobals->getGodCount() : DEFAULT_GOD_COUNT);
    game.godBars.assign(std::size_t(count), nullptr);
    game.godReminderTimers.assign(std::size_t(count), -1.0f);
    for (int i = 0; i < count; ++i) {
        auto* bar = findAs<GUIProgressBar>(*game.guiSystem, L"I_GODS_" + std::to_wstring(i + 1));
        game.godBars[std::size_t(i)] = bar;
        if (!bar)
            continue;
        connectTooltip(bar, L"DEF", game, &SolitaireGame2::onGodTooltip);
        bar->clicked.connect(&game, &SolitaireGame2::onGodClicked);
        bar->finished.connect(&game, &SolitaireGame2::onGodBarFull);
    }
}

// Steps 20 to 23: the banners with their hover zones, and the points tooltip.
void initBanners(SolitaireGame2& game)
{
    const GUISystem& gui = *game.guiSystem;
    game.statisticsBanner = gui.findWindow(L"I_Statistiken");
    game.statisticsTab = gui.findWindow(L"I_Statistiken_TZ");
    if (game.statisticsBanner && game.statisticsTab) {
        game.statisticsBanner->beforeDraw.connect(&game, &SolitaireGame2::drawStatisticsBox);
        game.statisticsTab->marked.connect(&game, &SolitaireGame2::onStatistikTabMarked);
        game.statisticsTab->unmarked.connect(&game, &SolitaireGame2::onStatistikTabUnmarked);
    }
    game.helpBanner = gui.findWindow(L"I_Help");
    game.helpTab = gui.findWindow(L"I_Help_TZ");
    if (game.helpBanner && game.helpTab) {
        game.helpBanner->beforeDraw.connect(&game, &SolitaireGame2::drawHelpBox);
        game.helpBanner->setDrawSignalReach(SolitaireGame2::HELP_BOX_MARGIN + 1.0f);
        game.helpTab->marked.connect(&game, &SolitaireGame2::onHelpTabMarked);
        game.helpTab->unmarked.connect(&game, &SolitaireGame2::onHelpTabUnmarked);
    }
    game.gameNameBanner = gui.findWindow(L"I_GameName");
    if (game.gameNameBanner) {
        game.gameNameBanner->beforeDraw.connect(&game, &SolitaireGame2::drawGameNameBox);
        game.gameNameBanner->setDrawSignalReach(SolitaireGame2::GAME_NAME_BOX_MARGIN + 1.0f);
    }
    connectTooltip(gui.findWindow(L"I_Points"), L"DEF", game, &SolitaireGame2::onPointsTooltip);
}

// Step 24: the result labels of a campaign level and the medal stars beside them.
void initResultWindows(SolitaireGame2& game)
{
    const wchar_t* const results[5] = {L"I_ABSCHLUSS_NIX", L"I_ABSCHLUSS_BRONZE", L"I_ABSCHLUSS_SILBER",
                                       L"I_ABSCHLUSS_GOLD", L"I_ABSCHLUSS_PERFEKT"};
    const wchar_t* const stars[4] = {L"I_BRONZE_STERN", L"I_SILBER_STERN", L"I_GOLD_STERN", L"I_PERFEKT_STERN"};
    for (int i = 0; i < 5; ++i)
        game.resultWindows[i] = game.guiSystem->findWindow(results[i]);
    game.nixResultState = 0;
    for (int i = 0; i < 4; ++i) {
        game.medalStars[i] = game.guiSystem->findWindow(stars[i]);
        if (game.medalStars[i])
            game.medalStars[i]->beforeDraw.connect(&game, &SolitaireGame2::drawMedalStar);
    }
    game.starAnimation = TextureAnimationLibrary::getInstance()->getAnimation(L"I_ABSCHLUSS_STERN");
}

// [SECTION] Campaign map

// Step 26: one list of level buttons per chapter of the campaign, in the order of the
// catalogue's chapters, each list in the order of the level numbers.
void initChapterLevels(SolitaireGame2& game)
{
    game.campaignLevelWindows.clear();
    const SolCategorie* campaign = game.solitaireManager->getCategorie(L"KAMPAGNE");
    if (!campaign)
        return;
    for (std::size_t chapter = 0; chapter < campaign->getGames().size(); ++chapter) {
        const std::wstring include = L"LA_KAP_" + std::to_wstring(chapter) + L"_LEVEL_";
        game.campaignLevelWindows.push_back(findSortedWindows(*game.guiSystem, include, L"_LABEL"));
        for (GUIWindow* level : game.campaignLevelWindows.back()) {
            level->clicked.connect(&game, &SolitaireGame2::onLevelClicked);
            level->marked.connect(&game, &SolitaireGame2::onLevelMarked);
            level->unmarked.connect(&game, &SolitaireGame2::onLevelUnmarked);
            connectTooltip(level, L"LEVEL_TOOLTIP", game, &SolitaireGame2::onLevelTooltip);
            level->beforeDraw.connect(&game, &SolitaireGame2::drawLevelButton);
        }
    }
}

// Step 27: the buildings, one per chapter in the order of their numbers, with their flags.
// Every per-building list gets one entry per building: the pulse records (idle), the unlock
// goals (none yet).
void initBuildings(SolitaireGame2& game)
{
    game.buildings = findSortedWindows(*game.guiSystem, L"BUILDING_", L"");
    game.buildingPulses.assign(game.buildings.size(), SolitaireGame2::BuildingPulse());
    game.buildingUnlockGoals.assign(game.buildings.size(), nullptr);
    game.buildingFlags.clear();
    for (std::size_t i = 0; i < game.buildings.size(); ++i) {
        GUIWindow* building = game.buildings[i];
        GUIWindow* flag = building->findWindow(L"LA_FLAGGE");
        // The first building without a flag keeps the null key.
        game.buildingFlags.emplace(flag, int(i));
        for (GUIWindow* window : {building, flag}) {
            if (!window)
                continue;
            window->marked.connect(&game, &SolitaireGame2::onBuildingMarked);
            connectTooltip(window, L"KAPITEL_TOOLTIP", game, &SolitaireGame2::onBuildingTooltip);
        }
    }
}

// Step 29: the map's animated objects, in the GUI's order, each with its animation.
void initMapObjects(SolitaireGame2& game)
{
    game.mapObjects.clear();
    game.mapAnimations.clear();
    game.guiSystem->findWindows(game.mapObjects, GUIWindowFilter(L"LA_ANI_OBJ_", L"_LABEL"));
    for (GUIWindow* object : game.mapObjects)
        game.mapAnimations.push_back(TextureAnimationLibrary::getInstance()->getAnimation(object->getName()));
}

// Steps 25 to 30: the campaign map's frame and panels, levels, buildings, info label,
// particle layer, story picture, animated objects and the frame around the centre area.
void initCampaignMap(SolitaireGame2& game)
{
    const GUISystem& gui = *game.guiSystem;
    game.mapFrame = gui.findWindow(L"LA_AuswahlFrame");
    connectContentDrawn(game.mapFrame, game, &SolitaireGame2::animateMapObjects);
    game.levelPanel = gui.findWindow(L"LA_LEVELAUSWAHL");
    game.levelPanelScore = gui.findWindow(L"LA_LEVELAUSWAHL_SCORE");
    initChapterLevels(game);
    initBuildings(game);
    game.mapInfoLabel = findAs<GUILabel>(gui, L"LA_INFO");
    connectContentDrawn(gui.findWindow(L"LA_PARTIKEL_EBENE"), game, &SolitaireGame2::drawMapParticles);
    game.storyPicture = gui.findWindow(L"T_STORY_BILD");
    connectContentDrawn(game.storyPicture, game, &SolitaireGame2::drawStoryImage);
    initMapObjects(game);
    game.borderCentre = gui.findWindow(L"R_RANDCENTER");
    game.borderMenu = gui.findWindow(L"R_RANDMENU");
    connectContentDrawn(game.borderMenu, game, &SolitaireGame2::drawBorderFrame);
}

// [SECTION] Shop, achievements and option labels

// Step 31: the shop's joker and wildcard with their buttons and labels.
void initShop(SolitaireGame2& game)
{
    const GUISystem& gui = *game.guiSystem;
    game.shopWildcard = gui.findWindow(L"S_WILDCARD");
    game.shopWildcardNext = gui.findWindow(L"S_WILDCARD_NEXT");
    game.shopWildcardPrev = gui.findWindow(L"S_WILDCARD_PREV");
    game.shopJoker = gui.findWindow(L"S_JOKER");
    game.shopMoney = gui.findWindow(L"S_MONEY");
    game.shopPriceJoker = gui.findWindow(L"S_PRICE_JOKER");
    game.shopPriceWildcard = gui.findWindow(L"S_PRICE_WILDCARD");
    connectContentDrawn(game.shopWildcard, game, &SolitaireGame2::drawWildcard);
    connectContentDrawn(game.shopJoker, game, &SolitaireGame2::drawJokerCard);
    connectClicked(game.shopWildcardNext, game, &SolitaireGame2::nextWildcardChoice);
    connectClicked(game.shopWildcardPrev, game, &SolitaireGame2::previousWildcardChoice);
    connectClicked(game.shopWildcard, game, &SolitaireGame2::onBuyWildcard);
    connectClicked(game.shopJoker, game, &SolitaireGame2::onBuyJoker);
    // The money and price labels get their numbers before they draw.
    for (GUIWindow* label : {game.shopMoney, game.shopPriceJoker, game.shopPriceWildcard})
        if (label)
            label->beforeDraw.connect(&game, &SolitaireGame2::fillShopLabel);
}

// Step 32: every achievement's new medal is announced to the popup; the play-time achievement
// and the popup's windows.
void initAchievements(SolitaireGame2& game)
{
    for (Achivement* achivement : game.achivementManager->getAchivements()) {
        achivement->medalChanged.disconnect(&game);
        achivement->medalChanged.connect(&game, &SolitaireGame2::onAchivementMedalChanged);
    }
    game.timeAchivement = game.achivementManager->findAchivement(L"AC_TIME");
    game.achivementPopup = game.guiSystem->findWindow(L"SOLITAIRE_ACHIVEMENT");
    game.achivementParticleWindow = game.guiSystem->findWindow(L"SOLITAIRE_ACHIVEMENT_PARTIKEL");
}

// Steps 33 and 34: the labels of the tooltip type and the particle amount follow the style
// manager's settings from now on.
void initOptionLabels(SolitaireGame2& game)
{
    StyleManager* styles = StyleManager::getInstance();
    game.tooltipTypeLabel = findAs<GUILabel>(*game.guiSystem, L"O_TOOLTIPTYPE");
    styles->tooltipTypeChanged.disconnect(&game);
    game.onTooltipTypeChanged(styles->getTooltipType());
    styles->tooltipTypeChanged.connect(&game, &SolitaireGame2::onTooltipTypeChanged);
    game.partikelAmountLabel = findAs<GUILabel>(*game.guiSystem, L"O_PARTIKELSPWANMULT");
    styles->partikelSpawnMultChanged.disconnect(&game);
    game.showPartikelAmount(styles->getPartikelSpawnMult());
    styles->partikelSpawnMultChanged.connect(&game, &SolitaireGame2::showPartikelAmount);
}

} // namespace

// [SECTION] initGui and the help banner

void SolitaireGame2::initGui()
{
    connectAllClicks(*this);
    cardTooltipWindow = guiSystem->findWindow(L"TMPWINDOW");
    connectTooltip(cardTooltipWindow, L"KARTEN_TOOLTIP", *this, &SolitaireGame2::onCardTooltipRequested);
    connectOptionPreviews(*this);
    connectFreeGamePreview(*this);
    renderer->setWindows(guiSystem->findWindow(L"I_DRAW"), guiSystem->findWindow(L"I_RenderWindow"));
    renderer->setOverlayWindow(guiSystem->findWindow(L"I_RenderWindowOverlay"));
    initFullscreenControls(*this);
    initResolutionSlider(*this);
    initPercentSliders(*this);
    initCursorStyles(*this);
    initCardSetSetBoxes(*this);
    initTutorialBoxes(*this);
    findInGameDisplays(*this);
    initTipRecharge(*this);
    arrowAnimation = TextureAnimationLibrary::getInstance()->getAnimation(L"T_PFEIL_ANI");
    initGodBars(*this);
    endGameWindow = guiSystem->findWindow(L"I_END_GAME");
    initBanners(*this);
    initResultWindows(*this);
    initCampaignMap(*this);
    initShop(*this);
    initAchievements(*this);
    initOptionLabels(*this);
}

void SolitaireGame2::centerHelpBanner()
{
    if (!helpBanner)
        return;
    helpBanner->blendToGoal(L"CENTER", 1.0);
    helpBannerValue = 1.0f;
    helpBannerTarget = 1.0f;
}

} // namespace Solitaire
