#pragma once
// Sound effects: the settings record "SOUNDINITPARAMS", the sound manager, its samples and
// the sounds it hands out.
//
// The game plays short effects by name ("MOVE", "ERROR_MOVE", "KLICK"...). At load time the
// sound manager reads the sound list "data\Sounds\sounds.snd": every SOUND element becomes a
// `SoundSample`, one WAVE file with a fixed number of voice slots (MAX_SOUND_BUFFERS_PER_SAMPLE),
// so one sample can sound that many times at once. Loading only checks the file (a broken or
// missing one is logged then, and its sample never plays); the file is decoded into a mixer
// clip on the sample's first play and its voices are made as plays need them. Decoded clips
// stay for later plays until they pass DECODED_SOUND_BUDGET together; then the clips played
// longest ago that no sound holds are freed (and decoded again when played again). Several
// elements of one name are variants, one chosen at random per play. `play` returns a shared
// handle to a `PlayingSound` that the caller starts with a volume and a loop flag; the
// manager's per-update step mutes playing sounds while the application is inactive and drops
// those that ended. The voices live in the platform mixer (platform/AudioDevice.h).
//
// [SECTION] SoundInitParams
// [SECTION] SoundSample
// [SECTION] PlayingSound
// [SECTION] SoundManager

#include "engine/core/Signals.h"
#include "platform/Mixer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Lanthorn {

class XMLNode;

// [SECTION] SoundInitParams

// The "SOUNDINITPARAMS" record of the engine's settings: the two master volumes and the
// number of voices per sample. The engine reads and writes it with the settings file; the
// user settings change the volumes through the sound manager.
class SoundInitParams {
public:
    double soundVolume = 1.0;               // master volume of sound effects, 0 to 1
    double musicVolume = 1.0;               // master volume of music, 0 to 1
    unsigned maxSoundBuffersPerSample = 20; // simultaneous plays of one sample

    // Reads "SOUND_VOLUME", "MUSIC_VOLUME" and "MAX_SOUND_BUFFERS_PER_SAMPLE" when present;
    // no clamping, but a volume that is no finite number is refused with a log line and the
    // old one stays. Always true.
    bool read(XMLNode& node);
    // Appends the three keys in that order. Always true.
    bool write(XMLNode& node);
};

// The volume law of sound and music: a volume from 0 to 1 in hundredths of a decibel,
// 1000 * log2(1/1024 + (1 - 1/1024) * v) clamped to [-10000, 0] and truncated (1 gives 0,
// 0.5 gives -998, 0 gives -10000).
long volumeToHundredthsDb(double volume);

// [SECTION] SoundSample

// One entry of the sound list: a WAVE file and a fixed set of voice slots ("buffers") on it,
// each either free or held by exactly one `PlayingSound`. Made by the sound manager's
// `loadSounds`, which checks the file; a sample whose file failed that check never plays. The
// clip is decoded on the first play (`prepare`) and a slot's voice is made when it is first
// taken.
class SoundSample {
public:
    using VoiceId = Platform::Mixer::VoiceId;

    // Makes `count` voice slots and fills them through the sound manager's createBuffers;
    // when that succeeds the sample is loaded and every slot is free.
    SoundSample(const std::wstring& name, const std::wstring& fileName, unsigned count);
    // Removes every voice from the mixer.
    ~SoundSample();
    SoundSample(const SoundSample&) = delete;
    SoundSample& operator=(const SoundSample&) = delete;

    // Decodes the file into the clip unless it is decoded already, and marks the sample as the
    // one played last. False (logged once, and the sample is no longer loaded) when it is not
    // loaded or the file no longer decodes.
    bool prepare();
    // Frees the decoded clip and the voices made on it, when no sound holds one of them (false
    // otherwise, and for a sample not decoded). The next play decodes the file again.
    bool releaseDecoded();
    // Whether the clip is decoded, and its bytes of samples (0 when not).
    bool isDecoded() const { return m_clip != nullptr; }
    std::size_t getDecodedBytes() const;
    // The decoded clip (null until the first play).
    const std::shared_ptr<const Platform::AudioClip>& getClip() const { return m_clip; }
    // The manager's count of prepared plays when this sample was last prepared.
    std::uint64_t getLastPlay() const { return m_lastPlay; }

    // The first free slot, now marked taken, with its voice (made now when the slot has none
    // yet, after decoding the clip when needed); NO_VOICE when no slot is free or the file
    // does not decode.
    VoiceId takeFreeBuffer();
    // True when a slot is free.
    bool hasFreeBuffer() const;
    // Marks a voice taken by takeFreeBuffer free again.
    void releaseBuffer(VoiceId buffer);

    const std::wstring& getName() const { return m_name; }
    const std::wstring& getFileName() const { return m_fileName; }
    unsigned getBufferCount() const { return m_bufferCount; }
    bool isLoaded() const { return m_loaded; }
    // A token that lives exactly as long as the sample, so sounds can tell it is gone.
    std::weak_ptr<void> lifeToken() const { return m_alive; }

private:
    std::wstring m_name;
    std::wstring m_fileName;
    unsigned m_bufferCount = 0;
    std::vector<VoiceId> m_buffers;  // NO_VOICE until the slot is first taken
    std::vector<bool> m_free;
    bool m_loaded = false;
    std::shared_ptr<const Platform::AudioClip> m_clip;
    std::uint64_t m_lastPlay = 0;
    std::shared_ptr<char> m_alive = std::make_shared<char>(0);
};

// [SECTION] PlayingSound

// One play of a sample, handed out by `SoundManager::play` as a shared handle: it holds one
// voice of the sample from construction until it is destroyed. The caller starts it, may
// stop it, and lets it end (non-looping) or calls `setFinished`; the manager's update then
// drops it and emits `removed`.
class PlayingSound {
public:
    using VoiceId = Platform::Mixer::VoiceId;

    // Takes a free voice of the sample when it is loaded; without one the sound is finished
    // at once.
    explicit PlayingSound(SoundSample* sample);
    // Stops the voice, puts it back to the start and frees it in the sample.
    ~PlayingSound();
    PlayingSound(const PlayingSound&) = delete;
    PlayingSound& operator=(const PlayingSound&) = delete;

    // Starts the sound at `volume` (0 to 1) times the sound master volume, through the volume
    // law; `loop` repeats it until stopped. Nothing without a voice.
    void play(double volume, bool loop);
    // Halts the voice and puts it back to the start; the sound stays in the manager's list.
    void stop();
    // Marks the sound finished; the next update drops it.
    void setFinished() { m_finished = true; }

    bool isFinished() const { return m_finished; }
    bool isStarted() const { return m_started; }
    bool isLooping() const { return m_looping; }
    bool isMuted() const { return m_muted; }
    // The voice held (NO_VOICE when none was free).
    VoiceId getBuffer() const { return m_buffer; }
    SoundSample* getSample() const { return m_sample; }
    // The voice's volume in hundredths of a decibel (-10000 without a voice).
    long getVolume() const;

    signal0 removed; // the manager's update dropped the sound
    signal0 ended;   // a started, non-looping sound was found no longer playing

private:
    friend class SoundManager;

    VoiceId m_buffer = Platform::Mixer::NO_VOICE;
    SoundSample* m_sample = nullptr;
    std::weak_ptr<void> m_sampleAlive;
    bool m_finished = false;
    bool m_started = false;
    bool m_looping = false;
    bool m_muted = false;
    long m_savedVolume = 0;
};

// [SECTION] SoundManager

// The process-wide sound manager (see the file comment). The engine initialises it with its
// settings record and updates it once per update step; the game loads the sound list and
// plays sounds by name; the music manager reads the music master volume here.
class SoundManager {
public:
    // The most voices one sample may have, whatever the settings say.
    static constexpr unsigned MAX_BUFFERS_PER_SAMPLE = 256;
    // The bytes of decoded clips kept for later plays; beyond them the clips played longest
    // ago that no sound holds are freed.
    static constexpr std::size_t DECODED_SOUND_BUDGET = std::size_t(2) << 20;

    // The one sound manager, built on first use.
    static SoundManager* getInstance();

    // Keeps the settings and opens the audio output (SDL's silent dummy driver when no
    // device opens, logged). False when `params` is null, the manager is already
    // initialised (nothing changes) or no output opens at all.
    bool init(SoundInitParams* params);
    // Makes one sample for every child "SOUND" of the sound list's root that has "NAME" and
    // "FILENAME", in file order (children lacking either are skipped). Only when initialised.
    void loadSounds(XMLNode& root);
    // A new sound of that name, ready to start; several samples of one name are variants,
    // one chosen with the C library generator (only that one is tried). Empty when not
    // initialised, the name is unknown, or the chosen sample has no free voice.
    std::shared_ptr<PlayingSound> play(const std::wstring& name);

    // Store the master volumes, clamped to [0, 1] (nothing without settings); a volume that is
    // no finite number (NaN, an infinity) is refused and the old one stays. Sounds already
    // playing keep their volume.
    void setSoundVolume(double volume);
    void setMusicVolume(double volume);
    // The master volumes; 0 without settings.
    double getSoundVolume() const;
    double getMusicVolume() const;

    // Once per engine update: mutes every playing sound while the engine is inactive and
    // restores it when active again; finishes started non-looping sounds that stopped
    // (emitting `ended`); drops finished sounds (emitting `removed`).
    void update();

    // Forgets every sound and sample, closes the audio output and clears the initialised
    // state. Run by the destructor; tests use it to start again.
    void shutdown();

    // Checks that the WAVE file opens and holds sound data, and fills `buffers` with `count`
    // empty voice slots (their voices are made on play). False when not initialised or the
    // file does not load (logged); true for count 0.
    bool createBuffers(unsigned count, std::vector<Platform::Mixer::VoiceId>& buffers,
                       const std::wstring& fileName);
    // The WAVE file decoded into a mixer clip; null (logged) when it does not load or holds no
    // sound data.
    std::shared_ptr<const Platform::AudioClip> decodeSound(const std::wstring& fileName);
    // Called by a sample that was just prepared: counts the play and, when the decoded clips
    // pass DECODED_SOUND_BUDGET, frees those played longest ago that no sound holds (never
    // `sample`'s). Returns the play's number.
    std::uint64_t notePrepared(SoundSample* sample);
    // The bytes of every decoded clip.
    std::size_t getDecodedBytes() const;

    bool isInitialised() const { return m_initialised; }
    SoundInitParams* getParams() const { return m_params; }
    // The samples of one name in file order (null when none).
    const std::vector<SoundSample*>* getSamples(const std::wstring& name) const;
    // Every sample, in file order.
    const std::vector<std::unique_ptr<SoundSample>>& getAllSamples() const { return m_samples; }
    // The sounds handed out and not yet dropped.
    const std::vector<std::shared_ptr<PlayingSound>>& getPlaying() const { return m_playing; }

private:
    SoundManager();
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    bool m_initialised = false;
    SoundInitParams* m_params = nullptr;
    std::vector<std::unique_ptr<SoundSample>> m_samples;
    std::unordered_map<std::wstring, std::vector<SoundSample*>> m_samplesByName;
    std::vector<std::shared_ptr<PlayingSound>> m_playing;
    std::uint64_t m_playCount = 0;
};

} // namespace Lanthorn
