/*
 * Finds named files in archives or on disk, reads and lists them, and does the path arithmetic
 * this needs. A search walks the entries of a GOBOrder, where a null entry stands for the disk.
 * File::open settles on a handle with a begin and end offset, and the read methods work on that
 * range without caring which source it came from, except that a disk file is measured again before
 * it is read. Paths use backslashes throughout and are converted by toOsPath just before they
 * reach the platform layer.
 */
#include "engine/core/File.h"

// [SECTION] File
// [SECTION] Search folders
// [SECTION] Finding and listing
// [SECTION] Paths

#include "engine/core/ApplicationInfo.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace Lanthorn {

namespace {

// The order a node names with "GOBORDER", else the default order.
GOBOrder& orderForNode(XMLNode& node)
{
    XMLAttribute* orderName = node.getAttribute(L"GOBORDER");
    return GOBManager::getInstance()->getOrder(orderName ? orderName->getValue() : L"DEFAULT");
}

} // namespace

// [SECTION] File

File::File(const std::wstring& objectName) : NamedObject(objectName)
{
}

File::File(XMLNode& node) : NamedObject(node)
{
    if (XMLAttribute* fileName = node.getAttribute(L"FILENAME"))
        open(fileName->getValue(), orderForNode(node));
}

File::~File()
{
    close();
}

void File::close()
{
    // A handle that came from an archive is only forgotten, not closed; m_owned becomes true in
    // adoptDiskHandle alone.
    if (m_handle && m_owned)
        std::fclose(m_handle);
    m_handle = nullptr;
    m_owned = false;
    m_encoding = TextEncoding::EIGHT_BIT;
}

bool File::open(const std::wstring& fileName, GOBOrder& order)
{
    // Must come first: it resets m_owned, so that a handle received from an archive is not later
    // closed as if it were a disk file, and it nulls m_handle, which the check after the loop
    // relies on.
    close();
    m_fileName = fileName;
    // The first entry that has the name wins, so the order decides whether an archive hides a disk
    // file or the reverse.
    for (GOBFile* archive : order.getEntries()) {
        bool found = archive ? archive->find(fileName, m_handle, m_begin, m_end)
                             : openFromDisk(fileName);
        if (found)
            break;
    }
    if (!m_handle)
        return false;

    unsigned char mark[3];
    // Reads at most the three bytes the buffer holds, fewer for a shorter range: 2 for a two-byte
    // file, 0 for an empty one. The count that was really read goes along, because the rest of the
    // buffer is uninitialised.
    const size_t wanted = size_t(std::min<std::int64_t>(3, std::max<std::int64_t>(0, m_end - m_begin)));
    const size_t got = ::fseeko(m_handle, off_t(m_begin), SEEK_SET) == 0 ? std::fread(mark, 1, wanted, m_handle) : 0;
    m_encoding = detectTextEncoding(mark, got);
    return true;
}

// Opens the name as it stands, then under each search folder.
bool File::openFromDisk(const std::wstring& fileName)
{
    if (openDiskPath(fileName))
        return true;
    for (const std::wstring& folder : searchFolders()) {
        // A folder stored with a trailing backslash would give a doubled one here; normalizePath
        // reduces it.
        if (openDiskPath(normalizePath(folder + L"\\" + fileName)))
            return true;
    }
    return false;
}

// Opens one path on disk; something there that is no readable file (a FIFO, a folder, a
// file without read permission) is logged and passed over.
bool File::openDiskPath(const std::wstring& path)
{
    std::string refusal;
    if (adoptDiskHandle(Platform::openForReading(Platform::toOsPath(path), &refusal)))
        return true;
    // An empty refusal is passed over silently, so ordinary misses during the folder search leave
    // the log alone.
    if (!refusal.empty())
        logDataError(path, 0, L"not read: " + fromUtf8(refusal));
    return false;
}

bool File::adoptDiskHandle(std::FILE* handle)
{
    if (!handle)
        return false;
    std::int64_t size = Platform::measureSize(handle);
    if (size < 0) {
        // The handle is taken over even when adoption fails, so it has to be closed here.
        std::fclose(handle);
        return false;
    }
    m_handle = handle;
    m_owned = true;
    m_begin = 0;
    m_end = size;
    return true;
}

bool File::readAll(unsigned char*& data, unsigned& size)
{
    if (!m_handle)
        return false;
    // Left out for archive members, whose handle spans the whole archive and whose range was fixed
    // by find.
    if (m_owned) {
        // A disk file may have changed since it was opened: read what is there now.
        std::int64_t current = Platform::measureSize(m_handle);
        if (current >= 0)
            m_end = current;
    }
    std::uint64_t length = std::uint64_t(m_end - m_begin);
    // A reversed range would turn into a huge unsigned length, hence the separate test.
    // MAX_READ_SIZE has to fit in unsigned, as the length is narrowed to that type at the end.
    if (m_end < m_begin || length > MAX_READ_SIZE) {
        logDataError(m_fileName, 0,
                     L"too large to read (" + std::to_wstring(m_end - m_begin) + L" bytes)");
        return false;
    }
    // An empty file still gets a one-byte buffer with size 0. The caller owns the buffer and frees
    // it with delete[], as readText does.
    unsigned char* bytes = new unsigned char[length ? length : 1];
    // Seeks on every read, because open has already moved the position and an archive handle may
    // serve other files too.
    if (::fseeko(m_handle, off_t(m_begin), SEEK_SET) != 0 ||
        std::fread(bytes, 1, length, m_handle) != length) {
        delete[] bytes;
        logDataError(m_fileName, 0, L"cannot read all " + std::to_wstring(length) + L" bytes");
        return false;
    }
    // The outputs are written only on success; on failure the caller's variables keep their
    // values.
    data = bytes;
    size = unsigned(length);
    return true;
}

std::shared_ptr<Platform::FileRange> File::shareRange()
{
    if (!m_handle)
        return nullptr;
    if (m_owned) {
        // As readAll: a disk file is taken as it is now.
        const std::int64_t current = Platform::measureSize(m_handle);
        if (current >= 0)
            m_end = current;
    }
    // Refuses the same ranges as readAll, but without a log entry.
    if (m_end < m_begin || std::uint64_t(m_end - m_begin) > MAX_READ_SIZE)
        return nullptr;
    return Platform::FileRange::share(m_handle, m_begin, m_end - m_begin);
}

std::wstring File::readText()
{
    unsigned char* data = nullptr;
    unsigned size = 0;
    // An empty result can mean either a failed read or an empty file.
    if (!readAll(data, size))
        return std::wstring();
    std::wstring text = decodeFileText(data, size);
    delete[] data;
    return text;
}

// [SECTION] Search folders

std::vector<std::wstring>& searchFolders()
{
    // A local static is built on the first call, so folders can be added even during static
    // initialisation. The list is shared by the whole process.
    static std::vector<std::wstring> folders;
    return folders;
}

// [SECTION] Finding and listing

namespace {

bool existsOnDisk(const std::wstring& name)
{
    if (Platform::pathExists(Platform::toOsPath(name)))
        return true;
    for (const std::wstring& folder : searchFolders())
        if (Platform::pathExists(Platform::toOsPath(normalizePath(folder + L"\\" + name))))
            return true;
    return false;
}

// Lists the disk entries matching the pattern in its folder below the application path.
unsigned listOnDisk(const std::wstring& pattern, std::vector<std::wstring>& out)
{
    // With the application path "C:\App", the pattern "gfx\*.png" splits into "gfx" and "*.png",
    // and search becomes "C:\App\gfx\*.png". The search folders are not consulted here.
    std::wstring folderPart = getFolderOrEmpty(pattern);
    std::wstring namePart = getFileName(pattern, false);
    std::wstring relative, search, folder;
    makeApplicationPath(search, combinePath(relative, folderPart, namePart));
    makeApplicationPath(folder, folderPart);

    size_t lastSeparator = search.rfind(L'\\');
    std::wstring searchFolder = lastSeparator == std::wstring::npos ? L"" : search.substr(0, lastSeparator);
    std::wstring searchName = search.substr(lastSeparator == std::wstring::npos ? 0 : lastSeparator + 1);
    unsigned count = 0;
    for (const std::string& found :
         Platform::listFolder(Platform::toOsPath(searchFolder), toUtf8(searchName))) {
        std::wstring path;
        // Entries come back as bare names, so the folder is put in front and the caller receives
        // full paths.
        out.push_back(combinePath(path, folder, fromUtf8(found)));
        ++count;
    }
    return count;
}

} // namespace

bool fileExists(const std::wstring& name, GOBOrder& order)
{
    for (GOBFile* archive : order.getEntries()) {
        if (archive ? archive->exists(name) : existsOnDisk(name))
            return true;
    }
    return false;
}

std::wstring openFailureReason(const std::wstring& name, GOBOrder& order)
{
    File file(L"openFailureReason");
    if (file.open(name, order))
        return std::wstring();
    // Looks only at the name as it stands on disk, not under the search folders or in archives.
    std::string reason = Platform::readFailureReason(Platform::toOsPath(name));
    return fromUtf8(reason.empty() ? "it cannot be opened" : reason);
}

unsigned listFiles(const std::wstring& pattern, std::vector<std::wstring>& out, GOBOrder& order)
{
    unsigned count = 0;
    // Every entry is asked and duplicates are not removed here, so a file both in an archive and
    // on disk can appear twice.
    for (GOBFile* archive : order.getEntries())
        count += archive ? archive->listFiles(pattern, out) : listOnDisk(pattern, out);
    return count;
}

// [SECTION] Paths

std::wstring normalizePath(const std::wstring& path)
{
    std::wstring out;
    out.reserve(path.size());
    for (wchar_t c : path) {
        if (c == L'\\' && !out.empty() && out.back() == L'\\')
            continue;
        out += c;
    }
    return out;
}

std::wstring& combinePath(std::wstring& out, const std::wstring& baseFolder,
                          const std::wstring& relativePath)
{
    // Working on copies allows out to be the same string as either input.
    std::wstring base = baseFolder;
    std::wstring relative = relativePath;
    size_t firstSeparator = relative.find(L'\\');
    // A first segment that starts with a dot is removed together with the last segment of the
    // base: "C:\App\data" and "..\gfx\a.png" give "C:\App\gfx\a.png". Only one level is resolved
    // per call.
    if (!relative.empty() && relative[0] == L'.' && firstSeparator != std::wstring::npos) {
        relative.erase(0, firstSeparator);
        size_t lastSeparator = base.rfind(L'\\');
        base.erase(lastSeparator == std::wstring::npos ? 0 : lastSeparator);
    }
    out = normalizePath(base + L"\\" + relative);
    return out;
}

std::wstring& makeApplicationPath(std::wstring& out, const std::wstring& relativePath)
{
    return combinePath(out, ApplicationInfo::getInstance()->getApplicationPath(), relativePath);
}

std::wstring getFileName(const std::wstring& path, const bool& withoutExtension)
{
    size_t lastDot = path.rfind(L'.');
    // A path without a dot counts as a folder and has no file name.
    if (lastDot == std::wstring::npos)
        return std::wstring();
    size_t lastSeparator = path.rfind(L'\\');
    size_t start = lastSeparator == std::wstring::npos ? 0 : lastSeparator + 1;
    // In "v1.2\readme" the last dot belongs to the folder, so "readme" is returned whole; cutting
    // at that dot would make the length below wrap around.
    if (!withoutExtension || (lastSeparator != std::wstring::npos && lastDot < lastSeparator))
        return path.substr(start);
    return path.substr(start, lastDot - start);
}

std::wstring getFolder(const std::wstring& path)
{
    size_t lastSeparator = path.rfind(L'\\');
    // Differs from getFolderOrEmpty for a bare file name: "a.png" comes back unchanged here and as
    // an empty text there.
    if (path.find(L'.') == std::wstring::npos || lastSeparator == std::wstring::npos)
        return path;
    return path.substr(0, lastSeparator);
}

std::wstring getFolderOrEmpty(const std::wstring& path)
{
    if (path.find(L'.') == std::wstring::npos)
        return path;
    size_t lastSeparator = path.rfind(L'\\');
    return lastSeparator == std::wstring::npos ? std::wstring() : path.substr(0, lastSeparator);
}

std::wstring fromOsPath(const std::string& osPath)
{
    std::wstring path = fromUtf8(osPath);
    // The path functions above split at backslashes only, so slashes have to be converted before a
    // system path is handed to them.
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    return path;
}

} // namespace Lanthorn
