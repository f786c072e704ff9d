/*
 * Mounts packed archives, finds files in them by name, and keeps the orders in which archives and
 * the disk are searched. Mounting reads the whole directory into memory once, checking each entry,
 * so later lookups need only the name index and a seek. Files found in an archive share its single
 * handle. In a search order a null entry stands for the disk. The manager collects archives first,
 * and they join the default order only when it is sorted.
 */
#include "engine/core/GOBFile.h"

// [SECTION] Mounting
// [SECTION] Lookups
// [SECTION] GOBOrder
// [SECTION] GOBManager

#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/Text.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstring>

namespace Lanthorn {

namespace {

// Entries dropped at mount that get a log line of their own; the rest are counted.
constexpr unsigned MAX_LOGGED_DROPS = 10;

// Only A to Z change; bytes above ASCII stay as they are. Stored names and looked-up names both
// pass through here, which is what makes lookups ignore ASCII case.
void lowerBytes(std::string& text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
}

} // namespace

// [SECTION] Mounting

GOBFile::GOBFile(const std::wstring& name, const std::wstring& archivePath, unsigned priority)
    : NamedObject(name), m_priority(priority)
{
    open(archivePath);
}

GOBFile::GOBFile(const std::wstring& name, unsigned priority)
    : NamedObject(name), m_priority(priority)
{
}

GOBFile::~GOBFile()
{
    close();
}

void GOBFile::close()
{
    // The label and the problem are left alone on purpose: openHandle closes the archive after a
    // failed mount, and getProblem must still give the reason afterwards.
    if (m_handle)
        std::fclose(m_handle);
    m_handle = nullptr;
    m_archivePath.clear();
    m_entries.clear();
    m_index.clear();
}

bool GOBFile::open(const std::wstring& archivePath)
{
    close();
    const std::string osPath = Platform::toOsPath(archivePath);
    std::FILE* handle = Platform::openForReading(osPath);
    if (!handle) {
        std::string reason = Platform::readFailureReason(osPath);
        // The label is set here because openHandle, which normally sets it, is not reached, and
        // refuse logs under the label.
        m_label = archivePath;
        return refuse(L"cannot open the archive: " + fromUtf8(reason.empty() ? "it cannot be read" : reason));
    }
    return openHandle(handle, archivePath);
}

// Takes over the handle: it is closed when mounting fails, and otherwise by close. A null handle
// returns false without a log line or a problem text.
bool GOBFile::openHandle(std::FILE* handle, const std::wstring& label)
{
    close();
    m_problem.clear();
    if (!handle)
        return false;
    m_handle = handle;
    m_label = label;
    std::int64_t fileSize = Platform::measureSize(handle);
    if (fileSize < 0 || !readDirectory(std::uint64_t(fileSize))) {
        // readDirectory has already logged its own reason, so only a failed size measurement is
        // reported here. Closing also drops the entries accepted before the failure.
        close();
        return fileSize < 0 ? refuse(L"cannot measure the archive; not mounted") : false;
    }
    m_archivePath = label;
    return true;
}

// Logs why the archive is not mounted, keeps the reason for getProblem and returns false.
bool GOBFile::refuse(const std::wstring& problem)
{
    m_problem = problem;
    logDataError(m_label, 0, problem);
    return false;
}

// Reads and checks the header and the directory. False refuses the whole archive.
bool GOBFile::readDirectory(std::uint64_t fileSize)
{
    unsigned char header[HEADER_SIZE];
    if (fileSize < HEADER_SIZE || std::fseek(m_handle, 0, SEEK_SET) != 0 ||
        std::fread(header, 1, HEADER_SIZE, m_handle) != HEADER_SIZE)
        return refuse(L"too short for an archive header; not mounted");
    if (std::memcmp(header, "GOB\0", 4) != 0)
        return refuse(L"not an archive (no \"GOB\" header); not mounted");
    std::uint32_t count = readU32(header + 4);
    // The sum is done in 64 bits because the count comes from the file and a large one would wrap
    // in 32. Checking it against the file size before the reserve calls also bounds the memory
    // they ask for.
    std::uint64_t directoryEnd = HEADER_SIZE + std::uint64_t(ENTRY_SIZE) * count;
    if (directoryEnd > fileSize)
        return refuse(L"directory of " + std::to_wstring(count) + L" entries does not fit in the " +
                      std::to_wstring(fileSize) + L" bytes of the file; not mounted");

    m_entries.reserve(count);
    m_index.reserve(count);
    unsigned dropped = 0;
    unsigned char raw[ENTRY_SIZE];
    for (std::uint32_t i = 0; i < count; ++i) {
        if (std::fread(raw, 1, ENTRY_SIZE, m_handle) != ENTRY_SIZE)
            return refuse(L"the directory cannot be read; not mounted");
        acceptEntry(i, raw, directoryEnd, fileSize, dropped);
    }
    // With 13 bad entries, the first ten have their own lines and this one reports 3 more. Dropped
    // entries do not refuse the archive.
    if (dropped > MAX_LOGGED_DROPS)
        logDataError(m_label, 0,
                     std::to_wstring(dropped - MAX_LOGGED_DROPS) + L" more bad entries dropped");
    return true;
}

// Checks one raw directory entry and appends it when its name is terminated and its bytes
// lie after the directory and inside the file; otherwise counts it as dropped.
bool GOBFile::acceptEntry(unsigned index, const unsigned char* raw, std::uint64_t directoryEnd,
                          std::uint64_t fileSize, unsigned& dropped)
{
    const char* nameBytes = reinterpret_cast<const char*>(raw + 8);
    const void* terminator = std::memchr(nameBytes, 0, NAME_SIZE);
    Entry entry;
    entry.offset = readU32(raw);
    entry.size = readU32(raw + 4);
    std::wstring problem;
    if (!terminator) {
        problem = L"its name is not terminated within " + std::to_wstring(NAME_SIZE) + L" bytes";
    } else {
        entry.name.assign(nameBytes, static_cast<const char*>(terminator) - nameBytes);
        // Widened to 64 bits so that the end cannot wrap: offset 0xFFFFFFF0 with size 0x20 gives
        // 0x100000010, which is seen to lie past the file, where 32 bits would give 0x10.
        std::uint64_t dataEnd = std::uint64_t(entry.offset) + entry.size;
        if (entry.offset < directoryEnd || dataEnd > fileSize)
            problem = L"its bytes " + std::to_wstring(entry.offset) + L".." +
                      std::to_wstring(dataEnd) + L" lie outside the data area " +
                      std::to_wstring(directoryEnd) + L".." + std::to_wstring(fileSize);
    }
    if (!problem.empty()) {
        if (++dropped <= MAX_LOGGED_DROPS)
            logDataError(m_label, 0,
                         L"entry " + std::to_wstring(index) +
                             (entry.name.empty() ? L"" : L" \"" + toWide(entry.name) + L"\"") +
                             L" dropped: " + problem);
        return false;
    }
    lowerBytes(entry.name);
    // The index stores positions in m_entries, so it must be filled before the push_back, while
    // the size is still the new entry's position. A repeated name is still appended and therefore
    // listed, but lookups find the first.
    m_index.emplace(entry.name, unsigned(m_entries.size())); // keeps the first of a name
    m_entries.push_back(std::move(entry));
    return true;
}

// [SECTION] Lookups

std::string GOBFile::normalizeName(const std::wstring& name)
{
    std::wstring path;
    path.reserve(name.size());
    for (wchar_t c : name) {
        if (c == L'/')
            c = L'\\';
        // Runs of separators collapse as they are copied, so "data//gui/Menus.mnu" becomes
        // "data\gui\menus.mnu" once lowered.
        if (c == L'\\' && !path.empty() && path.back() == L'\\')
            continue;
        path += c;
    }
    std::string narrow = toNarrow(path);
    lowerBytes(narrow);
    return narrow;
}

int GOBFile::findEntry(const std::wstring& name) const
{
    auto found = m_index.find(normalizeName(name));
    return found == m_index.end() ? -1 : int(found->second);
}

bool GOBFile::exists(const std::wstring& name) const
{
    return findEntry(name) >= 0;
}

bool GOBFile::find(const std::wstring& name, std::FILE*& handle, std::int64_t& begin,
                   std::int64_t& end) const
{
    int index = findEntry(name);
    if (index < 0 || !m_handle)
        return false;
    const Entry& entry = m_entries[index];
    // Moves the archive's shared handle to the entry's first byte. Another find on the same
    // archive moves it again, so a reader must not count on the position lasting. The end is
    // exclusive: offset 100 with size 20 gives 100 and 120.
    if (::fseeko(m_handle, off_t(entry.offset), SEEK_SET) != 0)
        return false;
    handle = m_handle;
    begin = entry.offset;
    end = std::int64_t(entry.offset) + entry.size;
    return true;
}

unsigned GOBFile::listFiles(const std::wstring& pattern, std::vector<std::wstring>& out) const
{
    std::vector<std::wstring> pieces;
    std::wstring lowered = lowerAscii(pattern);
    size_t start = 0;
    // Cuts the pattern at each "*" and drops empty pieces: "data\*.mnu" gives "data\" and ".mnu".
    // An empty pattern or "*" alone gives no pieces, and then every entry matches.
    while (start <= lowered.size()) {
        size_t star = lowered.find(L'*', start);
        if (star == std::wstring::npos)
            star = lowered.size();
        if (star > start)
            pieces.push_back(lowered.substr(start, star - start));
        start = star + 1;
    }

    unsigned count = 0;
    for (const Entry& entry : m_entries) {
        std::wstring name = toWide(entry.name);
        bool matches = true;
        // Each piece is searched from the start of the name, so neither their order nor their
        // position counts: "gui*data" also matches "data\gui\menus.mnu".
        for (const std::wstring& piece : pieces)
            if (name.find(piece) == std::wstring::npos) {
                matches = false;
                break;
            }
        if (matches) {
            out.push_back(name);
            ++count;
        }
    }
    return count;
}

// [SECTION] GOBOrder

GOBOrder::GOBOrder() : GOBOrder(L"DEFAULT")
{
}

// A new order holds one null entry, so it searches the disk alone until archives are put in.
GOBOrder::GOBOrder(const std::wstring& name) : NamedObject(name), m_entries{nullptr}
{
}

// [SECTION] GOBManager

GOBManager* GOBManager::getInstance()
{
    static GOBManager instance;
    return &instance;
}

GOBManager::~GOBManager()
{
    reset();
}

void GOBManager::reset()
{
    // The list is emptied and the default order cut back to the disk before the archives are
    // released, so neither still points at an archive that release may destroy.
    std::vector<GOBFile*> archives;
    archives.swap(m_archives);
    m_defaultOrder.getEntries().assign(1, nullptr);
    for (GOBFile* archive : archives)
        archive->release();
    m_orders.clear();
}

// Keeps the pointer as it is given, and reset later calls release once for each time it was added.
// Searches through the default order do not see the archive until sortDefaultOrder runs.
void GOBManager::addGOBFile(GOBFile* archive)
{
    if (archive)
        m_archives.push_back(archive);
}

void GOBManager::sortDefaultOrder(int diskPriority)
{
    std::vector<GOBFile*> sorted = m_archives;
    // Lower priorities are searched first, and the stable sort keeps archives of equal priority in
    // the order they were added.
    std::stable_sort(sorted.begin(), sorted.end(), [](const GOBFile* a, const GOBFile* b) {
        return a->getPriority() < b->getPriority();
    });

    size_t diskAt = sorted.size();
    for (size_t i = 0; i < sorted.size(); ++i) {
        // With a disk priority, the disk goes before the first archive of the same or a higher
        // one: archives 0, 1, 5 and disk 1 give 0, disk, 1, 5. A negative value puts it at the
        // first gap in the numbering: 0, 1, 3 gives 0, 1, disk, 3. Without such a place the disk
        // comes last.
        bool here = diskPriority >= 0 ? sorted[i]->getPriority() >= unsigned(diskPriority)
                                      : sorted[i]->getPriority() != unsigned(i);
        if (here) {
            diskAt = i;
            break;
        }
    }
    // The null is inserted only after sorting, since the comparison reads the priority through
    // each pointer.
    sorted.insert(sorted.begin() + std::ptrdiff_t(diskAt), nullptr);
    m_defaultOrder.getEntries() = sorted;
}

GOBOrder& GOBManager::getOrder(const std::wstring& name)
{
    GOBOrder* order = findByName(m_orders, name);
    // An unknown name quietly gives the default order, so callers always get an order they can
    // use.
    return order ? *order : m_defaultOrder;
}

} // namespace Lanthorn
