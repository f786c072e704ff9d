#pragma once
// Helpers of the sound tests: WAVE files built byte by byte (a valid file of any PCM format,
// or one with a lying size, a missing chunk or an odd format, as the case needs), an
// environment variable set for one test (to pick SDL's audio driver), and the capture of the
// log lines (tests/engine/core/LogCapture.h).

#include "tests/engine/core/LogCapture.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace SoundTestSupport {

using Bytes = std::vector<std::uint8_t>;

inline void putU16(Bytes& out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

inline void putU32(Bytes& out, std::uint32_t value)
{
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

inline void putChunk(Bytes& out, const char* id, const Bytes& body, std::int64_t claimedSize = -1)
{
    out.insert(out.end(), id, id + 4);
    putU32(out, claimedSize < 0 ? std::uint32_t(body.size()) : std::uint32_t(claimedSize));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2)
        out.push_back(0); // chunks are padded to even sizes
}

// What to put into a test file; the defaults make a valid 16-bit mono 8 kHz file.
struct WaveSpec {
    std::uint16_t formatTag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint16_t bits = 16;
    int blockAlign = -1;              // -1: channels * bits / 8
    Bytes data;                       // the sound data bytes
    std::int64_t dataClaim = -1;      // the "data" size written; -1: the true size
    std::int64_t riffClaim = -1;      // the RIFF size written; -1: the true size
    std::size_t fmtSize = 16;         // bytes of the "fmt " chunk body (16 for PCM)
    Bytes chunksBeforeFmt;            // whole chunks put between "WAVE" and "fmt "
    Bytes chunksBeforeData;           // whole chunks put between "fmt " and "data"
    bool withFmt = true;
    bool withData = true;
};

inline Bytes makeWave(const WaveSpec& layout)
{
    Bytes fmt;
    putU16(fmt, layout.formatTag);
    putU16(fmt, layout.channels);
    putU32(fmt, layout.rate);
    const std::uint32_t align = layout.blockAlign >= 0 ? std::uint32_t(layout.blockAlign)
                                                     : layout.channels * (layout.bits / 8u);
    putU32(fmt, layout.rate * align);
    putU16(fmt, align);
    putU16(fmt, layout.bits);
    fmt.resize(layout.fmtSize, 0);

    Bytes body = {'W', 'A', 'V', 'E'};
    body.insert(body.end(), layout.chunksBeforeFmt.begin(), layout.chunksBeforeFmt.end());
    if (layout.withFmt)
        putChunk(body, "fmt ", fmt);
    body.insert(body.end(), layout.chunksBeforeData.begin(), layout.chunksBeforeData.end());
    if (layout.withData)
        putChunk(body, "data", layout.data, layout.dataClaim);

    Bytes out = {'R', 'I', 'F', 'F'};
    putU32(out, layout.riffClaim < 0 ? std::uint32_t(body.size()) : std::uint32_t(layout.riffClaim));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// 16-bit little-endian samples as data bytes.
inline Bytes pcm16(const std::vector<std::int16_t>& samples)
{
    Bytes out;
    for (std::int16_t s : samples)
        putU16(out, std::uint16_t(s));
    return out;
}

// A 16-bit mono file of `frames` frames, every sample `value`, at `rate`.
inline Bytes constantWave(std::size_t frames, std::int16_t value, std::uint32_t rate = 8000)
{
    WaveSpec layout;
    layout.rate = rate;
    layout.data = pcm16(std::vector<std::int16_t>(frames, value));
    return makeWave(layout);
}

inline void writeFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Sets an environment variable while it lives, then puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_had = true;
            m_old = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_had)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};

} // namespace SoundTestSupport
