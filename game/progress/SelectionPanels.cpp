// The free-game screen's panels of the catalogue (Solitaire::SolitaireManager): the category,
// game and variant buttons and the frame that scrolls them.
//
// The screen picks a variant in three steps, each a scroll panel of buttons copied from a
// template of the GUI definitions: the categories, the games of the selected category, the
// variants of the selected game. Selecting an item styles its panel's buttons, rebuilds the
// panel below it and selects that panel's first shown item, so a click on a category ends with
// a chosen game and variant. The chosen variant shows its preview picture (in the player's card
// set; the game draws the player's background under it) and its win counts.
// Every window is looked up by name when it is needed; a missing window disables only what it
// would show. Templates are taken from the templates first and from the windows after them.
//
// [SECTION] Helpers
// [SECTION] Building the panels
// [SECTION] Selecting
// [SECTION] Scrolling and the frame

#include "game/progress/SolitaireManager.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/Logger.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/graphics/Texture.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIScrollPanel.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "game/progress/SolCategorie.h"
#include "game/progress/SolSolitaire.h"
#include "game/progress/SolVariant.h"
#include "game/progress/StatistikManager.h"
#include "game/table/Kartenset.h"
#include "game/table/StyleManager.h"

#include <algorithm>

using Lanthorn::GUIButton;
using Lanthorn::GUIScrollPanel;
using Lanthorn::GUIWindow;

namespace Solitaire {

namespace {

// [SECTION] Helpers

// The fonts and font styles of one level's buttons: the selected item's and the others'.
struct ButtonLook {
    const wchar_t* activeFont;
    const wchar_t* inactiveFont;
};
constexpr ButtonLook CATEGORIE_LOOK{L"ActiveSolKategorieFont", L"SolKategorieFont"};
constexpr ButtonLook SOLITAIRE_LOOK{L"ActiveSolGameFont", L"SolGameFont"};
constexpr ButtonLook VARIANT_LOOK{L"ActiveSolVariantFont", L"SolVariantFont"};

// The border that brings the whole button into view.
const Lanthorn::RectF WHOLE_WINDOW(0.0f, 0.0f, 1.0f, 1.0f);

GUIWindow* findWindow(const wchar_t* name)
{
    return Lanthorn::GUISystem::getInstance()->findWindow(name);
}

// A template of the screen: the template of that name, else a window of that name.
GUIWindow* findTemplate(const wchar_t* name)
{
    Lanthorn::GUISystem* gui = Lanthorn::GUISystem::getInstance();
    GUIWindow* found = gui->findTemplate(name);
    return found ? found : gui->findWindow(name);
}

// A button template; one of another kind counts as missing.
GUIButton* findButtonTemplate(const wchar_t* name)
{
    return dynamic_cast<GUIButton*>(findTemplate(name));
}

// Empties the panel window of that name and gives it the docking layout; null when there is no
// such window.
GUIWindow* clearPanel(const wchar_t* name)
{
    GUIWindow* panel = findWindow(name);
    if (!panel)
        return nullptr;
    panel->removeAllChildren();
    panel->getOptions().setLayoutManager(L"DEFAULT");
    return panel;
}

// Keeps the window where the panel put it. The GUI system brings a pressed window to the front
// of its siblings, and a panel lays its children out in that order: a pressed button would
// move behind the others the next time the panel is laid out (on the way back to the screen).
// The panel's order is the catalogue's order, so its windows stay where they were added.
void keepInPanelOrder(GUIWindow& window)
{
    window.getOptions().canBringToFront = false;
}

// The catalogue's slot that a level's buttons give their clicks to.
using ClickSlot = void (SolitaireManager::*)(GUIWindow&);

// A new button of a panel level, copied from the template: it shows the text of the key,
// carries the item as its user data and gives its clicks to the catalogue's slot. The level's
// list takes the copy's one reference; the caller puts the button in its panel or frame.
GUIWindow* newLevelButton(SolitaireManager& owner, ClickSlot slot, std::vector<GUIWindow*>& buttons,
                          const GUIButton& model, const std::wstring& textId, void* item)
{
    auto* button = static_cast<GUIButton*>(model.clone());
    button->getLabel()->setTextId(textId);
    button->setUserData(item);
    button->getOptions().visible = true;
    keepInPanelOrder(*button);
    button->clicked.connect(&owner, slot);
    buttons.push_back(button);
    return button;
}

// Puts a copy of the banner template on the button. A button takes no windows besides its
// caption; a refused copy is let go again.
void addBanner(GUIWindow& button, const GUIWindow* banner)
{
    if (!banner)
        return;
    GUIWindow* copy = banner->clone();
    if (!button.addChild(copy, true, true))
        copy->release();
}

// Styles every button of the list: the one carrying `selected` in the active font and styles
// (and, in a scroll panel, brought into view), the others in the inactive ones.
void styleButtons(const std::vector<GUIWindow*>& buttons, const void* selected, const ButtonLook& look,
                  const wchar_t* panelName)
{
    auto* panel = dynamic_cast<GUIScrollPanel*>(findWindow(panelName));
    for (GUIWindow* button : buttons) {
        const bool active = selected && button->getUserData() == selected;
        if (Lanthorn::GUILabel* label = Lanthorn::labelOf(button)) {
            label->setFont(active ? look.activeFont : look.inactiveFont);
            label->setFontStyle(active ? L"ACTIVE_FG_NORMAL" : L"INACTIVE_FG_NORMAL", Lanthorn::GUILabel::STYLE_NORMAL);
            label->setFontStyle(active ? L"ACTIVE_FG_MARKED" : L"INACTIVE_FG_MARKED", Lanthorn::GUILabel::STYLE_MARKED);
        }
        if (active && panel)
            panel->setFocusWindow(button, WHOLE_WINDOW);
    }
}

// The first item of the list that is shown in the free-game screen, or null.
template <typename Item>
Item* firstShown(const std::vector<Item*>& items)
{
    const auto found = std::find_if(items.begin(), items.end(), [](const Item* item) { return item->showInAuswahl; });
    return found != items.end() ? *found : nullptr;
}

// Shows the picture as the preview's background, when the screen has a preview.
void showPreview(Lanthorn::Texture2D* texture)
{
    if (GUIWindow* preview = findWindow(L"FG_Preview"))
        preview->getDrawOptions().setTexBackground(texture);
}

// The part of a file name after its folder.
std::size_t nameStart(const std::wstring& file)
{
    const std::size_t slash = file.find_last_of(L"\\/");
    return slash == std::wstring::npos ? 0 : slash + 1;
}

// The position of the extension's dot in the file's name, or npos.
std::size_t extensionDot(const std::wstring& file)
{
    const std::size_t dot = file.rfind(L'.');
    return dot != std::wstring::npos && dot >= nameStart(file) ? dot : std::wstring::npos;
}

// True for the card set listed first, the one the named preview pictures show.
bool isFirstKartenset(const Kartenset* kartenset)
{
    const auto& sets = StyleManager::getInstance()->getKartensetSets();
    return !sets.empty() && !sets.front()->entries.empty() && sets.front()->entries.front().kartenset == kartenset;
}

// Makes room for the variants of the game: with more than one shown variant the preview and
// the variant panel share the space, else the preview fills it and the panel goes. Only when
// the screen has both windows.
void arrangePreview(const SolSolitaire& solitaire)
{
    GUIWindow* preview = findWindow(L"FG_Preview");
    GUIWindow* variantPanel = findWindow(L"FG_VariantenPanel");
    if (!preview || !variantPanel)
        return;
    const auto& variants = solitaire.getVariants();
    const auto shown =
        std::count_if(variants.begin(), variants.end(), [](const SolVariant* variant) { return variant->showInAuswahl; });
    preview->setGoal(shown > 1 ? L"NORMAL" : L"FULL");
    variantPanel->setGoal(shown > 1 ? L"NORMAL" : L"AUS");
}

// Fills the label of that name with its own text and the number; a text the language table
// does not hold shows nothing. The key stays, so the next selection formats it again.
void showCount(const wchar_t* name, long long count)
{
    Lanthorn::GUILabel* label = Lanthorn::labelOf(findWindow(name));
    if (!label)
        return;
    Lanthorn::Text* text = Lanthorn::LanthornEngine::getInstance()->getLanguageManager()->getText(label->getTextId());
    label->setText(text ? text->format({count}) : std::wstring());
}

} // namespace

std::wstring kartensetPreviewFile(const std::wstring& previewFile, const std::wstring& kartensetFile)
{
    const std::size_t setStart = nameStart(kartensetFile);
    const std::size_t setDot = extensionDot(kartensetFile);
    const std::wstring setName =
        kartensetFile.substr(setStart, setDot == std::wstring::npos ? std::wstring::npos : setDot - setStart);
    const std::size_t dot = extensionDot(previewFile);
    if (dot == std::wstring::npos)
        return previewFile + L"_" + setName;
    return previewFile.substr(0, dot) + L"_" + setName + previewFile.substr(dot);
}

// [SECTION] Building the panels

void SolitaireManager::buildCategoriePanel()
{
    Lanthorn::releaseAll(categorieButtons);
    GUIWindow* panel = clearPanel(L"FG_KategoriePanel");
    if (!panel)
        return;
    const GUIButton* model = findButtonTemplate(L"FG_KategorieVorlage");
    const GUIWindow* banner = findTemplate(L"FG_KategorieBannerVorlage");
    for (SolCategorie* categorie : m_categories) {
        if (!model || !categorie->showInAuswahl)
            continue;
        GUIWindow* button = newLevelButton(*this, &SolitaireManager::onCategorieClicked, categorieButtons, *model,
                                           categorie->textId, categorie);
        button->getOptions().usableForLayoutManager = true;
        button->getOptions().layoutParam = L"LEFT";
        panel->addChild(button, false, true);
        if (categorie->showExtraBanner)
            addBanner(*button, banner);
    }
    if (!selectedCategorie) {
        selectCategorie(firstShown(m_categories));
        scrollPanels(SCROLL_VARIANT_PANEL | SCROLL_GAME_PANEL);
    }
}

void SolitaireManager::buildSolitairePanel()
{
    Lanthorn::releaseAll(solitaireButtons);
    GUIWindow* panel = clearPanel(L"FG_GamePanel");
    if (!panel)
        return;
    const GUIButton* model = findButtonTemplate(L"FG_GameVorlage");
    const GUIButton* extraModel = findButtonTemplate(L"FG_GameVorlage2");
    const GUIWindow* frameModel = findTemplate(L"FG_GameBannerVorlage");
    const GUIWindow* extraFrameModel = findTemplate(L"FG_GameBannerVorlage2");
    const std::vector<SolSolitaire*> none;
    for (SolSolitaire* game : selectedCategorie ? selectedCategorie->getGames() : none) {
        if (!model || !game->showInAuswahl)
            continue;
        const bool extra = frameModel && game->showExtraBanner && extraModel && extraFrameModel;
        GUIWindow* button = newLevelButton(*this, &SolitaireManager::onSolitaireClicked, solitaireButtons,
                                           extra ? *extraModel : *model, game->textId, game);
        if (!frameModel) {
            button->getOptions().usableForLayoutManager = true;
            panel->addChild(button, false, true);
            continue;
        }
        GUIWindow* frame = (extra ? extraFrameModel : frameModel)->clone();
        frame->getOptions().visible = true;
        frame->getOptions().usableForLayoutManager = true;
        keepInPanelOrder(*frame);
        panel->addChild(frame, true, true);
        frame->addChild(button, false, true);
    }
    if (!selectedSolitaire && selectedCategorie) {
        selectSolitaire(firstShown(selectedCategorie->getGames()));
        scrollPanels(SCROLL_VARIANT_PANEL);
    }
}

void SolitaireManager::buildVariantPanel()
{
    Lanthorn::releaseAll(variantButtons);
    if (!selectedSolitaire)
        return;
    GUIWindow* panel = clearPanel(L"FG_VariantenPanel");
    if (!panel)
        return;
    const GUIButton* model = findButtonTemplate(L"FG_VarianteVorlage");
    const GUIWindow* banner = findTemplate(L"FG_VarianteBannerVorlage");
    for (SolVariant* variant : selectedSolitaire->getVariants()) {
        if (!model || !variant->showInAuswahl)
            continue;
        GUIWindow* button = newLevelButton(*this, &SolitaireManager::onVariantClicked, variantButtons, *model,
                                           variant->textId, variant);
        button->getOptions().usableForLayoutManager = true;
        panel->addChild(button, false, true);
        if (variant->showExtraBanner)
            addBanner(*button, banner);
    }
    if (!selectedVariant) {
        selectVariant(firstShown(selectedSolitaire->getVariants()));
        scrollPanels(SCROLL_VARIANT_PANEL);
    }
}

// [SECTION] Selecting

void SolitaireManager::selectCategorie(SolCategorie* categorie)
{
    actualCategorie = selectedCategorie = categorie;
    styleButtons(categorieButtons, categorie, CATEGORIE_LOOK, L"FG_KategoriePanel");
    if (categorie) {
        actualSolitaire = selectedSolitaire = nullptr;
        buildSolitairePanel();
    }
    categorieSelected.emit(categorie);
}

void SolitaireManager::selectSolitaire(SolSolitaire* solitaire)
{
    actualSolitaire = selectedSolitaire = solitaire;
    styleButtons(solitaireButtons, solitaire, SOLITAIRE_LOOK, L"FG_GamePanel");
    if (solitaire) {
        Lanthorn::Texture2D* picture = solitaire->getPreviewTexture();
        if (!picture && selectedVariant)
            picture = selectedVariant->getPreviewTexture();
        arrangePreview(*solitaire);
        showPreview(previewForKartenset(picture));
        actualVariant = selectedVariant = nullptr;
        buildVariantPanel();
    }
    solitaireSelected.emit(solitaire);
}

void SolitaireManager::selectVariant(SolVariant* variant)
{
    actualVariant = selectedVariant = variant;
    styleButtons(variantButtons, variant, VARIANT_LOOK, L"FG_VariantenPanel");
    if (variant) {
        Lanthorn::Texture2D* picture = variant->getPreviewTexture();
        if (!picture && selectedSolitaire)
            picture = selectedSolitaire->getPreviewTexture();
        showPreview(previewForKartenset(picture));
        const Statistik* statistik = variant->statistik;
        const long long won = statistik ? statistik->won : 0;
        const long long ended = statistik ? statistik->end : 0;
        showCount(L"FG_STATISTIKEN_WIN", won);
        showCount(L"FG_STATISTIKEN_STARTED", won + ended);
    }
    variantSelected.emit(variant);
}

Lanthorn::Texture2D* SolitaireManager::previewForKartenset(Lanthorn::Texture2D* picture)
{
    const Kartenset* kartenset = StyleManager::getInstance()->getKartenset();
    if (!picture || !kartenset || isFirstKartenset(kartenset))
        return picture;
    const std::wstring file = kartensetPreviewFile(picture->getSourceFileName(), kartenset->getSourceFile());
    auto found = kartensetPreviews.find(file);
    if (found == kartensetPreviews.end()) {
        auto* texture = new Lanthorn::Texture2D;
        texture->suspend();
        if (!texture->loadFromFile(file, Lanthorn::TextureSizeLimits(0, 0xFFFFFFFFu, true, true),
                                   Lanthorn::TextureCreateParams())) {
            Lanthorn::logMessage(Lanthorn::LOG_KIND_WARNING, Lanthorn::LOG_IMPORTANCE_PROBLEM,
                                 L"free-game preview: no picture \"" + file + L"\" for the card set \"" +
                                     kartenset->getSourceFile() + L"\"; showing \"" +
                                     picture->getSourceFileName() + L"\"");
            texture->release();
            texture = nullptr;
        }
        found = kartensetPreviews.emplace(file, texture).first;
    }
    return found->second ? found->second : picture;
}

void SolitaireManager::reselect()
{
    if (actualVariant)
        selectVariant(actualVariant);
    else if (actualSolitaire)
        selectSolitaire(actualSolitaire);
    else if (actualCategorie)
        selectCategorie(actualCategorie);
}

void SolitaireManager::onCategorieClicked(GUIWindow& button)
{
    if (auto* categorie = static_cast<SolCategorie*>(button.getUserData()))
        selectCategorie(categorie);
}

void SolitaireManager::onSolitaireClicked(GUIWindow& button)
{
    if (auto* solitaire = static_cast<SolSolitaire*>(button.getUserData()))
        selectSolitaire(solitaire);
}

void SolitaireManager::onVariantClicked(GUIWindow& button)
{
    if (auto* variant = static_cast<SolVariant*>(button.getUserData()))
        selectVariant(variant);
}

// [SECTION] Scrolling and the frame

void SolitaireManager::scrollPanels(int mask)
{
    struct Level {
        int bit;
        const wchar_t* panel;
        const std::vector<GUIWindow*>& buttons;
        const void* selected;
    };
    const Level levels[] = {
        {SCROLL_VARIANT_PANEL, L"FG_VariantenPanel", variantButtons, selectedVariant},
        {SCROLL_GAME_PANEL, L"FG_GamePanel", solitaireButtons, selectedSolitaire},
        {SCROLL_CATEGORIE_PANEL, L"FG_KategoriePanel", categorieButtons, selectedCategorie},
    };
    for (const Level& level : levels) {
        auto* panel = (mask & level.bit) ? dynamic_cast<GUIScrollPanel*>(findWindow(level.panel)) : nullptr;
        if (!panel)
            continue;
        panel->updateRect();
        panel->update(0.0);
        panel->setScrollPosition(D3DXVECTOR2(100000.0f, 100000.0f));
        panel->update(0.0);
        for (GUIWindow* button : level.buttons)
            if (level.selected && button->getUserData() == level.selected)
                panel->setFocusWindow(button, WHOLE_WINDOW);
    }
}

bool SolitaireManager::connectFreeGameFrame()
{
    GUIWindow* frame = findWindow(L"FG_FreiesSpielFrame");
    if (!frame)
        return false;
    frame->goalReached.disconnect(this);
    frame->goalReached.connect(this, &SolitaireManager::onFreeGameFrameGoal);
    return true;
}

void SolitaireManager::onFreeGameFrameGoal(GUIWindow&, Lanthorn::GUIAnimationsGoal&)
{
    scrollPanels(SCROLL_VARIANT_PANEL | SCROLL_GAME_PANEL | SCROLL_CATEGORIE_PANEL);
}

} // namespace Solitaire
