// The style manager: catalogue, selection and the player's saved choice (see StyleManager.h).
//
// [SECTION] Process-wide values and the instance
// [SECTION] Loading and saving
// [SECTION] Catalogue
// [SECTION] Selection
// [SECTION] Settings
// [SECTION] Queries

#include "game/table/StyleManager.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "game/table/Background.h"
#include "game/table/GameStyle.h"
#include "game/table/Kartenset.h"
#include "game/table/Style.h"

#include <cmath>
#include <memory>

using namespace Lanthorn;

namespace Solitaire {

// [SECTION] Process-wide values and the instance

float styleParam = 0.0f;
float scaleParam = 0.5f;
float variantCardScale = 1.0f;
float displayScale = 1.0f;
float layoutScreenFactor = 1.0f;

namespace {

// The static lives inside the function, so it is built on the first call and needs no order among
// global objects. It is returned by reference so that getInstance can fill it and destroyInstance
// can empty it.
std::unique_ptr<StyleManager>& styleManagerHolder()
{
    static std::unique_ptr<StyleManager> instance;
    return instance;
}

// Needs lowest <= highest. Values inside the range pass unchanged.
int clampInt(int value, int lowest, int highest)
{
    return value < lowest ? lowest : (value > highest ? highest : value);
}

// Removes every entry named like `name` from the list, from the last to the first; a removed
// entry that is current stops being current. Each removal releases the list's reference.
template <class Entry>
void removeByName(std::vector<Entry*>& list, Entry*& current, const std::wstring& name)
{
    // Walking backwards keeps the indexes still to be visited valid after an erase. The test comes
    // before the decrement, so an empty list ends at once although i is unsigned.
    for (size_t i = list.size(); i-- > 0;) {
        Entry* entry = list[i];
        if (entry->getName() != name)
            continue;
        if (entry == current) {
            // The current pointer holds its own reference beside the list's. This gives back the
            // first; the release after the erase gives back the second.
            current->release();
            current = nullptr;
        }
        list.erase(list.begin() + long(i));
        entry->release();
    }
}

// Makes `entry` current: the old current entry is released, the new one referenced.
template <class Entry>
void makeCurrent(Entry*& current, Entry* entry)
{
    // Referencing first matters when `entry` is already current: releasing first could drop its
    // last reference and leave a dead object to be made current.
    entry->addRef();
    if (current)
        current->release();
    current = entry;
}

} // namespace

KartensetSet::~KartensetSet()
{
    for (Entry& entry : entries)
        entry.kartenset->release();
}

void KartensetSet::add(Kartenset* kartenset, const std::wstring& listedName)
{
    kartenset->addRef();
    entries.push_back({kartenset, listedName});
}

StyleManager* StyleManager::getInstance()
{
    std::unique_ptr<StyleManager>& instance = styleManagerHolder();
    if (!instance)
        instance = std::make_unique<StyleManager>();
    return instance.get();
}

void StyleManager::destroyInstance()
{
    styleManagerHolder().reset();
}

Style* currentStyle()
{
    // Asking builds the manager if there is none. The result is then null, since a new manager has
    // no style.
    return StyleManager::getInstance()->getStyle();
}

StyleManager::StyleManager() = default;

StyleManager::~StyleManager()
{
    // These loops return the references held by the lists. An entry that is also current has one
    // more, returned further down.
    for (Style* style : m_styles)
        style->release();
    for (GameStyle* gameStyle : m_gameStyles)
        gameStyle->release();
    for (Background* background : m_backgrounds)
        background->release();
    // The sets are owned outright rather than counted. Deleting one releases the card sets it
    // lists, while the current card set lives on through its own reference until below.
    for (KartensetSet* set : m_kartensetSets)
        delete set;
    if (m_style)
        m_style->release();
    if (m_kartenset)
        m_kartenset->release();
    if (m_gameStyle)
        m_gameStyle->release();
    if (m_background)
        m_background->release();
    // This pointer carries no reference; the set it named was deleted with the list above.
    m_kartensetSet = nullptr;
}

// [SECTION] Loading and saving

void StyleManager::load(XMLNode& node, const std::wstring& sourceFile)
{
    StyleValueReader reader(sourceFile.empty() ? std::wstring(L"styles") : sourceFile, node.getName());
    // Both parameters are read before anything else because loadChoice ends by applying them to
    // the chosen style and card set.
    reader.readFloat(node, L"STYLE_PARAM", styleParam);
    reader.readFloat(node, L"SCALE_PARAM", scaleParam);
    loadCatalogue(node, sourceFile);
    loadChoice(node, sourceFile);
}

// Runs one pass per kind, so entries of a kind keep their file order however the kinds are mixed.
// A node without such children adds nothing to lists that are already filled, which lets the saved
// choice go through the same path.
void StyleManager::loadCatalogue(XMLNode& node, const std::wstring& sourceFile)
{
    const std::wstring fileLabel = sourceFile.empty() ? std::wstring(L"styles") : sourceFile;
    // Reads the file a child's "FILE" names; an unreadable file gives an empty tree.
    auto readListedFile = [&](XMLNode& child, XMLNode& tree, std::wstring& file) {
        // The attribute is used without a null check, so callers must first make sure that the
        // child has a FILE, as both loops do.
        file = child.getAttribute(L"FILE")->getValue();
        if (!readXML(tree, file, 0))
            logDataError(fileLabel, child.getLine(), child.getName() + L" FILE \"" + file + L"\" cannot be read; it has no pictures");
    };

    for (XMLNode* child : node.children()) {
        if (child->getName() != L"KARTENSET" || !child->getAttribute(L"FILE"))
            continue;
        child->markRead();
        XMLNode tree;
        std::wstring file;
        readListedFile(*child, tree, file);
        auto* kartenset = new Kartenset(tree, file);
        addKartenset(kartenset);
        // The catalogue took its own references in the add call; this gives up the one held here
        // since creation. The other kinds below follow the same pattern.
        kartenset->release();
    }
    for (XMLNode* child : node.children()) {
        if (child->getName() != L"BACKGROUND" || !child->getAttribute(L"FILE"))
            continue;
        child->markRead();
        XMLNode tree;
        std::wstring file;
        readListedFile(*child, tree, file);
        auto* background = new Background(tree, file);
        addBackground(background);
        background->release();
    }
    for (XMLNode* child : node.children()) {
        if (child->getName() != L"STYLE")
            continue;
        child->markRead();
        auto* style = new Style(*child);
        style->setSourceFile(fileLabel);
        // Defaults go in before the node is loaded, so that they cannot overwrite values read from
        // it.
        style->setDefaults();
        style->load(*child);
        addStyle(style);
        style->release();
    }
    // The first style added becomes current and styles are not removed, so a null here means the
    // list is empty. A second load without STYLE children therefore adds no further DEFAULT.
    if (!m_style) {
        auto* style = new Style(std::wstring(L"DEFAULT"));
        style->setDefaults();
        addStyle(style);
        style->release();
    }
    for (XMLNode* child : node.children()) {
        if (child->getName() != L"GAMESTYLE")
            continue;
        child->markRead();
        auto* gameStyle = new GameStyle(*child, fileLabel);
        addGameStyle(gameStyle);
        gameStyle->release();
    }
    if (!m_gameStyle) {
        auto* gameStyle = new GameStyle(std::wstring(L"DEFAULT"));
        addGameStyle(gameStyle);
        gameStyle->release();
    }
}

// Restores the choice by name, then fills gaps with first entries. The settings are stored
// directly, without their change signals, so listeners that need them at start must ask the
// getters.
void StyleManager::loadChoice(XMLNode& node, const std::wstring& sourceFile)
{
    StyleValueReader reader(sourceFile.empty() ? std::wstring(L"styles") : sourceFile, node.getName());
    std::wstring name;
    if (reader.readText(node, L"ACTUAL_STYLE", name))
        selectStyleByName(name);
    if (reader.readText(node, L"ACTUAL_BACKGROUND", name))
        selectBackgroundByName(name);
    if (reader.readText(node, L"ACTUAL_GAMESTYLE", name))
        selectGameStyleByName(name);

    // The back family and number choose one of the card set's eight back pictures: only the
    // low 8 bits count, and the result is kept inside the family (0..1) and number (0..3).
    int number = 0;
    // The mask comes before the clamp: 256 becomes 0, 257 becomes 1, and -1 becomes 255 and is
    // then clamped to 1.
    if (reader.readInt(node, L"CARDS_BG", number))
        m_cardsBg = clampInt(number & 0xFF, 0, 1);
    if (reader.readInt(node, L"CARDS_BG_NR", number))
        m_cardsBgNr = clampInt(number & 0xFF, 0, Kartenset::BACK_COUNT - 1);
    if (reader.readInt(node, L"TOOLTIP_TYPE", number, TOOLTIP_TOP_WINDOW, TOOLTIP_NONE))
        m_tooltipType = TooltipType(number);
    reader.readFloat(node, L"PARTIKEL_SPAWN_MULT", m_partikelSpawnMult);

    // The set has to be chosen before the card set, because selectKartensetByName searches only
    // the current set.
    if (reader.readText(node, L"ACTUAL_CARDSET_SET", name))
        selectKartensetSet(name);
    // Falls back to the first set only when none is current, so a set chosen by an earlier load
    // survives a missing or unknown name.
    if (!m_kartensetSet && !m_kartensetSets.empty())
        selectKartensetSet(m_kartensetSets.front()->name);
    if (reader.readText(node, L"ACTUAL_CARDSET", name))
        selectKartensetByName(name);
    if (!m_kartenset && m_kartensetSet && !m_kartensetSet->entries.empty()) {
        // The first entry is selected under its listed name, so a saved choice finds it again.
        const KartensetSet::Entry& first = m_kartensetSet->entries.front();
        selectKartenset(first.kartenset);
        // Must follow selectKartenset, which stores the card set's own name here.
        m_listedName = first.listedName;
    }

    if (m_style) {
        // Applied even if the style stayed the same, because the parameter may have been read
        // anew. The style is announced after that, so listeners see the adjusted values.
        m_style->applyStyleParam(styleParam);
        styleChanged(m_style);
    }
    // Passes the global to its own setter, which changes no value but resizes the current card set
    // and announces it.
    setScaleParam(scaleParam);
}

void StyleManager::save(XMLNode& node)
{
    if (m_style)
        node.addAttribute(new XMLAttribute(L"ACTUAL_STYLE", m_style->getName()));
    if (m_kartensetSet)
        node.addAttribute(new XMLAttribute(L"ACTUAL_CARDSET_SET", m_kartensetSet->name));
    // The listed name, which the next load matches against the set's entries.
    if (m_kartenset)
        node.addAttribute(new XMLAttribute(L"ACTUAL_CARDSET", m_listedName));
    if (m_background)
        node.addAttribute(new XMLAttribute(L"ACTUAL_BACKGROUND", m_background->getName()));
    node.addAttribute(new XMLAttribute(L"STYLE_PARAM", styleParam));
    node.addAttribute(new XMLAttribute(L"SCALE_PARAM", scaleParam));
    node.addAttribute(new XMLAttribute(L"CARDS_BG", m_cardsBg));
    node.addAttribute(new XMLAttribute(L"CARDS_BG_NR", m_cardsBgNr));
    node.addAttribute(new XMLAttribute(L"TOOLTIP_TYPE", int(m_tooltipType)));
    node.addAttribute(new XMLAttribute(L"PARTIKEL_SPAWN_MULT", m_partikelSpawnMult));
}

// [SECTION] Catalogue

void StyleManager::addKartenset(Kartenset* kartenset)
{
    if (!kartenset)
        return;
    if (kartenset->sets.empty())
        kartenset->sets.emplace_back(L"DEFAULT", kartenset->getName());
    for (const auto& membership : kartenset->sets) {
        KartensetSet* set = findKartensetSet(membership.first);
        // A set is created when first named, so the list follows the order of first mention;
        // loadChoice relies on its front entry as the fallback.
        if (!set) {
            set = new KartensetSet(membership.first);
            m_kartensetSets.push_back(set);
        }
        set->add(kartenset, membership.second);
    }
}

void StyleManager::addBackground(Background* background)
{
    if (!background)
        return;
    // Taken before the removal below, so that adding an object that is already listed cannot
    // destroy it, nor the name being compared.
    background->addRef();
    background->fitToScreen(m_screenWidth, m_screenHeight);
    // Has to run before the push_back, or it would remove the new entry too. If the removed one
    // was current, nothing is current afterwards and the new one takes its place below.
    removeByName(m_backgrounds, m_background, background->getName());
    m_backgrounds.push_back(background);
    if (!m_background)
        makeCurrent(m_background, background);
}

void StyleManager::addGameStyle(GameStyle* gameStyle)
{
    if (!gameStyle)
        return;
    // Same order as in addBackground: reference, remove the namesake, append. A replacement for
    // the current game style becomes current and is announced.
    gameStyle->addRef();
    removeByName(m_gameStyles, m_gameStyle, gameStyle->getName());
    m_gameStyles.push_back(gameStyle);
    if (!m_gameStyle) {
        makeCurrent(m_gameStyle, gameStyle);
        gameStyleChanged(m_gameStyle);
    }
}

// Needs a non-null style. Unlike backgrounds and game styles, styles of the same name are kept
// side by side.
void StyleManager::addStyle(Style* style)
{
    style->addRef();
    m_styles.push_back(style);
    if (!m_style) {
        makeCurrent(m_style, style);
        styleChanged(m_style);
    }
}

// [SECTION] Selection

void StyleManager::selectStyleByName(const std::wstring& name)
{
    Style* style = findByName(m_styles, name);
    if (!style)
        return;
    makeCurrent(m_style, style);
    styleChanged(m_style);
}

void StyleManager::selectGameStyleByName(const std::wstring& name)
{
    GameStyle* gameStyle = findByName(m_gameStyles, name);
    if (!gameStyle)
        return;
    makeCurrent(m_gameStyle, gameStyle);
    gameStyleChanged(m_gameStyle);
}

void StyleManager::selectBackgroundByName(const std::wstring& name)
{
    if (Background* background = findByName(m_backgrounds, name))
        makeCurrent(m_background, background);
}

void StyleManager::selectBackgroundByIndex(const int& index)
{
    // The size is cast to int so that the comparison stays signed.
    if (index >= 0 && index < int(m_backgrounds.size()))
        makeCurrent(m_background, m_backgrounds[size_t(index)]);
}

void StyleManager::selectKartensetSet(const std::wstring& name)
{
    KartensetSet* set = findKartensetSet(name);
    if (!set)
        return;
    m_kartensetSet = set;
    // Carries the choice over by listed name. If the new set does not list that name, the old card
    // set stays current although it is not in the set.
    if (m_kartenset) {
        std::wstring listedName = m_listedName;
        selectKartensetByName(listedName);
    }
}

void StyleManager::selectKartensetSetByIndex(const unsigned& index)
{
    if (index < m_kartensetSets.size())
        selectKartensetSet(std::wstring(m_kartensetSets[index]->name));
}

void StyleManager::selectKartensetByName(const std::wstring& listedName)
{
    if (!m_kartensetSet)
        return;
    // Copies: selecting may change what the arguments refer to.
    const std::wstring name = listedName;
    // Copies only pointers and names and takes no references.
    const std::vector<KartensetSet::Entry> entries = m_kartensetSet->entries;
    // The loop goes on after a match: if two entries share the listed name, both are selected in
    // turn and the later one stays.
    for (const KartensetSet::Entry& entry : entries) {
        if (entry.listedName != name)
            continue;
        selectKartenset(entry.kartenset);
        m_listedName = name;
    }
}

void StyleManager::selectKartenset(Kartenset* kartenset)
{
    if (!kartenset)
        return;
    // Referenced before the old one is released, so selecting the current card set again is
    // possible; it is then switched off and on.
    kartenset->addRef();
    if (m_kartenset) {
        // Deactivated before the release, which may destroy it.
        m_kartenset->setActive(false);
        m_kartenset->release();
    }
    m_kartenset = kartenset;
    m_kartenset->setActive(true);
    // Sized before the signal, so listeners find the new card size.
    applyCardSize();
    // A provisional name: callers that come through a set's entry replace it with the listed name
    // once this returns.
    m_listedName = m_kartenset->getName();
    kartensetChanged(m_kartenset);
}

void StyleManager::applyCardSize()
{
    // Needs a current card set. With the start values the scale is 0.5 * 1.0 = 0.5; a variant
    // scale of 1.2 would make it 0.6.
    m_kartenset->setCardScale(scaleParam * variantCardScale, displayScale, m_screenHeight);
}

// [SECTION] Settings

void StyleManager::setStyleParam(const float& value)
{
    // Stored even without a style, so that loadChoice can apply it later.
    styleParam = value;
    if (!m_style)
        return;
    m_style->applyStyleParam(styleParam);
    styleChanged(m_style);
}

void StyleManager::setScaleParam(const float& value)
{
    scaleParam = value;
    if (!m_kartenset)
        return;
    applyCardSize();
    kartensetChanged(m_kartenset);
}

void StyleManager::setScreenSize(unsigned width, unsigned height)
{
    m_screenWidth = width;
    m_screenHeight = height;
    for (Background* background : m_backgrounds)
        background->fitToScreen(width, height);
    // Resizes without sending kartensetChanged, unlike setScaleParam.
    if (m_kartenset)
        applyCardSize();
}

void StyleManager::decodeAhead()
{
    if (m_kartenset)
        m_kartenset->decodeAhead();
    if (m_background)
        m_background->decodeAhead();
}

void StyleManager::setCardsBgNr(const int& value)
{
    // Clamps the whole number, without the mask used in loadChoice: 257 gives 3 here but 1 there.
    // The signal carries the clamped value and is sent even if nothing changed.
    m_cardsBgNr = clampInt(value, 0, Kartenset::BACK_COUNT - 1);
    cardsBgNrChanged(m_cardsBgNr);
}

void StyleManager::setCardsBg(const int& value)
{
    m_cardsBg = clampInt(value, 0, 1);
}

void StyleManager::setTooltipType(const TooltipType& type)
{
    // An out-of-range value moves to the nearest end: 5 becomes TOOLTIP_NONE.
    m_tooltipType = TooltipType(clampInt(int(type), TOOLTIP_TOP_WINDOW, TOOLTIP_NONE));
    tooltipTypeChanged(m_tooltipType);
}

void StyleManager::setPartikelSpawnMult(const float& value)
{
    m_partikelSpawnMult = value;
    partikelSpawnMultChanged(m_partikelSpawnMult);
}

// [SECTION] Queries

unsigned StyleManager::indexOfBackground(Background* background) const
{
    for (size_t i = 0; i < m_backgrounds.size(); ++i)
        if (m_backgrounds[i] == background)
            return unsigned(i);
    // Also the position of the first background, so the result alone does not tell whether it is
    // listed.
    return 0;
}

unsigned StyleManager::indexOfKartensetSet(KartensetSet* set) const
{
    for (size_t i = 0; i < m_kartensetSets.size(); ++i)
        if (m_kartensetSets[i] == set)
            return unsigned(i);
    return 0;
}

KartensetSet* StyleManager::findKartensetSet(const std::wstring& name) const
{
    // Names are unique in this list, because addKartenset creates a set only when this search
    // finds none.
    for (KartensetSet* set : m_kartensetSets)
        if (set->name == name)
            return set;
    return nullptr;
}

} // namespace Solitaire
