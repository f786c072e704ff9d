#pragma once
// Fonts: the process-wide font manager.
//
// Minimal for now: the engine's constructor obtains it and its initialisation asks it to
// create its fonts once the device exists; there are no fonts yet. System and bitmap fonts
// come with the graphics work and replace its insides, not its place.

namespace Lanthorn {

class FontManager {
public:
    // The one font manager, built on first use.
    static FontManager* getInstance()
    {
        static FontManager manager;
        return &manager;
    }

    // Creates the system fonts and then the bitmap fonts on the device. True (nothing to make yet).
    bool createFonts() { return true; }

private:
    FontManager() = default;
};

} // namespace Lanthorn
