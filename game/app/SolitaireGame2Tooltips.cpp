// Solitaire::SolitaireGame2's tooltips and info tabs.
//
// The card table is no GUI window, so the game lends the card manager an invisible carrier
// window ("TMPWINDOW" with its tooltip "KARTEN_TOOLTIP"): while a card or pile under the mouse
// has a tooltip text, the carrier stands under the cursor and is the marked window, so the GUI
// shows its tooltip; otherwise it is parked off the screen. Campaign levels show no card
// tooltips. The player's tooltip type picks the window they show in ("TOOLTIP_OBEN" at the top,
// "TOOLTIP_CURSOR" at the cursor, or none) and how a tooltip's lines are joined. The points
// tooltip of a campaign level names the level's three points goals, and the two tabs on the
// table reveal the help and statistics panels while the mouse rests on them.
//
// [SECTION] Card tooltip
// [SECTION] Tooltip type
// [SECTION] Points tooltip and info tabs

#include "game/app/SolitaireGame2.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/Text.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUITooltip.h"
#include "engine/gui/GUIWindow.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireManager.h"
#include "game/table/Kartenmanager.h"
#include "game/table/StyleManager.h"

#include <string>

using namespace Lanthorn;

namespace Solitaire {

namespace {

// The carrier window of the card tooltips, and where it waits while none shows.
const wchar_t* const CARD_TOOLTIP_CARRIER = L"TMPWINDOW";
constexpr float CARRIER_PARKED = -1000.0f;

constexpr double TAB_BLEND = 1.0;

// What a tooltip type shows: the options label's text key, whether the top and the cursor
// tooltip windows are on.
struct TooltipLook {
    const wchar_t* labelKey;
    bool top;
    bool cursor;
};

const TooltipLook TOOLTIP_LOOKS[3] = {
    {L"O_TT_OBEN", true, false},   // TOOLTIP_TOP_WINDOW
    {L"O_TT_CURSOR", false, true}, // TOOLTIP_AT_CURSOR
    {L"O_TT_AUS", false, false},   // TOOLTIP_NONE
};

// Switches the tooltip window of that name on or off (off also hides it), when there is one.
void enableTooltip(GUISystem& gui, const wchar_t* name, bool enabled)
{
    if (auto* tooltip = dynamic_cast<GUITooltip*>(gui.findWindow(name)))
        tooltip->setEnabled(enabled);
}

// Shows or hides the banner when it exists.
void blendBanner(GUIWindow* banner, bool shown)
{
    if (banner)
        banner->blendToGoal(shown ? GOAL_SHOWN : GOAL_HIDDEN, TAB_BLEND, false);
}

} // namespace

// [SECTION] Card tooltip

void SolitaireGame2::onCardTooltipText(const std::wstring& text, const bool& show)
{
    // Looked up again each time: the window found at start-up goes when the GUI is loaded anew.
    cardTooltipWindow = guiSystem->findWindow(CARD_TOOLTIP_CARRIER);
    if (!cardTooltipWindow)
        return;
    cardTooltipText = text;
    cardTooltipShowing = show && !text.empty() && !storyFlag;
    if (!cardTooltipShowing) {
        GUIRect& rect = cardTooltipWindow->getGuiRect();
        rect.position = GUIRectParams(D3DXVECTOR2(0.0f, 0.0f), D3DXVECTOR2(CARRIER_PARKED, CARRIER_PARKED),
                                      D3DXVECTOR2(0.0f, 0.0f));
        cardTooltipWindow->updateRect();
        if (guiSystem->getMarkedWindow() == cardTooltipWindow)
            guiSystem->setMarkedWindow(nullptr);
        return;
    }
    // Under the cursor, as the frame update keeps it while the text stays.
    followCardTooltip();
    guiSystem->setMarkedWindow(cardTooltipWindow);
}

void SolitaireGame2::onCardTooltipRequested(GUIWindow&, GUITooltipParam&, std::wstring& text)
{
    text = cardTooltipText;
}

// [SECTION] Tooltip type

void SolitaireGame2::onTooltipTypeChanged(TooltipType type)
{
    if (!tooltipTypeLabel || type < TOOLTIP_TOP_WINDOW || type > TOOLTIP_NONE)
        return;
    const TooltipLook& look = TOOLTIP_LOOKS[type];
    tooltipTypeLabel->setTextId(look.labelKey);
    enableTooltip(*guiSystem, L"TOOLTIP_OBEN", look.top);
    enableTooltip(*guiSystem, L"TOOLTIP_CURSOR", look.cursor);
    tooltipSeparator = tooltipSeparatorFor(type);
}

// [SECTION] Points tooltip and info tabs

void SolitaireGame2::onPointsTooltip(GUIWindow&, GUITooltipParam&, std::wstring& text)
{
    SolVariant* variant = solitaireManager->getActualVariant();
    if (!storyFlag || !variant)
        return;
    const Text* format = engine->getLanguageManager()->getText(L"INGAME_POINTS_TIPP_STORY");
    if (format)
        text = format->format({double(variant->punkte[0]), double(variant->punkte[1]), double(variant->punkte[2])});
}

void SolitaireGame2::onHelpTabMarked(GUIWindow&)
{
    if (helpBannerValue <= 0.0f)
        blendBanner(helpBanner, true);
}

void SolitaireGame2::onHelpTabUnmarked(GUIWindow&)
{
    if (helpBannerValue <= 0.0f)
        blendBanner(helpBanner, false);
}

void SolitaireGame2::onStatistikTabMarked(GUIWindow&)
{
    blendBanner(statisticsBanner, true);
}

void SolitaireGame2::onStatistikTabUnmarked(GUIWindow&)
{
    blendBanner(statisticsBanner, false);
}

} // namespace Solitaire
