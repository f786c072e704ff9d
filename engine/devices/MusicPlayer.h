#pragma once
// Music: one streamed Ogg Vorbis file.
//
// `MusicPlayer` plays one music file of the sound list. The music manager (MusicManager.h)
// keeps one per distinct file and drives it through open, run, pause, stop and rewind. Each
// open file has a streaming voice in the audio output's mixer (platform/AudioDevice.h) that
// pulls the decoded sound from the player in small pieces, so a track is decoded while it
// plays and never held whole in memory. Music files are loose files on the
// disk, named relative to the data folder; `resolveMusicPath` refuses anything else.
//
// [SECTION] Local music files
// [SECTION] MusicPlayer

#include "platform/Mixer.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct stb_vorbis;

namespace Lanthorn {

// [SECTION] Local music files

// Turns a music file name of the sound list ("data\Music\menu.ogg") into the OS path of an
// existing file below `baseFolder` (an OS path; empty means the working folder), matching
// case-insensitively where the exact name is missing. Only plain relative names are taken:
// URL schemes ("http:", "file:", any "scheme://"), drive letters, absolute paths and ".."
// segments are refused with a log line that names the file. Empty when refused or missing.
std::string resolveMusicPath(const std::wstring& fileName, const std::string& baseFolder);

// [SECTION] MusicPlayer

// The player of one music file: opens it, decodes it as it plays and reports when it has
// played to its end. States: 0 nothing open, 1 open (stopped), 2 paused, 3 running. Every
// operation returns 0 on success or one of the codes below. The main loop drives it; the
// mixer pulls frames from the audio thread, so the decoder and state sit behind one lock,
// and the player never calls the mixer while it holds that lock (the mixer holds its own
// lock while it pulls).
class MusicPlayer {
public:
    // Results of the operations (HRESULT-like: negative as 32-bit integers).
    static constexpr int RESULT_OK = 0;
    static constexpr int E_CANNOT_RUN = int(0x80000000u);    // run: not open or paused
    static constexpr int E_CANNOT_PAUSE = int(0x80000001u);  // pause: not running or open
    static constexpr int E_NOT_OPEN = int(0x80000002u);      // rewind: nothing open
    static constexpr int E_CANNOT_STOP = int(0x80000003u);   // stop: not running or paused
    static constexpr int E_NO_VOLUME = int(0x80000004u);     // setVolume: nothing open
    static constexpr int E_OPEN_FAILED = int(0x80004005u);   // open: refused or unreadable

    // Player states.
    enum State : int { STATE_NONE = 0, STATE_OPEN = 1, STATE_PAUSED = 2, STATE_RUNNING = 3 };

    // Bounds on what a file may ask for: more channels are refused, fewer than 1 too.
    static constexpr int MAX_CHANNELS = 8;
    static constexpr unsigned MIN_SAMPLE_RATE = 8000;
    static constexpr unsigned MAX_SAMPLE_RATE = 192000;
    // The decoder works inside one fixed block of memory per file, so a hostile header
    // cannot make it allocate without bound.
    static constexpr int DECODER_MEMORY = 2 * 1024 * 1024;

    MusicPlayer();
    // Closes the file; the player ends in state 0.
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Opens the music file (a name of the sound list, see resolveMusicPath) below the
    // folder: forgets any previous file first. Success: state 1, volume 0 (full). A refused,
    // missing or broken file gives E_OPEN_FAILED with a log line, state 0.
    int open(const std::wstring& fileName, const std::string& baseFolder = std::string());
    // Starts or resumes playing: only from state 1 or 2; state 3.
    int run();
    // Holds the track where it is: only from state 3 or 1; state 2.
    int pause();
    // Stops the track (it keeps its position until rewound): only from state 3 or 2; state 1.
    int stop();
    // Stops the track (ignoring whether it could) and puts it back to its start.
    int rewind();
    // Sets the volume in hundredths of a decibel, clamped to [-10000, 0].
    int setVolume(long volume);
    // True only while running, once the track has played to its end (or its data broke off).
    bool isFinished();

    // The state (State values).
    int getState() const;
    // The file name last opened successfully; empty in state 0.
    std::wstring getFileName() const;
    // The volume in hundredths of a decibel.
    long getVolume() const;
    // Frames per second and channels of the file (0 in state 0).
    unsigned getSampleRate() const;
    unsigned getChannels() const;
    // Frames handed out since the start (the play position) and the length of the track in
    // frames (0 when unknown).
    std::uint64_t getPosition() const;
    std::uint64_t getLength() const;

    // The player's voice in the audio output's mixer (NO_VOICE in state 0).
    Platform::Mixer::VoiceId getVoice() const { return m_voice; }

    // Fills up to `frames` stereo frames (interleaved left, right, as
    // floats at the file's rate, the volume applied) and returns how many it filled. Gives
    // 0 unless running; fewer than asked at the end of the track or where its data breaks
    // off, which ends it (isFinished). The mixer's voice pulls through it; tests and the
    // benchmark may call it directly.
    unsigned readFrames(float* stereo, unsigned frames);

private:
    int openDecoder(const std::wstring& fileName, const std::string& baseFolder);
    void closeLocked();
    int stopLocked();
    unsigned decodeLocked(float* stereo, unsigned frames);
    unsigned streamInto(float* stereo, unsigned frames);
    void destroyVoice();

    Platform::Mixer::VoiceId m_voice = Platform::Mixer::NO_VOICE; // main thread only
    mutable std::mutex m_mutex;
    stb_vorbis* m_decoder = nullptr;
    std::vector<char> m_decoderMemory;
    std::wstring m_fileName;
    int m_state = STATE_NONE;
    long m_volume = 0;
    float m_gain = 1.0f;
    bool m_endReached = false;
    unsigned m_sampleRate = 0;
    unsigned m_channels = 0;
    std::uint64_t m_position = 0;
    std::uint64_t m_length = 0;
};

} // namespace Lanthorn
