#pragma once
// The program's audio output: one SDL audio device fed by our own mixer (Mixer.h).
//
// `AudioDevice` is the process-wide output. The sound manager opens it at start-up; when no
// real device opens (no sound card, no sound server) it falls back to SDL's "dummy" driver
// (the sound manager logs that), so the game runs on silently. The mixer exists whether or not the device
// is open, so voices can be made at any time and tests can mix without any device.
//
// How the parts of the engine use it:
// - Sound effects (SoundManager) turn each WAVE file into an `AudioClip`, make one voice per
//   overlapping play (`createVoice`), and drive it with play / stop / setVolume / isPlaying.
// - Music (one player per music file) makes a streaming voice:
//       Mixer& mixer = AudioDevice::getInstance().getMixer();
//       id = mixer.createStreamVoice(
//           [this](float* out, unsigned frames) { return decodeInto(out, frames); },
//           channels, sampleRate);                     // the Ogg file's own format
//   run = mixer.play(id, false); pause = mixer.pause(id); stop = mixer.stop(id);
//   volume = mixer.setVolume(id, hundredthsOfDb) (the engine's volume law, clamped to
//   [-10000, 0]); finished = mixer.hasEnded(id) (the callback returned fewer frames than
//   asked). The callback runs on the audio thread with the mixer locked: it only decodes
//   (e.g. stb_vorbis_get_samples_float_interleaved) and must not call the mixer or log.
//   While the voice is paused or stopped its callback is not running and is not called, so
//   the player may seek its decoder to the start for a rewind from the main thread; after
//   `destroyVoice` returns the callback is never called again, so destroy the voice before
//   closing the decoder. Call `AudioDevice::getInstance()` in the owner's constructor so
//   the device outlives it at program exit.
//
// Tests: `SDL_AUDIODRIVER=disk` with `SDL_DISKAUDIOFILE=<path>` and `SDL_DISKAUDIODELAY=0`
// writes the exact output (float32 stereo at `getSampleRate`) to a file; or call
// `getMixer().mixInto(...)` directly with the device closed.

#include "platform/Mixer.h"

#include <string>

namespace Platform {

// The one audio output of the process: an SDL audio device whose callback runs the mixer.
class AudioDevice {
public:
    // The process-wide device (closed until `open`).
    static AudioDevice& getInstance();

    // Opens the default output as float32 stereo (48 kHz asked; the rate the device gives
    // is passed to the mixer). When that fails, keeps the reason (`getOpenError`) and opens
    // SDL's "dummy" driver instead; the caller logs it. False only when not even that
    // opens. Does nothing and returns true when already open.
    bool open();
    // Stops the callback and closes the device; the mixer and its voices stay.
    void close();

    // True while a device (real or dummy) is open.
    bool isOpen() const { return m_deviceId != 0; }
    // True when the device is SDL's dummy driver after a failed open (nothing is heard).
    bool isSilentFallback() const { return m_silentFallback; }
    // The SDL driver in use ("pulseaudio", "alsa", "disk", "dummy"...), empty when closed.
    const std::string& getDriverName() const { return m_driverName; }
    // Why the real device did not open (empty when it did).
    const std::string& getOpenError() const { return m_openError; }
    // The output rate in frames per second.
    unsigned getSampleRate() const { return m_mixer.getOutputRate(); }

    // The mixer that feeds the device.
    Mixer& getMixer() { return m_mixer; }

private:
    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool openWithCurrentDriver(std::string& error);
    void quitAudio();

    Mixer m_mixer;
    std::uint32_t m_deviceId = 0;
    bool m_silentFallback = false;
    bool m_subsystemStarted = false; // started through SDL_InitSubSystem (else SDL_AudioInit)
    bool m_audioStarted = false;
    std::string m_driverName;
    std::string m_openError;
};

} // namespace Platform
