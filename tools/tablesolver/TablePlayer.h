#pragma once
// Solitaire::TablePlayer: plays the card table headlessly, through the mouse, as a player would.
//
// The player owns a table camera and a fake clock. Every action goes through the card
// manager's mouse operations at the screen points where the cards and piles are drawn: a drag
// is a press on the card, two movements and a release over the target, a click is a press
// and a release, a double click the press, release and double-click event the window sends.
// Between two actions the clock moves on by a frame of 150 ms, then in frames of 50 ms until no
// card moves or waits; each frame runs the table's per-frame update and collects a render list.
// After each action the player checks that every card lies on exactly one pile.
//
// Actions are written with card and pile names, never with list positions:
//   "HERZ 7 > T3"      drag the seven of hearts (and what lies on it) onto pile T3
//   "HERZ 7 > PIK 8"   drag it onto that card (piles with several free cards)
//   "PIK 7@T2 > T5"    the seven of spades that lies on T2 (two decks hold two of each)
//   "click STOCK"      press on the pile's top card, or on the pile when it is empty
//   "click HERZ 7"     press on the card
//   "double HERZ 7"    double click on the card
//   "right T1"         right click on the pile (its cards go to the goal piles)
//   "right double"     double right click: every pile sends its cards to the goal piles
//   "undo"             one undo step as the undo button does it
//   "free undo"        the free undo of the bonus click mode 4
//   "shuffle"          the shuffle command
//   "shuffle pile"     the bonus click mode 3 (shuffle one pile)
// The game tests replay pinned games with it, the randomised test clicks at random through
// it, and the search tool (tablesolver) looks for winning games with it and turns a game's
// actions into the points of the game's window where a player presses and lets go (the
// player can record every press and release it makes).
//
// [SECTION] Table set-up
// [SECTION] TablePlayer
//   [SECTION] Mouse gestures at screen points
//   [SECTION] Finding cards, piles and the points they show at
//   [SECTION] Actions
//   [SECTION] Checks

#include "engine/core/File.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/InputStates.h"
#include "game/progress/AchivementManager.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/SolitaireCamera.h"
#include "game/progress/StatistikManager.h"
#include "game/table/Karte.h"
#include "game/table/KartenObjekt.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenset.h"
#include "game/table/Kartenstapel.h"
#include "game/table/MoveCandidate.h"
#include "game/table/StyleManager.h"
#include "game/table/TableDump.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Solitaire {

// [SECTION] Table set-up

// The speeds of a style in which every change jumps (no animation, no staggering).
inline const wchar_t* const PLAYER_INSTANT_SPEEDS =
    L"<SPEEDS ANORDNENSPEED=\"0\" ANORDNENSPEED_AUFDECKEN=\"0\" ANORDNENSPEED_MOVE=\"0\" ANORDNENSPEED_AUTO=\"0\" "
    L"ANORDNENSPEED_UNDO=\"0\" MAKE_INVISIBLE_SPEED=\"0\" MAKE_VISIBLE_SPEED=\"0\" UNDO_VISIBILITY_SPEED=\"0\" "
    L"MAKE_ALPHA0_SPEED=\"0\" MAKE_ALPHA1_SPEED=\"0\" UNDO_ALPHA_SPEED=\"0\" FADEOUT_SPEED=\"0\" "
    L"AUFDECKEN_WAITTIMER=\"0\" AUFDECKEN_WAITTIMER2=\"0\"/>";

// The speeds of the shipped classic style: cards glide, turn and fade over several frames.
inline const wchar_t* const PLAYER_ANIMATED_SPEEDS =
    L"<SPEEDS ANORDNENSPEED=\"3\" ANORDNENSPEED_AUFDECKEN=\"3\" ANORDNENSPEED_MOVE=\"0\" ANORDNENSPEED_AUTO=\"4\" "
    L"ANORDNENSPEED_UNDO=\"4\" ANORDNENSPEED_SPEED_MULT=\"100\" ANORDNENSPEED_MAX_LIN_DIST=\"100\" "
    L"MAKE_INVISIBLE_SPEED=\"5\" MAKE_VISIBLE_SPEED=\"4\" UNDO_VISIBILITY_SPEED=\"6\" MAKE_ALPHA0_SPEED=\"2\" "
    L"MAKE_ALPHA1_SPEED=\"2\" UNDO_ALPHA_SPEED=\"6\" FADEOUT_SPEED=\"1.5\" AUFDECKEN_WAITTIMER=\"0.1\" "
    L"AUFDECKEN_WAITTIMER2=\"0\"/>";

// The scoring rules of the shipped "CLASSIC" game style: points for cards reaching the goal
// piles and for the win, no charges.
inline const wchar_t* const PLAYER_CLASSIC_RULES =
    L"START_SCORE=\"0\" UNDO_PENALTY=\"0\" WRONG_DBL_PENALTY=\"0\" MOVE_ON_ZIEL=\"10\" "
    L"MOVE_FROM_ZIEL_PENALTY=\"-15\" WIN=\"500\" MISCHEN_PENALTY=\"-100\" TIPP_PENALTY=\"0\" AUTO_MULTIPLIER=\"0\" "
    L"SCORE_DOWN_MULTIPLIER=\"0\"";

// The sound names of a game style: each sound plays under its own key's name.
inline const wchar_t* const PLAYER_SOUNDS =
    L"<SOUNDS ERROR_MOVE=\"ERROR_MOVE\" MOVE_START=\"MOVE_START\" MOVE=\"MOVE\" WIN=\"WIN\" END=\"END\" UNDO=\"UNDO\" "
    L"TIPP=\"TIPP\" MIX=\"MIX\" TO_ZIEL=\"TO_ZIEL\" LOSE=\"LOSE\" COMBO_START=\"COMBO_START\" COMBO_END=\"COMBO_END\" "
    L"COMBO=\"COMBO\" BONI_SHUFFLE=\"BONI_SHUFFLE\" BONI_MAKE_VISIBLE=\"BONI_MAKE_VISIBLE\" "
    L"BONI_REMOVE=\"BONI_REMOVE\"/>";

// A style list for the player: one style "CLASSIC" (piles offset in card sizes, instant or
// animated speeds) and one game style "CLASSIC" with the given scoring rules and the sounds
// above; the shipped variants ask for these names.
inline std::wstring playerStylesText(const bool& animated = false, const std::wstring& rules = PLAYER_CLASSIC_RULES)
{
    return std::wstring(L"<STYLES><STYLE NAME=\"CLASSIC\"><STAPEL VERSCHIEBUNG=\"1 1\"/>") +
           (animated ? PLAYER_ANIMATED_SPEEDS : PLAYER_INSTANT_SPEEDS) + L"</STYLE><GAMESTYLE NAME=\"CLASSIC\" " +
           rules + L">" + PLAYER_SOUNDS + L"</GAMESTYLE></STYLES>";
}

// Drops the card and style managers and starts them again: the styles read from `styles`
// ("<STYLES>...") and the card set read from `kartensetNode` ("<KARTENSET .../>"), listed and
// selected at the card screen factor 1; empty particle, statistics and achievement records.
inline void startCleanManagers(Lanthorn::XMLNode& styles, Lanthorn::XMLNode& kartensetNode)
{
    Kartenmanager::destroyInstance();
    StyleManager::destroyInstance();
    // The card screen factor a deal left behind (Kartenmanager::fitCardsToTable) goes too.
    displayScale = 1.0f;
    StyleManager::getInstance()->load(styles);
    auto* kartenset = new Kartenset(kartensetNode);
    StyleManager::getInstance()->addKartenset(kartenset);
    StyleManager::getInstance()->selectKartenset(kartenset);
    kartenset->release();
    PartikelManager::getInstance()->reset();
    StatistikManager::getInstance()->reset();
    AchivementManager::getInstance()->clear();
}

// [SECTION] TablePlayer

// The headless player (see the file comment). One lives at a time: it builds fresh card and
// style managers and empty progress records, installs its fake clock, and drops the managers
// again when it goes.
class TablePlayer : public Lanthorn::has_slots {
public:
    // The length of one frame of the fake clock, and the least time between two actions.
    static constexpr std::uint64_t FRAME_MS = 50;
    static constexpr std::uint64_t PAUSE_MS = 150;
    // A table that still moves after this many frames counts as stuck.
    static constexpr int MAX_SETTLE_FRAMES = 600;

    // Fresh managers with the styles of `stylesText` and a card set of 88 x 128 without
    // pictures; the counters "KARTEN_MOVED" and "KARTEN_MOVE_ERROR" are recorded.
    explicit TablePlayer(const std::wstring& stylesText = playerStylesText()) : m_clock(1000000)
    {
        Lanthorn::XMLNode styles;
        Lanthorn::readXML(styles, stylesText, 1);
        Lanthorn::XMLNode set;
        Lanthorn::readXML(set, L"<KARTENSET NAME=\"PLAYER\" DEFAULT_SIZE=\"88 128\"/>", 1);
        startCleanManagers(styles, set);
        recordCounters();
    }

    // Fresh managers with the look the game loads: the styles file `stylesFile` (read from
    // `fileName`, its card sets with it), then the player's choice `choice` when there is one
    // (the "SOLITAIRE" node of the settings file).
    TablePlayer(Lanthorn::XMLNode& stylesFile, const std::wstring& fileName, Lanthorn::XMLNode* choice)
        : m_clock(1000000)
    {
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
        StyleManager::getInstance()->load(stylesFile, fileName);
        if (choice)
            StyleManager::getInstance()->load(*choice, L"config.cfg");
        PartikelManager::getInstance()->reset();
        StatistikManager::getInstance()->reset();
        AchivementManager::getInstance()->clear();
        recordCounters();
    }

    // Drops the managers (the real clock comes back with the fake one's end).
    ~TablePlayer() override
    {
        disconnect_all();
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
        AchivementManager::getInstance()->clear();
    }
    TablePlayer(const TablePlayer&) = delete;
    TablePlayer& operator=(const TablePlayer&) = delete;

    static Kartenmanager* km() { return Kartenmanager::getInstance(); }
    SolitaireCamera& camera() { return m_camera; }
    Platform::ManualTickSource& clock() { return m_clock; }

    // Reads the variant file at `osPath`, loads it on a reset table and deals game `gameName`
    // at once, then lets the table settle (the first evaluation runs). False when the file
    // cannot be read.
    bool start(const std::string& osPath, const std::wstring& gameName)
    {
        return startFile(Lanthorn::fromOsPath(osPath), gameName);
    }

    // The same for a variant file named as the engine's files are ("data\Level\X.sol"): from
    // the loose files or the mounted archive.
    bool startFile(const std::wstring& fileName, const std::wstring& gameName)
    {
        Lanthorn::XMLNode root;
        if (!Lanthorn::readXML(root, fileName, 0))
            return fail(L"the variant file " + fileName + L" cannot be read");
        km()->reset();
        km()->load(root, fileName);
        m_ended = 0;
        m_won = false;
        m_lastError.clear();
        km()->startGame(&m_camera, gameName, true, {}, {}, 0.0f);
        return settle() && checkCards();
    }

    // Starts a shipped variant by its file name (without ".sol") from `sourceDir`/data/Level.
    bool startShipped(const std::string& sourceDir, const std::string& variant, const std::wstring& gameName)
    {
        return start(sourceDir + "/data/Level/" + variant + ".sol", gameName);
    }

    // Carries out one action written as in the file comment. False when the action names
    // nothing on the table, cannot be reached with the mouse, or leaves a card on no pile or on
    // two; lastError says why.
    bool perform(const std::wstring& action)
    {
        m_lastError.clear();
        const std::wstring text = trim(action);
        const size_t arrow = text.find(L" > ");
        if (arrow != std::wstring::npos)
            return dragAction(trim(text.substr(0, arrow)), trim(text.substr(arrow + 3)));
        if (text == L"undo") {
            km()->undo(-1, false, false);
            return settle() && checkCards();
        }
        if (text == L"free undo") {
            km()->setClickMode(CLICKMODE_UNDO);
            return settle() && checkCards();
        }
        if (text == L"shuffle") {
            km()->shuffleKarten();
            return settle() && checkCards();
        }
        if (text == L"shuffle pile") {
            km()->setClickMode(CLICKMODE_SHUFFLE);
            return settle() && checkCards();
        }
        if (text == L"right double")
            return rightDoubleClick();
        if (startsWith(text, L"click "))
            return clickAction(trim(text.substr(6)), false);
        if (startsWith(text, L"double "))
            return clickAction(trim(text.substr(7)), true);
        if (startsWith(text, L"right "))
            return rightClick(trim(text.substr(6)));
        return fail(L"unknown action \"" + text + L"\"");
    }

    // Why the last action failed (empty after a good one).
    const std::wstring& lastError() const { return m_lastError; }
    // How often `gameEnded` was emitted since the deal, and whether the last one told a win.
    int gameEndedCount() const { return m_ended; }
    bool gameWon() const { return m_won; }
    // The value of a recorded achievement counter.
    static float counter(const wchar_t* name)
    {
        Achivement* found = AchivementManager::getInstance()->findAchivement(name);
        return found ? found->value : 0.0f;
    }

    // [SECTION] Mouse gestures at screen points

    // One press of a mouse button and its release, at screen points.
    struct Gesture {
        Lanthorn::LanthornMouseButton button;
        D3DXVECTOR2 press;
        D3DXVECTOR2 release;
    };

    // From now on every press and release is added to `gestures` (null: no more recording).
    void recordGestures(std::vector<Gesture>* gestures) { m_gestures = gestures; }

    // A press of `button` at `cursor`, then the same button's release there.
    void pressAndRelease(const Lanthorn::LanthornMouseButton& button, const D3DXVECTOR2& cursor)
    {
        press(button, cursor);
        release(button, cursor);
    }

    // The button goes down at `cursor` (the mouse record shows it held).
    void press(const Lanthorn::LanthornMouseButton& button, const D3DXVECTOR2& cursor)
    {
        m_cursor = cursor;
        m_mouse.rawState.rgbButtons[button] = 0x80;
        if (m_gestures)
            m_gestures->push_back({button, cursor, cursor});
        km()->onMousePress(m_mouse, button, cursor);
    }

    // The button comes up at `cursor`.
    void release(const Lanthorn::LanthornMouseButton& button, const D3DXVECTOR2& cursor)
    {
        m_cursor = cursor;
        m_mouse.rawState.rgbButtons[button] = 0;
        if (m_gestures && !m_gestures->empty() && m_gestures->back().button == button)
            m_gestures->back().release = cursor;
        km()->onMouseRelease(m_mouse, button, cursor);
    }

    // The pointer moves to `cursor` (one horizontal and one vertical motion event).
    void moveTo(const D3DXVECTOR2& cursor)
    {
        m_mouse.deltaX = cursor.x - m_cursor.x;
        m_mouse.deltaY = 0.0f;
        m_cursor.x = cursor.x;
        km()->onMouseMove(m_mouse, Lanthorn::ACHSE_X, m_cursor);
        m_mouse.deltaX = 0.0f;
        m_mouse.deltaY = cursor.y - m_cursor.y;
        m_cursor.y = cursor.y;
        km()->onMouseMove(m_mouse, Lanthorn::ACHSE_Y, m_cursor);
    }

    // One frame: the clock moves on, the camera and the table update, a render list is built.
    void frame(const std::uint64_t& ms = FRAME_MS)
    {
        m_clock.advance(ms);
        const double dt = double(ms) / 1000.0;
        m_camera.update(dt, nullptr, false);
        km()->update(dt, dt, m_cursor);
        RenderContext context(nullptr, &m_camera);
        RenderList list;
        km()->addToRenderList(context, list);
        list.sortByDepth();
    }

    // A frame of PAUSE_MS, then frames of FRAME_MS until no card moves or waits and no
    // evaluation is pending; false (with lastError) when the table never comes to rest.
    bool settle()
    {
        frame(PAUSE_MS);
        for (int i = 0; i < MAX_SETTLE_FRAMES; ++i) {
            if (isAtRest())
                return true;
            frame();
        }
        return fail(L"the table does not come to rest");
    }

    // True when the camera has reached its targets, no card moves, turns, fades, flies or
    // waits and no evaluation is pending.
    bool isAtRest() const
    {
        if (km()->isEvaluationPending())
            return false;
        if (m_camera.getPosition() != m_camera.getTargetPosition() || m_camera.getZoom() != m_camera.getTargetZoom())
            return false;
        for (Karte* karte : km()->getKarten()) {
            if (karte->getFlight() || karte->getDelayTimer() > 0.0f || karte->getWaitTimer() > 0.0f ||
                karte->getReadyTimer() > 0.0f)
                return false;
            if (isMoving(karte->position) || isMoving(karte->turn) || isMoving(karte->alpha) ||
                isMoving(karte->scale) || isMoving(karte->rotation))
                return false;
        }
        return true;
    }

    // [SECTION] Finding cards, piles and the points they show at

    // The pile of that name, else null.
    static Kartenstapel* findStapel(const std::wstring& name) { return km()->findStapel(name); }

    // The card a reference names: "HERZ 7" or "HERZ 7@T2" (the one on pile T2). Among several
    // of the name a face-up one is taken when there is exactly one; otherwise null.
    static Karte* findKarte(const std::wstring& reference)
    {
        std::wstring name = reference;
        Kartenstapel* on = nullptr;
        const size_t at = reference.find(L'@');
        if (at != std::wstring::npos) {
            name = reference.substr(0, at);
            on = findStapel(reference.substr(at + 1));
            if (!on)
                return nullptr;
        }
        std::vector<Karte*> named;
        for (Karte* karte : km()->getKarten())
            if (karte->getName() == name && (!on || karte->getStapel() == on))
                named.push_back(karte);
        if (named.size() == 1)
            return named[0];
        std::vector<Karte*> faceUp;
        for (Karte* karte : named)
            if (karte->isVisible())
                faceUp.push_back(karte);
        return faceUp.size() == 1 ? faceUp[0] : nullptr;
    }

    // How an action names the card: its name, with "@pile" when another card of the same
    // name is on the table.
    static std::wstring karteReference(Karte* karte)
    {
        int same = 0;
        for (Karte* other : km()->getKarten())
            if (other->getName() == karte->getName())
                ++same;
        if (same > 1 && karte->getStapel())
            return karte->getName() + L"@" + karte->getStapel()->getName();
        return karte->getName();
    }

    // How a click names the card: as karteReference does, but by its pile when that does not
    // tell the card apart (two decks can put both face-down cards of a name on one stock) and
    // the card is the pile's top card, which a press on the pile meets.
    static std::wstring clickReference(Karte* karte)
    {
        const std::wstring reference = karteReference(karte);
        if (findKarte(reference) == karte || !karte->getStapel())
            return reference;
        std::vector<Karte*> free;
        karte->getStapel()->getFreeKarten(free);
        if (!free.empty() && free.back() == karte)
            return karte->getStapel()->getName();
        return reference;
    }

    // A screen point where the card shows (nothing of `excluded` counted): the visible point
    // nearest the card's middle. False when the card is wholly covered or off the table.
    bool pointOnKarte(Karte* karte, const Kartenstapel::Run& excluded, D3DXVECTOR2& out)
    {
        Lanthorn::RectF rect;
        karte->getTableRect(rect, &m_camera, true);
        return findPoint(rect, excluded, out, [karte](Karte* hit, Kartenstapel*, int) { return hit == karte; });
    }

    // A screen point where the pile itself is hit (no card over it).
    bool pointOnStapel(Kartenstapel* stapel, const Kartenstapel::Run& excluded, D3DXVECTOR2& out)
    {
        Lanthorn::RectF rect;
        stapel->getTableRect(rect, &m_camera);
        return findPoint(rect, excluded, out,
                         [stapel](Karte* hit, Kartenstapel* on, int) { return hit == nullptr && on == stapel; });
    }

    // Where to let go of a run so that it lands on the pile: on its last free card, or on the
    // pile when it holds none.
    bool dropPoint(Kartenstapel* target, const Kartenstapel::Run& held, D3DXVECTOR2& out)
    {
        std::vector<Karte*> free;
        target->getFreeKarten(free);
        for (auto it = free.rbegin(); it != free.rend(); ++it)
            if (!inRun(*it, held) && pointOnKarte(*it, held, out))
                return true;
        if (pointOnStapel(target, held, out))
            return true;
        Lanthorn::RectF rect;
        target->getTableRect(rect, &m_camera);
        return findPoint(rect, held, out, [target](Karte*, Kartenstapel* on, int) { return on == target; });
    }

    // [SECTION] Actions

    // Drags `karte` (with the cards its pile lets go with it) onto `target`, or onto the card
    // `onto` of it, through press, two motions and the release.
    bool drag(Karte* karte, Kartenstapel* target, Karte* onto)
    {
        const Kartenstapel::Run run = karte->getRun(false, 0, Kartenstapel::UNLIMITED);
        D3DXVECTOR2 from;
        D3DXVECTOR2 to;
        if (!pointOnKarte(karte, {}, from))
            return fail(L"no point of " + karte->getName() + L" can be pressed");
        const bool found = onto ? pointOnKarte(onto, run, to) : dropPoint(target, run, to);
        if (!found)
            return fail(L"no point over " + (onto ? onto->getName() : target->getName()) + L" to let go");
        press(Lanthorn::MOUSE_LEFT, from);
        frame();
        moveTo((from + to) * 0.5f);
        frame();
        moveTo(to);
        frame(PAUSE_MS); // long enough for the drop feedback over the target
        release(Lanthorn::MOUSE_LEFT, to);
        return settle() && checkCards();
    }

    // Presses (and lets go of) the card or pile a reference names; a pile is pressed on its
    // last free card, or on itself when it holds none. With `twice`, the window's double
    // click follows the first click.
    bool clickAction(const std::wstring& reference, const bool& twice)
    {
        D3DXVECTOR2 point;
        if (!pointFor(reference, point))
            return false;
        pressAndRelease(Lanthorn::MOUSE_LEFT, point);
        if (twice) {
            m_clock.advance(30);
            m_mouse.rawState.rgbButtons[0] = 0x80;
            km()->onMouseDoubleClick(m_mouse, Lanthorn::MOUSE_LEFT, point);
            release(Lanthorn::MOUSE_LEFT, point);
        }
        return settle() && checkCards();
    }

    // A right click on the card or pile a reference names.
    bool rightClick(const std::wstring& reference)
    {
        D3DXVECTOR2 point;
        if (!pointFor(reference, point))
            return false;
        pressAndRelease(Lanthorn::MOUSE_RIGHT, point);
        return settle() && checkCards();
    }

    // A double right click beside the table: every pile sends its cards to the goal piles.
    bool rightDoubleClick()
    {
        const D3DXVECTOR2 point(1.0f, 1.0f);
        pressAndRelease(Lanthorn::MOUSE_RIGHT, point);
        m_clock.advance(30);
        m_mouse.rawState.rgbButtons[1] = 0x80;
        km()->onMouseDoubleClick(m_mouse, Lanthorn::MOUSE_RIGHT, point);
        release(Lanthorn::MOUSE_RIGHT, point);
        return settle() && checkCards();
    }

    // The action that carries a move candidate out, in the words of the file comment.
    static std::wstring describe(const MoveCandidate& candidate)
    {
        if (candidate.clickOnLeer && candidate.source)
            return L"click " + candidate.source->getName();
        if (candidate.clickOnVerdeckt && candidate.karte)
            return L"click " + clickReference(candidate.karte);
        if (!candidate.move || !candidate.karte || !candidate.target)
            return std::wstring();
        std::vector<Karte*> free;
        candidate.target->getFreeKarten(free);
        const bool byKarte = candidate.targetKarte && (free.size() > 1 || candidate.target == candidate.source);
        return karteReference(candidate.karte) + L" > " +
               (byKarte ? karteReference(candidate.targetKarte) : candidate.target->getName());
    }

    // [SECTION] Checks

    // Empty when every card of the table lies on exactly one pile and names that pile (a
    // collected extra card lies on none); otherwise what is wrong, card by card.
    static std::wstring misplacedKarten()
    {
        std::map<Karte*, std::vector<Kartenstapel*>> where;
        std::vector<Karte*> karten;
        for (Kartenstapel* stapel : km()->getStapel()) {
            stapel->getKarten(karten, true, true);
            for (Karte* karte : karten)
                where[karte].push_back(stapel);
        }
        std::wstring problems;
        for (Karte* karte : km()->getKarten()) {
            auto found = where.find(karte);
            const size_t count = found == where.end() ? 0 : found->second.size();
            if (count == 0) {
                if (karte->getFarbe() != FARBE_EXTRA)
                    problems += karte->getName() + L" lies on no pile; ";
            } else if (count > 1) {
                problems += karte->getName() + L" lies on " + std::to_wstring(count) + L" piles; ";
            } else if (karte->getStapel() != found->second[0]) {
                problems +=
                    karte->getName() + L" lies on " + found->second[0]->getName() + L" but names another pile; ";
            }
            if (found != where.end())
                where.erase(found);
        }
        for (const auto& [karte, piles] : where)
            problems += L"a card that is not on the table's list lies on " + piles[0]->getName() + L"; ";
        return problems;
    }

private:
    // Records the counters "KARTEN_MOVED" and "KARTEN_MOVE_ERROR" and listens for the end of
    // the game.
    void recordCounters()
    {
        for (const wchar_t* name : {L"KARTEN_MOVED", L"KARTEN_MOVE_ERROR"})
            AchivementManager::getInstance()->addAchivement(new Achivement(name, 1e9f, 1e9f, 1e9f, true));
        km()->gameEnded.connect(this, &TablePlayer::onGameEnded);
    }

    static bool isMoving(const Lanthorn::Interpolation<float, float>& motion)
    {
        return motion.running && motion.position < 1.0f && motion.speed > 0.0f;
    }
    static bool isMoving(const Lanthorn::Interpolation<D3DXVECTOR2, float>& motion)
    {
        return motion.running && motion.position < 1.0f && motion.speed > 0.0f;
    }

    static bool startsWith(const std::wstring& text, const std::wstring& prefix)
    {
        return text.compare(0, prefix.size(), prefix) == 0;
    }

    static std::wstring trim(const std::wstring& text)
    {
        const size_t first = text.find_first_not_of(L" \t");
        if (first == std::wstring::npos)
            return std::wstring();
        return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
    }

    static bool inRun(Karte* karte, const Kartenstapel::Run& run)
    {
        return std::any_of(run.begin(), run.end(), [karte](const Karte::KarteDistance& e) { return e.first == karte; });
    }

    bool fail(const std::wstring& why)
    {
        m_lastError = why;
        return false;
    }

    // The check after every action.
    bool checkCards()
    {
        const std::wstring problems = misplacedKarten();
        return problems.empty() || fail(problems);
    }

    // The point a click reference names: a card, or a pile's last free card, or the pile.
    bool pointFor(const std::wstring& reference, D3DXVECTOR2& out)
    {
        if (Kartenstapel* stapel = findStapel(reference)) {
            std::vector<Karte*> free;
            stapel->getFreeKarten(free);
            for (auto it = free.rbegin(); it != free.rend(); ++it)
                if (pointOnKarte(*it, {}, out))
                    return true;
            return pointOnStapel(stapel, {}, out) || fail(L"no point of " + reference + L" can be pressed");
        }
        Karte* karte = findKarte(reference);
        if (!karte)
            return fail(L"no single card or pile is called " + reference);
        return pointOnKarte(karte, {}, out) || fail(L"no point of " + reference + L" can be pressed");
    }

    // Tries the points of a grid inside `rect` (screen units), nearest its middle first, and
    // takes the first at which picking finds what `wanted` accepts.
    template <class Wanted>
    bool findPoint(const Lanthorn::RectF& rect, const Kartenstapel::Run& excluded, D3DXVECTOR2& out, Wanted wanted)
    {
        const float left = std::min(rect.left, rect.right);
        const float right = std::max(rect.left, rect.right);
        const float top = std::min(rect.top, rect.bottom);
        const float bottom = std::max(rect.top, rect.bottom);
        const D3DXVECTOR2 middle(std::floor((left + right) * 0.5f), std::floor((top + bottom) * 0.5f));
        constexpr int STEPS = 12;
        std::vector<std::pair<float, D3DXVECTOR2>> points{{0.0f, middle}};
        for (int iy = 1; iy < STEPS; ++iy) {
            for (int ix = 1; ix < STEPS; ++ix) {
                const D3DXVECTOR2 point(std::floor(left + (right - left) * float(ix) / STEPS),
                                        std::floor(top + (bottom - top) * float(iy) / STEPS));
                const D3DXVECTOR2 d = point - middle;
                points.push_back({d.x * d.x + d.y * d.y + 1.0f, point});
            }
        }
        std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const Kartenmanager::PickOrder order = km()->pickOrder(&m_camera); // nothing moves while we look
        for (const auto& [distance, point] : points) {
            Karte* hit = nullptr;
            Kartenstapel* on = nullptr;
            const int code = km()->pickAt(PickArea(&m_camera, point), order, hit, on, excluded);
            if (wanted(hit, on, code)) {
                out = point;
                return true;
            }
        }
        return false;
    }

    // A drag named by text: the card (reference) onto a pile name or a card reference.
    bool dragAction(const std::wstring& from, const std::wstring& to)
    {
        Karte* karte = findKarte(from);
        if (!karte)
            return fail(L"no single card is called " + from);
        if (Kartenstapel* target = findStapel(to))
            return drag(karte, target, nullptr);
        Karte* onto = findKarte(to);
        if (!onto || !onto->getStapel())
            return fail(L"no single pile or card is called " + to);
        return drag(karte, onto->getStapel(), onto);
    }

    void onGameEnded(const bool& won, const float&, const float&, const unsigned long&, const unsigned long&,
                     const float&)
    {
        ++m_ended;
        m_won = won;
    }

    Platform::ManualTickSource m_clock;
    SolitaireCamera m_camera;
    Lanthorn::MouseState m_mouse;
    D3DXVECTOR2 m_cursor{0.0f, 0.0f};
    std::wstring m_lastError;
    int m_ended = 0;
    bool m_won = false;
    std::vector<Gesture>* m_gestures = nullptr;
};

} // namespace Solitaire
