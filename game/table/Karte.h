#pragma once
// Solitaire::Karte: one card on the table.
//
// A card knows its value and suit, the pile it lies in, the cards it lies on and that lie on
// it, and every visible property (position, rotation, scale, alpha, face up or down, a LOCK and
// a KEY vector) as an animated value that the per-frame update advances. Every change of a
// visible property goes through a setter that takes a speed and a delay: speed 0 jumps to the
// new value, a positive speed animates, and a delay parks the change until the card's delay
// timer runs out, which is how staggered deals and turn-ups are made. The card manager creates
// and owns the cards; layouts place them, moves and click actions drive the setters.
//
// [SECTION] Delay bits
// [SECTION] Karte

#include "game/table/KartenObjekt.h"
#include "game/table/RuleWords.h"

#include "engine/core/Interpolation.h"
#include "engine/core/RectF.h"
#include "platform/D3DXMath.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Solitaire {

class Kartenset;
class Kartenstapel;
class Style;
struct KartenFlug;

// [SECTION] Delay bits

// Which property changes of a card wait for its delay timer.
enum KartenDelayBit : int {
    DELAY_POSITION = 1, // moveTo
    DELAY_VISIBLE = 2,  // setVisible
    DELAY_SCALE = 4,    // setScale
    DELAY_LOCK = 8,     // setLock
    DELAY_KEY = 16,     // setKey
    DELAY_ROTATION = 32,// rotateTo
    DELAY_ALPHA = 64,   // setAlpha
    DELAY_ALL = 127
};

// [SECTION] Karte

class Karte : public KartenObjekt {
public:
    // A card and its distance from another card in the card graph.
    using KarteDistance = std::pair<Karte*, int>;

    // A card of the given value and suit showing back number `backNumber`, at `index` of the
    // card manager's card list; named by its suit and value words ("HERZ 10"). It follows the
    // style manager's card set and style from now on.
    Karte(const Wert& wert, const Farbe& farbe, const std::uint8_t& backNumber, const unsigned& index);
    // Releases the card set and the style.
    ~Karte() override;
    Karte(const Karte&) = delete;
    Karte& operator=(const Karte&) = delete;

    // [SECTION] Identity
    Farbe getFarbe() const { return m_farbe; }
    Wert getWert() const { return m_wert; }
    std::uint8_t getBackNumber() const { return m_backNumber; }
    void setBackNumber(const std::uint8_t& backNumber) { m_backNumber = backNumber; }

    // [SECTION] Visible properties
    // The current (animated) position when `current` is set, else where the running move ends.
    void getPosition(D3DXVECTOR2& out, const bool& current) const;
    // Whether the card is (or is about to be) face up: the waiting face-up value while that
    // change is parked, else whether the turn ends above one half.
    bool isVisible() const;

    // Moves the card to `target`; the speed is normalised by the distance so that moves run
    // at a steady pace up to the style's "ANORDNENSPEED_MAX_LIN_DIST" and take the same time
    // beyond it. A target within 0.1 of the present one restarts nothing.
    void moveTo(const D3DXVECTOR2& target, const float& speed, const float& delay);
    // Turns the card to `angle` degrees (eased); with `normalise` the angle is first folded
    // into -90 to 90 degrees. A speed of 0 or below jumps. Angles that are no finite number are
    // ignored.
    void rotateTo(const float& angle, const float& speed, const float& delay, const bool& normalise);
    // Shifts the card by `delta` at once: the start, end and current value of its position
    // motion and its parked target, so a running move keeps its course.
    void shiftPosition(const D3DXVECTOR2& delta);
    // Turns the card face up or face down; nothing happens when it already lies that way.
    void setVisible(const bool& faceUp, const float& speed, const float& delay);
    // Scales the card.
    void setScale(const float& scale, const float& speed, const float& delay);
    // Fades the card; a card at alpha 0 is not drawn.
    void setAlpha(const float& alpha, const float& speed, const float& delay);
    // Sets the card's LOCK vector (a card with a non-zero lock cannot be picked up).
    void setLock(const D3DXVECTOR4& lock, const float& speed, const float& delay);
    // Sets the card's KEY vector.
    void setKey(const D3DXVECTOR4& key, const float& speed, const float& delay);

    // Sets the delay timer to `time` and adds `bits` to the waiting changes. When a running
    // timer is set to 0 or below, every waiting change starts now from its last requested
    // value and speed. The per-frame update calls it with the timer minus the elapsed time.
    void setDelay(const float& time, const int& bits);
    float getDelayTimer() const { return m_delayTimer; }
    int getDelayBits() const { return m_delayBits; }

    // The per-frame step: advances the nine motions, counts down the highlight's time limit,
    // the delay timer (starting the waiting changes when it runs out), the ready timer and the
    // wait timer. A negative or NaN dt changes nothing.
    void update(const float& dt);

    // The card's rectangle on the table, without a camera: centred on the (animated or final)
    // position plus the selection offset, the card-set size times the scale, narrowed while
    // the card turns over, and fitted to the aspect ratio of its face picture.
    void getTableRect(Lanthorn::RectF& out, const bool& animated) const;
    // Narrows a width or height so that w / h becomes a picture's aspect ratio (w / h); sizes
    // that are not positive and ratios that are no positive number change nothing. Cards and
    // piles fit their rectangles to their pictures with it.
    static void fitToRatio(float& w, float& h, const float& ratio);

    // [SECTION] Highlight
    // Sets the highlight (KartenObjekt) and restarts both selection motions.
    void setSelectState(const int& state, const float& time) override;
    // Starts the selection offset's next swing for the present select state.
    void restartSelectOffset();
    // Starts the selection rotation's next swing for the present select state.
    void restartSelectRotation();

    // [SECTION] Ready and wait timers
    // After `time` seconds the ready flag becomes `ready` (set through the per-frame update).
    void setReadyAfter(const float& time, const bool& ready);
    float getReadyTimer() const { return m_readyTimer; }
    float getWaitTimer() const { return m_waitTimer; }
    void setWaitTimer(const float& time) { m_waitTimer = time; }

    // [SECTION] Click actions (KartenstapelClicks.cpp)
    // The ready value the card takes when its ready timer runs out; a staggered deal sets it
    // without touching a timer that is already running.
    bool getPendingReady() const { return m_pendingReady; }
    void setPendingReady(const bool& ready) { m_pendingReady = ready; }
    // Whether the ready timer is counting down.
    bool isReadyTimerRunning() const { return m_readyTimer > 0.0f; }
    // Starts the ready timer alone (seconds); the pending value is left as it is.
    void setReadyTimer(const float& time) { m_readyTimer = time; }

    // [SECTION] Card graph
    // The cards this card lies on, and their offsets from it (one per card, for cards placed
    // relative to each other outside a pile).
    std::vector<Karte*>& getKartenBelow() { return m_kartenBelow; }
    std::vector<D3DXVECTOR2>& getOffsetsBelow() { return m_offsetsBelow; }
    // The cards lying on this card, and their offsets.
    std::vector<Karte*>& getKartenAbove() { return m_kartenAbove; }
    std::vector<D3DXVECTOR2>& getOffsetsAbove() { return m_offsetsAbove; }
    // Appends to `out` every card reached downward from this card that lies on nothing, with
    // its distance from this card; this card itself when it lies on nothing. Each card is
    // visited once, so a cycle in the links ends the walk.
    void getRootKarten(std::vector<KarteDistance>& out);
    // The run of this card: (this card, 0) first, then the cards reached through the below
    // and above lists while each allowance lasts (-1 unlimited), in breadth-first order, each
    // card once with its smallest distance. `joint` walks both list kinds from one queue; else
    // the above and below walks take turns from queues of their own.
    std::vector<KarteDistance> getRun(const bool& joint, const unsigned& belowAllowance,
                                      const unsigned& aboveAllowance);
    // True when the card's lock vector (the waiting one while a lock change is parked) has a
    // length above 0; a locked card can neither be picked up nor take a card.
    bool isLocked() const;
    // Lays `other` on this card: both link lists get their entry. Nothing happens for the card
    // itself, for a card already linked this way, or while this card's link guard is set.
    void linkAbove(Karte* other);
    // Lays this card on `other` (the mirror image of linkAbove).
    void linkBelow(Karte* other);
    // `other` no longer lies on this card: every such entry goes from both lists.
    void unlinkAbove(Karte* other);
    // This card no longer lies on `other` (the mirror image of unlinkAbove).
    void unlinkBelow(Karte* other);
    // Cuts the links to cards outside the run (`keepRun`) or to cards inside it (not keepRun).
    // A run being moved keeps its inner links and loses those to the cards it leaves behind.
    void unlinkByRun(const std::vector<KarteDistance>& run, const bool& keepRun);
    // Cuts the card out of the graph. With `bridge`, `below` and `above` all set, the gap is
    // closed: every card it lay on then carries every card that lay on it. Otherwise the links
    // below and/or above are cut. The stored offsets are refreshed afterwards.
    void detachLinks(const bool& bridge, const bool& below, const bool& above);
    // Recomputes the stored offsets: each linked card's target position minus this card's.
    void updateLinkOffsets();
    // Lays the card out again at the given speed. A card on no pile takes the cards linked to
    // it along: each moves to its neighbour's target plus its stored offset (recorded anew
    // where the links changed since). A card in a pile has its pile laid out again.
    void rearrange(const float& speed);

    // [SECTION] Pile and table state
    Kartenstapel* getStapel() const { return m_stapel; }
    void setStapel(Kartenstapel* stapel, const std::wstring& name)
    {
        m_stapel = stapel;
        m_stapelName = name;
    }
    const std::wstring& getStapelName() const { return m_stapelName; }
    int getSlotNumber() const { return m_slotNumber; }
    void setSlotNumber(const int& slot) { m_slotNumber = slot; }
    int getHeldLevel() const { return m_heldLevel; }
    void setHeldLevel(const int& level) { m_heldLevel = level; }
    // Sets the pile; the pile name follows a pile given, and the tooltip becomes outdated.
    void setStapel(Kartenstapel* stapel);
    bool isWildcard() const { return m_wildcard; }
    void setWildcard(const bool& wildcard) { m_wildcard = wildcard; }
    bool isJoker() const { return m_joker; }
    void setJoker(const bool& joker) { m_joker = joker; }
    bool isMovable() const { return m_movable; }
    void setMovable(const bool& movable) { m_movable = movable; }
    unsigned getLastGoalKind() const { return m_lastGoalKind; }
    void setLastGoalKind(const unsigned& kind) { m_lastGoalKind = kind; }
    // The card size copied from the current card set.
    const D3DXVECTOR2& getCardSize() const { return m_cardSize; }
    Kartenset* getKartenset() const { return m_kartenset; }
    Style* getStyle() const { return m_style; }

    // [SECTION] Style manager slots
    // Follows a new card set (null is ignored): keeps a reference on it, copies its card size
    // and lays the card's group out again at the style's arrange speed.
    void onKartensetChanged(Kartenset* kartenset);
    // Follows a new style (null is ignored): keeps a reference on it.
    void onStyleChanged(Style* style);

    // [SECTION] Render object
    // Appends the card with its depth for the list's stamp, unless its alpha is exactly 0.
    void addToRenderList(RenderContext& context, RenderList& list) override;
    // Draws the card through the context's sprite renderer: shadow, face or back, marks,
    // lock and key pictures and highlight (KarteRender.cpp).
    void render(RenderContext& context) override;
    // The card's rectangle as getTableRect above; with a camera in screen units, as the
    // camera's tableToScreen maps it (centre times the zoom plus the camera's position).
    void getTableRect(Lanthorn::RectF& out, SolitaireCamera* camera, const bool& animated) const;
    // The card's sort depth, computed at most once per stamp: above the cards it lies on,
    // lifted while it moves and by 1000 while it is held. Kept while the wait timer runs.
    float computeRenderDepth(const int& stamp);
    // 0 for no hit; 1 when a precise area's point lies on the card (on an opaque texel when
    // the card set asks for the texture check); for an area the squared width of its overlap
    // with the card. A card that is not ready is never hit.
    float hitTest(const PickArea& area);
    // The card's rectangle (whole numbers), rotation and centre.
    Lanthorn::SpriteDrawParams getBoundingRect() override;
    // The card set's star texture for a star card, else its SHAPE texture; null without a set.
    Lanthorn::Texture2D* getTexture() override;
    // The sort depth last computed for the card.
    float getRenderDepth() override { return m_depth; }

    // [SECTION] Dragging (KarteDrag.cpp)
    // Moves the cards of the run that are linked to each other to their stored offsets from
    // the cards they are linked to, nearest first.
    void dragRun(const float& speed, const std::vector<KarteDistance>& run);
    // Sets the held level; with `spread` every card linked above and below gets the level 1 +
    // its distance from this card (0 when `level` is 0).
    void setHeldLevel(const int& level, const bool& spread);
    // Sets the held level of this card and of every card of `run` (1 + distance from this card,
    // or 0).
    void setRunHeldLevel(const int& level, const std::vector<KarteDistance>& run);

    // [SECTION] Flight (KarteFlight.cpp)
    // Gives the card a flight along a fly spline (the card owns it; a previous flight is
    // deleted); the flight starts from the card's current position, rotation and scale.
    void setFlight(KartenFlug* flight);
    // The running flight, or null.
    KartenFlug* getFlight() const { return m_flight; }
    // Advances the running flight by `dt` seconds (the first step of update); the flight ends
    // when it reaches the end of its path.
    void advanceFlight(const float& dt);

    // [SECTION] Undo (KarteUndo.cpp)
    // A snapshot of the card for the table's undo: its links, where its motions end, identity,
    // pile, face, marks and evaluation flags.
    class KartenUndoData : public UndoData {
    public:
        explicit KartenUndoData(Karte* karte);
        // Puts the card back: links at once, motions at the style's undo speeds.
        void restore() override;

        Karte* karte = nullptr;
        std::vector<Karte*> kartenBelow;
        std::vector<Karte*> kartenAbove;
        D3DXVECTOR2 position{0.0f, 0.0f};
        float rotation = 0.0f;
        Farbe farbe = FARBE_ALLES;
        Wert wert = WERT_ALLES;
        int slotNumber = 0;
        Kartenstapel* stapel = nullptr;
        bool faceUp = false;
        std::wstring stapelName;
        float alpha = 1.0f;
        float scale = 1.0f;
        bool ready = true;
        bool wildcard = false;
        bool joker = false;
        D3DXVECTOR4 key{0.0f, 0.0f, 0.0f, 0.0f};
        D3DXVECTOR4 lock{0.0f, 0.0f, 0.0f, 0.0f};
        bool movable = false;
        unsigned lastGoalKind = 0;
    };
    // Records the card's snapshot.
    void saveUndoStep() override;

    // [SECTION] Tooltip and quick save (built with the tooltip and quick-save code)
    std::wstring getTooltipText(const bool& withPile, const bool& withRules, bool& acceptsMore) override;
    void saveState(Lanthorn::XMLNode& node) override;
    void loadState(Lanthorn::XMLNode& node) override;

    // [SECTION] Motions, advanced by update; read by drawing, picking and tests.
    Lanthorn::Interpolation<D3DXVECTOR2, float> position;
    Lanthorn::Interpolation<float, float> alpha;
    Lanthorn::Interpolation<float, float> rotation;
    Lanthorn::Interpolation<float, float> scale;
    Lanthorn::Interpolation<float, float> turn; // 0 face down, 1 face up
    Lanthorn::Interpolation<D3DXVECTOR4, float> lock;
    Lanthorn::Interpolation<D3DXVECTOR4, float> key;
    Lanthorn::Interpolation<D3DXVECTOR2, float> selectOffset;
    Lanthorn::Interpolation<float, float> selectRotation;

private:
    // Stores and returns the depth over the highest card below (the pile's place when none).
    float finishRenderDepth(const float& highest, const bool& held, const float& lift);
    // The indexes of the pending speeds.
    enum PendingSpeed : int {
        SPEED_POSITION = 0,
        SPEED_ROTATION,
        SPEED_VISIBLE,
        SPEED_LOCK,
        SPEED_SCALE,
        SPEED_ALPHA,
        SPEED_KEY,
        SPEED_COUNT
    };

    // Stores what a setter asked for; true when the change must wait for the delay timer.
    bool parkChange(const int& bit, const float& delay);
    // Starting the changes, once they no longer wait.
    void startMove(const D3DXVECTOR2& target, const float& speed);
    void startRotation(const float& angle, const float& speed);
    void startVisible(const bool& faceUp, const float& speed);
    void startFloat(Lanthorn::Interpolation<float, float>& motion, const float& value, const float& speed);
    void startVector(Lanthorn::Interpolation<D3DXVECTOR4, float>& motion, const D3DXVECTOR4& value,
                     const float& speed);
    // Slots on the selection motions' reached-end signals.
    void onSelectOffsetEnd(Lanthorn::Interpolation<D3DXVECTOR2, float>& motion);
    void onSelectRotationEnd(Lanthorn::Interpolation<float, float>& motion);
    // The aspect ratio of the face picture the card shows, 0 when there is none.
    float faceRatio() const;

    // Card graph
    std::vector<Karte*> m_kartenBelow;
    std::vector<Karte*> m_kartenAbove;
    std::vector<D3DXVECTOR2> m_offsetsBelow;
    std::vector<D3DXVECTOR2> m_offsetsAbove;

    D3DXVECTOR2 m_cardSize{0.0f, 0.0f};

    // Delayed changes: the last requested value and speed of every property.
    int m_delayBits = 0;
    float m_delayTimer = -1.0f;
    D3DXVECTOR2 m_pendingPosition{0.0f, 0.0f};
    float m_pendingRotation = 0.0f;
    float m_pendingScale = 1.0f;
    float m_pendingAlpha = 1.0f;
    bool m_pendingVisible = false;
    D3DXVECTOR4 m_pendingLock{0.0f, 0.0f, 0.0f, 0.0f};
    D3DXVECTOR4 m_pendingKey{0.0f, 0.0f, 0.0f, 0.0f};
    float m_pendingSpeeds[SPEED_COUNT] = {};
    bool m_pendingNormalise = true;
    bool m_pendingReady = true;
    float m_readyTimer = -1.0f;

    Wert m_wert;
    Farbe m_farbe;
    int m_slotNumber = 0;
    float m_waitTimer = -1.0f;
    int m_heldLevel = 0;
    KartenFlug* m_flight = nullptr; // owned
    bool m_holdGuard = false; // set while a held level spreads through the card's run
    bool m_linkGuard = false;
    bool m_wildcard = false;
    bool m_joker = false;
    Kartenstapel* m_stapel = nullptr;
    std::wstring m_stapelName;
    int m_depthStamp = 0;
    float m_depth = 0.0f;
    std::uint8_t m_backNumber;
    Kartenset* m_kartenset = nullptr; // one reference held
    Style* m_style = nullptr;         // one reference held
    bool m_movable = false;
    unsigned m_lastGoalKind = 0;
};

// True when the card is one of the run's.
bool inRun(const std::vector<Karte::KarteDistance>& run, const Karte* karte);

} // namespace Solitaire
