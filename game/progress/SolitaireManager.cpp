/*
 * Keeps the process's single catalogue and rebuilds it from an XML root. Loading empties the old
 * catalogue first, then merges the language files, builds the categories and finally their panel.
 * The categories own the games and variants below them, so the actual and selected pointers only
 * borrow and must be nulled whenever the categories are released. Lookups walk the three levels in
 * catalogue order, and choosing a variant by name changes the actual pointers together or not at
 * all.
 */
#include "game/progress/SolitaireManager.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/graphics/Texture.h"
#include "engine/gui/GUIWindow.h"
#include "game/progress/SolCategorie.h"
#include "game/progress/SolSolitaire.h"
#include "game/progress/SolVariant.h"
#include "game/progress/StatistikManager.h"

namespace Solitaire {

namespace {

// The function-local static is built on first use, so the holder is ready however early another
// file asks for the catalogue.
std::unique_ptr<SolitaireManager>& solitaireManagerHolder()
{
    static std::unique_ptr<SolitaireManager> instance;
    return instance;
}

void releaseStatistik(Statistik*& statistik)
{
    // Nulling the pointer makes a second call harmless and lets the holder's null checks read as
    // "no statistics".
    if (statistik)
        statistik->release();
    statistik = nullptr;
}

} // namespace

SolitaireManager* SolitaireManager::getInstance()
{
    std::unique_ptr<SolitaireManager>& instance = solitaireManagerHolder();
    if (!instance)
        instance = std::make_unique<SolitaireManager>();
    return instance.get();
}

void SolitaireManager::destroyInstance()
{
    // The holder is null afterwards, which is what makes getInstance build anew; pointers fetched
    // earlier dangle.
    solitaireManagerHolder().reset();
}

SolitaireManager::SolitaireManager() = default;

SolitaireManager::~SolitaireManager()
{
    // With categories present this still emits highscoresChanged; the signals are members and
    // outlive the destructor's body.
    clear();
    releaseStatistik(variantStatistik);
    releaseStatistik(gameStatistik);
}

void SolitaireManager::clear()
{
    Lanthorn::releaseAll(categorieButtons);
    Lanthorn::releaseAll(solitaireButtons);
    Lanthorn::releaseAll(variantButtons);
    // A null entry marks a picture file that was missing, so it has no reference to give back.
    for (auto& entry : kartensetPreviews)
        if (entry.second)
            entry.second->release();
    kartensetPreviews.clear();
    actualCategorie = selectedCategorie = nullptr;
    actualSolitaire = selectedSolitaire = nullptr;
    actualVariant = selectedVariant = nullptr;
    // Noted before the list is emptied, so that clearing an empty catalogue emits nothing.
    const bool hadCatalogue = !m_categories.empty();
    for (SolCategorie* categorie : m_categories)
        categorie->release();
    m_categories.clear();
    // The variants took their highscore lists with them.
    if (hadCatalogue)
        highscoresChanged.emit();
}

// [SECTION] Catalogue

void SolitaireManager::load(Lanthorn::XMLNode& root, const std::wstring& fileName)
{
    clear();
    const CatalogueReader reader(fileName);
    // A separate pass for the texts puts them all in place before any category is built, even when
    // a TEXT_FILE element stands after a KATEGORIE.
    for (Lanthorn::XMLNode* element : root.children()) {
        if (element->getName() == L"TEXT_FILE") {
            element->markRead();
            readTextFile(*element, reader);
        }
    }
    for (Lanthorn::XMLNode* element : root.children()) {
        if (element->getName() == L"KATEGORIE") {
            element->markRead();
            m_categories.push_back(new SolCategorie(*element, reader));
        }
    }
    buildCategoriePanel();
}

// Merges the texts of the language file a TEXT_FILE element names; a text the table already
// holds keeps its first wording.
void SolitaireManager::readTextFile(Lanthorn::XMLNode& element, const CatalogueReader& reader)
{
    std::wstring file;
    if (!reader.readText(element, L"FILE", file)) {
        reader.report(element, L"no FILE; skipped");
        return;
    }
    Lanthorn::XMLNode texts;
    if (!Lanthorn::readXML(texts, file, 0)) {
        reader.report(element, L"the language file \"" + file + L"\" cannot be read (" +
                                   Lanthorn::describeReadFailure(file) + L"); its texts are missing");
        // Only this element is given up; load goes on with the next one.
        return;
    }
    Lanthorn::LanthornEngine::getInstance()->getLanguageManager()->load(texts, file);
}

SolCategorie* SolitaireManager::getCategorie(const std::wstring& name) const
{
    return Lanthorn::findByName(m_categories, name);
}

std::vector<SolVariant*> SolitaireManager::getAllVariants() const
{
    std::vector<SolVariant*> variants;
    for (const SolCategorie* categorie : m_categories)
        for (const SolSolitaire* game : categorie->getGames())
            variants.insert(variants.end(), game->getVariants().begin(), game->getVariants().end());
    return variants;
}

bool SolitaireManager::selectVariantByNames(const std::wstring& categorie, const std::wstring& solitaire,
                                            const std::wstring& variant)
{
    // The search fills locals, so a failed lookup leaves the actual category, game and variant as
    // they were.
    SolCategorie* categorieFound = nullptr;
    SolSolitaire* solitaireFound = nullptr;
    SolVariant* found = findVariant(categorie, solitaire, variant, &categorieFound, &solitaireFound);
    if (!found)
        return false;
    actualCategorie = categorieFound;
    actualSolitaire = solitaireFound;
    actualVariant = found;
    return true;
}

bool SolitaireManager::isStoryCategorie() const
{
    return actualCategorie && actualCategorie->isStory;
}

} // namespace Solitaire
