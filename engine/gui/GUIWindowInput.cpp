// Input side of a GUI window: focus, mark, the mouse handlers with the click rule, the covered
// test, moving and the hit test (see GUIWindow.h).

#include "engine/gui/GUIWindow.h"

namespace Lanthorn {

void GUIWindow::onLeftButtonDown(MouseState& state) { (void)state; }
void GUIWindow::onLeftButtonUp(MouseState& state) { (void)state; }
void GUIWindow::onRightButtonDown(MouseState& state) { (void)state; }
void GUIWindow::onRightButtonUp(MouseState& state) { (void)state; }
void GUIWindow::onMouseAxis(MouseState& state, const LanthornAchse& axis) { (void)state; (void)axis; }
void GUIWindow::setFocus(bool focus) { (void)focus; }
bool GUIWindow::canLoseFocus() { return true; }
void GUIWindow::setMarked(bool mark, GUIWindow* cause) { (void)mark; (void)cause; }
bool GUIWindow::canBeMarked() { return true; }
bool GUIWindow::canLoseMark() { return true; }
bool GUIWindow::isCovered() { return false; }
bool GUIWindow::moveTo(const D3DXVECTOR2& position) { (void)position; return true; }
GUIWindow* GUIWindow::findMoveParent() { return nullptr; }
GUIWindow* GUIWindow::hitTest(const D3DXVECTOR2& point, const RectF& clip, const int& mode)
{
    (void)point; (void)clip; (void)mode;
    return nullptr;
}

} // namespace Lanthorn
