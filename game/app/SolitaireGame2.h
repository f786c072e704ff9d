#pragma once
// Solitaire::SolitaireGame2: the game application object, the one object that turns the engine
// into the game.
//
// The program's entry builds it on its stack once the engine is initialised and destroys it
// when the main loop has returned. Its constructor connects it to the engine, the card
// manager and the other managers and loads every file of the game behind the loading screen,
// handling the window's messages between the steps; a close request then stops loading. Its
// destructor saves the profiles (only after a complete load) and the player's style choice.
// Everything the player sees afterwards comes from the three loop operations (`update`,
// `render`, `tick`) and from the slots connected here; the screens' handlers are methods of
// this object spread over the files SolitaireGame2*.cpp, one a screen. The members are read
// and written directly by those files.
//
// [SECTION] Names the screens share
// [SECTION] Construction, loading and the loop
// [SECTION] Frame render, cursor, keys and screenshots
// [SECTION] Table input
// [SECTION] Slots and operations of the screens
// [SECTION] Members

#include "engine/core/Interpolation.h"
#include "engine/core/PictureRecord.h"
#include "engine/core/Signals.h"
#include "engine/devices/D3DTypes.h"
#include "engine/devices/InputStates.h"
#include "game/app/HighscoreSelection.h"
#include "game/progress/Profil.h"
#include "platform/AtomicFile.h"
#include "platform/D3DXMath.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {
class ConsoleOverlay;
class WorldView;
class D3DInterface;
class GUIAnimationsGoal;
class GUICheckbox;
class GUICheckboxButton;
class GUILabel;
class GUIMenuLinkN;
class GUIMenuManagerN;
class GUIMenuN;
class GUIProgressBar;
class GUISlider;
class GUISystem;
class GUITooltipParam;
class GUIWindow;
class LanthornEngine;
class Texture2D;
class Texture2DAnimation;
class TutorialManager;
class XMLNode;
struct TextureSizeLimits;
} // namespace Lanthorn

namespace Solitaire {

class Achivement;
class HighscoreEintrag;
// The card manager's click modes (game/table/Kartenmanager.h), an achievement's medal
// (game/progress/AchivementManager.h) and where tooltips show (game/table/StyleManager.h).
enum ClickMode : std::int32_t;
enum AchivementMedal : int;
enum TooltipType : int;
class AchivementManager;
class Karte;
class Kartenmanager;
class KartenObjekt;
class Kartenstapel;
class MyGlobals;
class PartikelManager;
class Profil;
class ProfilManager;
class SolPartikel;
class SolTutorialManager;
class SolitaireCamera;
class SolitaireManager;
class SolitaireRenderer;
class StoryManager;
class StoryPart;
struct StoryStartEndParam;

// The number of mouse-cursor animations, and the index of each in the cursor list (the names
// in "data\menu\mouse.ani" are listed by `cursorAnimationName`).
constexpr int CURSOR_ANIMATION_COUNT = 17;
constexpr int CURSOR_SCROLL_FIRST = 0;  // "PFEIL_LT" .. "PFEIL_RB": column + 3 x row
constexpr int CURSOR_SCROLL_CENTRE = 4; // "PFEIL_CC"
constexpr int CURSOR_POINTER_FIRST = 9; // "MOUSE_CURSOR1" .. "MOUSE_CURSOR4"
constexpr int CURSOR_GOD_FIRST = 13;    // "MOUSE_GOD0" .. "MOUSE_GOD3"

// The cursor style that shows the system arrow instead of a drawn pointer.
constexpr int CURSOR_STYLE_SYSTEM = 3;

// The animation name of a cursor-list index (0 to 16); empty outside.
const wchar_t* cursorAnimationName(int index);

// The cursor-list index of the scroll arrow for a camera state word (bit 0 scrolls left, bit 1
// up, bit 2 right, bit 3 down); -1 for 0, when the camera does not scroll.
int scrollArrowIndex(int cameraState);

// The cursor-list index of the god cursor drawn for a card-manager click mode, -1 for none.
int godCursorIndex(int clickMode);

// The path of the next screenshot in `folder` (a UTF-8 OS path): "Screenshot_<n>.png" with the
// smallest n at or above `counter` whose file does not exist yet; `counter` is moved past it.
std::string nextScreenshotPath(const std::string& folder, int& counter);

// [SECTION] In-game displays: the goal a label aims for

// What a combo or extra-card label of the table screen shows: the goal its medal window takes
// ("NIX", "BRONZE", "SILBER" while a goal is still ahead, "GOLD" once all are reached, "WEG"
// when the variant sets none), the number it shows as the target, and whether its text key
// gets "_GOAL" (while a goal is ahead).
struct HudGoal {
    const wchar_t* goal;
    unsigned target;
    bool suffixed;
};
// The goal for `reached` against the variant's goals (slot 0 gold, 1 silver, 2 bronze) when
// `used`; once every goal is reached, or without goals, the target is `otherwise`.
HudGoal chooseHudGoal(const unsigned& reached, const unsigned goals[3], const bool& used, const unsigned& otherwise);

// [SECTION] Names the screens share

// The goals that show and hide a window.
inline constexpr const wchar_t* GOAL_SHOWN = L"AN";
inline constexpr const wchar_t* GOAL_HIDDEN = L"AUS";

// The table's menu and the menu of a lost game.
inline constexpr const wchar_t* MENU_INGAME = L"INGAMEMENU";
inline constexpr const wchar_t* MENU_GAME_LOST = L"GAME_LOST_MENU";

// The blend speed that makes a menu blend at its own speed.
inline constexpr double MENU_OWN_SPEED = -1.0;

// A scroll position far past any content: a scroll panel clamps it to its end.
inline const D3DXVECTOR2 SCROLL_TO_END(100000.0f, 100000.0f);

// The game application object (see the file comment).
class SolitaireGame2 : public Lanthorn::has_slots {
public:
    // [SECTION] Construction, loading and the loop

    // Builds the members, connects the signals and loads everything (SolitaireGame2.cpp). The
    // engine must be initialised; the object must outlive the main loop.
    SolitaireGame2();
    // Saves the profiles (after a complete load) and the style choice, releases the windows it
    // holds and pauses the music.
    ~SolitaireGame2() override;
    SolitaireGame2(const SolitaireGame2&) = delete;
    SolitaireGame2& operator=(const SolitaireGame2&) = delete;

    // One update of the game: GUI, menus, tutorials, the table in fixed steps, banners and
    // counters (SolitaireGame2Update.cpp). Called by the engine's update signal.
    virtual void update();
    // One frame: table, GUI, pause overlay and cursor. Called by the engine's render signal.
    virtual void render();
    // Polls the input devices. Called by the engine's tick signal.
    virtual void tick();

    // Shows the progress on the loading screen, handles the waiting window messages and, with
    // `draw`, draws one loading frame. False when the window was closed: the engine is then
    // asked to quit with exit code 0. True at once, doing nothing, without a loading screen.
    bool loadingStep(const float& progress, const bool& draw);

    // Starts the tip button's recharge again (SolitaireGame2Update.cpp).
    void resetTipRecharge();

    // [SECTION] Frame render, cursor, keys and screenshots (SolitaireGame2Render.cpp)

    // One loading-screen frame: the splash window alone with its border bands around it. Only
    // the first one, and one after a window message that may have spoilt the window's picture,
    // is drawn whole; later ones draw the progress bar alone, and nothing when it shows the
    // same progress as the frame before.
    void renderLoadingScreen();
    // Draws that frame into the back buffer without showing it; with `area`, every clear and
    // draw is held to it. False (nothing drawn) without the loading screen's splash window or
    // a device.
    bool drawLoadingFrame(const RECT* area = nullptr);
    // Shows the system arrow for cursor style 3, else hides it so the drawn pointer shows.
    void applyCursorMode();
    // Slot on the keyboard's key signal: a pending menu refresh, F7 saves a screenshot, every
    // key dismisses a banner.
    void onKey(Lanthorn::KeyState& keys, const unsigned char& key);
    // Saves the back buffer as the next "Screenshot_<n>.png" of the user data folder's
    // "Screenshots" folder; false when that failed, which the player is told (the next
    // screenshot then takes the same number).
    bool saveScreenshot();

    // [SECTION] Table input (SolitaireGame2Input.cpp)

    void onMouseButtonDown(Lanthorn::MouseState& mouse, const Lanthorn::LanthornMouseButton& button);
    void onMouseButtonUp(Lanthorn::MouseState& mouse, const Lanthorn::LanthornMouseButton& button);
    void onMouseAxis(Lanthorn::MouseState& mouse, const Lanthorn::LanthornAchse& axis);
    // The pointer leaving the window (or moving over its frame) unmarks the GUI's window, so
    // that no button stays lit and no tooltip stays where the pointer was.
    void onWindowMessage(HWND& window, UINT& message, WPARAM& wParam, LPARAM& lParam);
    // Unmarks the GUI's marked window (its light and tooltip go) until the pointer moves again.
    void unmarkPointerWindow();
    void onMouseDoubleClick(Lanthorn::MouseState& mouse, const Lanthorn::LanthornMouseButton& button);

    // [SECTION] Slots and operations of the screens
    // Each lives in the file of its screen.

    // Card tooltip (SolitaireGame2Tooltips.cpp).
    void onCardTooltipText(const std::wstring& text, const bool& show);
    // Level end (SolitaireGame2LevelEnd.cpp): judges the finished game, stores what the player
    // kept and earned, lets the cards fly, counts down to the results page and fills it,
    // files the highscore and saves the profiles.
    void onGameEnd(const bool& won, const float& points, const float& time, const unsigned long& stars,
                   const unsigned long& restCards, const float& ratio);
    // God powers (SolitaireGame2Gods.cpp).
    void onCardHome(Karte& card);
    void onClickModeUsed(const ClickMode& mode);
    // Jokers, wildcards and finds (SolitaireGame2Jokers.cpp).
    void onLocksFound(const D3DXVECTOR4& locks);
    void onCombo(const unsigned long& count);
    void onCardAction(KartenObjekt& object, bool success);
    void onJokerFound(Karte& card);
    void onTutorialClosed();
    // Slot of the menus' event "TUT_CLOSE" (Escape over a tutorial strip): the strip ends, as
    // after its last page; a strip waiting behind it shows next.
    void onTutorialCloseKey(Lanthorn::GUIMenuLinkN& link);
    // Menu wiring (SolitaireGame2Menus.cpp).
    void onMenuChanged(Lanthorn::GUIMenuN& menu, Lanthorn::GUIMenuN* previous);
    void showDisplayModeWarning();
    // Player profile screens (SolitaireGame2Profiles.cpp).
    void rebuildProfilePanel();
    void onActiveProfilChanged(Profil* oldProfil, Profil* newProfil);
    // In-game and campaign displays (SolitaireGame2Displays.cpp).
    void refreshCampaignMap();

    // [SECTION] Level end and results page
    // (SolitaireGame2LevelEnd.cpp, SolitaireGame2Results.cpp)

    // Fills the results page for a finished level: the campaign or free-game half, its
    // numbers, the medal banner and the buttons offered, and starts the points counting up.
    // `remember` keeps `result` as the level result; `freeGameButtons` offers the way back, a
    // new deal and the same deal again; the three flags tell which bronze goal a campaign
    // level missed.
    void fillResultsPage(const int& result, const bool& remember, const bool& freeGameButtons,
                         const bool& pointsMissed, const bool& comboMissed, const bool& starsMissed);
    bool levelPassed = false;   // the finished campaign level earned a medal
    bool pointsMissed = false;  // ... it stayed below the bronze points
    bool starsMissed = false;   // ... it found fewer stars than bronze asks
    bool comboMissed = false;   // ... its longest combo stayed below bronze
    // Steps of onGameEnd: the medal of a campaign level that was not cleared (setting the
    // missed-goal flags below bronze); the result stored in the profile's campaign records.
    int judgeLevel(const float& points, const float& time, const unsigned& stars, const unsigned& restCards,
                   const float& ratio);
    void recordCampaignLevel(Profil& profil, const int& result, const unsigned& stars);
    // The campaign's chapter results worked out again from the active profile's records, and
    // the campaign map's level windows showing them (SolitaireGame2Displays.cpp).
    void refreshCampaignResults();
    // The chapter windows take the goals of their results: 0 "AUS", 1 "UNLOCKED", 2 "BRONZE",
    // 3 "SILBER", 4 "GOLD" (SolitaireGame2Displays.cpp).
    void applyChapterStates();
    // The campaign map's chapter windows with the result each shows (none are defined yet).
    std::vector<std::pair<Lanthorn::GUIWindow*, int>> chapterStates;
    // Steps of fillResultsPage: the window's label counts the score up from 0; the star line
    // (its normal or its missed label) shows the stars found and offered beside the card
    // set's star picture, or all three go when the level offers no stars; a window shows the
    // card set's star picture.
    void startCountingUp(Lanthorn::GUIWindow* window);
    // The label shows the parts the score is made of: the points the game started with, those
    // won and lost in play and the time's deduction, which add up to the score shown.
    void showScoreParts(Lanthorn::GUIWindow* label);
    void showStarsFound(Lanthorn::GUIWindow* label, Lanthorn::GUIWindow* missedLabel, Lanthorn::GUIWindow* picture,
                        const bool& missed);
    void showStarPicture(Lanthorn::GUIWindow* window);

    // [SECTION] GUI initialisation and the windows' draw hooks

    // Binds the game to the loaded GUI once, while loading (SolitaireGame2GuiInit.cpp): finds
    // the windows the screens use and keeps them in the members below, gives the options'
    // widgets their values from the settings, connects the widgets' signals to the screens'
    // handlers and builds the campaign map's lists. A window that is missing, or not of the
    // class a step needs, only leaves that step undone.
    void initGui();
    // Brings the in-game help banner back to its centre and holds it there.
    void centerHelpBanner();

    // Draw hooks on the windows' beforeDraw signals (SolitaireGame2Hooks.cpp): a medal star
    // shows the star animation's frame; the game-name, help and statistics banners get a
    // framed box behind their text (the statistics banner its counters first); a campaign
    // level blinks while it is the highlighted one.
    void drawMedalStar(Lanthorn::GUIWindow& window, bool& drawSelf, bool& drawChildren, bool& spare);
    void drawGameNameBox(Lanthorn::GUIWindow& window, bool& drawSelf, bool& drawChildren, bool& spare);
    void drawHelpBox(Lanthorn::GUIWindow& window, bool& drawSelf, bool& drawChildren, bool& spare);
    void drawStatisticsBox(Lanthorn::GUIWindow& window, bool& drawSelf, bool& drawChildren, bool& spare);
    void drawLevelButton(Lanthorn::GUIWindow& window, bool& drawSelf, bool& drawChildren, bool& spare);
    // The free-game preview: the player's background fills the window under the variant's picture.
    void drawFreeGameBackground(Lanthorn::GUIWindow& window, bool& drawSelf, bool& drawChildren, bool& spare);
    // Draw hooks on the windows' content-drawn signals; each does nothing when its window did
    // not draw itself. The option previews of the background, the card set and the card back
    // (with a soft shadow), the campaign map's animated objects and particles, the frame
    // around the centre area, the shop's joker and wildcard, the running story part.
    void drawBackgroundPreview(Lanthorn::GUIWindow& window, const bool& drawn);
    void drawCardsetPreview(Lanthorn::GUIWindow& window, const bool& drawn);
    void drawCardBackPreview(Lanthorn::GUIWindow& window, const bool& drawn);
    void animateMapObjects(Lanthorn::GUIWindow& window, const bool& drawn);
    void drawMapParticles(Lanthorn::GUIWindow& window, const bool& drawn);
    void drawBorderFrame(Lanthorn::GUIWindow& window, const bool& drawn);
    void drawJokerCard(Lanthorn::GUIWindow& window, const bool& drawn);
    void drawWildcard(Lanthorn::GUIWindow& window, const bool& drawn);
    void drawStoryImage(Lanthorn::GUIWindow& window, const bool& drawn); // StandInStory.cpp
    // The cursor style buttons: the player's cursor style becomes 0, 1, 2 or 3 (the system
    // arrow) and is applied.
    void setCursorStyle0(Lanthorn::GUIWindow& window);
    void setCursorStyle1(Lanthorn::GUIWindow& window);
    void setCursorStyle2(Lanthorn::GUIWindow& window);
    void setCursorStyle3(Lanthorn::GUIWindow& window);
    void setCursorStyle(int style);
    // A profile entry of the profile panel: the profile it stands for becomes the active one.
    void onProfileEntryClicked(Lanthorn::GUIWindow& window);
    // The GUI marked another window: a button that takes the mouse plays "OverButton".
    void onMarkedWindowChanged(Lanthorn::GUIWindow* window);
    // A table position for a tutorial arrow becomes the screen position where it shows.
    void onTablePositionRequest(D3DXVECTOR2& position);
    // A tutorial box being placed: while the table screen is up, its piles and cards are
    // places the box should rather not cover.
    void onTutorialKeepClear(std::vector<Lanthorn::RectF>& places);
    // The card manager's finds: each shows its tutorial strip (an extra card also counts as a
    // star of the running campaign level); `requestCardUnlockedStrip` asks for the strips of
    // the unlocked cards in turn, through `request`, until one is shown or queued.
    void onExtraCardFound(Karte& card, unsigned long found, unsigned long stars);
    void onWildcardFound(Karte& card);
    void onCardsUnlocked(const D3DXVECTOR4& unlocked);
    static void requestCardUnlockedStrip(const D3DXVECTOR4& unlocked,
                                         const std::function<bool(const std::wstring&)>& request);
    // The variant's special pile: in a campaign level the goal window that ends the level
    // shows while the pile is missing or empty and goes when it is filled.
    void onSpecialStapelMissing();
    void onSpecialStapelEmptied(Kartenstapel& pile);
    void onSpecialStapelFilled(Kartenstapel& pile);
    // The window was activated or deactivated: the frame update pauses meanwhile, and the
    // clock forgets the time spent inactive.
    void onActivated(const bool& active);
    // The tip recharge: the tip button follows its progress, sparkles once full and is enabled.
    void onTipProgress(Lanthorn::Interpolation<float, float>& recharge);
    void onTipReady(Lanthorn::Interpolation<float, float>& recharge);
    // Sends the achievement popup away and ends its sparkles.
    void hideAchievementPopup();

    // The campaign level window that blinks, and the campaign map's animated objects with,
    // per object, its animation of the same name (null when there is none); the buildings'
    // flags with each one's building index; the achievement popup's sparkles (referenced).
    Lanthorn::GUIWindow* highlightedLevel = nullptr;
    std::vector<Lanthorn::GUIWindow*> mapObjects;
    std::map<Lanthorn::GUIWindow*, int> buildingFlags;
    SolPartikel* achivementPopupPartikel = nullptr;

    // [SECTION] Slots the GUI initialisation connects

    // Tooltips and info tabs (SolitaireGame2Tooltips.cpp).
    void onCardTooltipRequested(Lanthorn::GUIWindow& window, Lanthorn::GUITooltipParam& tooltip, std::wstring& text);
    void onPointsTooltip(Lanthorn::GUIWindow& window, Lanthorn::GUITooltipParam& tooltip, std::wstring& text);
    void onHelpTabMarked(Lanthorn::GUIWindow& window);
    void onHelpTabUnmarked(Lanthorn::GUIWindow& window);
    void onStatistikTabMarked(Lanthorn::GUIWindow& window);
    void onStatistikTabUnmarked(Lanthorn::GUIWindow& window);
    void onTooltipTypeChanged(TooltipType type);
    // Option cycling and small option slots (SolitaireGame2OptionCycling.cpp): the arrows of
    // the background, the card-set set and the card back step round their lists; a card-set
    // set box that goes on picks its set; the resolution slider chooses a display mode (the
    // player's move marks the display controls moved) and names it in its label.
    void nextCardSetSet(Lanthorn::GUIWindow& window);
    void previousCardSetSet(Lanthorn::GUIWindow& window);
    void nextCardBack(Lanthorn::GUIWindow& window);
    void previousCardBack(Lanthorn::GUIWindow& window);
    void nextBackground(Lanthorn::GUIWindow& window);
    void previousBackground(Lanthorn::GUIWindow& window);
    void onResolutionSliderChanged(Lanthorn::GUISlider& slider, const float& value);
    void onCardSetSetToggled(Lanthorn::GUICheckboxButton& button, int index);
    void nextWildcardChoice(Lanthorn::GUIWindow& window);
    void previousWildcardChoice(Lanthorn::GUIWindow& window);
    // The card-set set box of the current set goes on (the others off with it).
    void showCardSetSetChoice();
    // The resolution slider stands at the mode in use (its first position for a mode the
    // device does not list) and its label names that mode, without choosing anything.
    void showDisplayModeInUse(Lanthorn::GUISlider& slider);
    // God powers (SolitaireGame2Gods.cpp).
    void onGodTooltip(Lanthorn::GUIWindow& window, Lanthorn::GUITooltipParam& tooltip, std::wstring& text);
    void onGodClicked(Lanthorn::GUIWindow& window);
    void onGodBarFull(Lanthorn::GUIProgressBar& bar);
    // God powers and the shop (SolitaireGame2Gods.cpp, SolitaireGame2Jokers.cpp): the
    // bar of a god (null without one) and whether the active profile holds the god; buying a
    // joker or the chosen wildcard; the shop's labels filled with the spendable points and the
    // prices before they draw; a tutorial strip shown where a card lies on the screen; the
    // strips "<prefix>0" to "<prefix>3" asked for through `request`, for each kind whose
    // component is not 0 in turn, until one is shown or queued.
    Lanthorn::GUIProgressBar* godBar(int god) const;
    bool hasGod(int god) const;
    void buyCard(const bool& joker);
    void fillShopLabel(Lanthorn::GUIWindow& window, bool& drawSelf, bool& drawChildren, bool& spare);
    void showStripAtCard(const wchar_t* strip, Karte& card);
    static void requestStripPerKind(const std::wstring& prefix, const D3DXVECTOR4& kinds,
                                    const std::function<bool(const std::wstring&)>& request);
    // Campaign map (SolitaireGame2CampaignMap.cpp): a level button's click starts its level
    // (never a level the active profile holds as locked); hovering it prepares the level's
    // tooltip and names it in "LA_INFO", leaving it names the started chapter alone; hovering
    // a building or its flag prepares the chapter's tooltip; the tooltips ask for the texts.
    void onLevelClicked(Lanthorn::GUIWindow& window);
    void onLevelMarked(Lanthorn::GUIWindow& window);
    void onLevelUnmarked(Lanthorn::GUIWindow& window);
    void onLevelTooltip(Lanthorn::GUIWindow& window, Lanthorn::GUITooltipParam& tooltip, std::wstring& text);
    void onBuildingMarked(Lanthorn::GUIWindow& window);
    void onBuildingTooltip(Lanthorn::GUIWindow& window, Lanthorn::GUITooltipParam& tooltip, std::wstring& text);
    // Chooses the level button that blinks: the first level of the first open chapter whose
    // record is open and not yet passed (result 1); it stands still for two seconds of game
    // time first. None when every open level is passed. Called when the map opens.
    void markNextCampaignLevel();
    // The (chapter, level) a level button stands for: its row and its place in the row; false
    // and (-1, -1) for a window of no row.
    bool findCampaignLevel(const Lanthorn::GUIWindow& window, int& chapter, int& level) const;
    // Whether the active profile holds the level as open (a record with a result above 0).
    bool isCampaignLevelOpen(const int& chapter, const int& level) const;
    // The texts of the level and chapter tooltips, empty when a record, the catalogue entry or
    // a text is missing (a level without a points goal has none either).
    std::wstring prepareLevelTooltip(const int& chapter, const int& level);
    std::wstring prepareChapterTooltip(const int& chapter);
    std::wstring levelTooltipText;   // handed to "LEVEL_TOOLTIP" when it asks
    std::wstring chapterTooltipText; // handed to "KAPITEL_TOOLTIP" when it asks
    // The shop (SolitaireGame2Jokers.cpp).
    void onBuyWildcard(Lanthorn::GUIWindow& window);
    void onBuyJoker(Lanthorn::GUIWindow& window);
    // Achievement popup (SolitaireGame2Achievements.cpp): an achievement's new medal joins the
    // popup queue.
    void onAchivementMedalChanged(Achivement& achivement, const AchivementMedal& medal);
    // Campaign displays (SolitaireGame2Displays.cpp): the star bars of the chapter being played
    // and the medal marks on them.
    void refreshChapterProgress();

    // [SECTION] Button dispatcher and its helpers

    // Main button dispatcher (SolitaireGame2Buttons.cpp): slot on every window's `clicked`.
    // Lets the running lesson, story part and tutorial strip see the click first, exports a
    // wallpaper, then carries out what the clicked window's NAME (or, for the tooltip-type and
    // particle-amount labels, the window itself) stands for: starting games, undo, saving,
    // hints, leaving screens, resetting statistics, options, quitting.
    void onWindowClicked(Lanthorn::GUIWindow& window);

    // Options screen and settings reactions (SolitaireGame2Options.cpp); the GUI
    // initialisation connects the widget slots and calls the slider slots once.
    // Volume, card size and style sliders (0 to 100): each stores its setting and shows the
    // value in percent in its label.
    void onSoundSlider(Lanthorn::GUISlider& slider, const float& percent);
    void onMusicSlider(Lanthorn::GUISlider& slider, const float& percent);
    void onScaleSlider(Lanthorn::GUISlider& slider, const float& percent);
    void onRandomSlider(Lanthorn::GUISlider& slider, const float& percent);
    // The full-screen slider (above 0.5 is on) and check button choose full screen for when
    // the options are left, and say "on" or "off" in their label.
    void onFullscreenSlider(Lanthorn::GUISlider& slider, const float& value);
    void onFullscreenToggled(Lanthorn::GUICheckboxButton& button);
    // Any of the three show-tutorials boxes: sets the tracked profile's switch (ticking it on
    // the tutorial or help screen shows the "TUTORIALMENU" strip) and brings the other boxes
    // into line.
    void onTutorialCheckbox(Lanthorn::GUICheckboxButton& button);
    // Names the particle amount in "O_PARTIKELSPWANMULT": normal, few or off.
    void showPartikelAmount(float amount);
    // The box under the stored cursor style's picture ("O_C0" .. "O_C3") goes on.
    void showCursorChoice();
    // The device asks the player to confirm a new display mode ("USE_SETTINGS_MENU"), counts
    // the seconds left ("US_LABEL") and reports the answer: a kept mode returns to the screen
    // the options were opened from, a refused or timed-out one brings the full-screen widgets
    // back to the device's real mode and shows the options again.
    void onDisplayModeConfirmRequested();
    void onConfirmSecondsLeft(const float& seconds);
    void onDisplayModeAnswered(const bool& keep);
    // After every device reset and once at the end of loading: the table takes the screen
    // rectangle of its renderer, and the card size and layout follow its height.
    void onResolutionChanged(const unsigned& width, const unsigned& height);
    // A user tutorial strip started: game time stands still until the strips end.
    void onTutorialStarted();
    // The story's music requests: the standard music again, its stop (no effect), a track.
    void onStartStandardMusic();
    void onStopStandardMusic();
    void onStartMusic(const std::wstring& track);

    // Steps the menu history back past the options and their questions ("OPTIONENMENU",
    // "USE_SETTINGS_MENU", "WARNINGMENU") to the screen the options were opened from, stopping
    // at the history's start (SolitaireGame2Options.cpp).
    void stepBackPastOptions();
    // Both display-mode indices become the device's index of the mode it uses (-1 when the
    // device does not list it) (SolitaireGame2Buttons.cpp).
    void adoptDeviceDisplayMode();

    // Help pages and credits (SolitaireGame2Help.cpp): shows a topic's page (topic -1: the
    // credits) and steps a position to the next or previous page.
    void showHelpPage(const int& topic, const int& page);
    void stepHelpPage(int& topic, int& page, const bool& forward);
    // The tutorial screen's two help panels renewed and scrolled as far as they go; the help
    // labels fitted to their text inside their panels (on their rectChanged and textChanged),
    // and the help screen's heading fitted to its text.
    void resetHelpScrolls();
    void fitHelpText(Lanthorn::GUIWindow& label);
    void onHelpTextChanged(Lanthorn::GUILabel& label);
    void fitLabelToText(Lanthorn::GUIWindow& label);
    // Highscore and statistics pages (SolitaireGame2Statistics.cpp): fill the actual variant's
    // highscore and statistics page, and the profile-wide statistics page.
    void fillHighscorePage();
    void fillStatisticsPage();
    // A highscore line's click (its user data is the entry): outside a campaign level the
    // entry becomes the selected one and the entry menu "HIGHSCOREEDITMENU" shows its details.
    void onHighscoreEntryClicked(Lanthorn::GUIWindow& window);
    // A highscore list changed (slot on the catalogue's signal): the selection is forgotten.
    void forgetSelectedHighscore();
    // Achievements page (SolitaireGame2AchievementsPage.cpp): every achievement's medal
    // picture, progress text and tooltip, and the cups with the average progress.
    void fillAchievementsPage();
    // Extras screen (SolitaireGame2Extras.cpp): the "Wallpapers" folder in the user data
    // folder, where saved wallpapers go (made when missing; a folder that cannot be made is
    // logged, and saving into it then fails with the system's reason).
    std::string wallpaperFolder();
    // Saves the profile file; a failed save is told to the player with the file and the
    // reason, in their language. False when it failed.
    bool saveProfiles();
    // Answers a quick save over the table with "GAME_SAVED_MENU": "Game saved", or, with a
    // failure, "Game not saved" with the file and the reason (a message box where the dialog's
    // labels are missing).
    void answerQuickSave(const Platform::WriteError* failure);
    // Player profile screens (SolitaireGame2Profiles.cpp): open, cancel and confirm the
    // new-profile dialog, delete the active profile, leave the profile screen.
    void openNewProfileDialog();
    void cancelNewProfileDialog();
    void createDialogProfil();
    void deleteActiveProfil();
    void leaveProfileScreen();

    // [SECTION] Menu wiring and profile screens (SolitaireGame2Menus.cpp,
    // SolitaireGame2Profiles.cpp)

    // Scroll panels back at their start when their frame reaches a goal: the help panel (only
    // for the frame whose USER_ID is "H_Hilfemenue"), the highscores, the options, the
    // profiles (keeping the active profile's button in view); the tutorial screen's help panels.
    void resetHelpScroll(Lanthorn::GUIWindow& window, Lanthorn::GUIAnimationsGoal& goal);
    void resetHighscoreScroll(Lanthorn::GUIWindow& window, Lanthorn::GUIAnimationsGoal& goal);
    void resetOptionsScroll(Lanthorn::GUIWindow& window, Lanthorn::GUIAnimationsGoal& goal);
    void resetProfileScroll(Lanthorn::GUIWindow& window, Lanthorn::GUIAnimationsGoal& goal);
    void onHelpFrameGoalReached(Lanthorn::GUIWindow& window, Lanthorn::GUIAnimationsGoal& goal);
    // One shot on a revealed campaign building's goalReached: it pulses once and sparkles with
    // the particle template named after it with "_END".
    void onChapterRevealed(Lanthorn::GUIWindow& building, Lanthorn::GUIAnimationsGoal& goal);
    // The name a new profile gets when the player gives none: the "PLAYERNAME" text with the
    // number of profiles + 1 (or "Player<n>"), counted on while a profile has that name.
    std::wstring makeDefaultProfileName();
    // A typed profile name without blanks at either end.
    static std::wstring trimmedProfileName(const std::wstring& typed);
    // Whether a trimmed name may name a profile: not empty, at most MAX_PROFILE_NAME_LENGTH
    // characters, no control character.
    static bool isAcceptableProfileName(const std::wstring& name);
    static constexpr std::size_t MAX_PROFILE_NAME_LENGTH = 24;

    // Steps of onMenuChanged.
    void routeFromTitle();
    void openWallpaperFolder();
    void requestMenuTutorials(const std::wstring& name);
    void runMenuRows(Lanthorn::GUIMenuN& menu, const Lanthorn::GUIMenuN* previous);
    void enterTutorialMenu();
    void enterPauseMenu();
    void enterTable();
    void enterOptions();
    void enterHelp();
    void enterCredits();
    void enterCampaignMap(const Lanthorn::GUIMenuN* previous);
    void connectGoalReached(const wchar_t* window,
                            void (SolitaireGame2::*slot)(Lanthorn::GUIWindow&, Lanthorn::GUIAnimationsGoal&));
    // Steps of the profile screens.
    void styleProfileButtons();
    void focusActiveProfileButton();
    void checkTutorialBoxes(bool checked, int count);
    // Show-tutorials box i as remembered, while the GUI still holds it under its name (null
    // once the screens were loaded anew without it).
    Lanthorn::GUICheckbox* tutorialBox(int i) const;
    void addNewProfil(Profil* profil, bool unlockAll);
    void dropPendingProfil();

    // The button of the active profile in "P_ProfilePanel" (one of profileButtons), or null.
    Lanthorn::GUIWindow* activeProfileButton = nullptr;
    // The very first profile is being created: its dialog cannot be cancelled.
    bool firstProfileMode = false;

    // The player moved a full-screen or display-mode control since the options were last
    // left; only then does leaving them change the display mode.
    bool displayControlMoved = false;
    // Set while the tutorial box slot brings the boxes into line, so that the toggles this
    // causes are ignored.
    bool tutorialBoxReentry = false;

    // [SECTION] Starting a game and the variant's data
    // (SolitaireGame2Start.cpp)

    // Plays the music of the music state: "INGAME" in a game (state 2), else "MENU".
    void playMusic(const bool& restart);
    // Starts the catalogue's actual variant: 0 when it does not start, 1 when the game runs, 2
    // when a story part started instead. `useSeedField` takes the game name the player typed
    // into "FG_SEED"; `story` marks a campaign level; `storyCheck` lets a due story part start
    // in its place.
    int beginGame(const bool& useSeedField, const bool& story, const std::wstring& gameName,
                  const bool& showTutorials, const bool& storyCheck);
    // Starts the campaign level (chapter, level); results as `beginGame`, 0 also when the
    // catalogue has no such level.
    int startCampaignLevel(int chapter, int level, bool storyCheck);
    // Starts the next story part due for the active profile; true when one runs afterwards.
    // A call from inside itself answers false at once.
    bool startPendingStoryPart();
    // Ends the running story part and carries out its end parameters; false only when the
    // level it asks for was refused for a further story part.
    bool finishStoryPart();
    // Slot on the menu manager's menu change, connected after the menu wiring's slot: the
    // first time the title screen is left, starts the free game that the command line's
    // "-START_VARIANT" names (with "-GAME_NAME"), after the menus have been routed.
    void onTitleLeft(Lanthorn::GUIMenuN& menu, Lanthorn::GUIMenuN* previous);
    // Starts the free game "<category>/<game>/<variant>" with that game name as a highscore's
    // game is started again. False, with a log line, when no variant has these names or it
    // does not start; the menus then stay as they are.
    bool startNamedVariant(const std::wstring& names, const std::wstring& name);
    // After loading: with "-WORLD <folder>", reads that 3D world and shows it instead of the
    // title (the world view then updates, draws and takes the keys; the menus rest).
    void startWorldFromCommandLine();
    // Draws the world view's frame with the console over it.
    void drawWorldFrame();
    // Draws the console and saves the screenshot a key asked for; inside a frame's scene.
    void drawConsoleAndScreenshot();
    // The game name "-GAME_NAME_KAPITEL_<chapter>_LEVEL_<level>" pins for a campaign level; empty
    // without that option.
    std::wstring developerLevelGameName(const int& chapter, const int& level) const;
    // The longest game name a start takes from the seed field or the command line: the digits
    // of the largest game number (32 bits).
    static constexpr std::size_t MAX_GAME_NAME_LENGTH = 10;
    // A typed text as a game name: control characters and the characters that mark up the
    // profile file (" < > = |) left out, blanks at both ends trimmed, at most
    // MAX_GAME_NAME_LENGTH characters kept; empty asks for a new deal.
    static std::wstring boundedGameName(const std::wstring& typed);
    // Steps of beginGame.
    std::wstring typedGameName();
    void clearGameNameField();
    bool showStartTutorials(const bool& showTutorials);
    void showLevelName(const bool& story);
    bool showHelpBanner(const bool& tutorialShown);
    bool showGameNameBanner(const bool& tutorialShown);
    void showGodBars();
    // Publishes the side of the table that the campaign's god column covers (tableSideMargin):
    // its right edge past the table's left edge in a campaign level, else nothing.
    void publishTableSideMargin();
    bool titleLeftOnce = false; // the title screen has been left in this run

    // [SECTION] Redraw tracking (SolitaireGame2Redraw.cpp)
    // After each update the main loop asks whether the picture changed since the last frame
    // drawn; a frame the question asked for is drawn again only where the picture changed.

    // Notes into the record everything a frame drawn now would show, in drawing order: the
    // card table with its styles and particles, the GUI with the tutorial pages, the pause
    // overlay, the game's cursor and the developer console.
    void recordPicture(Lanthorn::PictureRecord& record);
    // Slot on the engine's redraw query: sets the flag when the picture changed since the last
    // frame drawn, and keeps the record for that frame.
    void onNeedsRedraw(bool& changed);
    // How much of the screen a frame draws.
    enum class FramePart { WHOLE, PART, NOTHING };
    // Chooses how the frame about to be drawn is drawn: in whole (always when `wholeWanted`),
    // or only in `areas` (whole pixels, row 0 at the top, apart from each other) where the
    // picture changed since the last frame, or not at all when it changed only off the screen.
    // The picture drawn now becomes the one shown.
    FramePart chooseFramePart(const bool& wholeWanted, std::vector<RECT>& areas);
    // How much of the screen the loading frame about to be drawn covers: whole, or only `area`
    // (around the progress bar, in whole pixels), or nothing when the bar shows what it showed.
    FramePart chooseLoadingFramePart(RECT& area);
    // Draws the frame into the back buffer without showing it: the table, the GUI, the pause
    // overlay, the cursor and the console; for a part, every clear and draw is held to `area`.
    void drawFrame(const FramePart& part, const RECT& area);
    // Notes a new deal for the latency log once the card table holds other cards than before.
    void noteDealForLatencyLog();

    Lanthorn::PictureRecord shownPicture;   // what the last frame drawn showed
    Lanthorn::PictureRecord currentPicture; // what the last question recorded
    std::vector<RECT> frameAreas;           // the areas the frame being drawn covers, when a part
    std::vector<Lanthorn::RectF> changedAreas; // where the last question found the picture changed
    bool currentPictureRecorded = false;    // the question recorded it since the last frame
    bool pictureShown = false;              // a frame was drawn, so shownPicture holds it
    const void* dealtCards = nullptr;       // the first card of the table when last looked at

    // [SECTION] Members
    // Read and written directly by the files of the screens; none has an accessor.

    // Services (not owned).
    Lanthorn::LanthornEngine* engine = nullptr;
    Lanthorn::D3DInterface* d3dInterface = nullptr;
    Lanthorn::GUISystem* guiSystem = nullptr;
    Lanthorn::GUIMenuManagerN* menuManager = nullptr;
    Lanthorn::TutorialManager* tutorialManager = nullptr;
    ProfilManager* profilManager = nullptr;
    SolTutorialManager* solTutorialManager = nullptr;
    StoryManager* storyManager = nullptr;
    Kartenmanager* kartenmanager = nullptr;
    PartikelManager* partikelManager = nullptr;
    SolitaireManager* solitaireManager = nullptr;
    AchivementManager* achivementManager = nullptr;
    MyGlobals* myGlobals = nullptr; // the engine's user-settings hook

    // Display modes (the options screen): the device's list, the mode in use and the one
    // chosen (both start as the device's find result, -1 when the mode is not listed), the
    // full-screen flags (set by the GUI initialisation) and whether a change asks the player
    // to confirm it.
    std::vector<D3DDISPLAYMODE>* displayModes = nullptr;
    int currentDisplayMode = -1;
    int chosenDisplayMode = -1;
    bool currentFullscreen = false;
    bool chosenFullscreen = false;
    bool confirmDisplayMode = true;

    // Owned objects. The renderer draws through the camera, so it is declared after it and
    // destroyed first.
    std::unique_ptr<SolitaireCamera> camera;     // speed 2.0, easing exponent 0.5
    std::unique_ptr<SolitaireRenderer> renderer; // draws the table through the camera
    Lanthorn::Interpolation<float, float> resultCounter; // counts result numbers up
    Lanthorn::Interpolation<float, float> tipRecharge;   // the tip button's recharge

    // Loading and screen state.
    Lanthorn::GUIWindow* loadingScreen = nullptr; // "LoadingScreens", referenced
    // What the window shows of the loading screen: whether a loading frame was shown whole
    // and not spoilt since (a window message other than input may have), the bar's progress
    // in it and the screen's size then.
    bool loadingPictureShown = false;
    float loadingProgressShown = -1.0f;
    RECT loadingScreenShown{};
    bool loaded = false;                          // the whole loading sequence ran
    bool decodeAheadWanted = false;               // the table's pictures decode after the next frame
    bool windowActive = true;                     // the window is active; update pauses without
    // The border bands of the loading screen: "R_LEFT", "R_RIGHT", "R_TOP", "R_BOTTOM".
    Lanthorn::Texture2D* borderTextures[4] = {nullptr, nullptr, nullptr, nullptr};
    // The cursor animations by index (entries may be null); they belong to the library.
    std::vector<Lanthorn::Texture2DAnimation*> cursorAnimations;
    std::vector<Lanthorn::GUIWindow*> profileButtons; // one referenced window per profile
    Profil* pendingNewProfil = nullptr;               // referenced while a profile is created
    std::wstring cardTooltipText;
    bool cardTooltipShowing = false;

    // The running game and the campaign position (the game start and the dispatcher).
    std::wstring gameName;             // the deal's game name; empty: a new random deal
    bool levelAbandoned = false;       // the player left the level early
    bool nextLevelUnlocked = false;    // the finished level unlocked a following one
    Profil::Kapitel* campaignChapter = nullptr; // the active profile's record of the running chapter
    Profil::Level* campaignLevel = nullptr;     // ... and of the running level
    int startedChapter = -1, startedLevel = -1; // the campaign level last started
    int nextChapter = -1, nextLevel = -1;       // the level the results page starts next
    StoryStartEndParam* storyPartParams = nullptr; // the running story part's START_END_PARAM
    HighscoreSelection selectedHighscore; // chosen on the highscore page (one reference)

    // Frame state.
    double frameStepAccumulator = 0.0;
    double fixedFrameStep = 1.0 / 60.0;
    int cameraState = 0; // the table camera's scroll bits, read by the cursor drawing
    double secondAccumulator = 0.0;
    double optionsBackgroundTimers[2] = {0.0, 0.0};
    // How far the boxes behind the help and game-name banners reach out of their text.
    static constexpr float HELP_BOX_MARGIN = 20.0f;
    static constexpr float GAME_NAME_BOX_MARGIN = 10.0f;
    float helpBannerValue = 0.0f;
    float helpBannerTarget = 0.0f;
    float gameNameBannerValue = 0.0f;
    float gameNameBannerTarget = 0.0f;
    float resultCountdown = 5.0f;
    float campaignCountdownBase = 5.0f;
    float freeGameCountdownBase = 2.0f;
    bool resultCounting = false;
    bool resultSkip = false;
    int levelResult = 0;
    float achivementPopupDelay = -1.0f;
    std::deque<Achivement*> achivementPopupQueue;
    double levelHighlightTime = 0.0;
    int helpPage = -1;  // names no page
    int helpTopic = -2; // names no topic
    int musicState = 0;
    bool musicRestart = true;
    int wildcardValue = 0;
    int wildcardSuit = 3;
    StoryPart* runningStoryPart = nullptr;
    unsigned storyUpdates = 0; // updates of the running story part, which redraw its window
    bool storyFlag = false; // the running game is a campaign level

    // Windows the GUI initialisation finds (null when missing) and their state.
    Lanthorn::GUIWindow* cardTooltipWindow = nullptr; // "TMPWINDOW"
    Lanthorn::GUIWindow* gameNameBanner = nullptr;    // "I_GameName"
    Lanthorn::GUIWindow* helpBanner = nullptr;        // "I_Help"
    bool helpPending = false;          // the help banner follows the game-name banner
    bool pressedOnTable = false;       // a press reached the card manager
    // The campaign's level windows, one list per chapter (filled by the GUI initialisation).
    std::vector<std::vector<Lanthorn::GUIWindow*>> campaignLevelWindows;

    // [SECTION] Frame update and table input: their windows, animations and timers
    // Found by the GUI initialisation (null or empty when missing); the frame update skips
    // what is missing.
    Lanthorn::GUIProgressBar* tipButton = nullptr;  // "I_TIPP"
    float tipReminderTimer = -1.0f;                 // real seconds to the tip button's next reminder
    std::vector<Lanthorn::GUIProgressBar*> godBars; // "I_GODS_1".."I_GODS_4"
    std::vector<float> godReminderTimers;           // one per god bar, -1 at first
    // The medal windows of a finished campaign level, by medal: "I_ABSCHLUSS_NIX",
    // "I_ABSCHLUSS_BRONZE", "I_ABSCHLUSS_SILBER", "I_ABSCHLUSS_GOLD", "I_ABSCHLUSS_PERFEKT".
    Lanthorn::GUIWindow* resultWindows[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    Lanthorn::GUILabel* countingLabel = nullptr; // the results page's number being counted up
    // The campaign map's buildings with, per building, its pulse (timer below 0: idle) and the
    // goal it takes once unlocked (null until then).
    struct BuildingPulse {
        float timer = -1.0f;
        float period = 0.0f;
        float amplitude = 0.0f;
        float speed = 0.0f;
    };
    std::vector<Lanthorn::GUIWindow*> buildings;
    std::vector<BuildingPulse> buildingPulses;
    std::vector<const Lanthorn::GUIAnimationsGoal*> buildingUnlockGoals;
    std::vector<Lanthorn::Texture2DAnimation*> mapAnimations; // the campaign map's animated objects
    Lanthorn::Texture2DAnimation* arrowAnimation = nullptr;   // "T_PFEIL_ANI"
    Lanthorn::Texture2DAnimation* starAnimation = nullptr;    // "I_ABSCHLUSS_STERN"
    Achivement* timeAchivement = nullptr;                     // "AC_TIME": seconds played
    Lanthorn::GUIWindow* achivementPopup = nullptr;           // "SOLITAIRE_ACHIVEMENT"

    // The other windows the GUI initialisation remembers (null when missing or of another class).
    static constexpr const wchar_t* TUTORIAL_BOX_NAMES[3] = {L"T_HELP_CHECKBOX_1", L"H_HELP_CHECKBOX_2",
                                                             L"NP_HELP_CHECKBOX_3"};
    Lanthorn::GUICheckbox* tutorialBoxes[3] = {nullptr, nullptr, nullptr}; // of TUTORIAL_BOX_NAMES
    Lanthorn::GUIWindow* pointsLabel = nullptr;      // "I_Points"
    Lanthorn::GUIWindow* points2Label = nullptr;     // "I_Points2"
    Lanthorn::GUIWindow* timeLabel = nullptr;        // "I_Time"
    Lanthorn::GUIWindow* multiplierLabel = nullptr;  // "I_Multiplier"
    Lanthorn::GUIWindow* comboLabel = nullptr;       // "I_Combo"
    Lanthorn::GUIWindow* itemLabel = nullptr;        // "I_Item"
    Lanthorn::GUIWindow* medalTotalLabel = nullptr;  // "I_GesMed"
    Lanthorn::GUIWindow* pointsAnimation = nullptr;  // "I_PointsANI"
    Lanthorn::GUIWindow* comboAnimation = nullptr;   // "I_ComboANI"
    Lanthorn::GUIWindow* itemAnimation = nullptr;    // "I_ItemANI"
    Lanthorn::GUIWindow* godsWindow = nullptr;       // "I_GODS"
    Lanthorn::GUIWindow* endGameWindow = nullptr;    // "I_END_GAME"
    Lanthorn::GUIWindow* statisticsBanner = nullptr; // "I_Statistiken"
    Lanthorn::GUIWindow* statisticsTab = nullptr;    // "I_Statistiken_TZ"
    Lanthorn::GUIWindow* helpTab = nullptr;          // "I_Help_TZ"
    // The medal stars beside the result windows: "I_BRONZE_STERN" .. "I_PERFEKT_STERN".
    Lanthorn::GUIWindow* medalStars[4] = {nullptr, nullptr, nullptr, nullptr};
    int nixResultState = 0;                          // "I_ABSCHLUSS_NIX"'s state
    Lanthorn::GUIWindow* mapFrame = nullptr;         // "LA_AuswahlFrame"
    Lanthorn::GUIWindow* levelPanel = nullptr;       // "LA_LEVELAUSWAHL"
    Lanthorn::GUIWindow* levelPanelScore = nullptr;  // "LA_LEVELAUSWAHL_SCORE"
    Lanthorn::GUILabel* mapInfoLabel = nullptr;      // "LA_INFO"
    Lanthorn::GUIWindow* storyPicture = nullptr;     // "T_STORY_BILD"
    Lanthorn::GUIWindow* borderCentre = nullptr;     // "R_RANDCENTER"
    Lanthorn::GUIWindow* borderMenu = nullptr;       // "R_RANDMENU"
    // The shop: "S_WILDCARD", "S_WILDCARD_NEXT", "S_WILDCARD_PREV", "S_JOKER", "S_MONEY",
    // "S_PRICE_JOKER", "S_PRICE_WILDCARD".
    Lanthorn::GUIWindow* shopWildcard = nullptr;
    Lanthorn::GUIWindow* shopWildcardNext = nullptr;
    Lanthorn::GUIWindow* shopWildcardPrev = nullptr;
    Lanthorn::GUIWindow* shopJoker = nullptr;
    Lanthorn::GUIWindow* shopMoney = nullptr;
    Lanthorn::GUIWindow* shopPriceJoker = nullptr;
    Lanthorn::GUIWindow* shopPriceWildcard = nullptr;
    Lanthorn::GUIWindow* achivementParticleWindow = nullptr; // "SOLITAIRE_ACHIVEMENT_PARTIKEL"
    Lanthorn::GUILabel* tooltipTypeLabel = nullptr;    // "O_TOOLTIPTYPE"
    Lanthorn::GUILabel* partikelAmountLabel = nullptr; // "O_PARTIKELSPWANMULT"

    // Steps of the frame update (SolitaireGame2Update.cpp).
    void updateTable(const double& realDelta, const double& gameDelta);
    void advanceTableSteps(const double& stepTime, const double& realDelta);
    void remindFullBars(const float& realDelta);
    void updateOutsideGame(const double& realDelta);
    void countDownToResults(const float& realDelta);
    void countUpResultNumber(const float& realDelta);
    void followCardTooltip();
    void advanceAnimations(const float& realDelta);
    void pulseBuildings(const float& realDelta);
    void checkNewProfileName();
    void updateOptionsPreview(const double& realDelta);
    void serveAchivementPopups(const float& realDelta);
    // Helpers of the mouse slots and the frame update (SolitaireGame2Input.cpp): whether the
    // menu of that name exists and is active; whether the GUI holds the mouse (a window that
    // takes input is under it, the card tooltip aside); the mouse in the table's coordinates;
    // a banner's dismissal; the banners a press dismisses (true when
    // the press went to them).
    bool isMenuActive(const wchar_t* name) const;
    bool guiHoldsMouse() const;
    D3DXVECTOR2 tablePosition(const Lanthorn::MouseState& mouse) const;
    void dismissBanner(Lanthorn::GUIWindow* banner, float& target);
    bool dismissBannerOnPress();

    // The in-game labels, refreshed every table step (SolitaireGame2Displays.cpp).
    void refreshHud();
    // Whether the achievement popup may show now: not without its window, not while it blends
    // and not while a blocking menu is open (SolitaireGame2Achievements.cpp).
    bool canShowAchivementPopup(Achivement* achivement);
    // Shows the popup for the achievement's present medal: its picture, a sound, its sparkles;
    // false, nothing shown, when the medal's picture or the popup window is missing.
    bool showAchivementPopup(Achivement* achivement);
    // The developer console, drawn over every frame.
    std::unique_ptr<Lanthorn::ConsoleOverlay> console;
    // The 3D world "-WORLD" shows; null in the card game.
    std::unique_ptr<Lanthorn::WorldView> worldView;
    // A close request arrived while loading (also during the publisher splash, whose message
    // handling would otherwise swallow it).
    bool quitRequested = false;
    bool loadingStopped = false; // a loading step met the close request (logged once)
    // F7 was pressed: the next frame is saved as a screenshot before it is shown.
    bool screenshotPending = false;

    // [SECTION] Campaign map displays (SolitaireGame2Displays.cpp)

    // "LA_INFO" names the chapter and the level: the texts of the campaign's game
    // "KAPITEL_<chapter>" and of its variant "LEVEL_<level>" (empty where there is none).
    void showLevelInfo(const int& chapter, const int& level);
    // [SECTION] Achievements page hover (SolitaireGame2Achievements.cpp)

    // Slots on an achievement entry's marked and unmarked signals (the entry's NAME is the
    // achievement's): the entry's text shows in "ACHIVE_TEXT_BOX" and its medal's sparkles on
    // its "PARTIKEL_MASK" while the pointer is on it; leaving ends them and the box shows its
    // own text again.
    void onAchivementEntryMarked(Lanthorn::GUIWindow& entry);
    void onAchivementEntryUnmarked(Lanthorn::GUIWindow& entry);
    SolPartikel* achivementHoverPartikel = nullptr; // the hovered entry's sparkles (referenced)
    Achivement* hoveredAchivement = nullptr;         // the hovered entry's achievement, or null

    // The campaign map's windows named after unlocks: each is hidden ("AUS") once the active
    // profile holds its name, else shown ("AN"). None are defined in the shipped map yet.
    std::vector<Lanthorn::GUIWindow*> lockedObjects;
    // A new effect of the particle template, started at the window's centre and drawn with the
    // window; nothing when the template is unknown.
    void sparkleOnWindow(const std::wstring& templ, Lanthorn::GUIWindow& window);

private:
    // Construction and loading steps (SolitaireGame2.cpp).
    void setUpCamera();
    void connectCardManager();
    void connectDevicesAndManagers();
    void loadEverything();
    // Tells the player what the engine found wrong with the settings file at the start (kept
    // aside, backup read or defaults taken), once the texts of their language are loaded.
    void tellSettingsNotice();
    bool loadStylesAndCatalogue(Lanthorn::XMLNode& node);
    bool loadStoryAndSounds(Lanthorn::XMLNode& node);
    void finishLoading();
    void loadEffects(Lanthorn::XMLNode& node);
    void loadTextureList(Lanthorn::XMLNode& node, const Lanthorn::TextureSizeLimits& limits);
    void showAndFocusWindow();
    void findLoadingScreen();
    void findCursorAnimations();
    std::vector<std::vector<std::wstring>> campaignLayout() const;
    void showPublisherSplash();
    void drawPublisherFrame(Lanthorn::Texture2D* picture);
    // Frame drawing (SolitaireGame2Render.cpp).
    void drawPauseOverlay(const RECT& screen);
    void drawCursor(const Lanthorn::MouseState& mouse, const RECT& screen);
    // One picture of the game's cursor: its animation and where it goes.
    struct CursorPicture {
        Lanthorn::Texture2DAnimation* animation;
        Lanthorn::RectF rect;
    };
    // The pictures of the game's cursor at the mouse position, in drawing order.
    void placeCursor(const Lanthorn::MouseState& mouse, const RECT& screen, std::vector<CursorPicture>& out) const;

    void drawBorderBands(const Lanthorn::GUIWindow& splash);

    // Particles (h-particles): the screens' particle layer drawn after the GUI in a frame in
    // which "LA_PARTIKEL_EBENE" did not draw it (SolitaireGame2Render.cpp), and the live
    // particles' part of the picture record (SolitaireGame2Redraw.cpp).
    void drawScreenPartikel();
    void recordPartikel(Lanthorn::PictureRecord& record);
    // An area of the table's drawing area on the screen.
    Lanthorn::RectF tableAreaOnScreen(const Lanthorn::RectF& area) const;
};

// The screenshot counter of this run: the number the next screenshot tries first.
extern int screenshotCounter;

// Makes the menu of that name the active one, blending at its own speed.
void activate(SolitaireGame2& game, const wchar_t* menu);

} // namespace Solitaire
