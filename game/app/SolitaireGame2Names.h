#pragma once
// Names that several parts of SolitaireGame2 (the SolitaireGame2*.cpp files) use alike: the goals
// that show and hide a window, the menus they switch to, and the scroll position of a panel's end.

#include "platform/D3DXMath.h"

namespace Solitaire {

// The goals of a window blended in and out.
constexpr const wchar_t* GOAL_SHOWN = L"AN";
constexpr const wchar_t* GOAL_HIDDEN = L"AUS";

// The table's menu and the menu of a lost game, and the speed that switches to a menu at the
// menu's own blend speed.
constexpr const wchar_t* MENU_INGAME = L"INGAMEMENU";
constexpr const wchar_t* MENU_GAME_LOST = L"GAME_LOST_MENU";
constexpr double MENU_OWN_SPEED = -1.0;

// The scroll position that brings a panel's content as far as it goes; the panel clamps it.
const D3DXVECTOR2 SCROLL_TO_END(100000.0f, 100000.0f);

} // namespace Solitaire
