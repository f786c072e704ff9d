#pragma once
// Lanthorn::TutorialGoalEntry: one goal a tutorial page window may take, and where.
//
// The placement cuts the page window's area into 3 x 3 cells, numbered column + 3 x row from
// the top left (0) to the bottom right (8); bit n of a mask stands for cell n. An entry accepts
// a set of occupied cells when one of its masks has no bit on an occupied cell, so the mask of
// all bits accepts only an empty set. `fits` says whether the page's text fits the label in
// that goal (only computed when the page asks for it).

#include <string>
#include <vector>

namespace Lanthorn {

struct TutorialGoalEntry {
    // The mask of an entry given without masks.
    static constexpr unsigned ALL_CELLS = 0xFFFFFFFFu;

    std::wstring goalName;
    std::vector<unsigned> masks{ALL_CELLS};
    bool fits = true;

    // Whether one of the masks leaves every occupied cell free.
    bool accepts(unsigned occupiedCells) const
    {
        for (unsigned mask : masks)
            if ((mask & occupiedCells) == 0)
                return true;
        return false;
    }
};

} // namespace Lanthorn
