#pragma once
// TableSolver::writeWindowPoints: where in the game's window a player presses and lets go to
// play a game's actions, and where the piles and the table screen's windows are, for the
// end-to-end scripts that play the shipped table screen with a real mouse.
//
// The table is laid out as the game lays it out in a window of the given size: the shipped GUI
// (the menus file and its screens) with the table screen open, the camera set up as the game
// sets up its own and given the rectangle of "I_DRAW", the window the table is drawn in, as
// the game's screen-size reaction gives it to the camera and the table renderer (the card size
// follows the rectangle's bottom edge), the shipped styles with the player's choice, and the
// variant file dealt under the game's name. The actions are played through the headless
// TablePlayer, which records every press and release. The renderer's drawing area is the
// drawing window's rectangle itself, so its conversion from the table's target coordinates
// to the window's is the identity: the camera's screen points are the window's points.
//
// The text it writes, one item a line (numbers rounded to whole pixels):
//   screen W H
//   window NAME LEFT TOP RIGHT BOTTOM       every window of the table screen, the pause menu,
//                                          the quick-save answers and the shop, each with its parts
//   pile NAME X Y                           a point on each pile's top card (on the pile when it
//                                          is empty), as dealt
//   gesture N BUTTON X1 Y1 X2 Y2 ACTION     each press (X1 Y1) and release (X2 Y2) of action N
//                                          (counted from 1); BUTTON 0 is the left button
//   end NAME X Y                            the pile points after the last action
//
// [SECTION] Set-up as the game makes it
// [SECTION] The text

#include "game/app/DisplayPositions.h"
#include "tools/tablesolver/TablePlayer.h"

#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/TastaturLayout.h"
#include "engine/graphics/TextureInitParams.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "game/table/StyleManager.h"

#include <cmath>
#include <string>
#include <vector>

namespace TableSolver {

// What to lay out and play.
struct WindowPointsRequest {
    std::string variant;                // a file name of data\Level without ".sol"
    std::wstring gameName;              // the deal's game name
    std::vector<std::wstring> actions;  // in the TablePlayer's words
    Lanthorn::XMLNode* choice = nullptr; // the player's choice of look ("SOLITAIRE"), or null
};

// [SECTION] Set-up as the game makes it

// The table screen's menus whose windows are listed: the table, the pause menu, the answers
// to quick save and quick load, and the campaign's shop.
inline const wchar_t* const LISTED_MENUS[] = {L"INGAMEMENU", L"PAUSEMENU", L"GAME_SAVED_MENU",
                                              L"GAME_LOADED_MENU", L"GAME_NOTLOADED_MENU",
                                              L"GAME_OVERWRITE_SAVE_MENU", L"SHOPMENU"};

// The camera's settings as the game makes them when it starts: no zoom, no dragging of the
// table (it scrolls at the edges while cards are dragged), the wheel zooms with the right
// button held.
inline void setUpGameCamera(Solitaire::SolitaireCamera& camera)
{
    camera.setClampToLimits(false);
    camera.setMaxZoom(1.0f);
    camera.setMinZoom(1.0f);
    camera.setScrollButtons(-2, 1);
    camera.setEdgeZones(D3DXVECTOR4(0.1f, 0.1f, 0.1f, 0.0f));
    camera.setEdgeScrollSpeed(D3DXVECTOR2(500.0f, 500.0f));
}

// The game's reaction to the window's size: the camera (like the renderer) takes the drawing
// window's rectangle, truncated to whole pixels, and the cards are sized for its bottom edge
// until the deal fits them to the table (Kartenmanager::fitCardsToTable).
inline void fitTableToDrawWindow(const Lanthorn::GUIWindow& draw, Solitaire::SolitaireCamera& camera)
{
    const Lanthorn::RectF& area = draw.getAbsoluteRect();
    const RECT rect{LONG(area.left), LONG(area.top), LONG(area.right), LONG(area.bottom)};
    camera.setScreenRect(rect);
    camera.setViewport(rect);
    Solitaire::displayScale = float(rect.bottom) * 0.0009765625f;
    Solitaire::StyleManager::getInstance()->setScaleParam(Solitaire::scaleParam);
}

// Loads the keyboard layouts (the menus' keys name their keys) and the menus file with its
// screens into the (empty) GUI system and opens the table screen at once, as a game start
// does. False when the menus file cannot be read.
inline bool openTableScreen(std::wstring& error)
{
    Lanthorn::TastaturLayoutManager::getInstance()->loadFile(L"data\\tastaturlayout.lay");
    Lanthorn::XMLNode menus;
    if (!Lanthorn::readXML(menus, L"data\\GUI\\menus.mnu", 0)) {
        error = L"data\\GUI\\menus.mnu cannot be read";
        return false;
    }
    Lanthorn::GUIMenuManagerN::getInstance().load(menus, L"data\\GUI\\menus.mnu");
    Lanthorn::GUIMenuManagerN::getInstance().activateMenuByName(L"INGAMEMENU", 0.0);
    Lanthorn::GUISystem::getInstance()->update(0.0);
    Lanthorn::GUISystem::getInstance()->updateAllRects();
    return true;
}

// [SECTION] The text

inline std::string pixel(const float& value)
{
    return std::to_string(long(std::lround(value)));
}

// "window NAME LEFT TOP RIGHT BOTTOM" for the window and each of its descendants.
inline void writeWindowTree(Lanthorn::GUIWindow& window, std::string& out)
{
    const Lanthorn::RectF& r = window.getAbsoluteRect();
    out += "window " + Lanthorn::toUtf8(window.getName()) + " " + pixel(r.left) + " " + pixel(r.top) + " " +
           pixel(r.right) + " " + pixel(r.bottom) + "\n";
    for (Lanthorn::GUIWindow* child : window.children())
        writeWindowTree(*child, out);
}

// "<word> NAME X Y" for every pile: a point on its top card, or on the pile when it is empty.
inline void writePiles(Solitaire::TablePlayer& player, const char* word, std::string& out)
{
    for (Solitaire::Kartenstapel* stapel : Solitaire::TablePlayer::km()->getStapel()) {
        std::vector<Solitaire::Karte*> free;
        stapel->getFreeKarten(free);
        D3DXVECTOR2 screen;
        const bool found = (!free.empty() && player.pointOnKarte(free.back(), {}, screen)) ||
                           player.pointOnStapel(stapel, {}, screen);
        if (!found)
            continue;
        out += std::string(word) + " " + Lanthorn::toUtf8(stapel->getName()) + " " + pixel(screen.x) + " " +
               pixel(screen.y) + "\n";
    }
}

// The card a drag action moves and the pile it names as its target (null when the action is no
// drag or names nothing).
inline void dragEnds(const std::wstring& action, Solitaire::Karte*& karte, Solitaire::Kartenstapel*& target)
{
    karte = nullptr;
    target = nullptr;
    const std::size_t arrow = action.find(L" > ");
    if (arrow == std::wstring::npos)
        return;
    karte = Solitaire::TablePlayer::findKarte(action.substr(0, arrow));
    const std::wstring to = action.substr(arrow + 3);
    target = Solitaire::TablePlayer::findStapel(to);
    if (!target)
        if (Solitaire::Karte* onto = Solitaire::TablePlayer::findKarte(to))
            target = onto->getStapel();
}

// Lays the table out for the running device's screen, deals and plays the request, and writes
// the text described at the top into `out`. Needs the device interface with its screen, the
// game's files (loose or in the mounted archive) and an empty GUI system. False with `error`
// when a file cannot be read, an action cannot be carried out or the table refuses a drag (the
// card does not land on the pile the action names).
inline bool writeWindowPoints(const WindowPointsRequest& request, std::string& out, std::wstring& error)
{
    // Nothing is drawn: the textures are read for their sizes only, without their pixels.
    struct SuspendedTextures {
        bool saved = Lanthorn::TextureSystemSettings::get().suspendOnLoad;
        SuspendedTextures() { Lanthorn::TextureSystemSettings::get().suspendOnLoad = true; }
        ~SuspendedTextures() { Lanthorn::TextureSystemSettings::get().suspendOnLoad = saved; }
    } suspended;
    if (!openTableScreen(error))
        return false;
    Lanthorn::GUIWindow* draw = Lanthorn::GUISystem::getInstance()->findWindow(L"I_DRAW");
    if (!draw) {
        error = L"the table screen has no window \"I_DRAW\"";
        return false;
    }
    Lanthorn::XMLNode styles;
    if (!Lanthorn::readXML(styles, L"data\\Styles.sty", 0)) {
        error = L"data\\Styles.sty cannot be read";
        return false;
    }
    Solitaire::TablePlayer player(styles, L"data\\Styles.sty", request.choice);
    setUpGameCamera(player.camera());
    fitTableToDrawWindow(*draw, player.camera());
    // A campaign level keeps the side under the gods' column free, as the game does.
    Solitaire::tableSideMargin = 0.0f;
    Lanthorn::GUIWindow* gods = Lanthorn::GUISystem::getInstance()->findWindow(L"I_GODS");
    if (gods && request.variant.rfind("Kampagne", 0) == 0)
        Solitaire::tableSideMargin = Solitaire::sideMarginFor(gods->getAbsoluteRect(), draw->getAbsoluteRect());

    out.clear();
    Lanthorn::RectF whole;
    Lanthorn::GUISystem::getInstance()->getScreenRect(whole);
    out += "screen " + pixel(whole.right - whole.left) + " " + pixel(whole.bottom - whole.top) + "\n";
    for (const wchar_t* name : LISTED_MENUS)
        if (Lanthorn::GUIMenuN* menu = Lanthorn::GUIMenuManagerN::getInstance().findMenu(name))
            for (Lanthorn::GUIWindow* window : menu->getLinkedWindows())
                writeWindowTree(*window, out);

    if (!player.startFile(L"data\\Level\\" + Lanthorn::fromUtf8(request.variant) + L".sol", request.gameName)) {
        error = player.lastError();
        return false;
    }
    writePiles(player, "pile", out);
    std::vector<Solitaire::TablePlayer::Gesture> gestures;
    player.recordGestures(&gestures);
    for (std::size_t i = 0; i < request.actions.size(); ++i) {
        const std::size_t first = gestures.size();
        const std::wstring named = L"action " + std::to_wstring(i + 1) + L" \"" + request.actions[i] + L"\": ";
        Solitaire::Karte* dragged = nullptr;
        Solitaire::Kartenstapel* target = nullptr;
        dragEnds(request.actions[i], dragged, target);
        if (!player.perform(request.actions[i])) {
            error = named + player.lastError();
            return false;
        }
        if (dragged && dragged->getStapel() != target) {
            error = named + L"the table does not take the card there";
            return false;
        }
        for (std::size_t g = first; g < gestures.size(); ++g) {
            const D3DXVECTOR2& press = gestures[g].press;
            const D3DXVECTOR2& release = gestures[g].release;
            out += "gesture " + std::to_string(i + 1) + " " + std::to_string(int(gestures[g].button)) + " " +
                   pixel(press.x) + " " + pixel(press.y) + " " + pixel(release.x) + " " + pixel(release.y) + " " +
                   Lanthorn::toUtf8(request.actions[i]) + "\n";
        }
    }
    player.recordGestures(nullptr);
    writePiles(player, "end", out);
    return true;
}

} // namespace TableSolver
