#include "engine/core/PictureRecord.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace Lanthorn {

// [SECTION] LookHash

namespace {

constexpr std::uint64_t kPrime = 0x100000001b3ull;

// Mixes one 64-bit value into the hash: FNV-1a over its eight bytes, folded in one step.
std::uint64_t mix(std::uint64_t hash, std::uint64_t value)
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

void include(RectF& area, bool& any, const RectF& more)
{
    if (!any) {
        area = more;
        any = true;
    } else {
        area.unite(more);
    }
}

} // namespace

LookHash& LookHash::addInt(std::int64_t value)
{
    m_value = mix(m_value, std::uint64_t(value));
    return *this;
}

LookHash& LookHash::addNumber(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    m_value = mix(m_value, bits);
    return *this;
}

LookHash& LookHash::addPointer(const void* pointer)
{
    m_value = mix(m_value, std::uint64_t(reinterpret_cast<std::uintptr_t>(pointer)));
    return *this;
}

LookHash& LookHash::addText(const std::wstring& text)
{
    addInt(std::int64_t(text.size()));
    for (wchar_t c : text)
        m_value = mix(m_value, std::uint64_t(c));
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
    return mix(std::uint64_t(reinterpret_cast<std::uintptr_t>(object)), part);
}

// [SECTION] PictureRecord

void PictureRecord::add(std::uint64_t key, const RectF& area, std::uint64_t look)
{
    m_items.push_back(Item{key, area, look});
}

bool PictureRecord::changedArea(const PictureRecord& earlier, RectF& area) const
{
    const std::vector<Item>& before = earlier.m_items;
    bool any = false;
    RectF changed;
    // Mostly the same things are drawn in the same order: compare in step while the keys
    // agree, and look the rest up by key.
    size_t same = 0;
    while (same < m_items.size() && same < before.size() && m_items[same].key == before[same].key) {
        if (!sameItem(m_items[same], before[same])) {
            include(changed, any, before[same].area);
            include(changed, any, m_items[same].area);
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
                include(changed, any, m_items[i].area);
                continue;
            }
            matched[found->second] = true;
            const Item& old = before[found->second];
            const bool reordered = found->second < latest;
            latest = std::max(latest, found->second);
            if (reordered || !sameItem(m_items[i], old)) {
                include(changed, any, old.area);
                include(changed, any, m_items[i].area);
            }
        }
        for (size_t i = same; i < before.size(); ++i)
            if (!matched[i])
                include(changed, any, before[i].area);
    }
    if (any)
        area = changed;
    return any;
}

} // namespace Lanthorn
