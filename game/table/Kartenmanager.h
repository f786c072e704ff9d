#pragma once
// Solitaire::Kartenmanager: the table of the running game.
//
// One process-wide object owns every card, pile and pile template of the current variant,
// reads the variant's game file, holds the variant's settings, the score, the game status and
// the input state, and tells the rest of the game what happens through fifteen signals. The
// catalogue starts a variant with `reset` and `load`; the level start deals with `startGame`.
// Tests bring it back to the fresh state with `reset`, or drop it with `destroyInstance`.
//
// [SECTION] Small types
// [SECTION] Sounds
// [SECTION] Kartenmanager
// [SECTION] Input time
// [SECTION] Tooltips

#include "game/table/MoveCandidate.h"
#include "game/table/RuleWords.h"
#include "game/table/UndoObjekt.h"

#include "engine/core/RectF.h"
#include "engine/core/Signals.h"
#include "platform/D3DXMath.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Lanthorn {
class LanguageManager;
class MouseState;
class PlayingSound;
enum LanthornMouseButton : int;
enum LanthornAchse : int;
class XMLAttribute;
class XMLNode;
class Texture2D;
} // namespace Lanthorn

namespace Solitaire {

class GameStyle;
class Karte;
class KartenObjekt;
class Kartenset;
class Kartenstapel;
class SolitaireCamera;
class SolPartikel;
class RenderList;
struct PickArea;
struct RenderContext;
enum GameSound : int;
enum TooltipType : int;

// [SECTION] Small types

// The bonus click modes the game's bonus buttons arm.
enum ClickMode : std::int32_t {
    CLICKMODE_NONE = 0,           // normal play
    CLICKMODE_SHOW = 1,           // the next press turns a face-down card of SHOW_STAPEL_TYP up
    CLICKMODE_REMOVE = 2,         // the next press moves a face-up card to REMOVE_ZIELSTAPEL_NAME
    CLICKMODE_SHUFFLE = 3,        // shuffles the pile SHUFFLE_STAPEL_NAME at once
    CLICKMODE_UNDO = 4            // one free undo step at once
};

// The game status: undecided, won or lost.
enum GameStatus : std::uint8_t {
    GAMESTATUS_OPEN = 0,
    GAMESTATUS_WON = 1,
    GAMESTATUS_LOST = 255
};

// One entry of "DYNAMIC_STAPEL_POSES": a pile that is placed relative to the screen (in the
// per-frame update) or to the table bounds (in the deal) instead of at a fixed table place.
struct StapelPos {
    std::wstring name;                     // "NAME": the pile placed
    D3DXVECTOR2 positionRel{0.0f, 0.0f};   // "POSITION_REL": fractions 0 to 1
    float renderIndex = 0.5f;              // "RENDER_INDEX": drawing order of the pile
    float scale = 1.0f;                    // "SCALE"
    bool isEndSize = false;                // "IS_END_SIZE": scale is a fraction of the size range
    bool drawIfLeer = true;                // "DRAW_IF_LEER": drawn while empty
};

// A card identity: suit and value (wildcards and jokers owned by the player).
using FarbeWert = std::pair<Farbe, Wert>;

// A sound the per-frame update plays once its delay (seconds) has run out.
using ScheduledSound = std::pair<float, std::wstring>;

// [SECTION] Sounds

// Plays a sound of the sound list by name (nothing for an empty or unknown name, or without
// sound output). The table plays its game style's sounds through it.
void playSound(const std::wstring& name);
// Plays a sound of the sound list by name once, as playSound does, and returns the handle of
// the playing sound (empty when nothing plays), so the caller can stop it. The story's
// elements and switches play through it.
std::shared_ptr<Lanthorn::PlayingSound> startSound(const std::wstring& name);

// Hears every name handed to playSound (before it plays); tests record sounds with it. An
// empty observer ends the listening.
using SoundObserver = std::function<void(const std::wstring&)>;
void setSoundObserver(SoundObserver observer);

// [SECTION] Kartenmanager

// The card manager: the process-wide table of the running game (see the file comment). The game
// catalogue resets it and loads a variant into it, the level start deals, and the screens
// connect to its signals. Areas beyond the variant file live in further Kartenmanager*.cpp files.
class Kartenmanager : public UndoObjekt, public Lanthorn::has_slots {
public:
    // [SECTION] Signals, emitted synchronously in connection order.
    // The game is decided or ended: won, score, TIME, extra cards found, cards remaining,
    // progress (cards done / ANZAHL_KARTEN).
    Lanthorn::signal6<const bool&, const float&, const float&, const unsigned long&,
                      const unsigned long&, const float&>
        gameEnded;
    // The hover tooltip: text and whether to show it.
    Lanthorn::signal2<const std::wstring&, const bool&> tooltipTextChanged;
    // The lock levels found on the table.
    Lanthorn::signal1<const D3DXVECTOR4&> locksFound;
    // A card became fully unlocked: 1.0 for each lock kind lowered.
    Lanthorn::signal1<const D3DXVECTOR4&> cardsUnlocked;
    Lanthorn::signal1<Karte&> wildcardFound;
    Lanthorn::signal1<Karte&> jokerFound;
    // An extra card was collected: the card, extra cards found, ANZAHL_STERNE.
    Lanthorn::signal3<Karte&, unsigned long, unsigned long> extraCardFound;
    // A move put this many more cards on goal piles.
    Lanthorn::signal1<const unsigned long&> cardsMovedToZiel;
    Lanthorn::signal1<Karte&> karteArrivedOnZiel;
    // A press on a card or pile ran a click action or an automatic move.
    Lanthorn::signal2<KartenObjekt&, bool> objektClicked;
    Lanthorn::signal1<const unsigned long&> comboChanged;
    Lanthorn::signal0 specialStapelMissing;
    Lanthorn::signal1<Kartenstapel&> specialStapelEmptied;
    Lanthorn::signal1<Kartenstapel&> specialStapelFilled;
    Lanthorn::signal1<const ClickMode&> clickModeUsed;

    // [SECTION] Life and variant
    // The process-wide manager, built (and reset) on first use.
    static Kartenmanager* getInstance();
    // Destroys the process-wide manager; the next `getInstance` builds a fresh one.
    static void destroyInstance();

    // A fresh manager, connected to the style manager's signals and reset.
    Kartenmanager();
    // Releases the table's objects and the game style and cuts every connection.
    ~Kartenmanager() override;
    Kartenmanager(const Kartenmanager&) = delete;
    Kartenmanager& operator=(const Kartenmanager&) = delete;

    // Clears the table (cards, piles, templates, undo history, input state) and restores every
    // variant setting to its default. NAME, GAME_NAME, GAMESTATUS, the end flag and the player
    // points stay as they are.
    void reset();
    // Reads a variant file's root node: includes, templates, piles, dynamic pile positions and
    // the root attributes. `sourceFile` names the node's file in log lines and counts as open
    // for the include check. May be called again to add another file's content.
    void load(Lanthorn::XMLNode& root, const std::wstring& sourceFile = std::wstring());
    // Reads the variant file of that name through the file layer and loads it; a file whose
    // root cannot be read changes nothing and is logged. Returns whether the file was read.
    bool loadFile(const std::wstring& fileName);
    // Overrides USE_RIGHT_MOUSE (the player's option).
    void setUseRightMouse(const bool& use) { m_useRightMouse = use; }

    // [SECTION] Deck and deal
    // A card of a run and its distance from the run's first card (as Karte::getRun gives it).
    using RunEntry = std::pair<Karte*, int>;

    // Starts a game on the loaded variant: seeds the deal with the game number `gameName`
    // (empty: a new number from the clock, kept as GAME_NAME), creates and deals the deck, adds
    // the player's wildcards and jokers, turns cards up at random, fits `camera` (not owned, may
    // be null) to the dealt table and saves the first undo step. `instant` deals without
    // flights and sounds; `points` are the player's points. A table dealt before is cleared
    // first, so the same number deals the same cards again.
    void startGame(SolitaireCamera* camera, const std::wstring& gameName, const bool& instant,
                   const std::vector<FarbeWert>& wildcards, const std::vector<FarbeWert>& jokers,
                   float points);
    // Creates ANZAHL_KARTEN regular cards from the suits and values the variant allows, then
    // ANZAHL_STERNE extra cards; stops early (logged) when the variant allows no card.
    void createKarten();
    // Deals the cards onto the piles by their deal counts, rules and layout wishes.
    void deal(const unsigned& wildcardsOwned, const unsigned& jokersOwned, const bool& instant);
    // Whether KARTEN_FARBE lets the deck hold cards of this suit.
    bool farbeAllowed(const Farbe& farbe) const;
    // Whether both KARTEN_WERT codes let the deck hold cards of this value.
    bool wertAllowed(const Wert& wert) const;
    // Puts the card at once where it flies in from to reach `stapel` during the deal.
    void placeAtDealStart(Karte& karte, const Lanthorn::RectF& tableBounds, unsigned ordinal,
                          Kartenstapel& stapel);

    // Offers the run of `karte` (lying on `source`, or null) to the goal piles (and pair piles
    // unless `goalOnly`), in pile order; the first that accepts takes it. `index` staggers the
    // cards of an automatic finish when `delayed`; `arrange` lays out both piles. Saves no undo
    // step and plays no sound. Returns whether the run moved.
    bool tryAutoMove(Karte* karte, Kartenstapel* source, const std::vector<RunEntry>& run,
                     const unsigned& index, const bool& goalOnly, bool delayed, bool arrange);
    // The evaluation after a move: spends keys on goal piles, lowers locks, sends free
    // wildcards and jokers to their piles and recounts the cards on goal piles (scoring the
    // new arrivals when `countGoal`).
    void afterMove(const bool& countGoal);
    // A wildcard of the player's: created on the wildcard pile (null without one) and recorded.
    Karte* addWildcard(const Farbe& farbe, const Wert& wert);
    // A joker of the player's: created on the joker pile (null without one) and recorded.
    Karte* addJoker(const Farbe& farbe, const Wert& wert);
    // Watches the SPECIAL_STAPEL pile; with `notify` a change from full to empty or back is
    // signalled.
    void checkSpecialStapel(const bool& notify);
    // The cards on goal piles and on second goal piles, as last counted.
    unsigned getKartenOnZiel() const { return m_kartenOnZiel; }
    unsigned getKartenOnZiel2() const { return m_kartenOnZiel2; }
    // Whether the delayed evaluation is waiting, and its countdown (-1: the next update).
    bool isEvaluationPending() const { return m_evaluationPending; }
    float getEvaluationCountdown() const { return m_evaluationCountdown; }
    // Collects an exposed star card (Farbe EXTRA) of `stapel`: it leaves the pile, flies to the
    // extra-card display and fades out, and the count of extra cards found rises.
    void collectExtraCard(Kartenstapel* stapel, Karte* karte);
    // Adds points (a charge when negative) to SCORE_PLUS and the player points, neither
    // falling below 0, and raises the "SCORE_CHANGED" achievement by them.
    void addPoints(const float& points);

    // [SECTION] Moves and scoring (KartenmanagerMoves.cpp)
    // `tryAutoMove` without the goal restriction and without delay: every pile but the source
    // (unless it may take its own cards) is a candidate, in pile order.
    bool moveRunToAnyPile(Karte* karte, Kartenstapel* source, const std::vector<RunEntry>& run, bool arrange);
    // Sends the free face-up cards of `only` (null: of every pile but the wildcard and joker
    // piles) to the goal piles, one move per pass, staggered, with an undo step after each.
    // Returns whether at least one card moved.
    bool autoMoveToZiel(Kartenstapel* only);
    // Schedules the evaluation after a change (run by the per-frame update when its countdown
    // has passed; at once by the next press).
    void refreshStates();
    // Carries out an accepted drop: the held `run` (first entry `heldKarte`) leaves `source`
    // (may be null) and lands on `target`, on the card `onto` when given. A move whose cards
    // find no place goes back to its source. Saves the undo step, raises "KARTEN_MOVED" and
    // plays "MOVE". Returns whether the run landed on the target.
    bool dropRun(Kartenstapel* source, Kartenstapel* target, const std::vector<RunEntry>& run, Karte* heldKarte,
                 Karte* onto);

    // [SECTION] End of game (KartenmanagerEnd.cpp)
    // Decides a win (once); returns whether the game is decided afterwards.
    bool checkWin();
    // Decides a win, else a loss when no move candidate is left; returns whether decided.
    bool checkGameEnd();
    // Announces the end of the game now (the game's give-up and leave actions).
    void endGame();
    // Sends every card on the table flying along the fly spline of that name (KarteFlight.cpp);
    // returns how long the show lasts in seconds, 0 when no fly spline has the name.
    float flyKarten(const std::wstring& name);
    // Appends the jokers still owned: the joker pile's jokers, or every recorded joker
    // without a joker pile.
    void getJokers(std::vector<FarbeWert>& out) const;
    // Appends the wildcards still owned, as getJokers.
    void getWildcards(std::vector<FarbeWert>& out) const;
    // Emits locksFound with the largest lock of each kind when some card is locked.
    void announceLocks();

    // [SECTION] Per-frame update (KartenmanagerUpdate.cpp)
    // The table's clock: scheduled sounds, piles and cards, score easing and time charge,
    // hover and drag feedback, camera limits, the delayed evaluation and the pinned piles.
    // `gameStep` is game time, `frameStep` animation time (seconds), `cursor` in table view
    // screen coordinates. Does nothing without a table camera.
    void update(const double& gameStep, const double& frameStep, const D3DXVECTOR2& cursor);
    // The hover highlight of a movable card: 2, 16 with a legal move, 32 with a move towards
    // a goal pile.
    int getCardHighlight(Karte* karte) const;
    // Lets the camera's scroll limits grow around the table (they never shrink here).
    void growCameraLimits();
    // Places and scales the piles pinned to the screen by "DYNAMIC_STAPEL_POSES".
    void placeDynamicStapel();
    // Plays `name` once `delay` seconds of frame time have passed.
    void scheduleSound(const float& delay, const std::wstring& name);

    // [SECTION] Undo (KartenmanagerUndo.cpp)
    // One table snapshot: re-evaluates, updates with zero time, checks the special pile, then
    // records the manager's counts and card list and every card and pile.
    void saveUndoStep() override;
    // Steps every history by `delta` (negative undo, positive redo), charging the undo penalty
    // unless `free` (or when `charge`). Returns the manager's own cursor change; 0 when the
    // game is decided or the score cannot pay.
    int undo(const int& delta, const bool& free, const bool& charge);

    // The manager's part of a table snapshot: the player points, the four card counts, the
    // card list (one reference held on every card in it), ANZAHL_KARTEN and the lists of the
    // wildcards and jokers added, so that stepping back past a bought joker takes back its
    // count too.
    class KartenmanagerUndoData : public UndoData {
    public:
        explicit KartenmanagerUndoData(Kartenmanager* manager);
        ~KartenmanagerUndoData() override;
        // Puts the points, the counts and the card list back into the manager.
        void restore() override;

        float playerPoints = 0.0f;
        unsigned extraCardsFound = 0;
        unsigned kartenOnZiel = 0;
        unsigned kartenOnZiel2 = 0;
        unsigned kartenDone = 0;
        std::vector<Karte*> karten;
        unsigned anzahlKarten = 0;
        std::vector<FarbeWert> wildcards;
        std::vector<FarbeWert> jokers;
    };

    // [SECTION] Move candidates and hints (KartenmanagerHints.cpp)
    // Rebuilds the move candidate list from every pile (but wildcard and joker piles), sorted
    // by weight, and sets the hint cursor to 0.
    void findMoveCandidates();
    // The candidates of the last rebuild, best first.
    const std::vector<MoveCandidate>& getMoveCandidates() const { return m_moveCandidates; }
    // Shows one hint: with `best` the first candidate towards a goal pile (free), else the next
    // candidate of the cycle (counted and charged).
    void showTipp(const bool& best);

    // [SECTION] Shuffle and click actions (KartenmanagerShuffle.cpp)
    // The shuffle command: the cards every pile offers by "MISCHEN_MODE" trade places at random;
    // charged, one undo step.
    void shuffleKarten();
    // Every pile whose name equals `name` exactly, in pile order.
    std::vector<Kartenstapel*> findAllStapel(const std::wstring& name) const;

    // [SECTION] Mouse input (KartenmanagerMouse.cpp)
    // A button press at `cursor` (table view screen coordinates): picking up, automatic moves
    // of double and single clicks, right-click moves to the goal piles, click actions and the
    // armed bonus click modes.
    void onMousePress(Lanthorn::MouseState& mouse, const Lanthorn::LanthornMouseButton& button,
                      const D3DXVECTOR2& cursor);
    // A double click: the press that follows counts as the second click.
    void onMouseDoubleClick(Lanthorn::MouseState& mouse, const Lanthorn::LanthornMouseButton& button,
                            const D3DXVECTOR2& cursor);
    // A movement: the held run follows the cursor.
    void onMouseMove(Lanthorn::MouseState& mouse, const Lanthorn::LanthornAchse& axis, const D3DXVECTOR2& cursor);
    // A release: the held run is dropped where it is and accepted or sent back.
    void onMouseRelease(Lanthorn::MouseState& mouse, const Lanthorn::LanthornMouseButton& button,
                        const D3DXVECTOR2& cursor);
    // Arms a bonus click mode (1, 2), or carries mode 3 (shuffle one pile) or 4 (free undo)
    // out at once. Returns whether the mode could be used.
    bool setClickMode(const ClickMode& mode);
    // Whether the tutorial lets the card (the pile) be clicked: always with an empty list.
    bool isKarteAllowed(Karte* karte) const;
    bool isStapelAllowed(Kartenstapel* stapel) const;
    // Takes the accept/reject highlight off the drop-highlight card and pile.
    void clearDropHighlights();

    // [SECTION] Quick save (KartenmanagerQuickSave.cpp)
    // Writes the running game into `node`: score, time, status, game number, then every card
    // and pile.
    void saveQuickSave(Lanthorn::XMLNode& node);
    // Restores a game written by saveQuickSave into the freshly dealt table of the same
    // variant. A node that would lose or duplicate a card is refused (logged) and the table
    // stays as it is. Returns whether the node was restored.
    bool loadQuickSave(Lanthorn::XMLNode& node);

    // [SECTION] Drawing and picking
    // (KartenmanagerRender.cpp; the render records are declared in KartenObjekt.h.)
    // Stamps the list with a fresh tick count and appends the shown piles (flag 4), every card
    // (flag 1) and the current background (flag 8). A pile of "DYNAMIC_STAPEL_POSES" with
    // DRAW_IF_LEER off is left out while it holds no card and has no CLICK_ON_LEER action.
    void addToRenderList(RenderContext& context, RenderList& list);
    // The topmost card (outside `excluded`) under the area, else the topmost pile. Returns 0
    // for nothing, 1 a card on no pile, 2 a pile, 3 a card and its pile.
    int pickAt(const PickArea& area, Karte*& karte, Kartenstapel*& stapel,
               const std::vector<std::pair<Karte*, int>>& excluded);
    // The cards (topmost first) and the piles (topmost first) as a pick searches them, seen
    // through one camera; valid until something on the table moves.
    struct PickOrder {
        std::vector<Karte*> karten;
        std::vector<Kartenstapel*> stapel;
    };
    PickOrder pickOrder(SolitaireCamera* camera);
    // pickAt over an order taken before, for many points of one unchanged table.
    int pickAt(const PickArea& area, const PickOrder& order, Karte*& karte, Kartenstapel*& stapel,
               const std::vector<std::pair<Karte*, int>>& excluded);
    // Where a held run would land: what lies under the area, else the card or pile that the
    // held cards' rectangles overlap most widely (at equal widths the upper one). Same codes.
    int pickForDrop(const PickArea& area, Karte*& karte, Kartenstapel*& stapel,
                    const std::vector<std::pair<Karte*, int>>& held);
    // The stamp of the last collection.
    int getRenderStamp() const { return m_renderStamp; }
    // Takes the tick count as the next collection's stamp (never the previous one again);
    // also for those who sort the cards as the next collection will (Karte::computeRenderDepth).
    int nextRenderStamp();

private:
    int m_renderStamp = 0;

public:
    // [SECTION] Objects of the table
    // Every card in creation order; a card's index here is its quick-save ID.
    const std::vector<Karte*>& getKarten() const { return m_karten; }
    // Every pile in file order (included files first).
    const std::vector<Kartenstapel*>& getStapel() const { return m_stapel; }
    // Every pile template in file order.
    const std::vector<Kartenstapel*>& getStapelVorlagen() const { return m_vorlagen; }

    // The first pile whose name equals `name` exactly, else null.
    Kartenstapel* findStapel(const std::wstring& name) const;
    // The first template whose name equals `name` exactly, else null.
    Kartenstapel* findStapelVorlage(const std::wstring& name) const;
    // Every pile of that kind, in pile order.
    std::vector<Kartenstapel*> getStapelByTyp(const StapelTyp& typ) const;
    // The first JOKER pile, else the first WILDCARD_JOKER pile, else null.
    Kartenstapel* getJokerStapel() const;
    // The first WILDCARD pile, else the first WILDCARD_JOKER pile, else null.
    Kartenstapel* getWildcardStapel() const;
    // For every pile in pile order the pile once per matching entry of `names` (by USERNAME),
    // then the same for every card in card order.
    std::vector<KartenObjekt*> findStapelByUsername(const std::vector<std::wstring>& names) const;
    // True when no card is held and the card under the cursor lies on a pile placed by a
    // "DYNAMIC_STAPEL_POSES" entry.
    bool isCursorOnDynamicStapel() const;
    // The dynamic pile entry of a pile name, else null.
    const StapelPos* findStapelPos(const std::wstring& name) const;
    // The rectangle around every pile's cards and places on the table, without the piles of
    // "DYNAMIC_STAPEL_POSES" (defined with the layouts).
    Lanthorn::RectF getTableBounds();
    // The table bounds widened by the room of the layout as dealt: the first place of every
    // layout node and, for a pile laid out in one straight column, the place of its last card
    // when its dealt face-down cards lie under a full run (a column some pile moves cards to)
    // or under its dealt face-up cards (any other), squeezed as its layout squeezes; at the
    // current card size. Known before the deal; the camera's limits and the card size follow it.
    Lanthorn::RectF getLayoutRoom();
    // Sizes the cards so that the layout room fills the camera's screen area at the default
    // card-size option (`displayScale`, see TableFit.h); the piles follow the new card size
    // and the camera is fitted again. False, changing nothing, without a dealt table, a camera,
    // a card set or a screen area.
    bool fitCardsToTable();

    // [SECTION] Variant settings
    const std::wstring& getName() const { return m_name; }
    unsigned getAnzahlKarten() const { return m_anzahlKarten; }
    Farbe getKartenFarbe() const { return m_kartenFarbe; }
    // The two KARTEN_WERT codes (index 0 and 1); a dealt card's value satisfies both.
    Wert getKartenWert(const int& which) const { return m_kartenWert[which == 0 ? 0 : 1]; }
    bool isAlternateCardCreation() const { return m_alternateCardCreation; }
    unsigned getAnzahlSterne() const { return m_anzahlSterne; }
    unsigned getSterneTyp() const { return m_sterneTyp; }
    int getAnzNotInGoal() const { return m_anzNotInGoal; }
    float getGlobalMakeKartenVisibleVerh() const { return m_globalMakeKartenVisibleVerh; }
    float getGlobalMakeWildcardVerh() const { return m_globalMakeWildcardVerh; }
    float getGlobalMakeJokerVerh() const { return m_globalMakeJokerVerh; }
    bool getUseRightMouse() const { return m_useRightMouse; }
    bool getAutoCheckEnd() const { return m_autoCheckEnd; }
    bool getDblClickZielOnly() const { return m_dblClickZielOnly; }
    StapelTyp getShowStapelTyp() const { return m_showStapelTyp; }
    StapelTyp getRemoveQuellstapelTyp() const { return m_removeQuellstapelTyp; }
    const std::wstring& getRemoveZielstapelName() const { return m_removeZielstapelName; }
    const std::wstring& getShuffleStapelName() const { return m_shuffleStapelName; }
    const std::wstring& getSpecialStapelName() const { return m_specialStapel; }
    // The margins around the table bounds: x left, y top, z right, w bottom.
    const D3DXVECTOR4& getExtraSpace() const { return m_extraSpace; }
    bool getNewBorderCalc() const { return m_newBorderCalc; }
    bool isScrollAllowed() const { return m_allowScroll; }
    bool getUpdateCamRect() const { return m_updateCamRect; }
    const std::vector<StapelPos>& getDynamicStapelPoses() const { return m_dynamicStapelPoses; }

    // [SECTION] Score and progress
    float getScore() const { return m_scoreMinus + m_scorePlus; }
    float getScorePlus() const { return m_scorePlus; }
    float getScoreMinus() const { return m_scoreMinus; }
    // The points every game of the variant starts with ("SCORE_START"); part of SCORE_PLUS.
    float getScoreStart() const { return m_scoreStart; }
    float getDisplayedScorePlus() const { return m_displayedScorePlus; }
    float getDisplayedScoreMinus() const { return m_displayedScoreMinus; }
    float getPlayerPoints() const { return m_playerPoints; }
    float getDisplayedPlayerPoints() const { return m_displayedPlayerPoints; }
    // Sets the player points; with `jump` the display shows them at once (no easing).
    void setPlayerPoints(float points, bool jump);
    // The displayed score and player points show their values at once (no easing), as at the
    // end of a game, when no later frame eases them.
    void showScoresAtOnce();
    float getTime() const { return m_time; }
    unsigned getExtraCardsFound() const { return m_extraCardsFound; }
    unsigned getKartenDone() const { return m_kartenDone; }
    int getAutoFinishCount() const { return m_autoFinishCount; }
    // ANZAHL_KARTEN minus the cards done (0 when more are done).
    unsigned getRemainingKartenCount() const;
    // Cards done / ANZAHL_KARTEN (0 without cards).
    float getProgress() const;

    // [SECTION] Game status
    std::uint8_t getGameStatus() const { return m_gameStatus; }
    bool isGameEndAnnounced() const { return m_endAnnounced; }
    std::wstring getGameName() const { return m_gameName; }
    ClickMode getClickMode() const { return m_clickMode; }
    const std::vector<FarbeWert>& getWildcards() const { return m_wildcards; }
    const std::vector<FarbeWert>& getJokers() const { return m_jokers; }
    // The USERNAMEs that may be clicked (empty: all); the tutorials fill and clear them.
    std::vector<std::wstring>& getAllowedKartenUsernames() { return m_allowedKartenUsernames; }
    std::vector<std::wstring>& getAllowedStapelUsernames() { return m_allowedStapelUsernames; }
    const std::vector<ScheduledSound>& getScheduledSounds() const { return m_scheduledSounds; }
    const std::wstring& getTooltipText() const { return m_tooltipText; }
    bool areCameraLimitsDirty() const { return m_cameraLimitsDirty; }
    // The table camera's scroll limits: minimum x, minimum y, maximum x, maximum y.
    const D3DXVECTOR4& getCameraLimits() const { return m_cameraLimits; }
    SolitaireCamera* getCamera() const { return m_camera; }
    GameStyle* getGameStyle() const { return m_gameStyle; }
    // The current card set's star texture of number STERNETYP; null when there is none.
    Lanthorn::Texture2D* getSterneTexture() const;

    // [SECTION] Input state
    Karte* getHeldKarte() const { return m_heldKarte; }
    // The held run: the held card first, each card with its distance from it.
    const std::vector<RunEntry>& getHeldRun() const { return m_heldRun; }
    Karte* getKarteUnderCursor() const { return m_karteUnderCursor; }
    Kartenstapel* getStapelUnderCursor() const { return m_stapelUnderCursor; }
    // For the mouse handling and tests: the card held and the card under the cursor.
    void setHeldKarte(Karte* karte) { m_heldKarte = karte; }
    void setKarteUnderCursor(Karte* karte) { m_karteUnderCursor = karte; }

    // [SECTION] Style reactions
    // Follows a new game style (null allowed): moves the reference and the six combo
    // connections from the old one to it.
    void setGameStyle(GameStyle* style);
    // The card set changed: camera limits must be recomputed.
    void onKartensetChanged(Kartenset* kartenset);
    // The card-back number changed: with the style's USE_STYLE_BACKGROUND every card shows it.
    void onCardsBgNrChanged(int number);
    // The game style's combo signals.
    void onMultiplierRaised(float multiplier);
    void onMultiplierDropped(float multiplier);
    void onComboChanged(unsigned count);
    void onComboStep();
    void onComboEnded(unsigned count);
    void onMaxComboRaised(unsigned count);

    // The most include levels `load` follows before it skips a file.
    static constexpr int MAX_INCLUDE_DEPTH = 16;
    // The largest regular card count read ("ANZAHL_KARTEN"): eight decks.
    static constexpr unsigned MAX_ANZAHL_KARTEN = 8 * 52;
    // The largest extra card count read ("ANZAHL_STERNE").
    static constexpr unsigned MAX_ANZAHL_STERNE = 8 * 52;

private:
    // [SECTION] Deck and deal: private part
    // What the deal carries from pile to pile (defined in KartenmanagerDeal.cpp).
    struct DealState;
    // Appends a new card to the card list, placed at once at `position` with a random turn.
    Karte* createKarte(const Wert& wert, const Farbe& farbe, const int& backNumber,
                       const D3DXVECTOR2& position);
    // One pass over the suit and value combinations the deck allows, creating cards until
    // `target` regular cards exist; returns the cards created.
    unsigned createKartenPass(const unsigned& target, unsigned& created, const int& backNumber,
                              const D3DXVECTOR2& position);
    // Deals the pile at `index` of the pile list from the remaining deck and the wishes.
    void dealStapel(Kartenstapel* stapel, const unsigned& index, DealState& state);
    // Gives a dealt card its wildcard or joker mark by chance.
    void markWildcardOrJoker(Karte* karte, Kartenstapel* stapel, const float& wishChance,
                             const bool& lastKarte, DealState& state);
    // Turns the cards of "POST_INIT_KARTEN_AUFDECKEN" and "POST_INIT_KARTEN_VERDECKEN".
    void turnAfterDeal(Kartenstapel* stapel, const bool& instant);
    // Takes the last game off the table before a new deal: every card leaves its pile and the
    // table, every history is discarded, the player's wildcards and jokers are no longer counted
    // and the score starts again. A table that was never dealt stays as it is.
    void clearDealtTable();
    // Lays a dealt pile out and rebuilds its card links.
    void arrangeDealtStapel(Kartenstapel* stapel, const bool& instant);
    // Gives the camera the table's scroll limits and fits it to the table.
    void fitCameraToTable();
    // The set of piles some pile names as a target ("ZIELSTAPEL"): the columns that build.
    std::vector<Kartenstapel*> buildingStapel() const;
    // The evaluation's steps: exposed star cards collected (true when one was), keys on goal
    // piles spent and locks lowered (true when a card unlocked), free wildcards and jokers sent to their piles (true when one moved), the
    // arrivals on goal piles counted and scored.
    bool collectExposedExtraCards();
    bool spendKeysAndLowerLocks();
    bool sendWildcardsAndJokers();
    void countGoalArrivals(const bool& countGoal);
    // Adds each card of a run on the first free card of `target` that takes it alone.
    void addRunIndividually(Kartenstapel* target, const std::vector<RunEntry>& run);
    // Moves a card from its pile to a wildcard or joker pile; false when it cannot.
    bool sendToSpecialStapel(Karte* karte, Kartenstapel* from, Kartenstapel* to);
    // Creates a player's wildcard or joker on `stapel` (null: only recorded).
    Karte* addOwnedKarte(Kartenstapel* stapel, const Farbe& farbe, const Wert& wert, const bool& joker);

    // [SECTION] Reading the variant file
    void loadIncludes(Lanthorn::XMLNode& root, const wchar_t* key, const std::wstring& sourceFile);
    void loadStapelNodes(Lanthorn::XMLNode& root, const wchar_t* key, std::vector<Kartenstapel*>& list,
                         const std::wstring& sourceFile);
    void loadDynamicStapelPoses(Lanthorn::XMLNode& root, const std::wstring& sourceFile);
    void loadRootAttributes(Lanthorn::XMLNode& root, const std::wstring& sourceFile);
    // "POSITION_REL" of a dynamic pile: x y, or x y d (both divided by d), or x y dx dy. `line`
    // is the line of its element, for the log.
    static D3DXVECTOR2 readPositionRel(const std::wstring& value, const std::wstring& pileName,
                                       const std::wstring& sourceFile, int line);
    // An unsigned count, held at `limit` (logged at `line`) when larger ("-1" reads as the largest).
    static unsigned readCount(const Lanthorn::XMLAttribute& attribute, const unsigned& limit,
                              const std::wstring& file, int line);
    // A pile kind word; an unknown word reads as BASIS and is logged at `line`.
    static StapelTyp readStapelTyp(const Lanthorn::XMLAttribute& attribute, const std::wstring& file, int line);
    // "EXTRA_SPACE": up to four margins and NEW_BORDER_CALC.
    void readExtraSpace(const std::wstring& value);

    // [SECTION] Helpers
    void connectStyleManager();
    void restoreDefaults();
    void releaseObjects();
    // Empties the card list, letting go of each card.
    void releaseKarten();
    // Lets go of the held, pressed, hovered and highlighted objects, the drag effect, the move
    // candidates, the scheduled sounds and the pending evaluation, and takes the tooltip down.
    void clearInputState();
    // The score back to SCORE_START, time, counts of the cards found and brought home, the
    // automatic finish and the click mode back to the start of a game.
    void clearProgress();
    // Tells the drag particle effect it has finished and lets go of it.
    void releaseDragPartikel();
    // The first pile of kind `typ`, else the first of kind `fallback`, else null.
    Kartenstapel* findFirstOfTyp(const StapelTyp& typ, const StapelTyp& fallback) const;
    // Spawns the card set's emitter of that name at a display (from and to the same point).
    void spawnAtDisplay(const std::wstring Kartenset::*emitter, const D3DXVECTOR2& screenPos);
    // Plays a sound of the held game style.
    void playGameSound(const GameSound& sound);

    // Objects of the table (one reference held on each)
    std::vector<Karte*> m_karten;
    std::vector<Kartenstapel*> m_stapel;
    std::vector<Kartenstapel*> m_vorlagen;

    // Variant settings
    std::wstring m_name;
    unsigned m_anzahlKarten = 52;
    Farbe m_kartenFarbe = FARBE_ALLES;
    Wert m_kartenWert[2] = {WERT_ALLES, WERT_ALLES};
    bool m_alternateCardCreation = false;
    unsigned m_anzahlSterne = 0;
    unsigned m_sterneTyp = 0;
    int m_anzNotInGoal = 0;
    float m_globalMakeKartenVisibleVerh = 0.0f;
    float m_globalMakeWildcardVerh = 0.0f;
    float m_globalMakeJokerVerh = 0.0f;
    bool m_useRightMouse = true;
    bool m_autoCheckEnd = true;
    bool m_dblClickZielOnly = false;
    StapelTyp m_showStapelTyp = STAPELTYP_TABLEAU;
    StapelTyp m_removeQuellstapelTyp = STAPELTYP_TABLEAU;
    std::wstring m_removeZielstapelName;
    std::wstring m_shuffleStapelName;
    std::wstring m_specialStapel;
    D3DXVECTOR4 m_extraSpace{0.05f, 0.05f, 0.05f, 0.05f};
    bool m_newBorderCalc = false;
    bool m_allowScroll = true;
    bool m_updateCamRect = true;
    std::vector<StapelPos> m_dynamicStapelPoses;
    float m_scoreStart = 1000.0f; // "SCORE_START"

    // Score and progress
    float m_scorePlus = 0.0f;
    float m_displayedScorePlus = 0.0f;
    float m_scoreMinus = 0.0f;
    float m_displayedScoreMinus = 0.0f;
    float m_playerPoints = 0.0f;
    float m_displayedPlayerPoints = 0.0f;
    float m_time = 0.0f;
    unsigned m_extraCardsFound = 0;
    unsigned m_kartenOnZiel = 0;
    unsigned m_kartenOnZiel2 = 0;
    unsigned m_kartenDone = 0;
    int m_autoFinishCount = -1;

    // Game status
    std::uint8_t m_gameStatus = GAMESTATUS_OPEN;
    bool m_endAnnounced = false;
    std::wstring m_gameName;
    ClickMode m_clickMode = CLICKMODE_NONE;
    std::vector<FarbeWert> m_wildcards;
    std::vector<FarbeWert> m_jokers;
    bool m_specialStapelEmpty = false;
    std::vector<std::wstring> m_allowedKartenUsernames;
    std::vector<std::wstring> m_allowedStapelUsernames;
    unsigned m_hintIndex = 0;
    std::vector<ScheduledSound> m_scheduledSounds;
    bool m_evaluationPending = false;
    float m_evaluationCountdown = -1.0f;
    bool m_cameraLimitsDirty = false;
    D3DXVECTOR4 m_cameraLimits{0.0f, 0.0f, 0.0f, 0.0f};
    std::wstring m_tooltipText;
    SolitaireCamera* m_camera = nullptr; // not owned
    GameStyle* m_gameStyle = nullptr;    // one reference held

    // Input and drag state
    Karte* m_heldKarte = nullptr;
    std::vector<RunEntry> m_heldRun; // the held card first, each card with its distance from it
    Karte* m_karteUnderCursor = nullptr;
    Kartenstapel* m_stapelUnderCursor = nullptr;
    SolPartikel* m_dragPartikel = nullptr;

    // [SECTION] Moves and scoring: private part
    // Takes a charge (negative points) off the score when it is not 0, and sends the card
    // set's points-off effect from the points display.
    void chargePoints(const float& cost);
    // Which piles an automatic move offers its run to: goal and pair piles, goal piles alone,
    // or every pile.
    enum class AutoTargets { GOAL_AND_PAIR, GOAL_ONLY, ANY };
    // The automatic move behind tryAutoMove and moveRunToAnyPile: the first pile of `targets`
    // (in pile order) that accepts the run and really takes every card of it gets it.
    bool autoMoveRun(Karte* karte, Kartenstapel* source, const std::vector<RunEntry>& run, const unsigned& index,
                     const AutoTargets& targets, bool delayed, bool arrange);
    // Takes the run from `source` (may be null) and puts it on `target` (card by card with
    // ADD_CARDS_INDUVIDUALLY, else as a whole on `onto` or anywhere). When some card finds no
    // place, every card goes back to where it lay and the result is false. Nothing is laid out.
    bool placeRun(Kartenstapel* source, Kartenstapel* target, const std::vector<RunEntry>& run, Karte* onto,
                  const bool& individually);
    // Spawns a card-set effect that follows `objekt`.
    void spawnFollowing(const std::wstring Kartenset::*emitter, KartenObjekt* objekt);
    // Set while afterMove runs: a nested call (through the update with zero time) returns at once.
    bool m_inAfterMove = false;

    // [SECTION] End of game: private part

    // [SECTION] Per-frame update: private part
    KartenObjekt* m_tooltipObjekt = nullptr;
    Karte* m_hoveredKarte = nullptr;
    // The steps of update, in the order it runs them (KartenmanagerUpdate.cpp).
    void playScheduledSounds(const double& frameStep);
    void easeDisplayedValues(const double& frameStep);
    void chargeTime(const double& gameStep);
    void recomputeCameraLimits();
    void runPendingEvaluation(const double& gameStep);
    // The hover handling: highlight and tooltip of what lies under the cursor, or during a
    // drag whether the pile under the cursor would take the held run.
    void handleHover(const D3DXVECTOR2& cursor);
    void hoverWithoutDrag(const D3DXVECTOR2& cursor);
    void hoverDuringDrag(const D3DXVECTOR2& cursor);
    void setHoveredKarte(Karte* karte, Kartenstapel* stapel);
    // Announces the object's tooltip (followed by `suffix`) unless it is already shown.
    void announceTooltip(KartenObjekt* objekt, const std::wstring& suffix);
    // Takes the tooltip down when one is shown.
    void clearTooltip();
    // The held run as (card, distance) entries, the held card first.
    std::vector<RunEntry> heldRunEntries() const;
    // The layout room (getLayoutRoom), widened by EXTRA_SPACE.
    D3DXVECTOR4 widenedTableBounds();

    // [SECTION] Undo: private part
    // Lets go of every held, hovered, pressed, highlighted or candidate pointer to a card of
    // `dropped` (cards that a step back took off the table, which may be gone afterwards).
    void forgetDroppedKarten(const std::vector<Karte*>& dropped);

    // [SECTION] Move candidates and hints: private part
    std::vector<MoveCandidate> m_moveCandidates;

    // [SECTION] Shuffle and click actions: private part

    // [SECTION] Mouse input: private part
    Karte* m_lastPressedKarte = nullptr;
    KartenObjekt* m_dropHighlightObjekt = nullptr;
    Kartenstapel* m_dragSourceStapel = nullptr;
    Kartenstapel* m_dropHighlightStapel = nullptr;
    D3DXVECTOR2 m_heldStartPosition{0.0f, 0.0f};
    D3DXVECTOR2 m_pressCursor{0.0f, 0.0f};
    D3DXVECTOR2 m_pressCameraPosition{0.0f, 0.0f};
    std::uint64_t m_leftMark = 0;
    std::uint64_t m_rightMark = 0;
    // The steps of a press (KartenmanagerMouse.cpp).
    void flushPendingEvaluation(const D3DXVECTOR2& cursor);
    void pressRight(const std::uint64_t& now, const D3DXVECTOR2& cursor);
    // Returns whether the press was handled (false: the tutorial refused it).
    bool pressLeft(const std::uint64_t& now, const D3DXVECTOR2& cursor);
    bool pressKarte(Karte* karte, Kartenstapel* stapel, const std::uint64_t& now, const D3DXVECTOR2& cursor);
    bool autoMoveOnClick(Karte* karte, Kartenstapel* stapel, const std::vector<RunEntry>& run, const bool& single);
    void startDrag(Karte* karte, Kartenstapel* stapel, const std::vector<RunEntry>& run, const D3DXVECTOR2& cursor);
    // Ends a drag: `rearrange` (may be null) is laid out again, the held cards come down and
    // the drag effect ends.
    void endDrag(Kartenstapel* rearrange);
    void pressArmed(const D3DXVECTOR2& cursor);
    bool showCoveredKarte(Karte* karte, Kartenstapel* stapel);
    bool removeToZielstapel(Karte* karte, Kartenstapel* stapel);
    bool shuffleCoveredKarten();
    // Whether the tutorial lets a release or an armed click act on this card and pile: a name
    // list binds only while it is not empty.
    bool isTargetAllowed(Karte* karte, Kartenstapel* stapel) const;

    // [SECTION] Quick save: private part

    // Include guard of `load`: the files being read, outermost first.
    std::vector<std::wstring> m_openFiles;
};

// [SECTION] Input time
// The tick count (milliseconds, Platform::tickCountMs) of the last handled press or release
// and of the last hover examination; the per-frame update holds its hover handling back for
// 100 ms after it.
extern std::uint64_t lastInputTime;

// [SECTION] Tooltips
// The tooltips of cards and piles (Karte::getTooltipText, Kartenstapel::getTooltipText) read
// their texts from the language manager set here and join their lines with the separator.

// The text between the lines of a tooltip: " | " for tooltips in the top window, "\n" for
// tooltips at the cursor (also the value before the game first sets it), " " when tooltips
// are off. The game keeps it in step with the style manager's tooltip placement.
extern std::wstring tooltipSeparator;

// The separator that belongs to a tooltip placement; the game assigns it to tooltipSeparator
// at start-up and whenever the placement changes.
std::wstring tooltipSeparatorFor(const TooltipType& type);

// Makes the tooltips and the rule words (farbeToText, wertToText) read their texts from the
// current language of `languages` (not owned; it must outlive its use here, or be replaced by
// null first). The game calls it once after loading the language file. Null: every text is
// empty.
void useLanguageForTooltips(Lanthorn::LanguageManager* languages);

// The current tooltip language's text of a key; empty when the key is missing or no language
// is set.
std::wstring tooltipString(const std::wstring& key);

} // namespace Solitaire
