#pragma once
// Reading the engine's files: every property file, texture, effect, font, sound and spline
// is opened here by its relative data name ("data\gui\menus.mnu") through a search order
// (GOBFile.h): a packed archive or the disk, in turn. On the disk a name is tried as it
// stands and then under each search folder given on the command line.
//
// `File` is one opened file with its byte range; it reads the whole file as bytes or as
// text in the encoding its byte-order mark names (UTF-8, UTF-16 of either byte order), and
// without one as UTF-8 when it is valid UTF-8, else as Windows-1252 (decodeFileText, Text.h). The free functions test for files, list them, and split and join data paths,
// whose only separator is the backslash. Engine paths become OS paths in
// Platform::toOsPath (platform/FileSystem.h).
//
// [SECTION] File
// [SECTION] Search folders
// [SECTION] Finding and listing
// [SECTION] Paths

#include "engine/core/GOBFile.h"
#include "engine/core/NamedObject.h"
#include "engine/core/Text.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Platform {
class FileRange;
}

namespace Lanthorn {

class XMLNode;

// [SECTION] File

// One readable file, from the disk or from an archive. A file opened from an archive uses
// the archive's handle and must not outlive it; a file from the disk owns its handle and
// closes it when destroyed or reopened.
class File : public NamedObject {
public:
    // The largest file readAll hands out; anything bigger is refused with a log line.
    static constexpr std::uint64_t MAX_READ_SIZE = std::uint64_t(1) << 30;

    // A closed file with the given object name.
    explicit File(const std::wstring& objectName);
    // A file named by the node's "NAME"; when the node has "FILENAME", opens that file at
    // once through the order named by "GOBORDER" (the default order when absent).
    explicit File(XMLNode& node);
    ~File() override;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens the file of that relative name through the order: the first archive or disk
    // entry that has it wins. Forgets any file opened before. True on success.
    bool open(const std::wstring& fileName, GOBOrder& order);
    // True while a file is open.
    bool isOpen() const { return m_handle != nullptr; }
    // Reads the whole file into a new array (the caller delete[]s it). False when no file is
    // open, the file is larger than MAX_READ_SIZE, or it cannot be read completely.
    bool readAll(unsigned char*& data, unsigned& size);
    // The whole file as text, decoded as decodeFileText (Text.h) decodes it: the byte-order
    // mark stays as the first character, U+FEFF. Empty when no file is open.
    std::wstring readText();
    // The file's bytes as a range that stays readable after this file closes, read as they
    // are needed (platform/FileSystem.h); null when no file is open, the file is larger than
    // MAX_READ_SIZE or the system refuses.
    std::shared_ptr<Platform::FileRange> shareRange();
    // Closes the file (its handle only when the file owns it).
    void close();

    // The name last passed to open, as it was passed.
    const std::wstring& getFileName() const { return m_fileName; }
    // The encoding the file's byte-order mark names; EIGHT_BIT without one.
    TextEncoding getEncoding() const { return m_encoding; }
    // True when the file starts with a UTF-16 byte-order mark, of either byte order.
    bool isUtf16() const { return m_encoding == TextEncoding::UTF16_LE || m_encoding == TextEncoding::UTF16_BE; }
    // True when the file came from the disk (it owns its handle).
    bool isOwned() const { return m_owned; }
    // The file's byte range in its handle's file; -1 before the first open.
    std::int64_t getBegin() const { return m_begin; }
    std::int64_t getEnd() const { return m_end; }

private:
    bool openFromDisk(const std::wstring& fileName);
    bool openDiskPath(const std::wstring& path);
    bool adoptDiskHandle(std::FILE* handle);

    std::wstring m_fileName;
    TextEncoding m_encoding = TextEncoding::EIGHT_BIT;
    bool m_owned = false;
    std::FILE* m_handle = nullptr;
    std::int64_t m_begin = -1;
    std::int64_t m_end = -1;
};

// [SECTION] Search folders

// The folders (engine paths) searched, in order, for a file that is not found on disk as
// named; filled from the command line's "SEARCHPATH" options.
std::vector<std::wstring>& searchFolders();

// [SECTION] Finding and listing

// True when an entry of the order has the name: an archive holding it, or on the disk a
// file or folder of that name, as named or under a search folder.
bool fileExists(const std::wstring& name, GOBOrder& order);

// Why the name cannot be opened through the order, in the system's words for the disk
// ("No such file or directory", "Permission denied"); empty when it can be opened.
std::wstring openFailureReason(const std::wstring& name, GOBOrder& order);

// Appends the names matching the pattern from every entry of the order and returns how many
// it appended. An archive matches "*"-separated pieces anywhere in its stored names and
// gives those names; the disk matches the pattern in the named folder below the
// application path and gives absolute paths.
unsigned listFiles(const std::wstring& pattern, std::vector<std::wstring>& out, GOBOrder& order);

// [SECTION] Paths

// The path with every run of backslashes collapsed into one.
std::wstring normalizePath(const std::wstring& path);

// Joins base folder and relative path with one backslash into `out` and returns it. A
// relative path starting with "." and holding a backslash loses its first segment and takes
// the base's last folder with it, once: "C:\A\B" with "..\x.txt" gives "C:\A\x.txt".
std::wstring& combinePath(std::wstring& out, const std::wstring& baseFolder,
                          const std::wstring& relativePath);

// combinePath of the application path (the start folder) and the relative path.
std::wstring& makeApplicationPath(std::wstring& out, const std::wstring& relativePath);

// The file name of a path (the text after the last backslash), without its extension when
// asked. A path counts as a file path only when it holds a dot: "data\gui" gives "".
std::wstring getFileName(const std::wstring& path, const bool& withoutExtension);

// The folder of a file path (before the last backslash); a path without a dot or without
// a backslash is returned whole.
std::wstring getFolder(const std::wstring& path);

// As getFolder, except that a file name without a folder ("menus.mnu") gives "".
std::wstring getFolderOrEmpty(const std::wstring& path);

// Turns an OS path (UTF-8, "/") into an engine path (backslashes): "/home/a" gives "\home\a".
std::wstring fromOsPath(const std::string& osPath);

} // namespace Lanthorn
