#pragma once
// The GUI system: every window and widget of the interface, found by name.
//
// Minimal for now: the engine's constructor obtains it and keeps the pointer; there are no
// windows yet. Windows, widgets and menus come with the GUI work and replace its insides,
// not its place.

namespace Lanthorn {

class GUISystem {
public:
    // The one GUI system, built on first use.
    static GUISystem* getInstance()
    {
        static GUISystem system;
        return &system;
    }

private:
    GUISystem() = default;
};

} // namespace Lanthorn
