#pragma once
// The engine's registry of named splines and its developer-console commands.
//
// The engine creates one SplineManager and deletes it at shutdown. Owners that want a spline
// to be found by name (and reloaded from the console while editing its data) register it
// here; the manager holds one reference to each. The command "SPL_reload Name" reads a
// registered spline's definition again, so a changed data file shows without a restart.

#include "engine/core/ConsoleCommand.h"

#include <string>
#include <vector>

namespace Lanthorn {

class Spline;

// A registry of named splines, with the console command "SPL_reload" and its completion.
class SplineManager : public ConsoleCommandReceiver {
public:
    // An empty registry; registers "SPL_reload" (at least one argument).
    SplineManager();
    // Releases every registered spline.
    ~SplineManager() override;

    // Registers a spline (null is ignored); the manager takes one reference of its own.
    void addSpline(Spline* spline);
    // The first registered spline whose name equals `name` exactly (case-sensitive), or null.
    Spline* getSpline(const std::wstring& name) const;
    // The registered splines, in registration order.
    const std::vector<Spline*>& getSplines() const { return splines; }

    // "SPL_reload Name": reloads the spline of that name (as typed) and answers
    // "Spline reloaded!"; a name that is not registered leaves the answer empty.
    void handleCommand(ConsoleCommand& command, TypedConsoleCommand& typed) override;
    // For "SPL_reload": the names of the registered splines that begin with the typed
    // argument (case-sensitive).
    void completeArguments(const TypedConsoleCommand& typed, std::vector<std::wstring>& proposals) override;

private:
    std::vector<Spline*> splines;
};

} // namespace Lanthorn
