// The C library's memory settings (see Memory.h).

#include "platform/Memory.h"

#include <malloc.h>

namespace Platform {

namespace {

// Blocks at least this large get a mapping of their own. Setting the threshold also stops the
// C library from raising it after each free of a mapped block.
constexpr int MAPPED_BLOCK_BYTES = 128 * 1024;

} // namespace

void returnLargeBlocksToSystem()
{
    mallopt(M_MMAP_THRESHOLD, MAPPED_BLOCK_BYTES);
    // Every thread allocates from the one heap that releaseFreeMemory trims: a heap of a
    // thread's own (the picture decoder's worker) keeps the pages of what it freed.
    mallopt(M_ARENA_MAX, 1);
}

void releaseFreeMemory()
{
    malloc_trim(0);
}

} // namespace Platform
