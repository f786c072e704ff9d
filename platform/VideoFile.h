#pragma once
// A video file decoded for playing: its pictures as RGBA frames with their times, its sound
// as interleaved float stereo at the rate the caller asks for.
//
// The intro video of the start-up (engine/core/VideoPlayer.h) reads through it. FFmpeg's
// libraries do the work, loaded with their module when the first video opens (a start
// without the intro never maps them; see platform/VideoDecoder.h). Only local files open
// (the "file" protocol and nothing else), so a name can never reach out to the network or
// another program. Every container and codec
// FFmpeg knows plays, the Windows Media files of the original content included. A file that
// is missing, truncated or no video at all fails to open, or ends early, with a reason in
// words; pictures larger than `MAX_PICTURE_SIDE` are refused.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

class VideoDecoder;

class VideoFile {
public:
    // The largest picture side accepted (a hostile header cannot make us allocate more).
    static constexpr int MAX_PICTURE_SIDE = 8192;

    // One decoded picture: width x height pixels of 4 bytes (R, G, B, A in memory order),
    // rows from the top, and its presentation time in seconds from the start.
    struct Picture {
        int width = 0;
        int height = 0;
        double time = 0.0;
        std::vector<std::uint8_t> rgba;
    };

    VideoFile();
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // Opens the local file (an OS path) and its best video stream, and its best sound stream
    // converted to stereo float at `audioRate` frames per second (0: leave the sound out).
    // False with the reason in `error` when there is no playable video stream (or the
    // decoder module cannot be loaded).
    bool open(const std::string& osPath, unsigned audioRate, std::string& error);

    // Size of the pictures (0 before a successful open).
    int width() const;
    int height() const;
    // True when the file has a sound stream that is being decoded.
    bool hasAudio() const;

    // Decodes until the next picture is ready and returns it in `out`; sound met on the way
    // is kept for `takeAudio`. False at the end of the file or after a decoding error that
    // leaves nothing more to show (see `getError`).
    bool nextPicture(Picture& out);
    // Decodes sound ahead until at least `frames` frames wait (or the file ends), without
    // losing pictures met on the way. True when that many wait.
    bool bufferAudio(std::size_t frames);
    // Moves up to `maxFrames` waiting sound frames (interleaved stereo floats) to the end of
    // `out` and returns how many it moved.
    std::size_t takeAudio(std::vector<float>& out, std::size_t maxFrames);
    // True once the whole file has been read and decoded.
    bool atEnd() const;
    // The last decoding problem, empty when there was none.
    const std::string& getError() const;

private:
    std::unique_ptr<VideoDecoder> m_decoder; // none before an open, or without the module
};

} // namespace Platform
