#pragma once
// Solitaire::Kartenstapel::Anordnung: one node of a pile's layout graph.
//
// Every pile keeps its cards in one or more layout nodes. A node says where its cards lie:
// from an anchor point, card after card along straight steps that depend on whether the card
// below shows its face, lies face down or is highlighted, or along a spline. Nodes are linked
// by name ("NEXT") into a directed graph: a node whose predecessors are full passes further
// cards to its successors, so one pile forms a column, a fan, a pyramid or a spiral purely from
// data. The pile owns its nodes; moves, the deal, undo and the quick save fill and empty them;
// the pile's card order, its free cards and every card's target position come from here.
//
// [SECTION] Construction and links
// [SECTION] Card bookkeeping
// [SECTION] Geometry
// [SECTION] Wishes
// [SECTION] Undo and quick save
// [SECTION] Settings

#include "game/table/Karte.h"
#include "game/table/Kartenstapel.h"
#include "game/table/UndoObjekt.h"
#include "game/table/Wunsch.h"

#include "engine/core/NamedObject.h"
#include "platform/D3DXMath.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Lanthorn {
class Spline;
class XMLNode;
} // namespace Lanthorn

namespace Solitaire {

class Kartenstapel::Anordnung : public UndoObjekt, public Lanthorn::NamedObject {
public:
    // Run (a list of (card, distance) pairs) and UNLIMITED ("no limit", 4294967295) are the
    // pile's (Kartenstapel.h).

    // Centre modes of the anchor ("CENTER_MODE"), per axis.
    enum CenterMode : int { CENTER_MIN = 0, CENTER_MEDIAN = 1, CENTER_MAX = 2, CENTER_VERH = 3 };

    // A snapshot of the node for the table's undo: its card list and fill ratio.
    class AnordnungUndoData : public UndoData {
    public:
        explicit AnordnungUndoData(Anordnung* anordnung);
        // Puts the card list and the fill ratio back into the node.
        void restore() override;

        std::vector<Karte*> karten;
        float fillRatio = 0.0f;
    };

    // [SECTION] Construction and links

    // Reads an "ANORDNUNG" node for the pile `owner` (which may be null in tests: the node then
    // has no pile geometry, anchor (0, 0), offset unit (0, 0)).
    Anordnung(Lanthorn::XMLNode& node, Kartenstapel* owner);
    // A copy of another node for another pile (pile templates): every setting, the weights, a
    // deep copy of the spline, the next names, the fill ratio and the wishes. Cards, random
    // lists and links start empty.
    Anordnung(const Anordnung& other, Kartenstapel* owner);
    // Releases the spline; the cards are not owned.
    ~Anordnung() override;
    Anordnung& operator=(const Anordnung&) = delete;

    // Links this node to the owner's nodes named in its "NEXT" list, in order; unknown names
    // are ignored. Called once all nodes of the pile are read.
    void resolveNext();
    // Links `next` after this node directly (also its previous list). For piles built in code.
    void addNext(Anordnung* next);

    // [SECTION] Card bookkeeping

    // The node that takes the next card added to this branch, and its slot count (the number of
    // cards before the new card in this branch); null and UNLIMITED when there is no room.
    // Predecessors fill first; among next nodes the one with the fewest cards before wins.
    Anordnung* findFreeAnordnung(unsigned& slotCount);
    // Appends the card to this node, gives it a slot number, its pile and pile name, and a
    // random offset and rotation for a slot the node has never used before.
    void addKarte(Karte* karte);
    // Removes the card from this node or, failing that, from the first next node (depth first)
    // that holds it. False when none does. The card's links and pile are left to the caller.
    bool removeKarte(Karte* karte);
    // Rebuilds the lies-on links and slot numbers of this node's cards and, recursively, of
    // its next nodes: each card lies on the one before it, a node's first card on the last card
    // of each previous node that holds cards.
    void relink();
    // Whether this node (not its next nodes) holds the card.
    bool containsKarte(Karte* karte) const;
    // The slots used before this node: the largest count among the previous nodes, plus this
    // node's own slots ever used unless `excludeSelf`.
    unsigned getSlotsBefore(const bool& excludeSelf) const;
    // Appends the cards of this branch in pile order (each node's cards bottom first, then its
    // next nodes depth first, each card once), only face-down ones with `faceDown` and only
    // face-up ones with `faceUp`.
    void collectKarten(const bool& faceDown, const bool& faceUp, std::vector<Karte*>& out);
    // The number of cards in this branch; a node reached on two paths counts once.
    unsigned getKartenCount() const;
    // Appends the cards of this branch that no card lies on, in pile order.
    void getFreeKarten(std::vector<Karte*>& out);
    // The first card of the first node holding one, breadth first from this node; null when
    // the branch is empty.
    Karte* findFirstKarte();
    // The top card of this node, else of its first previous node (and so on); null at the root.
    Karte* findLastKarte();
    // The room of this branch: the maximum card counts (minus the cards held, with `free`) of
    // this node and every node after it, each node once; UNLIMITED when any node has no limit.
    unsigned getCapacity(const bool& free) const;
    // Makes the first card of this node a star card (AUTO_CREATE_EXTRACARD_WISH): an existing
    // wish for slot 0 becomes an EXTRA wish (false); otherwise every wish moves one slot on, the
    // maximum grows by one and a new EXTRA wish for slot 0 is added (true).
    bool createExtraCardWish();

    // [SECTION] Geometry

    // Counts the first min(card count, limit) cards as visible, invisible or selected (star
    // cards are skipped while the style hides them); slots past the card count are invisible.
    void countSlotKinds(unsigned& visible, unsigned& invisible, unsigned& selected, const unsigned& limit) const;
    // The offset of slot `index` of `total` from the node's anchor, in table units before the
    // card size is applied: x, y and the rotation in degrees (z).
    D3DXVECTOR3 getSlotOffset(const unsigned& index, const unsigned& total) const;
    // The anchor: the pile's position, or a point made from the previous nodes' end points by
    // the centre modes.
    D3DXVECTOR2 getStartPosition() const;
    // Where a card after this node's last card would lie.
    D3DXVECTOR2 getEndPosition() const;
    // Moves every card of this node (except those of `excluded`) to its slot, at `speed`.
    void placeKarten(const float& speed, const Run& excluded);

    // [SECTION] Wishes

    // Appends one card request per allowed card for every wish of this node (none for a wish
    // beyond the maximum); relational wishes resolve against the card already in the node.
    void getWishCandidates(std::vector<WunschKarte>& out);
    // The card requests for the slot that the next card of this branch goes to: 0 to 3
    // records filled (0 when no wish is for that slot or the wish allows nothing).
    unsigned getNextWish(WunschKarte& out1, WunschKarte& out2, WunschKarte& out3);
    const std::vector<Wunsch>& getWishes() const { return m_wishes; }
    std::vector<Wunsch>& getWishes() { return m_wishes; }

    // [SECTION] Undo and quick save

    // Records a snapshot of the card list and the fill ratio after the base's step.
    void saveUndoStep() override;
    // Writes the name and one bare value per card (its index), bottom card first.
    void saveState(Lanthorn::XMLNode& node);
    // Refills the card list from a node written by saveState, looking the cards up by index
    // in the card manager's card list; unknown indexes are skipped. The random lists stay.
    void loadState(Lanthorn::XMLNode& node);
    // The same with the cards looked up in `karten`.
    void loadState(Lanthorn::XMLNode& node, const std::vector<Karte*>& karten);

    // [SECTION] Settings
    // The node's settings and state as read from its node or set by the pile; the pile, the
    // move rules, the drawing and tests read them.

    Kartenstapel* getOwner() const { return m_owner; }
    const std::vector<Karte*>& getKarten() const { return m_karten; }
    const std::vector<Anordnung*>& getNext() const { return m_next; }
    const std::vector<Anordnung*>& getPrevious() const { return m_previous; }
    const std::vector<std::wstring>& getNextNames() const { return m_nextNames; }
    unsigned getMaxCards() const { return m_maxCards; }
    void setMaxCards(const unsigned& maxCards) { m_maxCards = maxCards; }
    float getFillRatio() const { return m_fillRatio; }
    void setFillRatio(const float& ratio) { m_fillRatio = ratio; }
    const D3DXVECTOR2& getPositionOffset() const { return m_position; }
    float getRotation() const { return m_rotation; }
    const D3DXVECTOR3& getDeltaVisible() const { return m_deltaVisible; }
    const D3DXVECTOR3& getDeltaInvisible() const { return m_deltaInvisible; }
    const D3DXVECTOR3& getDeltaSelect() const { return m_deltaSelect; }
    // The three step weights (visible, invisible, select), summing to 1.
    D3DXVECTOR3 getWeights() const { return {m_weightVisible, m_weightInvisible, m_weightSelect}; }
    int getCenterModeX() const { return m_centerModeX; }
    int getCenterModeY() const { return m_centerModeY; }
    const D3DXVECTOR2& getCenterRatio() const { return m_centerRatio; }
    Lanthorn::Spline* getSpline() const { return m_spline; }
    // "SPLINE_START_AT_0_END_AT_END": the first card at the spline's start, the last at its end.
    bool getSplineStartAt0() const { return m_splineStartAt0; }
    bool getSplineEndAtEnd() const { return m_splineEndAtEnd; }
    const std::vector<D3DXVECTOR2>& getRandomOffsets() const { return m_randomOffsets; }
    const std::vector<float>& getRandomRotations() const { return m_randomRotations; }

    // One readable line for tests and logs: "Anordnung L1 [HERZ 7, KREUZ 8] max 3 next L2 L3".
    std::wstring toString() const;

private:
    void computeWeights();
    // The pile geometry this node is placed with (zero without an owner).
    D3DXVECTOR2 ownerPosition() const;
    D3DXVECTOR2 ownerOffsetUnit() const;
    D3DXVECTOR2 ownerCardSize() const;
    bool hidesExtraCards() const;
    // Walkers that visit every node of this branch once.
    void collectBranch(std::vector<const Anordnung*>& out) const;
    // Walkers that remember each node's answer for the length of one call, so a node that the
    // graph reaches on many paths (pyramids) is worked out once.
    struct FreeAnswer {
        Anordnung* node;
        unsigned slotCount;
    };
    unsigned getSlotsBeforeMemo(std::unordered_map<const Anordnung*, unsigned>& memo) const;
    D3DXVECTOR2 getStartPositionMemo(std::unordered_map<const Anordnung*, D3DXVECTOR2>& ends) const;
    D3DXVECTOR2 getEndPositionMemo(std::unordered_map<const Anordnung*, D3DXVECTOR2>& ends) const;
    Anordnung* findFreeMemo(unsigned& slotCount, std::unordered_map<const Anordnung*, FreeAnswer>& memo);
    bool removeKarteGuarded(Karte* karte, std::vector<const Anordnung*>& visited);
    void collectGuarded(const bool& faceDown, const bool& faceUp, std::vector<Karte*>& out,
                        std::vector<const Anordnung*>& visited);
    void relinkGuarded(std::vector<const Anordnung*>& visited);
    D3DXVECTOR3 getSplineOffset(const unsigned& index, const unsigned& total) const;
    // Resolves one wish against a reference card into up to three card requests.
    unsigned resolveWish(const Wunsch& wunsch, Karte* reference, WunschKarte out[3]) const;

    Lanthorn::Spline* m_spline = nullptr; // one reference held
    bool m_splineStartAt0 = true;
    bool m_splineEndAtEnd = true;
    bool m_useSplineDirection = false;
    float m_splineRotationOffset = 0.0f;
    float m_splineRotationFaktor = 1.0f;
    D3DXVECTOR3 m_deltaVisible{0.0f, 0.1f, 0.0f};
    D3DXVECTOR3 m_deltaInvisible{0.0f, 0.1f, 0.0f};
    D3DXVECTOR3 m_deltaSelect{0.0f, 0.2f, 0.0f};
    float m_weightVisible = 1.0f / 3.0f;
    float m_weightInvisible = 1.0f / 3.0f;
    float m_weightSelect = 1.0f / 3.0f;
    D3DXVECTOR2 m_position{0.0f, 0.0f};
    float m_rotation = 0.0f;
    unsigned m_maxCards = 1024;
    float m_splinePow = 1.0f;
    std::vector<Karte*> m_karten;
    std::vector<D3DXVECTOR2> m_randomOffsets;
    std::vector<float> m_randomRotations;
    std::vector<Anordnung*> m_next;
    std::vector<Anordnung*> m_previous;
    Kartenstapel* m_owner = nullptr;
    std::vector<std::wstring> m_nextNames;
    int m_centerModeX = CENTER_VERH;
    int m_centerModeY = CENTER_MAX;
    D3DXVECTOR2 m_centerRatio{0.5f, 0.5f};
    float m_fillRatio = 0.0f;
    std::vector<Wunsch> m_wishes;
};

} // namespace Solitaire
