// Drawing of a GUI window: the stencil pass, the colour pass and the effective colour (see
// GUIWindow.h).

#include "engine/gui/GUIWindow.h"

#include "engine/devices/RenderStates.h"

namespace Lanthorn {

void GUIWindow::draw(const RectF& clip)
{
    (void)clip;
}

void GUIWindow::drawAsRoot(const bool& ownSpriteBatch)
{
    (void)ownSpriteBatch;
}

void GUIWindow::drawShape()
{
}

void GUIWindow::drawContent()
{
}

bool GUIWindow::shouldDrawChild(const unsigned& index, GUIWindow& child)
{
    (void)index;
    (void)child;
    return true;
}

void GUIWindow::buildStencil(int& counter, int& parentId, const RectF& clip, const bool& isRoot)
{
    (void)counter;
    (void)parentId;
    (void)clip;
    (void)isRoot;
}

double GUIWindow::getEffectiveAlpha() const
{
    return m_state.drawOptions.alpha;
}

void GUIWindow::getEffectiveColor(D3DXCOLOR& out) const
{
    out = m_state.drawOptions.modulateColor;
}

void GUIWindow::releasePixelStates()
{
    m_pixelStates.reset();
}

} // namespace Lanthorn
