/*
 * Loads a RIFF/WAVE sound whole into memory, accepts only mono or stereo PCM of 8 or 16 bits, and
 * gives out its samples. Both ways in meet in openBytes(): open() fetches the bytes through the
 * file layer, then parse() finds the format, checks it and notes where the samples lie. The
 * samples stay inside m_bytes, described by an offset and a size, so nothing is copied until
 * read() or a clip asks for it. read() moves a position forward, while makeClip() takes the whole
 * range regardless of that position. A failed load leaves the object closed.
 */
#include "engine/devices/WaveFile.h"

#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "platform/Mixer.h"

#include <algorithm>
#include <cstring>

// [SECTION] Opening
// [SECTION] Chunks and format
// [SECTION] Reading

namespace Lanthorn {

namespace {

// Low byte first, as RIFF stores numbers: the bytes 0x10 0x02 give 0x0210 = 528.
std::uint16_t readU16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

constexpr std::uint16_t FORMAT_PCM = 1;

} // namespace

// [SECTION] Opening

WaveFile::~WaveFile()
{
    close();
}

void WaveFile::close()
{
    m_bytes.clear();
    // clear() alone keeps the capacity; this asks for the memory of a possibly large sound to be
    // given back.
    m_bytes.shrink_to_fit();
    m_format = WaveFormat();
    m_dataOffset = 0;
    m_dataSize = 0;
    m_readPosition = 0;
    m_open = false;
}

// Only logs; the caller decides whether loading ends. The name must be in m_fileName by then,
// which is why both open functions store it first.
void WaveFile::fail(const std::wstring& message) const
{
    logDataError(m_fileName, 0, message);
}

HRESULT WaveFile::open(const std::wstring& fileName)
{
    close();
    m_fileName = fileName;
    File file(L"WaveFile");
    if (!file.open(fileName, GOBManager::getInstance()->getOrder(L"DEFAULT"))) {
        fail(L"sound file not found");
        return E_FAIL;
    }
    unsigned char* data = nullptr;
    unsigned size = 0;
    if (!file.readAll(data, size)) {
        fail(L"sound file cannot be read");
        return E_FAIL;
    }
    // readAll hands over an array that is released here, so the bytes are copied into a vector
    // first.
    std::vector<std::uint8_t> bytes(data, data + size);
    delete[] data;
    return openBytes(std::move(bytes), fileName);
}

HRESULT WaveFile::openBytes(std::vector<std::uint8_t> bytes, const std::wstring& fileName)
{
    close();
    m_fileName = fileName;
    m_bytes = std::move(bytes);
    if (!parse()) {
        // parse() may already have filled m_format when it fails; closing drops that and the
        // bytes.
        close();
        return E_FAIL;
    }
    m_open = true;
    return S_OK;
}

// [SECTION] Chunks and format

// Finds the first chunk `id` whose header lies in [begin, end); its data starts at
// `dataOffset` and claims `size` bytes (which the caller checks against the bytes present).
bool WaveFile::findChunk(const char* id, std::uint64_t begin, std::uint64_t end,
                         std::uint64_t& dataOffset, std::uint64_t& size) const
{
    std::uint64_t offset = begin;
    // A chunk header is 8 bytes, four of id and four of size, and must fit whole before it is
    // read.
    while (offset + 8 <= end) {
        const std::uint8_t* header = m_bytes.data() + offset;
        const std::uint64_t chunkSize = readU32(header + 4);
        if (std::memcmp(header, id, 4) == 0) {
            dataOffset = offset + 8;
            size = chunkSize;
            return true;
        }
        // A chunk of 5 bytes advances by 8 + 5 + 1 = 14. In 64 bits even the largest 32-bit size
        // cannot wrap the offset backwards; it just ends the loop.
        offset += 8 + chunkSize + (chunkSize & 1); // chunks are padded to even sizes
    }
    return false;
}

bool WaveFile::readFormat(std::uint64_t offset, std::uint64_t size)
{
    // The claimed size and the bytes really present are tested separately, since either can fall
    // short.
    if (size < 16 || offset + 16 > m_bytes.size()) {
        fail(L"the \"fmt \" chunk holds fewer than 16 bytes");
        return false;
    }
    const std::uint8_t* p = m_bytes.data() + offset;
    m_format.formatTag = readU16(p);
    m_format.channels = readU16(p + 2);
    m_format.samplesPerSec = readU32(p + 4);
    m_format.avgBytesPerSec = readU32(p + 8);
    m_format.blockAlign = readU16(p + 12);
    m_format.bitsPerSample = readU16(p + 14);
    if (m_format.formatTag == FORMAT_PCM)
        return true;

    // Other tags carry a count of extra bytes and the bytes themselves.
    if (size < 18 || offset + 18 > m_bytes.size()) {
        fail(L"the \"fmt \" chunk ends before its count of extra bytes");
        return false;
    }
    m_format.cbSize = readU16(p + 16);
    if (offset + 18 + m_format.cbSize > m_bytes.size()) {
        fail(L"the \"fmt \" chunk ends inside its extra bytes");
        return false;
    }
    m_format.extra.assign(p + 18, p + 18 + m_format.cbSize);
    return true;
}

// Reports the first problem found. Passing also guarantees a block size of 1, 2 or 4, which
// parse() relies on when it divides by it.
bool WaveFile::checkPlayable()
{
    const WaveFormat& f = m_format;
    std::wstring problem;
    if (f.formatTag != FORMAT_PCM)
        problem = L"format tag " + std::to_wstring(f.formatTag) + L" is not plain PCM";
    else if (f.channels != 1 && f.channels != 2)
        problem = std::to_wstring(f.channels) + L" channels (only 1 or 2 play)";
    else if (f.samplesPerSec == 0 || f.samplesPerSec > MAX_SAMPLE_RATE)
        problem = L"sample rate " + std::to_wstring(f.samplesPerSec);
    else if (f.bitsPerSample != 8 && f.bitsPerSample != 16)
        problem = std::to_wstring(f.bitsPerSample) + L" bits per sample (only 8 or 16 play)";
    else if (f.blockAlign != f.channels * (f.bitsPerSample / 8))
        problem = L"block size " + std::to_wstring(f.blockAlign) + L" does not match " +
                  std::to_wstring(f.channels) + L" channels of " +
                  std::to_wstring(f.bitsPerSample) + L" bits";
    if (problem.empty())
        return true;
    fail(L"cannot play this sound: " + problem);
    return false;
}

bool WaveFile::parse()
{
    const std::uint64_t fileSize = m_bytes.size();
    if (fileSize < 12 || std::memcmp(m_bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(m_bytes.data() + 8, "WAVE", 4) != 0) {
        fail(L"not a RIFF/WAVE file");
        return false;
    }
    // A RIFF size larger than the file is common in cut files; only the bytes present count.
    const std::uint64_t riffEnd = std::min<std::uint64_t>(8 + std::uint64_t(readU32(m_bytes.data() + 4)), fileSize);

    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    if (!findChunk("fmt ", 12, riffEnd, offset, size)) {
        fail(L"no \"fmt \" chunk");
        return false;
    }
    if (!readFormat(offset, size) || !checkPlayable())
        return false;

    // The search starts again at 12, behind the RIFF header, so the data chunk may also stand
    // before the format chunk.
    if (!findChunk("data", 12, riffEnd, offset, size)) {
        fail(L"no \"data\" chunk");
        return false;
    }
    // With data at offset 44 in a file of 1046 bytes, a claim of 4000 leaves 1002 present. This is
    // logged but does not stop the load.
    const std::uint64_t present = std::min(size, fileSize - std::min(offset, fileSize));
    if (present < size) {
        fail(L"the \"data\" chunk claims " + std::to_wstring(size) + L" bytes but the file holds " +
             std::to_wstring(present) + L"; using those");
    }
    m_dataOffset = offset;
    // Drops an incomplete last block: 1002 bytes in blocks of 4 become 1000.
    m_dataSize = unsigned(present - present % m_format.blockAlign);
    m_readPosition = 0;
    return true;
}

// [SECTION] Reading

HRESULT WaveFile::read(void* buffer, unsigned size, unsigned* bytesRead)
{
    if (!buffer || !bytesRead)
        return WAVE_E_INVALIDARG;
    if (!m_open)
        return WAVE_CO_E_NOTINITIALIZED;
    // The position never passes m_dataSize, so the subtraction cannot wrap. At the end the count
    // is 0 and the call still returns S_OK, so callers detect the end by bytesRead.
    const unsigned count = std::min(size, m_dataSize - m_readPosition);
    if (count)
        std::memcpy(buffer, m_bytes.data() + m_dataOffset + m_readPosition, count);
    m_readPosition += count;
    *bytesRead = count;
    return S_OK;
}

std::shared_ptr<Platform::AudioClip> WaveFile::makeClip() const
{
    if (!m_open || m_dataSize == 0)
        return nullptr;
    return Platform::AudioClip::fromPcm(m_bytes.data() + m_dataOffset, m_dataSize,
                                        m_format.channels, m_format.samplesPerSec,
                                        m_format.bitsPerSample);
}

} // namespace Lanthorn
