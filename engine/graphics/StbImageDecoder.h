#pragma once
// stb_image with a cap on the memory one decode may take.
//
// stb_image sizes its buffers by what a file's compressed data produces, not by what its
// header declares: a hundred bytes of a damaged PNG stream can make it grow its output to
// gigabytes before it gives up. This build of the decoder takes every block it allocates
// from a budget given per decode; a request beyond the budget fails as if memory ran out,
// and the decode fails cleanly with it. ImageFile.cpp decodes every PNG, JPEG, BMP, TGA and
// GIF picture through here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Lanthorn {

// Decodes pictures in memory with stb_image within a memory budget. One object serves one
// decode at a time; objects on different threads do not share their budgets.
class StbImageDecoder {
public:
    // A decoder whose decodes may hold at most `allowedBytes` of memory at once.
    explicit StbImageDecoder(std::size_t allowedBytes);

    // Reads the picture's size and channel count (1 to 4) from its header without decoding
    // it. False, with stb_image's reason in `reason`, for bytes it does not read.
    bool readHeader(const std::uint8_t* data, std::size_t size, int& width, int& height, int& channels,
                    std::string& reason);

    // Decodes the picture into 8-bit RGBA rows, top row first (`rgba` gets width * height * 4
    // bytes). False, with the reason in `reason`, for a damaged or truncated file and for one
    // whose decoding needs more memory than the budget; `rgba` is then empty.
    bool decodeRgba(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& rgba, int& width,
                    int& height, std::string& reason);

    // The most memory one call of this decoder held at once so far, in bytes.
    std::size_t getPeakBytes() const { return m_peakBytes; }

private:
    std::size_t m_allowedBytes;
    std::size_t m_peakBytes = 0;
};

} // namespace Lanthorn
