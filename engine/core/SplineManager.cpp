/*
 * Keeps registered splines alive through one counted reference per list entry and lets the console
 * reload them by name. Reloading and completion both take the argument in its typed case, because
 * names are matched exactly.
 */
#include "engine/core/SplineManager.h"

#include "engine/core/Spline.h"

namespace Lanthorn {

SplineManager::SplineManager()
{
    addCommand(new ConsoleCommand(L"SPL_reload", 1, L"SPL_reload Name; lädt das Objekt erneut"));
}

SplineManager::~SplineManager()
{
    for (Spline* spline : splines)
        spline->release();
    splines.clear();
}

void SplineManager::addSpline(Spline* spline)
{
    if (!spline)
        return;
    // A spline added twice gets two entries and two references, which the destructor's one release
    // per entry balances.
    spline->addRef();
    splines.push_back(spline);
}

Spline* SplineManager::getSpline(const std::wstring& name) const
{
    return findByName(splines, name);
}

void SplineManager::handleCommand(ConsoleCommand& command, TypedConsoleCommand& typed)
{
    if (!command.is(L"SPL_reload"))
        return;
    typed.answer.clear();
    if (Spline* spline = getSpline(typed.getArgumentOriginalCase(0))) {
        spline->reload();
        typed.answer = L"Spline reloaded!";
    }
}

void SplineManager::completeArguments(const TypedConsoleCommand& typed, std::vector<std::wstring>& proposals)
{
    if (!typed.is(L"SPL_reload"))
        return;
    const std::wstring typedName = typed.getArgumentOriginalCase(0);
    // An empty argument proposes every spline; a name shorter than the argument compares unequal.
    for (const Spline* spline : splines)
        if (spline->getName().compare(0, typedName.size(), typedName) == 0)
            proposals.push_back(spline->getName());
}

} // namespace Lanthorn
