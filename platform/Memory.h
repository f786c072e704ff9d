#pragma once
// How the program's memory goes back to the system.
//
// The C library keeps freed memory for later allocations. Large blocks (decoded pictures,
// textures, sounds) are freed and made again while the game loads and while textures suspend
// and resume; by default the library soon serves such blocks from its heap, where a block freed
// in the middle stays with the process. These two calls keep the resident memory at what the
// program holds.

namespace Platform {

// Serves every block of 128 KiB or more from its own mapping, returned to the system when it is
// freed, and every thread from the one heap. Called once at the start of main, before the first
// large allocation and the first thread.
void returnLargeBlocksToSystem();

// Returns the unused pages of the heap to the system (after loading, after a large release).
void releaseFreeMemory();

} // namespace Platform
