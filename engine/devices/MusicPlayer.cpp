#include "engine/devices/MusicPlayer.h"

#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "platform/AudioDevice.h"
#include "platform/FileSystem.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cmath>
#include <cwctype>

// [SECTION] Local music files
// [SECTION] MusicPlayer: opening
// [SECTION] MusicPlayer: states
// [SECTION] MusicPlayer: decoding

namespace Lanthorn {

// [SECTION] Local music files

namespace {

// The decoder's first block: enough for the usual stereo music files. A file whose codebooks
// need more is opened again with the full block (MusicPlayer::DECODER_MEMORY).
constexpr int SMALL_DECODER_MEMORY = 384 * 1024;

void refuseMusicFile(const std::wstring& fileName, const std::wstring& why)
{
    logDataError(fileName, 0, L"music file refused: " + why);
}

// True when the name starts with "letters:" (a URL scheme such as "http:" or "file:", or a
// drive letter such as "C:").
bool startsWithScheme(const std::wstring& name)
{
    size_t colon = name.find(L':');
    if (colon == std::wstring::npos || colon == 0)
        return false;
    for (size_t i = 0; i < colon; ++i) {
        wchar_t c = name[i];
        bool schemeChar = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
                          (c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.';
        if (!schemeChar)
            return false;
    }
    return true;
}

// True when one of the name's segments (between "\" or "/") is "..".
bool hasParentSegment(const std::wstring& name)
{
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of(L"\\/", start);
        if (end == std::wstring::npos)
            end = name.size();
        if (name.compare(start, end - start, L"..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

std::string resolveMusicPath(const std::wstring& fileName, const std::string& baseFolder)
{
    if (fileName.empty()) {
        refuseMusicFile(fileName, L"empty name");
        return std::string();
    }
    if (fileName.find(L'\0') != std::wstring::npos) {
        refuseMusicFile(fileName, L"the name holds a zero character");
        return std::string();
    }
    if (fileName.find(L"://") != std::wstring::npos || startsWithScheme(fileName)) {
        refuseMusicFile(fileName, L"only local files are played, not addresses or drives");
        return std::string();
    }
    if (fileName[0] == L'\\' || fileName[0] == L'/') {
        refuseMusicFile(fileName, L"absolute paths are not played; name it below the data folder");
        return std::string();
    }
    if (hasParentSegment(fileName)) {
        refuseMusicFile(fileName, L"\"..\" may not leave the data folder");
        return std::string();
    }
    std::string osPath = Platform::toOsPath(fileName);
    if (!baseFolder.empty())
        osPath = baseFolder + "/" + osPath;
    std::string found = Platform::resolvePath(osPath);
    if (found.empty() || !Platform::fileExists(found)) {
        refuseMusicFile(fileName, L"no such file");
        return std::string();
    }
    return found;
}

// [SECTION] MusicPlayer: opening

MusicPlayer::MusicPlayer()
{
    // The audio output must outlive every player at program exit.
    Platform::AudioDevice::getInstance();
}

MusicPlayer::~MusicPlayer()
{
    destroyVoice();
    std::lock_guard<std::mutex> lock(m_mutex);
    closeLocked();
}

// Removes the mixer's voice; once done, the mixer never pulls from this player again.
void MusicPlayer::destroyVoice()
{
    if (m_voice != Platform::Mixer::NO_VOICE)
        Platform::AudioDevice::getInstance().getMixer().destroyVoice(m_voice);
    m_voice = Platform::Mixer::NO_VOICE;
}

void MusicPlayer::closeLocked()
{
    if (m_decoder)
        stb_vorbis_close(m_decoder);
    m_decoder = nullptr;
    m_decoderMemory.clear();
    m_decoderMemory.shrink_to_fit();
    m_fileName.clear();
    m_state = STATE_NONE;
    m_endReached = false;
    m_sampleRate = 0;
    m_channels = 0;
    m_position = 0;
    m_length = 0;
}

int MusicPlayer::open(const std::wstring& fileName, const std::string& baseFolder)
{
    destroyVoice();
    int result = openDecoder(fileName, baseFolder);
    if (result != RESULT_OK)
        return result;
    unsigned rate = getSampleRate();
    m_voice = Platform::AudioDevice::getInstance().getMixer().createStreamVoice(
        [this](float* out, unsigned frames) { return streamInto(out, frames); }, 2, rate);
    return RESULT_OK;
}

int MusicPlayer::openDecoder(const std::wstring& fileName, const std::string& baseFolder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    closeLocked();

    std::string osPath = resolveMusicPath(fileName, baseFolder);
    if (osPath.empty())
        return E_OPEN_FAILED;
    stb_vorbis* decoder = nullptr;
    int error = 0;
    for (int memory : {SMALL_DECODER_MEMORY, int(DECODER_MEMORY)}) {
        std::string refusal;
        std::FILE* handle = Platform::openForReading(osPath, &refusal);
        if (!handle) {
            refuseMusicFile(fileName, refusal.empty() ? L"cannot be opened" : fromUtf8(refusal));
            return E_OPEN_FAILED;
        }
        m_decoderMemory.assign(std::size_t(memory), 0);
        m_decoderMemory.shrink_to_fit();
        stb_vorbis_alloc alloc;
        alloc.alloc_buffer = m_decoderMemory.data();
        alloc.alloc_buffer_length_in_bytes = memory;
        // The decoder closes the handle when it fails and when it is closed.
        decoder = stb_vorbis_open_file(handle, 1, &error, &alloc);
        if (decoder || error != VORBIS_outofmem)
            break;
    }
    if (!decoder) {
        closeLocked();
        refuseMusicFile(fileName, L"not a playable Ogg Vorbis file (decoder error " +
                                      std::to_wstring(error) + L")");
        return E_OPEN_FAILED;
    }
    stb_vorbis_info info = stb_vorbis_get_info(decoder);
    if (info.channels < 1 || info.channels > MAX_CHANNELS || info.sample_rate < MIN_SAMPLE_RATE ||
        info.sample_rate > MAX_SAMPLE_RATE) {
        stb_vorbis_close(decoder);
        closeLocked();
        refuseMusicFile(fileName, L"unplayable format: " + std::to_wstring(info.channels) +
                                      L" channels at " + std::to_wstring(info.sample_rate) + L" Hz");
        return E_OPEN_FAILED;
    }

    m_decoder = decoder;
    m_fileName = fileName;
    m_sampleRate = info.sample_rate;
    m_channels = unsigned(info.channels);
    m_length = stb_vorbis_stream_length_in_samples(decoder);
    m_volume = 0;
    m_gain = 1.0f;
    m_state = STATE_OPEN;
    return RESULT_OK;
}

// [SECTION] MusicPlayer: states

// Every state change happens under the lock first; the mixer is told after the lock is
// released (the mixer pulls with its own lock held, so the other order could deadlock).

int MusicPlayer::run()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_state != STATE_OPEN && m_state != STATE_PAUSED)
            return E_CANNOT_RUN;
        m_state = STATE_RUNNING;
    }
    Platform::AudioDevice::getInstance().getMixer().play(m_voice, false);
    return RESULT_OK;
}

int MusicPlayer::pause()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_state != STATE_RUNNING && m_state != STATE_OPEN)
            return E_CANNOT_PAUSE;
        m_state = STATE_PAUSED;
    }
    Platform::AudioDevice::getInstance().getMixer().pause(m_voice);
    return RESULT_OK;
}

int MusicPlayer::stopLocked()
{
    if (m_state != STATE_RUNNING && m_state != STATE_PAUSED)
        return E_CANNOT_STOP;
    m_state = STATE_OPEN;
    return RESULT_OK;
}

int MusicPlayer::stop()
{
    int result;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        result = stopLocked();
    }
    if (result == RESULT_OK)
        Platform::AudioDevice::getInstance().getMixer().pause(m_voice);
    return result;
}

int MusicPlayer::rewind()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_state == STATE_NONE)
            return E_NOT_OPEN;
        stopLocked();
        // A file that cannot seek back stays at its end: it then plays nothing and finishes.
        if (stb_vorbis_seek_start(m_decoder)) {
            m_position = 0;
            m_endReached = false;
        } else {
            m_endReached = true;
        }
    }
    // Halts the voice and forgets what it had pulled ahead of the old position.
    Platform::AudioDevice::getInstance().getMixer().stop(m_voice);
    return RESULT_OK;
}

int MusicPlayer::setVolume(long volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state == STATE_NONE)
        return E_NO_VOLUME;
    m_volume = std::clamp(volume, -10000L, 0L);
    m_gain = m_volume <= -10000 ? 0.0f : float(std::pow(10.0, double(m_volume) / 2000.0));
    return RESULT_OK;
}

bool MusicPlayer::isFinished()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state == STATE_RUNNING && m_endReached;
}

int MusicPlayer::getState() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

std::wstring MusicPlayer::getFileName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fileName;
}

long MusicPlayer::getVolume() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_volume;
}

unsigned MusicPlayer::getSampleRate() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sampleRate;
}

unsigned MusicPlayer::getChannels() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_channels;
}

std::uint64_t MusicPlayer::getPosition() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_position;
}

std::uint64_t MusicPlayer::getLength() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_length;
}

// [SECTION] MusicPlayer: decoding

unsigned MusicPlayer::readFrames(float* stereo, unsigned frames)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return decodeLocked(stereo, frames);
}

// The mixer's stream callback (audio thread, mixer locked). Between a pause here and the
// mixer's pause it hands out silence, so the mixer does not take a held track for ended.
unsigned MusicPlayer::streamInto(float* stereo, unsigned frames)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state != STATE_RUNNING) {
        std::fill(stereo, stereo + 2 * size_t(frames), 0.0f);
        return frames;
    }
    return decodeLocked(stereo, frames);
}

unsigned MusicPlayer::decodeLocked(float* stereo, unsigned frames)
{
    if (m_state != STATE_RUNNING || m_endReached || !m_decoder || !stereo)
        return 0;
    // A mono track is decoded into the front half and then spread to both channels; any
    // other count is mixed down to two by the decoder.
    int channels = m_channels == 1 ? 1 : 2;
    unsigned filled = 0;
    while (filled < frames) {
        int got = stb_vorbis_get_samples_float_interleaved(
            m_decoder, channels, stereo + size_t(channels) * filled, int(size_t(channels) * (frames - filled)));
        if (got <= 0) {
            // The end of the track, or data that breaks off: either way the track is over.
            m_endReached = true;
            break;
        }
        filled += unsigned(got);
    }
    if (channels == 1) {
        for (unsigned i = filled; i-- > 0;) {
            stereo[2 * size_t(i) + 1] = stereo[i];
            stereo[2 * size_t(i)] = stereo[i];
        }
    }
    for (unsigned i = 0; i < 2 * filled; ++i)
        stereo[i] *= m_gain;
    m_position += filled;
    return filled;
}

} // namespace Lanthorn
