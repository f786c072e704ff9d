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
// compiled stb_image is not used for decoding), and it allocates through the budget.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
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
