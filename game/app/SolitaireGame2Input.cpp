// Solitaire::SolitaireGame2's mouse slots: who gets each mouse event.
//
// In a fixed order: the end-of-game count-down (a press
// skips it), the GUI, the two banners of a level start (a press dismisses them and goes no
// further), the table camera and, while a game is shown, the card manager with the cursor in
// table coordinates. A press that reached the card manager sends it the matching release even
// when the cursor has moved over a GUI window meanwhile, so a drag never leaves cards hanging.
//
// [SECTION] Helpers
// [SECTION] Slots

#include "game/app/SolitaireGame2.h"

#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "game/progress/SolitaireCamera.h"
#include "game/progress/SolitaireRenderer.h"
#include "game/table/Kartenmanager.h"

namespace Solitaire {

namespace {

const wchar_t* const CARD_TOOLTIP_WINDOW = L"TMPWINDOW";
constexpr double BANNER_BLEND_SECONDS = 1.0;
// A banner counts as shown while its target is above this level.
constexpr float BANNER_SHOWN = 0.5f;

// The sounds of a press and a release on the GUI.
const wchar_t* const PRESS_SOUND = L"KLICK2";
const wchar_t* const RELEASE_SOUND = L"KLICK";

} // namespace

// [SECTION] Helpers

bool SolitaireGame2::isMenuActive(const wchar_t* name) const
{
    const Lanthorn::GUIMenuN* menu = menuManager->findMenu(name);
    return menu && menu->isActive();
}

bool SolitaireGame2::guiHoldsMouse() const
{
    const Lanthorn::GUIWindow* marked = guiSystem->getMarkedWindow();
    return marked && marked->getOptions().inputIgnore == 0 && marked->getName() != CARD_TOOLTIP_WINDOW;
}

D3DXVECTOR2 SolitaireGame2::tablePosition(const Lanthorn::MouseState& mouse) const
{
    // The cursor in the table's drawing area; (0, 0) without a window that hosts the table.
    D3DXVECTOR2 target;
    renderer->screenToTarget(target, D3DXVECTOR2(mouse.absoluteX, mouse.absoluteY));
    return target;
}

void SolitaireGame2::dismissBanner(Lanthorn::GUIWindow* banner, float& target)
{
    if (!(target > BANNER_SHOWN))
        return;
    // The level drops even without the window, so a missing banner cannot swallow every press.
    target = 0.0f;
    if (banner)
        banner->blendToGoal(GOAL_HIDDEN, BANNER_BLEND_SECONDS);
}

bool SolitaireGame2::dismissBannerOnPress()
{
    if (gameNameBannerTarget > BANNER_SHOWN) {
        dismissBanner(gameNameBanner, gameNameBannerTarget);
        if (helpPending)
            centerHelpBanner();
        return true;
    }
    if (helpBannerTarget > BANNER_SHOWN) {
        dismissBanner(helpBanner, helpBannerTarget);
        return true;
    }
    return false;
}

// [SECTION] Slots

// A press: see the file comment for the order.
void SolitaireGame2::onMouseButtonDown(Lanthorn::MouseState& mouse, const Lanthorn::LanthornMouseButton& button)
{
    if (worldView)
        return; // the world view takes no mouse
    if (resultCounting && resultCountdown > 0.0f)
        resultSkip = true;
    guiSystem->onMouseButtonDown(mouse, button);
    if (dismissBannerOnPress())
        return;
    pressedOnTable = false;
    if (guiHoldsMouse()) {
        playSound(PRESS_SOUND);
        return;
    }
    camera->onMouseButton(mouse, button);
    if (!isMenuActive(MENU_INGAME))
        return;
    // A right or middle press cancels an armed bonus without using it.
    if (kartenmanager->getClickMode() != CLICKMODE_NONE && button != Lanthorn::MOUSE_LEFT) {
        kartenmanager->setClickMode(CLICKMODE_NONE);
        return;
    }
    kartenmanager->onMousePress(mouse, button, tablePosition(mouse));
    pressedOnTable = true;
}

// A release goes to the GUI, and to the card manager when it is over the table or when the
// press went there.
void SolitaireGame2::onMouseButtonUp(Lanthorn::MouseState& mouse, const Lanthorn::LanthornMouseButton& button)
{
    if (worldView)
        return; // the world view takes no mouse
    guiSystem->onMouseButtonUp(mouse, button);
    if (guiHoldsMouse()) {
        playSound(RELEASE_SOUND);
        if (!pressedOnTable)
            return;
    }
    if (!isMenuActive(MENU_INGAME))
        return;
    kartenmanager->onMouseRelease(mouse, button, tablePosition(mouse));
    pressedOnTable = false;
}

// Movement and the wheel: the GUI, then the camera (dragging, wheel zoom), then the held cards.
void SolitaireGame2::onMouseAxis(Lanthorn::MouseState& mouse, const Lanthorn::LanthornAchse& axis)
{
    if (worldView)
        return; // the world view takes no mouse
    guiSystem->onMouseAxis(mouse, axis);
    if (guiHoldsMouse() || camera->onMouseAxis(mouse, axis))
        return;
    if (isMenuActive(MENU_INGAME))
        kartenmanager->onMouseMove(mouse, axis, tablePosition(mouse));
}

void SolitaireGame2::onWindowMessage(HWND&, UINT& message, WPARAM&, LPARAM&)
{
    if (message != WM_MOUSELEAVE && message != WM_NCMOUSEMOVE)
        return;
    unmarkPointerWindow();
}

void SolitaireGame2::unmarkPointerWindow()
{
    if (!guiSystem)
        return;
    if (Lanthorn::GUIWindow* marked = guiSystem->getMarkedWindow())
        marked->setMarked(false, nullptr);
}

// A double click over the table goes to the card manager; over the GUI it is a press.
void SolitaireGame2::onMouseDoubleClick(Lanthorn::MouseState& mouse, const Lanthorn::LanthornMouseButton& button)
{
    if (worldView)
        return; // the world view takes no mouse
    if (dismissBannerOnPress())
        return;
    // The second of two quick clicks arrives as this double click and not as a press: over the
    // GUI it is that press, so a quick second click on a button is not lost.
    if (guiHoldsMouse()) {
        guiSystem->onMouseButtonDown(mouse, button);
        playSound(PRESS_SOUND);
        return;
    }
    camera->onMouseButton(mouse, button);
    if (isMenuActive(MENU_INGAME))
        kartenmanager->onMouseDoubleClick(mouse, button, tablePosition(mouse));
}

} // namespace Solitaire
