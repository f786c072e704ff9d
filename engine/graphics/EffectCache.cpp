#include "engine/graphics/EffectCache.h"

#include "engine/core/ApplicationInfo.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"

#include <epoxy/gl.h>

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

const char MAGIC[8] = {'Q', 'F', 'X', 'C', 'A', 'C', 'H', '1'};
constexpr std::size_t MAX_CACHE_FILE = 64u << 20;
constexpr std::uint32_t MAX_PROGRAMS = 1024;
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
// Reads the whole cache file; false when it is missing, no regular file, empty or larger
// than MAX_CACHE_FILE.
bool readCacheFile(const std::string& osPath, std::string& bytes)
{
    std::FILE* file = Platform::openForReading(osPath);
    if (!file)
        return false;
    bool read = false;
    if (::fseeko(file, 0, SEEK_END) == 0) {
        const off_t size = ::ftello(file);
        if (size > 0 && std::size_t(size) <= MAX_CACHE_FILE && ::fseeko(file, 0, SEEK_SET) == 0) {
            bytes.assign(std::size_t(size), '\0');
            read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
        }
    }
    std::fclose(file);
    return read;
}
} // namespace

bool readEffectCache(const std::wstring& path, const std::string& key, std::vector<EffectCacheProgram>& programs)
{
    programs.clear();
    std::string bytes;
    if (!readCacheFile(Platform::toOsPath(path), bytes))
        return false;

    std::size_t at = 0;
    std::string magic, storedKey;
    std::uint32_t keySize = 0, count = 0;
    if (!getBytes(bytes, at, sizeof MAGIC, magic) || magic != std::string(MAGIC, sizeof MAGIC))
        return false;
    if (!getU32(bytes, at, keySize) || keySize > 1024 || !getBytes(bytes, at, keySize, storedKey) || storedKey != key)
        return false;
    if (!getU32(bytes, at, count) || count == 0 || count > MAX_PROGRAMS)
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        EffectCacheProgram program;
        std::uint32_t length = 0;
        if (!getU32(bytes, at, program.format) || !getU32(bytes, at, length) || length == 0 ||
            !getBytes(bytes, at, length, program.bytes)) {
            programs.clear();
            return false;
        }
        programs.push_back(std::move(program));
    }
    if (at != bytes.size()) {
        programs.clear();
        return false;
    }
    return true;
}

bool writeEffectCache(const std::wstring& path, const std::string& key, const std::vector<EffectCacheProgram>& programs)
{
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
    putU32(bytes, std::uint32_t(key.size()));
    bytes += key;
    putU32(bytes, std::uint32_t(programs.size()));
    for (const EffectCacheProgram& program : programs) {
        putU32(bytes, program.format);
        putU32(bytes, std::uint32_t(program.bytes.size()));
        bytes += program.bytes;
    }
    Platform::WriteError error;
    if (!Platform::writeFileAtomically(osPath, bytes, &error)) {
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
