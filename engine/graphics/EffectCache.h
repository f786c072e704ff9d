#pragma once
// The compiled-effect cache: GL program binaries of an effect's built techniques, one file per
// effect in the user data folder's "FXCache", so that a later start skips compiling.
//
// `Effect` (engine/graphics/Effect.h) builds a technique on its first use: it asks
// `readEffectCache` for the technique's entry before compiling and, after compiling, writes
// the file again with that entry in place (`writeEffectCache`). Each entry carries a key made
// from the technique's assembled stage sources (which hold the effect's includes and macros)
// and the GL renderer, version and vendor, so an edited effect or a changed driver misses and
// recompiles instead of drawing with a stale program. Binaries exist only where the driver
// offers a binary format (Mesa: only while its shader cache is on); a binary the driver
// refuses falls back to compiling from source. Files go through the atomic writer; a damaged
// file or one another driver made is logged and read as empty, never a crash, and the next
// write replaces it.
//
// [SECTION] Switches
// [SECTION] Keys
// [SECTION] Reading and writing

#include <cstdint>
#include <string>
#include <vector>

namespace Lanthorn {

// [SECTION] Switches

// Whether cache files may be read and written at all (true at start).
bool getEffectCacheEnabled();
void setEffectCacheEnabled(bool enabled);
// Whether a successful compilation writes its cache file (true at start).
bool getEffectCacheWriteEnabled();
void setEffectCacheWriteEnabled(bool enabled);
// The folder name under the user data folder ("FXCache").
const std::wstring& getEffectCacheFolderName();
void setEffectCacheFolderName(const std::wstring& name);

// [SECTION] Keys

// The driver's identity: GL_VENDOR, GL_RENDERER and GL_VERSION, or the override.
std::string effectCacheDriverId();
// For tests: pretend another driver (empty: the real one).
void setEffectCacheDriverIdOverride(const std::string& id);
// The key of a set of stage sources under the current driver (hex digest).
std::string effectCacheKey(const std::vector<std::string>& stageSources);
// Whether the current context can hand out program binaries at all.
bool effectCacheBinariesSupported();

// [SECTION] Reading and writing

// One pass's program binary.
struct EffectCacheProgram {
    std::uint32_t format = 0;
    std::string bytes;
};

// One technique's programs: its name, the key of its stage sources and one binary per pass.
struct EffectCacheEntry {
    std::string technique;
    std::string key;
    std::vector<EffectCacheProgram> programs;
};

// Reads the cache file at an engine path into its entries. False, with no entries, when the
// file is missing (silently), or damaged or made by another driver (both logged with the path).
bool readEffectCache(const std::wstring& path, std::vector<EffectCacheEntry>& entries);
// Writes the entries through the atomic writer, creating the cache folder; false (logged) on
// failure, which leaves the old file as it was.
bool writeEffectCache(const std::wstring& path, const std::vector<EffectCacheEntry>& entries);
// Deletes a cache file (and its backup); failures are ignored.
void deleteEffectCacheFile(const std::wstring& path);

// Counts since start, for tests and benchmarks.
struct EffectCacheStats {
    unsigned hits = 0;       // techniques whose programs came from the cache
    unsigned misses = 0;     // techniques that found no entry of theirs
    unsigned refused = 0;    // files whose binaries the driver refused
    unsigned writes = 0;     // files written
};
EffectCacheStats& effectCacheStats();

} // namespace Lanthorn
