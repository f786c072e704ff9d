#pragma once
// Saving a whole file so that a crash, a kill or a full disk never leaves it half written.
//
// `writeFileAtomically` is the one way the program writes a file (settings, profiles,
// screenshots, caches): the bytes go to a temporary file in the target's folder, which is
// flushed to the disk and then renamed over the target, so the target holds either the old
// or the new content, never a mixture. The previous content is kept beside it as a backup
// ("<name>.bak"). Property files reach it through `Lanthorn::writeXML`.
//
// [SECTION] Saving
// [SECTION] Test hooks

#include <string>
#include <vector>

namespace Platform {

// [SECTION] Saving

// What a save does with the backup "<name>.bak".
enum class BackupRule {
    KeepPrevious, // the content being replaced becomes the backup (the usual save)
    LeaveAlone,   // the backup stays as it is: the content being replaced was made from nothing
                  // (defaults only, nothing read) and must not push a good backup out
};

// Why a save failed: the system's error code (errno; 0 when the failure was not the system's)
// and a line naming the path and the reason.
struct WriteError {
    int code = 0;
    std::string message;
};

// Replaces the file at `path` (a UTF-8 OS path) with `bytes`:
//  1. writes a new temporary file in the same folder, and flushes and fsyncs it;
//  2. when the target exists, puts its content into a second temporary file (a hard link,
//     else a copy);
//  3. renames the temporary file over the target, then the second one over "<path>.bak" (the
//     backup of the save before is replaced), and fsyncs the folder.
// With BackupRule::LeaveAlone, or when the target is not a regular file (a link is replaced,
// never kept), step 2 is left out and "<path>.bak" stays as it was.
// A new file gets the usual permissions (0666 less the umask); a replaced file keeps its
// permission bits. True on success. On any failure of steps 1 or 3 the temporary files are
// removed, the old file and its backup stay as they were, false is returned and, when `error` is given, it
// receives the system's error code and a message naming the path and the reason. A backup that cannot be made does not
// stop the save (the rename alone keeps the target whole). A symbolic link at `path` is
// replaced by a regular file, not followed.
bool writeFileAtomically(const std::string& path, const std::string& bytes, WriteError* error = nullptr,
                         BackupRule backup = BackupRule::KeepPrevious);

// The name of the backup that a save of `path` keeps: `path` followed by ".bak".
std::string backupPathOf(const std::string& path);

// Makes a write beyond the process's file-size limit (RLIMIT_FSIZE) fail with an error that
// the writer reports, instead of ending the process with SIGXFSZ: the signal is ignored from
// then on. The program calls it at start, and so does the engine when it is created.
void ignoreFileSizeSignal();

// Removes the temporary files that saves cut short (a crash, a kill, a power loss) left in
// `folder` and in its direct subfolders: only regular files named as this writer names them,
// and only those of processes that no longer run. Returns the paths removed.
std::vector<std::string> removeLeftoverTemporaries(const std::string& folder);

// [SECTION] Test hooks

// The steps of a save, in order, as a test hook sees them.
enum class AtomicWriteStep {
    CreateTemporary, // creating the temporary file
    Write,           // writing the bytes into it
    SyncFile,        // fsync of the temporary file
    Backup,          // keeping the old file as "<name>.bak"
    Rename,          // renaming the temporary file over the target
    SyncFolder,      // fsync of the folder
};

// For tests only: a function called before each step of every save. When it returns false,
// that step fails as if the system had refused it (the save then reports an I/O error). A
// test may also end the process inside it to simulate a crash at that point. Pass null to
// remove the hook.
using AtomicWriteHook = bool (*)(AtomicWriteStep step);
void setAtomicWriteHook(AtomicWriteHook hook);

} // namespace Platform
