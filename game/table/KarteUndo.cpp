// The card's snapshot for the table's undo and putting it back.

#include "game/table/Karte.h"

namespace Solitaire {

Karte::KartenUndoData::KartenUndoData(Karte* karte) : UndoData(karte), karte(karte) {}

void Karte::KartenUndoData::restore() {}

void Karte::saveUndoStep()
{
    UndoObjekt::saveUndoStep();
}

} // namespace Solitaire
