#pragma once
// Lanthorn::GUIAnimationsGoal: a named window state to blend to.
//
// A goal carries a rectangle, draw options and options, with switches and modes that say which
// of them a blend follows, the blend's speed and an optional overshoot (the window swings past
// the goal and comes back). Windows keep their goals by name ("AN" shown, "AUS" hidden) and
// blend between them (GUIGoalBlend.h). Copies are deep.

#include "engine/gui/GUIDrawOptions.h"
#include "engine/gui/GUIRect.h"
#include "engine/gui/GUIWindowOptions.h"

#include <string>

namespace Lanthorn {

class XMLNode;

class GUIAnimationsGoal {
public:
    GUIRect rect;
    GUIDrawOptions drawOptions;
    GUIWindowOptions options;
    double speed = 1.0;
    bool interpolateRects = true;
    int rectMode = -1;              // GUIRect::MODE_* bits; -1 all
    bool interpolateDrawOptions = true;
    bool interpolateOptions = true;
    int textureModeState = GUIDrawOptions::STATIC;  // state-layer textures
    int textureModeLayers = GUIDrawOptions::STATIC; // background and foreground
    float overshootPercent = 0.0f;  // "UEBERSCHWING_PERC"
    float overshootTime = 0.0f;     // "UEBERSCHWING_TIME"
    float overshootShare = 0.5f;    // "UEBERSCHWING_TIME_VERH", 0..1
    std::wstring name = L"NULL";

    // The record defaults.
    GUIAnimationsGoal() = default;
    // Reads a goal node; each non-null record is the starting value of its part before the
    // node's keys apply (else the record defaults).
    GUIAnimationsGoal(XMLNode& node, const GUIRect* startRect, const GUIDrawOptions* startDrawOptions,
                      const GUIWindowOptions* startOptions);

    const std::wstring& getName() const { return name; }

    // The goal between A (`from`) and B (`to`) at t: name and modes switch above 0.5; each
    // part blends when both goals switch it on, comes whole from the one that does, or from
    // `fallback` when neither does; the state-layer textures follow A's modes against
    // `fixed`; speed and the three switches blend (a switch is on above 0.5).
    static void interpolate(GUIAnimationsGoal& out, const GUIAnimationsGoal& from, const GUIAnimationsGoal& to,
                            const GUIAnimationsGoal& fixed, const GUIAnimationsGoal& fallback, const double& t);

private:
    void readKeys(XMLNode& node);
};

} // namespace Lanthorn
