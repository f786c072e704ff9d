#pragma once
// Per-object undo history of the card table: Solitaire::UndoData and Solitaire::UndoObjekt.
//
// Cards, piles, pile layouts and the card manager each keep their own list of snapshots with a
// cursor into it. The card manager records all of them in one go after every move, so the
// cursors of every object move together and one step of the table steps each history by the
// same amount.

#include <vector>

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

class UndoObjekt;

// One snapshot of one object. Each class that records itself derives its own snapshot from
// it, holding what it needs to put itself back; the history of the owner deletes it.
class UndoData {
public:
    // A snapshot of the given owner (may be null).
    explicit UndoData(UndoObjekt* owner = nullptr) : m_owner(owner) {}
    virtual ~UndoData() = default;
    UndoData(const UndoData&) = delete;
    UndoData& operator=(const UndoData&) = delete;

    // Puts the snapshot back into its owner; the base has nothing to put back.
    virtual void restore() {}

    // The object that recorded this snapshot; a plain pointer, never owned.
    UndoObjekt* getOwner() const { return m_owner; }

protected:
    UndoObjekt* m_owner;
};

// Base of every table object that keeps its own undo history. It owns its snapshots, oldest
// first, and a cursor at the snapshot the object stands at (-1: none yet). Derived classes
// override saveUndoStep to append a snapshot of themselves after calling the base.
class UndoObjekt {
public:
    // An empty history with the cursor at -1.
    UndoObjekt() = default;
    // The same; the node is not read.
    explicit UndoObjekt(Lanthorn::XMLNode& node);
    // Deletes every snapshot.
    virtual ~UndoObjekt();
    UndoObjekt(const UndoObjekt&) = delete;
    UndoObjekt& operator=(const UndoObjekt&) = delete;

    // Drops every snapshot after the cursor (the redo tail) and advances the cursor by one.
    // Overrides call this first and then append their new snapshot, which the cursor then
    // stands at.
    virtual void saveUndoStep();

    // Deletes the snapshots from the last one down to `firstStep` inclusive and puts the
    // cursor at firstStep - 1 (also when nothing was deleted).
    virtual void discardUndoSteps(const int& firstStep);

    // Moves the cursor by `delta`, clamped to the history, restores the snapshot it then
    // stands at and returns the change actually made. An empty history restores nothing and
    // leaves the cursor at 0.
    virtual int stepUndo(const int& delta);

    // The cursor: the index of the snapshot the object stands at, -1 before the first save.
    virtual int getUndoPosition();

    // The number of snapshots held.
    int getUndoStepCount() const { return int(m_undoSteps.size()); }

protected:
    // Appends a snapshot to the history, which takes ownership. For saveUndoStep overrides.
    void appendUndoData(UndoData* data);
    // The snapshot at the index, or null outside the history.
    UndoData* getUndoData(int index) const;

    std::vector<UndoData*> m_undoSteps; // owned, oldest first
    int m_undoPosition = -1;
};

} // namespace Solitaire
