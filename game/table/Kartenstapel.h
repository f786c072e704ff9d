#pragma once
// Solitaire::Kartenstapel: one pile of the table together with its whole rule set.
//
// A variant's game file describes each pile in a "STAPEL" node (reusable pile templates in
// "STAPEL_VORLAGE" nodes); the card manager creates a pile per node and lets it read the node
// through `load`. The pile owns its layout nodes (Kartenstapel::Anordnung, Anordnung.h), which
// hold its cards and decide where they lie; everything else in the pile is settings that the
// move rules, the deal, the click actions, the per-frame update and the drawing read. Cards
// enter and leave a pile through addKarte, addRun and removeKarte, which also keep the card
// links (Karte's below and above lists) and slot numbers in step with the layouts.
//
// [SECTION] Kartenstapel
//   [SECTION] Construction and reading
//   [SECTION] Layouts and cards
//   [SECTION] Adding and removing cards
//   [SECTION] Move rules (MoveRules.cpp)
//   [SECTION] Layout of the cards (Anordnung.cpp)
//   [SECTION] Deal (KartenmanagerDeal.cpp)
//   [SECTION] Per-frame update, extra cards, move candidates, click actions
//   [SECTION] Settings
//   [SECTION] Style manager slots
//   [SECTION] Render object, tooltip, quick save and undo

#include "game/table/Karte.h"
#include "game/table/KartenObjekt.h"
#include "game/table/RuleWords.h"

#include "engine/core/RectF.h"
#include "platform/D3DXMath.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lanthorn {
class D3DInterface;
class XMLNode;
} // namespace Lanthorn

namespace Solitaire {

class Kartenset;
class SolitaireCamera;
struct MoveCandidate;
struct MoveCandidateWeights;
class Style;

// [SECTION] Kartenstapel

class Kartenstapel : public KartenObjekt {
public:
    // One layout node of the pile (defined in Anordnung.h).
    class Anordnung;

    // A run: the card grabbed or dropped first (distance 0), then the cards linked to it.
    using Run = std::vector<Karte::KarteDistance>;
    // The largest unsigned value, which the settings use for "no limit".
    static constexpr unsigned UNLIMITED = 4294967295u;

    // [SECTION] Construction and reading

    // An empty pile at `index` of the manager's pile (or template) list with every default;
    // it follows the style manager's style and card set from now on.
    explicit Kartenstapel(const unsigned& index);
    // Releases every layout, the card set and the style. The cards are not owned; the ones it
    // holds (which must still live) then lie on no pile.
    ~Kartenstapel() override;
    Kartenstapel(const Kartenstapel&) = delete;
    Kartenstapel& operator=(const Kartenstapel&) = delete;

    // Reads a "STAPEL" (or "STAPEL_VORLAGE") node: the name, the template named by "VORLAGE",
    // the layouts, the root layout, the star-card wish and then every other key. A key that is
    // absent leaves its setting as it was (default or template value).
    void load(Lanthorn::XMLNode& node) override;
    // Copies the settings and layouts of a template (not its name, user name, index or cards).
    void copyFromTemplate(const Kartenstapel& vorlage);

    // [SECTION] Layouts and cards

    // The first layout whose name equals `name` exactly, else null.
    Anordnung* findAnordnung(const std::wstring& name) const;
    // Every layout of the pile, in the order they were read.
    const std::vector<Anordnung*>& getAnordnungen() const { return m_anordnungen; }
    // The layout the pile's card order starts from; null for a pile without layouts.
    Anordnung* getRootAnordnung() const { return m_rootAnordnung; }
    // The target position of the first card of the root layout's tree, else the pile's position.
    void getPosition(D3DXVECTOR2& out) const;
    // Fills `out` (emptied first) with the pile's cards in pile order, taking face-down cards
    // with `faceDown` and face-up cards with `faceUp`; empty without a root layout.
    void getKarten(std::vector<Karte*>& out, const bool& faceDown, const bool& faceUp) const;
    // The number of cards held (each card once).
    unsigned getKartenCount() const;
    // True when the root layout's graph holds no card.
    bool isEmpty() const;
    // Turns every card of every layout face up or face down at `speed`, without delay.
    void setAllVisible(const bool& faceUp, const float& speed);

    // [SECTION] Adding and removing cards

    // Puts a card on the pile: into the layout that holds `onto` (else the root's tree), where
    // that layout's graph has room. On a pair pile the card may instead pair with a free card
    // (or, dropped on a card with "ACCEPT_INNERHALB_STAPEL", with that card) and both go to a
    // "PAIR_GOAL" pile. Returns whether the card was placed or paired; on false the card is
    // left where it was, so the caller can put it back. With `relink` the card links and slot
    // numbers are rebuilt; `noPairs` forbids pairing.
    bool addKarte(Karte* karte, Karte* onto, const bool& relink, const bool& noPairs);
    // Puts every card of a run on the pile, each on the one before (the first on `target`
    // when given), and rebuilds the links. False for an empty run, a pile without root, a
    // pile (other than a pair pile) without room for the whole run, which then changes
    // nothing, and when some card found no place.
    bool addRun(const Run& run, Karte* target);
    // True when the root layout's graph has room for `count` more cards (each layout counted
    // once); false without a root layout. Moves ask it before they take cards from their source.
    bool hasRoomFor(const unsigned& count) const;
    // Takes a card out of the pile's layouts; the card then lies on no pile. With `relink` the
    // links and slot numbers are rebuilt. False (and nothing changes) when the pile does not
    // hold the card.
    bool removeKarte(Karte* karte, const bool& relink);
    // Rebuilds the card links and slot numbers of every layout reachable from the root.
    void relink();

    // [SECTION] Move rules (MoveRules.cpp)

    // The largest number of cards that may lie on a picked-up card (UNLIMITED: no limit).
    unsigned getMoveLimit() const;
    // Whether a card of this pile may be picked up (with the cards lying on it).
    bool canPickUp(Karte* karte) const;
    // Whether this pile takes the run, dropped on `target` (a card of this pile) or anywhere.
    bool acceptsRun(const Run& run, Karte* target) const;
    // Whether `upper` may lie on `lower` (or, without upper, `lower` on the empty pile) under
    // the rule pair, this pile's value range and pair setting; `run` is the run being moved.
    bool matchesRule(Karte* lower, Karte* upper, const Farbe& farbeRule, const Wert& wertRule,
                     const Run& run) const;

    // [SECTION] Layout of the cards (Anordnung.cpp)

    // Lays the whole pile out again: every card moves to its slot at `speed`, except the cards
    // of `excluded`, which stay where they are.
    void arrange(const float& speed, const Run& excluded = Run());
    // Fills `out` (emptied first) with the cards nothing lies on, in pile order; empty
    // without a root layout.
    void getFreeKarten(std::vector<Karte*>& out) const;
    // The pile's rectangle united with its cards' rectangles (at their targets with `targets`).
    Lanthorn::RectF getBounds(const bool& targets);

    // [SECTION] Deal (KartenmanagerDeal.cpp)

    // After the deal: each face-down card turns up by chance ("MAKE_KARTEN_VISIBLE_VERH" times
    // the variant's global factor).
    void revealRandomly(const float& globalFactor);
    // Before the deal of a new game on a played table: every layout lets go of its cards, the
    // history is discarded, the redeals start again from "REST_COUNT_HOLEN" and the highlight
    // goes.
    void clearForNewGame();

    // [SECTION] Per-frame update (KartenstapelUpdate.cpp)

    // The pile's per-frame step: its highlight time, turning uncovered cards up
    // ("DECKE_TOPKARTE_AUF", "TOPKARTE_IMMER_AUFGEDECKT") and refilling "AUTO_FILL" piles.
    void update(const float& dt);
    // Moves the pile; its cards travel with it rigidly (running moves keep their course).
    void setPosition(const D3DXVECTOR2& position);
    // Sets "SCALE"; every card of the pile takes the new scale at once.
    void setScale(const float& scale);

    // [SECTION] Extra cards (KartenmanagerMoves.cpp)

    // Whether a free card of the pile is an extra card (Farbe EXTRA); with `collect` each such
    // card is collected by the card manager.
    bool findExtraCards(bool collect);

    // [SECTION] Move candidates (KartenstapelCandidates.cpp)

    // Appends this pile's move candidates (clicks on face-down cards, moves onto the piles of
    // `stapel`, accordion pairs, a click on the empty pile) to `out`. Returns 1 for clicks on
    // face-down cards, the number of moves plus 2 when there are any, 2 for the empty-pile
    // click, 0 for nothing.
    unsigned collectMoveCandidates(const std::vector<Kartenstapel*>& stapel, std::vector<MoveCandidate>& out,
                                   const MoveCandidateWeights& weights);

    // [SECTION] Shuffle and click actions (KartenstapelClicks.cpp)

    // Fills `out` (emptied first) with the cards the shuffle takes from this pile by
    // "MISCHEN_MODE", and returns it.
    std::vector<Karte*>& getMischenKarten(std::vector<Karte*>& out) const;
    // Whether `karte` lies in order under the pile's accept rules: its run up to the top, or
    // for a top card the card it lies on.
    bool liesInOrder(Karte* karte) const;
    // The layout whose own card list holds `karte`, else null.
    Anordnung* findAnordnungOfKarte(Karte* karte) const;
    // The click on the empty pile ("CLICK_ON_LEER"): fetches the cards of the linked piles.
    // Returns whether an action ran.
    bool runClickOnLeer();
    // The click on a face-down card ("CLICK_ON_VERDECKT"): turns it up or deals cards onto the
    // linked piles. Returns whether an action ran.
    bool runClickOnVerdeckt(Karte* karte);

    // [SECTION] Settings
    // Each getter reads the setting of the key named beside it; setters are for the code that
    // changes a setting in play (fetch counts, goal kinds) and for tests.

    // The device interface (the process's one, taken when first asked for).
    Lanthorn::D3DInterface* getDevice();
    // The file named in the log lines of `load` (the variant file the node comes from).
    void setSourceFile(const std::wstring& file) { m_sourceFile = file; }
    const std::wstring& getSourceFile() const { return m_sourceFile; }
    // "POSITION" (table units) and "POSITION_REL" (in card sizes).
    const D3DXVECTOR2& getStapelPosition() const { return m_position; }
    const D3DXVECTOR2& getRelativePosition() const { return m_relativePosition; }
    // Sets the table position; the relative position follows once a card size is known.
    void setStapelPosition(const D3DXVECTOR2& position);
    // Sets the position in card sizes; the table position follows.
    void setRelativePosition(const D3DXVECTOR2& relative);
    // The pile offset between cards: the style's "STAPEL" "VERSCHIEBUNG" times the card set's
    // "VERSCHIEBUNG_MULT".
    const D3DXVECTOR2& getOffsetUnit() const { return m_offsetUnit; }
    // The style's "RAND_VERSCHIEBUNG" and "RAND_ROTATION".
    const D3DXVECTOR2& getRandomOffset() const { return m_randomOffset; }
    float getRandomRotation() const { return m_randomRotation; }
    // The current card set's card size (0, 0 before any card set).
    const D3DXVECTOR2& getCardSize() const { return m_cardSize; }
    float getScale() const { return m_scale; }                                  // "SCALE"

    unsigned getInitKartenSichtbar() const { return m_initKartenSichtbar; }     // "INIT_KARTEN_SICHTBAR"
    void setInitKartenSichtbar(const unsigned& n) { m_initKartenSichtbar = n; }
    unsigned getInitKartenVerdeckt() const { return m_initKartenVerdeckt; }     // "INIT_KARTEN_VERDECKT"
    void setInitKartenVerdeckt(const unsigned& n) { m_initKartenVerdeckt = n; }
    Farbe getInitKartenFarbe() const { return m_initKartenFarbe; }              // "INIT_KARTEN_FARBE"
    void setInitKartenFarbe(const Farbe& rule) { m_initKartenFarbe = rule; }
    Wert getInitKartenWert() const { return m_initKartenWert; }                 // "INIT_KARTEN_WERT"
    void setInitKartenWert(const Wert& rule) { m_initKartenWert = rule; }

    Farbe getAcceptKartenFarbe() const { return m_acceptKartenFarbe; }          // "ACCEPT_KARTEN_FARBE"
    void setAcceptKartenFarbe(const Farbe& rule) { m_acceptKartenFarbe = rule; }
    Farbe getAcceptKartenFarbeLeer() const { return m_acceptKartenFarbeLeer; }  // "ACCEPT_KARTEN_FARBE_LEER"
    void setAcceptKartenFarbeLeer(const Farbe& rule) { m_acceptKartenFarbeLeer = rule; }
    Farbe getMoveStapelFarbe() const { return m_moveStapelFarbe; }              // "MOVE_STAPEL_FARBE"
    void setMoveStapelFarbe(const Farbe& rule) { m_moveStapelFarbe = rule; }
    Wert getAcceptKartenWert() const { return m_acceptKartenWert; }             // "ACCEPT_KARTEN_WERT"
    void setAcceptKartenWert(const Wert& rule) { m_acceptKartenWert = rule; }
    Wert getAcceptKartenWertLeer() const { return m_acceptKartenWertLeer; }     // "ACCEPT_KARTEN_WERT_LEER"
    void setAcceptKartenWertLeer(const Wert& rule) { m_acceptKartenWertLeer = rule; }
    Wert getMoveStapelWert() const { return m_moveStapelWert; }                 // "MOVE_STAPEL_WERT"
    void setMoveStapelWert(const Wert& rule) { m_moveStapelWert = rule; }

    int getClickOnVerdeckt() const { return m_clickOnVerdeckt; }                // "CLICK_ON_VERDECKT" bits
    void setClickOnVerdeckt(const int& bits) { m_clickOnVerdeckt = bits; }
    int getClickOnLeer() const { return m_clickOnLeer; }                        // "CLICK_ON_LEER" bits
    void setClickOnLeer(const int& bits) { m_clickOnLeer = bits; }
    unsigned getRestCountHolen() const { return m_restCountHolen; }             // "REST_COUNT_HOLEN"
    void setRestCountHolen(const unsigned& n) { m_restCountHolen = n; }
    const WrapRange& getWrapRange() const { return m_wrapRange; }               // "WRAP_AROUND", "WRAP_MODE"
    void setWrapRange(const WrapRange& range) { m_wrapRange = range; }

    // The name lists: "QUELLSTAPEL", "ZIELSTAPEL", "VERKNÜPFT", "AUTO_FILL" (child), "PAIR_GOAL".
    const std::vector<std::wstring>& getQuellStapel() const { return m_quellStapel; }
    std::vector<std::wstring>& getQuellStapel() { return m_quellStapel; }
    const std::vector<std::wstring>& getZielStapel() const { return m_zielStapel; }
    std::vector<std::wstring>& getZielStapel() { return m_zielStapel; }
    const std::vector<std::wstring>& getVerknuepft() const { return m_verknuepft; }
    std::vector<std::wstring>& getVerknuepft() { return m_verknuepft; }
    const std::vector<std::wstring>& getAutoFillStapel() const { return m_autoFillStapel; }
    std::vector<std::wstring>& getAutoFillStapel() { return m_autoFillStapel; }
    const std::vector<std::wstring>& getPairGoal() const { return m_pairGoal; }
    std::vector<std::wstring>& getPairGoal() { return m_pairGoal; }

    unsigned getMoveStapelMaxSize() const { return m_moveStapelMaxSize; }       // "MOVE_STAPEL_MAX_SIZE"
    void setMoveStapelMaxSize(const unsigned& n) { m_moveStapelMaxSize = n; }
    unsigned getMoveStapelMinSize() const { return m_moveStapelMinSize; }       // "MOVE_STAPEL_MIN_SIZE"
    void setMoveStapelMinSize(const unsigned& n) { m_moveStapelMinSize = n; }
    std::int16_t getMoveStapel() const { return m_moveStapel; }                 // "MOVE_STAPEL"
    void setMoveStapel(const std::int16_t& mode) { m_moveStapel = mode; }
    bool getCanMoveStapel() const { return m_canMoveStapel; }                   // "CAN_MOVE_STAPEL"
    void setCanMoveStapel(const bool& on) { m_canMoveStapel = on; }
    bool getMoveStapelMaxSizeAnzVerknLeer() const { return m_moveStapelMaxSizeAnzVerknLeer; }
    void setMoveStapelMaxSizeAnzVerknLeer(const bool& on) { m_moveStapelMaxSizeAnzVerknLeer = on; }
    unsigned getMaxAnzFillKarten() const { return m_maxAnzFillKarten; }         // "MAX_ANZ_FILL_KARTEN"
    void setMaxAnzFillKarten(const unsigned& n) { m_maxAnzFillKarten = n; }
    bool getMoveStapelCheck() const { return m_moveStapelCheck; }               // "MOVE_STAPEL_CHECK"
    void setMoveStapelCheck(const bool& on) { m_moveStapelCheck = on; }
    bool getAcceptStapelCheck() const { return m_acceptStapelCheck; }           // "ACCEPT_STAPEL_CHECK"
    void setAcceptStapelCheck(const bool& on) { m_acceptStapelCheck = on; }
    unsigned getAcceptStapelSize() const { return m_acceptStapelSize; }         // "ACCEPT_STAPEL_SIZE"
    void setAcceptStapelSize(const unsigned& n) { m_acceptStapelSize = n; }
    unsigned getMinAcceptStapelSize() const { return m_minAcceptStapelSize; }   // "MIN_ACCEPT_STAPEL_SIZE"
    void setMinAcceptStapelSize(const unsigned& n) { m_minAcceptStapelSize = n; }
    bool getAutoFill() const { return m_autoFill; }                             // "AUTO_FILL" attribute
    void setAutoFill(const bool& on) { m_autoFill = on; }
    bool getAutoFillMakeVisible() const { return m_autoFillMakeVisible; }       // "AUTO_FILL_MAKE_VISIBLE"
    void setAutoFillMakeVisible(const bool& on) { m_autoFillMakeVisible = on; }
    bool getOnlyActiveIfVerkLeer() const { return m_onlyActiveIfVerkLeer; }     // "ONLY_ACTIVE_IF_VERK_LEER"
    void setOnlyActiveIfVerkLeer(const bool& on) { m_onlyActiveIfVerkLeer = on; }
    unsigned getIsZielStapel() const { return m_isZielStapel; }                 // "IS_ZIELSTAPEL"
    void setIsZielStapel(const unsigned& kind) { m_isZielStapel = kind; }
    unsigned getAnzahlAufdecken() const { return m_anzahlAufdecken; }           // "ANZAHL_AUFDECKEN"
    void setAnzahlAufdecken(const unsigned& n) { m_anzahlAufdecken = n; }
    bool getUseSingleDblClick() const { return m_useSingleDblClick; }           // "USE_SINGLE_DBL_CLICK"
    void setUseSingleDblClick(const bool& on) { m_useSingleDblClick = on; }
    bool isPairs() const { return m_pairs; }                                    // "PAIRS"
    void setPairs(const bool& on) { m_pairs = on; }
    StapelTyp getStapelTyp() const { return m_stapelTyp; }                      // "STAPELTYP"
    void setStapelTyp(const StapelTyp& typ) { m_stapelTyp = typ; }
    int getMischenMode() const { return m_mischenMode; }                        // "MISCHEN_MODE" bits
    void setMischenMode(const int& bits) { m_mischenMode = bits; }
    bool getDrawStapel() const { return m_drawStapel; }                         // "DRAW_STAPEL"
    void setDrawStapel(const bool& on) { m_drawStapel = on; }
    bool getDeckeTopkarteAuf() const { return m_deckeTopkarteAuf; }             // "DECKE_TOPKARTE_AUF"
    void setDeckeTopkarteAuf(const bool& on) { m_deckeTopkarteAuf = on; }
    Kartenset* getKartenset() const { return m_kartenset; }
    Style* getStyle() const { return m_style; }
    float getMakeKartenVisibleVerh() const { return m_makeKartenVisibleVerh; }  // "MAKE_KARTEN_VISIBLE_VERH"
    void setMakeKartenVisibleVerh(const float& chance) { m_makeKartenVisibleVerh = chance; }
    float getRenderIndex() const { return m_renderIndex; }                      // "RENDER_INDEX"
    void setRenderIndex(const float& index) { m_renderIndex = index; }
    float getWildcardProp() const { return m_wildcardProp; }                    // "WILDCARD_PROP"
    void setWildcardProp(const float& factor) { m_wildcardProp = factor; }
    float getJokerProp() const { return m_jokerProp; }                          // "JOKER_PROP"
    void setJokerProp(const float& factor) { m_jokerProp = factor; }
    std::int16_t getAbschattung() const { return m_abschattung; }               // "ABSCHATTUNG"
    void setAbschattung(const std::int16_t& index) { m_abschattung = index; }
    int getWinOnCardCount() const { return m_winOnCardCount; }                  // "WIN_ON_CARD_COUNT"
    void setWinOnCardCount(const int& n) { m_winOnCardCount = n; }
    bool getWinOnCardCountExcl() const { return m_winOnCardCountExcl; }         // "WIN_ON_CARD_COUNT_EXCL"
    void setWinOnCardCountExcl(const bool& on) { m_winOnCardCountExcl = on; }
    bool getCanEigeneKartenAufSichSelbstLegen() const { return m_canEigeneKartenAufSichSelbstLegen; }
    void setCanEigeneKartenAufSichSelbstLegen(const bool& on) { m_canEigeneKartenAufSichSelbstLegen = on; }
    bool getAddCardsIndividually() const { return m_addCardsIndividually; }     // "ADD_CARDS_INDUVIDUALLY"
    void setAddCardsIndividually(const bool& on) { m_addCardsIndividually = on; }
    bool getTopkarteImmerAufgedeckt() const { return m_topkarteImmerAufgedeckt; } // "TOPKARTE_IMMER_AUFGEDECKT"
    void setTopkarteImmerAufgedeckt(const bool& on) { m_topkarteImmerAufgedeckt = on; }
    bool getClickOnVerdecktIgnoreVerdeckt() const { return m_clickOnVerdecktIgnoreVerdeckt; }
    void setClickOnVerdecktIgnoreVerdeckt(const bool& on) { m_clickOnVerdecktIgnoreVerdeckt = on; }
    bool getAutoMoveDealedCardsToGoal() const { return m_autoMoveDealedCardsToGoal; }
    void setAutoMoveDealedCardsToGoal(const bool& on) { m_autoMoveDealedCardsToGoal = on; }
    bool getAcceptInnerhalbStapel() const { return m_acceptInnerhalbStapel; }   // "ACCEPT_INNERHALB_STAPEL"
    void setAcceptInnerhalbStapel(const bool& on) { m_acceptInnerhalbStapel = on; }
    // "POST_INIT_KARTEN_AUFDECKEN" and "POST_INIT_KARTEN_VERDECKEN": depths turned after the deal.
    const std::vector<int>& getPostInitKartenAufdecken() const { return m_postInitKartenAufdecken; }
    const std::vector<int>& getPostInitKartenVerdecken() const { return m_postInitKartenVerdecken; }

    // True for a pair pile whose rule pair is the accordion's (suit and value "PAIR_ACCORDION").
    bool isAccordion() const;

    // [SECTION] Style manager slots

    // Follows a new style (null is ignored): the offset unit and random amplitudes, then every
    // card jumps to its place.
    void onStyleChanged(Style* style);
    // Follows a new card set (null is ignored): the offset unit, card size and the position
    // from the relative position, then every card jumps to its place.
    void onKartensetChanged(Kartenset* kartenset);

    // [SECTION] Render object, tooltip, quick save and undo

    // The pile's rectangle on the table: centred on its position, the card size times SCALE
    // (with a camera in screen units, as the camera's tableToScreen maps it).
    void getTableRect(Lanthorn::RectF& out, SolitaireCamera* camera) const;
    // Appends the pile with its RENDER_INDEX unless "DRAW_STAPEL" is off.
    void addToRenderList(RenderContext& context, RenderList& list) override;
    // Draws the pile's picture, the rule icons of an empty pile and the highlight through the
    // context's sprite renderer (KartenstapelRender.cpp).
    void render(RenderContext& context) override;
    // 0 for no hit; 1 when a precise area's point lies within the pile's rectangle (edges
    // included); for an area the squared width of its overlap with the pile.
    float hitTest(const PickArea& area);
    // The pile's rectangle without camera, rotation 0, centre in the middle.
    Lanthorn::SpriteDrawParams getBoundingRect() override;
    // The card set's SHAPE texture, or null without a card set.
    Lanthorn::Texture2D* getTexture() override;
    // Passes the highlight to the pile and every card it holds.
    void setSelectState(const int& state, const float& time) override;
    // The pile's tooltip (Tooltips.cpp): its kind, card count, room and, with withRules, what
    // it takes when empty; acceptsMore tells whether the pile has room for another card.
    std::wstring getTooltipText(const bool& withPile, const bool& withRules, bool& acceptsMore) override;
    // Quick save (KartenmanagerQuickSave.cpp): writes the redeals left and one "ANNORDNUNG"
    // child per layout with its cards' indexes; reading refills the layouts the node names,
    // gives their cards this pile and its SCALE, and takes the redeals left when present.
    void saveState(Lanthorn::XMLNode& node) override;
    void loadState(Lanthorn::XMLNode& node) override;

    // A snapshot of the pile for the table's undo: its relative position, scale and the
    // redeals left.
    class KartenstapelUndoData : public UndoData {
    public:
        explicit KartenstapelUndoData(Kartenstapel* stapel);
        // Puts the relative position (and so the position) and the scale back.
        void restore() override;

        D3DXVECTOR2 relativePosition{0.0f, 0.0f};
        float scale = 1.0f;
        unsigned restCountHolen = UNLIMITED; // the redeals left
    };
    // Records the pile's snapshot, then one of each layout.
    void saveUndoStep() override;
    // Drops the snapshots from `firstStep` on, of the pile and of each layout.
    void discardUndoSteps(const int& firstStep) override;
    // Steps the pile's history and each layout's; returns the pile's own change.
    int stepUndo(const int& delta) override;

    // One readable line: name, kind, card count and the cards bottom first ("HERZ 10*" face up).
    std::wstring describe() const;
    // Lets go of the cards: none keeps pointing at this pile, and its layouts are released.
    // The card manager calls it before it releases a table, so that a pile something else
    // still holds (an effect that follows it) never reaches the cards released with it.
    void forgetKarten();

private:
    // Reading helpers of load.
    void readLayouts(Lanthorn::XMLNode& node);
    void readSettings(Lanthorn::XMLNode& node, const unsigned& extraCardWish);
    void readPosition(Lanthorn::XMLNode& node);
    // Appends the bare values of the child `name` to `list`; nothing without that child.
    static void readNameList(Lanthorn::XMLNode& node, const wchar_t* name, std::vector<std::wstring>& list);
    // Releases every layout.
    void clearAnordnungen();
    // Recomputes the offset unit from the held style and card set.
    void updateOffsetUnit();
    // Sends a card and its partner of a pair to a "PAIR_GOAL" pile.
    void sendPair(Karte* karte, Karte* partner, const bool& pairMode, Kartenstapel* goal);
    // The goal pile of a pair: the first existing pile of the shuffled "PAIR_GOAL" names.
    Kartenstapel* findPairGoal() const;

    Lanthorn::D3DInterface* m_device = nullptr;
    std::wstring m_sourceFile;
    D3DXVECTOR2 m_position{0.0f, 0.0f};
    D3DXVECTOR2 m_relativePosition{0.0f, 0.0f};
    // The position was given in table units while no card size was known: the relative
    // position is derived once a card set arrives.
    bool m_relativePending = false;
    D3DXVECTOR2 m_offsetUnit{0.0f, 0.25f};
    D3DXVECTOR2 m_randomOffset{4.0f, 4.0f};
    float m_randomRotation = 5.0f;
    D3DXVECTOR2 m_cardSize{0.0f, 0.0f};
    float m_scale = 1.0f;
    std::vector<Anordnung*> m_anordnungen; // owned
    Anordnung* m_rootAnordnung = nullptr;
    unsigned m_initKartenSichtbar = 0;
    unsigned m_initKartenVerdeckt = 0;
    Farbe m_initKartenFarbe = FARBE_ALLES;
    Wert m_initKartenWert = WERT_ALLES;
    Farbe m_acceptKartenFarbe = FARBE_ALLES;
    Farbe m_acceptKartenFarbeLeer = FARBE_ALLES;
    Farbe m_moveStapelFarbe = FARBE_ALLES;
    Wert m_acceptKartenWert = WERT_ALLES;
    Wert m_acceptKartenWertLeer = WERT_ALLES;
    Wert m_moveStapelWert = WERT_ALLES;
    int m_clickOnVerdeckt = 1;
    int m_clickOnLeer = 0;
    unsigned m_restCountHolen = UNLIMITED;
    unsigned m_restCountHolenStart = UNLIMITED; // the redeals a game starts with
    WrapRange m_wrapRange;
    std::vector<std::wstring> m_quellStapel;
    std::vector<std::wstring> m_zielStapel;
    std::vector<std::wstring> m_verknuepft;
    std::vector<std::wstring> m_autoFillStapel;
    std::vector<std::wstring> m_pairGoal;
    unsigned m_moveStapelMaxSize = UNLIMITED;
    unsigned m_moveStapelMinSize = 0;
    std::int16_t m_moveStapel = 1;
    bool m_canMoveStapel = true;
    bool m_moveStapelMaxSizeAnzVerknLeer = false;
    unsigned m_maxAnzFillKarten = UNLIMITED;
    bool m_moveStapelCheck = true;
    bool m_acceptStapelCheck = true;
    unsigned m_acceptStapelSize = UNLIMITED;
    unsigned m_minAcceptStapelSize = 0;
    bool m_autoFill = false;
    bool m_autoFillMakeVisible = false;
    bool m_onlyActiveIfVerkLeer = false;
    unsigned m_isZielStapel = 0;
    unsigned m_anzahlAufdecken = 1;
    bool m_useSingleDblClick = false;
    bool m_pairs = false;
    StapelTyp m_stapelTyp = STAPELTYP_TABLEAU;
    int m_mischenMode = 1;
    bool m_drawStapel = true;
    bool m_deckeTopkarteAuf = true;
    Kartenset* m_kartenset = nullptr; // one reference held
    Style* m_style = nullptr;         // one reference held
    float m_makeKartenVisibleVerh = 0.0f;
    float m_renderIndex = 0.5f;
    float m_wildcardProp = 0.0f;
    float m_jokerProp = 0.0f;
    std::int16_t m_abschattung = 0;
    int m_winOnCardCount = -1;
    bool m_winOnCardCountExcl = true;
    bool m_canEigeneKartenAufSichSelbstLegen = false;
    bool m_addCardsIndividually = false;
    bool m_topkarteImmerAufgedeckt = false;
    bool m_clickOnVerdecktIgnoreVerdeckt = false;
    bool m_autoMoveDealedCardsToGoal = false;
    bool m_acceptInnerhalbStapel = false;
    std::vector<int> m_postInitKartenAufdecken;
    std::vector<int> m_postInitKartenVerdecken;
};

// [SECTION] Trading places (KartenstapelClicks.cpp)

// Lets `a` (in layout `la`) and `b` (in layout `lb`) trade places in their layouts' card lists
// and relinks both layouts; the cards do not move on the table until the piles are arranged.
// False, with nothing changed, when a card is missing from its layout or may not trade.
bool tradeKarten(Karte* a, Kartenstapel::Anordnung* la, Karte* b, Kartenstapel::Anordnung* lb);
// Exchanges the place-bound state of two cards (offsets, slot, pile, face, KEY, LOCK, goal
// marker, scale motion). False for extra cards, wildcards and jokers.
bool swapKartenState(Karte* a, Karte* b);
// Lets `a` and `b` trade places in their layouts when each lies in a layout of its pile; on
// success each takes the other's former pile and pile name. Returns whether they traded.
// The shuffle command and the click mode that shuffles one pile trade through it.
bool tradePlaces(Karte* a, Karte* b);

} // namespace Solitaire
