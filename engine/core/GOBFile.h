#pragma once
// Packed data archives (".gob" files) and the search orders that decide where a file is
// looked for first: in an archive or on the disk.
//
// An archive is a header ("GOB" and a zero byte, then an entry count), a directory of
// 268-byte entries {offset, size, 260-byte name} and the files' bytes, stored as they are.
// `GOBFile` mounts one and answers lookups by relative name; `GOBOrder` is a list of
// archives in which a null entry stands for the disk; `GOBManager` keeps every mounted
// archive and the default order that every loader searches. `File` (File.h) opens files
// through an order. The archive is checked when it is mounted: an entry whose bytes do not
// lie inside the file is dropped with a log line, so later reads never leave the file.
//
// [SECTION] GOBFile
// [SECTION] GOBOrder
// [SECTION] GOBManager

#include "engine/core/NamedObject.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace Lanthorn {

// [SECTION] GOBFile

// One mounted archive. It keeps its file open for its whole life; every file opened from it
// shares that handle, and every read positions the handle first. Names are kept lower-cased
// (A-Z) with backslash separators, so lookups ignore case and accept "/" as well as "\".
class GOBFile : public NamedObject {
public:
    // One file in the archive: where its bytes lie and its lower-cased relative name
    // (8-bit, Windows-1252).
    struct Entry {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
        std::string name;
    };

    // Sizes of the format.
    static constexpr unsigned HEADER_SIZE = 8;
    static constexpr unsigned ENTRY_SIZE = 268;
    static constexpr unsigned NAME_SIZE = 260;

    // Names the archive, sets its priority in the default order and mounts the file at
    // `archivePath` (relative to the working folder; no search folders).
    GOBFile(const std::wstring& name, const std::wstring& archivePath, unsigned priority);
    // An archive that mounts nothing yet; `openHandle` gives it its file.
    GOBFile(const std::wstring& name, unsigned priority);
    ~GOBFile() override;
    GOBFile(const GOBFile&) = delete;
    GOBFile& operator=(const GOBFile&) = delete;

    // Mounts the archive at the path, replacing whatever was mounted. True when the header
    // was valid; a missing file or a file of another kind leaves the directory empty, with a
    // log line naming the file and the reason (also kept in getProblem).
    bool open(const std::wstring& archivePath);
    // Mounts an already opened stream (the archive takes it over and closes it); `label`
    // names it in log lines and becomes the archive path. True when the header was valid.
    bool openHandle(std::FILE* handle, const std::wstring& label);

    // True when a file of that name (normalised) is in the directory.
    bool exists(const std::wstring& name) const;
    // Looks the name up; on success hands out the archive's handle positioned at the file's
    // first byte, and the file's byte range [begin, end) in the archive.
    bool find(const std::wstring& name, std::FILE*& handle, std::int64_t& begin,
              std::int64_t& end) const;
    // Appends every stored name that contains all "*"-separated pieces of the pattern
    // (anywhere, in any order; matched without regard to case) and returns how many.
    unsigned listFiles(const std::wstring& pattern, std::vector<std::wstring>& out) const;

    // The index of the first directory entry of that name, or -1.
    int findEntry(const std::wstring& name) const;
    // The lookup form of a name: "/" becomes "\", backslash runs collapse, Windows-1252,
    // A-Z lower-cased. "Data/GUI//Menus.MNU" gives "data\gui\menus.mnu".
    static std::string normalizeName(const std::wstring& name);

    // True while the archive's file is open (its header was valid).
    bool isOpen() const { return m_handle != nullptr; }
    unsigned getPriority() const { return m_priority; }
    // The path the archive was mounted from; empty unless the header was valid.
    const std::wstring& getArchivePath() const { return m_archivePath; }
    // Why the last mount failed ("cannot open the archive: No such file or directory"); empty
    // after a successful one.
    const std::wstring& getProblem() const { return m_problem; }
    // The directory in file order, without the entries dropped at mount.
    const std::vector<Entry>& getEntries() const { return m_entries; }

private:
    void close();
    bool refuse(const std::wstring& problem);
    bool readDirectory(std::uint64_t fileSize);
    bool acceptEntry(unsigned index, const unsigned char* raw, std::uint64_t directoryEnd,
                     std::uint64_t fileSize, unsigned& dropped);

    std::FILE* m_handle = nullptr;
    std::wstring m_archivePath;
    std::wstring m_label;
    std::wstring m_problem;
    unsigned m_priority = 0;
    std::vector<Entry> m_entries;
    // Lookup name -> index of its first entry.
    std::unordered_map<std::string, unsigned> m_index;
};

// [SECTION] GOBOrder

// A named search order: the archives to ask, in turn, for a file; a null entry stands for
// the disk. The order does not own its archives. A new order is named "DEFAULT" and holds
// the disk only.
class GOBOrder : public NamedObject {
public:
    GOBOrder();
    explicit GOBOrder(const std::wstring& name);

    // The entries, in search order (null: the disk).
    std::vector<GOBFile*>& getEntries() { return m_entries; }
    const std::vector<GOBFile*>& getEntries() const { return m_entries; }

private:
    std::vector<GOBFile*> m_entries;
};

// [SECTION] GOBManager

// The process-wide keeper of the mounted archives and of the default search order that
// every loader uses. The program mounts its archive at start and rebuilds the default order
// so that loose files on disk come before it.
class GOBManager {
public:
    // The manager, created on first use: no archives and the default order {disk}.
    static GOBManager* getInstance();

    // Adds an archive (null is ignored); the manager takes over the caller's reference and
    // releases it at exit. The default order does not change until sortDefaultOrder.
    void addGOBFile(GOBFile* archive);
    // Rebuilds the default order from every archive, by priority (stable), with the disk
    // before the first archive of priority diskPriority or more; a negative diskPriority puts
    // the disk at the first gap in the priorities 0, 1, 2, ...
    void sortDefaultOrder(int diskPriority);
    // The named order of that exact name; the default order when there is none.
    GOBOrder& getOrder(const std::wstring& name);

    GOBOrder& getDefaultOrder() { return m_defaultOrder; }
    const std::vector<GOBFile*>& getArchives() const { return m_archives; }
    // Releases every archive and puts the default order back to {disk}; for tests.
    void reset();

    GOBManager(const GOBManager&) = delete;
    GOBManager& operator=(const GOBManager&) = delete;
    ~GOBManager();

private:
    GOBManager() = default;

    std::vector<GOBFile*> m_archives;
    std::vector<GOBOrder*> m_orders;
    GOBOrder m_defaultOrder;
};

} // namespace Lanthorn
