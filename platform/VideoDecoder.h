#pragma once
// What a video decoder does for VideoFile: the FFmpeg decoder of platform/video lives in a
// module of its own (libquindle_video.so), which VideoFile loads the first time a video opens,
// so that a start without the intro never loads FFmpeg's libraries. The module hands out its
// decoders through one C function, `VIDEO_DECODER_FACTORY`.

#include "platform/VideoFile.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Platform {

class VideoDecoder {
public:
    virtual ~VideoDecoder() = default;
    // Opens the file behind `osPath` (already opened and checked by the caller), as
    // VideoFile::open describes. False with the reason in `error`.
    virtual bool open(const std::string& osPath, unsigned audioRate, std::string& error) = 0;
    // The rest as in VideoFile.
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool hasAudio() const = 0;
    virtual bool nextPicture(VideoFile::Picture& out) = 0;
    virtual bool bufferAudio(std::size_t frames) = 0;
    virtual std::size_t takeAudio(std::vector<float>& out, std::size_t maxFrames) = 0;
    virtual bool atEnd() const = 0;
    virtual const std::string& getError() const = 0;
};

// The module's function that makes a decoder (the caller owns it).
using CreateVideoDecoder = VideoDecoder* (*)();
constexpr const char* VIDEO_DECODER_FACTORY = "quindle_create_video_decoder";
constexpr const char* VIDEO_DECODER_MODULE = "libquindle_video.so";

} // namespace Platform
