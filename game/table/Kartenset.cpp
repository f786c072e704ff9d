// A card set: its settings, its textures picked from a private registry, activation and the
// guarded lookups used by cards, piles and the table renderer (see Kartenset.h).
//
// [SECTION] Names of the texture slots
// [SECTION] Construction
// [SECTION] Loading the settings
// [SECTION] Loading the textures
// [SECTION] Activation
// [SECTION] Guarded lookups

#include "game/table/Kartenset.h"

#include "engine/core/XMLNode.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"

#include <algorithm>
#include <cmath>

using namespace Lanthorn;

namespace Solitaire {

// [SECTION] Names of the texture slots

namespace {

const wchar_t* const SUIT_WORDS[4] = {L"KREUZ", L"KARO", L"PIK", L"HERZ"};
const wchar_t* const VALUE_WORDS[Kartenset::WERT_COUNT] = {
    L"ASS", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"10", L"BUBE", L"DAME", L"KOENIG",
};
const wchar_t* const STAPEL_WORDS[Kartenset::STAPEL_COUNT] = {
    L"VORRAT", L"MUELL", L"BASIS", L"TABLEAU", L"FAECHER", L"ABLAGE", L"RESERVE",
    L"BASIS", L"BASIS", L"BASIS", L"CELL",
};
// The rule codes with an icon of their own: all suits, all values.
constexpr int FARBE_CODE_ALL = 9;
constexpr int WERT_CODE_ALL = 17;
// The largest card edge a card-set file may ask for.
constexpr float LARGEST_CARD_EDGE = 4096.0f;
// The tallest card a layout shows at the top of the size range, as a share of the screen's
// height: golf's three rows fill the table's height with cards 0.236 of the screen's height
// tall (1024 x 768 to 1920 x 1080); every other layout's cards are smaller.
constexpr float TALLEST_CARD_SHARE = 0.24f;

// Looks a texture up and takes one reference on it for the slot; null when absent.
Texture2D* takeTexture(const TextureManager& registry, const std::wstring& name)
{
    Texture2D* texture = registry.getTexture2D(name);
    if (texture)
        texture->addRef();
    return texture;
}

// The picture's own aspect: the size in its file where known, which a reduced load does not
// round.
float aspectRatio(Texture2D* texture)
{
    if (!texture)
        return 1.0f;
    if (texture->getSourceWidth() > 0 && texture->getSourceHeight() > 0)
        return float(texture->getSourceWidth()) / float(texture->getSourceHeight());
    unsigned height = texture->getHeight();
    if (height == 0)
        return 1.0f;
    return float(texture->getWidth()) / float(height);
}

bool inRange(int index, int count)
{
    return index >= 0 && index < count;
}

int clampIndex(int index, int lowest, int highest)
{
    return index < lowest ? lowest : (index > highest ? highest : index);
}

// A card edge between minimum and maximum at t, times the scale; the minimum edge when the
// result is no usable size.
float cardEdge(float minimum, float maximum, float t, float scale)
{
    float edge = (minimum + (maximum - minimum) * t) * scale;
    if (!std::isfinite(edge) || edge < 1.0f)
        return minimum;
    return edge;
}

} // namespace

// [SECTION] Construction

Kartenset::Kartenset(XMLNode& root, const std::wstring& sourceFile)
    : NamedObject(root), m_sourceFile(sourceFile)
{
    resetRatios();
    load(root);
    setCardScale(scaleParam, displayScale, 0);
}

void Kartenset::setCardScale(const float& t, const float& scale, const unsigned& screenHeight)
{
    cardSize.x = cardEdge(sizeMin.x, sizeMax.x, t, scale);
    cardSize.y = cardEdge(sizeMin.y, sizeMax.y, t, scale);
    // The largest card of the size range at this scale (or the current one, where a variant
    // scales past the range), so that moving the size slider needs no new pictures.
    const float top = std::max(1.0f, t);
    D3DXVECTOR2 largest(cardEdge(sizeMin.x, sizeMax.x, top, scale), cardEdge(sizeMin.y, sizeMax.y, top, scale));
    // At least the tallest card any layout shows on this screen, with the same aspect: dealing
    // another layout keeps the pictures.
    const float tallest = float(screenHeight) * TALLEST_CARD_SHARE;
    if (tallest > largest.y)
        largest *= tallest / largest.y;
    fitPictures(largest);
}

void Kartenset::decodeAhead()
{
    // A face and the backs: in a set of one atlas that is every picture, and a set of a file
    // per picture starts a handful of workers, not one for each of its files.
    Texture2D* face = nullptr;
    for (int farbe = 0; farbe < 4 && !face; ++farbe)
        for (int wert = 0; wert < WERT_COUNT && !face; ++wert)
            face = faces[farbe][wert];
    if (face)
        face->decodeAhead();
    for (int i = 0; i < BACK_COUNT; ++i) {
        if (backs[i])
            backs[i]->decodeAhead();
        if (flatBacks[i])
            flatBacks[i]->decodeAhead();
    }
}

float Kartenset::pictureScaleFor(const D3DXVECTOR2& card)
{
    // The faces, else a back, else the shape: the pictures drawn the size of a card.
    Texture2D* sample = nullptr;
    for (int farbe = 0; farbe < 4 && !sample; ++farbe)
        for (int wert = 0; wert < WERT_COUNT && !sample; ++wert)
            sample = faces[farbe][wert];
    for (int i = 0; i < BACK_COUNT && !sample; ++i)
        sample = backs[i];
    if (!sample)
        sample = shape;
    if (!sample || sample->getSourceWidth() == 0 || sample->getSourceHeight() == 0)
        return 1.0f;
    const float scale = std::max(card.x / float(sample->getSourceWidth()), card.y / float(sample->getSourceHeight()));
    return std::isfinite(scale) && scale > 0.0f ? std::min(scale, 1.0f) : 1.0f;
}

void Kartenset::fitPictures(const D3DXVECTOR2& largestCard)
{
    m_largestCard = largestCard;
    const float scale = pictureScaleFor(largestCard);
    if (scale == m_pictureScale)
        return;
    m_pictureScale = scale;
    for (const Slot& slot : allSlots())
        if (*slot.texture)
            (*slot.texture)->setDrawScale(scale);
}

Kartenset::~Kartenset()
{
    releaseTextures();
}

std::vector<Kartenset::Slot> Kartenset::allSlots()
{
    std::vector<Slot> slots;
    for (int farbe = 0; farbe < FARBE_ROWS; ++farbe)
        for (int wert = 0; wert < WERT_COUNT; ++wert)
            slots.push_back({&faces[farbe][wert], &faceRatios[farbe][wert]});
    for (int i = 0; i < EXTRA_COUNT; ++i)
        slots.push_back({&extras[i], &extraRatios[i]});
    for (int i = 0; i < WERT_ICON_COUNT; ++i)
        slots.push_back({&wertIcons[i], &wertIconRatios[i]});
    for (int i = 0; i < FARBE_ICON_COUNT; ++i)
        slots.push_back({&farbeIcons[i], &farbeIconRatios[i]});
    for (int i = 0; i < BACK_COUNT; ++i) {
        slots.push_back({&flatBacks[i], &flatBackRatios[i]});
        slots.push_back({&backs[i], &backRatios[i]});
    }
    slots.push_back({&mark, &markRatio});
    slots.push_back({&invalid, &invalidRatio});
    for (int i = 0; i < STAPEL_COUNT; ++i)
        slots.push_back({&stapel[i], &stapelRatios[i]});
    slots.push_back({&joker, &jokerRatio});
    for (int i = 0; i < LOCK_COUNT; ++i) {
        slots.push_back({&locks[i], &lockRatios[i]});
        slots.push_back({&keys[i], &keyRatios[i]});
    }
    slots.push_back({&shape, &shapeRatio});
    slots.push_back({&wildcard, &wildcardRatio});
    return slots;
}

void Kartenset::resetRatios()
{
    for (const Slot& slot : allSlots())
        *slot.ratio = 1.0f;
}

void Kartenset::releaseTextures()
{
    for (const Slot& slot : allSlots()) {
        if (*slot.texture) {
            (*slot.texture)->release();
            *slot.texture = nullptr;
        }
        *slot.ratio = 1.0f;
    }
}

unsigned Kartenset::getTextureCount() const
{
    unsigned count = 0;
    for (const Slot& slot : const_cast<Kartenset*>(this)->allSlots())
        if (*slot.texture)
            ++count;
    return count;
}

void Kartenset::load(XMLNode& root)
{
    NamedObject::load(root);
    loadSettings(root);
    loadTextures(root);
}

// [SECTION] Loading the settings

void Kartenset::loadSettings(XMLNode& root)
{
    StyleValueReader reader(m_sourceFile.empty() ? std::wstring(L"card set") : m_sourceFile,
                            L"KARTENSET \"" + getName() + L"\"");

    // One value: every edge; a second: both heights; a third: the maximum width and height;
    // a fourth: the maximum height. A card needs a positive size.
    std::vector<float> size;
    if (reader.readFloats(root, L"DEFAULT_SIZE", size, 4, 1.0f, LARGEST_CARD_EDGE)) {
        sizeMin = sizeMax = {size[0], size[0]};
        if (size.size() > 1)
            sizeMin.y = sizeMax.y = size[1];
        if (size.size() > 2)
            sizeMax = {size[2], size[2]};
        if (size.size() > 3)
            sizeMax.y = size[3];
    }
    std::vector<float> mult;
    if (reader.readFloats(root, L"VERSCHIEBUNG_MULT", mult, 2)) {
        verschiebungMult.x = mult[0];
        verschiebungMult.y = mult.size() > 1 ? mult[1] : mult[0];
    }
    reader.readColour(root, L"TIP_COLOR1", tipColor1);
    reader.readColour(root, L"TIP_COLOR2", tipColor2);
    reader.readColour(root, L"COLOR_MARK", colorMark);
    reader.readColour(root, L"COLOR_SELECT1", colorSelect1);
    reader.readColour(root, L"COLOR_SELECT2", colorSelect2);

    if (XMLNode* setsNode = root.getChild(L"KARTENSET_SETS")) {
        // Pairs of bare values: set name, listed name; an odd last value is ignored.
        unsigned count = setsNode->getPropertyCount();
        if (count % 2 != 0)
            reader.report(L"KARTENSET_SETS has an odd last value; ignored");
        for (unsigned i = 0; i + 1 < count; i += 2)
            sets.emplace_back(setsNode->getProperty(i)->getValue(), setsNode->getProperty(i + 1)->getValue());
    }

    struct EmitterKey {
        const wchar_t* key;
        std::wstring* field;
    };
    const EmitterKey emitters[] = {
        {L"TIP_EMITTER", &tipEmitter},
        {L"TO_ZIEL_EMITTER", &toZielEmitter},
        {L"MOVED_EMITTER", &movedEmitter},
        {L"MOVE_EMITTER", &moveEmitter},
        {L"ADDPOINTS_EMITTER", &addPointsEmitter},
        {L"REMOVEPOINTS_EMITTER", &removePointsEmitter},
        {L"ADDMULTIPLIER_EMITTER", &addMultiplierEmitter},
        {L"REMOVEMULTIPLIER_EMITTER", &removeMultiplierEmitter},
        {L"EXTRACARD_EXPOSED_EMITTER", &extraCardExposedEmitter},
        {L"ADDCOMBO_EMITTER", &addComboEmitter},
        {L"ENDCOMBO_EMITTER", &endComboEmitter},
        {L"MAXCOMBO_EMITTER", &maxComboEmitter},
    };
    for (const EmitterKey& emitter : emitters)
        reader.readText(root, emitter.key, *emitter.field);
    reader.readBool(root, L"USE_TEXTURE_CHECK", useTextureCheck);
}

// [SECTION] Loading the textures

void Kartenset::loadTextures(XMLNode& root)
{
    // A second load replaces the pictures of the first.
    releaseTextures();

    // Only the sizes now: the pixels load at the first draw, at the scale the set is fitted to.
    TextureManager registry;
    registry.loadTextures(root, TextureSizeLimits(1, 4294967295u, true, true), true);

    for (int farbe = 0; farbe < 4; ++farbe)
        for (int wert = 0; wert < WERT_COUNT; ++wert)
            faces[farbe][wert] = takeTexture(registry, std::wstring(SUIT_WORDS[farbe]) + L"_" + VALUE_WORDS[wert]);
    for (int i = 0; i < EXTRA_COUNT; ++i)
        extras[i] = takeTexture(registry, L"EXTRA_" + std::to_wstring(i));
    for (int code = 0; code < FARBE_ICON_COUNT; ++code) {
        std::wstring word = code < 4 ? SUIT_WORDS[code] : (code == FARBE_CODE_ALL ? L"ALL_F" : L"");
        farbeIcons[code] = takeTexture(registry, L"ACCEPTS_" + word);
    }
    for (int code = 0; code < WERT_ICON_COUNT; ++code) {
        std::wstring word = code < WERT_COUNT ? VALUE_WORDS[code] : (code == WERT_CODE_ALL ? L"ALL_W" : L"");
        wertIcons[code] = takeTexture(registry, L"ACCEPTS_" + word);
    }
    for (int i = 0; i < BACK_COUNT; ++i) {
        // Each back also serves as the flat back of its number until a flat one is found.
        backs[i] = takeTexture(registry, L"BACK_" + std::to_wstring(i + 1));
        flatBacks[i] = backs[i];
        if (flatBacks[i])
            flatBacks[i]->addRef();
    }
    for (int i = 0; i < BACK_COUNT; ++i) {
        Texture2D* flat = takeTexture(registry, L"BACK_FLAT_" + std::to_wstring(i + 1));
        if (!flat)
            continue;
        if (flatBacks[i])
            flatBacks[i]->release();
        flatBacks[i] = flat;
    }
    for (int kind = 0; kind < STAPEL_COUNT; ++kind)
        stapel[kind] = takeTexture(registry, std::wstring(L"STAPEL_") + STAPEL_WORDS[kind]);
    for (int i = 0; i < LOCK_COUNT; ++i)
        keys[i] = takeTexture(registry, L"KEY_" + std::to_wstring(i));
    for (int i = 0; i < LOCK_COUNT; ++i)
        locks[i] = takeTexture(registry, L"LOCK_" + std::to_wstring(i));
    mark = takeTexture(registry, L"MARK");
    invalid = takeTexture(registry, L"INVALID");
    shape = takeTexture(registry, L"SHAPE");
    wildcard = takeTexture(registry, L"WILDCARD");
    joker = takeTexture(registry, L"JOKER");
    // The new pictures are at their files' size until fitted to the card size already known.
    m_pictureScale = 1.0f;
    if (m_largestCard.x > 0.0f && m_largestCard.y > 0.0f)
        fitPictures(m_largestCard);
    // The registry's own references go with it.
}

// [SECTION] Activation

void Kartenset::setActive(const bool& active)
{
    // Resuming leaves the pixels to the first draw: a set chosen before the screen's size is
    // known, or on a screen that does not show it, decodes nothing.
    for (const Slot& slot : allSlots())
        if (*slot.texture && !active)
            (*slot.texture)->setSuspended(true);
    if (!active)
        return;
    for (const Slot& slot : allSlots())
        *slot.ratio = aspectRatio(*slot.texture);
}

// [SECTION] Guarded lookups

Texture2D* Kartenset::getFace(int farbe, int wert) const
{
    return inRange(farbe, FARBE_ROWS) && inRange(wert, WERT_COUNT) ? faces[farbe][wert] : nullptr;
}

float Kartenset::getFaceRatio(int farbe, int wert) const
{
    return inRange(farbe, FARBE_ROWS) && inRange(wert, WERT_COUNT) ? faceRatios[farbe][wert] : 1.0f;
}

Texture2D* Kartenset::getExtra(int sterneTyp) const
{
    return inRange(sterneTyp, EXTRA_COUNT) ? extras[sterneTyp] : nullptr;
}

float Kartenset::getExtraRatio(int sterneTyp) const
{
    return inRange(sterneTyp, EXTRA_COUNT) ? extraRatios[sterneTyp] : 1.0f;
}

Texture2D* Kartenset::getWertIcon(int wertCode) const
{
    return inRange(wertCode, WERT_ICON_COUNT) ? wertIcons[wertCode] : nullptr;
}

float Kartenset::getWertIconRatio(int wertCode) const
{
    return inRange(wertCode, WERT_ICON_COUNT) ? wertIconRatios[wertCode] : 1.0f;
}

Texture2D* Kartenset::getFarbeIcon(int farbeCode) const
{
    return inRange(farbeCode, FARBE_ICON_COUNT) ? farbeIcons[farbeCode] : nullptr;
}

float Kartenset::getFarbeIconRatio(int farbeCode) const
{
    return inRange(farbeCode, FARBE_ICON_COUNT) ? farbeIconRatios[farbeCode] : 1.0f;
}

Texture2D* Kartenset::getBack(int cardsBg, int cardsBgNr) const
{
    int number = clampIndex(cardsBgNr, 0, BACK_COUNT - 1);
    return clampIndex(cardsBg, 0, 1) == 0 ? flatBacks[number] : backs[number];
}

float Kartenset::getBackRatio(int cardsBg, int cardsBgNr) const
{
    int number = clampIndex(cardsBgNr, 0, BACK_COUNT - 1);
    return clampIndex(cardsBg, 0, 1) == 0 ? flatBackRatios[number] : backRatios[number];
}

Texture2D* Kartenset::getStapel(int stapelTyp) const
{
    return inRange(stapelTyp, STAPEL_COUNT) ? stapel[stapelTyp] : nullptr;
}

float Kartenset::getStapelRatio(int stapelTyp) const
{
    return inRange(stapelTyp, STAPEL_COUNT) ? stapelRatios[stapelTyp] : 1.0f;
}

Texture2D* Kartenset::getLock(int index) const
{
    return inRange(index, LOCK_COUNT) ? locks[index] : nullptr;
}

float Kartenset::getLockRatio(int index) const
{
    return inRange(index, LOCK_COUNT) ? lockRatios[index] : 1.0f;
}

Texture2D* Kartenset::getKey(int index) const
{
    return inRange(index, LOCK_COUNT) ? keys[index] : nullptr;
}

float Kartenset::getKeyRatio(int index) const
{
    return inRange(index, LOCK_COUNT) ? keyRatios[index] : 1.0f;
}

D3DXCOLOR Kartenset::getTipColor(unsigned selectState) const
{
    if (selectState == 64)
        return tipColor1;
    if (selectState == 128)
        return tipColor2;
    return D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.0f);
}

} // namespace Solitaire
