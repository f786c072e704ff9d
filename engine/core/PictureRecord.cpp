#include "engine/core/PictureRecord.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace Lanthorn {

// [SECTION] LookHash

namespace {

constexpr std::uint64_t kPrime = 0x100000001b3ull;

// Mixes one 64-bit value into the hash: FNV-1a over its eight bytes, folded in one step.
std::uint64_t mixHash(std::uint64_t hash, std::uint64_t value)
{
    hash ^= value;
    hash *= kPrime;
    hash ^= hash >> 29;
    return hash;
}

bool sameItem(const PictureRecord::Item& a, const PictureRecord::Item& b)
{
    return a.look == b.look && a.area.left == b.area.left && a.area.top == b.area.top &&
           a.area.right == b.area.right && a.area.bottom == b.area.bottom;
}

float size(const RectF& r)
{
    return std::max(0.0f, r.right - r.left) * std::max(0.0f, r.bottom - r.top);
}

// The pixels one rectangle around both areas paints beyond the two areas themselves (their
// overlap counted once); negative when they overlap.
float mergeGrowth(const RectF& a, const RectF& b)
{
    RectF both = a;
    both.unite(b);
    const float overlapWidth = std::min(a.right, b.right) - std::max(a.left, b.left);
    const float overlapHeight = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    const float overlap = overlapWidth > 0.0f && overlapHeight > 0.0f ? overlapWidth * overlapHeight : 0.0f;
    return size(both) - (size(a) + size(b) - overlap);
}

} // namespace

LookHash& LookHash::addInt(std::int64_t value)
{
    m_value = mixHash(m_value, std::uint64_t(value));
    return *this;
}

LookHash& LookHash::addNumber(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    m_value = mixHash(m_value, bits);
    return *this;
}

LookHash& LookHash::addPointer(const void* pointer)
{
    m_value = mixHash(m_value, std::uint64_t(reinterpret_cast<std::uintptr_t>(pointer)));
    return *this;
}

LookHash& LookHash::addText(const std::wstring& text)
{
    addInt(std::int64_t(text.size()));
    for (wchar_t c : text)
        m_value = mixHash(m_value, std::uint64_t(c));
    return *this;
}

LookHash& LookHash::addRect(const RectF& rect)
{
    return addNumber(rect.left).addNumber(rect.top).addNumber(rect.right).addNumber(rect.bottom);
}

LookHash& LookHash::addRect(const RECT& rect)
{
    return addInt(rect.left).addInt(rect.top).addInt(rect.right).addInt(rect.bottom);
}

LookHash& LookHash::addVector(const D3DXVECTOR2& vector)
{
    return addNumber(vector.x).addNumber(vector.y);
}

LookHash& LookHash::addColour(const D3DXCOLOR& colour)
{
    return addNumber(colour.r).addNumber(colour.g).addNumber(colour.b).addNumber(colour.a);
}

std::uint64_t pictureKey(const void* object, unsigned part)
{
    return mixHash(std::uint64_t(reinterpret_cast<std::uintptr_t>(object)), part);
}

// [SECTION] PictureRecord

void PictureRecord::add(std::uint64_t key, const RectF& area, std::uint64_t look)
{
    m_items.push_back(Item{key, area, look});
}

void PictureRecord::collectChanges(const PictureRecord& earlier, std::vector<RectF>& areas) const
{
    const std::vector<Item>& before = earlier.m_items;
    // Mostly the same things are drawn in the same order: compare in step while the keys
    // agree, and look the rest up by key.
    size_t same = 0;
    while (same < m_items.size() && same < before.size() && m_items[same].key == before[same].key) {
        if (!sameItem(m_items[same], before[same])) {
            areas.push_back(before[same].area);
            areas.push_back(m_items[same].area);
        }
        ++same;
    }
    if (same < m_items.size() || same < before.size()) {
        std::unordered_map<std::uint64_t, size_t> earlierByKey;
        earlierByKey.reserve(before.size() - same);
        for (size_t i = same; i < before.size(); ++i)
            earlierByKey[before[i].key] = i;
        std::vector<bool> matched(before.size(), false);
        // The latest place in the earlier order of the things met so far: a thing found
        // earlier than that now comes after something it came before, and only where it is
        // drawn can that show.
        size_t latest = 0;
        for (size_t i = same; i < m_items.size(); ++i) {
            const auto found = earlierByKey.find(m_items[i].key);
            if (found == earlierByKey.end() || matched[found->second]) {
                areas.push_back(m_items[i].area);
                continue;
            }
            matched[found->second] = true;
            const Item& old = before[found->second];
            const bool reordered = found->second < latest;
            latest = std::max(latest, found->second);
            if (reordered || !sameItem(m_items[i], old)) {
                areas.push_back(old.area);
                areas.push_back(m_items[i].area);
            }
        }
        for (size_t i = same; i < before.size(); ++i)
            if (!matched[i])
                areas.push_back(before[i].area);
    }
}

bool PictureRecord::changedArea(const PictureRecord& earlier, RectF& area) const
{
    std::vector<RectF> areas;
    collectChanges(earlier, areas);
    if (areas.empty())
        return false;
    area = areas[0];
    for (const RectF& more : areas)
        area.unite(more);
    return true;
}

bool PictureRecord::changedAreas(const PictureRecord& earlier, std::vector<RectF>& areas) const
{
    areas.clear();
    collectChanges(earlier, areas);
    mergeAreas(areas);
    return !areas.empty();
}

// Two areas become one where one rectangle around both costs little more than the two:
// overlapping or close together. Merging goes on until no two areas merge, and past
// MAX_CHANGED_AREAS the two that grow least by it merge.
void mergeAreas(std::vector<RectF>& areas)
{
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < areas.size() && !merged; ++i) {
            for (size_t j = i + 1; j < areas.size(); ++j) {
                if (mergeGrowth(areas[i], areas[j]) > MERGE_SLACK)
                    continue;
                areas[i].unite(areas[j]);
                areas.erase(areas.begin() + std::ptrdiff_t(j));
                merged = true;
                break;
            }
        }
    }
    while (areas.size() > MAX_CHANGED_AREAS) {
        size_t bestI = 0, bestJ = 1;
        float best = mergeGrowth(areas[0], areas[1]);
        for (size_t i = 0; i < areas.size(); ++i)
            for (size_t j = i + 1; j < areas.size(); ++j) {
                const float growth = mergeGrowth(areas[i], areas[j]);
                if (growth < best) {
                    best = growth;
                    bestI = i;
                    bestJ = j;
                }
            }
        areas[bestI].unite(areas[bestJ]);
        areas.erase(areas.begin() + std::ptrdiff_t(bestJ));
    }
}

} // namespace Lanthorn
