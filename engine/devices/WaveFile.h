#pragma once
// Reading RIFF/WAVE sound files for the sound effects.
//
// `WaveFile` opens a WAVE file through the engine's file layer (loose file or archive), reads
// its format and hands out the bytes of its "data" chunk; the sound manager turns them into
// a mixer clip (platform/Mixer.h). The reader trusts no size in the file: chunks are walked
// inside the bytes present, a "data" chunk that claims more than the file holds is cut to
// what is there (with a log line), and a format the mixer cannot play (compressed, zero
// channels or rate, a block size that does not match, samples other than 8 or 16 bits) is
// refused with a log line naming the file.

#include "platform/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform {
struct AudioClip;
}

namespace Lanthorn {

// Result codes of `WaveFile::read` beside S_OK and E_FAIL.
constexpr HRESULT WAVE_E_INVALIDARG = static_cast<HRESULT>(0x80070057u);      // E_INVALIDARG
constexpr HRESULT WAVE_CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u); // CO_E_NOTINITIALIZED

// The "fmt " chunk of a WAVE file: the PCM fields and, for other format tags, the extra bytes.
struct WaveFormat {
    std::uint16_t formatTag = 0;       // 1 = PCM
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;      // bytes per frame
    std::uint16_t bitsPerSample = 0;
    std::uint16_t cbSize = 0;          // count of extra bytes
    std::vector<std::uint8_t> extra;   // the extra bytes (non-PCM tags)
};

// One WAVE file held in memory while its sound data is read. The sound manager opens one per
// sound of the sound list and reads its data once; tests and the fuzzer feed it bytes
// directly through `openBytes`.
class WaveFile {
public:
    // The largest sample rate the mixer accepts; higher rates are refused as bad data.
    static constexpr std::uint32_t MAX_SAMPLE_RATE = 384000;

    WaveFile() = default;
    ~WaveFile();
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;

    // Opens the file of that data name through the default search order and reads its
    // format. S_OK, or E_FAIL (logged) when the file is missing, is no RIFF/WAVE file, has no
    // usable "fmt " or "data" chunk, or holds a format the mixer cannot play.
    HRESULT open(const std::wstring& fileName);
    // As open, on bytes already in memory; `fileName` only names them in log lines.
    HRESULT openBytes(std::vector<std::uint8_t> bytes, const std::wstring& fileName);
    // Forgets the file and its format.
    void close();

    // True while a file is open.
    bool isOpen() const { return m_open; }
    // The bytes of sound data (the "data" chunk, cut to the bytes present and to whole frames).
    unsigned getSize() const { return m_dataSize; }
    // The format read from the file; null while nothing is open.
    const WaveFormat* getFormat() const { return m_open ? &m_format : nullptr; }

    // Copies up to `size` of the sound data bytes not yet read into `buffer` and reports how
    // many in `bytesRead`. WAVE_E_INVALIDARG for a null buffer or count,
    // WAVE_CO_E_NOTINITIALIZED when nothing is open.
    HRESULT read(void* buffer, unsigned size, unsigned* bytesRead);

    // The whole sound data as a mixer clip; null while nothing is open or when the data
    // holds no whole frame.
    std::shared_ptr<Platform::AudioClip> makeClip() const;

private:
    bool parse();
    bool findChunk(const char* id, std::uint64_t begin, std::uint64_t end,
                   std::uint64_t& dataOffset, std::uint64_t& size) const;
    bool readFormat(std::uint64_t offset, std::uint64_t size);
    bool checkPlayable();
    void fail(const std::wstring& message) const;

    std::wstring m_fileName;
    std::vector<std::uint8_t> m_bytes;
    WaveFormat m_format;
    std::uint64_t m_dataOffset = 0;
    unsigned m_dataSize = 0;
    unsigned m_readPosition = 0;
    bool m_open = false;
};

} // namespace Lanthorn
