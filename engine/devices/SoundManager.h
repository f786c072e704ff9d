#pragma once
// Sound effects: the settings record "SOUNDINITPARAMS" and the sound manager.
//
// `SoundInitParams` holds the two master volumes and the number of voices per sample; the
// engine reads and writes it with the settings file. `SoundManager` is minimal for now: it
// is the process-wide object the engine initialises with those settings and advances once
// per update, and it plays nothing yet. Samples, voices and the mixer come with the sound
// work and replace its insides, not its place.

namespace Lanthorn {

class XMLNode;

// The "SOUNDINITPARAMS" record of the engine's settings.
class SoundInitParams {
public:
    double soundVolume = 1.0;               // master volume of sound effects, 0 to 1
    double musicVolume = 1.0;               // master volume of music, 0 to 1
    unsigned maxSoundBuffersPerSample = 20; // simultaneous plays of one sample

    // Reads "SOUND_VOLUME", "MUSIC_VOLUME" and "MAX_SOUND_BUFFERS_PER_SAMPLE" when present;
    // no clamping. Always true.
    bool read(XMLNode& node);
    // Appends the three keys in that order. Always true.
    bool write(XMLNode& node);
};

// The process-wide sound manager (minimal for now: it keeps its settings and plays nothing).
class SoundManager {
public:
    // The one sound manager, built on first use.
    static SoundManager* getInstance();

    // Keeps the settings; false when they are null or the manager is already initialised.
    bool init(SoundInitParams* params);
    // One step per engine update (drops ended sounds once there are any).
    void update() {}

    bool isInitialised() const { return m_initialised; }
    SoundInitParams* getParams() const { return m_params; }

private:
    SoundManager() = default;

    bool m_initialised = false;
    SoundInitParams* m_params = nullptr;
};

} // namespace Lanthorn
