// The small steps the game's pages take with their windows (see PageLabels.h).

#include "game/app/PageLabels.h"

#include "engine/core/LanthornEngine.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIWindow.h"
#include "game/app/NumberFormat.h"
#include "game/progress/StatistikManager.h"

#include <limits>

namespace Solitaire {

bool fillLabel(Lanthorn::GUIWindow* window, const std::vector<Lanthorn::FormatArg>& args, const std::wstring& suffix)
{
    Lanthorn::GUILabel* label = Lanthorn::labelOf(window);
    if (!label)
        return false;
    Lanthorn::LanguageManager* texts = Lanthorn::LanthornEngine::getInstance()->getLanguageManager();
    const std::wstring key = label->getTextId() + suffix;
    Lanthorn::Text* text = texts->getText(key);
    // Leaving before setText keeps the caption the label already shows.
    if (!text)
        return false;
    label->setText(text->format(args));
    return true;
}

void takeGoal(Lanthorn::GUIWindow* window, const wchar_t* goal)
{
    if (window && goal)
        window->setGoal(goal);
}

D3DXVECTOR2 centreOf(const Lanthorn::GUIWindow& window)
{
    const Lanthorn::RectF& rect = window.getAbsoluteRect();
    return D3DXVECTOR2((rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f);
}

const wchar_t* medalGoal(const int& result, const wchar_t* none)
{
    switch (result) {
    case 0:
    case 1:
        return none;
    case 2:
        return L"BRONZE";
    case 3:
        return L"SILBER";
    case 4:
    case 5:
        return L"GOLD";
    // Null passed on to takeGoal leaves the window's goal alone, unlike `none`, which is set as a
    // goal.
    default:
        return nullptr;
    }
}

int wholeNumber(const float& value)
{
    // Only NaN differs from itself. It would fail both range checks below and reach the cast,
    // whose result is then undefined.
    if (!(value == value))
        return 0;
    // As a float the largest int rounds up to 2147483648, which no int holds, so equality must be
    // caught here too; the next float below, 2147483520, converts without trouble.
    if (value >= float(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= float(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

unsigned wholeUnsigned(const float& value)
{
    // Negated so that NaN, for which every such comparison is false, ends here along with zero and
    // the negatives.
    if (!(value > 0.0f))
        return 0;
    if (value >= float(std::numeric_limits<unsigned>::max()))
        return std::numeric_limits<unsigned>::max();
    return unsigned(value);
}

std::wstring numberText(const float& value)
{
    std::wstring text;
    formatNumber(text, wholeNumber(value));
    return text;
}

StatistikFigures statistikFigures(const Statistik& statistik)
{
    StatistikFigures figures;
    // Widening the first operand makes the whole sum 64 bits wide.
    figures.played = (unsigned long long)statistik.won + statistik.end;
    // Without this check a record with no games would divide zero by zero. The percentage is cut,
    // not rounded: 2 won and 1 ended give 66.
    if (figures.played > 0)
        figures.successRate = wholeUnsigned(float(statistik.won) / float(figures.played) * 100.0f);
    figures.mouseKm = double(float(statistik.mouseKm) / 1000.0f);
    // Fractions of a second are dropped once, before the split: 3725.9 becomes 3725, shown as 1
    // hour, 2 minutes and 5 seconds. Hours run on past 24.
    const unsigned time = wholeUnsigned(statistik.time);
    figures.hours = time / 3600;
    figures.minutes = time / 60 % 60;
    figures.seconds = time % 60;
    return figures;
}

} // namespace Solitaire
