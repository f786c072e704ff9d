// Pile layout nodes: reading, the NEXT graph, card bookkeeping, slot geometry, placement and
// wishes; also the pile's re-layout, free cards and bounds, and the table's bounding rectangle.
//
// [SECTION] Reading helpers
// [SECTION] Construction and links
// [SECTION] Card bookkeeping
// [SECTION] Geometry
// [SECTION] Wishes
// [SECTION] Undo and quick save
// [SECTION] Debug line
// [SECTION] Kartenstapel: layout of the cards
// [SECTION] Kartenmanager: table bounds

#include "game/table/Anordnung.h"
#include "engine/core/Text.h"

#include "game/table/Kartenmanager.h"
#include "game/table/Style.h"
#include "game/table/TableFit.h"

#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/Random.h"
#include "engine/core/Spline.h"
#include "engine/core/XMLNode.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace Solitaire {

namespace {

// [SECTION] Reading helpers

// Where a layout's data errors are reported: the pile's file, the pile and the layout.
struct LayoutSource {
    // May be null; the message then carries the layout's name without a pile and goes to the
    // general log, because there is no source file to point at.
    const Kartenstapel* owner;
    std::wstring layout;

    // Logs the message, naming the file's `line` where it is known.
    void report(const std::wstring& message, int line = 0) const
    {
        const std::wstring where = owner ? L"pile \"" + owner->getName() + L"\", layout \"" + layout + L"\": "
                                         : L"layout \"" + layout + L"\": ";
        if (owner)
            Lanthorn::logDataError(owner->getSourceFile(), line, where + message);
        else
            Lanthorn::logMessage(1, 100, where + message);
    }
};

// Reports a value of the node that cannot be used; the layout keeps its default.
void logBadValue(const LayoutSource& source, const Lanthorn::XMLNode& node, const std::wstring& key,
                 const std::wstring& value)
{
    source.report(key + L" \"" + value + L"\" is no finite number; keeping the default", node.getLine());
}

// Reads a float from a word; false (and `out` untouched) when it is no finite number.
bool parseFiniteFloat(const std::wstring& word, float& out)
{
    // The check is made after narrowing to float, not on the double. A word such as 1e39 is still
    // finite as a double but becomes infinite as a float, so it is refused as well.
    const double value = Lanthorn::parseDouble(word);
    const float f = static_cast<float>(value);
    if (!std::isfinite(f))
        return false;
    out = f;
    return true;
}

// Reads a single float attribute into `out` when it is there and finite.
void readFloat(Lanthorn::XMLNode& node, const wchar_t* key, float& out, const LayoutSource& layout)
{
    Lanthorn::XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return;
    if (!parseFiniteFloat(attribute->getValue(), out))
        logBadValue(layout, node, key, attribute->getValue());
}

// Reads a list of up to `count` floats (2 or 3): with one value both of the first two
// components take it; a second replaces the second, a third is the third component.
void readFloatList(Lanthorn::XMLNode& node, const wchar_t* key, float* components, int count,
                   const LayoutSource& layout)
{
    Lanthorn::XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return;
    // The write to components[1] needs `count` to be at least 2. "5" gives (5, 5), "5 2" gives (5,
    // 2) and "5 2 30" also sets the third component to 30. A bad word is reported and skipped
    // without ending the list, so "x 3" keeps the first default and still sets the second to 3.
    // Callers pass the address of a vector's x and rely on y and z following it in memory.
    const std::vector<std::wstring> words = Lanthorn::splitWords(attribute->getValue(), L" \t\r\n");
    for (size_t i = 0; i < words.size() && int(i) < count; ++i) {
        float value = 0.0f;
        if (!parseFiniteFloat(words[i], value)) {
            logBadValue(layout, node, key, words[i]);
            continue;
        }
        components[i] = value;
        if (i == 0)
            components[1] = value;
    }
}

// The centre mode of a word; -1 for any other word.
int centerModeFromWord(const std::wstring& word)
{
    if (word == L"MIN")
        return Kartenstapel::Anordnung::CENTER_MIN;
    if (word == L"MEDIAN")
        return Kartenstapel::Anordnung::CENTER_MEDIAN;
    if (word == L"MAX")
        return Kartenstapel::Anordnung::CENTER_MAX;
    if (word == L"VERH")
        return Kartenstapel::Anordnung::CENTER_VERH;
    return -1;
}

// The anchor value of one axis from the previous nodes' end values.
float centreValue(const std::vector<float>& values, const int& mode, const float& ratio)
{
    // A node without predecessors does not get this far, because getStartPositionMemo answers with
    // the pile's position first; the test keeps min_element and max_element from being
    // dereferenced on an empty list.
    if (values.empty())
        return 0.0f;
    const float smallest = *std::min_element(values.begin(), values.end());
    const float largest = *std::max_element(values.begin(), values.end());
    switch (mode) {
    case Kartenstapel::Anordnung::CENTER_MIN:
        return smallest;
    case Kartenstapel::Anordnung::CENTER_MAX:
        return largest;
    case Kartenstapel::Anordnung::CENTER_MEDIAN: {
        // The mode named MEDIAN takes the arithmetic mean: end values 0, 10 and 50 give 20, not
        // 10.
        double sum = 0.0;
        for (float value : values)
            sum += value;
        return static_cast<float>(sum / double(values.size()));
    }
    case Kartenstapel::Anordnung::CENTER_VERH:
        // The ratio runs from the smallest to the largest end value: 100 and 300 with ratio 0.25
        // give 150. Ratio 0 equals CENTER_MIN and 1 equals CENTER_MAX; the ratio is not clamped,
        // so other values land outside the two ends.
        return smallest + (largest - smallest) * ratio;
    default:
        return 0.0f;
    }
}

// The direction angle of (dx, dy) in degrees, 0 to 360.
float directionAngle(const float& dx, const float& dy)
{
    D3DXVECTOR2 direction(dx, dy);
    D3DXVec2Normalize(&direction, &direction);
    double radians = 0.0;
    // atan covers just the right half plane, so half a turn is added for directions pointing left:
    // (-1, 1) gives atan(-1) = -45 degrees, plus 180 is 135. A direction with x = 0 is handled
    // apart because the quotient would divide by zero.
    if (direction.x < 0.0f)
        radians = std::atan(double(direction.y) / direction.x) + M_PI;
    else if (direction.x > 0.0f)
        radians = std::atan(double(direction.y) / direction.x);
    else
        radians = direction.y >= 0.0f ? M_PI / 2.0 : 3.0 * M_PI / 2.0;
    return static_cast<float>(radians * 57.295776);
}

bool contains(const std::vector<const Kartenstapel::Anordnung*>& list, const Kartenstapel::Anordnung* node)
{
    return std::find(list.begin(), list.end(), node) != list.end();
}

} // namespace

// [SECTION] Construction and links

Kartenstapel::Anordnung::Anordnung(Lanthorn::XMLNode& node, Kartenstapel* owner)
    : UndoObjekt(), NamedObject(node), m_owner(owner)
{
    // NamedObject(node) has already run as a base constructor, so getName() can be used for the
    // error messages here.
    const LayoutSource name{owner, getName()};

    if (Lanthorn::XMLNode* splineNode = node.getChild(L"SPLINE"))
        m_spline = new Lanthorn::Spline(*splineNode);
    if (Lanthorn::XMLAttribute* flags = node.getAttribute(L"SPLINE_START_AT_0_END_AT_END")) {
        // One word sets both flags, a second word replaces the end flag: "1" means start at 0 and
        // end at the end, "1 0" means start at 0 but stop short of the end. getSplineOffset shows
        // what the flags do to the spacing.
        const std::vector<std::wstring> words = Lanthorn::splitWords(flags->getValue(), L" \t\r\n");
        if (!words.empty())
            m_splineStartAt0 = m_splineEndAtEnd = Lanthorn::parseInt(words[0]) != 0;
        if (words.size() > 1)
            m_splineEndAtEnd = Lanthorn::parseInt(words[1]) != 0;
    }
    if (Lanthorn::XMLAttribute* direction = node.getAttribute(L"USE_SPLINE_DIRECTION"))
        m_useSplineDirection = direction->getBool();
    readFloat(node, L"SPLINE_ROTATION_OFFSET", m_splineRotationOffset, name);
    readFloat(node, L"SPLINE_ROTATION_FAKTOR", m_splineRotationFaktor, name);

    // The third value of a DELTA list and its DELTA_ROTATION attribute write the same z component.
    // The separate attribute is read second and therefore wins when both are given; the same order
    // holds for the two other steps below.
    readFloatList(node, L"DELTA_VISIBLE", &m_deltaVisible.x, 3, name);
    readFloat(node, L"DELTA_ROTATION_VISIBLE", m_deltaVisible.z, name);
    readFloatList(node, L"DELTA_INVISIBLE", &m_deltaInvisible.x, 3, name);
    readFloat(node, L"DELTA_ROTATION_INVISIBLE", m_deltaInvisible.z, name);
    readFloatList(node, L"DELTA_SELECT", &m_deltaSelect.x, 3, name);
    readFloat(node, L"DELTA_ROTATION_SELECT", m_deltaSelect.z, name);

    // The third entry starts as the default rotation, so a POSITION of one or two values leaves
    // the rotation alone. ROTATION is read afterwards and overrides a third POSITION value.
    float position[3] = {0.0f, 0.0f, m_rotation};
    readFloatList(node, L"POSITION", position, 3, name);
    m_position = D3DXVECTOR2(position[0], position[1]);
    m_rotation = position[2];
    readFloat(node, L"ROTATION", m_rotation, name);

    if (Lanthorn::XMLAttribute* maxCards = node.getAttribute(L"MAX_CARDS"))
        m_maxCards = maxCards->getUnsigned();
    readFloat(node, L"SPLINE_POW", m_splinePow, name);

    // The names are merely stored. The nodes they refer to may not have been built yet, so
    // resolveNext turns them into links later.
    if (Lanthorn::XMLNode* next = node.getChild(L"NEXT"))
        for (const Lanthorn::XMLProperty* value : next->properties())
            if (value)
                m_nextNames.push_back(value->getValue());

    if (Lanthorn::XMLAttribute* centerMode = node.getAttribute(L"CENTER_MODE")) {
        const std::vector<std::wstring> words = Lanthorn::splitWords(centerMode->getValue(), L" \t\r\n");
        // The first word is for x, the second for y. A single word leaves y at its default, unlike
        // the float lists above, and an unknown word keeps the default of its axis without a
        // message.
        int* modes[2] = {&m_centerModeX, &m_centerModeY};
        for (size_t i = 0; i < words.size() && i < 2; ++i) {
            const int mode = centerModeFromWord(words[i]);
            if (mode >= 0)
                *modes[i] = mode;
        }
    }
    readFloatList(node, L"CENTER_MODE_VERH", &m_centerRatio.x, 2, name);

    readWishes(node, m_wishes);
    // Has to follow the reading of the three DELTA steps, since the weights are derived from their
    // lengths.
    computeWeights();
}

// Copies the settings of a layout for another pile, not its state. The spline is cloned, so both
// nodes release their own. Cards, random offsets and the links in both directions start empty: the
// links of `other` point to nodes of its own pile, so the copy carries the NEXT names along and
// needs resolveNext to find the nodes of the new owner.
Kartenstapel::Anordnung::Anordnung(const Anordnung& other, Kartenstapel* owner)
    : UndoObjekt(), NamedObject(other),
      m_spline(other.m_spline ? other.m_spline->clone() : nullptr),
      m_splineStartAt0(other.m_splineStartAt0),
      m_splineEndAtEnd(other.m_splineEndAtEnd),
      m_useSplineDirection(other.m_useSplineDirection),
      m_splineRotationOffset(other.m_splineRotationOffset),
      m_splineRotationFaktor(other.m_splineRotationFaktor),
      m_deltaVisible(other.m_deltaVisible),
      m_deltaInvisible(other.m_deltaInvisible),
      m_deltaSelect(other.m_deltaSelect),
      m_weightVisible(other.m_weightVisible),
      m_weightInvisible(other.m_weightInvisible),
      m_weightSelect(other.m_weightSelect),
      m_position(other.m_position),
      m_rotation(other.m_rotation),
      m_maxCards(other.m_maxCards),
      m_splinePow(other.m_splinePow),
      m_owner(owner),
      m_nextNames(other.m_nextNames),
      m_centerModeX(other.m_centerModeX),
      m_centerModeY(other.m_centerModeY),
      m_centerRatio(other.m_centerRatio),
      m_fillRatio(other.m_fillRatio),
      m_wishes(other.m_wishes)
{
}

Kartenstapel::Anordnung::~Anordnung()
{
    if (m_spline)
        m_spline->release();
}

// Gives the three kinds of card their share of a spline in proportion to the length of their
// steps, with the rotation in z counted in. Steps (0, 0.3, 0), (0, 0.1, 0) and zero give the
// weights 0.75, 0.25 and 0, so a face-up card takes three times the room of a face-down one.
void Kartenstapel::Anordnung::computeWeights()
{
    const auto length = [](const D3DXVECTOR3& step) {
        return std::sqrt(double(step.x) * step.x + double(step.y) * step.y + double(step.z) * step.z);
    };
    const double visible = length(m_deltaVisible);
    const double invisible = length(m_deltaInvisible);
    const double select = length(m_deltaSelect);
    const double sum = visible + invisible + select;
    // Written as a negated comparison so that a NaN sum, for which every comparison is false, also
    // takes this way out.
    if (!(sum > 0.0) || !std::isfinite(sum)) {
        // Three steps of length 0: every kind of card moves along the spline alike.
        m_weightVisible = m_weightInvisible = m_weightSelect = 1.0f / 3.0f;
        return;
    }
    m_weightVisible = static_cast<float>(visible / sum);
    m_weightInvisible = static_cast<float>(invisible / sum);
    m_weightSelect = static_cast<float>(select / sum);
}

// Turns the stored names into links and must run when the owner can already find its nodes by
// name; a name it cannot find is passed over. Run it once per node, because addNext appends
// without looking for a link that is already there.
void Kartenstapel::Anordnung::resolveNext()
{
    if (!m_owner)
        return;
    for (const std::wstring& name : m_nextNames) {
        Anordnung* next = m_owner->findAnordnung(name);
        if (next)
            addNext(next);
    }
}

void Kartenstapel::Anordnung::addNext(Anordnung* next)
{
    if (!next)
        return;
    // A link back into this node's own branch would let every walk of the graph run forever.
    std::vector<const Anordnung*> branch;
    // With A to B to C in place, C asking for A finds the branch {A, B, C}, which holds C itself,
    // and the link is refused. The branch starts with `next`, so a link from a node to itself is
    // refused the same way. The recursive walks without a visited list, such as
    // getEndPositionMemo, depend on this.
    next->collectBranch(branch);
    if (contains(branch, this)) {
        LayoutSource{m_owner, getName()}.report(L"NEXT \"" + next->getName() +
                                                L"\" would close a loop; link ignored");
        return;
    }
    // Both directions are entered together. Walks forward use m_next, while start positions, slot
    // counts and the search for room read m_previous, so the two lists must stay in step.
    m_next.push_back(next);
    next->m_previous.push_back(this);
}

// Depth first, with `out` doubling as the list of visited nodes. Where two paths meet again the
// shared node is entered once, which is what lets getKartenCount and getCapacity simply sum over
// the result.
void Kartenstapel::Anordnung::collectBranch(std::vector<const Anordnung*>& out) const
{
    if (contains(out, this))
        return;
    out.push_back(this);
    for (const Anordnung* next : m_next)
        next->collectBranch(out);
}

// [SECTION] Card bookkeeping

Kartenstapel::Anordnung* Kartenstapel::Anordnung::findFreeAnordnung(unsigned& slotCount)
{
    // The memo lives for a single query, because its answers are outdated as soon as a card is
    // added or removed.
    std::unordered_map<const Anordnung*, FreeAnswer> memo;
    return findFreeMemo(slotCount, memo);
}

Kartenstapel::Anordnung* Kartenstapel::Anordnung::findFreeMemo(unsigned& slotCount,
                                                               std::unordered_map<const Anordnung*, FreeAnswer>& memo)
{
    auto known = memo.find(this);
    if (known != memo.end()) {
        slotCount = known->second.slotCount;
        return known->second.node;
    }
    Anordnung* found = nullptr;
    slotCount = UNLIMITED;
    // Just the direct predecessors are looked at. A node takes cards once each of them is full, so
    // a node where two branches meet stays closed until both are filled.
    const bool previousHasRoom = std::any_of(m_previous.begin(), m_previous.end(), [](const Anordnung* previous) {
        return previous->m_karten.size() < previous->m_maxCards;
    });
    const unsigned count = unsigned(m_karten.size());
    if (previousHasRoom) {
        // predecessors fill first
    } else if (count < m_maxCards) {
        found = this;
        slotCount = count;
    } else {
        // A full node passes the question on and picks the branch with the fewest cards ahead of
        // the free slot. If this node is full with 1 card and its successors hold 2 and 1 cards
        // with room left, the second is chosen and the slot count is 1 + 1 = 2. On a tie the
        // successor listed first wins, as the comparison is strict.
        unsigned bestSlot = UNLIMITED;
        for (Anordnung* next : m_next) {
            unsigned slot = UNLIMITED;
            Anordnung* candidate = next->findFreeMemo(slot, memo);
            if (candidate && (!found || slot < bestSlot)) {
                found = candidate;
                bestSlot = slot;
            }
        }
        if (found)
            slotCount = bestSlot + count;
    }
    // A null answer is stored too, so a branch without room is not searched again when a second
    // path reaches it.
    memo[this] = FreeAnswer{found, slotCount};
    return found;
}

// Appends the card on top of this node. MAX_CARDS is not checked here, so a caller that wants to
// respect it asks findFreeAnordnung first. The links between the cards are not made here either;
// relink does that.
void Kartenstapel::Anordnung::addKarte(Karte* karte)
{
    if (!karte)
        return;
    m_karten.push_back(karte);
    // The random values belong to the slot, not to the card. removeKarte leaves them in place, so
    // the next card in that slot gets the same scatter, and the list's length records the most
    // cards the node has held, which getSlotsBefore counts.
    if (m_randomOffsets.size() < m_karten.size()) {
        // Drawn into two variables so that x takes the first random number and y the second; the
        // order in which arguments of one call are evaluated is not fixed.
        const float x = Lanthorn::randomFloat(-1.0f, 1.0f);
        const float y = Lanthorn::randomFloat(-1.0f, 1.0f);
        m_randomOffsets.emplace_back(x, y);
    }
    if (m_randomRotations.size() < m_karten.size())
        m_randomRotations.push_back(Lanthorn::randomFloat(-1.0f, 1.0f));
    karte->setSlotNumber(int(getSlotsBefore(true) + unsigned(m_karten.size())));
    karte->setStapel(m_owner, m_owner ? m_owner->getName() : std::wstring());
    karte->setTooltipOutdated();
}

// Searches this node and the branch behind it and takes the card out of the first list that holds
// it; false means it was not found. The links and slot numbers of the remaining cards are left as
// they were, so a relink has to follow.
bool Kartenstapel::Anordnung::removeKarte(Karte* karte)
{
    std::vector<const Anordnung*> visited;
    return removeKarteGuarded(karte, visited);
}

bool Kartenstapel::Anordnung::removeKarteGuarded(Karte* karte, std::vector<const Anordnung*>& visited)
{
    if (contains(visited, this))
        return false;
    visited.push_back(this);
    auto it = std::find(m_karten.begin(), m_karten.end(), karte);
    if (it != m_karten.end()) {
        m_karten.erase(it);
        return true;
    }
    for (Anordnung* next : m_next)
        if (next->removeKarteGuarded(karte, visited))
            return true;
    return false;
}

void Kartenstapel::Anordnung::relink()
{
    std::vector<const Anordnung*> visited;
    relinkGuarded(visited);
}

void Kartenstapel::Anordnung::relinkGuarded(std::vector<const Anordnung*>& visited)
{
    // A node reached on a second path is already linked: its first card was linked to the
    // last cards of all its previous nodes, which a later relink of such a node restores.
    if (contains(visited, this))
        return;
    visited.push_back(this);
    // Detaching is a pass of its own, finished before the first link is made. Mixed into the loop
    // below, it could take away a link that a lower neighbour had just made to the card.
    for (Karte* karte : m_karten)
        karte->detachLinks(false, true, true);
    // Slot numbers continue behind the longest chain of predecessors: with a base of 3, the cards
    // of this node get 3, 4 and 5.
    const unsigned base = getSlotsBefore(true);
    for (size_t i = 0; i < m_karten.size(); ++i) {
        Karte* karte = m_karten[i];
        if (i > 0) {
            m_karten[i - 1]->linkAbove(karte);
        } else {
            // The first card can lie on several cards at once, one for each predecessor that holds
            // cards. An empty predecessor adds no link, and the nodes before it are not searched
            // in its place.
            for (Anordnung* previous : m_previous)
                if (!previous->m_karten.empty())
                    previous->m_karten.back()->linkAbove(karte);
        }
        if (i + 1 == m_karten.size()) {
            for (Anordnung* next : m_next)
                if (!next->m_karten.empty() && next->m_karten.front() != karte)
                    karte->linkAbove(next->m_karten.front());
        } else {
            karte->linkAbove(m_karten[i + 1]);
        }
        karte->setSlotNumber(int(base + unsigned(i)));
    }
    for (Anordnung* next : m_next)
        next->relinkGuarded(visited);
}

bool Kartenstapel::Anordnung::containsKarte(Karte* karte) const
{
    return std::find(m_karten.begin(), m_karten.end(), karte) != m_karten.end();
}

// Counts the slots along the longest path to this node, not the sum of the paths: predecessors
// whose totals are 2 and 5 give 5. The length of m_randomOffsets is used instead of the card
// count, so the number does not drop when cards leave an earlier node.
unsigned Kartenstapel::Anordnung::getSlotsBefore(const bool& excludeSelf) const
{
    std::unordered_map<const Anordnung*, unsigned> memo;
    unsigned before = 0;
    for (const Anordnung* previous : m_previous)
        before = std::max(before, previous->getSlotsBeforeMemo(memo));
    if (excludeSelf)
        return before;
    return before + unsigned(m_randomOffsets.size());
}

unsigned Kartenstapel::Anordnung::getSlotsBeforeMemo(std::unordered_map<const Anordnung*, unsigned>& memo) const
{
    // Without the memo, a graph whose paths part and meet repeatedly would have its shared nodes
    // counted again for each path, doubling the work at each meeting point.
    auto known = memo.find(this);
    if (known != memo.end())
        return known->second;
    unsigned before = 0;
    for (const Anordnung* previous : m_previous)
        before = std::max(before, previous->getSlotsBeforeMemo(memo));
    const unsigned slots = before + unsigned(m_randomOffsets.size());
    memo[this] = slots;
    return slots;
}

void Kartenstapel::Anordnung::collectKarten(const bool& faceDown, const bool& faceUp, std::vector<Karte*>& out)
{
    std::vector<const Anordnung*> visited;
    collectGuarded(faceDown, faceUp, out, visited);
}

void Kartenstapel::Anordnung::collectGuarded(const bool& faceDown, const bool& faceUp, std::vector<Karte*>& out,
                                             std::vector<const Anordnung*>& visited)
{
    // A node reached again adds nothing: its cards are in `out` or filtered out already.
    if (contains(visited, this))
        return;
    visited.push_back(this);
    for (Karte* karte : m_karten) {
        // Cards already in `out` are not added twice, also when the caller passes a list that is
        // not empty. The order is the node's own cards from bottom to top, then the branches in
        // the order of m_next.
        if (std::find(out.begin(), out.end(), karte) != out.end())
            continue;
        if (karte->isVisible() ? faceUp : faceDown)
            out.push_back(karte);
    }
    for (Anordnung* next : m_next)
        next->collectGuarded(faceDown, faceUp, out, visited);
}

unsigned Kartenstapel::Anordnung::getKartenCount() const
{
    std::vector<const Anordnung*> branch;
    collectBranch(branch);
    unsigned count = 0;
    for (const Anordnung* node : branch)
        count += unsigned(node->m_karten.size());
    return count;
}

// A card is free when nothing is linked above it, so the answer is as good as the links made by
// the last relink. The cards are appended to `out`, which is not cleared here.
void Kartenstapel::Anordnung::getFreeKarten(std::vector<Karte*>& out)
{
    std::vector<Karte*> karten;
    collectKarten(true, true, karten);
    for (Karte* karte : karten)
        if (karte->getKartenAbove().empty())
            out.push_back(karte);
}

Karte* Kartenstapel::Anordnung::findFirstKarte()
{
    // Breadth first, so the card comes from the filled node that is the fewest links away, and not
    // from the depths of the first branch.
    std::deque<Anordnung*> queue{this};
    std::vector<const Anordnung*> seen{this};
    while (!queue.empty()) {
        Anordnung* node = queue.front();
        queue.pop_front();
        if (!node->m_karten.empty())
            return node->m_karten.front();
        for (Anordnung* next : node->m_next) {
            if (!contains(seen, next)) {
                seen.push_back(next);
                queue.push_back(next);
            }
        }
    }
    return nullptr;
}

Karte* Kartenstapel::Anordnung::findLastKarte()
{
    Anordnung* node = this;
    while (node) {
        if (!node->m_karten.empty())
            return node->m_karten.back();
        // Goes back through the first predecessor alone. Where several branches meet, the last
        // card of the others is not considered.
        node = node->m_previous.empty() ? nullptr : node->m_previous.front();
    }
    return nullptr;
}

unsigned Kartenstapel::Anordnung::getCapacity(const bool& free) const
{
    // Each node counts once, also when the graph reaches it on two paths.
    std::vector<const Anordnung*> branch;
    collectBranch(branch);
    // Summed in 64 bits so that large limits cannot wrap around.
    unsigned long long room = 0;
    for (const Anordnung* node : branch) {
        if (node->m_maxCards == UNLIMITED)
            return UNLIMITED;
        unsigned nodeRoom = node->m_maxCards;
        if (free) {
            const unsigned held = unsigned(node->m_karten.size());
            // A node can hold more cards than its limit; its free room is then 0, where a plain
            // unsigned subtraction would wrap to a huge number.
            nodeRoom = held >= nodeRoom ? 0 : nodeRoom - held;
        }
        room += nodeRoom;
    }
    // A large finite sum is cut to one below UNLIMITED, so that callers do not take it for the
    // marker of a node without a limit.
    return room >= UNLIMITED ? UNLIMITED - 1 : unsigned(room);
}

// Makes sure the bottom slot asks for an extra card. Returns false when a wish for position 0 was
// already there and was merely changed, true when a new slot was put underneath.
bool Kartenstapel::Anordnung::createExtraCardWish()
{
    for (Wunsch& wunsch : m_wishes) {
        if (wunsch.position == 0) {
            wunsch.farbe = FARBE_EXTRA;
            return false;
        }
    }
    // The new slot pushes the others up: wishes at 1 and 2 with a limit of 3 become 2 and 3 with a
    // limit of 4, so they stay with the cards they were meant for. UNLIMITED is a marker and must
    // not be counted up.
    for (Wunsch& wunsch : m_wishes)
        ++wunsch.position;
    if (m_maxCards != UNLIMITED)
        ++m_maxCards;
    Wunsch extra;
    extra.farbe = FARBE_EXTRA;
    extra.wert = WERT_ALLES;
    extra.position = 0;
    extra.visible = 1;
    m_wishes.push_back(extra);
    return true;
}

// [SECTION] Geometry

D3DXVECTOR2 Kartenstapel::Anordnung::ownerPosition() const
{
    return m_owner ? m_owner->getStapelPosition() : D3DXVECTOR2(0.0f, 0.0f);
}

D3DXVECTOR2 Kartenstapel::Anordnung::ownerOffsetUnit() const
{
    return m_owner ? m_owner->getOffsetUnit() : D3DXVECTOR2(0.0f, 0.0f);
}

D3DXVECTOR2 Kartenstapel::Anordnung::ownerCardSize() const
{
    return m_owner ? m_owner->getCardSize() : D3DXVECTOR2(0.0f, 0.0f);
}

bool Kartenstapel::Anordnung::hidesExtraCards() const
{
    const Style* style = m_owner ? m_owner->getStyle() : nullptr;
    // Without an owner or a style, extra cards are treated as hidden and take up no room.
    return style ? style->hideExtraCards : true;
}

// Sorts the first `limit` slots into the three kinds of step. Being selected counts before the
// face, and a hidden extra card falls under none of them.
void Kartenstapel::Anordnung::countSlotKinds(unsigned& visible, unsigned& invisible, unsigned& selected,
                                             const unsigned& limit) const
{
    visible = invisible = selected = 0;
    const unsigned count = unsigned(m_karten.size());
    const unsigned n = std::min(count, limit);
    const bool hideExtra = hidesExtraCards();
    for (unsigned i = 0; i < n; ++i) {
        Karte* karte = m_karten[i];
        if (karte->getFarbe() == FARBE_EXTRA && hideExtra)
            continue;
        if (karte->getSelectState() != 0)
            ++selected;
        else if (karte->isVisible())
            ++visible;
        else
            ++invisible;
    }
    // Slots beyond the last card count as face-down: 3 face-up cards with a limit of 5 give 3
    // visible and 2 invisible. getSplineOffset relies on this to reserve room for cards still to
    // come.
    if (limit > count)
        invisible += limit - count;
}

D3DXVECTOR3 Kartenstapel::Anordnung::getSlotOffset(const unsigned& index, const unsigned& total) const
{
    if (m_spline)
        return getSplineOffset(index, total);
    unsigned visible = 0, invisible = 0, selected = 0;
    // The offset of a slot is the sum of the steps of the cards below it, so slot 0 has none. With
    // 2 face-down steps of 0.1 and 3 face-up steps of 0.3, slot 5 lies at 0.2 + 0.9 = 1.1; at a
    // fill ratio of 2 that shrinks to 0.55. Steps of selected cards and the rotation are not
    // squeezed. The result is in card sizes, which the callers multiply in.
    countSlotKinds(visible, invisible, selected, index);
    // An over-full pile squeezes the steps behind face-up and face-down cards.
    const float squeeze = m_fillRatio > 1.0f ? 1.0f / m_fillRatio : 1.0f;
    const D3DXVECTOR2 unit = ownerOffsetUnit();
    const float v = float(visible), i = float(invisible), s = float(selected);
    D3DXVECTOR3 offset;
    offset.x = unit.x * (squeeze * (v * m_deltaVisible.x + i * m_deltaInvisible.x) + s * m_deltaSelect.x);
    offset.y = unit.y * (squeeze * (v * m_deltaVisible.y + i * m_deltaInvisible.y) + s * m_deltaSelect.y);
    offset.z = v * m_deltaVisible.z + i * m_deltaInvisible.z + s * m_deltaSelect.z;
    return offset;
}

D3DXVECTOR3 Kartenstapel::Anordnung::getSplineOffset(const unsigned& index, const unsigned& total) const
{
    unsigned visible = 0, invisible = 0, selected = 0;
    countSlotKinds(visible, invisible, selected, index);
    // The place on the spline is the weight below the slot divided by the weight of the whole row.
    // Take 5 face-up cards: with both flags set, slots 0 to 4 lie at 0/4 to 4/4. Without the start
    // flag both sides gain one step, giving 1/5 to 5/5. Without the end flag as well, the divisor
    // gains another, giving 1/6 to 5/6, so both ends keep a gap.
    double v = visible;
    if (!m_splineStartAt0)
        v += 1.0;
    const double numerator = v * m_weightVisible + double(invisible) * m_weightInvisible +
                             double(selected) * m_weightSelect;

    countSlotKinds(visible, invisible, selected, total - 1u);
    v = visible;
    if (!m_splineStartAt0)
        v += 1.0;
    if (!m_splineEndAtEnd)
        v += 1.0;
    const double denominator = v * m_weightVisible + double(invisible) * m_weightInvisible +
                               double(selected) * m_weightSelect;

    // A single card with both flags set leaves nothing to divide by and is put at the start of the
    // spline.
    double t = denominator == 0.0 ? 0.0 : numerator / denominator;
    // An exponent above 1 crowds the cards towards the start: with 2, the middle 0.5 moves to
    // 0.25. A negative exponent on t = 0 gives infinity, which the next check turns back into 0.
    if (m_splinePow != 1.0f)
        t = std::pow(t, double(m_splinePow));
    if (!std::isfinite(t))
        t = 0.0;

    // The fraction is taken of the spline's length and converted to a parameter afterwards, so the
    // spacing of the cards follows distance along the curve and not how the parameter runs.
    const float distance = static_cast<float>(t) * m_spline->getLength();
    const float parameter = m_spline->getParameterAtDistance(distance);
    const Lanthorn::SplinePoint point = m_spline->getPoint(parameter);
    const float angle = m_useSplineDirection ? directionAngle(point.direction.x, point.direction.y)
                                             : point.position.z;
    const D3DXVECTOR2 unit = ownerOffsetUnit();
    return D3DXVECTOR3(point.position.x * unit.x, point.position.y * unit.y,
                       m_splineRotationOffset + m_splineRotationFaktor * angle);
}

D3DXVECTOR2 Kartenstapel::Anordnung::getStartPosition() const
{
    std::unordered_map<const Anordnung*, D3DXVECTOR2> ends;
    return getStartPositionMemo(ends);
}

D3DXVECTOR2 Kartenstapel::Anordnung::getEndPosition() const
{
    std::unordered_map<const Anordnung*, D3DXVECTOR2> ends;
    return getEndPositionMemo(ends);
}

D3DXVECTOR2 Kartenstapel::Anordnung::getStartPositionMemo(std::unordered_map<const Anordnung*, D3DXVECTOR2>& ends) const
{
    // A node without predecessors starts at the pile itself. Others are anchored on the ends of
    // their predecessors, with x and y combined separately, so the anchor may be a point where no
    // branch ends. This method and getEndPositionMemo call each other back to the first nodes and
    // share `ends`, which holds an end once it is computed.
    if (m_previous.empty())
        return ownerPosition();
    std::vector<float> xs, ys;
    for (const Anordnung* previous : m_previous) {
        const D3DXVECTOR2 end = previous->getEndPositionMemo(ends);
        xs.push_back(end.x);
        ys.push_back(end.y);
    }
    return D3DXVECTOR2(centreValue(xs, m_centerModeX, m_centerRatio.x),
                       centreValue(ys, m_centerModeY, m_centerRatio.y));
}

D3DXVECTOR2 Kartenstapel::Anordnung::getEndPositionMemo(std::unordered_map<const Anordnung*, D3DXVECTOR2>& ends) const
{
    auto known = ends.find(this);
    if (known != ends.end())
        return known->second;
    const unsigned n = unsigned(m_karten.size());
    // Index n is one past the last card, so the end is the place the next card would take, and
    // that is where the following node begins. With anchor 100, card width 80, unit 1, position
    // 0.5 and an offset of 1, the end is 100 + 80 * 1.5 = 220. Random scatter is left out, so
    // following nodes do not shift with it.
    const D3DXVECTOR3 offset = getSlotOffset(n, n);
    const D3DXVECTOR2 anchor = getStartPositionMemo(ends);
    const D3DXVECTOR2 unit = ownerOffsetUnit();
    const D3DXVECTOR2 size = ownerCardSize();
    const D3DXVECTOR2 end(anchor.x + size.x * (unit.x * m_position.x + offset.x),
                          anchor.y + size.y * (unit.y * m_position.y + offset.y));
    ends[this] = end;
    return end;
}

void Kartenstapel::Anordnung::placeKarten(const float& speed, const Run& excluded)
{
    const D3DXVECTOR2 anchor = getStartPosition();
    const unsigned count = unsigned(m_karten.size());
    // With a limit, the spline is divided for the full number of cards, so cards already lying
    // there do not move along it just because another arrives. Without one, the spacing follows
    // the current count.
    const unsigned total = m_maxCards == UNLIMITED ? count : m_maxCards;
    const D3DXVECTOR2 unit = ownerOffsetUnit();
    const D3DXVECTOR2 size = ownerCardSize();
    const D3DXVECTOR2 randomAmplitude = m_owner ? m_owner->getRandomOffset() : D3DXVECTOR2(0.0f, 0.0f);
    const float rotationAmplitude = m_owner ? m_owner->getRandomRotation() : 0.0f;
    // Both axes share one scatter width, the larger product of random amplitude and face-up step.
    // A pile whose face-up cards lie exactly on each other has steps of 0 and therefore no
    // scatter.
    const float mx = randomAmplitude.x * m_deltaVisible.x;
    const float my = randomAmplitude.y * m_deltaVisible.y;
    const float scatter = mx >= my ? mx : my;

    for (unsigned i = 0; i < count; ++i) {
        Karte* karte = m_karten[i];
        const bool isExcluded = std::any_of(excluded.begin(), excluded.end(),
                                            [karte](const Karte::KarteDistance& entry) { return entry.first == karte; });
        if (isExcluded)
            continue; // the slot still counts
        const D3DXVECTOR3 offset = getSlotOffset(i, total);
        const D3DXVECTOR2 random = i < m_randomOffsets.size() ? m_randomOffsets[i] : D3DXVECTOR2(0.0f, 0.0f);
        const float randomRotation = i < m_randomRotations.size() ? m_randomRotations[i] : 0.0f;
        const D3DXVECTOR2 target(anchor.x + size.x * (unit.x * m_position.x + offset.x + scatter * random.x),
                                 anchor.y + size.y * (unit.y * m_position.y + offset.y + scatter * random.y));
        // A value that is no finite number never reaches a card: it keeps its place.
        if (isFinite(target))
            karte->moveTo(target, speed, 0.0f);
        // Position and rotation are checked separately, so a bad value in one does not hold back
        // the other.
        const float rotation = m_rotation + offset.z + randomRotation * rotationAmplitude;
        if (std::isfinite(rotation))
            karte->rotateTo(rotation, speed, 0.0f, true);
    }
}

// [SECTION] Wishes

unsigned Kartenstapel::Anordnung::resolveWish(const Wunsch& wunsch, Karte* reference, WunschKarte out[3]) const
{
    // With no card to refer to, the rules for colour and value cannot be worked out; the wish is
    // passed on as it stands, as a single record.
    if (!reference) {
        out[0] = WunschKarte(wunsch);
        return 1;
    }
    const bool pairs = m_owner ? m_owner->isPairs() : false;
    const WrapRange range = m_owner ? m_owner->getWrapRange() : WrapRange();
    Farbe farben[3] = {FARBE_ALLES, FARBE_ALLES, FARBE_ALLES};
    resolveFarbeRule(wunsch.farbe, reference->getFarbe(), pairs, farben);
    // The depth of the reference card: its place in its chain.
    int below = 0;
    for (const Karte::KarteDistance& entry : reference->getRun(false, UNLIMITED, 0))
        below = std::max(below, entry.second);
    Wert werte[3] = {WERT_NICHTS, WERT_NICHTS, WERT_NICHTS};
    const int n = resolveWertRule(wunsch.wert, reference->getWert(), range, pairs, werte, below);
    // Brings the count into the range 0 to 3, so that the loop stays inside `werte` and `out`. The
    // records differ in their value alone; they share the first resolved colour.
    const unsigned count = n < 0 ? 0u : std::min(3u, unsigned(n));
    for (unsigned i = 0; i < count; ++i) {
        out[i] = WunschKarte(wunsch);
        out[i].farbe = farben[0];
        out[i].wert = werte[i];
    }
    return count;
}

void Kartenstapel::Anordnung::getWishCandidates(std::vector<WunschKarte>& out)
{
    for (const Wunsch& wunsch : m_wishes) {
        if (wunsch.position > m_maxCards)
            continue;
        Karte* reference = nullptr;
        // A wish for position 0 has no card beneath it, and the test keeps position - 1 from
        // reaching in front of the list.
        if (wunsch.position != 0 && wunsch.position < m_karten.size())
            reference = m_karten[wunsch.position - 1];
        WunschKarte records[3];
        const unsigned n = resolveWish(wunsch, reference, records);
        for (unsigned i = 0; i < n; ++i)
            out.push_back(records[i]);
    }
}

unsigned Kartenstapel::Anordnung::getNextWish(WunschKarte& out1, WunschKarte& out2, WunschKarte& out3)
{
    unsigned slotCount = 0;
    Anordnung* receiver = findFreeAnordnung(slotCount);
    if (!receiver)
        return 0;
    // A wish's position is the number of cards that lie in the node before it, so the receiver's
    // card count picks the wish for its next card. If no node has room or no wish fits, the result
    // is 0 and the three outputs stay untouched.
    const unsigned slot = unsigned(receiver->m_karten.size());
    const Wunsch* wish = nullptr;
    for (const Wunsch& wunsch : receiver->m_wishes) {
        if (wunsch.position == slot) {
            wish = &wunsch;
            break;
        }
    }
    if (!wish)
        return 0;
    WunschKarte records[3];
    // findLastKarte goes back to earlier nodes when the receiver is still empty, so the first card
    // of a following node is matched against the last card in front of it.
    const unsigned n = receiver->resolveWish(*wish, receiver->findLastKarte(), records);
    // Every record carries what the card takes along, also those the rule leaves unused.
    out1 = WunschKarte(*wish);
    out2 = WunschKarte(*wish);
    out3 = WunschKarte(*wish);
    WunschKarte* outs[3] = {&out1, &out2, &out3};
    for (unsigned i = 0; i < n; ++i)
        *outs[i] = records[i];
    return n;
}

// [SECTION] Undo and quick save

Kartenstapel::Anordnung::AnordnungUndoData::AnordnungUndoData(Anordnung* anordnung)
    : UndoData(anordnung), karten(anordnung->m_karten), fillRatio(anordnung->m_fillRatio)
{
}

// Puts back the order of the cards and the fill ratio. Links between cards and the random values
// of the slots are not part of this record.
void Kartenstapel::Anordnung::AnordnungUndoData::restore()
{
    auto* anordnung = static_cast<Anordnung*>(m_owner);
    if (!anordnung)
        return;
    anordnung->m_karten = karten;
    anordnung->m_fillRatio = fillRatio;
}

void Kartenstapel::Anordnung::saveUndoStep()
{
    UndoObjekt::saveUndoStep();
    appendUndoData(new AnordnungUndoData(this));
}

// Writes the card indices from bottom to top; loadState adds them in the same order, so the order
// in the node is the order of the pile. The random offsets are not saved.
void Kartenstapel::Anordnung::saveState(Lanthorn::XMLNode& node)
{
    NamedObject::save(node);
    for (Karte* karte : m_karten)
        node.addProperty(new Lanthorn::XMLProperty(karte->getIndex()));
}

void Kartenstapel::Anordnung::loadState(Lanthorn::XMLNode& node)
{
    loadState(node, Kartenmanager::getInstance()->getKarten());
}

void Kartenstapel::Anordnung::loadState(Lanthorn::XMLNode& node, const std::vector<Karte*>& karten)
{
    NamedObject::load(node);
    // The old cards are detached before the list is cleared, since afterwards the node no longer
    // knows them. The new cards are added without links between them, so a relink is needed once
    // the nodes are loaded.
    for (auto it = m_karten.rbegin(); it != m_karten.rend(); ++it)
        (*it)->detachLinks(false, true, true);
    m_karten.clear();
    for (const Lanthorn::XMLProperty* value : node.properties()) {
        if (!value)
            continue;
        // An index that matches no card in `karten` is passed over, and the cards after it move
        // down one slot.
        const unsigned index = value->getUnsigned();
        for (Karte* karte : karten) {
            if (karte && karte->getIndex() == index) {
                addKarte(karte);
                break;
            }
        }
    }
}

// [SECTION] Debug line

std::wstring Kartenstapel::Anordnung::toString() const
{
    std::wstring text = L"Anordnung " + getName() + L" [";
    for (size_t i = 0; i < m_karten.size(); ++i) {
        if (i)
            text += L", ";
        text += m_karten[i]->getName();
    }
    text += L"] max ";
    text += m_maxCards == UNLIMITED ? std::wstring(L"-1") : Lanthorn::formatUnsigned(m_maxCards);
    if (!m_next.empty()) {
        text += L" next";
        for (const Anordnung* next : m_next)
            text += L" " + next->getName();
    }
    return text;
}

// [SECTION] Kartenstapel: layout of the cards

void Kartenstapel::arrange(const float& speed, const Run& excluded)
{
    std::vector<Karte*> karten;
    getKarten(karten, true, true);
    // "MAX_ANZ_FILL_KARTEN" 0 squeezes nothing, as the default "no limit" does.
    const unsigned fillCount = getMaxAnzFillKarten();
    // With a fill count of 12, 24 cards give a ratio of 2 and getSlotOffset halves the steps; 12
    // cards or fewer give at most 1 and change nothing.
    const float ratio = fillCount == 0 ? 0.0f : float(karten.size()) / float(fillCount);
    // The ratio is set on all nodes before the first one is placed. placeKarten asks the preceding
    // nodes for their ends, and those depend on their ratio, so a single loop could anchor a node
    // on an outdated end.
    for (Anordnung* anordnung : m_anordnungen)
        anordnung->setFillRatio(ratio);
    for (Anordnung* anordnung : m_anordnungen)
        anordnung->placeKarten(speed, excluded);
}

void Kartenstapel::getFreeKarten(std::vector<Karte*>& out) const
{
    // Clears the list first, unlike the method of the node, which appends.
    out.clear();
    if (m_rootAnordnung)
        m_rootAnordnung->getFreeKarten(out);
}

Lanthorn::RectF Kartenstapel::getBounds(const bool& targets)
{
    Lanthorn::RectF bounds;
    // Starting from the pile's own rectangle gives an empty pile bounds as well.
    getTableRect(bounds, nullptr);
    std::vector<Karte*> karten;
    getKarten(karten, true, true);
    for (Karte* karte : karten) {
        Lanthorn::RectF rect;
        karte->getTableRect(rect, !targets);
        bounds.unite(rect);
    }
    return bounds;
}

// [SECTION] Kartenmanager: table bounds

Lanthorn::RectF Kartenmanager::getTableBounds()
{
    Lanthorn::RectF bounds(0.0f, 0.0f, 0.0f, 0.0f);
    // The first pile's rectangle replaces the zero rectangle instead of being united with it;
    // otherwise the table's origin would be drawn into the bounds. With no pile to count, the zero
    // rectangle is the result.
    bool first = true;
    for (Kartenstapel* stapel : getStapel()) {
        if (!stapel || findStapelPos(stapel->getName()))
            continue; // placed relative to the screen, not part of the table
        const Lanthorn::RectF rect = stapel->getBounds(true);
        if (first)
            bounds = rect;
        else
            bounds.unite(rect);
        first = false;
    }
    return bounds;
}

namespace {
// A card-sized rectangle centred on `centre`, as a pile's own rectangle is.
Lanthorn::RectF cardRectAt(const D3DXVECTOR2& centre, const Lanthorn::RectF& pileRect, const D3DXVECTOR2& pilePosition)
{
    // Shifting the pile's rectangle keeps its size and its placing around the position. A pile at
    // x = 100 reaching from 60 to 140 gives 90 to 170 for a centre at 130.
    const D3DXVECTOR2 shift = centre - pilePosition;
    return Lanthorn::RectF(pileRect.left + shift.x, pileRect.top + shift.y, pileRect.right + shift.x,
                           pileRect.bottom + shift.y);
}
} // namespace

// Collects the piles that some pile names among its targets. One name can stand for several piles,
// and a pile named more than once is entered once, in the order of first mention.
std::vector<Kartenstapel*> Kartenmanager::buildingStapel() const
{
    std::vector<Kartenstapel*> building;
    for (Kartenstapel* stapel : getStapel()) {
        if (!stapel)
            continue;
        for (const std::wstring& name : stapel->getZielStapel())
            for (Kartenstapel* target : findAllStapel(name))
                if (std::find(building.begin(), building.end(), target) == building.end())
                    building.push_back(target);
    }
    return building;
}

Lanthorn::RectF Kartenmanager::getLayoutRoom()
{
    // Starts from the room the cards take now and widens it by places that may still be empty: the
    // first card of each layout node and, for plain columns, the last card of the longest column.
    // The result therefore covers at least the current table bounds.
    Lanthorn::RectF room = getTableBounds();
    const std::vector<Kartenstapel*> building = buildingStapel();
    for (Kartenstapel* stapel : getStapel()) {
        if (!stapel || findStapelPos(stapel->getName()))
            continue;
        Lanthorn::RectF pileRect;
        stapel->getTableRect(pileRect, nullptr);
        const D3DXVECTOR2& pilePosition = stapel->getStapelPosition();
        const D3DXVECTOR2& size = stapel->getCardSize();
        const D3DXVECTOR2& unit = stapel->getOffsetUnit();
        const D3DXVECTOR2 scale(size.x * unit.x, size.y * unit.y);
        for (Kartenstapel::Anordnung* node : stapel->getAnordnungen()) {
            const D3DXVECTOR2& offset = node->getPositionOffset();
            // The same formula as in placeKarten for a slot with offset 0 and without scatter.
            const D3DXVECTOR2 first = node->getStartPosition() + D3DXVECTOR2(scale.x * offset.x, scale.y * offset.y);
            room.unite(cardRectAt(first, pileRect, pilePosition));
            // The longest column is worked out from straight steps, which describe a pile with one
            // node. A following node or a spline puts the cards elsewhere, so those piles
            // contribute just the first places of their nodes.
            if (node != stapel->getRootAnordnung() || !node->getNext().empty() || node->getSpline())
                continue;
            // A pile that is a target may receive a run on top of the cards dealt to it, so
            // FULL_RUN is added to its column; other piles are measured by their dealt cards.
            const bool builds = std::find(building.begin(), building.end(), stapel) != building.end();
            const D3DXVECTOR3& visible = node->getDeltaVisible();
            const D3DXVECTOR3& invisible = node->getDeltaInvisible();
            const D3DXVECTOR2 steps = longestColumnOffset(
                stapel->getInitKartenVerdeckt(), stapel->getInitKartenSichtbar(), builds ? FULL_RUN : 0u,
                stapel->getMaxAnzFillKarten(), D3DXVECTOR2(invisible.x, invisible.y), D3DXVECTOR2(visible.x, visible.y));
            // The steps are in card sizes, like the results of getSlotOffset, and become table
            // units through `scale`.
            const D3DXVECTOR2 last = first + D3DXVECTOR2(scale.x * steps.x, scale.y * steps.y);
            room.unite(cardRectAt(last, pileRect, pilePosition));
        }
    }
    return room;
}

} // namespace Solitaire
