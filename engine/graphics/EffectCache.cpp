#include "engine/graphics/EffectCache.h"

#include "engine/core/ApplicationInfo.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <cstdio>
#include <iterator>

namespace Lanthorn {

// [SECTION] Switches

namespace {
bool g_cacheEnabled = true;
bool g_cacheWriteEnabled = true;
std::wstring g_cacheFolderName = L"FXCache";
std::string g_driverOverride;
EffectCacheStats g_stats;

// File layout (numbers are 32-bit little endian, texts a length and their bytes): MAGIC, the
// driver's identity, the entry count, then per entry the technique's name, its key, the
// program count and per program the binary format, the length and the bytes.
const char MAGIC[8] = {'Q', 'F', 'X', 'C', 'A', 'C', 'H', '2'};
constexpr std::size_t MAX_CACHE_FILE = 64u << 20;
constexpr std::uint32_t MAX_PROGRAMS = 1024; // in the whole file
constexpr std::uint32_t MAX_TEXT = 4096;
} // namespace

bool getEffectCacheEnabled() { return g_cacheEnabled; }
void setEffectCacheEnabled(bool enabled) { g_cacheEnabled = enabled; }
bool getEffectCacheWriteEnabled() { return g_cacheWriteEnabled; }
void setEffectCacheWriteEnabled(bool enabled) { g_cacheWriteEnabled = enabled; }
const std::wstring& getEffectCacheFolderName() { return g_cacheFolderName; }
void setEffectCacheFolderName(const std::wstring& name) { g_cacheFolderName = name; }
EffectCacheStats& effectCacheStats() { return g_stats; }

// [SECTION] Keys

namespace {
const char* glText(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

std::uint64_t fnv1a(const std::string& text, std::uint64_t hash)
{
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string hex64(std::uint64_t value)
{
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
    return buffer;
}
} // namespace

std::string effectCacheDriverId()
{
    if (!g_driverOverride.empty())
        return g_driverOverride;
    return std::string(glText(GL_VENDOR)) + "|" + glText(GL_RENDERER) + "|" + glText(GL_VERSION);
}

void setEffectCacheDriverIdOverride(const std::string& id) { g_driverOverride = id; }

std::string effectCacheKey(const std::vector<std::string>& stageSources)
{
    // Two independent 64-bit hashes over length-prefixed pieces, so no two different source
    // sets can collide by moving text between stages.
    std::string all = effectCacheDriverId();
    all += '\0';
    for (const std::string& source : stageSources) {
        all += std::to_string(source.size());
        all += ':';
        all += source;
    }
    return hex64(fnv1a(all, 0xcbf29ce484222325ull)) + hex64(fnv1a(all, 0x84222325cbf29ce4ull)) + "-" +
           std::to_string(all.size());
}

bool effectCacheBinariesSupported()
{
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
}

// [SECTION] Reading and writing

namespace {
void putU32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

bool getU32(const std::string& in, std::size_t& at, std::uint32_t& value)
{
    if (in.size() - at < 4 || at > in.size())
        return false;
    value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(static_cast<unsigned char>(in[at + i])) << (8 * i);
    at += 4;
    return true;
}

bool getBytes(const std::string& in, std::size_t& at, std::size_t size, std::string& out)
{
    if (at > in.size() || in.size() - at < size)
        return false;
    out.assign(in, at, size);
    at += size;
    return true;
}

// Why a cache file cannot be used, for the log; empty while reading goes well.
struct ReadProblem {
    std::string text;
    bool fail(const std::string& what)
    {
        if (text.empty())
            text = what;
        return false;
    }
};

// Reads the whole cache file. False when nothing is there (no problem set) or when it cannot
// be read, is empty or larger than MAX_CACHE_FILE (problem set).
bool readCacheFile(const std::string& osPath, std::string& bytes, ReadProblem& problem)
{
    std::string refusal;
    std::FILE* file = Platform::openForReading(osPath, &refusal);
    if (!file)
        return refusal.empty() ? false : problem.fail(refusal);
    const std::int64_t size = Platform::measureSize(file);
    bool read = false;
    if (size <= 0 || std::uint64_t(size) > MAX_CACHE_FILE) {
        problem.fail("a size of " + std::to_string(size) + " bytes");
    } else if (::fseeko(file, 0, SEEK_SET) == 0) {
        bytes.assign(std::size_t(size), '\0');
        read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size() || problem.fail("a short read");
    }
    std::fclose(file);
    return read;
}

// Reads one length-prefixed text of at most `limit` bytes.
bool getText(const std::string& in, std::size_t& at, std::uint32_t limit, std::string& out)
{
    std::uint32_t size = 0;
    return getU32(in, at, size) && size <= limit && getBytes(in, at, size, out);
}

void putText(std::string& out, const std::string& text)
{
    putU32(out, std::uint32_t(text.size()));
    out += text;
}

bool parseEntry(const std::string& bytes, std::size_t& at, std::uint32_t& programsLeft, EffectCacheEntry& entry)
{
    std::uint32_t count = 0;
    if (!getText(bytes, at, MAX_TEXT, entry.technique) || !getText(bytes, at, MAX_TEXT, entry.key) ||
        !getU32(bytes, at, count) || count > programsLeft)
        return false;
    programsLeft -= count;
    for (std::uint32_t i = 0; i < count; ++i) {
        EffectCacheProgram program;
        std::uint32_t length = 0;
        if (!getU32(bytes, at, program.format) || !getU32(bytes, at, length) || length == 0 ||
            !getBytes(bytes, at, length, program.bytes))
            return false;
        entry.programs.push_back(std::move(program));
    }
    return true;
}

// Parses a whole file; the problem names what is wrong with it.
bool parseCacheFile(const std::string& bytes, std::vector<EffectCacheEntry>& entries, ReadProblem& problem)
{
    std::size_t at = 0;
    std::string magic, driver;
    std::uint32_t count = 0;
    if (!getBytes(bytes, at, sizeof MAGIC, magic) || magic != std::string(MAGIC, sizeof MAGIC))
        return problem.fail("not an effect cache file of this version");
    if (!getText(bytes, at, MAX_TEXT, driver) || !getU32(bytes, at, count) || count > MAX_PROGRAMS)
        return problem.fail("a broken header");
    if (driver != effectCacheDriverId())
        return problem.fail("made by another driver (" + driver + ")");
    std::uint32_t programsLeft = MAX_PROGRAMS;
    for (std::uint32_t i = 0; i < count; ++i) {
        EffectCacheEntry entry;
        if (!parseEntry(bytes, at, programsLeft, entry))
            return problem.fail("a broken entry " + std::to_string(i + 1));
        entries.push_back(std::move(entry));
    }
    return at == bytes.size() || problem.fail("bytes after the last entry");
}
} // namespace

bool readEffectCache(const std::wstring& path, std::vector<EffectCacheEntry>& entries)
{
    entries.clear();
    const std::string osPath = Platform::toOsPath(path);
    std::string bytes;
    ReadProblem problem;
    if (readCacheFile(osPath, bytes, problem) && parseCacheFile(bytes, entries, problem))
        return true;
    entries.clear();
    if (!problem.text.empty())
        logMessage(LOG_KIND_WARNING, 100,
                   L"Effect cache: " + fromUtf8(osPath) + L" is not used (" + fromUtf8(problem.text) +
                       L"); its techniques compile from source and the file is written anew");
    return false;
}

bool writeEffectCache(const std::wstring& path, const std::vector<EffectCacheEntry>& entries)
{
    // Without a user data folder (its problem was told where it is made) there is no cache.
    if (!Platform::folderExists(Platform::toOsPath(ApplicationInfo::getInstance()->getSavePath())))
        return false;
    std::string osPath = Platform::toOsPath(path);
    std::size_t slash = osPath.rfind('/');
    if (slash != std::string::npos) {
        std::string error;
        if (!Platform::createFolders(osPath.substr(0, slash), error)) {
            logMessage(LOG_KIND_WARNING, 100, L"Effect cache: " + fromUtf8(error));
            return false;
        }
    }
    std::string bytes(MAGIC, sizeof MAGIC);
    putText(bytes, effectCacheDriverId());
    putU32(bytes, std::uint32_t(entries.size()));
    for (const EffectCacheEntry& entry : entries) {
        putText(bytes, entry.technique);
        putText(bytes, entry.key);
        putU32(bytes, std::uint32_t(entry.programs.size()));
        for (const EffectCacheProgram& program : entry.programs) {
            putU32(bytes, program.format);
            putU32(bytes, std::uint32_t(program.bytes.size()));
            bytes += program.bytes;
        }
    }
    // A cache is made again from the sources at will: no backup of the file it replaces.
    Platform::WriteError error;
    if (!Platform::writeFileAtomically(osPath, bytes, &error, Platform::BackupRule::LeaveAlone)) {
        logMessage(LOG_KIND_WARNING, 100, L"Effect cache: " + fromUtf8(error.message));
        return false;
    }
    ++g_stats.writes;
    return true;
}

void deleteEffectCacheFile(const std::wstring& path)
{
    std::string osPath = Platform::toOsPath(path);
    std::remove(osPath.c_str());
    std::remove(Platform::backupPathOf(osPath).c_str());
}

} // namespace Lanthorn
