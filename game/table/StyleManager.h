#pragma once
// The look-and-feel catalogue of the card table and the keeper of the player's choice in it.
//
// The style manager holds the card sets (grouped in named card-set sets), the styles, the
// game styles and the backgrounds, with one current entry of each kind, plus four display
// settings (card-back family and number, tooltip placement, particle amount). The game hands
// it the root of "data\Styles.sty" and then the player's saved choice (the "SOLITAIRE" node
// of the settings file) through the same `load`; at shutdown `save` writes the choice back.
// Cards, piles and the card manager follow the current card set, style and game style
// through its signals. Tests build their own managers; the game uses `getInstance`.

#include "engine/core/Signals.h"

#include <string>
#include <vector>

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

class Background;
class GameStyle;
class Kartenset;
class Style;

// Where tooltips appear.
enum TooltipType : int {
    TOOLTIP_TOP_WINDOW = 0,
    TOOLTIP_AT_CURSOR = 1,
    TOOLTIP_NONE = 2,
};

// [SECTION] Process-wide parameters (they outlive the manager and are read elsewhere)

// The point between each minimum and maximum value of the current style (STYLE_PARAM).
extern float styleParam;
// The point between the card set's minimum and maximum card size (SCALE_PARAM).
extern float scaleParam;
// The started variant's card-scale override; multiplies `scaleParam`.
extern float variantCardScale;
// The card screen factor, which multiplies the card size: the factor at which the dealt layout
// fills the table's screen area at the default size option (Kartenmanager::fitCardsToTable),
// or, before any deal, the bottom edge of that area divided by 1024.
extern float displayScale;
// The bottom edge of the table's screen rectangle divided by 768, for the card table's layout.
extern float layoutScreenFactor;

// A named group of card sets: the player first picks a set, then a card set inside it. Each
// entry holds one reference on its card set; the same card set may be listed in several sets.
class KartensetSet {
public:
    struct Entry {
        Kartenset* kartenset = nullptr;
        std::wstring listedName; // the name the card set has inside this set
    };

    explicit KartensetSet(const std::wstring& setName) : name(setName) {}
    // Releases the card set of every entry, once per entry.
    ~KartensetSet();
    KartensetSet(const KartensetSet&) = delete;
    KartensetSet& operator=(const KartensetSet&) = delete;

    // Appends an entry and gives the card set one reference.
    void add(Kartenset* kartenset, const std::wstring& listedName);

    std::wstring name;
    std::vector<Entry> entries;
};

class StyleManager {
public:
    // [SECTION] Signals: each passes the new value.
    Lanthorn::signal1<TooltipType> tooltipTypeChanged;
    Lanthorn::signal1<float> partikelSpawnMultChanged;
    Lanthorn::signal1<Kartenset*> kartensetChanged;
    Lanthorn::signal1<Style*> styleChanged;
    Lanthorn::signal1<GameStyle*> gameStyleChanged;
    Lanthorn::signal1<int> cardsBgNrChanged;

    // The process-wide manager, built empty on first use.
    static StyleManager* getInstance();
    // Destroys the process-wide manager (releasing everything it holds); the next
    // `getInstance` builds a fresh one. The game calls it before the device goes away.
    static void destroyInstance();

    // An empty manager: no entries, no selections, the start values.
    StyleManager();
    // Releases every entry and every current choice.
    ~StyleManager();
    StyleManager(const StyleManager&) = delete;
    StyleManager& operator=(const StyleManager&) = delete;

    // Reads a catalogue (card sets, backgrounds, styles, game styles) and a choice from a
    // node: the root of the styles file, or the saved choice. `sourceFile` names the node's
    // file in log lines.
    void load(Lanthorn::XMLNode& node, const std::wstring& sourceFile = std::wstring());
    // Adds the current choice and settings to the node as attributes (the caller clears it first).
    void save(Lanthorn::XMLNode& node);

    // [SECTION] Catalogue
    // Lists a card set in every set it names ("DEFAULT" under its own name when it names
    // none); each listing takes a reference. Null is ignored.
    void addKartenset(Kartenset* kartenset);
    // Adds a background; an earlier one of the same name is removed. Null is ignored.
    void addBackground(Background* background);
    // Adds a game style; an earlier one of the same name is removed. The first one becomes
    // current and is announced. Null is ignored.
    void addGameStyle(GameStyle* gameStyle);

    // [SECTION] Selection (a name or index that matches nothing changes nothing)
    void selectStyleByName(const std::wstring& name);
    void selectGameStyleByName(const std::wstring& name);
    void selectBackgroundByName(const std::wstring& name);
    void selectBackgroundByIndex(const int& index);
    // Makes a set current and selects the card set listed there under the current listed name.
    void selectKartensetSet(const std::wstring& name);
    void selectKartensetSetByIndex(const unsigned& index);
    // Selects the card set listed under `listedName` in the current set.
    void selectKartensetByName(const std::wstring& listedName);
    // Makes a card set current: the old one is deactivated, the new one activated and sized.
    void selectKartenset(Kartenset* kartenset);

    // [SECTION] Settings
    // Sets `styleParam`; the current style applies it and is announced.
    void setStyleParam(const float& value);
    // Sets `scaleParam`; the current card set is resized and announced.
    void setScaleParam(const float& value);
    // The size of the screen the table is drawn on: every background, and each added later,
    // loads its pictures for it, and the card set's pictures cover the tallest card a layout
    // shows on it (or the cards at `displayScale`, where larger).
    void setScreenSize(unsigned width, unsigned height);
    // Starts decoding the card set's and the current background's pictures at their fitted
    // size on a worker thread, so that the next table does not wait for them (no effect on a
    // picture that has its pixels).
    void decodeAhead();
    // Sets the card-back number, clamped to 0..3, and announces it.
    void setCardsBgNr(const int& value);
    // Sets the card-back family, clamped to 0 (flat backs) .. 1 (normal backs); no signal.
    void setCardsBg(const int& value);
    // Stores the tooltip placement (clamped to the three kinds) and announces it.
    void setTooltipType(const TooltipType& type);
    // Stores the particle amount and announces it.
    void setPartikelSpawnMult(const float& value);

    // [SECTION] Queries (null when nothing is current)
    Style* getStyle() const { return m_style; }
    GameStyle* getGameStyle() const { return m_gameStyle; }
    Kartenset* getKartenset() const { return m_kartenset; }
    KartensetSet* getKartensetSet() const { return m_kartensetSet; }
    Background* getBackground() const { return m_background; }
    int getCardsBg() const { return m_cardsBg; }
    int getCardsBgNr() const { return m_cardsBgNr; }
    TooltipType getTooltipType() const { return m_tooltipType; }
    float getPartikelSpawnMult() const { return m_partikelSpawnMult; }
    // The name under which the current card set was selected inside its set.
    const std::wstring& getListedName() const { return m_listedName; }
    unsigned getBackgroundCount() const { return unsigned(m_backgrounds.size()); }
    unsigned getKartensetSetCount() const { return unsigned(m_kartensetSets.size()); }
    // Position in the list; 0 when not listed.
    unsigned indexOfBackground(Background* background) const;
    unsigned indexOfKartensetSet(KartensetSet* set) const;
    // The first set of that name, or null.
    KartensetSet* findKartensetSet(const std::wstring& name) const;
    // The lists, for the options screens and tests.
    const std::vector<KartensetSet*>& getKartensetSets() const { return m_kartensetSets; }
    const std::vector<Style*>& getStyles() const { return m_styles; }
    const std::vector<GameStyle*>& getGameStyles() const { return m_gameStyles; }
    const std::vector<Background*>& getBackgrounds() const { return m_backgrounds; }

private:
    void loadCatalogue(Lanthorn::XMLNode& node, const std::wstring& sourceFile);
    void loadChoice(Lanthorn::XMLNode& node, const std::wstring& sourceFile);
    void addStyle(Style* style);
    void applyCardSize();

    std::vector<KartensetSet*> m_kartensetSets; // owned
    KartensetSet* m_kartensetSet = nullptr;     // points into the list
    Kartenset* m_kartenset = nullptr;           // one reference
    std::wstring m_listedName;
    std::vector<Style*> m_styles;               // one reference each
    Style* m_style = nullptr;                   // one reference
    std::vector<GameStyle*> m_gameStyles;       // one reference each
    GameStyle* m_gameStyle = nullptr;           // one reference
    std::vector<Background*> m_backgrounds;     // one reference each
    Background* m_background = nullptr;         // one reference
    int m_cardsBg = 0;
    int m_cardsBgNr = 0;
    unsigned m_screenWidth = 0;
    unsigned m_screenHeight = 0;
    TooltipType m_tooltipType = TOOLTIP_TOP_WINDOW;
    float m_partikelSpawnMult = 1.0f;
};

// The style in use of the game's manager; null before one is chosen.
Style* currentStyle();

} // namespace Solitaire
