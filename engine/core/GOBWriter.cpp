/*
 * Collects named entries in memory and lays them out as one archive on request. Folders feed
 * single files, and files and raw bytes both pass through `add`, which checks the name and enters
 * it in `m_names` and `m_entries` together. A file on disk is only measured when it is added; its
 * bytes are read during `write`, so it must keep its size until then. `write` lets `writeTo` fill
 * a temporary file and gives it the target's name only once it is complete.
 */
#include "engine/core/GOBWriter.h"

// [SECTION] Adding entries
// [SECTION] Writing

#include "engine/core/GOBFile.h"
#include "engine/core/Text.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Lanthorn {

namespace {

// Lowest byte first, whatever the host's byte order: 544 (0x220) becomes 20 02 00 00.
void putLe32(unsigned char* bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Copies `size` bytes of the file at `path` to `out`.
bool copyFile(const std::string& path, std::uint64_t size, std::FILE* out, std::string& error)
{
    std::string refusal;
    std::FILE* in = Platform::openForReading(path, &refusal);
    if (!in) {
        error = refusal.empty() ? "cannot open " + path : refusal;
        return false;
    }
    char buffer[65536];
    std::uint64_t left = size;
    while (left > 0) {
        size_t chunk = size_t(std::min<std::uint64_t>(left, sizeof buffer));
        // The directory with its sizes and offsets is already written at this point, so a file
        // that shrank must fail the whole archive: a short copy would shift all later entries. A
        // file that grew is cut at the recorded size without an error.
        if (std::fread(buffer, 1, chunk, in) != chunk || std::fwrite(buffer, 1, chunk, out) != chunk) {
            error = "cannot copy " + path + " (did it change while packing?)";
            std::fclose(in);
            return false;
        }
        left -= chunk;
    }
    std::fclose(in);
    return true;
}

} // namespace

// [SECTION] Adding entries

std::string GOBWriter::storedName(const std::wstring& name, std::string& error)
{
    std::string stored = GOBFile::normalizeName(name);
    if (stored.empty()) {
        error = "empty name";
    } else if (name.find(L'\0') != std::wstring::npos) {
        // The name field is padded with zeros, so a zero inside the name could not be told from
        // its end.
        error = "the name holds a zero character";
    } else if (toWide(toNarrow(name)) != name) {
        // The test is a round trip: a name that comes back changed from the narrow form would be
        // stored as a different one.
        error = "\"" + toUtf8(name) + "\" cannot be written in Windows-1252";
    } else if (stored.size() >= GOBFile::NAME_SIZE) {
        // The stored form is measured, after backslash runs have collapsed. 259 bytes pass and
        // leave one zero behind the name in its field.
        error = "\"" + toUtf8(name) + "\" is longer than " +
                std::to_string(GOBFile::NAME_SIZE - 1) + " bytes";
    } else {
        return stored;
    }
    return std::string();
}

bool GOBWriter::add(const std::wstring& name, Entry entry, std::string& error)
{
    entry.name = storedName(name, error);
    if (entry.name.empty())
        return false;
    // On a duplicate `emplace` inserts nothing and points at the earlier element, whose value is
    // the spelling first used; the message can then show both.
    auto taken = m_names.emplace(entry.name, name);
    if (!taken.second) {
        error = "\"" + toUtf8(name) + "\" and \"" + toUtf8(taken.first->second) +
                "\" are the same name in the archive";
        return false;
    }
    m_entries.push_back(std::move(entry));
    return true;
}

bool GOBWriter::addData(const std::wstring& name, const std::string& bytes, std::string& error)
{
    Entry entry;
    // `sourcePath` stays empty, which tells `writeTo` to take the bytes from here.
    entry.data = bytes;
    entry.size = bytes.size();
    return add(name, std::move(entry), error);
}

bool GOBWriter::addFile(const std::wstring& name, const std::string& sourceOsPath, std::string& error)
{
    std::error_code code;
    std::uint64_t size = std::filesystem::file_size(sourceOsPath, code);
    if (code) {
        error = "cannot read " + sourceOsPath + ": " + code.message();
        return false;
    }
    Entry entry;
    entry.sourcePath = sourceOsPath;
    entry.size = size;
    return add(name, std::move(entry), error);
}

namespace {

// True when the relative path is one of the excluded paths or lies inside an excluded folder.
bool isExcluded(const std::string& relative, const std::vector<std::string>& excludes)
{
    for (const std::string& excluded : excludes) {
        // The added slash keeps the match to whole folder names: "Music" excludes "Music/a.ogg"
        // but not "Musical/a.ogg". Case counts, and an exclude written as "Music/" matches
        // nothing.
        if (relative == excluded || relative.rfind(excluded + "/", 0) == 0)
            return true;
    }
    return false;
}

} // namespace

bool GOBWriter::addFolder(const std::string& folderOsPath, const std::wstring& prefix,
                          const std::vector<std::string>& excludes, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code code;
    if (!fs::is_directory(folderOsPath, code)) {
        error = folderOsPath + " is no folder";
        return false;
    }
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(folderOsPath, code), end; !code && it != end;
         it.increment(code)) {
        if (it->is_regular_file(code))
            files.push_back(it->path());
    }
    if (code) {
        error = "cannot walk " + folderOsPath + ": " + code.message();
        return false;
    }
    // Directory iteration has no fixed order; sorting makes the file at which a failure stops the
    // same on each run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::string relative = file.lexically_relative(folderOsPath).generic_string();
        if (isExcluded(relative, excludes))
            continue;
        std::wstring name = fromUtf8(relative);
        if (!prefix.empty())
            name = prefix + L"\\" + name;
        // Mixed separators such as "data\gui/menus.mnu" are fine here, as `storedName` normalises
        // them. After a failure the files added before it stay in the writer.
        if (!addFile(name, file.string(), error))
            return false;
    }
    return true;
}

// [SECTION] Writing

bool GOBWriter::write(const std::string& archiveOsPath, std::string& error) const
{
    std::string temporary = archiveOsPath + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) {
        error = "cannot create " + temporary;
        return false;
    }
    bool written = writeTo(out, error);
    // Closing flushes buffered bytes, so it can fail even when each write succeeded. It runs in
    // either case, and an earlier error message is kept.
    if (std::fclose(out) != 0 && written) {
        error = "cannot finish writing " + temporary;
        written = false;
    }
    if (written && std::rename(temporary.c_str(), archiveOsPath.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + archiveOsPath;
        written = false;
    }
    if (!written)
        std::remove(temporary.c_str());
    return written;
}

bool GOBWriter::writeTo(std::FILE* out, std::string& error) const
{
    std::vector<const Entry*> sorted;
    for (const Entry& entry : m_entries)
        sorted.push_back(&entry);
    // Stored names are unique, so the layout does not depend on the order of adding.
    std::sort(sorted.begin(), sorted.end(),
              [](const Entry* a, const Entry* b) { return a->name < b->name; });

    // The first file's bytes start right behind the directory. With two entries that is 8 + 2 *
    // 268 = 544; if the first holds 100 bytes, the second starts at 644.
    std::uint64_t offset = GOBFile::HEADER_SIZE + std::uint64_t(GOBFile::ENTRY_SIZE) * sorted.size();
    std::string directory = std::string("GOB\0", 4) + std::string(4, '\0');
    putLe32(reinterpret_cast<unsigned char*>(&directory[4]), std::uint32_t(sorted.size()));
    for (const Entry* entry : sorted) {
        // Checked in 64 bits before the casts below, which would otherwise silently drop the high
        // bits.
        if (offset + entry->size > 0xFFFFFFFFull) {
            error = "the archive would pass 4 GiB at \"" + toUtf8(toWide(entry->name)) + "\"";
            return false;
        }
        unsigned char raw[GOBFile::ENTRY_SIZE] = {};
        putLe32(raw, std::uint32_t(offset));
        putLe32(raw + 4, std::uint32_t(entry->size));
        std::copy(entry->name.begin(), entry->name.end(), raw + 8);
        directory.append(reinterpret_cast<const char*>(raw), sizeof raw);
        offset += entry->size;
    }
    if (std::fwrite(directory.data(), 1, directory.size(), out) != directory.size()) {
        error = "cannot write the directory";
        return false;
    }
    // Must follow the same order as the directory loop, since the offsets were summed in that
    // order.
    for (const Entry* entry : sorted) {
        if (entry->sourcePath.empty()) {
            if (std::fwrite(entry->data.data(), 1, entry->data.size(), out) != entry->data.size()) {
                error = "cannot write \"" + toUtf8(toWide(entry->name)) + "\"";
                return false;
            }
        } else if (!copyFile(entry->sourcePath, entry->size, out, error)) {
            return false;
        }
    }
    return true;
}

} // namespace Lanthorn
