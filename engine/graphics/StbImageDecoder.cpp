#include "engine/graphics/StbImageDecoder.h"

// [SECTION] The budget
// [SECTION] stb_image
// [SECTION] StbImageDecoder

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace Lanthorn {

namespace {

// [SECTION] The budget

// The memory one decode may hold and holds. Every block carries its size in a header in
// front of it, so that a reallocation or a release knows what it gives back.
struct Budget {
    std::size_t allowed = 0;
    std::size_t held = 0;
    std::size_t peak = 0;
    bool refused = false; // a request was beyond the budget
};

thread_local Budget* t_budget = nullptr;

constexpr std::size_t BLOCK_HEADER = alignof(std::max_align_t);

std::size_t& blockSize(void* block)
{
    return *static_cast<std::size_t*>(block);
}

// True when the budget can take `more` bytes on top of what it holds; notes a refusal.
bool budgetAllows(Budget* budget, std::size_t more)
{
    if (!budget || more > budget->allowed - budget->held) {
        if (budget)
            budget->refused = true;
        return false;
    }
    return true;
}

void noteHeld(Budget* budget, std::size_t held)
{
    budget->held = held;
    budget->peak = std::max(budget->peak, held);
}

void* budgetMalloc(std::size_t size)
{
    Budget* budget = t_budget;
    if (!budgetAllows(budget, size))
        return nullptr;
    void* block = std::malloc(size + BLOCK_HEADER);
    if (!block)
        return nullptr;
    blockSize(block) = size;
    noteHeld(budget, budget->held + size);
    return static_cast<char*>(block) + BLOCK_HEADER;
}

void budgetFree(void* pointer)
{
    if (!pointer)
        return;
    void* block = static_cast<char*>(pointer) - BLOCK_HEADER;
    if (Budget* budget = t_budget)
        budget->held -= std::min(budget->held, blockSize(block));
    std::free(block);
}

void* budgetRealloc(void* pointer, std::size_t size)
{
    if (!pointer)
        return budgetMalloc(size);
    Budget* budget = t_budget;
    void* block = static_cast<char*>(pointer) - BLOCK_HEADER;
    const std::size_t old = blockSize(block);
    if (size > old && !budgetAllows(budget, size - old))
        return nullptr;
    void* moved = std::realloc(block, size + BLOCK_HEADER);
    if (!moved)
        return nullptr;
    blockSize(moved) = size;
    if (budget)
        noteHeld(budget, budget->held - std::min(budget->held, old) + size);
    return static_cast<char*>(moved) + BLOCK_HEADER;
}

// Makes one budget the current thread's for the lifetime of the scope, and hands its peak
// to the decoder at the end.
class BudgetScope {
public:
    BudgetScope(std::size_t allowed, std::size_t& peak) : m_peak(peak), m_outer(t_budget)
    {
        m_budget.allowed = allowed;
        t_budget = &m_budget;
    }
    ~BudgetScope()
    {
        m_peak = std::max(m_peak, m_budget.peak);
        t_budget = m_outer;
    }
    BudgetScope(const BudgetScope&) = delete;
    BudgetScope& operator=(const BudgetScope&) = delete;

    bool refused() const { return m_budget.refused; }

private:
    Budget m_budget;
    std::size_t& m_peak;
    Budget* m_outer;
};

} // namespace

} // namespace Lanthorn

// [SECTION] stb_image

// Our own copy of the decoder: its functions stay private to this file (the system's
// compiled stb_image is not used for decoding), and it allocates through the budget. The
// formats we do not read stay out: their parsers are not hardened (the PNM header parser
// overflows on long numbers).
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_PNM
#define STBI_NO_PIC
#define STBI_MALLOC(size) Lanthorn::budgetMalloc(size)
#define STBI_REALLOC(pointer, size) Lanthorn::budgetRealloc(pointer, size)
#define STBI_FREE(pointer) Lanthorn::budgetFree(pointer)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace Lanthorn {

namespace {

// stb_image's reason for its last failure on this thread.
std::string stbReason()
{
    const char* reason = stbi_failure_reason();
    return reason ? reason : "unknown";
}

// [SECTION] JPEG Huffman tables

// The byte at `at`, or 0 past the end (as the decoder reads it).
std::uint8_t byteAt(const std::uint8_t* data, std::size_t size, std::size_t at)
{
    return at < size ? data[at] : 0;
}

// Whether the Huffman tables of the DHT segment whose length field starts at `at` list at
// most 256 codes each. Reads them in sequence, as the decoder does: while the length left
// is positive, a class byte, sixteen counts and as many symbols as the counts add up to.
bool huffmanSegmentFits(const std::uint8_t* data, std::size_t size, std::size_t at)
{
    long left = long((std::size_t(byteAt(data, size, at)) << 8) | byteAt(data, size, at + 1)) - 2;
    std::size_t table = at + 2;
    while (left > 0) {
        long codes = 0;
        for (std::size_t i = 1; i <= 16; ++i)
            codes += byteAt(data, size, table + i);
        if (codes > 256)
            return false;
        table += std::size_t(17 + codes);
        left -= 17 + codes;
    }
    return true;
}

// Whether every Huffman table of a JPEG stream lists at most 256 codes. The decoder builds
// one entry per code into room for 256 without checking, so a table claiming more would
// write past it. Walks the marker segments, stepping over the entropy-coded data after each
// start of scan; data that is no JPEG passes (the decoder's other checks apply to it).
bool jpegHuffmanTablesFit(const std::uint8_t* data, std::size_t size)
{
    // The decoder takes any run of fill bytes before the start-of-image marker.
    std::size_t at = 0;
    while (at < size && data[at] == 0xFF)
        ++at;
    if (at == 0 || at == size || data[at] != 0xD8)
        return true;
    ++at;
    while (at + 1 < size) {
        const std::uint8_t marker = data[at + 1];
        if (data[at] != 0xFF || marker == 0xFF) {
            ++at; // a stray byte or a fill byte before a marker
            continue;
        }
        if (marker == 0xD9)
            return true; // end of image
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2; // markers without a length
            continue;
        }
        if (marker == 0xC4 && !huffmanSegmentFits(data, size, at + 2))
            return false;
        const std::size_t length = (std::size_t(byteAt(data, size, at + 2)) << 8) | byteAt(data, size, at + 3);
        at += 2 + std::max<std::size_t>(length, 2);
        if (marker != 0xDA)
            continue;
        // Entropy-coded data runs to the next marker other than a stuffed zero or a restart.
        while (at + 1 < size &&
               !(data[at] == 0xFF && data[at + 1] != 0x00 && (data[at + 1] < 0xD0 || data[at + 1] > 0xD7)))
            ++at;
    }
    return true;
}

// The reason given for a JPEG whose Huffman tables do not fit.
const char* const BAD_HUFFMAN_TABLE = "a Huffman table of the JPEG lists more than 256 codes";

} // namespace

// [SECTION] StbImageDecoder

StbImageDecoder::StbImageDecoder(std::size_t allowedBytes) : m_allowedBytes(allowedBytes)
{
}

bool StbImageDecoder::readHeader(const std::uint8_t* data, std::size_t size, int& width, int& height,
                                 int& channels, std::string& reason)
{
    if (!data || size == 0 || size > std::size_t(INT_MAX)) {
        reason = size == 0 ? "no data" : "file too large";
        return false;
    }
    if (!jpegHuffmanTablesFit(data, size)) {
        reason = BAD_HUFFMAN_TABLE;
        return false;
    }
    BudgetScope scope(m_allowedBytes, m_peakBytes);
    if (stbi_info_from_memory(data, int(size), &width, &height, &channels))
        return true;
    reason = stbReason();
    return false;
}

bool StbImageDecoder::decodeRgba(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& rgba,
                                 int& width, int& height, std::string& reason)
{
    rgba.clear();
    if (!data || size == 0 || size > std::size_t(INT_MAX)) {
        reason = size == 0 ? "no data" : "file too large";
        return false;
    }
    if (!jpegHuffmanTablesFit(data, size)) {
        reason = BAD_HUFFMAN_TABLE;
        return false;
    }
    BudgetScope scope(m_allowedBytes, m_peakBytes);
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, int(size), &width, &height, &channels, 4);
    if (!pixels) {
        reason = scope.refused() ? "decoding it would take more than " + std::to_string((m_allowedBytes + 0xFFFFF) >> 20) +
                                       " MiB of memory"
                                 : stbReason();
        return false;
    }
    rgba.assign(pixels, pixels + std::size_t(width) * std::size_t(height) * 4);
    stbi_image_free(pixels);
    return true;
}

} // namespace Lanthorn
