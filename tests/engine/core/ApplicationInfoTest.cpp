// Tests of the application information: the user data folder's bases, its creation with
// every level, the refusals of "APPPATH", the build's version facts and the data lookup.

#include "engine/core/ApplicationInfo.h"
#include "engine/core/File.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Lanthorn;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
public:
    // Saves the current value before it changes anything. A null value removes the variable, which
    // is not the same as setting it to an empty text.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        // The old text is copied, because the pointer from getenv may stop being valid once setenv
        // or unsetenv runs. If the variable was unset, m_old stays without a value, and the
        // destructor then unsets it again.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive this object. The tests pass string
    // literals, which do.
    const char* m_name;
    std::optional<std::string> m_old;
};

// Each test gets a fresh instance, a temporary folder and the working folder set to it.
class ApplicationInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Remembered before the working folder changes below; TearDown goes back to it.
        m_previous = fs::current_path();
        // The process id and the test's name keep test programs running at the same time, and the
        // tests of one program, out of each other's folders.
        m_folder = fs::temp_directory_path() /
                   ("quindle-appinfo-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        fs::current_path(m_folder);
        // Reset after the move, so that the instance a test obtains finds m_folder as its working
        // folder. The tests expect BASE_APPLICATION and getApplicationPath() to name exactly that
        // folder.
        ApplicationInfo::resetInstance();
    }
    void TearDown() override
    {
        // The process leaves the folder before it is deleted; otherwise later tests would start in
        // a working folder that no longer exists.
        fs::current_path(m_previous);
        ApplicationInfo::resetInstance();
        fs::remove_all(m_folder);
    }

    // Turns an OS path into the engine's form with backslashes, the form in which getSavePath()
    // and the other getters answer.
    std::wstring engine(const fs::path& path) const { return fromOsPath(path.string()); }

    fs::path m_previous;
    fs::path m_folder;
};

} // namespace

TEST_F(ApplicationInfoTest, EachBaseNamesItsFolder)
{
    // HOME and XDG_DATA_HOME point to different subfolders, so a base that read the wrong variable
    // would give a visibly different path. Neither folder has to exist, since only the path text
    // is compared.
    ScopedEnv home("HOME", (m_folder / "home").c_str());
    ScopedEnv dataHome("XDG_DATA_HOME", (m_folder / "xdg").c_str());
    ApplicationInfo* info = ApplicationInfo::getInstance();
    // Three bases get the folder name "quindle" appended, while BASE_APPLICATION is the working
    // folder itself. The numbers 4 and -1 name no base and must give an empty path.
    struct Case {
        int base;
        std::wstring expected;
    } cases[] = {
        {ApplicationInfo::BASE_HOME, engine(m_folder / "home") + L"\\quindle"},
        {ApplicationInfo::BASE_USER_DATA, engine(m_folder / "xdg") + L"\\quindle"},
        {ApplicationInfo::BASE_SHARED, L"\\var\\lib\\quindle"},
        {ApplicationInfo::BASE_APPLICATION, engine(m_folder)},
        {4, L""},
        {-1, L""},
    };
    // Has to come before the loop, which changes the base.
    EXPECT_EQ(info->getSavePathBase(), ApplicationInfo::BASE_APPLICATION) << "the default";
    for (const Case& c : cases) {
        info->setSavePathBase(c.base);
        EXPECT_EQ(info->getSavePath(), c.expected) << "base " << c.base;
    }
}

TEST_F(ApplicationInfoTest, TheUserDataHomeFallsBackToTheHomeFolder)
{
    ScopedEnv home("HOME", (m_folder / "home").c_str());
    ApplicationInfo* info = ApplicationInfo::getInstance();
    info->setSavePathBase(ApplicationInfo::BASE_USER_DATA);
    // The expected path has ".local/share" below HOME, the default the XDG base directory rules
    // give for user data.
    std::wstring fallback = engine(m_folder / "home") + L"\\.local\\share\\quindle";
    {
        // Each variant has its own block, so the destructor puts XDG_DATA_HOME back before the
        // next one sets it.
        ScopedEnv unset("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(info->getSavePath(), fallback);
    }
    {
        ScopedEnv relative("XDG_DATA_HOME", "relative/data");
        EXPECT_EQ(info->getSavePath(), fallback) << "a relative XDG_DATA_HOME is ignored";
    }
    {
        ScopedEnv empty("XDG_DATA_HOME", "");
        EXPECT_EQ(info->getSavePath(), fallback);
    }
}

TEST_F(ApplicationInfoTest, CreatingTheFolderCreatesEveryLevel)
{
    // None of "fresh", "account" and "share" exists yet, so creating only the last level,
    // "quindle", would fail.
    ScopedEnv dataHome("XDG_DATA_HOME", (m_folder / "fresh" / "account" / "share").c_str());
    ApplicationInfo* info = ApplicationInfo::getInstance();
    info->setSavePathBase(ApplicationInfo::BASE_USER_DATA);
    ASSERT_TRUE(info->createSaveFolder());
    EXPECT_TRUE(fs::is_directory(m_folder / "fresh" / "account" / "share" / "quindle"));
    EXPECT_TRUE(info->createSaveFolder()) << "an existing folder is fine";

    info->setSavePathBase(ApplicationInfo::BASE_APPLICATION);
    EXPECT_TRUE(info->createSaveFolder()) << "the start folder exists";
}

TEST_F(ApplicationInfoTest, AFolderThatCannotBeCreatedIsReportedWithTheSystemsReason)
{
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the folder is tried.
    std::ofstream(m_folder / "plainfile") << "x";
    fs::create_directories(m_folder / "taken");
    // A regular file now sits exactly where the user data folder would go. That is a different
    // failure from the first case, where a file stands in the middle of the path and the system
    // answers "Not a directory".
    std::ofstream(m_folder / "taken" / "quindle") << "x";
    struct Case {
        fs::path dataHome;
        std::string folder; // the user data folder the line names
        std::string reason;
    } cases[] = {
        {m_folder / "plainfile" / "share", (m_folder / "plainfile" / "share" / "quindle").string(), "Not a directory"},
        {m_folder / "taken", (m_folder / "taken" / "quindle").string(), "a file of that name is in the way (File exists)"},
    };
    ApplicationInfo* info = ApplicationInfo::getInstance();
    info->setSavePathBase(ApplicationInfo::BASE_USER_DATA);
    for (const Case& c : cases) {
        ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome.c_str());
        DefaultLogThresholds thresholds;
        LogCapture log;
        std::wstring problem;
        EXPECT_FALSE(info->createSaveFolder(&problem)) << c.folder;
        // The message must name the full folder and then the reason, joined by ": ", and the log
        // must carry the same message word for word.
        EXPECT_NE(toUtf8(problem).find(c.folder + ": " + c.reason), std::string::npos) << toUtf8(problem);
        EXPECT_NE(log.text.find(toUtf8(problem)), std::string::npos) << "the default thresholds show it: " << log.text;
    }
    info->setSavePathBase(9);
    EXPECT_FALSE(info->createSaveFolder()) << "no folder for an unknown base";
}

TEST_F(ApplicationInfoTest, AppPathAcceptsOneFolderNameOnly)
{
    ScopedEnv dataHome("XDG_DATA_HOME", (m_folder / "xdg").c_str());
    ApplicationInfo* info = ApplicationInfo::getInstance();
    info->setSavePathBase(ApplicationInfo::BASE_USER_DATA);
    // The length limit counts UTF-8 bytes, not characters: 255 times "a" is 255 bytes and passes,
    // while 128 times U+00E9 takes two bytes each, 256 in all, and is refused.
    struct Case {
        std::wstring name;
        bool accepted;
        const char* why;
    } cases[] = {
        {L"MySolitaire", true, "a plain name"},
        {L"my solitaire.v2", true, "blanks and dots inside a name"},
        {L"Spi\u00DFe", true, "non-ASCII letters"},
        {L"...", true, "three dots are an ordinary name"},
        {std::wstring(255, L'a'), true, "255 bytes"},
        {std::wstring(128, L'\u00E9'), false, "256 bytes in UTF-8"},
        {std::wstring(256, L'a'), false, "256 bytes"},
        {L"", false, "empty"},
        {L".", false, "the base folder itself"},
        {L"..", false, "the folder above the base"},
        {L"..\\..\\etc", false, "a backslash path"},
        {L"a/b", false, "a slash path"},
        {L"/etc", false, "an absolute path"},
        {std::wstring(L"a\0b", 3), false, "a zero character"},
        {L"line\nbreak", false, "a line end"},
        {L"\x1b[31mred", false, "a terminal escape"},
        {L"tab\tbed", false, "a tab"},
        {L"del\x7f", false, "DEL"},
        {L"c1\x85", false, "a C1 control character"},
    };
    DefaultLogThresholds thresholds;
    LogCapture log;
    for (const Case& c : cases) {
        // Every case starts from a known accepted name. After a refusal "before" must still be in
        // force, both as the folder name and as the last part of the path.
        ASSERT_TRUE(info->setAppPath(L"before"));
        EXPECT_EQ(info->setAppPath(c.name), c.accepted) << c.why;
        std::wstring expected = c.accepted ? c.name : L"before";
        EXPECT_EQ(info->getSaveFolderName(), expected) << c.why;
        EXPECT_EQ(info->getSavePath(), engine(m_folder / "xdg") + L"\\" + expected) << c.why;
    }
    // The line end, code 0x0A, has to appear as the text "\x{0A}", so a refused name cannot break
    // the log line in two.
    EXPECT_NE(log.text.find("APPPATH \"line\\x{0A}break\" refused: it holds a control character"), std::string::npos)
        << "refusals pass the default thresholds and show control characters escaped: " << log.text;
    // The case with "\x1b[31mred" put a raw escape character into a refused name; the captured log
    // must not contain that byte.
    EXPECT_EQ(log.text.find('\x1b'), std::string::npos) << "no escape reaches the terminal";
}

TEST_F(ApplicationInfoTest, TheBuildNamesProductVersionAndFolder)
{
    ApplicationInfo* info = ApplicationInfo::getInstance();
    // Starts at -1, which is no part of the expected version, so a part the call did not fill
    // would show.
    int version[4] = {-1, -1, -1, -1};
    info->getProductVersion(version[0], version[1], version[2], version[3]);
    EXPECT_EQ(std::vector<int>(version, version + 4), (std::vector<int>{0, 1, 0, 0}));
    info->getFileVersion(version[0], version[1], version[2], version[3]);
    EXPECT_EQ(std::vector<int>(version, version + 4), (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ(info->getProductVersionText(), L"0.1.0.0");
    EXPECT_EQ(info->getFileVersionText(), L"0.1.0.0");
    EXPECT_EQ(info->getProductName(), L"Quindle Solitaire");
    EXPECT_EQ(info->getSaveFolderName(), L"quindle");
    EXPECT_EQ(info->getCPProductName(), L"quindle") << "the internal name stands in";
    EXPECT_EQ(info->getUpdatePage(), L"");
    EXPECT_EQ(info->getApplicationPath(), engine(m_folder));
    // On Linux "/proc/self/exe" is a link to the running program. getModuleFileName() gives its
    // last part only, getModulePath() the whole path.
    EXPECT_EQ(info->getModuleFileName(), engine(fs::read_symlink("/proc/self/exe").filename())) << "no folder";
    EXPECT_EQ(info->getModulePath(), engine(fs::read_symlink("/proc/self/exe")));
}

// The working folder is no candidate: a home folder with a "data" subfolder, or even with an
// archive, must not stand in for the program's own data.
TEST_F(ApplicationInfoTest, TheWorkingFolderIsNeverTakenForTheDataFolder)
{
    fs::create_directory(m_folder / "data");
    // The length 8 is given because a string built from the bare literal would end at the first
    // zero byte, after "GOB".
    std::ofstream(m_folder / "quindle.gob", std::ios::binary) << std::string("GOB\0\0\0\0\0", 8);
    std::wstring problem;
    // Only the working folder is ruled out; what is found instead depends on where the test
    // program lies.
    EXPECT_NE(findDataFolder(&problem), engine(m_folder));
}

TEST_F(ApplicationInfoTest, TheDataFolderIsTheFirstWithAnArchiveThatCanBeRead)
{
    const std::string gob("GOB\0\0\0\0\0", 8);
    // Makes a candidate folder with a "data" subfolder and returns its OS path. With an empty
    // archive text no "quindle.gob" is written, which leaves room for the FIFO and the folder
    // placed there below.
    auto make = [&](const std::string& name, const std::string& archive) {
        fs::create_directories(m_folder / name / "data");
        if (!archive.empty())
            std::ofstream(m_folder / name / "quindle.gob", std::ios::binary) << archive;
        return (m_folder / name).string();
    };
    const std::string looseOnly = make("loose", "");
    const std::string notArchive = make("text", "this is no archive");
    const std::string shortFile = make("short", "GO");
    const std::string good = make("good", gob);
    const std::string alsoGood = make("also", gob);
    const std::string fifo = make("fifo", "");
    // Opening a FIFO for reading normally blocks until a writer opens it, and here none ever does,
    // so a search that simply opened the file would hang the test.
    ASSERT_EQ(::mkfifo((m_folder / "fifo" / "quindle.gob").c_str(), 0600), 0);
    const std::string folderInstead = make("folder", "");
    fs::create_directory(m_folder / "folder" / "quindle.gob");

    struct Case {
        std::vector<std::string> folders;
        std::string expected;
        const char* why;
    };
    const Case cases[] = {
        {{good, alsoGood}, good, "beside the program comes first"},
        {{"", good}, good, "an unknown program folder is skipped"},
        {{looseOnly, good}, good, "a data subfolder alone does not make a data folder"},
        {{notArchive, good}, good, "a file without the archive header is no archive"},
        {{shortFile, good}, good, "nor is one too short for the header"},
        {{fifo, good}, good, "a FIFO is passed over without waiting for a writer"},
        {{folderInstead, good}, good, "so is a folder of the archive's name"},
        {{looseOnly, notArchive}, "", "no folder with an archive: none is taken"},
    };
    // The search stops at the first folder whose archive can be read, so in all but the last case
    // "good" must win, whatever stands before it.
    for (const Case& c : cases) {
        std::wstring problem;
        std::wstring found = findDataFolderAmong(c.folders, &problem);
        EXPECT_EQ(found, c.expected.empty() ? std::wstring() : engine(c.expected)) << c.why;
    }

    std::wstring problem;
    // Repeats the last case to look at the explanation, which must list every folder that was
    // passed over with its own reason.
    EXPECT_EQ(findDataFolderAmong({looseOnly, notArchive}, &problem), L"");
    EXPECT_NE(problem.find(fromUtf8(looseOnly + "/quindle.gob: No such file or directory")), std::wstring::npos)
        << toUtf8(problem);
    EXPECT_NE(problem.find(fromUtf8(notArchive + "/quindle.gob: not an archive")), std::wstring::npos)
        << "each place looked at says why it was passed over: " << toUtf8(problem);
}
