#include "engine/core/VideoPlayer.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/LatencyLog.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/devices/AppWindow.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/FileSystem.h"
#include "platform/MessageQueue.h"
#include "platform/VideoFile.h"
#include "platform/VideoScreen.h"

#include <algorithm>
#include <cstdint>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace Lanthorn {

namespace {

constexpr int LOG_IMPORTANCE = 500;

// Sound decoded ahead of the mixer: a quarter of a second is enough to ride over a slow
// picture, and little enough to stay in step with the pictures.
constexpr double SOUND_AHEAD_SECONDS = 0.25;

// The longest the loop sleeps while waiting for the next picture.
constexpr int LONGEST_WAIT_MS = 10;

// The sound between the decoder (main thread) and the mixer (audio thread).
struct SoundQueue {
    std::mutex mutex;
    std::deque<float> samples; // interleaved stereo
    bool finished = false;     // the decoder has no more to give

    // The mixer's stream callback: waiting samples, then silence while the decoder is
    // behind; fewer frames than asked only once everything has been played.
    unsigned pull(float* out, unsigned frames)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const unsigned available = unsigned(std::min<std::size_t>(frames, samples.size() / 2u));
        std::copy(samples.begin(), samples.begin() + std::ptrdiff_t(available) * 2, out);
        samples.erase(samples.begin(), samples.begin() + std::ptrdiff_t(available) * 2);
        if (finished)
            return available;
        std::fill(out + available * 2u, out + frames * 2u, 0.0f);
        return frames;
    }

    void push(const std::vector<float>& more, bool last)
    {
        std::lock_guard<std::mutex> lock(mutex);
        samples.insert(samples.end(), more.begin(), more.end());
        finished = last;
    }

    std::size_t waitingFrames()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return samples.size() / 2u;
    }
};

void logSkipped(const std::wstring& fileName, const std::string& reason)
{
    logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE,
               L"The video \"" + fileName + L"\" is skipped: " + fromUtf8(reason));
}

} // namespace

VideoPlayer::VideoPlayer(const std::wstring& fileName)
    : m_engine(LanthornEngine::getInstance()), m_fileName(fileName)
{
}

std::pair<bool, HRESULT> VideoPlayer::play()
{
    Platform::AudioDevice& audioDevice = Platform::AudioDevice::getInstance();
    const unsigned audioRate = audioDevice.open() ? audioDevice.getSampleRate() : 0;
    Platform::VideoFile video;
    std::string error;
    if (!video.open(Platform::toOsPath(m_fileName), audioRate, error)) {
        logSkipped(m_fileName, error);
        return {false, E_FAIL};
    }
    AppWindow* window = m_engine ? m_engine->getWindow() : nullptr;
    if (!window || !window->getHWND()) {
        logSkipped(m_fileName, "there is no window to show it in");
        return {false, E_FAIL};
    }
    Platform::VideoScreen screen;
    if (!screen.open(window->getHWND(), error)) {
        logSkipped(m_fileName, error);
        return {false, E_FAIL};
    }
    // Everything slow happens while the window is still hidden: the first picture is decoded
    // and drawn once (the driver builds its shaders at the first drawing), so the window
    // opens on the video's first picture instead of a black wait.
    Platform::VideoFile::Picture picture;
    bool havePicture = video.nextPicture(picture);
    if (havePicture)
        screen.show(picture.rgba.data(), picture.width, picture.height);
    if (!window->show()) {
        logSkipped(m_fileName, "there is no window to show it in");
        return {false, E_FAIL};
    }
    LatencyLog::noteStep(L"intro ready: decoder, sound and its first picture drawn");

    // The sound starts with the first picture and runs on the audio thread from then on.
    auto sound = std::make_shared<SoundQueue>();
    Platform::Mixer& mixer = audioDevice.getMixer();
    Platform::Mixer::VoiceId voice = Platform::Mixer::NO_VOICE;
    const std::size_t soundAhead = std::size_t(SOUND_AHEAD_SECONDS * audioRate);
    if (video.hasAudio()) {
        voice = mixer.createStreamVoice([sound](float* out, unsigned frames) { return sound->pull(out, frames); }, 2,
                                        audioRate);
    }

    Platform::showCursor(false);
    bool quitRequested = false;
    m_playing = true;
    const std::uint64_t start = Platform::tickCountMs();
    if (voice != Platform::Mixer::NO_VOICE)
        mixer.play(voice, false);
    std::vector<float> decoded;
    std::uint64_t soundDeadline = 0;
    bool firstShown = false;

    while (m_playing) {
        // Messages first: Escape ends the video, a close request the program.
        MSG message;
        while (m_playing && Platform::peekMessage(message, PM_REMOVE)) {
            if (message.message == WM_QUIT || message.message == WM_CLOSE ||
                (message.message == WM_SYSCOMMAND && (message.wParam & 0xFFF0) == SC_CLOSE)) {
                if (m_engine)
                    m_engine->quit(0);
                quitRequested = true;
                m_playing = false;
                break;
            }
            if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE)
                m_playing = false;
            Platform::translateMessage(message);
            Platform::dispatchMessage(message);
        }
        if (!m_playing)
            break;

        // Sound ahead of the mixer.
        if (voice != Platform::Mixer::NO_VOICE && sound->waitingFrames() < soundAhead) {
            video.bufferAudio(soundAhead);
            decoded.clear();
            const bool last = video.atEnd();
            video.takeAudio(decoded, last ? SIZE_MAX : soundAhead);
            sound->push(decoded, last);
        }

        // The picture whose time has come.
        const double now = double(Platform::tickCountMs() - start) / 1000.0;
        if (havePicture && picture.time <= now) {
            screen.show(picture.rgba.data(), picture.width, picture.height);
            if (!firstShown) {
                firstShown = true;
                LatencyLog::noteStep(L"intro's first picture shown");
            }
            havePicture = video.nextPicture(picture);
            continue;
        }
        if (!havePicture) {
            // The last picture is out: wait for the sound to end, but never much longer than
            // it can last.
            if (soundDeadline == 0)
                soundDeadline = Platform::tickCountMs() + 1000 + 1000 * sound->waitingFrames() / std::max(1u, audioRate);
            const bool soundLeft = voice != Platform::Mixer::NO_VOICE && mixer.isPlaying(voice);
            if (!soundLeft || Platform::tickCountMs() > soundDeadline)
                break;
        }
        const double wait = havePicture ? (picture.time - now) * 1000.0 : LONGEST_WAIT_MS;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(int(wait), 1, LONGEST_WAIT_MS)));
    }

    if (voice != Platform::Mixer::NO_VOICE)
        mixer.destroyVoice(voice);
    if (!video.getError().empty())
        logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE, L"The video \"" + m_fileName + L"\": " + fromUtf8(video.getError()));
    m_playing = false;
    Platform::showCursor(true);
    return {quitRequested, S_OK};
}

} // namespace Lanthorn
