/*
 * Finds, opens, lists and creates files and folders for a program whose paths may differ in letter
 * case or slashes from what is on disk. Reading, listing and the existence checks go through
 * resolvePath, which turns a path into the one really present or into an empty string. Creating,
 * renaming and changing folder take the path exactly as written. Failures come back as null, false
 * or empty values, with the reason in a string where the caller can pass one.
 */
#include "platform/FileSystem.h"

// [SECTION] Path conversion
// [SECTION] Finding and opening
// [SECTION] Folders
// [SECTION] Well-known places

#include "platform/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// Only the ASCII letters change, whatever the locale; the bytes of other UTF-8 characters have to
// match exactly.
char lowerByte(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(const std::string& a, const char* b)
{
    // The test for the terminator inside the loop keeps b from being read past its end, and the
    // one after it rejects a longer b: "map" does not equal "maps".
    size_t i = 0;
    for (; i < a.size(); ++i)
        if (b[i] == '\0' || lowerByte(a[i]) != lowerByte(b[i]))
            return false;
    return b[i] == '\0';
}

// Follows symbolic links, so a link whose target is missing counts as absent.
bool statPath(const std::string& osPath, struct stat& info)
{
    return !osPath.empty() && ::stat(osPath.c_str(), &info) == 0;
}

// What kind of thing a stat record describes, for messages ("a FIFO").
const char* kindOf(const struct stat& info)
{
    if (S_ISDIR(info.st_mode))
        return "a folder";
    if (S_ISFIFO(info.st_mode))
        return "a FIFO";
    if (S_ISSOCK(info.st_mode))
        return "a socket";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return "a device";
    return "something else";
}

// Fills `refusal` (when given) with the quoted path followed by `why`.
void refuse(std::string* refusal, const std::string& path, const std::string& why)
{
    if (refusal)
        *refusal = "\"" + path + "\"" + why;
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    // An empty folder means the current one; adding a slash here would turn a relative name into
    // one at the root.
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// The entry of `folder` whose name equals `name` ignoring case; the smallest such name
// when several do, so the choice does not depend on the folder's internal order.
std::string findIgnoringCase(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::string();
    std::string best;
    while (const dirent* entry = ::readdir(dir)) {
        // The comparison goes by bytes, so capitals win: of "Data" and "data", "Data" is chosen.
        if (equalsIgnoringCase(name, entry->d_name) && (best.empty() || best > entry->d_name))
            best = entry->d_name;
    }
    ::closedir(dir);
    return best;
}

} // namespace

// [SECTION] Path conversion

std::string toOsPath(const std::wstring& path)
{
    std::wstring slashed;
    slashed.reserve(path.size());
    for (wchar_t c : path) {
        // Both kinds of slash become "/" and a run of them becomes one, so data\\maps/a and
        // data/maps/a give the same path.
        if (c != L'\\' && c != L'/')
            slashed += c;
        else if (slashed.empty() || slashed.back() != L'/')
            slashed += L'/';
    }
    return wideToUtf8(slashed);
}

// [SECTION] Finding and opening

std::string resolvePath(const std::string& osPath)
{
    struct stat info;
    if (osPath.empty())
        return std::string();
    // A path that exists as written wins over other spellings and spares the folder listings
    // below.
    if (statPath(osPath, info))
        return osPath;

    // Walk the components, keeping each that exists as written and looking the others up
    // in their folder's listing.
    std::string resolved = osPath[0] == '/' ? "/" : "";
    size_t start = 0;
    // For "data/maps" (9 bytes) start goes 0, 5, 10. The last component takes the end of the
    // string as its slash, which puts start past the size and ends the loop.
    while (start <= osPath.size()) {
        size_t slash = osPath.find('/', start);
        if (slash == std::string::npos)
            slash = osPath.size();
        std::string component = osPath.substr(start, slash - start);
        start = slash + 1;
        if (component.empty())
            continue;
        std::string exact = joinPath(resolved, component);
        // "." and ".." are kept without a look at the disk; the check after the loop covers them.
        // For other names the exact spelling is tried before the listing.
        if (component == "." || component == ".." || statPath(exact, info)) {
            resolved = exact;
            continue;
        }
        std::string match = findIgnoringCase(resolved, component);
        // One component that cannot be found fails the whole path, so a file yet to be created
        // resolves to nothing.
        if (match.empty())
            return std::string();
        resolved = joinPath(resolved, match);
    }
    // A name found in a listing may still be a link without a target, so the finished path is
    // checked once more.
    return statPath(resolved, info) ? resolved : std::string();
}

// A null result with refusal left empty means nothing was found; with text in it, something is
// there but could not be opened as a regular file.
std::FILE* openForReading(const std::string& osPath, std::string* refusal)
{
    if (refusal)
        refusal->clear();
    std::string resolved = resolvePath(osPath);
    if (resolved.empty())
        return nullptr;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
    int fd = ::open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        refuse(refusal, resolved, std::string(": ") + std::strerror(errno));
        return nullptr;
    }
    struct stat info;
    // The open descriptor is examined, not the path, so what was checked is what gets read even if
    // the name is replaced meanwhile.
    bool measured = ::fstat(fd, &info) == 0;
    if (!measured || !S_ISREG(info.st_mode)) {
        refuse(refusal, resolved, measured ? std::string(" is ") + kindOf(info) + ", not a regular file"
                                           : std::string(": ") + std::strerror(errno));
        ::close(fd);
        return nullptr;
    }
    // Reads of the regular file may block as usual from here on.
    int flags = ::fcntl(fd, F_GETFL);
    std::FILE* handle = nullptr;
    if (flags != -1 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
        handle = ::fdopen(fd, "rb");
    if (!handle) {
        // The reason is taken before the close, which may change errno. On success the handle owns
        // the descriptor and closes it in fclose.
        refuse(refusal, resolved, std::string(": ") + std::strerror(errno));
        ::close(fd);
    }
    return handle;
}

// An existing file is removed and not truncated, so other hard links to it keep their contents.
// The parent folder must already exist.
std::FILE* createFreshFile(const std::string& osPath, std::string* error)
{
    if (error)
        error->clear();
    struct stat info;
    // lstat looks at a link itself, so the link is removed and its target stays untouched.
    if (::lstat(osPath.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            refuse(error, osPath, " is a folder");
            return nullptr;
        }
        // ENOENT is accepted because the entry may have vanished since the look above, which is
        // the state wanted here.
        if (::unlink(osPath.c_str()) != 0 && errno != ENOENT) {
            refuse(error, osPath, std::string(": ") + std::strerror(errno));
            return nullptr;
        }
    }
    // O_EXCL with O_CREAT refuses whatever appeared meanwhile, a link included.
    int fd = ::open(osPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    std::FILE* handle = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (!handle) {
        refuse(error, osPath, std::string(": ") + std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
    }
    return handle;
}

// Repeats the steps of opening to find which one fails; an empty answer means the file could be
// opened just now.
std::string readFailureReason(const std::string& osPath)
{
    std::string resolved = resolvePath(osPath);
    struct stat info;
    if (resolved.empty()) {
        // The exact path tells the system's reason (a missing file, a file where a folder
        // should be, a folder that may not be searched).
        int code = osPath.empty() || ::stat(osPath.c_str(), &info) == 0 ? ENOENT : errno;
        return std::strerror(code);
    }
    if (!statPath(resolved, info))
        return std::strerror(errno);
    if (S_ISDIR(info.st_mode))
        return std::strerror(EISDIR);
    if (!S_ISREG(info.st_mode))
        return std::string("it is ") + kindOf(info) + ", not a regular file";
    int fd = ::open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    return std::string();
}

// Leaves the position at the end of the file, so the caller must seek back before reading. A
// failure of either call gives -1.
std::int64_t measureSize(std::FILE* handle)
{
    if (::fseeko(handle, 0, SEEK_END) != 0)
        return -1;
    return ::ftello(handle);
}

// The range holds its own duplicate of the descriptor and so stays readable after the handle is
// closed. The size is not compared with the file's; a range reaching past the end shows up as a
// short read.
std::shared_ptr<FileRange> FileRange::share(std::FILE* handle, std::int64_t begin, std::int64_t size)
{
    if (!handle || begin < 0 || size < 0)
        return nullptr;
    const int descriptor = ::fcntl(::fileno(handle), F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0)
        return nullptr;
    return std::shared_ptr<FileRange>(new FileRange(descriptor, begin, std::uint64_t(size)));
}

// Takes over the descriptor, which the destructor closes.
FileRange::FileRange(int descriptor, std::int64_t begin, std::uint64_t size)
    : m_descriptor(descriptor), m_begin(begin), m_size(size)
{
}

FileRange::~FileRange()
{
    ::close(m_descriptor);
}

std::size_t FileRange::read(std::uint64_t offset, void* out, std::size_t count) const
{
    // This check also keeps the subtraction below from wrapping. With a size of 100, an offset of
    // 90 and a count of 50, 10 bytes are read.
    if (offset >= m_size)
        return 0;
    count = std::size_t(std::min<std::uint64_t>(count, m_size - offset));
    std::size_t done = 0;
    while (done < count) {
        // pread takes an explicit position and leaves the file offset alone, which the duplicate
        // shares with the original handle.
        const ssize_t got = ::pread(m_descriptor, static_cast<char*>(out) + done, count - done,
                                    off_t(m_begin + std::int64_t(offset + done)));
        if (got < 0 && errno == EINTR)
            continue;
        // The end of the file and an error both stop the loop, so callers learn of either only by
        // comparing the returned count with the one they asked for.
        if (got <= 0)
            break;
        done += std::size_t(got);
    }
    return done;
}

bool pathExists(const std::string& osPath)
{
    return !resolvePath(osPath).empty();
}

bool folderExists(const std::string& osPath)
{
    struct stat info;
    // A missing path resolves to an empty string, which statPath refuses.
    return statPath(resolvePath(osPath), info) && S_ISDIR(info.st_mode);
}

bool fileExists(const std::string& osPath)
{
    struct stat info;
    return statPath(resolvePath(osPath), info) && S_ISREG(info.st_mode);
}

// [SECTION] Folders

bool matchesPattern(const std::string& name, const std::string& pattern)
{
    // Greedy matching with one point of return: the last "*" seen and where it was tried.
    size_t n = 0, p = 0;
    // For "a.b.txt" and "*.txt", the first "." matches but "b" fails against "t", so matching
    // resumes after the star with one more byte given to it, until ".txt" lines up with the end.
    // "?" stands for one byte, not for one multi-byte character.
    size_t starPattern = std::string::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || lowerByte(pattern[p]) == lowerByte(name[n]))) {
            ++p;
            ++n;
        } else if (starPattern != std::string::npos) {
            // Also reached when the pattern is used up but the name is not: "*.txt" on "a.txt.bak"
            // tries on from here and finally fails.
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so "readme*" accepts "readme", while "*.*" still wants a dot
    // in the name.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<std::string> listFolder(const std::string& folderOsPath, const std::string& pattern)
{
    std::vector<std::string> names;
    std::string folder = folderOsPath.empty() ? std::string(".") : resolvePath(folderOsPath);
    if (folder.empty() || pattern.empty())
        return names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != ".." && matchesPattern(name, pattern))
            names.push_back(name);
    }
    ::closedir(dir);
    // readdir promises no order; sorting by bytes makes the result repeatable, with capitals
    // before small letters.
    std::sort(names.begin(), names.end());
    return names;
}

bool createFolders(const std::string& osPath, std::string& error)
{
    error.clear();
    if (osPath.empty()) {
        error = "no folder named";
        return false;
    }
    std::error_code code;
    std::filesystem::create_directories(osPath, code);
    std::error_code ignored;
    // Success is judged by what stands there afterwards, not by the error code, so a folder that
    // existed already or was made by another process meanwhile counts.
    const std::filesystem::file_status status = std::filesystem::status(osPath, ignored);
    if (std::filesystem::is_directory(status))
        return true;
    if (std::filesystem::exists(status))
        error = std::string("a file of that name is in the way (") + std::strerror(EEXIST) + ")";
    else
        error = code ? code.message() : std::string("it cannot be created");
    return false;
}

// Changes the folder for the whole process, so relative paths mean something else from then on;
// startFolder keeps its answer.
bool changeFolder(const std::string& osPath)
{
    return !osPath.empty() && ::chdir(osPath.c_str()) == 0;
}

namespace {

// The most names tried for files kept aside beside one file.
constexpr unsigned MAX_KEPT_FILES = 1000;

// Renames without replacing: false with EEXIST when `to` exists. Where the file system cannot
// refuse by itself, a look before the rename stands in.
bool renameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These two codes say that the file system or the kernel lacks the flag; any other is a real
    // failure, left in errno for the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat info;
    // lstat makes a link without a target count as taken, where stat would report the name as
    // free.
    if (::lstat(to.c_str(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace

std::string keepFileAside(const std::string& osPath, std::string& error)
{
    error.clear();
    for (unsigned n = 0; n < MAX_KEPT_FILES; ++n) {
        // For "a.sav" the names tried are "a.sav.broken", "a.sav.broken.1" and so on up to
        // "a.sav.broken.999".
        const std::string kept = osPath + ".broken" + (n ? "." + std::to_string(n) : std::string());
        if (renameWithoutReplacing(osPath, kept))
            return kept;
        // Only a taken name leads to the next number; a missing source file, for one, ends the
        // search at once. The check relies on errno as the rename left it, so no other call may
        // come between.
        if (errno != EEXIST) {
            error = std::strerror(errno);
            return std::string();
        }
    }
    error = "every name up to \"" + osPath + ".broken." + std::to_string(MAX_KEPT_FILES - 1) + "\" is taken";
    return std::string();
}

// [SECTION] Well-known places

std::string currentFolder()
{
    std::error_code code;
    std::filesystem::path path = std::filesystem::current_path(code);
    return code ? std::string() : path.string();
}

namespace {

// The working folder as the process's static objects are built, before the entry runs.
const std::string g_startFolder = currentFolder();

} // namespace

std::string startFolder()
{
    // Must not be reached from another source file's static initialiser, which may run before this
    // string is built.
    return g_startFolder;
}

std::string executablePath()
{
    std::error_code code;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", code);
    return code ? std::string() : path.string();
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    // An empty HOME is treated like an unset one, and the user database is asked next.
    if (home && *home)
        return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // The call returns 0 even when the user has no entry, hence the separate test of found. pw_dir
    // points into buffer, so it is copied into the returned string before the buffer goes.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    return std::string();
}

std::string userDataHome()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // The XDG rules have relative values ignored, so only an absolute path is accepted; otherwise
    // the default under the home folder applies.
    if (dataHome && dataHome[0] == '/')
        return dataHome;
    std::string home = homeFolder();
    if (home.empty())
        return std::string();
    return joinPath(home, ".local/share");
}

} // namespace Platform
