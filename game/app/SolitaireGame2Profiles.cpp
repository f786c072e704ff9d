// Solitaire::SolitaireGame2's player profile screens: the profile menu, whose scroll panel
// lists one button per profile, and the new-profile dialog.
//
// The panel is rebuilt from the profile manager whenever its list changes; the active
// profile's button is styled apart and kept in view. A change of the active profile stores the
// god bars' charges in the profile that goes and hands the live statistics, achievements and
// per-variant data from one profile to the other; announcing the active profile again only
// restyles and refreshes the screens, since activating it a second time would reload its
// stored data over the live one. The dialog prepares a new profile, which the player names in
// the dialog's label; a typed name is trimmed, and one that is too long, holds a control
// character or is taken already opens "NEUES_PROFILE_ERROR_MENU". Deleting the active profile
// is confirmed by the menus first (the confirmation's OK is the delete button).
//
// [SECTION] Helpers
// [SECTION] The profile panel
// [SECTION] The active profile
// [SECTION] The new-profile dialog
// [SECTION] Profile buttons
// [SECTION] Saving

#include "game/app/SolitaireGame2.h"

#include "engine/core/FileNotices.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUICheckbox.h"
#include "engine/gui/GUICheckboxButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIProgressBar.h"
#include "engine/gui/GUIScrollPanel.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/GUIWindowOptions.h"
#include "game/app/MyGlobals.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolTutorialManager.h"
#include "platform/FileSystem.h"

#include <algorithm>

using namespace Lanthorn;

namespace Solitaire {

namespace {

// [SECTION] Helpers

const wchar_t* const PROFILE_PANEL = L"P_ProfilePanel";
const wchar_t* const PROFILE_TEMPLATE = L"P_ProfilNameVorlage";
const wchar_t* const NAME_LABEL = L"NP_ProfilName_LABEL";
const wchar_t* const PLACEHOLDER_KEY = L"NEUES_PROFIL";

// The new-profile screen's tutorial box, as the game object holds the boxes.
constexpr int NEW_PROFILE_BOX = 2;

// The border that keeps a focused window itself in view: left 0, top 0, right 1, bottom 1.
RectF wholeWindowBorder()
{
    return RectF(0.0f, 0.0f, 1.0f, 1.0f);
}

// A blank that a typed profile name may start or end with: also the no-break and the
// ideographic space.
bool isNameBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\u00a0' || c == L'\u3000';
}

bool isControl(wchar_t c)
{
    return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029;
}

} // namespace

std::wstring SolitaireGame2::trimmedProfileName(const std::wstring& typed)
{
    std::size_t first = 0, end = typed.size();
    while (first < end && isNameBlank(typed[first]))
        ++first;
    while (end > first && isNameBlank(typed[end - 1]))
        --end;
    return typed.substr(first, end - first);
}

bool SolitaireGame2::isAcceptableProfileName(const std::wstring& name)
{
    return !name.empty() && name.size() <= MAX_PROFILE_NAME_LENGTH && std::none_of(name.begin(), name.end(), isControl);
}

// [SECTION] The profile panel

void SolitaireGame2::rebuildProfilePanel()
{
    for (GUIWindow*& button : profileButtons)
        button->release();
    profileButtons.clear();
    activeProfileButton = nullptr;
    GUIWindow* panel = guiSystem->findWindow(PROFILE_PANEL);
    if (!panel)
        return;
    panel->removeAllChildren();
    panel->getOptions().setLayoutManager(L"DEFAULT");
    auto* templ = dynamic_cast<GUIButton*>(guiSystem->findTemplate(PROFILE_TEMPLATE));
    for (unsigned i = 0; templ && i < profilManager->getProfilCount(); ++i) {
        Profil* profil = profilManager->getProfil(i);
        auto* button = new GUIButton(*templ);
        if (GUILabel* label = button->getLabel())
            label->setText(profil->getName());
        button->setUserData(profil);
        GUIWindowOptions& options = button->getOptions();
        options.visible = true;
        options.layoutParam = L"TOP";
        options.usableForLayoutManager = true;
        button->clicked.connect(this, &SolitaireGame2::onProfileEntryClicked);
        profileButtons.push_back(button);
        panel->addChild(button, false, true);
    }
    styleProfileButtons();
    focusActiveProfileButton();
}

void SolitaireGame2::styleProfileButtons()
{
    const Profil* active = profilManager->getActiveProfil();
    activeProfileButton = nullptr;
    for (GUIWindow* button : profileButtons) {
        const bool isActive = active && button->getUserData() == active;
        if (isActive)
            activeProfileButton = button;
        GUILabel* label = labelOf(button);
        if (!label)
            continue;
        label->setFontStyle(isActive ? L"ACTIVE_PROFIL_NORMAL" : L"INACTIVE_PROFIL_NORMAL", GUILabel::STYLE_NORMAL);
        label->setFontStyle(isActive ? L"ACTIVE_PROFIL_MARKED" : L"INACTIVE_PROFIL_MARKED", GUILabel::STYLE_MARKED);
        label->setFont(isActive ? L"ActiveProfilFont" : L"ProfilFont");
    }
}

void SolitaireGame2::focusActiveProfileButton()
{
    if (auto* panel = dynamic_cast<GUIScrollPanel*>(guiSystem->findWindow(PROFILE_PANEL)))
        panel->setFocusWindow(activeProfileButton, wholeWindowBorder());
}

// [SECTION] The active profile

void SolitaireGame2::onActiveProfilChanged(Profil* oldProfil, Profil* newProfil)
{
    activeProfileButton = nullptr;
    // The active profile announced again (the title screen was left) is no change.
    const bool announcedAgain = !oldProfil && newProfil && newProfil->isActive();
    // The campaign records of the running level belong to the profile that goes.
    if (oldProfil != newProfil && !announcedAgain) {
        campaignChapter = nullptr;
        campaignLevel = nullptr;
    }
    if (oldProfil && oldProfil != newProfil) {
        const unsigned gods = myGlobals ? myGlobals->getGodCount() : unsigned(godBars.size());
        for (unsigned god = 0; god < gods && god < godBars.size(); ++god) {
            if (godBars[god])
                oldProfil->setPercentGod(god, godBars[god]->getProgress());
        }
        oldProfil->deactivate();
    }
    if (!newProfil)
        return;
    // The profile active already holds its live data in the managers: only the screens follow.
    if (!newProfil->isActive())
        newProfil->activate();
    styleProfileButtons();
    focusActiveProfileButton();
    // Every box the screens have (the shipped ones need not have all three) shows its switch.
    checkTutorialBoxes(newProfil->getShowTutorials(), 3);
    refreshCampaignMap();
}

// [SECTION] The new-profile dialog

// Gives up the profile the dialog prepared, if any; the tutorials follow the active profile again.
void SolitaireGame2::dropPendingProfil()
{
    solTutorialManager->setProfil(nullptr);
    if (pendingNewProfil)
        pendingNewProfil->release();
    pendingNewProfil = nullptr;
}

void SolitaireGame2::openNewProfileDialog()
{
    dropPendingProfil();
    // The very first profile cannot be cancelled: its Cancel button shows disabled.
    if (GUIWindow* cancel = guiSystem->findWindow(L"NP_CancelButton"))
        cancel->getOptions().enabled = !firstProfileMode;
    if (GUILabel* label = labelOf(guiSystem->findWindow(NAME_LABEL)))
        label->setTextId(PLACEHOLDER_KEY);
    pendingNewProfil = new Profil(L"");
    pendingNewProfil->setShowTutorials(true);
    solTutorialManager->setProfil(pendingNewProfil);
    checkTutorialBoxes(true, 3);
    activate(*this, L"NEUESPROFIL");
}

std::wstring SolitaireGame2::makeDefaultProfileName()
{
    unsigned n = profilManager->getProfilCount() + 1;
    Text* text = engine->getLanguageManager()->getText(L"PLAYERNAME");
    std::wstring name = text ? text->format({int(n)}) : L"Player" + std::to_wstring(n);
    while (profilManager->findProfil(name)) {
        ++n;
        name = text ? text->format({int(n)}) : L"PLAYER" + std::to_wstring(n);
    }
    return name;
}

// Gives the new profile its campaign (every level open with `unlockAll`) and hands it to the
// manager as the active profile.
void SolitaireGame2::addNewProfil(Profil* profil, bool unlockAll)
{
    profil->initKampagne(campaignLayout());
    if (unlockAll)
        profil->unlockAllLevels();
    profilManager->addProfil(profil);
    profilManager->setActiveProfil(profil);
}

void SolitaireGame2::createDialogProfil()
{
    GUILabel* label = labelOf(guiSystem->findWindow(NAME_LABEL));
    const std::wstring typed = label ? trimmedProfileName(label->getText()) : std::wstring();
    const std::wstring placeholder = engine->getLanguageManager()->getString(PLACEHOLDER_KEY);
    const bool useDefault = typed.empty() || typed == placeholder;
    if (!pendingNewProfil || !label || (!useDefault && (!isAcceptableProfileName(typed) || profilManager->findProfil(typed)))) {
        activate(*this, L"NEUES_PROFILE_ERROR_MENU");
        return;
    }
    Profil* profil = pendingNewProfil;
    pendingNewProfil = nullptr;
    profil->setName(useDefault ? makeDefaultProfileName() : typed);
    // The dialog's box, as the player left it (activating the profile sets the boxes).
    GUICheckbox* box = tutorialBox(NEW_PROFILE_BOX);
    GUICheckboxButton* boxButton = box ? box->getButton() : nullptr;
    const bool showTutorials = boxButton ? boxButton->isChecked() : profil->getShowTutorials();
    // The name that opens the whole campaign at once.
    addNewProfil(profil, profil->getName() == L"ZUMVA");
    solTutorialManager->setProfil(nullptr);
    if (boxButton) {
        profil->setShowTutorials(showTutorials);
        checkTutorialBoxes(showTutorials, 3);
    }
    saveProfiles();
    const bool first = firstProfileMode;
    firstProfileMode = false;
    activate(*this, first ? L"HAUPTMENU" : L"PROFILMENU");
}

void SolitaireGame2::cancelNewProfileDialog()
{
    if (firstProfileMode)
        return;
    dropPendingProfil();
    activate(*this, L"PROFILMENU");
}

// [SECTION] Profile buttons

void SolitaireGame2::deleteActiveProfil()
{
    Profil* active = profilManager->getActiveProfil();
    if (!active)
        return;
    profilManager->removeProfil(active);
    saveProfiles();
}

void SolitaireGame2::leaveProfileScreen()
{
    if (profilManager->getActiveProfil()) {
        activate(*this, L"HAUPTMENU");
        return;
    }
    if (profilManager->getProfilCount() > 0) {
        activate(*this, L"PROFILE_ERROR_CHOOSE_FIRST_MENU");
        return;
    }
    // No profile at all: one is made with the default name, and the player goes on with it.
    dropPendingProfil();
    auto* profil = new Profil(makeDefaultProfileName());
    profil->setShowTutorials(true);
    checkTutorialBoxes(true, 3);
    addNewProfil(profil, false);
    saveProfiles();
    activate(*this, L"HAUPTMENU");
    firstProfileMode = false;
}

// [SECTION] Saving

bool SolitaireGame2::saveProfiles()
{
    Platform::WriteError error;
    if (profilManager->save(&error))
        return true;
    tellSaveFailure(engine->getLanguageManager(), L"SAVE_FAILED_PROFILES", Platform::toOsPath(ProfilManager::getFilePath()),
                    error);
    return false;
}

void SolitaireGame2::answerQuickSave(const Platform::WriteError* failure)
{
    GUILabel* title = dynamic_cast<GUILabel*>(guiSystem->findWindow(L"GS_Title"));
    GUILabel* text = dynamic_cast<GUILabel*>(guiSystem->findWindow(L"GS_Text"));
    if (!failure) {
        if (title)
            title->setTextId(L"GS_TITLE");
        if (text)
            text->setTextId(L"GS_TEXT");
        activate(*this, L"GAME_SAVED_MENU");
        return;
    }
    const std::string file = Platform::toOsPath(ProfilManager::getFilePath());
    if (!title || !text) {
        tellSaveFailure(engine->getLanguageManager(), L"GNS_TEXT", file, *failure);
        return;
    }
    logMessage(LOG_KIND_ERROR, LOG_IMPORTANCE_PROBLEM, L"quick save not saved: " + fromUtf8(failure->message));
    title->setTextId(L"GNS_TITLE");
    text->setText(describeSaveFailure(engine->getLanguageManager(), L"GNS_TEXT", file, *failure));
    activate(*this, L"GAME_SAVED_MENU");
}

} // namespace Solitaire
