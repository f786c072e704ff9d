// Tests of the file layer: archives (lookups, duplicates, hostile directories), search
// orders and search folders, text detection, and the path functions.
//
// [SECTION] Helpers
// [SECTION] Archive lookups
// [SECTION] Hostile archives
// [SECTION] Opening through an order
// [SECTION] Reading text
// [SECTION] Default order
// [SECTION] Listing and existence
// [SECTION] Paths

#include "engine/core/ApplicationInfo.h"
#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Lanthorn;
namespace fs = std::filesystem;

namespace {

// [SECTION] Helpers

std::string le32(std::uint32_t value)
{
    // Shifting out the lowest byte first gives the same bytes on any host: 268, or 0x10C, becomes
    // 0C 01 00 00.
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// One raw directory entry; a name of 260 bytes or more fills the field with no terminator.
std::string rawEntry(std::uint32_t offset, std::uint32_t size, const std::string& name)
{
    // Two 4-byte numbers and a 260-byte name field make 268 bytes. The name is cut at 260 so that
    // it cannot run into the next entry.
    std::string entry = le32(offset) + le32(size) + name.substr(0, 260);
    // The zeros added here both pad and terminate the name: "good" gives 4 + 4 + 4 = 12 bytes,
    // followed by 256 zeros. A name of 260 bytes leaves no room for any.
    entry.resize(268, '\0');
    return entry;
}

// Bytes or characters from a literal, zero characters included.
template <size_t N>
std::string bin(const char (&text)[N])
{
    // N counts the literal's own terminator, hence the minus one. The explicit length keeps zeros
    // in the middle, where building from a plain pointer would stop: "A\0B" has N = 4 and gives 3
    // bytes.
    return std::string(text, N - 1);
}
template <size_t N>
std::wstring wbin(const wchar_t (&text)[N])
{
    return std::wstring(text, N - 1);
}

// The count is written as given and is not checked against the entries that follow, which lets the
// tests announce more than they supply.
std::string header(std::uint32_t count)
{
    // The length 4 is needed because the fourth byte of the mark is a zero, which would otherwise
    // end the string early.
    return std::string("GOB\0", 4) + le32(count);
}

// A well-formed archive of the files, in the given order, bytes behind the directory.
std::string archiveOf(const std::vector<std::pair<std::string, std::string>>& files)
{
    std::string directory = header(std::uint32_t(files.size()));
    std::string data;
    // Offsets count from the start of the file, so the data begins behind the 8-byte header and
    // all entries: with two files at 8 + 2 * 268 = 544.
    std::uint32_t offset = std::uint32_t(8 + 268 * files.size());
    for (const auto& [name, bytes] : files) {
        // The entry must be made before the bytes are appended, since data.size() is the start of
        // this file only until then. For "11111" and "2222222" the offsets are 544 and 549.
        directory += rawEntry(offset + std::uint32_t(data.size()), std::uint32_t(bytes.size()), name);
        data += bytes;
    }
    return directory + data;
}

// Makes missing parent folders as well, and replaces a file that is already there.
void writeBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the bytes are written
    // out before a test opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Gives "<unreadable>" for a failed read, so that it cannot be mistaken for an empty file, which
// gives an empty string.
std::string readAllBytes(File& file)
{
    unsigned char* data = nullptr;
    unsigned size = 0;
    // On success the buffer belongs to the caller and is freed below with delete[]. A failed read
    // returns before that, and data is then still null.
    if (!file.readAll(data, size))
        return "<unreadable>";
    std::string bytes(reinterpret_cast<char*>(data), size);
    delete[] data;
    return bytes;
}

// The content of the named file as found through the order, or "<missing>".
std::string contentOf(const std::wstring& name, GOBOrder& order)
{
    // A new File for each call, so nothing carries over from an earlier lookup.
    File file(L"TEST");
    if (!file.open(name, order))
        return "<missing>";
    return readAllBytes(file);
}

// Every test runs in a fresh temporary working folder with a fresh manager, no search
// folders and application information built for that folder.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = fs::current_path();
        // The process number and the test's name keep tests that run at the same time in different
        // processes out of each other's folders.
        m_folder = fs::temp_directory_path() /
                   ("quindle-filetest-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes what an aborted run may have left under the same name, so that the folder starts
        // empty.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        fs::current_path(m_folder);
        // The manager, the search folders and the application information are shared by the whole
        // process; without these resets a test would see the archives and folders of the one
        // before it.
        GOBManager::getInstance()->reset();
        searchFolders().clear();
        // Comes after the change of folder, because the information has to be built for the new
        // working folder and not for the previous one.
        ApplicationInfo::resetInstance();
    }

    // Clears the shared state again and goes back to the earlier folder before deleting this one,
    // so the process is never left standing in a folder that no longer exists.
    void TearDown() override
    {
        GOBManager::getInstance()->reset();
        searchFolders().clear();
        fs::current_path(m_previous);
        ApplicationInfo::resetInstance();
        fs::remove_all(m_folder);
    }

    // Writes the archive bytes to a file in the working folder and mounts it.
    GOBFile* mount(const std::string& bytes, unsigned priority = 0, const std::string& file = "test.gob")
    {
        // With the default file name a second call in the same test overwrites the first archive's
        // file, so a test that needs two at once must name them.
        writeBytes(m_folder / file, bytes);
        // The caller has to release the result or give it to the manager. The name is widened
        // character by character, which suits plain ASCII names only, and it is relative, so the
        // archive opens from the working folder.
        return new GOBFile(L"TEST", std::wstring(file.begin(), file.end()), priority);
    }

    // An order holding just the archive.
    static GOBOrder onlyArchive(GOBFile* archive)
    {
        GOBOrder order(L"ARCHIVE");
        // assign replaces whatever entries a new order starts with, so the disk is not asked and a
        // loose file cannot answer in place of the archive.
        order.getEntries().assign(1, archive);
        return order;
    }

    // The working folder from before the test, which TearDown returns to.
    fs::path m_previous;
    fs::path m_folder;
};

} // namespace

// [SECTION] Archive lookups

TEST_F(FileTest, ArchiveNamesAreFoundWithoutRegardToCaseAndSeparators)
{
    // Both names are stored as raw bytes: one in mixed case, the other with the single byte E9,
    // which is é in Windows-1252.
    GOBFile* archive = mount(archiveOf({{"Data\\GUI\\Menus.MNU", "menus"}, {"caf\xE9.txt", "cafe"}}));
    GOBOrder order = onlyArchive(archive);
    struct Case {
        const wchar_t* name;
        const char* expected;
        const char* why;
    } cases[] = {
        {L"Data/GUI//Menus.MNU", "menus", "slashes, a doubled separator and upper case"},
        {L"data\\gui\\menus.mnu", "menus", "the stored form"},
        {L"DATA\\\\\\GUI\\MENUS.MNU", "menus", "a run of backslashes collapses"},
        {L"data\\gui\\menus", "<missing>", "the whole name must match"},
        {L"gui\\menus.mnu", "<missing>", "no match on a suffix"},
        {L"\\data\\gui\\menus.mnu", "<missing>", "a leading separator is part of the name"},
        {L"caf\u00E9.txt", "cafe", "names compare in Windows-1252"},
        {L"CAF\u00C9.TXT", "<missing>", "only A-Z are lower-cased"},
        {L"", "<missing>", "the empty name"},
    };
    // The lookup applies the same folding to the asked name as to the stored one: slashes become
    // backslashes, runs collapse to one, and A-Z turn lower. É is outside A-Z and stays as it is,
    // so it does not match é.
    for (const Case& c : cases)
        EXPECT_EQ(contentOf(c.name, order), c.expected) << c.why;
    // The entry list shows the folded name, not the spelling in the file.
    EXPECT_EQ(archive->getEntries()[0].name, "data\\gui\\menus.mnu");
    EXPECT_EQ(archive->getArchivePath(), L"test.gob");
    archive->release();
}

TEST_F(FileTest, TheFirstEntryOfADuplicateNameWins)
{
    GOBFile* archive = mount(archiveOf({{"b.txt", "b"}, {"A.txt", "first"}, {"a.TXT", "second"}}));
    GOBOrder order = onlyArchive(archive);
    // The result is a position in the directory: b.txt is 0, A.txt is 1 and a.TXT is 2. The last
    // two fold to the same name, and the earlier one is found.
    EXPECT_EQ(archive->findEntry(L"a.txt"), 1);
    EXPECT_EQ(contentOf(L"a.txt", order), "first");
    // The losing duplicate stays in the list; only the lookup passes it over.
    EXPECT_EQ(archive->getEntries().size(), 3u);
    archive->release();
}

TEST_F(FileTest, FilesOfOneArchiveShareItsHandleAndReadTheirOwnBytes)
{
    GOBFile* archive = mount(archiveOf({{"one", "11111"}, {"two", "2222222"}}));
    GOBOrder order = onlyArchive(archive);
    File one(L"ONE"), two(L"TWO");
    ASSERT_TRUE(one.open(L"one", order));
    ASSERT_TRUE(two.open(L"two", order));
    // A file inside an archive reads through the archive's handle and does not own it, so the
    // archive must stay open until the last read below.
    EXPECT_FALSE(one.isOwned());
    // Begin and end are positions in the archive, and their difference is the file's size, here
    // the 7 bytes of "2222222".
    EXPECT_EQ(two.getEnd() - two.getBegin(), 7);
    // Interleaved reads: each read positions the shared handle itself.
    EXPECT_EQ(readAllBytes(two), "2222222");
    EXPECT_EQ(readAllBytes(one), "11111");
    // Reading the same file a second time gives all of it again, because a read starts at the
    // file's beginning and not where the last one stopped.
    EXPECT_EQ(readAllBytes(two), "2222222");
    archive->release();
}

TEST_F(FileTest, ANonArchiveOrMissingFileMountsNothingAndSaysWhy)
{
    DefaultLogThresholds thresholds;
    LogCapture log;
    // The fourth byte of the mark has to be zero; the "!" in its place is enough to refuse the
    // file.
    GOBFile* wrongMagic = mount("GOB!" + le32(0), 0, "wrong.gob");
    // Construction does not fail on a missing file: it gives an object that is not open, which
    // still has to be released.
    GOBFile* missing = new GOBFile(L"MISSING", L"nowhere.gob", 0);
    // The comma makes sure that the folder exists before the constructor tries to open it.
    GOBFile* folder = (fs::create_directory(m_folder / "folder.gob"), new GOBFile(L"F", L"folder.gob", 0));
    struct Case {
        GOBFile* archive;
        std::string line; // the log line, with the file and the reason
    } cases[] = {
        {wrongMagic, "wrong.gob: not an archive (no \"GOB\" header); not mounted"},
        {missing, "nowhere.gob: cannot open the archive: No such file or directory"},
        {folder, "folder.gob: cannot open the archive: Is a directory"},
    };
    for (const Case& c : cases) {
        GOBFile* archive = c.archive;
        EXPECT_FALSE(archive->isOpen());
        EXPECT_TRUE(archive->getEntries().empty());
        EXPECT_TRUE(archive->getArchivePath().empty());
        EXPECT_FALSE(archive->exists(L"anything"));
        // The added line break ties the match to the end of the log line, so extra words after the
        // reason would fail the check.
        EXPECT_NE(log.text.find(c.line + "\n"), std::string::npos) << c.line << " in:\n" << log.text;
        // What follows the first ": " of the line must equal getProblem(). The file name is in the
        // log line only; later colons belong to the reason.
        EXPECT_EQ(c.line.substr(c.line.find(": ") + 2), toUtf8(archive->getProblem()));
        archive->release();
    }
    // An archive that mounts has an empty problem text, so a caller can tell success from failure
    // by it.
    GOBFile* good = mount(header(0));
    EXPECT_TRUE(good->getProblem().empty());
    good->release();
}

// Eight bytes with a count of 0 are a complete archive: open, with no entries, as opposed to one
// that was refused.
TEST_F(FileTest, AnEmptyArchiveIsValid)
{
    GOBFile* archive = mount(header(0));
    EXPECT_TRUE(archive->isOpen());
    EXPECT_TRUE(archive->getEntries().empty());
    archive->release();
}

// [SECTION] Hostile archives

TEST_F(FileTest, ADirectoryThatDoesNotFitRefusesTheArchive)
{
    // The size of the directory is checked against the file before entries are taken. Three
    // entries need 8 + 3 * 268 = 812 bytes, and the second row has 544. In the last row the true
    // size is 4294967740, which 32 bits would cut to 444; that would seem to fit the 1008 bytes
    // present, so the sum needs a wider type.
    struct Case {
        std::string bytes;
        const char* why;
    } cases[] = {
        {std::string("GOB\0", 4), "the header is cut short"},
        {header(3) + rawEntry(8 + 268 * 3, 0, "a") + rawEntry(8 + 268 * 3, 0, "b"),
         "three entries announced, two present"},
        {header(0xFFFFFFFFu) + rawEntry(0, 0, "a"), "a count no file of this size can hold"},
        {header(0x00F4898Fu) + std::string(1000, 'x'), "8 + 268 x count wraps to 444 in 32 bits"},
    };
    for (const Case& c : cases) {
        // Each row overwrites test.gob, which is why the archive is released before the next turn.
        GOBFile* archive = mount(c.bytes);
        EXPECT_FALSE(archive->isOpen()) << c.why;
        EXPECT_TRUE(archive->getEntries().empty()) << c.why;
        archive->release();
    }
}

TEST_F(FileTest, EntriesOutsideTheDataAreaAreDroppedAndTheRestKept)
{
    // The 7 must equal the number of entries below, or the offsets shift. The data starts at 1884
    // and its 9 bytes end at 1893.
    const std::uint32_t dataStart = 8 + 268 * 7;
    std::string data = "GOODBYTES";
    // An entry is kept when it lies wholly between 1884 and 1893. "overflowing" ends at 0x10 if
    // the sum is cut to 32 bits, which would look like a small, valid end. "empty-at-the-end"
    // starts at 1893 with size 0, which is still allowed.
    std::string bytes = header(7) + rawEntry(dataStart, 4, "good") +
                        rawEntry(dataStart, 100, "past-the-end") +
                        rawEntry(0xFFFFFFF0u, 0x20, "overflowing") +
                        rawEntry(8, 4, "inside-the-directory") +
                        rawEntry(dataStart, 1, std::string(260, 'n')) + // no terminator
                        rawEntry(dataStart + 9, 0, "empty-at-the-end") +
                        rawEntry(dataStart + 4, 5, "bytes") + data;
    GOBFile* archive = mount(bytes);
    ASSERT_TRUE(archive->isOpen());
    std::vector<std::string> kept;
    for (const GOBFile::Entry& entry : archive->getEntries())
        kept.push_back(entry.name);
    // One bad entry does not cost the others, and the kept ones stay in directory order.
    EXPECT_EQ(kept, (std::vector<std::string>{"good", "empty-at-the-end", "bytes"}));

    GOBOrder order = onlyArchive(archive);
    EXPECT_EQ(contentOf(L"good", order), "GOOD");
    EXPECT_EQ(contentOf(L"bytes", order), "BYTES");
    EXPECT_EQ(contentOf(L"empty-at-the-end", order), "");
    EXPECT_EQ(contentOf(L"past-the-end", order), "<missing>");
    archive->release();
}

// [SECTION] Opening through an order

TEST_F(FileTest, ALooseFileComesBeforeTheArchiveInTheDefaultOrder)
{
    GOBManager* manager = GOBManager::getInstance();
    // The archive is handed to the manager and not released here; the manager is reset in
    // TearDown.
    manager->addGOBFile(mount(archiveOf({{"data\\a.txt", "packed"}, {"data\\b.txt", "only packed"}})));
    writeBytes(m_folder / "data" / "a.txt", "loose");

    manager->sortDefaultOrder(0); // {disk, archive}
    GOBOrder& order = manager->getOrder(L"DEFAULT");
    EXPECT_EQ(contentOf(L"data\\a.txt", order), "loose");
    EXPECT_EQ(contentOf(L"DATA\\A.TXT", order), "loose") << "the disk falls back to any case";
    EXPECT_EQ(contentOf(L"data\\b.txt", order), "only packed");

    // The reference taken above stays valid: sorting changes the same order in place. The archive
    // has priority 0, so a disk priority of 1 puts the disk behind it.
    manager->sortDefaultOrder(1); // {archive, disk}
    EXPECT_EQ(contentOf(L"data\\a.txt", order), "packed");
}

TEST_F(FileTest, AFileUnderTheSecondSearchFolderIsFound)
{
    writeBytes(m_folder / "first" / "other.txt", "x");
    writeBytes(m_folder / "second" / "sub" / "deep.txt", "deep");
    // The second folder ends in two backslashes, which must not spoil the path joined from it. The
    // first folder exists but lacks the file, so the search has to go on.
    searchFolders() = {L"first", L"second\\\\"};
    // An order made without arguments asks the disk, with no archive in it.
    GOBOrder disk;
    File file(L"TEST");
    ASSERT_TRUE(file.open(L"sub\\deep.txt", disk));
    // The name stays as it was asked for and does not show in which search folder the file was
    // found.
    EXPECT_EQ(file.getFileName(), L"sub\\deep.txt");
    // A loose file has a handle of its own, unlike one inside an archive.
    EXPECT_TRUE(file.isOwned());
    EXPECT_EQ(readAllBytes(file), "deep");
    EXPECT_TRUE(fileExists(L"sub\\deep.txt", disk));
    EXPECT_FALSE(fileExists(L"sub\\none.txt", disk));
}

TEST_F(FileTest, AFifoInPlaceOfAFileIsPassedOverWithALogLine)
{
    // Reading a FIFO would wait for a writer that never comes.
    ASSERT_EQ(::mkfifo((m_folder / "quindle.gob").c_str(), 0600), 0);
    fs::create_directories(m_folder / "sub");
    ASSERT_EQ(::mkfifo((m_folder / "sub" / "menus.mnu").c_str(), 0600), 0);
    // The regular copy lies in a search folder, which comes after the working folder, so the FIFO
    // is met first and has to be skipped for this copy to be reached.
    writeBytes(m_folder / "second" / "sub" / "menus.mnu", "menus");
    searchFolders() = {L"second"};
    LogCapture log;

    GOBFile* archive = new GOBFile(L"BASEGOB", L"quindle.gob", 0);
    EXPECT_FALSE(archive->isOpen());
    archive->release();
    GOBOrder disk;
    File file(L"TEST");
    ASSERT_TRUE(file.open(L"sub\\menus.mnu", disk)) << "the search folder's copy is read";
    EXPECT_EQ(readAllBytes(file), "menus");

    // The second line gives the name as asked, with backslashes, and then the path on the disk
    // with slashes.
    for (const char* line : {"quindle.gob: cannot open the archive: it is a FIFO, not a regular file\n",
                             "sub\\menus.mnu: not read: \"sub/menus.mnu\" is a FIFO, not a regular file\n"})
        EXPECT_NE(log.text.find(line), std::string::npos) << log.text;
}

TEST_F(FileTest, OpeningAgainForgetsThePreviousFile)
{
    writeBytes(m_folder / "a.txt", "a");
    fs::create_directory(m_folder / "folder");
    GOBOrder disk;
    File file(L"TEST");
    // Before the first open there is no position, and -1 says so; 0 would be a valid start.
    EXPECT_EQ(file.getBegin(), -1);
    unsigned char* data = nullptr;
    unsigned size = 0;
    EXPECT_FALSE(file.readAll(data, size)) << "not open yet";
    ASSERT_TRUE(file.open(L"a.txt", disk));
    // A failed open still closes the file opened before, so that a caller who misses the failure
    // does not read the old content under a new name.
    EXPECT_FALSE(file.open(L"missing.txt", disk));
    EXPECT_FALSE(file.isOpen());
    // Reading text from a closed file gives an empty string, so only isOpen() tells it from an
    // empty file.
    EXPECT_EQ(file.readText(), L"");
    EXPECT_FALSE(file.open(L"folder", disk)) << "a folder is no file";
    // The name follows the last request, even though that request failed.
    EXPECT_EQ(file.getFileName(), L"folder");
}

TEST_F(FileTest, ANodeNamesAndOpensItsFile)
{
    writeBytes(m_folder / "data" / "x.txt", "node");
    XMLNode node(L"FILE");
    node.addAttribute(new XMLAttribute(L"NAME", L"MYFILE"));
    node.addAttribute(new XMLAttribute(L"GOBORDER", L"NO SUCH ORDER"));
    node.addAttribute(new XMLAttribute(L"FILENAME", L"data\\x.txt"));
    // The constructor takes the name, the order and the file name from the node's attributes and
    // opens the file at once; no call to open() is needed.
    File file(node);
    EXPECT_EQ(file.getName(), L"MYFILE");
    ASSERT_TRUE(file.isOpen()) << "an unknown order name gives the default order";
    EXPECT_EQ(readAllBytes(file), "node");

    // Without a FILENAME there is nothing to open, and the result is simply a closed file.
    XMLNode withoutFile(L"FILE");
    File closed(withoutFile);
    EXPECT_FALSE(closed.isOpen());
}

TEST_F(FileTest, AFileBeyondTheReadLimitIsRefused)
{
    // A sparse file: large on paper, no disk space used.
    {
        // The file must exist before it can be resized below; one byte is enough.
        std::ofstream(m_folder / "huge.bin").put('x');
    }
    // One byte over the limit, the smallest size that must be refused.
    fs::resize_file(m_folder / "huge.bin", File::MAX_READ_SIZE + 1);
    GOBOrder disk;
    File file(L"TEST");
    // Opening does not look at the limit; it applies when the whole file is read into memory.
    ASSERT_TRUE(file.open(L"huge.bin", disk));
    unsigned char* data = nullptr;
    unsigned size = 0;
    EXPECT_FALSE(file.readAll(data, size));
    // The refused read leaves the pointer null, so the caller has nothing to free.
    EXPECT_EQ(data, nullptr);
}

// [SECTION] Reading text

TEST_F(FileTest, TextIsReadInTheEncodingItIsWrittenIn)
{
    const TextEncoding EIGHT = TextEncoding::EIGHT_BIT;
    // Only a byte-order mark changes the reported encoding; UTF-8 without one is still reported as
    // EIGHT_BIT, though its text is decoded as UTF-8. The mark stays in the text as U+FEFF. For
    // the surrogate pair, 3D D8 00 DE read low byte first is D83D DE00, which joins to 0x10000 +
    // 0x3D * 0x400 + 0x200 = 0x1F600. Some literals are split because a hex escape would swallow a
    // following A or B as another digit.
    struct Case {
        std::string bytes;
        TextEncoding encoding;
        std::wstring text;
        const char* why;
    } cases[] = {
        {"", EIGHT, L"", "an empty file"},
        {"A", EIGHT, L"A", "one byte is 8-bit text"},
        {"Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC", EIGHT, L"Gr\u00FC\u00DF \u20AC", "valid UTF-8 is read as UTF-8"},
        {"\xF0\x9F\x98\x80", EIGHT, L"\U0001F600", "four-byte UTF-8"},
        {"\xE9t\xE9", EIGHT, L"\u00E9t\u00E9", "not UTF-8: Windows-1252"},
        {"\x80\x9F", EIGHT, L"\u20AC\u0178", "Windows-1252, not Latin-1"},
        {"\xC3\xBC\xFF", EIGHT, L"\u00C3\u00BC\u00FF", "one byte that breaks UTF-8 makes the whole file Windows-1252"},
        {"\xC0\xAF", EIGHT, L"\u00C0\u00AF", "an overlong form is no UTF-8"},
        {"\xFF", EIGHT, L"\u00FF", "half a byte-order mark"},
        {"\xEF\xBB\xBF", TextEncoding::UTF8, L"\uFEFF", "only the UTF-8 byte-order mark"},
        {"\xEF\xBB\xBF" "J\xC3\xBCrgen", TextEncoding::UTF8, L"\uFEFFJ\u00FCrgen", "UTF-8 after its mark"},
        {"\xEF\xBB\xBF" "a\xFF", TextEncoding::UTF8, L"\uFEFFa\uFFFD", "a broken sequence after the mark"},
        {"\xEF\xBB", EIGHT, L"\u00EF\u00BB", "two thirds of the UTF-8 mark"},
        {"\xFF\xFE", TextEncoding::UTF16_LE, L"\uFEFF", "only the byte-order mark"},
        {bin("\xFF\xFE" "A\0B\0"), TextEncoding::UTF16_LE, L"\uFEFFAB", "UTF-16LE"},
        {bin("\xFF\xFE" "A\0B"), TextEncoding::UTF16_LE, L"\uFEFFA", "an odd last byte is dropped"},
        {bin("\xFF\xFE=\xD8\x00\xDE"), TextEncoding::UTF16_LE, L"\uFEFF\U0001F600", "a surrogate pair"},
        {bin("\xFE\xFF\0A\0\xFC"), TextEncoding::UTF16_BE, L"\uFEFFA\u00FC", "UTF-16BE"},
        {bin("\xFE\xFF\xD8=\xDE\x00\0"), TextEncoding::UTF16_BE, L"\uFEFF\U0001F600", "a big-endian pair; odd byte dropped"},
    };
    // The same bytes from the disk and from an archive, where the file does not start at 0.
    std::vector<std::pair<std::string, std::string>> packed = {{"first", "padding"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        writeBytes(m_folder / ("case" + std::to_string(i)), cases[i].bytes);
        // The number links a file to its row in both places, so the two loops must run over the
        // same table.
        packed.push_back({"packed" + std::to_string(i), cases[i].bytes});
    }
    // Packed once, after all cases are collected, since the offsets depend on how many files there
    // are.
    GOBFile* archive = mount(archiveOf(packed));
    GOBOrder fromArchive = onlyArchive(archive);
    GOBOrder fromDisk;
    for (size_t i = 0; i < std::size(cases); ++i) {
        File disk(L"DISK"), inArchive(L"ARCHIVE");
        ASSERT_TRUE(disk.open(L"case" + std::to_wstring(i), fromDisk));
        ASSERT_TRUE(inArchive.open(L"packed" + std::to_wstring(i), fromArchive));
        // Both sources must agree; a reader that looked for the mark at position 0 of the handle
        // would find the archive's header there.
        for (File* file : {&disk, &inArchive}) {
            EXPECT_EQ(file->getEncoding(), cases[i].encoding) << cases[i].why;
            EXPECT_EQ(file->readText(), cases[i].text) << cases[i].why;
        }
    }
    archive->release();
}

// [SECTION] Default order

TEST_F(FileTest, SortDefaultOrderPlacesTheDiskByPriority)
{
    // A disk priority of 0 or more puts the disk in front of the first archive whose priority is
    // at least as high: with {0, 1}, 1 gives "0 D 1". With -1 the disk takes the first number from
    // 0 up that no archive uses: {0, 1, 3} leaves 2 free, giving "0 1 D 3". Priorities compare as
    // unsigned, so 0xFFFFFFFF sorts last and not as -1.
    struct Case {
        std::vector<unsigned> priorities; // in the order the archives are added
        int diskPriority;
        const char* expected;             // "D" for the disk, else the priorities
    } cases[] = {
        {{0, 1}, 0, "D 0 1"},
        {{0, 1}, 1, "0 D 1"},
        {{0, 1}, 2, "0 1 D"},
        {{1, 0}, 1, "0 D 1"},
        {{0, 1, 3}, -1, "0 1 D 3"},
        {{0, 1, 2}, -1, "0 1 2 D"},
        {{1, 2}, -1, "D 1 2"},
        {{0, 0xFFFFFFFFu}, 5, "0 D 4294967295"},
        {{}, 0, "D"},
        {{}, -1, "D"},
        {{}, 7, "D"},
    };
    GOBManager* manager = GOBManager::getInstance();
    for (const Case& c : cases) {
        // Without this reset the archives of the earlier rows would remain and show up in the
        // result.
        manager->reset();
        for (unsigned priority : c.priorities)
            manager->addGOBFile(new GOBFile(std::to_wstring(priority), priority));
        manager->sortDefaultOrder(c.diskPriority);
        std::string order;
        // A null entry stands for the disk, so code that walks an order must check each pointer
        // before using it.
        for (GOBFile* entry : manager->getOrder(L"DEFAULT").getEntries())
            order += (order.empty() ? "" : " ") + (entry ? std::to_string(entry->getPriority()) : "D");
        EXPECT_EQ(order, c.expected) << "disk priority " << c.diskPriority;
    }
}

TEST_F(FileTest, EqualPrioritiesKeepTheirOrderOfAddition)
{
    GOBManager* manager = GOBManager::getInstance();
    manager->addGOBFile(new GOBFile(L"B", 1));
    manager->addGOBFile(new GOBFile(L"A", 1));
    // A null archive is ignored. Had it been kept, the disk would appear twice in the names below.
    manager->addGOBFile(nullptr);
    manager->addGOBFile(new GOBFile(L"C", 0));
    // The one entry is the disk; added archives join the order only when it is sorted.
    EXPECT_EQ(manager->getDefaultOrder().getEntries().size(), 1u) << "adding does not sort";
    manager->sortDefaultOrder(0);
    std::wstring names;
    for (GOBFile* entry : manager->getDefaultOrder().getEntries())
        names += entry ? entry->getName() : L"D";
    // The disk comes first at priority 0, then C with priority 0, then B and A, which share
    // priority 1 and keep the order they were added in, not the alphabet's.
    EXPECT_EQ(names, L"DCBA");
    EXPECT_EQ(manager->getDefaultOrder().getName(), L"DEFAULT");
}

// [SECTION] Listing and existence

TEST_F(FileTest, ArchiveListingMatchesPiecesAnywhereInAnyOrder)
{
    GOBFile* archive = mount(archiveOf({{"data\\branding\\logo.jpg", "1"},
                                        {"old\\data\\branding\\a.jpg.bak", "2"},
                                        {"data\\gui\\menus.mnu", "3"}}));
    // The pattern is cut at each "*", and every piece has to occur somewhere in the name. Nothing
    // ties a piece to the start or end, so ".jpg" also matches "a.jpg.bak", and "*.mnu*gui*"
    // matches although "gui" comes before ".mnu". An empty pattern has no pieces and matches every
    // name.
    struct Case {
        const wchar_t* pattern;
        std::vector<std::wstring> expected;
    } cases[] = {
        {L"data\\branding\\*.jpg", {L"data\\branding\\logo.jpg", L"old\\data\\branding\\a.jpg.bak"}},
        {L"DATA\\GUI\\*", {L"data\\gui\\menus.mnu"}},
        {L"*.mnu*gui*", {L"data\\gui\\menus.mnu"}},
        {L"*", {L"data\\branding\\logo.jpg", L"old\\data\\branding\\a.jpg.bak", L"data\\gui\\menus.mnu"}},
        {L"", {L"data\\branding\\logo.jpg", L"old\\data\\branding\\a.jpg.bak", L"data\\gui\\menus.mnu"}},
        {L"*.png", {}},
    };
    for (const Case& c : cases) {
        // The entry put in beforehand shows that results are appended to the list, while the
        // returned count covers the new ones only.
        std::vector<std::wstring> out = {L"kept"};
        EXPECT_EQ(archive->listFiles(c.pattern, out), c.expected.size()) << c.pattern;
        out.erase(out.begin());
        EXPECT_EQ(out, c.expected) << c.pattern;
    }
    archive->release();
}

TEST_F(FileTest, ListingThroughAnOrderGivesArchiveNamesAndAbsoluteDiskPaths)
{
    GOBManager* manager = GOBManager::getInstance();
    manager->addGOBFile(mount(archiveOf({{"data\\x.txt", "1"}})));
    manager->sortDefaultOrder(0);
    // The folder is written "Data" on the disk and "data" in the pattern, so finding it takes a
    // search that ignores case.
    writeBytes(m_folder / "Data" / "x.txt", "2");
    writeBytes(m_folder / "Data" / "y.TXT", "3");
    writeBytes(m_folder / "Data" / "z.dat", "4");

    std::vector<std::wstring> out;
    // Two loose files and one packed; z.dat has the wrong ending.
    EXPECT_EQ(listFiles(L"data\\*.txt", out, manager->getOrder(L"DEFAULT")), 3u);
    std::wstring base = fromOsPath(m_folder.string());
    // The folder part is spelled as in the pattern, the file name as on the disk, hence "data"
    // next to "y.TXT". The disk's results come first, as in the order, and x.txt is listed from
    // both sources without being merged.
    EXPECT_EQ(out, (std::vector<std::wstring>{base + L"\\data\\x.txt", base + L"\\data\\y.TXT",
                                              L"data\\x.txt"}));
}

TEST_F(FileTest, FileExistsAsksEveryEntryOfTheOrder)
{
    GOBManager* manager = GOBManager::getInstance();
    manager->addGOBFile(mount(archiveOf({{"data\\packed.txt", "1"}})));
    manager->sortDefaultOrder(0);
    writeBytes(m_folder / "data" / "loose.txt", "2");
    writeBytes(m_folder / "extra" / "found.txt", "3");
    // found.txt is reachable through this folder only.
    searchFolders() = {L"extra"};
    GOBOrder& order = manager->getOrder(L"DEFAULT");
    struct Case {
        const wchar_t* name;
        bool exists;
    } cases[] = {
        {L"data\\packed.txt", true}, {L"DATA/PACKED.TXT", true}, {L"data\\loose.txt", true},
        {L"data", true},             {L"found.txt", true},       {L"data\\none.txt", false},
    };
    // A folder counts as existing, as the row "data" shows, although File::open refuses one. A
    // true result therefore does not promise that the name can be opened.
    for (const Case& c : cases)
        EXPECT_EQ(fileExists(c.name, order), c.exists) << c.name;
}

// [SECTION] Paths

TEST(FilePaths, SplittingFollowsTheDotAndTheLastBackslash)
{
    // A path without any dot is taken as a folder, so "data\gui" has no file name. A dot anywhere
    // is enough: in "archive.v2\readme" it sits in the folder, and readme is still the name. For a
    // bare "menus.mnu" getFolder gives the whole path back, while getFolderOrEmpty gives nothing.
    struct Case {
        const wchar_t* path;
        const wchar_t* name;
        const wchar_t* bareName;
        const wchar_t* folder;
        const wchar_t* folderOrEmpty;
    } cases[] = {
        {L"data\\gui\\menus.mnu", L"menus.mnu", L"menus", L"data\\gui", L"data\\gui"},
        {L"menus.mnu", L"menus.mnu", L"menus", L"menus.mnu", L""},
        {L"data\\gui", L"", L"", L"data\\gui", L"data\\gui"},
        {L"archive.v2\\readme", L"readme", L"readme", L"archive.v2", L"archive.v2"},
        {L"a\\b.tar.gz", L"b.tar.gz", L"b.tar", L"a", L"a"},
        {L"", L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getFileName(c.path, false), c.name) << c.path;
        // With true the ending goes too, but only from the last dot on: "b.tar.gz" becomes
        // "b.tar".
        EXPECT_EQ(getFileName(c.path, true), c.bareName) << c.path;
        EXPECT_EQ(getFolder(c.path), c.folder) << c.path;
        EXPECT_EQ(getFolderOrEmpty(c.path), c.folderOrEmpty) << c.path;
    }
}

TEST(FilePaths, CombiningStepsUpOnceForALeadingDot)
{
    // Both ".\" and "..\" at the start take one folder off the base, and only once: for
    // "..\..\x.txt" the second ".." is copied into the result. In ".hidden" no separator follows
    // the dot, so it is an ordinary name. Taking a step up from "base" leaves nothing, and the
    // separator still comes before x.
    struct Case {
        const wchar_t* base;
        const wchar_t* relative;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\A\\B", L"..\\x.txt", L"C:\\A\\x.txt"},
        {L"C:\\A\\B", L".\\x.txt", L"C:\\A\\x.txt"},
        {L"C:\\A\\B", L"x.txt", L"C:\\A\\B\\x.txt"},
        {L"C:\\A\\B", L"..\\..\\x.txt", L"C:\\A\\..\\x.txt"},
        {L"C:\\A\\B\\", L"\\\\x.txt", L"C:\\A\\B\\x.txt"},
        {L"", L"x", L"\\x"},
        {L"base", L"..\\x", L"\\x"},
        {L"C:\\A", L".hidden", L"C:\\A\\.hidden"},
    };
    for (const Case& c : cases) {
        // The old content shows that the output is overwritten, not extended. The same text is
        // also returned.
        std::wstring out = L"old";
        EXPECT_EQ(combinePath(out, c.base, c.relative), c.expected) << c.base << L" + " << c.relative;
        EXPECT_EQ(out, c.expected);
    }
    // Runs at the start and the end shrink to one backslash but are not removed.
    EXPECT_EQ(normalizePath(L"\\\\a\\\\\\b\\c\\\\"), L"\\a\\b\\c\\");
    EXPECT_EQ(normalizePath(L"a//b"), L"a//b") << "only backslashes collapse";
}

TEST_F(FileTest, ApplicationPathsStartAtTheStartFolder)
{
    std::wstring out;
    std::wstring base = fromOsPath(m_folder.string());
    // No such file is created here: the path is only put together, not looked up.
    EXPECT_EQ(makeApplicationPath(out, L"data\\x.txt"), base + L"\\data\\x.txt");
    // Slashes turn into backslashes, and the UTF-8 bytes C3 A9 are decoded into the one character
    // é.
    EXPECT_EQ(fromOsPath("/srv/ann/caf\xC3\xA9"), L"\\srv\\ann\\caf\u00E9");
}
