#pragma once
// Lanthorn::TutorialPointPair: an arrow of a tutorial page, from a start point to a goal point.
//
// The page that holds the pair holds one counted reference on each point and releases them
// when it drops the pair. A pair whose definition lacked one of its points keeps a null there
// and takes part in no placement and no arrow.

namespace Lanthorn {

class TutPoint;

struct TutorialPointPair {
    TutPoint* start = nullptr;
    TutPoint* goal = nullptr;

    // Both points are there.
    bool isComplete() const { return start && goal; }
};

} // namespace Lanthorn
