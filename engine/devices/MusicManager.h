#pragma once
// Music: the process-wide music manager.
//
// Minimal for now: the engine's main loop advances it once per update with the game clock's
// real delta, and it has no tracks to fade or play yet. The players and the fade between
// tracks come with the music work and replace its insides, not its place.

namespace Lanthorn {

class MusicManager {
public:
    // The one music manager, built on first use.
    static MusicManager* getInstance()
    {
        static MusicManager manager;
        return &manager;
    }

    // One step of the fades, `dt` seconds of real time after the previous one.
    void update(double dt) {}

private:
    MusicManager() = default;
};

} // namespace Lanthorn
