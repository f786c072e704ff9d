#pragma once
// Lanthorn::GUILayoutFILL_WOffset: the docking layout with a shift, created by the name
// "DEFAULT_USEOFFEST".
//
// It docks the children exactly as GUILayoutFILL does and then moves every child it placed by
// its offset in pixels (0, 0 after construction). A scroll panel keeps its scroll offset here,
// so the content it lets this layout arrange scrolls with it.

#include "engine/gui/GUILayoutManager.h"

#include <string>

namespace Lanthorn {

class GUILayoutFILL_WOffset : public GUILayoutManager {
public:
    // "DEFAULT_USEOFFEST".
    std::wstring getKindName() const override;

    // Docks the window's children into its rectangle, each one placed shifted by the offset.
    void layout(GUIWindow& window) override;

    // Sets the shift in pixels of every child placed from the next layout on.
    void setOffset(float x, float y);
    float getOffsetX() const { return m_offsetX; }
    float getOffsetY() const { return m_offsetY; }

private:
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
};

} // namespace Lanthorn
