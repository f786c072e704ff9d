// The catalogue's highscore lists: a new entry at the end of every game, and the HIGHSCORES
// element of the profile file with the player's kept style choices.
//
//     <HIGHSCORES SAVED_KS="Classic">
//         <VARIANT_HIGHSCORES CAT_NAME="..." GAME_NAME="..." VAR_NAME="...">
//             <HIGHSCORE .../>   best first
//         </VARIANT_HIGHSCORES>
//     </HIGHSCORES>
//
// The lists belong to the profile file, not to a profile: every player's games meet in them.
//
// [SECTION] Helpers
// [SECTION] A new entry
// [SECTION] Reading
// [SECTION] Writing

#include "game/progress/SolitaireManager.h"

#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/XMLNode.h"
#include "game/progress/HighscoreEintrag.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolCategorie.h"
#include "game/progress/SolSolitaire.h"
#include "game/progress/SolVariant.h"
#include "game/table/Kartenmanager.h"
#include "game/table/StyleManager.h"

#include <algorithm>

using Lanthorn::XMLAttribute;
using Lanthorn::XMLNode;

namespace Solitaire {

// [SECTION] Helpers

namespace {

// The SAVED_ keys are attributes of the HIGHSCORES element itself. There is no separate flag in
// the file: a key's presence stands for the matching "has" flag of savedStyle.
const wchar_t* const KEY_VARIANT_HIGHSCORES = L"VARIANT_HIGHSCORES";
const wchar_t* const KEY_HIGHSCORE = L"HIGHSCORE";
const wchar_t* const KEY_SAVED_BG = L"SAVED_BG";
const wchar_t* const KEY_SAVED_KS = L"SAVED_KS";
const wchar_t* const KEY_SAVED_GS = L"SAVED_GS";
const wchar_t* const KEY_SAVED_S = L"SAVED_S";
const wchar_t* const KEY_SAVED_SP = L"SAVED_SP";

// The most entries a list keeps after a game.
const size_t HIGHSCORES_KEPT = 5;

// Sorts a list best first; among equal scores the older entry stays in front.
void sortHighscores(std::vector<HighscoreEintrag*>& list)
{
    // Stability matters because a new entry is pushed at the back: when it ties with one already
    // listed, it stays behind it.
    std::stable_sort(list.begin(), list.end(), HighscoreEintrag::ranksBefore);
}

void releaseHighscores(std::vector<HighscoreEintrag*>& list)
{
    // The list holds one reference to each entry, given back here before the pointers are dropped.
    for (HighscoreEintrag* entry : list)
        entry->release();
    list.clear();
}

// The value of an attribute, empty when the element lacks it.
std::wstring valueOf(const XMLNode& element, const wchar_t* key)
{
    // The fallback lets the log message in loadHighscores be put together even when the element
    // lacks one of its three names.
    const XMLAttribute* attribute = element.getAttribute(key);
    return attribute ? attribute->getValue() : std::wstring();
}

void addText(XMLNode& element, const wchar_t* key, const std::wstring& value)
{
    element.addAttribute(new XMLAttribute(key, value));
}

} // namespace

// [SECTION] A new entry

void SolitaireManager::addHighscore()
{
    if (!actualVariant)
        return;
    // Without an active profile the entry is still added, under an empty name.
    const Profil* profil = ProfilManager::getInstance()->getActiveProfil();
    const Kartenmanager* kartenmanager = Kartenmanager::getInstance();
    std::vector<HighscoreEintrag*>& list = actualVariant->highscores;
    // The minus score is added, not subtracted, to the plus score. The entry takes gameStatistik
    // as it is now, and endStatistik nulls that pointer, so this has to run before the game's
    // statistics are ended.
    list.push_back(new HighscoreEintrag(profil ? profil->getName() : std::wstring(),
                                        kartenmanager->getScorePlus() + kartenmanager->getScoreMinus(),
                                        kartenmanager->getGameName(), gameStatistik));
    sortHighscores(list);
    // Usually one entry goes at most: five plus the new one make six. A list read from the profile
    // file is not trimmed on loading, so one of eight entries grows to nine here and loses four.
    while (list.size() > HIGHSCORES_KEPT) {
        list.back()->release();
        list.pop_back();
    }
    // Emitted even when the new entry was itself the one dropped.
    highscoresChanged.emit();
}

// [SECTION] Reading

void SolitaireManager::loadHighscores(XMLNode& highscores)
{
    StyleManager* styles = StyleManager::getInstance();
    // For each of the five choices a missing key leaves the kept value and its flag untouched. A
    // key that is present is both remembered as the player's own and applied at once, so the next
    // variant without such an override gives it back through applyStyleOverrides.
    if (const XMLAttribute* background = highscores.getAttribute(KEY_SAVED_BG)) {
        savedStyle.hasBackground = true;
        savedStyle.background = background->getValue();
        styles->selectBackgroundByName(savedStyle.background);
    }
    if (const XMLAttribute* gameStyle = highscores.getAttribute(KEY_SAVED_GS)) {
        savedStyle.hasGameStyle = true;
        savedStyle.gameStyle = gameStyle->getValue();
        styles->selectGameStyleByName(savedStyle.gameStyle);
    }
    if (const XMLAttribute* kartenset = highscores.getAttribute(KEY_SAVED_KS)) {
        savedStyle.hasKartenset = true;
        savedStyle.kartenset = kartenset->getValue();
        styles->selectKartensetByName(savedStyle.kartenset);
    }
    // The number is read straight into savedStyle, and the flag is raised only when readFloat
    // reports success.
    if (Lanthorn::readFloat(highscores, KEY_SAVED_S, savedStyle.scale)) {
        savedStyle.hasScale = true;
        // The factor has to be stored before setScaleParam runs; scaleParam itself is passed on
        // unchanged, just to have the scale applied again. applyStyleOverrides does it in the same
        // order.
        variantCardScale = savedStyle.scale;
        styles->setScaleParam(scaleParam);
    }
    if (Lanthorn::readFloat(highscores, KEY_SAVED_SP, savedStyle.styleParam)) {
        savedStyle.hasStyleParam = true;
        styles->setStyleParam(savedStyle.styleParam);
    }

    // Every list is emptied first, not just those the element names, so a variant without saved
    // entries ends up with none. Two elements naming the same variant add to one list.
    for (SolVariant* variant : getAllVariants())
        releaseHighscores(variant->highscores);
    for (XMLNode* element : highscores.children()) {
        if (element->getNameView() != KEY_VARIANT_HIGHSCORES)
            continue;
        SolVariant* variant = findVariantNamedBy(*element);
        // Happens when one of the three names is missing or the catalogue has no such variant; the
        // remaining elements are still read.
        if (!variant) {
            Lanthorn::logDataError(L"profile.prf", element->getLine(),
                                   L"highscores of a variant the catalogue does not hold (" +
                                       valueOf(*element, KEY_CAT_NAME) + L"/" + valueOf(*element, KEY_GAME_NAME) +
                                       L"/" + valueOf(*element, KEY_VAR_NAME) + L"); skipped");
            continue;
        }
        for (XMLNode* entry : element->children())
            if (entry->getNameView() == KEY_HIGHSCORE)
                variant->highscores.push_back(new HighscoreEintrag(*entry));
        // The order in the file is not relied on. Entries that tie keep their file order, which is
        // the order saveHighscores wrote them in.
        sortHighscores(variant->highscores);
    }
    // One signal after all lists are complete, so listeners never see a half-read state.
    highscoresChanged.emit();
}

// [SECTION] Writing

void SolitaireManager::saveHighscores(XMLNode& highscores)
{
    // A choice is written only while it is kept; a leftover value whose flag is down stays out of
    // the file, since loadHighscores would take the key for a kept choice.
    if (savedStyle.hasBackground)
        addText(highscores, KEY_SAVED_BG, savedStyle.background);
    if (savedStyle.hasKartenset)
        addText(highscores, KEY_SAVED_KS, savedStyle.kartenset);
    if (savedStyle.hasGameStyle)
        addText(highscores, KEY_SAVED_GS, savedStyle.gameStyle);
    if (savedStyle.hasScale)
        highscores.addAttribute(new XMLAttribute(KEY_SAVED_S, savedStyle.scale));
    if (savedStyle.hasStyleParam)
        highscores.addAttribute(new XMLAttribute(KEY_SAVED_SP, savedStyle.styleParam));
    // Walks the levels itself instead of using getAllVariants, because each element also needs the
    // names of the variant's category and game to be found again by findVariantNamedBy.
    for (SolCategorie* categorie : m_categories)
        for (SolSolitaire* game : categorie->getGames())
            for (SolVariant* variant : game->getVariants()) {
                // Leaving out an empty list loses nothing, as loadHighscores clears every list
                // before it reads.
                if (variant->highscores.empty())
                    continue;
                XMLNode* list = new XMLNode(KEY_VARIANT_HIGHSCORES);
                addText(*list, KEY_CAT_NAME, categorie->getName());
                addText(*list, KEY_GAME_NAME, game->getName());
                addText(*list, KEY_VAR_NAME, variant->getName());
                // The lists are kept sorted, so writing them front to back puts the best entry
                // first.
                for (HighscoreEintrag* entry : variant->highscores) {
                    XMLNode* element = new XMLNode(KEY_HIGHSCORE);
                    entry->save(*element);
                    list->addChild(element);
                }
                highscores.addChild(list);
            }
}

} // namespace Solitaire
