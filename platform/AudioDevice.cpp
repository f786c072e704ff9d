/*
 * Connects SDL's audio callback to the mixer held by the singleton. `open` starts SDL audio and
 * leaves the device itself to `openWithCurrentDriver`, first with the normal driver and then, if
 * that fails, with the dummy one. Two flags record how audio was started, and `quitAudio` reads
 * them to undo exactly that start.
 */
#include "platform/AudioDevice.h"

#include <SDL.h>

namespace Platform {

namespace {

constexpr int REQUESTED_RATE = 48000;
constexpr Uint16 CALLBACK_FRAMES = 1024;

// SDL's audio thread: the mixer writes the whole buffer (float32 stereo).
void SDLCALL audioCallback(void* userdata, Uint8* stream, int length)
{
    auto* mixer = static_cast<Mixer*>(userdata);
    // SDL gives the length in bytes and a stereo float frame takes 8, so 8192 bytes are 1024
    // frames.
    mixer->mixInto(reinterpret_cast<float*>(stream),
                   std::size_t(length) / (2 * sizeof(float)));
}

} // namespace

AudioDevice& AudioDevice::getInstance()
{
    static AudioDevice device;
    return device;
}

AudioDevice::~AudioDevice()
{
    close();
}

bool AudioDevice::openWithCurrentDriver(std::string& error)
{
    SDL_AudioSpec wanted{};
    wanted.freq = REQUESTED_RATE;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = CALLBACK_FRAMES;
    wanted.callback = audioCallback;
    wanted.userdata = &m_mixer;
    SDL_AudioSpec obtained{};
    // Only the frequency may differ from the request; SDL converts format and channels itself, so
    // the callback can rely on float32 stereo.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                                                     SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) {
        error = SDL_GetError();
        return false;
    }
    m_deviceId = id;
    m_mixer.setOutputRate(unsigned(obtained.freq > 0 ? obtained.freq : REQUESTED_RATE));
    const char* driver = SDL_GetCurrentAudioDriver();
    m_driverName = driver ? driver : "";
    // SDL opens a device paused. Starting it last means the first callback already finds the
    // mixer's output rate set.
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void AudioDevice::quitAudio()
{
    // SDL_InitSubSystem is paired with SDL_QuitSubSystem, and SDL_AudioInit with SDL_AudioQuit.
    // Clearing both flags afterwards makes a second call do nothing.
    if (m_subsystemStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    else if (m_audioStarted)
        SDL_AudioQuit();
    m_subsystemStarted = false;
    m_audioStarted = false;
}

bool AudioDevice::open()
{
    if (m_deviceId)
        return true;
    m_openError.clear();
    m_silentFallback = false;

    std::string error;
    bool opened = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        m_subsystemStarted = true;
        m_audioStarted = true;
        opened = openWithCurrentDriver(error);
    } else {
        error = SDL_GetError();
    }
    if (opened)
        return true;

    // No real output: go on silently through the dummy driver.
    m_openError = error.empty() ? "unknown error" : error;
    // Undo the first start before SDL_AudioInit brings up another driver.
    quitAudio();
    if (SDL_AudioInit("dummy") != 0) {
        m_openError += "; dummy driver: ";
        m_openError += SDL_GetError();
        return false;
    }
    m_audioStarted = true;
    if (!openWithCurrentDriver(error)) {
        m_openError += "; dummy driver: " + error;
        quitAudio();
        return false;
    }
    m_silentFallback = true;
    return true;
}

void AudioDevice::close()
{
    if (m_deviceId) {
        // After SDL_Quit every device is closed already; closing again is harmless.
        if (SDL_WasInit(SDL_INIT_AUDIO) || m_audioStarted)
            SDL_CloseAudioDevice(m_deviceId);
        m_deviceId = 0;
    }
    quitAudio();
    m_driverName.clear();
    m_silentFallback = false;
}

} // namespace Platform
