// A player's profile: reading and writing its PROFIL element, tutorial bookkeeping, unlocks,
// god charges and the hand-over of its data to the managers of the active player. The
// campaign records are in ProfilKampagne.cpp.
//
// [SECTION] Keys
// [SECTION] Construction
// [SECTION] Loading
// [SECTION] Saving
// [SECTION] Tutorials
// [SECTION] Unlocks and gods
// [SECTION] Activation

#include "game/progress/Profil.h"

#include "engine/core/Numbers.h"
#include "engine/core/Text.h"
#include "game/progress/AchivementManager.h"
#include "game/progress/SolitaireManager.h"
#include "game/progress/StatistikManager.h"

#include <algorithm>

using Lanthorn::contains;
using Lanthorn::XMLAttribute;
using Lanthorn::XMLNode;
using Lanthorn::XMLProperty;

namespace Solitaire {

// [SECTION] Keys

namespace {

const wchar_t* const KEY_TUTORIAL = L"TUTORIAL";
const wchar_t* const KEY_SHOW = L"SHOW";
const wchar_t* const KEY_SOLITAIRE_TUTORIALS = L"SOLITAIRE_TUTORIALS";
const wchar_t* const KEY_STORY = L"STORY";
const wchar_t* const KEY_UNLOCKS = L"UNLOCKS";
const wchar_t* const KEY_PROFILE_DATA = L"PROFILE_DATA";
const wchar_t* const KEY_ACHIVEMENT_DATA = L"ACHIVEMENT_DATA";
const wchar_t* const KEY_WILDCARD = L"WILDCARD";
const wchar_t* const KEY_JOKER = L"JOKER";
const wchar_t* const KEY_FARBE = L"FARBE";
const wchar_t* const KEY_WERT = L"WERT";
const wchar_t* const KEY_PERCENT_GODS = L"PERCENT_GODS";
const wchar_t* const KEY_POINTS = L"POINTS";

// Name prefixes of the story strips and the variant tutorials.
const std::wstring STORY_PREFIX = L"STORY";
const std::wstring SOLITAIRE_PREFIX = L"SOLITAIRE_";

// Digits of the saved god charges.
const short PERCENT_GODS_DIGITS = 16;

// Whether the name begins with the prefix.
bool hasPrefix(const std::wstring& name, const std::wstring& prefix)
{
    return name.compare(0, prefix.size(), prefix) == 0;
}

// Appends every bare value of the element to the list.
void appendValues(const XMLNode& element, std::vector<std::wstring>& list)
{
    for (const XMLProperty* value : element.properties())
        list.push_back(value->getValueCopy());
}

// Appends every bare value of the element that names a tutorial to the list. Files written
// before empty names were kept out hold an empty entry ("||"), which names nothing and is
// dropped.
void appendTutorialNames(const XMLNode& element, std::vector<std::wstring>& list)
{
    for (const XMLProperty* value : element.properties())
        if (!value->getValueView().empty())
            list.push_back(value->getValueCopy());
}

// A new child of that name with one bare value per entry of the list.
XMLNode* addValueChild(XMLNode& parent, const wchar_t* name, const std::vector<std::wstring>& list)
{
    XMLNode* child = new XMLNode(name);
    for (const std::wstring& entry : list)
        child->addProperty(new XMLProperty(entry));
    parent.addChild(child);
    return child;
}

// The value code of a saved WERT: the card vocabulary's words, and "KOENIG" for the king as
// files written without umlauts spell it.
Wert wertOfWord(const std::wstring& word)
{
    return word == L"KOENIG" ? WERT_KOENIG : wertFromString(word);
}

// A card identity from a WILDCARD or JOKER element; a missing suit reads as HERZ, a missing
// value as ASS.
FarbeWert readCard(const XMLNode& element)
{
    FarbeWert card(FARBE_HERZ, WERT_ASS);
    if (const XMLAttribute* farbe = element.getAttribute(KEY_FARBE))
        card.first = farbeFromString(farbe->getValue());
    if (const XMLAttribute* wert = element.getAttribute(KEY_WERT))
        card.second = wertOfWord(wert->getValue());
    return card;
}

// Appends one element of that name per card.
void saveCards(XMLNode& profil, const wchar_t* name, const std::vector<FarbeWert>& cards)
{
    for (const FarbeWert& card : cards) {
        XMLNode* child = new XMLNode(name);
        child->addAttribute(new XMLAttribute(KEY_FARBE, farbeToString(card.first)));
        child->addAttribute(new XMLAttribute(KEY_WERT, wertToString(card.second)));
        profil.addChild(child);
    }
}

// Appends a copy of a stored node under its element name.
void saveStoredNode(XMLNode& profil, XMLNode& stored, const wchar_t* name)
{
    stored.setName(name);
    profil.addChild(new XMLNode(stored));
}

} // namespace

// [SECTION] Construction

Profil::Profil(const std::wstring& name) : Lanthorn::NamedObject(name)
{
}

Profil::Profil(XMLNode& profil) : Lanthorn::NamedObject(profil)
{
    load(profil);
}

// [SECTION] Loading

void Profil::load(XMLNode& profil)
{
    Lanthorn::NamedObject::load(profil);
    if (XMLNode* tutorial = profil.getChild(KEY_TUTORIAL)) {
        if (XMLAttribute* show = tutorial->getAttribute(KEY_SHOW))
            showTutorials = show->getBool();
        appendTutorialNames(*tutorial, tutorialsShown);
    }
    if (XMLNode* solitaire = profil.getChild(KEY_SOLITAIRE_TUTORIALS))
        appendTutorialNames(*solitaire, solitaireTutorialsShown);
    if (XMLNode* story = profil.getChild(KEY_STORY))
        appendTutorialNames(*story, storyShown);
    if (XMLNode* kampagne = profil.getChild(KEY_KAMPAGNE))
        loadKampagne(*kampagne);
    if (XMLNode* unlocked = profil.getChild(KEY_UNLOCKS))
        appendValues(*unlocked, unlocks);
    if (XMLNode* data = profil.getChild(KEY_PROFILE_DATA))
        profileData = *data;
    if (XMLNode* stored = profil.getChild(KEY_STATISTIK))
        statistik = *stored;
    if (XMLNode* stored = profil.getChild(KEY_ACHIVEMENT_DATA))
        achivementData = *stored;
    for (const XMLNode* child : profil.children())
        if (child->getNameView() == KEY_WILDCARD)
            wildcards.push_back(readCard(*child));
    for (const XMLNode* child : profil.children())
        if (child->getNameView() == KEY_JOKER)
            jokers.push_back(readCard(*child));
    if (XMLNode* gods = profil.getChild(KEY_PERCENT_GODS)) {
        // Values past the god count land on the last god; missing ones stay 0.
        for (unsigned i = 0; i < gods->getPropertyCount(); ++i)
            Lanthorn::readFloat(*gods->getProperty(i), KEY_PERCENT_GODS,
                                percentGods[std::min<size_t>(i, percentGods.size() - 1)]);
    }
    Lanthorn::readFloat(profil, KEY_POINTS, points);
}

// [SECTION] Saving

void Profil::save(XMLNode& profil)
{
    Lanthorn::NamedObject::save(profil);
    XMLNode* tutorial = addValueChild(profil, KEY_TUTORIAL, tutorialsShown);
    tutorial->addAttribute(new XMLAttribute(KEY_SHOW, showTutorials));
    addValueChild(profil, KEY_SOLITAIRE_TUTORIALS, solitaireTutorialsShown);
    addValueChild(profil, KEY_STORY, storyShown);
    saveKampagne(profil);
    addValueChild(profil, KEY_UNLOCKS, unlocks);
    if (active)
        takeBackManagedData();
    saveStoredNode(profil, profileData, KEY_PROFILE_DATA);
    saveStoredNode(profil, statistik, KEY_STATISTIK);
    saveStoredNode(profil, achivementData, KEY_ACHIVEMENT_DATA);
    saveCards(profil, KEY_WILDCARD, wildcards);
    saveCards(profil, KEY_JOKER, jokers);
    // Six digits would round points above 999999 at every save; the reader takes any digits.
    profil.addAttribute(new XMLAttribute(KEY_POINTS, Lanthorn::formatFloatRoundTrip(points)));
    XMLNode* gods = new XMLNode(KEY_PERCENT_GODS);
    for (float percent : percentGods)
        gods->addProperty(new XMLProperty(percent, PERCENT_GODS_DIGITS));
    profil.addChild(gods);
}

// [SECTION] Tutorials

bool Profil::shouldShowTutorial(const std::wstring& name) const
{
    if (hasPrefix(name, STORY_PREFIX))
        return !contains(storyShown, name);
    if (hasPrefix(name, SOLITAIRE_PREFIX))
        return !contains(solitaireTutorialsShown, name) && showTutorials;
    return showTutorials && !contains(tutorialsShown, name);
}

void Profil::setTutorialShown(const std::wstring& name)
{
    // An empty name is no strip: nothing to remember.
    if (name.empty())
        return;
    if (hasPrefix(name, STORY_PREFIX)) {
        if (shouldShowTutorial(name))
            storyShown.push_back(name);
    } else if (hasPrefix(name, SOLITAIRE_PREFIX)) {
        if (shouldShowTutorial(name))
            solitaireTutorialsShown.push_back(name);
    } else if (!contains(tutorialsShown, name)) {
        tutorialsShown.push_back(name);
    }
}

bool Profil::isTutorialEnabled(const std::wstring& name) const
{
    if (hasPrefix(name, STORY_PREFIX) || hasPrefix(name, SOLITAIRE_PREFIX))
        return true;
    return showTutorials;
}

bool Profil::hasShownTutorial(const std::wstring& name) const
{
    return contains(tutorialsShown, name);
}

void Profil::resetTutorials()
{
    tutorialsShown.clear();
    solitaireTutorialsShown.clear();
}

// [SECTION] Unlocks and gods

bool Profil::isUnlocked(const std::wstring& name) const
{
    return contains(unlocks, name) || contains(temporaryUnlocks, name);
}

void Profil::addUnlock(const std::wstring& name, const bool& temporary)
{
    if (temporary) {
        if (!contains(temporaryUnlocks, name))
            temporaryUnlocks.push_back(name);
        return;
    }
    if (contains(unlocks, name))
        return;
    temporaryUnlocks.erase(std::remove(temporaryUnlocks.begin(), temporaryUnlocks.end(), name),
                           temporaryUnlocks.end());
    unlocks.push_back(name);
}

float Profil::getPercentGod(const unsigned& god) const
{
    return percentGods[std::min<size_t>(god, percentGods.size() - 1)];
}

void Profil::setPercentGod(const unsigned& god, const float& percent)
{
    percentGods[std::min<size_t>(god, percentGods.size() - 1)] = percent;
}

// [SECTION] Activation

void Profil::activate()
{
    active = true;
    StatistikManager::getInstance()->reset();
    StatistikManager::getInstance()->load(statistik);
    AchivementManager::getInstance()->reset();
    AchivementManager::getInstance()->loadState(achivementData);
    SolitaireManager::getInstance()->loadVariantData(profileData);
}

void Profil::deactivate()
{
    active = false;
    takeBackManagedData();
}

void Profil::takeBackManagedData()
{
    profileData.clear();
    SolitaireManager::getInstance()->saveVariantData(profileData);
    statistik.clear();
    StatistikManager::getInstance()->save(statistik);
    achivementData.clear();
    AchivementManager::getInstance()->saveState(achivementData);
}

} // namespace Solitaire
