// Tests of the file-system boundary: engine paths to OS paths, the case-insensitive
// fallback on disk, folder listings with patterns, folder creation and well-known places.

#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test works in a folder of its own that holds one file, Data/GUI/Menus.MNU with the text
// "menus". The mixed case of that path matters: the tests ask for it in other spellings and expect
// this one back, so renaming it breaks their expected values.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep two test programs running at once out of each
        // other's folder.
        m_folder = fs::temp_directory_path() /
                   ("quindle-fs-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that was cut short left under the same process id; a missing folder is
        // no error here.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "Data" / "GUI");
        // The unnamed stream closes at the end of the statement, so the text is on disk before the
        // test body starts.
        std::ofstream(m_folder / "Data" / "GUI" / "Menus.MNU") << "menus";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Only joins text and never looks at the disk, so wrong-case and missing names come out
    // exactly as written.
    std::string path(const std::string& relative) const { return (m_folder / relative).string(); }

    fs::path m_folder;
};

// Reads the handle to its end and closes it, so the caller must not use or close it again. The
// handle must not be null.
std::string readHandle(std::FILE* handle)
{
    std::string text;
    char buffer[64];
    size_t got;
    // A short count is normal for the last block; only a count of zero ends the loop, at the end
    // of the file or on a read error.
    while ((got = std::fread(buffer, 1, sizeof buffer, handle)) > 0)
        text.append(buffer, got);
    std::fclose(handle);
    return text;
}

} // namespace

TEST(OsPath, BackslashesBecomeSlashesAndRunsCollapse)
{
    // The last rows fix the encoding: U+00E9 becomes two UTF-8 bytes and U+1F600 four, while a
    // lone surrogate (0xD800), which UTF-8 cannot express, becomes the replacement character
    // U+FFFD, bytes EF BF BD. A leading backslash gives an absolute path.
    struct Case {
        std::wstring engine;
        std::string os;
    } cases[] = {
        {L"data\\gui\\menus.mnu", "data/gui/menus.mnu"},
        {L"data\\\\gui\\\\\\menus.mnu", "data/gui/menus.mnu"},
        {L"\\srv\\games", "/srv/games"},
        {L"a/b\\/c", "a/b/c"},
        {L"caf\u00E9\\\U0001F600", "caf\xC3\xA9/\xF0\x9F\x98\x80"},
        {std::wstring(1, wchar_t(0xD800)), "\xEF\xBF\xBD"},
        {L"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::toOsPath(c.engine), c.os);
}

TEST_F(FileSystemTest, AMissingExactNameFallsBackToAnyCase)
{
    std::string real = path("Data/GUI/Menus.MNU");
    // An empty result means that some part of the path was not found in any case. Doubled slashes
    // collapse but ".." stays in place: "data//gui/../GUI" comes back as "Data/GUI/../GUI". Names
    // must match in full, so "menus.mn" does not find "Menus.MNU".
    struct Case {
        std::string asked;
        std::string found;
    } cases[] = {
        {real, real},
        {path("data/gui/menus.mnu"), real},
        {path("DATA/Gui/MENUS.mnu"), real},
        {path("data//gui/../GUI/menus.mnu"), path("Data/GUI/../GUI/Menus.MNU")},
        {path("data"), path("Data")},
        {path("data/gui/menus.mn"), ""},
        {path("nothing/menus.mnu"), ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::resolvePath(c.asked), c.found) << c.asked;
}

TEST_F(FileSystemTest, RelativeNamesResolveAgainstTheWorkingFolder)
{
    fs::path previous = fs::current_path();
    fs::current_path(m_folder);
    // A relative question gets a relative answer: only the case is corrected, and the working
    // folder is not put in front.
    EXPECT_EQ(Platform::resolvePath("data/gui/MENUS.MNU"), "Data/GUI/Menus.MNU");
    std::FILE* handle = Platform::openForReading("DATA/gui/menus.mnu");
    // The working folder belongs to the whole process. It is put back before the first ASSERT,
    // which would leave the test at once, so that TearDown does not delete the current folder and
    // later tests start where they expect to.
    fs::current_path(previous);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(readHandle(handle), "menus");
}

TEST_F(FileSystemTest, OpeningAndExistenceTellFilesFromFolders)
{
    std::FILE* handle = Platform::openForReading(path("data/gui/menus.mnu"));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(readHandle(handle), "menus");
    // On Linux a plain fopen for reading succeeds on a folder and only the reads fail, so a null
    // handle here takes a check of its own.
    EXPECT_EQ(Platform::openForReading(path("data/gui")), nullptr) << "a folder is not opened";
    EXPECT_EQ(Platform::openForReading(path("missing.txt")), nullptr);

    // The three queries also fall back to any case: "DATA/GUI" stands for Data/GUI on disk.
    EXPECT_TRUE(Platform::pathExists(path("DATA/GUI")));
    EXPECT_TRUE(Platform::folderExists(path("DATA/GUI")));
    EXPECT_FALSE(Platform::fileExists(path("DATA/GUI")));
    EXPECT_TRUE(Platform::fileExists(path("data/gui/menus.mnu")));
    EXPECT_FALSE(Platform::folderExists(path("data/gui/menus.mnu")));
    EXPECT_FALSE(Platform::pathExists(path("data/none")));
}

TEST_F(FileSystemTest, OnlyRegularFilesAreOpenedAndNothingWaits)
{
    // Nobody ever opens the writing end, so an ordinary blocking open for reading would hang the
    // test here instead of failing it.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    fs::create_symlink(m_folder / "pipe", m_folder / "link-to-pipe");
    // Reading /dev/zero never reaches an end, so a device has to be refused at opening, not
    // noticed while reading.
    fs::create_symlink("/dev/zero", m_folder / "device");
    fs::create_symlink(m_folder / "Data" / "GUI" / "Menus.MNU", m_folder / "link-to-file");
    struct Case {
        std::string name;
        const char* refusal; // empty: nothing there, nothing to say
    } cases[] = {
        {"pipe", " is a FIFO, not a regular file"},
        {"link-to-pipe", " is a FIFO, not a regular file"},
        {"device", " is a device, not a regular file"},
        {"Data/GUI", " is a folder, not a regular file"},
        {"missing.txt", ""},
    };
    for (const Case& c : cases) {
        // The old text shows that the call clears the message: for "missing.txt" it must come back
        // empty, not unchanged.
        std::string refusal = "left from before";
        EXPECT_EQ(Platform::openForReading(path(c.name), &refusal), nullptr) << c.name;
        // The message quotes the path as it was asked for. For "link-to-pipe" it names the link,
        // although the kind it reports, a FIFO, is that of the link's target.
        EXPECT_EQ(refusal, *c.refusal ? "\"" + path(c.name) + "\"" + c.refusal : "") << c.name;
    }
    std::string refusal;
    std::FILE* handle = Platform::openForReading(path("link-to-file"), &refusal);
    ASSERT_NE(handle, nullptr) << "a link to a regular file is followed";
    EXPECT_EQ(readHandle(handle), "menus");
    EXPECT_EQ(refusal, "");
}

TEST_F(FileSystemTest, AFileRangeReadsItsPartAfterTheHandleClosesAndStopsWhereTheFileDoes)
{
    // A file packed among others, as in an archive: the range is "0123456789" at offset 4.
    std::ofstream(path("pack.bin"), std::ios::binary) << "HEAD0123456789TAIL";
    std::FILE* handle = Platform::openForReading(path("pack.bin"));
    ASSERT_NE(handle, nullptr);
    // Offset 4 skips "HEAD" and length 10 stops before "TAIL", so the range covers file bytes 4 to
    // 13.
    std::shared_ptr<Platform::FileRange> range = Platform::FileRange::share(handle, 4, 10);
    ASSERT_NE(range, nullptr);
    std::fclose(handle); // the range reads on without it
    EXPECT_EQ(range->size(), 10u);

    // Offsets count from the start of the range. Ten bytes asked at offset 7 leave 10 - 7 = 3,
    // "789". Offset 99 lies beyond the size, where an unsigned 10 - 99 would wrap to a huge count;
    // the answer must be zero bytes.
    const struct {
        std::uint64_t offset;
        std::size_t count;
        std::string expected;
        const char* why;
    } cases[] = {
        {0, 4, "0123", "from the range's start, not the file's"},
        {7, 10, "789", "never past the range's end"},
        {10, 4, "", "nothing at the end"},
        {99, 4, "", "nothing past it"},
    };
    for (const auto& c : cases) {
        char buffer[16] = {};
        const std::size_t got = range->read(c.offset, buffer, c.count);
        // The text is built from the returned count, so a count that is too large or too small
        // shows up as a wrong string.
        EXPECT_EQ(std::string(buffer, got), c.expected) << c.why;
    }

    // The file shrinks under the range (rewritten in place): short reads, no crash.
    std::ofstream(path("pack.bin"), std::ios::binary | std::ios::trunc) << "HEAD01";
    char buffer[16] = {};
    // Truncating keeps the same file, so the range sees its new length of 6 bytes. The range
    // starts at byte 4, which leaves "01": two bytes of the ten asked for.
    EXPECT_EQ(range->read(0, buffer, 10), 2u);
    EXPECT_EQ(Platform::FileRange::share(nullptr, 0, 10), nullptr);
}

TEST_F(FileSystemTest, AFreshFileReplacesWhateverStoodThereWithoutWritingThroughIt)
{
    const fs::path target = m_folder / "fresh.log";
    const fs::path victim = m_folder / "victim.txt";
    // Each `make` puts one kind of entry at `target`. In the link cases, opening that path for
    // writing in the usual way would change `victim` or create "nowhere".
    struct Case {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"nothing", [] {}},
        {"an old file", [&] { std::ofstream(target) << "old lines"; }},
        {"a symbolic link", [&] { fs::create_symlink(victim, target); }},
        {"a hard link", [&] { fs::create_hard_link(victim, target); }},
        {"a dangling link", [&] { fs::create_symlink(m_folder / "nowhere", target); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        // The victim is written anew each round, so damage in one case cannot show up in the next,
        // and it must exist before the hard link is made. Removing `target` takes away the entry
        // itself, not what a link points to.
        std::ofstream(victim) << "keep me";
        fs::remove(target);
        c.make();
        std::string error;
        std::FILE* file = Platform::createFreshFile(target.string(), &error);
        ASSERT_NE(file, nullptr) << c.what << ": " << error;
        std::fputs("new", file);
        std::fclose(file);
        // symlink_status does not follow links, so a link left in place fails here even if it
        // leads to a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << c.what;
        EXPECT_EQ(readHandle(std::fopen(target.c_str(), "rb")), "new") << c.what;
        EXPECT_EQ(readHandle(std::fopen(victim.c_str(), "rb")), "keep me") << c.what;
        EXPECT_FALSE(fs::exists(m_folder / "nowhere")) << c.what;
    }

    // A folder is the exception: it is reported and left standing, not replaced.
    fs::create_directory(m_folder / "folder.log");
    std::string error;
    EXPECT_EQ(Platform::createFreshFile(path("folder.log"), &error), nullptr);
    EXPECT_EQ(error, "\"" + path("folder.log") + "\" is a folder");
    EXPECT_TRUE(fs::is_directory(m_folder / "folder.log"));
}

TEST_F(FileSystemTest, TwoNamesDifferingOnlyInCaseResolveTheSameWayEveryTime)
{
    std::ofstream(m_folder / "b.TXT") << "upper";
    std::ofstream(m_folder / "b.txt") << "lower";
    // "B.txt" matches neither name exactly and both without regard to case. The expected winner is
    // the first in byte order (T is 0x54, t is 0x74), whatever order the folder reports its
    // entries in.
    EXPECT_EQ(Platform::resolvePath(path("B.txt")), path("b.TXT"));
    EXPECT_EQ(Platform::resolvePath(path("b.txt")), path("b.txt")) << "an exact match first";
}

TEST(Pattern, StarAndQuestionMarkIgnoringCase)
{
    // "a*c*b" fails on "abc" because the parts must appear in order, and an empty pattern matches
    // no name with characters in it. In the last row the accented letter is two UTF-8 bytes and
    // needs two question marks: matching goes byte by byte. The backslash there only escapes the
    // second question mark.
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"menus.mnu", "*.mnu", true},   {"menus.MNU", "*.mnu", true},
        {"menus.mnu", "*.mn", false},   {"menus.mnu", "m?nus.*", true},
        {"menus.mnu", "*", true},       {"", "*", true},
        {"abc", "a*b*c", true},         {"abc", "a*c*b", false},
        {"aaaaaaaaab", "*a*a*a*b", true}, {"x", "", false},
        {"\xC3\xA9.txt", "?\?.txt", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::matchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

TEST_F(FileSystemTest, ListingGivesMatchingNamesSorted)
{
    for (const char* name : {"b.txt", "A.TXT", "c.dat"})
        std::ofstream(m_folder / "Data" / name) << name;
    EXPECT_EQ(Platform::listFolder(path("data"), "*.txt"),
              (std::vector<std::string>{"A.TXT", "b.txt"}));
    // Sorting is by byte value, so capitals come before small letters: "GUI" stands before
    // "b.txt". Folders are listed too, but "." and ".." are not.
    EXPECT_EQ(Platform::listFolder(path("Data"), "*"),
              (std::vector<std::string>{"A.TXT", "GUI", "b.txt", "c.dat"}));
    EXPECT_TRUE(Platform::listFolder(path("none"), "*").empty());
    EXPECT_TRUE(Platform::listFolder(path("Data"), "").empty());
}

TEST_F(FileSystemTest, CreatingFoldersMakesEveryLevelOrSaysWhyNot)
{
    std::string error;
    EXPECT_TRUE(Platform::createFolders(path("a/b/c/d"), error)) << error;
    EXPECT_TRUE(fs::is_directory(m_folder / "a" / "b" / "c" / "d"));
    EXPECT_TRUE(Platform::createFolders(path("a/b"), error)) << "an existing folder";

    // Here a file stands where a folder is needed on the way; two lines below, the file is the
    // last part of the path itself.
    EXPECT_FALSE(Platform::createFolders(path("Data/GUI/Menus.MNU/x"), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Platform::createFolders(path("Data/GUI/Menus.MNU"), error));
    EXPECT_EQ(error, "a file of that name is in the way (File exists)");
    EXPECT_FALSE(Platform::createFolders("", error));
}

// Each damaged file kept aside gets a name of its own: none ever replaces an earlier one.
TEST_F(FileSystemTest, FilesKeptAsideAreNumberedAndNeverReplaceAnother)
{
    std::string error;
    // Each round moves config.cfg away, so the next one writes a new file and meets one more name
    // already taken. The contents checked below show which file got which name.
    for (const char* content : {"first", "second", "third"}) {
        std::ofstream(path("config.cfg")) << content;
        EXPECT_FALSE(Platform::keepFileAside(path("config.cfg"), error).empty()) << error;
    }
    EXPECT_FALSE(fs::exists(path("config.cfg")));
    const std::pair<const char*, const char*> kept[] = {
        {"config.cfg.broken", "first"}, {"config.cfg.broken.1", "second"}, {"config.cfg.broken.2", "third"}};
    for (const auto& [name, content] : kept) {
        std::ifstream in(path(name));
        // The empty braces make a default iterator, which marks the end of the stream, so the
        // whole file is compared.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content) << name;
    }

    // The link's target does not exist, so an existence check that follows links would take the
    // link for a missing file.
    fs::create_symlink(path("nowhere"), path("link.prf"));
    EXPECT_EQ(Platform::keepFileAside(path("link.prf"), error), path("link.prf.broken")) << "a link is kept, not followed";
    EXPECT_TRUE(fs::is_symlink(path("link.prf.broken")));

    EXPECT_EQ(Platform::keepFileAside(path("missing.prf"), error), "");
    EXPECT_EQ(error, "No such file or directory");
}

TEST_F(FileSystemTest, ReadFailuresAreToldInTheSystemsWords)
{
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    // An empty reason means that the file can be read. A FIFO causes no system error that would
    // describe it, hence the different wording in its row.
    struct Case {
        std::string path;
        std::string reason;
    } cases[] = {
        {path("Data/GUI/Menus.MNU"), ""},
        {path("data/gui/menus.mnu"), ""}, // found without regard to case
        {path("Data/missing.txt"), "No such file or directory"},
        {path("Data/GUI/Menus.MNU/x"), "Not a directory"},
        {path("Data/GUI"), "Is a directory"},
        {path("pipe"), "it is a FIFO, not a regular file"},
        {"", "No such file or directory"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::readFailureReason(c.path), c.reason) << c.path;
}

TEST(WellKnownPlaces, ComeFromTheProcessAndTheEnvironment)
{
    EXPECT_EQ(Platform::currentFolder(), fs::current_path().string());
    // Holds only while each earlier test puts the working folder back.
    EXPECT_EQ(Platform::startFolder(), fs::current_path().string()) << "nothing has moved this test yet";
    EXPECT_EQ(Platform::executablePath(), fs::canonical("/proc/self/exe").string());
    EXPECT_TRUE(fs::path(Platform::executablePath()).is_absolute());

    // The values are copied because setenv may invalidate what getenv returned, and optional keeps
    // "not set" apart from "set but empty".
    std::optional<std::string> oldHome, oldData;
    if (const char* v = std::getenv("HOME"))
        oldHome = v;
    if (const char* v = std::getenv("XDG_DATA_HOME"))
        oldData = v;
    ::setenv("HOME", "/tmp/somebody", 1);
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(Platform::userDataHome(), "/srv/data");
    ::setenv("XDG_DATA_HOME", "not/absolute", 1);
    // A relative XDG_DATA_HOME is ignored as if it were not set, and the folder under HOME is
    // used.
    EXPECT_EQ(Platform::userDataHome(), "/tmp/somebody/.local/share");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Platform::userDataHome(), "/tmp/somebody/.local/share");
    EXPECT_EQ(Platform::homeFolder(), "/tmp/somebody");
    ::unsetenv("HOME");
    EXPECT_FALSE(Platform::homeFolder().empty()) << "the password database stands in";

    // The checks above are EXPECTs, which do not leave the test, so the environment is restored
    // even after a failure.
    oldHome ? ::setenv("HOME", oldHome->c_str(), 1) : ::unsetenv("HOME");
    oldData ? ::setenv("XDG_DATA_HOME", oldData->c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
}
