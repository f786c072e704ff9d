#pragma once
// What a frame showed, kept so that the next frame need be drawn only where it would differ.
//
// A `PictureRecord` lists the things a frame draws, in drawing order: for each an identity
// (its key), the screen area its drawing may paint and a hash of everything its drawing reads
// (its look, summed up by a `LookHash`). The GUI system, the tutorial pages and the game fill
// one after each update; compared with the record of the last frame drawn, it tells whether
// anything changed and where: the union of the old and new areas of the things that changed,
// appeared or went. The main loop skips a frame whose record shows no change, and the game
// redraws only the changed area of one that does. A look leaves out nothing that changes the
// pixels, or the change would not be drawn; a key that is not unique only makes the
// comparison see more change than there was.
//
// [SECTION] LookHash
// [SECTION] PictureRecord

#include "engine/core/RectF.h"
#include "platform/D3DXMath.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lanthorn {

// [SECTION] LookHash

// A 64-bit hash of the values a drawing reads, added one by one in a fixed order. Numbers are
// hashed by their bits, so +0 and -0 differ and two NaNs of the same bits are equal.
class LookHash {
public:
    LookHash& addInt(std::int64_t value);
    LookHash& addBool(bool value) { return addInt(value ? 1 : 0); }
    LookHash& addNumber(double value);
    LookHash& addPointer(const void* pointer);
    LookHash& addText(const std::wstring& text);
    LookHash& addRect(const RectF& rect);
    LookHash& addRect(const RECT& rect);
    LookHash& addVector(const D3DXVECTOR2& vector);
    LookHash& addColour(const D3DXCOLOR& colour);

    std::uint64_t value() const { return m_value; }

private:
    std::uint64_t m_value = 0xcbf29ce484222325ull;
};

// The key of a thing drawn: an object's address, and a number for its parts (0 for itself).
std::uint64_t pictureKey(const void* object, unsigned part = 0);

// [SECTION] PictureRecord

class PictureRecord {
public:
    // One thing drawn: its key, the screen area its drawing may paint, and its look.
    struct Item {
        std::uint64_t key;
        RectF area;
        std::uint64_t look;
    };

    // Forgets every item (the storage is kept for the next record).
    void clear() { m_items.clear(); }
    // Notes one thing drawn, after the things drawn before it.
    void add(std::uint64_t key, const RectF& area, std::uint64_t look);
    const std::vector<Item>& items() const { return m_items; }
    // Exchanges the items with the other record's.
    void swap(PictureRecord& other) { m_items.swap(other.m_items); }

    // Where the picture of this record differs from that of `earlier`: the union of the
    // areas of the items that changed (their old and their new areas), appeared or went, and
    // of those that now come after something they came before. False, and `area` untouched,
    // when none did.
    bool changedArea(const PictureRecord& earlier, RectF& area) const;
    // The same changes as separate areas (`mergeAreas`), so that a change in one corner and
    // one in another are drawn as two small rectangles, not one over the screen between them.
    // False, and `areas` empty, when nothing changed.
    bool changedAreas(const PictureRecord& earlier, std::vector<RectF>& areas) const;

private:
    void collectChanges(const PictureRecord& earlier, std::vector<RectF>& areas) const;

    std::vector<Item> m_items;
};

// At most this many separate areas come out of `mergeAreas`.
constexpr size_t MAX_CHANGED_AREAS = 8;
// Two areas merge when the rectangle around both paints at most this many pixels beyond them.
constexpr float MERGE_SLACK = 4096.0f;

// Merges the areas where one rectangle around two of them costs little more than the two
// (they overlap or lie close), and then the closest ones until at most MAX_CHANGED_AREAS are
// left.
void mergeAreas(std::vector<RectF>& areas);

} // namespace Lanthorn
