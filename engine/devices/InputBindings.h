#pragma once
// Input bindings: actions bound to keys, mouse buttons and axes, and controller buttons and axes.
//
// An `Input` names a set of triggers and is evaluated once per update: it knows whether any
// of its triggers is active, keeps the last ten activations with their values and times, and
// signals when an activation begins (`activated`), goes on (`held`) and ends (`released`).
// The `Inputmanager` holds the bindings and evaluates them all on every update of the engine.
// The game reads its keys and buttons from the input records directly and binds nothing, so
// in the game the manager's list stays empty.
//
// [SECTION] Input
// [SECTION] Inputmanager

#include "engine/core/NamedObject.h"
#include "engine/core/Signals.h"
#include "engine/devices/InputStates.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Lanthorn {

class PerfTimer;

// [SECTION] Input

// Bits of the kinds of triggers of a binding.
enum InputKind : int {
    INPUT_KEYS = 1,
    INPUT_MOUSE_BUTTONS = 2,
    INPUT_MOUSE_AXES = 4,
    INPUT_JOYSTICK_BUTTONS = 8,
    INPUT_JOYSTICK_AXES = 16,
    INPUT_ALL = 31,
};

// A controller axis counts as active beyond this share of its travel; its value then runs
// from 0 at the dead zone to 1 at full travel.
constexpr double INPUT_JOYSTICK_DEAD_ZONE = 0.25;

// The most activations a binding remembers.
constexpr size_t INPUT_HISTORY_SIZE = 10;

class Input;

// One activation of a binding: from the first active trigger until none is active.
struct InputActivation {
    int activeKinds = 0;      // the kinds active when it began; 0 once it ended
    int startKinds = 0;       // the kinds active when it began
    double smallest = 1.0;    // the smallest value of its triggers
    double largest = 0.0;     // the largest value
    double last = 0.0;        // the last value (0 once it ended)
    std::uint64_t startTick = 0; // tick count when it began
    std::uint64_t endTick = 0;   // tick count when it ended
    double activeTime = 0.0;  // seconds of real time it was held
    bool analog = false;      // the last evaluation found an active analog trigger
    Input* owner = nullptr;   // the binding
};

// One binding (see the file comment). It reads the keyboard, mouse and controller records of
// an input-state block and the real delta of a game clock. Named and reference-counted: the
// manager holds one reference to each of its bindings.
class Input : public NamedObject {
public:
    // Key codes (DirectInput).
    std::vector<unsigned char> keys;
    // Keys are not evaluated while set.
    bool keysDisabled = false;
    std::vector<LanthornMouseButton> mouseButtons;
    // Mouse axes and directions; an axis is active while it moves.
    std::vector<LanthornAchse> mouseAxes;
    // (controller index, button) pairs.
    std::vector<std::pair<int, int>> joystickButtons;
    // (controller index, axis) pairs.
    std::vector<std::pair<int, LanthornAchse>> joystickAxes;

    // An activation began; it is the last record of `history`.
    signal1<Input&> activated;
    // The activation goes on (every further evaluation while a trigger is active).
    signal1<Input&> held;
    // The activation ended.
    signal1<Input&> released;

    // The last activations, oldest first.
    std::vector<InputActivation> history;

    // A binding without triggers that reads `states` and the real delta of `clock` (no clock:
    // the active time does not grow). The engine's bindings use the input devices' block and
    // the engine's game clock.
    Input(InputStates* states, const PerfTimer* clock);
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Evaluates the triggers of the kinds in `kinds` (bits of InputKind); the other kinds keep
    // the state of the current activation. Begins, continues or ends an activation and emits
    // the signal that says which.
    void evaluate(const int& kinds);

    // Whether the last activation is going on.
    bool isActive() const { return !history.empty() && history.back().activeKinds != 0; }

private:
    // What one evaluation found.
    struct Summary {
        int activeKinds = 0;
        double smallest = 1.0;
        double largest = 0.0;
        double last = 0.0;
        std::uint64_t tick = 0;
        bool analog = false;
        bool anyTrigger = false;
    };
    void addValue(Summary& summary, int kind, double value, std::uint64_t now) const;
    void evaluateKind(Summary& summary, int kind, std::uint64_t now) const;

    InputStates* m_states;
    const PerfTimer* m_clock;
};

// [SECTION] Inputmanager

// The bindings of the process, evaluated with all their kinds on every update of the engine
// (the manager listens to the engine's update signal). Built by the engine at start; nothing
// in the game binds anything, so its list stays empty there.
class Inputmanager : public has_slots {
public:
    // The one manager, built on first use (by the engine's constructor) and connected to the
    // engine's update.
    static Inputmanager* getInstance();

    // A manager that evaluates its bindings whenever `update` is emitted (none: only when
    // evaluateAll is called). The program uses getInstance; tests build their own.
    explicit Inputmanager(signal0* update);
    // Releases every binding.
    ~Inputmanager() override;
    Inputmanager(const Inputmanager&) = delete;
    Inputmanager& operator=(const Inputmanager&) = delete;

    // Evaluates every binding with all kinds, in list order.
    void evaluateAll();
    // Adds a binding; the manager takes a reference of its own. Adding one twice does nothing.
    void addBinding(Input* binding);
    // Removes a binding and gives its reference back; false when it is not in the list.
    bool removeBinding(Input* binding);
    // The bindings, in the order they are evaluated.
    const std::vector<Input*>& getBindings() const { return m_bindings; }

private:
    std::vector<Input*> m_bindings; // one reference each
};

} // namespace Lanthorn
