// Per-object undo history: dropping the redo tail, discarding and stepping.

#include "game/table/UndoObjekt.h"

#include <algorithm>
#include <climits>

namespace Solitaire {

UndoObjekt::UndoObjekt(Lanthorn::XMLNode&) {}

UndoObjekt::~UndoObjekt()
{
    for (UndoData* data : m_undoSteps)
        delete data;
    m_undoSteps.clear();
}

void UndoObjekt::saveUndoStep()
{
    for (int i = int(m_undoSteps.size()) - 1; i > m_undoPosition; --i) {
        delete m_undoSteps[size_t(i)];
        m_undoSteps.erase(m_undoSteps.begin() + i);
    }
    ++m_undoPosition;
}

void UndoObjekt::discardUndoSteps(const int& firstStep)
{
    const int first = std::max(firstStep, 0);
    for (int i = int(m_undoSteps.size()) - 1; i >= first; --i) {
        delete m_undoSteps[size_t(i)];
        m_undoSteps.erase(m_undoSteps.begin() + i);
    }
    // The cursor may stand below -1 after a negative first step; it never wraps around.
    m_undoPosition = int(std::max<long long>(static_cast<long long>(firstStep) - 1, INT_MIN));
}

int UndoObjekt::stepUndo(const int& delta)
{
    const int old = m_undoPosition;
    // Computed wide so that a huge delta cannot overflow.
    const long long wanted = static_cast<long long>(old) + delta;
    const long long last = static_cast<long long>(m_undoSteps.size()) - 1;
    m_undoPosition = int(std::max(0LL, std::min(wanted, last)));
    if (!m_undoSteps.empty())
        m_undoSteps[size_t(m_undoPosition)]->restore();
    const long long change = static_cast<long long>(m_undoPosition) - old;
    return int(std::min<long long>(change, INT_MAX));
}

int UndoObjekt::getUndoPosition()
{
    return m_undoPosition;
}

void UndoObjekt::appendUndoData(UndoData* data)
{
    if (data)
        m_undoSteps.push_back(data);
}

UndoData* UndoObjekt::getUndoData(int index) const
{
    if (index < 0 || index >= int(m_undoSteps.size()))
        return nullptr;
    return m_undoSteps[size_t(index)];
}

} // namespace Solitaire
