#pragma once
// Small DDS files built in memory for the volume and cube texture tests: a header writer and
// builders of volume files (slices of each level one after the other) and cube files (faces
// +X, -X, +Y, -Y, +Z, -Z, each followed by its mip chain), in A8R8G8B8 or solid DXT1 blocks.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace DdsTestFiles {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kCaps2Cube = 0x200;
constexpr std::uint32_t kCaps2AllFaces = 0xFC00;
constexpr std::uint32_t kCaps2Volume = 0x200000;

inline void put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}

inline void append32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}

// Magic and header: A8R8G8B8 (32 bits with masks) or DXT1 (a FourCC).
inline Bytes header(unsigned width, unsigned height, unsigned depth, unsigned mips, std::uint32_t caps2,
                    bool dxt1 = false)
{
    Bytes f(128, 0);
    std::memcpy(f.data(), "DDS ", 4);
    put32(f, 4, 124);
    put32(f, 8, 0x1007 | (mips > 1 ? 0x20000u : 0u) | (depth > 1 ? 0x800000u : 0u));
    put32(f, 12, height);
    put32(f, 16, width);
    put32(f, 24, depth);
    put32(f, 28, mips);
    put32(f, 76, 32);
    if (dxt1) {
        put32(f, 80, 0x4);
        std::memcpy(&f[84], "DXT1", 4);
    } else {
        put32(f, 80, 0x41); // RGB with alpha
        put32(f, 88, 32);
        put32(f, 92, 0x00FF0000u);
        put32(f, 96, 0x0000FF00u);
        put32(f, 100, 0x000000FFu);
        put32(f, 104, 0xFF000000u);
    }
    put32(f, 108, 0x1000);
    put32(f, 112, caps2);
    return f;
}

// A volume file of A8R8G8B8 texels: texel(level, x, y, z) gives each 0xAARRGGBB value.
template <class Texel>
Bytes volumeDds(unsigned width, unsigned height, unsigned depth, unsigned mips, Texel texel)
{
    Bytes f = header(width, height, depth, mips, kCaps2Volume);
    for (unsigned level = 0; level < mips; ++level) {
        const unsigned w = std::max(1u, width >> level), h = std::max(1u, height >> level),
                       d = std::max(1u, depth >> level);
        for (unsigned z = 0; z < d; ++z)
            for (unsigned y = 0; y < h; ++y)
                for (unsigned x = 0; x < w; ++x)
                    append32(f, texel(level, x, y, z));
    }
    return f;
}

// A cube file of A8R8G8B8 texels: texel(face, level, x, y) gives each 0xAARRGGBB value.
template <class Texel>
Bytes cubeDds(unsigned size, unsigned mips, Texel texel)
{
    Bytes f = header(size, size, 0, mips, kCaps2Cube | kCaps2AllFaces);
    for (unsigned face = 0; face < 6; ++face)
        for (unsigned level = 0; level < mips; ++level) {
            const unsigned s = std::max(1u, size >> level);
            for (unsigned y = 0; y < s; ++y)
                for (unsigned x = 0; x < s; ++x)
                    append32(f, texel(face, level, x, y));
        }
    return f;
}

// A DXT1 cube whose faces are solid colours (R5G6B5 values, one a face), with a mip chain.
inline Bytes solidDxt1CubeDds(unsigned size, unsigned mips, const std::uint16_t colours[6])
{
    Bytes f = header(size, size, 0, mips, kCaps2Cube | kCaps2AllFaces, true);
    for (unsigned face = 0; face < 6; ++face)
        for (unsigned level = 0; level < mips; ++level) {
            const unsigned s = std::max(1u, size >> level);
            const unsigned blocks = ((s + 3) / 4) * ((s + 3) / 4);
            for (unsigned b = 0; b < blocks; ++b) {
                // colour0 = colour1 = the face colour, every index 0
                append32(f, std::uint32_t(colours[face]) | std::uint32_t(colours[face]) << 16);
                append32(f, 0);
            }
        }
    return f;
}

inline void writeFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A folder of its own under the temporary folder for one test, removed with everything in it.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix)
        : m_path(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Writes a file into the folder and returns its path.
    std::string write(const std::string& name, const Bytes& bytes) const
    {
        const std::filesystem::path path = m_path / name;
        writeFile(path, bytes);
        return path.string();
    }

private:
    std::filesystem::path m_path;
};

} // namespace DdsTestFiles
