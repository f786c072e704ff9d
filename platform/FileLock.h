#pragma once
// An advisory lock that lets one process at a time own a folder.
//
// The program takes it on a file in the user data folder at start ("quindle.lock"), so that
// a second copy started on the same folder finds it in use and ends instead of playing on and
// saving over the first one's progress. The lock is the system's (flock): it belongs to the
// open file, is not inherited by programs the process starts, and is released by the system
// when the process ends in any way, a crash or a kill included; the lock file itself stays.

#include <string>

namespace Platform {

// Holds the advisory lock of one lock file while it lives.
class FileLock {
public:
    // What `take` found.
    enum class Result {
        Taken, // the lock is ours until release or destruction
        InUse, // another open of the file, in this or another process, holds it
        Failed // the file cannot be opened or locked (no permission, not a regular file)
    };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Opens the lock file at `osPath` (creating an empty one when missing) and takes its
    // lock without waiting. A symbolic link, a FIFO or anything else that is not a regular
    // file is refused, never followed or waited on. On Failed, `error` (when given) receives
    // the path and the system's reason. A lock already held is released first.
    Result take(const std::string& osPath, std::string* error = nullptr);

    // Gives the lock up; nothing happens when none is held.
    void release();

    // True while the lock is held.
    bool isHeld() const { return m_descriptor >= 0; }

private:
    int m_descriptor = -1;
};

} // namespace Platform
