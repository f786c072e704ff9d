#pragma once
// The small steps every page of the game takes with its windows: a label filled with its own
// text key's text and the numbers of the moment, a goal taken at once, a window's centre.
//
// The language file decides the wording of a label, the page the order and kinds of the
// numbers; a missing window or text only leaves that label as it was.

#include "engine/graphics/TextFormat.h"
#include "platform/D3DXMath.h"

#include <string>
#include <vector>

namespace Lanthorn {
class GUIWindow;
}

namespace Solitaire {

class Statistik;

// The label (or a button's caption) gets the text of its own text key, followed by `suffix`,
// filled with `args`. False, the label unchanged, when there is no label or no such text.
bool fillLabel(Lanthorn::GUIWindow* window, const std::vector<Lanthorn::FormatArg>& args,
               const std::wstring& suffix = std::wstring());
// The window, when there is one, takes the goal at once.
void takeGoal(Lanthorn::GUIWindow* window, const wchar_t* goal);
// The centre of the window's rectangle on the screen.
D3DXVECTOR2 centreOf(const Lanthorn::GUIWindow& window);
// The goal of a medal result: 0 and 1 none ("NIX" or what `none` names), 2 "BRONZE", 3
// "SILBER", 4 and 5 "GOLD"; null for any other value.
const wchar_t* medalGoal(const int& result, const wchar_t* none);
// A float as a whole number for a page: truncated, held within the int range, NaN as 0.
int wholeNumber(const float& value);
// A float as an unsigned whole number for a page: truncated, held within 0 and the largest
// unsigned value, NaN as 0.
unsigned wholeUnsigned(const float& value);
// The number text (formatNumber) of a float as a whole number (wholeNumber): every amount of
// points the screens show goes through here, so that the top bar and the results page show
// the same number for the same score (6484.6 points are "6,484" on both).
std::wstring numberText(const float& value);

// The figures a statistics page shows of a record besides its plain counters: the games
// played (won and ended, added without wrapping), the success rate in whole percent (0 while
// no game was played), the mouse's travel in kilometres (MOUSE_KM counts metres) and the time
// played as whole hours, minutes and seconds.
struct StatistikFigures {
    unsigned long long played = 0;
    unsigned successRate = 0;
    double mouseKm = 0.0;
    unsigned hours = 0;
    unsigned minutes = 0;
    unsigned seconds = 0;
};
StatistikFigures statistikFigures(const Statistik& statistik);

} // namespace Solitaire
