// Solitaire::SolitaireGame2's mouse slots: who gets each mouse event, the GUI or the table.
//
// For now every event goes to the GUI system; the table's share follows with the table screen.

#include "game/app/SolitaireGame2.h"

#include "engine/gui/GUISystem.h"

namespace Solitaire {

void SolitaireGame2::onMouseButtonDown(Lanthorn::MouseState& mouse, const Lanthorn::LanthornMouseButton& button)
{
    guiSystem->onMouseButtonDown(mouse, button);
}

void SolitaireGame2::onMouseButtonUp(Lanthorn::MouseState& mouse, const Lanthorn::LanthornMouseButton& button)
{
    guiSystem->onMouseButtonUp(mouse, button);
}

void SolitaireGame2::onMouseAxis(Lanthorn::MouseState& mouse, const Lanthorn::LanthornAchse& axis)
{
    guiSystem->onMouseAxis(mouse, axis);
}

void SolitaireGame2::onMouseDoubleClick(Lanthorn::MouseState& mouse, const Lanthorn::LanthornMouseButton& button)
{
}

} // namespace Solitaire
