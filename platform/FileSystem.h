#pragma once
// The operating-system boundary for files and folders. The engine names files the way its
// data does, with backslashes and without regard to case ("data\GUI\Menus.mnu"); this layer
// turns such names into UTF-8 paths with "/" and finds them on a case-sensitive disk.
//
// Every function here takes and returns OS paths (UTF-8, "/" separators) except `toOsPath`,
// which makes one from an engine path. A missing exact name falls back to a case-insensitive
// match, component by component (letters A-Z only, as the engine's own names compare); when
// the exact path exists, that costs a single system call. The file layer (engine/core/File.h)
// and the application information (engine/core/ApplicationInfo.h) are the main callers;
// whatever reads a file on disk opens it through `openForReading`.
//
// [SECTION] Path conversion
// [SECTION] Finding and opening
// [SECTION] Folders
// [SECTION] Well-known places

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

// [SECTION] Path conversion

// Turns an engine path into an OS path: UTF-8, every "\" becomes "/", and runs of
// separators collapse into one ("data\\gui\menus.mnu" gives "data/gui/menus.mnu").
std::string toOsPath(const std::wstring& path);

// [SECTION] Finding and opening

// The path of something that exists on disk under `osPath`: the path itself when it exists,
// else the path whose components match it case-insensitively (where several names of a
// folder match, the smallest in byte order); empty when nothing matches.
std::string resolvePath(const std::string& osPath);

// Opens a regular file for reading in binary mode ("rb"), falling back to a case-insensitive
// match. This is the one way the program opens a file on disk to read it. It never waits:
// what is not a regular file (a FIFO, a device, a socket, a folder) is refused without
// reading from it. Null when nothing is there or it cannot be opened; in the second case
// `refusal`, when given, receives the path and the reason (for example
// "\"/home/a/config.cfg\" is a FIFO, not a regular file"); it is left empty for a path
// where nothing exists.
std::FILE* openForReading(const std::string& osPath, std::string* refusal = nullptr);

// Creates an empty regular file at `osPath` (no case-insensitive match) and opens it for
// writing ("wb"). Whatever stood there is replaced, never written through: an old file, a
// symbolic link (its target stays untouched), a FIFO or a socket. Null when that fails (a
// folder in the way, no permission), with the path and the reason in `error` when given.
std::FILE* createFreshFile(const std::string& osPath, std::string* error = nullptr);

// The size of an open file, measured by seeking to its end (where the stream is left); -1
// when that fails.
std::int64_t measureSize(std::FILE* handle);

// A byte range of an open file that stays readable after the handle it came from closes: it
// reads through a descriptor of its own, at any offset, without moving anyone's file
// position. The font faces read their files through it as they need them. Reads stop at the
// range's end; a file that shrank meanwhile gives short reads, never a crash.
class FileRange {
public:
    // The range [begin, begin + size) of the open file; null when the handle is null, the
    // range is negative or the system refuses a descriptor.
    static std::shared_ptr<FileRange> share(std::FILE* handle, std::int64_t begin, std::int64_t size);
    ~FileRange();
    FileRange(const FileRange&) = delete;
    FileRange& operator=(const FileRange&) = delete;

    // The bytes in the range.
    std::uint64_t size() const { return m_size; }
    // Copies up to `count` bytes from `offset` (inside the range) into `out`; returns how many
    // were read (0 at or past the end, or when the file cannot be read).
    std::size_t read(std::uint64_t offset, void* out, std::size_t count) const;

private:
    FileRange(int descriptor, std::int64_t begin, std::uint64_t size);

    int m_descriptor = -1;
    std::int64_t m_begin = 0;
    std::uint64_t m_size = 0;
};

// Why `openForReading` finds nothing to read at the path, in the system's words ("No such
// file or directory", "Permission denied", "Is a directory"); empty when it can be read.
std::string readFailureReason(const std::string& osPath);

// True when anything (file or folder) exists under the path, case-insensitively.
bool pathExists(const std::string& osPath);

// True when a folder exists under the path, case-insensitively.
bool folderExists(const std::string& osPath);

// True when a regular file exists under the path, case-insensitively.
bool fileExists(const std::string& osPath);

// [SECTION] Folders

// True when the name matches a pattern of "*" (any run of characters) and "?" (any one
// byte), comparing letters A-Z without regard to case.
bool matchesPattern(const std::string& name, const std::string& pattern);

// The names of the entries (files and folders, never "." or "..") of the folder that match
// the pattern, sorted by name. The folder is found case-insensitively; a missing folder
// gives no names.
std::vector<std::string> listFolder(const std::string& folderOsPath, const std::string& pattern);

// Creates the folder and every missing level above it. True when the folder exists
// afterwards; otherwise false, with the reason in `error` (the system's words, or that a
// file of that name is in the way).
bool createFolders(const std::string& osPath, std::string& error);

// Makes the folder the process's working folder; false when that fails.
bool changeFolder(const std::string& osPath);

// Keeps a file that cannot be used (or a link) for the player to look at: renames it to the
// first free name of "<path>.broken", "<path>.broken.1", ..., so that no save writes over it
// and no file kept earlier is replaced. The new path, or empty with the system's reason in
// `error` when it could not be renamed.
std::string keepFileAside(const std::string& osPath, std::string& error);

// [SECTION] Well-known places

// The process's working folder (absolute); empty when it cannot be read.
std::string currentFolder();

// The working folder when the process started (absolute): recorded before the program's
// entry runs, so it stays the same when the program changes its working folder. Empty when
// it could not be read.
std::string startFolder();

// The full path of the running program (from /proc/self/exe); empty when unknown.
std::string executablePath();

// The user's home folder: $HOME, else the password database's entry; empty when unknown.
std::string homeFolder();

// Where the user's application data lives: $XDG_DATA_HOME when it is set to an absolute
// path, else the home folder plus "/.local/share".
std::string userDataHome();

} // namespace Platform
