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
}

void releaseFreeMemory()
{
    malloc_trim(0);
}

} // namespace Platform
