#include "platform/FileLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// Fills `error` (when given) with "\"path\": reason" and returns Failed.
FileLock::Result failed(std::string* error, const std::string& osPath, const std::string& reason)
{
    if (error)
        *error = "\"" + osPath + "\": " + reason;
    return FileLock::Result::Failed;
}

} // namespace

FileLock::~FileLock()
{
    release();
}

FileLock::Result FileLock::take(const std::string& osPath, std::string* error)
{
    release();
    // Read access is enough for the lock; O_NONBLOCK keeps a FIFO from holding the open up,
    // and O_CLOEXEC keeps the lock from living on in a program started from here.
    int descriptor = ::open(osPath.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return failed(error, osPath, errno == ELOOP ? "a symbolic link, not a regular file" : std::strerror(errno));
    struct stat info;
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return failed(error, osPath, "not a regular file");
    }
    int result;
    do
        result = ::flock(descriptor, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        int code = errno;
        ::close(descriptor);
        if (code == EWOULDBLOCK)
            return Result::InUse;
        return failed(error, osPath, std::strerror(code));
    }
    m_descriptor = descriptor;
    return Result::Taken;
}

void FileLock::release()
{
    if (m_descriptor < 0)
        return;
    ::close(m_descriptor);
    m_descriptor = -1;
}

} // namespace Platform
