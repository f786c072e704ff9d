#include "platform/AtomicFile.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// [SECTION] Helpers
// [SECTION] Saving
// [SECTION] Test hooks

namespace Platform {

// [SECTION] Helpers

namespace {

AtomicWriteHook g_hook = nullptr;

// Asks the test hook whether a step may go on; a refused step fails with EIO.
bool stepAllowed(AtomicWriteStep step)
{
    if (g_hook && !g_hook(step)) {
        errno = EIO;
        return false;
    }
    return true;
}

// Fills `error` (when given) with the code and "what \"path\": reason" and returns false.
bool fail(WriteError* error, const char* what, const std::string& path, int code)
{
    if (error) {
        error->code = code;
        error->message = std::string(what) + " \"" + path + "\": " + std::strerror(code);
    }
    return false;
}

// Splits a path into its folder ("." for a bare name) and its last component.
void splitPath(const std::string& path, std::string& folder, std::string& name)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

// Writes all bytes to the descriptor, retrying after interruptions; false on an error or a
// write that makes no progress (errno tells which).
bool writeAll(int fd, const char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        size_t chunk = size - done;
        if (chunk > (size_t(1) << 30))
            chunk = size_t(1) << 30;
        ssize_t written = ::write(fd, data + done, chunk);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        done += size_t(written);
    }
    return true;
}

// The name of a temporary file for a save of `name`: ".<name>.tmp<process id>.<counter>".
std::string temporaryNameOf(const std::string& name, unsigned counter)
{
    return "." + name + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter);
}

// True when `text` is a run of 1 to 10 decimal digits; its value goes to `value`.
bool parseDigits(const std::string& text, long& value)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stol(text);
    return true;
}

// True when the name is one temporaryNameOf makes; `pid` receives its process id.
bool isTemporaryName(const std::string& name, long& pid)
{
    const size_t dot = name.rfind('.');
    if (name.empty() || name[0] != '.' || dot == std::string::npos || dot < 6)
        return false;
    const size_t tmp = name.rfind(".tmp", dot - 1);
    long counter = 0;
    return tmp != std::string::npos && tmp >= 2 && parseDigits(name.substr(dot + 1), counter) &&
           parseDigits(name.substr(tmp + 4, dot - tmp - 4), pid);
}

// True while a process of that id exists (one of another user counts too).
bool processRuns(long pid)
{
    return pid > 0 && pid <= INT_MAX && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Removes the leftover temporaries among the entries of one folder, adding their paths to
// `removed`; adds the subfolders (never links to folders) to `subfolders` when given.
void removeTemporariesIn(const std::filesystem::path& folder, std::vector<std::string>& removed,
                         std::vector<std::filesystem::path>* subfolders)
{
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::filesystem::file_status status = it->symlink_status(error);
        long pid = 0;
        if (error)
            break;
        if (std::filesystem::is_directory(status)) {
            if (subfolders)
                subfolders->push_back(it->path());
        } else if (std::filesystem::is_regular_file(status) &&
                   isTemporaryName(it->path().filename().string(), pid) && !processRuns(pid) &&
                   ::unlink(it->path().c_str()) == 0) {
            removed.push_back(it->path().string());
        }
    }
}

// Creates a fresh temporary file beside the target; -1 on failure (errno set).
int createTemporary(const std::string& folder, const std::string& name, std::string& tempPath)
{
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = folder + "/" + temporaryNameOf(name, counter++);
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Copies the file's bytes to `copyPath` (used where hard links are not available).
bool copyFile(const std::string& path, const std::string& copyPath)
{
    int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    int out = ::open(copyPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        if (!writeAll(out, buffer, size_t(got))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    if (::close(out) != 0)
        ok = false;
    return ok;
}

// Puts the current content of `path` into a fresh temporary beside it (a hard link, else a
// copy), to become "<path>.bak" once the new content is in place: a save that fails keeps the
// file and its old backup as they were. Empty when no backup could be prepared, which is not
// fatal to the save.
std::string prepareBackup(const std::string& folder, const std::string& name, const std::string& path)
{
    if (!stepAllowed(AtomicWriteStep::Backup))
        return {};
    std::string backupTemp;
    int fd = createTemporary(folder, name + ".bak", backupTemp);
    if (fd < 0)
        return {};
    ::close(fd);
    ::unlink(backupTemp.c_str());
    if (::link(path.c_str(), backupTemp.c_str()) == 0 || copyFile(path, backupTemp))
        return backupTemp;
    ::unlink(backupTemp.c_str());
    return {};
}

// Fsyncs a folder so that a rename inside it survives a power loss. File systems that
// cannot sync folders count as success.
bool syncFolder(const std::string& folder)
{
    if (!stepAllowed(AtomicWriteStep::SyncFolder))
        return false;
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int result = ::fsync(fd);
    int code = errno;
    ::close(fd);
    if (result != 0 && (code == EINVAL || code == ENOTSUP || code == EROFS))
        return true;
    errno = code;
    return result == 0;
}

} // namespace

// [SECTION] Saving

std::string backupPathOf(const std::string& path)
{
    return path + ".bak";
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, WriteError* error, BackupRule backup)
{
    std::string folder, name;
    splitPath(path, folder, name);
    if (name.empty())
        return fail(error, "cannot save to", path, EISDIR);

    std::string tempPath;
    int fd = -1;
    if (stepAllowed(AtomicWriteStep::CreateTemporary))
        fd = createTemporary(folder, name, tempPath);
    if (fd < 0)
        return fail(error, "cannot create a temporary file for", path, errno);

    // Write and flush the new content; any failure leaves the target alone.
    const char* what = nullptr;
    if (!stepAllowed(AtomicWriteStep::Write) || !writeAll(fd, bytes.data(), bytes.size()))
        what = "cannot write";
    else if (!stepAllowed(AtomicWriteStep::SyncFile) || ::fsync(fd) != 0)
        what = "cannot flush to disk";
    int code = errno;
    struct stat old;
    bool targetExists = ::lstat(path.c_str(), &old) == 0;
    if (!what && targetExists && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    if (::close(fd) != 0 && !what) {
        what = "cannot write";
        code = errno;
    }
    if (what) {
        ::unlink(tempPath.c_str());
        return fail(error, what, path, code);
    }

    // Only a regular file's content is worth a backup: a link (to nothing, perhaps) is not.
    const bool keepsBackup = backup == BackupRule::KeepPrevious && targetExists && S_ISREG(old.st_mode);
    const std::string backupTemp = keepsBackup ? prepareBackup(folder, name, path) : "";

    if (!stepAllowed(AtomicWriteStep::Rename) || ::rename(tempPath.c_str(), path.c_str()) != 0) {
        code = errno;
        ::unlink(tempPath.c_str());
        if (!backupTemp.empty())
            ::unlink(backupTemp.c_str());
        return fail(error, "cannot replace", path, code);
    }
    if (!backupTemp.empty() && ::rename(backupTemp.c_str(), backupPathOf(path).c_str()) != 0)
        ::unlink(backupTemp.c_str());
    if (!syncFolder(folder))
        return fail(error, "saved, but cannot flush the folder of", path, errno);
    return true;
}

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

std::vector<std::string> removeLeftoverTemporaries(const std::string& folder)
{
    std::vector<std::string> removed;
    std::vector<std::filesystem::path> subfolders;
    removeTemporariesIn(folder, removed, &subfolders);
    for (const std::filesystem::path& subfolder : subfolders)
        removeTemporariesIn(subfolder, removed, nullptr);
    return removed;
}

// [SECTION] Test hooks

void setAtomicWriteHook(AtomicWriteHook hook)
{
    g_hook = hook;
}

} // namespace Platform
