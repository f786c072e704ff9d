// Layout wishes: reading "WUNSCH" elements, the card requests made from them, and the test
// whether a card fits a card request.
//
// [SECTION] Wunsch
// [SECTION] WunschKarte
// [SECTION] Matching

#include "game/table/Wunsch.h"

#include "engine/core/Numbers.h"
#include "engine/core/XMLNode.h"

#include <cmath>

namespace Solitaire {

namespace {

// The next wish id; only grows for the life of the process (tests may reset it).
int g_nextWishId = 0;

// Reads up to four blank-separated booleans into a vector: each 1.0 or 0.0.
void readFlagVector(Lanthorn::XMLNode& node, const wchar_t* key, D3DXVECTOR4& out)
{
    Lanthorn::XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return;
    // The array lets one index walk the four components. They are written in place, so a component
    // without a word keeps the value it had: "1 0" sets x to 1.0 and y to 0.0 and leaves z and w
    // alone.
    float* components[4] = {&out.x, &out.y, &out.z, &out.w};
    const std::wstring& text = attribute->getValue();
    int index = 0;
    std::wstring word;
    // The loop runs one step past the last character, so that the end of the text closes the final
    // word just as a blank does. Words after the fourth are ignored.
    for (size_t i = 0; i <= text.size() && index < 4; ++i) {
        const bool end = i == text.size() || text[i] == L' ' || text[i] == L'\t';
        if (!end) {
            word += text[i];
            continue;
        }
        // Blanks in a row, or at either end, give an empty word, which must not use up a
        // component.
        if (word.empty())
            continue;
        *components[index++] = Lanthorn::parseInt(word) != 0 ? 1.0f : 0.0f;
        word.clear();
    }
}

// Reads a float when the key is there and its value is a finite number.
void readFiniteFloat(Lanthorn::XMLNode& node, const wchar_t* key, float& out)
{
    if (Lanthorn::XMLAttribute* attribute = node.getAttribute(key)) {
        const float value = attribute->getFloat();
        // An infinity or NaN is dropped, so `out` keeps its earlier value, which is -1 for both
        // chances of a new wish.
        if (std::isfinite(value))
            out = value;
    }
}

std::wstring vectorText(const D3DXVECTOR4& v)
{
    return Lanthorn::formatG(v.x) + L" " + Lanthorn::formatG(v.y) + L" " + Lanthorn::formatG(v.z) + L" " +
           Lanthorn::formatG(v.w);
}

} // namespace

// [SECTION] Wunsch

Wunsch::Wunsch() : wishId(takeWishId()) {}

// The slot starts as `index`, and a "POSITION" read below replaces it.
Wunsch::Wunsch(Lanthorn::XMLNode& node, const unsigned& index) : position(index), wishId(takeWishId())
{
    if (Lanthorn::XMLAttribute* attribute = node.getAttribute(L"FARBE"))
        farbe = farbeFromString(attribute->getValue());
    if (Lanthorn::XMLAttribute* attribute = node.getAttribute(L"WERT"))
        wert = wertFromString(attribute->getValue());
    if (Lanthorn::XMLAttribute* attribute = node.getAttribute(L"POSITION"))
        position = attribute->getUnsigned();
    // Only the low byte counts and is then read as signed: 255 becomes -1 (face down), while 256
    // becomes 0 (as dealt).
    if (Lanthorn::XMLAttribute* attribute = node.getAttribute(L"VISIBLE"))
        visible = static_cast<std::int8_t>(static_cast<std::uint8_t>(attribute->getInt() & 0xFF));
    if (Lanthorn::XMLAttribute* attribute = node.getAttribute(L"USERNAME"))
        userName = attribute->getValue();
    readFiniteFloat(node, L"IS_WILDCARD_PROP", wildcardProp);
    readFiniteFloat(node, L"IS_JOKER_PROP", jokerProp);
    readFlagVector(node, L"LOCK", lock);
    readFlagVector(node, L"KEY", key);
}

int Wunsch::takeWishId()
{
    return g_nextWishId++;
}

void Wunsch::resetWishIdCounter(int next)
{
    // Setting the counter back makes later wishes repeat ids that living wishes may still hold.
    g_nextWishId = next;
}

std::wstring Wunsch::toString() const
{
    std::wstring text = L"Wunsch #" + Lanthorn::formatInt(wishId) + L" slot " + Lanthorn::formatUnsigned(position) +
                        L" " + farbeToString(farbe) + L" " + wertToString(wert);
    if (visible > 0)
        text += L" visible";
    else if (visible < 0)
        text += L" hidden";
    if (lock != D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f))
        text += L" lock " + vectorText(lock);
    if (key != D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f))
        text += L" key " + vectorText(key);
    if (!userName.empty())
        text += L" \"" + userName + L"\"";
    return text;
}

void readWishes(Lanthorn::XMLNode& layoutNode, std::vector<Wunsch>& out)
{
    Lanthorn::XMLNode* wishes = layoutNode.getChild(L"WUENSCHE");
    if (!wishes)
        return;
    unsigned index = 0;
    for (Lanthorn::XMLNode* child : wishes->children()) {
        if (!child || child->getName() != L"WUNSCH")
            continue;
        child->markRead();
        // The constructor takes the wish id, so ids rise in file order. Growing `out` may move its
        // elements, so pointers to earlier wishes don't survive this call.
        out.emplace_back(*child, index);
        // Counts "WUNSCH" children only, including those with their own "POSITION": if the second
        // of three names slot 5, the third still defaults to slot 2.
        ++index;
    }
}

// [SECTION] WunschKarte

WunschKarte::WunschKarte(const Wunsch& wunsch)
    : farbe(wunsch.farbe), wert(wunsch.wert), visible(wunsch.visible), key(wunsch.key), lock(wunsch.lock),
      wildcardProp(wunsch.wildcardProp), jokerProp(wunsch.jokerProp), wishId(wunsch.wishId),
      userName(wunsch.userName)
{
}

std::wstring WunschKarte::toString() const
{
    return L"WunschKarte #" + Lanthorn::formatInt(wishId) + L" " + farbeToString(farbe) + L" " + wertToString(wert);
}

// [SECTION] Matching

namespace {

bool matchesFarbe(const Farbe& want, const Farbe& f)
{
    // Must come before the rules below, whose default accepts any card and would let a star card
    // fit an "any" wish.
    if (f == FARBE_EXTRA)
        return want == FARBE_EXTRA; // a star card fits only a star wish
    if (want >= FARBE_KREUZ && want <= FARBE_EXTRA)
        return f == want;
    switch (want) {
    case FARBE_ROT:
        return f == FARBE_KARO || f == FARBE_HERZ;
    case FARBE_SCHWARZ:
        return f == FARBE_KREUZ || f == FARBE_PIK;
    case FARBE_NICHTS:
        return false;
    default:
        return true; // the relational and "any" rules, unresolved
    }
}

bool matchesWert(const Wert& want, const Wert& v)
{
    if (want >= WERT_ASS && want <= WERT_KOENIG)
        return v == want;
    // The distance from the first code of the class is the limit itself. Values here count 1 for
    // the two up to 9 for the ten, so WERT_K_FIRST + 6 accepts values up to 6, the seven.
    if (want >= WERT_K_FIRST && want < WERT_K_FIRST + 13)
        return v <= want - WERT_K_FIRST;
    // The same distance as a lower limit: WERT_G_FIRST + 9 accepts the ten and everything above
    // it.
    if (want >= WERT_G_FIRST && want < WERT_G_FIRST + 13)
        return v >= want - WERT_G_FIRST;
    switch (want) {
    case WERT_ZAHLEN:
        return v >= 1 && v <= 9; // 2 to 10; the ace is no number here
    case WERT_FIGUREN:
        return v == WERT_ASS || v >= WERT_BUBE; // the face cards and the ace
    case WERT_NICHTS:
        return false;
    // A rule relative to the card below also ends here and accepts every value, so it has to be
    // resolved to a concrete value before matching if it is to restrict anything.
    default:
        return true;
    }
}

} // namespace

bool matchesWish(const WunschKarte& want, const Wert& wertWanted, const Farbe& cardFarbe, const Wert& cardWert)
{
    // The value is tested against `wertWanted` alone; `want.wert` is not read, so a caller can
    // test another value with the same suit.
    return matchesFarbe(want.farbe, cardFarbe) && matchesWert(wertWanted, cardWert);
}

bool matchesAnyWish(const WunschKarte* wanted, const unsigned& count, const Farbe& cardFarbe, const Wert& cardWert)
{
    if (!wanted)
        return false;
    // Suit and value must fit within the same request: a suit from one and a value from another
    // don't add up to a match.
    for (unsigned i = 0; i < count; ++i)
        if (matchesWish(wanted[i], wanted[i].wert, cardFarbe, cardWert))
            return true;
    return false;
}

} // namespace Solitaire
