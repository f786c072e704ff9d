#pragma once
// One look of the cards: the pictures of faces, star cards, backs, piles, rule icons, locks,
// keys and marks; the card size; the colours of hints and of the held mark; and the names of
// the particle effects that game events spawn.
//
// A card-set file is a property file whose root holds these settings and is at the same time
// a texture list: the textures it lists are loaded into a private registry and picked out by
// name, and the card set keeps one reference on each. The style manager lists card sets in
// card-set sets and makes one current; only the current set keeps its textures resident.
// The pictures are loaded no larger than the tallest card any layout shows on the screen (see
// `setCardScale`), and only when first drawn or decoded ahead.
// Cards, piles and the table renderer read the slots, ratios and colours directly; the
// lookup functions below guard the indexes that come from data (suits, values, star types,
// back numbers).

#include "engine/core/NamedObject.h"
#include "platform/D3DXMath.h"

#include <string>
#include <utility>
#include <vector>

namespace Lanthorn {
class Texture2D;
class XMLNode;
}

namespace Solitaire {

class Kartenset : public Lanthorn::NamedObject {
public:
    static constexpr int FARBE_ROWS = 5;       // four suits and an empty fifth row
    static constexpr int WERT_COUNT = 13;      // ace to king
    static constexpr int EXTRA_COUNT = 20;     // star card faces
    static constexpr int WERT_ICON_COUNT = 58; // by value-rule code
    static constexpr int FARBE_ICON_COUNT = 16;// by suit-rule code
    static constexpr int BACK_COUNT = 4;
    static constexpr int STAPEL_COUNT = 11;    // by pile kind
    static constexpr int LOCK_COUNT = 4;

    // A card set named by the root's "NAME", with the defaults, then `load`(root) and the
    // provisional card size at the process-wide scale parameter. `sourceFile` names the
    // file in log lines.
    explicit Kartenset(Lanthorn::XMLNode& root, const std::wstring& sourceFile = std::wstring());
    // Releases every texture the set holds.
    ~Kartenset() override;
    Kartenset(const Kartenset&) = delete;
    Kartenset& operator=(const Kartenset&) = delete;

    // Reads the settings and the textures of a card-set file's root. Settings that are no
    // finite number or out of range (a card size of 0 or less) are logged and keep their value.
    void load(Lanthorn::XMLNode& root) override;
    // Suspends (false) or resumes (true) every texture of the set; on true it then
    // recomputes every aspect ratio. Resumed pictures load their pixels at their first draw.
    void setActive(const bool& active);
    // Sets the current card size: each edge minimum + (maximum - minimum) * t, times `scale`;
    // an edge that comes out below 1 pixel or not finite takes its minimum instead. The
    // pictures are then fitted (`fitPictures`) to the larger of the largest card at this
    // `scale` and the tallest card any layout shows on a screen `screenHeight` pixels high
    // (0: unknown), so that they depend on the screen, not on the layout dealt.
    void setCardScale(const float& t, const float& scale, const unsigned& screenHeight);
    // Starts decoding a face's and the backs' pictures (those without pixels) at their fitted
    // size on worker threads, so that the first table drawn finds them (see
    // Texture2D::decodeAhead).
    void decodeAhead();
    // Loads the pictures, from their next draw on, at the size that covers a card of
    // `largestCard` pixels (never larger than their files): one scale for the whole set, taken
    // from its faces. A set already at that scale keeps its pixels.
    void fitPictures(const D3DXVECTOR2& largestCard);
    // The scale the pictures are loaded at (1: their files' size).
    float getPictureScale() const { return m_pictureScale; }

    // [SECTION] Guarded lookups (null, or a ratio of 1.0, outside the tables)

    // The face of a card of suit `farbe` (0 to 3) and value `wert` (0 to 12).
    Lanthorn::Texture2D* getFace(int farbe, int wert) const;
    float getFaceRatio(int farbe, int wert) const;
    // The face of a star card of the given type (0 to 19).
    Lanthorn::Texture2D* getExtra(int sterneTyp) const;
    float getExtraRatio(int sterneTyp) const;
    // The value-rule icon of a value-rule code (0 to 57), the suit-rule icon of a suit-rule code (0 to 15).
    Lanthorn::Texture2D* getWertIcon(int wertCode) const;
    float getWertIconRatio(int wertCode) const;
    Lanthorn::Texture2D* getFarbeIcon(int farbeCode) const;
    float getFarbeIconRatio(int farbeCode) const;
    // The back picture of a family (0 the flat backs, 1 the normal backs) and number (0 to 3);
    // both are clamped into their ranges, so every call names one of the eight slots.
    Lanthorn::Texture2D* getBack(int cardsBg, int cardsBgNr) const;
    float getBackRatio(int cardsBg, int cardsBgNr) const;
    // The picture of an empty pile of a kind (0 to 10).
    Lanthorn::Texture2D* getStapel(int stapelTyp) const;
    float getStapelRatio(int stapelTyp) const;
    // Lock and key pictures (0 to 3).
    Lanthorn::Texture2D* getLock(int index) const;
    float getLockRatio(int index) const;
    Lanthorn::Texture2D* getKey(int index) const;
    float getKeyRatio(int index) const;
    // The hint colour of a select state: state 64 gives TIP_COLOR1, state 128 TIP_COLOR2,
    // every other state transparent black.
    D3DXCOLOR getTipColor(unsigned selectState) const;
    // The number of textures the set holds a reference on (for checks and tools).
    unsigned getTextureCount() const;

    // The file named in log lines; empty for a set built from a tree in memory.
    const std::wstring& getSourceFile() const { return m_sourceFile; }

    // [SECTION] Texture slots, one reference each (or null), with their aspect ratios
    // (width / height, 1.0 while empty or until the first activation).

    bool useTextureCheck = false; // USE_TEXTURE_CHECK: hit tests look at face pixels
    Lanthorn::Texture2D* faces[FARBE_ROWS][WERT_COUNT] = {};
    float faceRatios[FARBE_ROWS][WERT_COUNT];
    Lanthorn::Texture2D* extras[EXTRA_COUNT] = {};
    float extraRatios[EXTRA_COUNT];
    Lanthorn::Texture2D* wertIcons[WERT_ICON_COUNT] = {};
    float wertIconRatios[WERT_ICON_COUNT];
    Lanthorn::Texture2D* farbeIcons[FARBE_ICON_COUNT] = {};
    float farbeIconRatios[FARBE_ICON_COUNT];
    Lanthorn::Texture2D* flatBacks[BACK_COUNT] = {};
    Lanthorn::Texture2D* backs[BACK_COUNT] = {};
    float flatBackRatios[BACK_COUNT];
    float backRatios[BACK_COUNT];
    Lanthorn::Texture2D* mark = nullptr;     // drawn over a held or highlighted card or pile
    float markRatio = 1.0f;
    Lanthorn::Texture2D* invalid = nullptr;  // kept with the set
    float invalidRatio = 1.0f;
    Lanthorn::Texture2D* stapel[STAPEL_COUNT] = {};
    float stapelRatios[STAPEL_COUNT];
    Lanthorn::Texture2D* joker = nullptr;
    float jokerRatio = 1.0f;
    Lanthorn::Texture2D* locks[LOCK_COUNT] = {};
    float lockRatios[LOCK_COUNT];
    Lanthorn::Texture2D* keys[LOCK_COUNT] = {};
    float keyRatios[LOCK_COUNT];
    Lanthorn::Texture2D* shape = nullptr;    // the texture cards and piles report as theirs
    float shapeRatio = 1.0f;
    Lanthorn::Texture2D* wildcard = nullptr; // drawn over a wildcard's face
    float wildcardRatio = 1.0f;

    // [SECTION] Sizes and colours

    // The current card size (written by the style manager when it selects the set).
    D3DXVECTOR2 cardSize{88.0f, 128.0f};
    // DEFAULT_SIZE: minimum and maximum card size.
    D3DXVECTOR2 sizeMin{88.0f, 128.0f};
    D3DXVECTOR2 sizeMax{88.0f, 128.0f};
    // VERSCHIEBUNG_MULT: multiplies the style's pile offset.
    D3DXVECTOR2 verschiebungMult{1.0f, 1.0f};
    D3DXCOLOR tipColor1{0.0f, 1.0f, 1.0f, 1.0f};                 // TIP_COLOR1: select state 64
    D3DXCOLOR tipColor2{1.0f, 0.0f, 1.0f, 1.0f};                 // TIP_COLOR2: select state 128
    D3DXCOLOR colorMark{1.0f, 1.0f, 0.0f, 1.0f};                 // COLOR_MARK: the held mark
    D3DXCOLOR colorSelect1{0.0f, 1.0f, 0.0f, 128.0f / 255.0f};   // COLOR_SELECT1 (kept)
    D3DXCOLOR colorSelect2{1.0f, 0.0f, 0.0f, 128.0f / 255.0f};   // COLOR_SELECT2 (kept)

    // [SECTION] Particle effect names spawned for game events

    std::wstring tipEmitter = L"TIPP_EMITTER";
    std::wstring toZielEmitter = L"TO_ZIEL_EMITTER";
    std::wstring movedEmitter = L"MOVED_EMITTER";
    std::wstring moveEmitter = L"MOVE_EMITTER";
    std::wstring addPointsEmitter = L"ADDPOINTS_EMITTER";
    std::wstring removePointsEmitter = L"REMOVEPOINTS_EMITTER";
    std::wstring addMultiplierEmitter = L"ADDMULTIPLIER_EMITTER";
    std::wstring removeMultiplierEmitter = L"REMOVEMULTIPLIER_EMITTER";
    std::wstring extraCardExposedEmitter = L"EXTRACARD_EXPOSED_EMITTER";
    std::wstring addComboEmitter = L"ADDCOMBO_EMITTER";
    std::wstring endComboEmitter = L"ENDCOMBO_EMITTER";
    std::wstring maxComboEmitter = L"MAXCOMBO_EMITTER";
    std::wstring shuffleEmitter = L"SHUFFLE_EMITTER";

    // KARTENSET_SETS: the card-set sets this set belongs to, as (set name, listed name).
    std::vector<std::pair<std::wstring, std::wstring>> sets;

private:
    void loadSettings(Lanthorn::XMLNode& root);
    void loadTextures(Lanthorn::XMLNode& root);
    void releaseTextures();
    void resetRatios();
    // One texture slot and its aspect ratio.
    struct Slot {
        Lanthorn::Texture2D** texture;
        float* ratio;
    };
    // Every texture slot of the set (both back families included).
    std::vector<Slot> allSlots();
    // The scale at which the set's card pictures cover a card of that size, at most 1.
    float pictureScaleFor(const D3DXVECTOR2& card);

    std::wstring m_sourceFile;
    float m_pictureScale = 1.0f;
    D3DXVECTOR2 m_largestCard{0.0f, 0.0f}; // the card size the pictures were last fitted to
};

} // namespace Solitaire
