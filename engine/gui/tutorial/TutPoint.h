#pragma once
// Lanthorn::TutPoint: a place on screen that a tutorial page points at or from.
//
// A point names a GUI window (optionally a spot inside it given as fractions of its size), a
// pixel offset, or both. Its anchor position is where arrows start or end; its box is the area
// the page window must not cover. Points belong to the pairs of a tutorial page (one counted
// reference per pair) or are templates of the tutorial manager. The game writes screen
// positions into a point's offset to point at things that are no windows.
//
// Keys of a point element (START, GOAL, PTS_VORLAGE), all attributes: NAME, VORLAGE (a point
// template whose settings are copied first), GUIWINDOW, OFFSET "x [y]", RELATIV "x [y]",
// DRAWPFEIL (1), REDRAW (1), USE_SIZE (0), SIZE "x [y]" (0 0), SIZE_MULT "x [y]" (1 1).

#include "engine/core/NamedObject.h"
#include "engine/core/RectF.h"
#include "platform/D3DXMath.h"

#include <string>

namespace Lanthorn {

class GUIWindow;
class XMLNode;

class TutPoint : public NamedObject {
public:
    // Reads a point element (see the top of this file); an unknown template is logged.
    explicit TutPoint(XMLNode& node);
    // A copy of every setting and the name.
    TutPoint(const TutPoint& other);

    // Copies every setting of the template except the name.
    void copyFrom(const TutPoint& source);

    // The window the point refers to, found through the GUI system; null without GUIWINDOW or
    // when no such window exists.
    GUIWindow* findWindow() const;
    // The anchor position: the window's top-left corner (plus the relative spot), plus the
    // offset. False when the point names a window that does not exist.
    bool getAnchorPosition(D3DXVECTOR2& out) const;
    // The point's box: its window's rectangle scaled about its centre by SIZE_MULT, or the box
    // of SIZE at the offset without a window. False when the window does not exist.
    bool computeRect(RectF& out) const;

    // The pixel offset; setting it switches the offset on (the game writes screen positions).
    const D3DXVECTOR2& getOffset() const { return m_offset; }
    void setOffset(const D3DXVECTOR2& offset);
    // The size of the box of a point without a window (the game writes the size of what it
    // points at on the table).
    void setSize(const D3DXVECTOR2& size) { m_size = size; }
    bool hasWindow() const { return m_hasWindow; }
    const std::wstring& getWindowName() const { return m_windowName; }
    // Makes the point refer to the named window.
    void setWindowName(const std::wstring& name);
    bool drawsArrow() const { return m_drawArrow; }
    bool isRedrawn() const { return m_redraw; }

private:
    void readKeys(XMLNode& node);

    std::wstring m_windowName;
    bool m_hasWindow = false;
    D3DXVECTOR2 m_offset{0.0f, 0.0f};
    bool m_hasOffset = false;
    D3DXVECTOR2 m_relative{0.0f, 0.0f};
    bool m_hasRelative = false;
    bool m_drawArrow = true;
    bool m_redraw = true;
    bool m_useSize = false; // kept and copied; nothing reads it
    D3DXVECTOR2 m_size{0.0f, 0.0f};
    D3DXVECTOR2 m_sizeMult{1.0f, 1.0f};
};

} // namespace Lanthorn
