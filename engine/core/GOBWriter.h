#pragma once
// Writing packed data archives (".gob", the format GOBFile.h reads). The packer tool
// (tools/gobpack) packs the game's data folder with it at build time, and tests build small
// archives with it.
//
// Names are stored as the reader looks them up: Windows-1252, letters A-Z lower-cased,
// backslash separators, at most 259 bytes. A name that cannot be stored that way, or that
// would collide with another after lower-casing, is refused with a message rather than
// packed under a different name. Entries are written in byte order of their names, their
// bytes one after the other behind the directory.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Lanthorn {

// Collects named files and writes them as one archive.
class GOBWriter {
public:
    // Adds the bytes under the name. False, with the reason in `error`, when the name cannot
    // be stored or is taken.
    bool addData(const std::wstring& name, const std::string& bytes, std::string& error);
    // Adds the file at the OS path under the name; its bytes are read when the archive is
    // written.
    bool addFile(const std::wstring& name, const std::string& sourceOsPath, std::string& error);
    // Adds every regular file below the folder under its relative path, with `prefix` and a
    // backslash in front when the prefix is not empty ("data" gives "data\gui\menus.mnu").
    // Relative paths ("gui/menus.mnu") listed in `excludes`, and everything inside an excluded
    // folder ("Music"), are skipped. Stops at the first file it cannot add.
    bool addFolder(const std::string& folderOsPath, const std::wstring& prefix,
                   const std::vector<std::string>& excludes, std::string& error);

    // Writes the archive (through a temporary file renamed over the target). False, with
    // the reason in `error`, when it cannot be written or would pass 4 GiB.
    bool write(const std::string& archiveOsPath, std::string& error) const;

    // The stored form of a name; empty, with the reason in `error`, when it cannot be stored.
    static std::string storedName(const std::wstring& name, std::string& error);

    // The number of entries added so far.
    size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        std::string name;
        std::string sourcePath; // empty: the bytes are in `data`
        std::string data;
        std::uint64_t size = 0;
    };

    bool add(const std::wstring& name, Entry entry, std::string& error);
    bool writeTo(std::FILE* out, std::string& error) const;

    std::vector<Entry> m_entries;
    // Stored name -> the name it was added under.
    std::unordered_map<std::string, std::wstring> m_names;
};

} // namespace Lanthorn
