#pragma once
// Lanthorn::TutorialBlendList: windows that tutorial strips and pages blend to goals together.
//
// A list of (window name, goal name) pairs, read from the bare values of a BLEND_ON_SHOW or
// BLEND_ON_HIDE element (window, goal, window, goal ...) and blended, not forced, when the
// strip or page shows or hides. Windows that do not exist are passed over.

#include <string>
#include <utility>
#include <vector>

namespace Lanthorn {

class XMLNode;

using TutorialBlendList = std::vector<std::pair<std::wstring, std::wstring>>;

// Appends the element's pairs; an unpaired last value is logged and ignored.
void readTutorialBlendList(const XMLNode& node, TutorialBlendList& out);
// Blends each listed window that exists to its goal with the time factor, not forced.
void blendTutorialWindows(const TutorialBlendList& list, double factor);
// Sets each named window that exists to the goal at once.
void setTutorialWindowsGoal(const std::vector<std::wstring>& windows, const std::wstring& goal);

} // namespace Lanthorn
