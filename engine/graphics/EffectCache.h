#pragma once
// The compiled-effect cache: GL program binaries of an effect's passes, kept in the user
// data folder's "FXCache" so that a later start skips compiling.
//
// `Effect` (engine/graphics/Effect.h) asks `readEffectCache` before compiling and writes with
// `writeEffectCache` after. Each file carries a key made from the effect's assembled stage
// sources (which hold its includes and macros) and the GL renderer, version and vendor, so an
// edited effect or a changed driver misses and recompiles instead of drawing with a stale
// program. Binaries exist only where the driver offers a binary format (Mesa: only while its
// shader cache is on); a binary the driver refuses falls back to compiling from source.
// Files go through the atomic writer; a broken file is a miss, never a crash.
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

// Reads the cache file at an engine path. True only when it is whole and its key equals
// `key`; `programs` then holds one binary per pass. Any other outcome is a miss.
bool readEffectCache(const std::wstring& path, const std::string& key, std::vector<EffectCacheProgram>& programs);
// Writes the file through the atomic writer, creating the cache folder; false on failure.
bool writeEffectCache(const std::wstring& path, const std::string& key, const std::vector<EffectCacheProgram>& programs);
// Deletes a cache file (and its backup); failures are ignored.
void deleteEffectCacheFile(const std::wstring& path);

// Counts since start, for tests and benchmarks.
struct EffectCacheStats {
    unsigned hits = 0;       // programs taken from the cache
    unsigned misses = 0;     // loads that found no usable file
    unsigned refused = 0;    // files whose binaries the driver refused
    unsigned writes = 0;     // files written
};
EffectCacheStats& effectCacheStats();

} // namespace Lanthorn
