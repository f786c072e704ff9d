/*
 * Turns the polled keyboard, mouse and controller records into activations of bindings and
 * announces their course by signals. On an engine update the manager calls evaluate on its
 * bindings; evaluate gathers the active triggers in a Summary, compares it with the last record of
 * the history, and begins, continues or ends an activation. The history is thus also the state the
 * next evaluation starts from. Slots run in the middle of this, so a record is brought up to date
 * before its signal is emitted, and the manager expects its list to change during a pass.
 */
#include "engine/devices/InputBindings.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/PerfTimer.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

// [SECTION] Input: triggers
// [SECTION] Input: evaluation
// [SECTION] Inputmanager

namespace Lanthorn {

// [SECTION] Input: triggers

Input::Input(InputStates* states, const PerfTimer* clock)
    : m_states(states), m_clock(clock)
{
}

void Input::addValue(Summary& summary, int kind, double value, std::uint64_t now) const
{
    summary.activeKinds |= kind;
    summary.smallest = std::min(summary.smallest, value);
    summary.largest = std::max(summary.largest, value);
    // The trigger visited last wins: a key (1.0) followed by a controller axis at 0.5 gives last
    // 0.5, smallest 0.5 and largest 1.0.
    summary.last = value;
    summary.tick = now;
    summary.anyTrigger = true;
}

void Input::evaluateKind(Summary& summary, int kind, std::uint64_t now) const
{
    // Only addValue sets the bit again, so an early return below leaves the kind inactive even if
    // it was carried over from the running activation.
    summary.activeKinds &= ~kind;
    if (!m_states)
        return;
    const std::vector<JoystickState>& controllers = m_states->controllers;
    switch (kind) {
    case INPUT_KEYS:
        // Disabling the keys while one is held therefore ends the activation at the next
        // evaluation of the keys, unless another kind is active.
        if (keysDisabled)
            return;
        for (unsigned char key : keys)
            if (m_states->keyboard.isKeyDown(key, false))
                addValue(summary, kind, 1.0, now);
        return;
    case INPUT_MOUSE_BUTTONS:
        for (LanthornMouseButton button : mouseButtons)
            if (m_states->mouse.isButtonDown(button))
                addValue(summary, kind, 1.0, now);
        return;
    case INPUT_MOUSE_AXES:
        for (LanthornAchse axis : mouseAxes) {
            const double value = std::fabs(m_states->mouse.getAxisValue(axis));
            if (value > 0) {
                addValue(summary, kind, value, now);
                summary.analog = true;
            }
        }
        return;
    case INPUT_JOYSTICK_BUTTONS:
        for (const std::pair<int, int>& trigger : joystickButtons)
            if (trigger.first >= 0 && size_t(trigger.first) < controllers.size() &&
                controllers[size_t(trigger.first)].isButtonDown(trigger.second))
                addValue(summary, kind, 1.0, now);
        return;
    case INPUT_JOYSTICK_AXES:
        for (const std::pair<int, LanthornAchse>& trigger : joystickAxes) {
            // The sign is tested before the cast, since a negative index would become a huge
            // size_t.
            if (trigger.first < 0 || size_t(trigger.first) >= controllers.size())
                continue;
            const double travel = std::fabs(controllers[size_t(trigger.first)].getAxisValue(trigger.second));
            if (travel > INPUT_JOYSTICK_DEAD_ZONE) {
                // Rescaled so that the value does not jump at the edge of the dead zone: travel
                // 0.625 gives (0.625 - 0.25) / 0.75 = 0.5, and travel of exactly 0.25 is not
                // active.
                addValue(summary, kind, (travel - INPUT_JOYSTICK_DEAD_ZONE) / (1.0 - INPUT_JOYSTICK_DEAD_ZONE), now);
                summary.analog = true;
            }
        }
        return;
    default:
        return;
    }
}

// [SECTION] Input: evaluation

void Input::evaluate(const int& kinds)
{
    const std::uint64_t now = Platform::tickCountMs();
    Summary summary;
    summary.tick = now;
    // A partial evaluation carries over the kinds it does not look at; without this, checking only
    // the mouse would end an activation begun by a key.
    if (kinds != INPUT_ALL && !history.empty())
        summary.activeKinds = history.back().activeKinds;

    for (int kind : {INPUT_KEYS, INPUT_MOUSE_BUTTONS, INPUT_MOUSE_AXES, INPUT_JOYSTICK_BUTTONS, INPUT_JOYSTICK_AXES})
        if (kinds & kind)
            evaluateKind(summary, kind, now);

    if (isActive()) {
        InputActivation& current = history.back();
        if (summary.activeKinds != 0) {
            // Time is added only by evaluations that continue the activation; the one that begins
            // it and the one that ends it add none.
            if (m_clock)
                current.activeTime += m_clock->getRealDelta();
            current.smallest = std::min(current.smallest, summary.smallest);
            current.largest = std::max(current.largest, summary.largest);
            // An activation can go on through a carried kind alone; last then keeps its value
            // instead of falling to the Summary's 0.
            if (summary.anyTrigger)
                current.last = summary.last;
            current.analog = summary.analog;
            held.emit(*this);
        } else {
            // Cleared before the signal, so that isActive already answers false inside the slots
            // of released.
            current.activeKinds = 0;
            current.endTick = now;
            current.last = 0;
            current.analog = summary.analog;
            released.emit(*this);
        }
    } else if (summary.activeKinds != 0) {
        InputActivation record;
        record.activeKinds = summary.activeKinds;
        record.startKinds = summary.activeKinds;
        record.smallest = summary.smallest;
        record.largest = summary.largest;
        record.last = summary.last;
        record.startTick = summary.tick;
        record.endTick = now;
        record.activeTime = 0;
        record.analog = summary.analog;
        record.owner = this;
        history.push_back(record);
        activated.emit(*this);
    }

    // Trimmed after the signals, so a slot of activated can see 11 records; the oldest is then
    // dropped.
    if (history.size() > INPUT_HISTORY_SIZE)
        history.erase(history.begin(), history.end() - std::ptrdiff_t(INPUT_HISTORY_SIZE));
}

// [SECTION] Inputmanager

Inputmanager* Inputmanager::getInstance()
{
    // The engine first: building it builds this manager through its constructor, so the
    // manager below is always made with the engine in place.
    LanthornEngine* engine = LanthornEngine::getInstance();
    static Inputmanager manager(&engine->onUpdate);
    return &manager;
}

Inputmanager::Inputmanager(signal0* update)
{
    if (update)
        update->connect(this, &Inputmanager::evaluateAll);
}

Inputmanager::~Inputmanager()
{
    std::vector<Input*> bindings;
    // The list is emptied first, so code that runs during a release no longer finds these bindings
    // in it.
    bindings.swap(m_bindings);
    for (Input* binding : bindings)
        binding->release();
}

void Inputmanager::evaluateAll()
{
    if (m_bindings.empty())
        return;
    // A slot may add or remove bindings: evaluate those of the list as it stood.
    const std::vector<Input*> bindings = m_bindings;
    for (Input* binding : bindings) {
        // Compares pointers only, because a binding removed by a slot may already be destroyed.
        if (std::find(m_bindings.begin(), m_bindings.end(), binding) == m_bindings.end())
            continue; // removed by a slot meanwhile
        // Keeps the binding alive if one of its own slots removes it and so gives back the
        // manager's reference while evaluate is still running.
        binding->addRef();
        binding->evaluate(INPUT_ALL);
        binding->release();
    }
}

void Inputmanager::addBinding(Input* binding)
{
    if (!binding || std::find(m_bindings.begin(), m_bindings.end(), binding) != m_bindings.end())
        return;
    binding->addRef();
    m_bindings.push_back(binding);
}

bool Inputmanager::removeBinding(Input* binding)
{
    auto it = std::find(m_bindings.begin(), m_bindings.end(), binding);
    if (it == m_bindings.end())
        return false;
    m_bindings.erase(it);
    binding->release();
    return true;
}

} // namespace Lanthorn
