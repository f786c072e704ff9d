// The catalogue's part in a game: starting the actual variant (style overrides, statistics,
// game file, tutorials) and ending its statistics, and the per-variant player data of the
// active profile with the quick saves.
//
// [SECTION] Helpers
// [SECTION] Starting a variant
// [SECTION] Ending a game's statistics and the start tutorial
// [SECTION] Per-variant player data
// [SECTION] Quick saves

#include "game/progress/SolitaireManager.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "game/progress/SolCategorie.h"
#include "game/progress/SolSolitaire.h"
#include "game/progress/SolTutorialManager.h"
#include "game/progress/SolVariant.h"
#include "game/progress/StatistikManager.h"
#include "game/table/Background.h"
#include "game/table/GameStyle.h"
#include "game/table/Kartenmanager.h"
#include "game/table/StyleManager.h"

namespace Solitaire {

// [SECTION] Helpers

namespace {

const wchar_t* const KEY_VARIANT_DATA = L"VARIANT_DATA";
const wchar_t* const KEY_QUICK_SAVE = L"QUICK_SAVE";
const wchar_t* const GAME_STATISTIK_NAME = L"STATS";
const wchar_t* const VARIANT_STATISTIK_NAME = L"VAR_STATS";

// Whether a quick-save node holds a card table: the cards and piles the card manager writes.
// A node without them (a decided game writes none) has nothing to restore.
bool holdsTable(const Lanthorn::XMLNode& node)
{
    return node.getChild(L"KARTE") || node.getChild(L"STAPEL");
}

// The name of a named object, empty for none.
std::wstring nameOf(const Lanthorn::NamedObject* object)
{
    return object ? object->getName() : std::wstring();
}

// One kind of style choice. In force, the override's value is applied, the player's current
// value kept first unless one is kept already (so a chain of overrides keeps the player's
// own); not in force, a kept value is given back and forgotten.
template <class Value, class Apply>
void applyStyleKind(bool inForce, const Value& overrideValue, const Value& current, bool& savedFlag,
                    Value& savedValue, Apply apply)
{
    if (!inForce) {
        if (savedFlag)
            apply(savedValue);
        savedFlag = false;
        return;
    }
    if (!savedFlag) {
        savedValue = current;
        savedFlag = true;
    }
    apply(overrideValue);
}

// Removes the set from the recording list and drops the reference held in `statistik`.
void stopRecording(Statistik*& statistik)
{
    if (!statistik)
        return;
    StatistikManager::getInstance()->removeStatistik(statistik->getName());
    statistik->release();
    statistik = nullptr;
}

} // namespace

SolVariant* SolitaireManager::findVariant(const std::wstring& categorie, const std::wstring& solitaire,
                                          const std::wstring& variant, SolCategorie** categorieFound,
                                          SolSolitaire** solitaireFound) const
{
    for (SolCategorie* c : m_categories) {
        if (c->getName() != categorie)
            continue;
        for (SolSolitaire* game : c->getGames()) {
            if (game->getName() != solitaire)
                continue;
            if (SolVariant* found = Lanthorn::findByName(game->getVariants(), variant)) {
                if (categorieFound)
                    *categorieFound = c;
                if (solitaireFound)
                    *solitaireFound = game;
                return found;
            }
        }
    }
    return nullptr;
}

SolVariant* SolitaireManager::findVariantNamedBy(const Lanthorn::XMLNode& element) const
{
    const Lanthorn::XMLAttribute* categorie = element.getAttribute(KEY_CAT_NAME);
    const Lanthorn::XMLAttribute* game = element.getAttribute(KEY_GAME_NAME);
    const Lanthorn::XMLAttribute* name = element.getAttribute(KEY_VAR_NAME);
    if (!categorie || !game || !name)
        return nullptr;
    return findVariant(categorie->getValueCopy(), game->getValueCopy(), name->getValueCopy());
}

// [SECTION] Starting a variant

bool SolitaireManager::startVariant()
{
    alternativHg = false;
    if (!actualVariant)
        return false;
    SolVariant& variant = *actualVariant;
    Lanthorn::XMLNode node;
    if (!Lanthorn::readXML(node, variant.file, 0)) {
        Lanthorn::logDataError(variant.file, 0,
                               L"cannot be read (" + Lanthorn::describeReadFailure(variant.file) + L"); the variant " +
                                   nameOf(actualCategorie) + L"/" + nameOf(actualSolitaire) + L"/" +
                                   variant.getName() + L" does not start");
        return false;
    }
    const SolOverrides overrides = resolveOverrides();
    applyStyleOverrides(overrides);
    startGameStatistik();

    Kartenmanager* kartenmanager = Kartenmanager::getInstance();
    kartenmanager->reset();
    kartenmanager->load(node, variant.file);
    if (overrides.useRightMouse != 0)
        kartenmanager->setUseRightMouse(overrides.useRightMouse > 0);
    loadTutorials(variant);
    if (Background* background = StyleManager::getInstance()->getBackground())
        background->pickRandomTexture();
    return true;
}

// The overrides of the actual category, game and variant, a lower level's value winning; also
// sets `alternativHg`.
SolOverrides SolitaireManager::resolveOverrides()
{
    const SolOverrides* levels[3] = {actualCategorie ? &actualCategorie->overrides : nullptr,
                                     actualSolitaire ? &actualSolitaire->overrides : nullptr,
                                     &actualVariant->overrides};
    const std::int16_t alternativ[3] = {actualCategorie ? actualCategorie->alternativHg : std::int16_t(0),
                                        actualSolitaire ? actualSolitaire->alternativHg : std::int16_t(0),
                                        actualVariant->alternativHg};
    SolOverrides result;
    for (int i = 0; i < 3; ++i) {
        if (alternativ[i] != 0)
            alternativHg = alternativ[i] > 0;
        if (!levels[i])
            continue;
        const SolOverrides& level = *levels[i];
        if (level.useRightMouse != 0)
            result.useRightMouse = level.useRightMouse;
        if (level.hasStyleParam) {
            result.hasStyleParam = true;
            result.styleParam = level.styleParam;
        }
        if (level.hasKartenset) {
            result.hasKartenset = true;
            result.kartenset = level.kartenset;
        }
        if (level.hasGameStyle) {
            result.hasGameStyle = true;
            result.gameStyle = level.gameStyle;
        }
        if (level.hasBackground) {
            result.hasBackground = true;
            result.background = level.background;
        }
        if (level.hasScale) {
            result.hasScale = true;
            result.scale = level.scale;
        }
    }
    return result;
}

// The five kinds in the order style parameter, card set, game style, background, card scale.
// A name the style manager does not hold selects nothing; a kept empty name (nothing was
// selected when the override came) gives nothing back.
void SolitaireManager::applyStyleOverrides(const SolOverrides& overrides)
{
    StyleManager* styles = StyleManager::getInstance();
    applyStyleKind(overrides.hasStyleParam, overrides.styleParam, styleParam, savedStyle.hasStyleParam,
                   savedStyle.styleParam, [styles](const float& value) { styles->setStyleParam(value); });
    applyStyleKind(overrides.hasKartenset, overrides.kartenset, styles->getListedName(), savedStyle.hasKartenset,
                   savedStyle.kartenset, [styles](const std::wstring& name) {
                       if (!name.empty())
                           styles->selectKartensetByName(name);
                   });
    applyStyleKind(overrides.hasGameStyle, overrides.gameStyle, nameOf(styles->getGameStyle()),
                   savedStyle.hasGameStyle, savedStyle.gameStyle, [styles](const std::wstring& name) {
                       if (!name.empty())
                           styles->selectGameStyleByName(name);
                   });
    applyStyleKind(overrides.hasBackground, overrides.background, nameOf(styles->getBackground()),
                   savedStyle.hasBackground, savedStyle.background, [styles](const std::wstring& name) {
                       if (!name.empty())
                           styles->selectBackgroundByName(name);
                   });
    applyStyleKind(overrides.hasScale, overrides.scale, variantCardScale, savedStyle.hasScale, savedStyle.scale,
                   [styles](const float& factor) {
                       variantCardScale = factor;
                       styles->setScaleParam(scaleParam);
                   });
}

// A fresh "STATS" set and the variant's own set (made on its first game) record from now on;
// STARTED counts in every recording set. A game still running is left for the new one: it
// counts as ended without a win, so that dealing again never makes the success rate look
// better than the games played.
void SolitaireManager::startGameStatistik()
{
    StatistikManager* statistiken = StatistikManager::getInstance();
    endStatistik(false);
    gameStatistik = statistiken->startStatistik(GAME_STATISTIK_NAME);
    gameStatistik->addRef();

    SolVariant& variant = *actualVariant;
    if (!variant.statistik) {
        variant.statistik = statistiken->startStatistik(VARIANT_STATISTIK_NAME);
        variant.statistik->addRef();
    } else {
        // The list takes a reference of its own; a listed copy of the name goes first.
        statistiken->removeStatistik(variant.statistik->getName());
        variant.statistik->addRef();
        statistiken->addStatistik(variant.statistik);
    }
    variantStatistik = variant.statistik;
    variantStatistik->addRef();
    statistiken->incStarted();
}

// The variant's tutorial file, when it names one that can be read, goes to the tutorial
// manager; a variant without one has no tutorials, which is no error.
void SolitaireManager::loadTutorials(const SolVariant& variant)
{
    if (!variant.tutorialFile.empty())
        SolTutorialManager::getInstance()->loadUserTutorialFile(variant.tutorialFile, true);
}

// [SECTION] Ending a game's statistics and the start tutorial

bool SolitaireManager::endStatistik(const bool& won)
{
    if (variantStatistik && gameStatistik) {
        if (won)
            StatistikManager::getInstance()->incWon();
        else
            StatistikManager::getInstance()->incEnd();
    }
    stopRecording(gameStatistik);
    stopRecording(variantStatistik);
    return true;
}

void SolitaireManager::suspendStatistik()
{
    stopRecording(gameStatistik);
    stopRecording(variantStatistik);
}

bool SolitaireManager::showStartTutorial(const bool& force)
{
    if (!actualVariant)
        return false;
    return SolTutorialManager::getInstance()->showTutorial(actualVariant->startTutorial, force, false,
                                                           D3DXVECTOR2(0.0f, 0.0f));
}

// [SECTION] Per-variant player data

void SolitaireManager::loadVariantData(Lanthorn::XMLNode& profileData)
{
    for (SolVariant* variant : getAllVariants()) {
        variant->quickSave.clear();
        if (variant->statistik)
            variant->statistik->release();
        variant->statistik = nullptr;
    }
    for (Lanthorn::XMLNode* element : profileData.children()) {
        if (element->getNameView() != KEY_VARIANT_DATA)
            continue;
        SolVariant* variant = findVariantNamedBy(*element);
        if (!variant)
            continue;
        // A quick save without a table has nothing to restore and is left out.
        const Lanthorn::XMLNode* quickSave = element->getChild(KEY_QUICK_SAVE);
        if (quickSave && holdsTable(*quickSave))
            variant->quickSave = *quickSave;
        if (Lanthorn::XMLNode* statistik = element->getChild(KEY_STATISTIK)) {
            if (variant->statistik)
                variant->statistik->load(*statistik);
            else
                variant->statistik = new Statistik(*statistik);
            // The recording list tells sets apart by name: a saved name such as "DEFAULT"
            // would take the profile's own set out of it when the variant is played.
            variant->statistik->setName(VARIANT_STATISTIK_NAME);
        }
    }
}

void SolitaireManager::saveVariantData(Lanthorn::XMLNode& profileData)
{
    for (SolCategorie* categorie : m_categories) {
        for (SolSolitaire* game : categorie->getGames()) {
            for (SolVariant* variant : game->getVariants()) {
                if (variant->quickSave.isEmpty() && !variant->statistik)
                    continue;
                auto* element = new Lanthorn::XMLNode(KEY_VARIANT_DATA);
                element->addAttribute(new Lanthorn::XMLAttribute(KEY_CAT_NAME, categorie->getName()));
                element->addAttribute(new Lanthorn::XMLAttribute(KEY_GAME_NAME, game->getName()));
                element->addAttribute(new Lanthorn::XMLAttribute(KEY_VAR_NAME, variant->getName()));
                if (!variant->quickSave.isEmpty()) {
                    auto* quickSave = new Lanthorn::XMLNode(variant->quickSave);
                    quickSave->setName(KEY_QUICK_SAVE);
                    element->addChild(quickSave);
                }
                if (variant->statistik) {
                    auto* statistik = new Lanthorn::XMLNode(KEY_STATISTIK);
                    variant->statistik->save(*statistik);
                    element->addChild(statistik);
                }
                profileData.addChild(element);
            }
        }
    }
}

// [SECTION] Quick saves

bool SolitaireManager::hasQuickSave() const
{
    return actualVariant && holdsTable(actualVariant->quickSave);
}

bool SolitaireManager::saveQuickSave()
{
    if (!actualVariant)
        return false;
    Lanthorn::XMLNode written(KEY_QUICK_SAVE);
    Kartenmanager::getInstance()->saveQuickSave(written);
    if (!holdsTable(written)) {
        Lanthorn::logMessage(Lanthorn::LOG_KIND_INFO, Lanthorn::LOG_IMPORTANCE_DETAIL,
                             L"quick save of " + actualVariant->getName() +
                                 L" not written: the game is decided; the quick save there was stays");
        return false;
    }
    if (gameStatistik) {
        auto* statistik = new Lanthorn::XMLNode(KEY_STATISTIK);
        gameStatistik->save(*statistik);
        written.addChild(statistik);
    }
    actualVariant->quickSave = written;
    return true;
}

bool SolitaireManager::loadQuickSave()
{
    if (!hasQuickSave())
        return false;
    Kartenmanager* kartenmanager = Kartenmanager::getInstance();
    if (!kartenmanager->loadQuickSave(actualVariant->quickSave))
        return false;
    if (gameStatistik) {
        if (Lanthorn::XMLNode* statistik = actualVariant->quickSave.getChild(KEY_STATISTIK)) {
            gameStatistik->load(*statistik);
            gameStatistik->setName(GAME_STATISTIK_NAME); // the list knows it by this name
        } else {
            gameStatistik->reset();
            gameStatistik->time = kartenmanager->getTime();
        }
    }
    return true;
}

} // namespace Solitaire
