// A place a tutorial page points at (see TutPoint.h).

#include "engine/gui/tutorial/TutPoint.h"

#include "engine/core/XMLNode.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/tutorial/TutorialManager.h"

namespace Lanthorn {

TutPoint::TutPoint(XMLNode& node) : NamedObject(node)
{
    readKeys(node);
}

TutPoint::TutPoint(const TutPoint& other) : NamedObject(other)
{
    copyFrom(other);
}

// Takes over everything but the NamedObject part, so a point built from a template keeps its own
// name. Each value is copied together with its has-flag, since the getters below decide by the
// flags.
void TutPoint::copyFrom(const TutPoint& source)
{
    m_windowName = source.m_windowName;
    m_hasWindow = source.m_hasWindow;
    m_offset = source.m_offset;
    m_hasOffset = source.m_hasOffset;
    m_relative = source.m_relative;
    m_hasRelative = source.m_hasRelative;
    m_drawArrow = source.m_drawArrow;
    m_redraw = source.m_redraw;
    m_useSize = source.m_useSize;
    m_size = source.m_size;
    m_sizeMult = source.m_sizeMult;
}

void TutPoint::readKeys(XMLNode& node)
{
    // The template has to be applied first: the keys read after it then override single values,
    // and absent keys keep what the template gave. An unknown template is logged and the remaining
    // keys are still read.
    if (const XMLAttribute* name = node.getAttribute(L"VORLAGE")) {
        if (TutPoint* source = TutorialManager::getInstance()->findPointTemplate(name->getValue()))
            copyFrom(*source);
        else
            logGUIValueError(node, L"VORLAGE: no point template \"" + name->getValue() + L"\"");
    }
    if (const XMLAttribute* window = node.getAttribute(L"GUIWINDOW")) {
        setWindowName(window->getValue());
        // A missing window is only logged. The name stays stored and is looked up again on each
        // use, so a window that appears later is still found.
        if (!GUISystem::getInstance()->findWindow(m_windowName))
            logGUIValueError(node, L"GUIWINDOW: no window \"" + m_windowName + L"\"");
    }
    // The flag is only ever raised here, so an offset inherited from the template stays in force
    // when the key is absent.
    if (readGUIRange(node, L"OFFSET", m_offset))
        m_hasOffset = true;
    if (readGUIRange(node, L"RELATIV", m_relative))
        m_hasRelative = true;
    readGUIFlag(node, L"DRAWPFEIL", m_drawArrow);
    readGUIFlag(node, L"REDRAW", m_redraw);
    readGUIFlag(node, L"USE_SIZE", m_useSize);
    readGUIRange(node, L"SIZE", m_size);
    readGUIRange(node, L"SIZE_MULT", m_sizeMult);
}

void TutPoint::setOffset(const D3DXVECTOR2& offset)
{
    m_offset = offset;
    m_hasOffset = true;
}

void TutPoint::setWindowName(const std::wstring& name)
{
    m_windowName = name;
    m_hasWindow = true;
}

GUIWindow* TutPoint::findWindow() const
{
    // The window is searched by name on every call and no pointer is kept, so a window removed in
    // the meantime gives no stale pointer.
    return m_hasWindow ? GUISystem::getInstance()->findWindow(m_windowName) : nullptr;
}

bool TutPoint::getAnchorPosition(D3DXVECTOR2& out) const
{
    out = D3DXVECTOR2(0.0f, 0.0f);
    if (m_hasWindow) {
        GUIWindow* window = findWindow();
        // A named window that cannot be found is a failure, and the offset alone is not used in
        // its place; `out` is then (0, 0).
        if (!window)
            return false;
        const RectF& rect = window->getAbsoluteRect();
        out = D3DXVECTOR2(rect.left, rect.top);
        if (m_hasRelative) {
            // The relative part is a fraction of the window's size. For a window from (100, 50) to
            // (300, 150), relative (0.5, 1) gives (200, 150), and an offset of (10, -5) moves that
            // to (210, 145). Without a window the relative part is ignored and the offset is the
            // position itself.
            out.x += (rect.right - rect.left) * m_relative.x;
            out.y += (rect.bottom - rect.top) * m_relative.y;
        }
    }
    if (m_hasOffset)
        out += m_offset;
    return true;
}

bool TutPoint::computeRect(RectF& out) const
{
    // Without a window the offset is the top left corner and m_size the extent. With a window
    // neither is used: the rectangle is the window's own, scaled by m_sizeMult.
    if (!m_hasWindow) {
        out = RectF(m_offset.x, m_offset.y, m_offset.x + m_size.x, m_offset.y + m_size.y);
        return true;
    }
    GUIWindow* window = findWindow();
    // Here `out` is left as the caller passed it, so it may be used only after a true result.
    if (!window)
        return false;
    const RectF& rect = window->getAbsoluteRect();
    const float centreX = (rect.left + rect.right) / 2.0f;
    const float centreY = (rect.top + rect.bottom) / 2.0f;
    // Scaling half the extent around the centre makes the rectangle grow evenly on both sides: a
    // window from x = 100 to 300 with a multiplier of 1.5 has centre 200 and half width 150, which
    // gives 50 to 350.
    const float halfWidth = m_sizeMult.x * (rect.right - rect.left) / 2.0f;
    const float halfHeight = m_sizeMult.y * (rect.bottom - rect.top) / 2.0f;
    out = RectF(centreX - halfWidth, centreY - halfHeight, centreX + halfWidth, centreY + halfHeight);
    return true;
}

} // namespace Lanthorn
