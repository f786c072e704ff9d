#pragma once
// Lanthorn::GUILayoutFILL: the docking layout, created by the name "DEFAULT".
//
// The children that take part (USABLE_FOR_LAYOUTMANAGER on and LAYOUT_PARAM "LEFT", "RIGHT",
// "TOP", "BOTTOM" or "FILL") are docked in list order to that edge of the space still free, or
// fill it. A docked child keeps its own width (LEFT, RIGHT) or height (TOP, BOTTOM), stretches
// across the free space, and the free space loses the strip it takes; a FILL child takes the
// whole free space and uses up its width. Children that do not fit go on stacking past the
// window's edge (a scroll panel scrolls them into view); a child shown with no size takes no
// strip and is never stretched to a negative size. The other children keep their rectangles.

#include "engine/gui/GUILayoutManager.h"

#include <string>

namespace Lanthorn {

class GUILayoutFILL : public GUILayoutManager {
public:
    // "DEFAULT".
    std::wstring getKindName() const override;

    // Docks the window's children into its rectangle.
    void layout(GUIWindow& window) override;

    // Docks the window's participating children and shifts each one placed by (offsetX,
    // offsetY) pixels; both fill layouts place children through this. A child whose placement
    // would not come to finite numbers is left where it was.
    static void dockChildren(GUIWindow& window, float offsetX, float offsetY);
};

} // namespace Lanthorn
