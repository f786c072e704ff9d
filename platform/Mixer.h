#pragma once
// The software mixer behind every sound the program makes.
//
// `AudioClip` is one sound's PCM data, converted once to float frames; `Mixer` keeps the
// voices that play clips or pull frames from a stream, and adds them into a stereo float
// buffer at the output rate. The audio device (AudioDevice.h) calls `mixInto` from SDL's
// audio thread; tests call it directly, without any device, to check the mix exactly.
//
// [SECTION] AudioClip
// [SECTION] Mixer

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {

// [SECTION] AudioClip

// One sound's samples, ready to mix: interleaved float frames (-1 to 1) with one or two
// channels at the clip's own rate. Clips are shared, read-only, by every voice that plays
// them; the sound effects make one per WAVE file.
struct AudioClip {
    unsigned channels = 0;    // 1 (mono) or 2 (stereo)
    unsigned sampleRate = 0;  // frames per second
    std::vector<float> samples; // frames * channels values

    // The number of whole frames in the clip.
    std::size_t frames() const { return channels ? samples.size() / channels : 0; }

    // Converts PCM bytes (8-bit unsigned or 16-bit signed little-endian, 1 or 2 channels,
    // any positive rate) into a clip. A trailing partial frame is dropped. Null for a format
    // the mixer cannot play.
    static std::shared_ptr<AudioClip> fromPcm(const void* data, std::size_t bytes,
                                              unsigned channels, unsigned sampleRate,
                                              unsigned bitsPerSample);
};

// [SECTION] Mixer

// Voices and their mix. A voice plays one clip (once or looping) or pulls frames from a
// stream callback; each has a volume in hundredths of a decibel (0 = full, -10000 = silent,
// as the engine's volume law gives), a play position and a playing flag. Every function is
// safe to call from any thread: the voices sit behind one mutex that `mixInto` holds while
// it mixes. Ids are never reused while the mixer lives, so a stale id is simply ignored.
class Mixer {
public:
    using VoiceId = std::uint32_t;
    static constexpr VoiceId NO_VOICE = 0;

    // Fills `out` with up to `frames` interleaved float frames of the stream's own channel
    // count and rate, and returns how many it wrote; fewer than asked means the stream has
    // ended (the voice then stops by itself and reports `hasEnded`). Runs on the audio
    // thread with the mixer locked: it must not call the mixer, log or block.
    using StreamCallback = std::function<unsigned(float* out, unsigned frames)>;

    // A mixer for the output rate (frames per second, stereo output).
    explicit Mixer(unsigned outputRate = 48000);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // The output rate; the device sets it to the rate it really opened.
    void setOutputRate(unsigned rate);
    unsigned getOutputRate() const;

    // A new, stopped voice on the clip at position 0 and volume 0 (full). NO_VOICE when the
    // clip is null or empty.
    VoiceId createVoice(std::shared_ptr<const AudioClip> clip);
    // A new, stopped voice that pulls frames from the callback (1 or 2 channels at
    // `sampleRate`). NO_VOICE for a bad format or an empty callback.
    VoiceId createStreamVoice(StreamCallback callback, unsigned channels, unsigned sampleRate);
    // Removes the voice. Once this returns, a stream's callback is not running and is never
    // called again.
    void destroyVoice(VoiceId id);

    // Starts the voice, or resumes it, from its present position; `loop` makes a clip wrap
    // to its start at the end (streams ignore it). A clip voice at its end starts over.
    void play(VoiceId id, bool loop);
    // Halts the voice and keeps its position (a later play resumes there).
    void pause(VoiceId id);
    // Halts the voice and puts its position back to the start.
    void stop(VoiceId id);

    // Volume in hundredths of a decibel, clamped to [-10000, 0]; -10000 is silence.
    void setVolume(VoiceId id, long hundredthsDb);
    long getVolume(VoiceId id) const;
    // Play position of a clip voice in frames of the clip (0 for streams); set clamps it to
    // the clip's length.
    void setPosition(VoiceId id, std::size_t frame);
    std::size_t getPosition(VoiceId id) const;

    // True while the voice is playing (not halted, not at its end).
    bool isPlaying(VoiceId id) const;
    // True when the voice stopped by itself: a clip played to its end without looping, or a
    // stream ran out of frames. Cleared by play and stop.
    bool hasEnded(VoiceId id) const;
    // Number of voices that exist / that are playing.
    std::size_t voiceCount() const;
    std::size_t playingCount() const;

    // Overwrites `out` with `frames` interleaved stereo float frames: the sum of every
    // playing voice at its volume, clamped to [-1, 1]. The audio device calls it; tests call
    // it directly.
    void mixInto(float* out, std::size_t frames);

    // The linear gain of a volume in hundredths of a decibel: 10^(v / 2000), 0 at -10000.
    static float gainOf(long hundredthsDb);

private:
    struct Voice;
    Voice* find(VoiceId id);
    const Voice* find(VoiceId id) const;
    VoiceId addVoice(Voice&& voice);
    void mixVoice(Voice& voice, float* out, std::size_t frames);
    bool streamFrameAt(Voice& voice, std::uint64_t frame, const float*& frameOut);

    mutable std::mutex m_mutex;
    unsigned m_outputRate;
    std::vector<std::unique_ptr<Voice>> m_voices;
    VoiceId m_nextId = 1;
};

} // namespace Platform
