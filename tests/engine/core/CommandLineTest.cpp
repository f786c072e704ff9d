// The engine's command line and its settings file "config.cfg".
//
// The command line is read into the process's engine object (before its initialisation,
// which these tests never run); each test sets the options it checks. The settings file
// is written into and read from a fresh temporary user folder per test.

#include "engine/core/ApplicationInfo.h"
#include "engine/core/File.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/LatencyLog.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/world/ObjektManager.h"
#include "platform/FileSystem.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace Lanthorn;
namespace fs = std::filesystem;

namespace {

// Gives the one engine object of the process. Its options and parameters outlive a single test,
// which is why the fixtures and tests below put back what they change.
LanthornEngine* engine()
{
    return LanthornEngine::getInstance();
}

// Reads the threshold from the logger itself, where parseCommandLine() stores it, and not from the
// engine.
int threshold(unsigned kind)
{
    return MyLogger_buff::getInstance().getPriority(kind);
}

// [SECTION] Command line

class CommandLineTest : public ::testing::Test {
protected:
    // The list of search folders and the application information belong to the whole process. The
    // tests count the list's entries from zero, and an accepted "-APPPATH" stays in force, so both
    // are set to a known state first.
    void SetUp() override
    {
        searchFolders().clear();
        ApplicationInfo::getInstance()->setAppPath(L"quindle");
    }
    void TearDown() override
    {
        searchFolders().clear();
        // A parse without options puts thresholds and switches back to their defaults, so no
        // option of this test reaches the next one.
        engine()->parseCommandLine("");
    }
};

TEST_F(CommandLineTest, LogThresholdsDefaultTo200AndOptionsSetTheirOwnKind)
{
    ASSERT_TRUE(engine()->parseCommandLine(""));
    EXPECT_EQ(threshold(LOG_KIND_ERROR), 200);
    EXPECT_EQ(threshold(LOG_KIND_WARNING), 200);
    EXPECT_EQ(threshold(LOG_KIND_INFO), 200);

    // Only the error threshold is named, so the other two must keep 200.
    ASSERT_TRUE(engine()->parseCommandLine("-LOG_ERROR 10 -SHOW_CONSOLE 1"));
    EXPECT_EQ(threshold(LOG_KIND_ERROR), 10);
    EXPECT_EQ(threshold(LOG_KIND_WARNING), 200);
    EXPECT_EQ(threshold(LOG_KIND_INFO), 200);
    EXPECT_TRUE(engine()->getShowConsole());

    // A second parse starts from the defaults again; the last of a repeated option wins.
    engine()->parseCommandLine("-LOG_WARNING 3 -LOG_MISC 4 -LOG_MISC 5");
    // The 10 from the previous line is gone although this line does not mention errors.
    // "-LOG_MISC" sets the threshold of LOG_KIND_PLAIN, and of its two values, 4 and then 5, the
    // later one counts.
    EXPECT_EQ(threshold(LOG_KIND_ERROR), 200);
    EXPECT_EQ(threshold(LOG_KIND_WARNING), 3);
    EXPECT_EQ(threshold(LOG_KIND_PLAIN), 5);
    EXPECT_FALSE(engine()->getShowConsole());
}

TEST_F(CommandLineTest, OptionWordsAndSwitches)
{
    struct Case {
        const char* line;
        bool debug;
        const char* why;
    };
    const Case cases[] = {
        {"-DEBUG 1", true, "a switch with the value 1"},
        {"-DEBUG", false, "an option without a value is skipped"},
        {"-debug 1", false, "names are compared with their case"},
        {"--DEBUG 1", true, "extra leading dashes are ignored"},
        {"junk -DEBUG 7", true, "text before the first option is ignored; any number but 0 is on"},
        {"-DEBUG 0", false, "0 is off"},
        {"-DEBUG x", false, "a value without digits reads as 0"},
        {"-DEBUGGER 1", false, "the whole name must match"},
    };
    for (const Case& c : cases) {
        // Debug is on before each case, so a row that expects false also shows that the parse went
        // back to the default first.
        engine()->parseCommandLine("-DEBUG 1");
        engine()->parseCommandLine(c.line);
        EXPECT_EQ(engine()->isDebug(), c.debug) << c.line << ": " << c.why;
    }
}

TEST_F(CommandLineTest, SwitchesReachTheirOwners)
{
    // The values end up in different places: engine parameters, a global flag, the engine's
    // console state and the latency log. Video is on by default, so it is the one switch tested
    // with 0.
    engine()->parseCommandLine("-SHOW_VIDEO 0 -INSTANCING 1 -SHOW_CONSOLE_FIRST 1 -ENABLE_INGAME_CONSOLE 1 "
                               "-VISUAL_DEBUGGER 3 -LOG_LATENCY 1");
    EXPECT_FALSE(engine()->getEngineParams().showVideo);
    EXPECT_TRUE(instancingEnabled);
    EXPECT_TRUE(engine()->getShowConsoleFirst());
    EXPECT_TRUE(engine()->isConsoleEnabled());
    EXPECT_TRUE(LatencyLog::isEnabled());

    engine()->parseCommandLine("");
    EXPECT_TRUE(engine()->getEngineParams().showVideo);
    EXPECT_FALSE(instancingEnabled);
    EXPECT_FALSE(LatencyLog::isEnabled());
}

// The folder the test program was started in, as an engine path.
std::wstring startFolder()
{
    // This folder is asked from the platform layer and not from the current working folder, which
    // may have changed since the start.
    return fromOsPath(Platform::startFolder());
}

TEST_F(CommandLineTest, AFolderWithADashStaysWhole)
{
    // The dash in "my-data" follows a letter, so it does not begin a new option. The absolute
    // folder is kept with its slashes turned into backslashes, while "extra" is placed below the
    // start folder.
    engine()->parseCommandLine("-SEARCHPATH /srv/my-data -SEARCHPATH extra -DEBUG 1");
    ASSERT_EQ(searchFolders().size(), 2u);
    EXPECT_EQ(searchFolders()[0], L"\\srv\\my-data");
    EXPECT_EQ(searchFolders()[1], startFolder() + L"\\extra");
    EXPECT_TRUE(engine()->isDebug());
}

TEST_F(CommandLineTest, ARelativeSearchFolderIsTakenFromTheStartFolder)
{
    // The program works in its data folder; a folder named on its command line means the
    // one below where the player started it.
    const fs::path before = fs::current_path();
    // Any existing folder other than the start folder will do. It only has to make a path taken
    // from the working folder differ from one taken from the start folder.
    const fs::path elsewhere = fs::temp_directory_path() / ("quindle-start-" + std::to_string(::getpid()));
    fs::create_directories(elsewhere);
    fs::current_path(elsewhere);
    engine()->parseCommandLine("-SEARCHPATH mods/cards -SEARCHPATH ./more");
    // Goes back before the checks, since a failing ASSERT leaves the test at once and would strand
    // the process in the temporary folder.
    fs::current_path(before);
    fs::remove_all(elsewhere);

    ASSERT_FALSE(startFolder().empty());
    ASSERT_EQ(searchFolders().size(), 2u);
    EXPECT_EQ(searchFolders()[0], startFolder() + L"\\mods\\cards");
    // The "." stays in the path: the folder is joined to the start folder but not simplified.
    EXPECT_EQ(searchFolders()[1], startFolder() + L"\\.\\more");
}

TEST_F(CommandLineTest, ProgramArgumentsKeepBlanksAndDashesInsideAValue)
{
    const char* argv[] = {"quindle", "-SEARCHPATH", "/srv/My Games/-cards-", "-DEBUG", "1", "loose"};
    // The count 6 includes the program's name. The dash after the slash in "/-cards-" belongs to
    // the value, and the blank in "My Games" does not split it.
    ASSERT_TRUE(engine()->parseCommandLine(6, argv));
    ASSERT_EQ(searchFolders().size(), 1u);
    EXPECT_EQ(searchFolders()[0], L"\\srv\\My Games\\-cards-");
    EXPECT_EQ(engine()->isDebug(), true) << "\"loose\" joins the value \"1 loose\", which reads as 1";
}

TEST_F(CommandLineTest, AppPathIsASingleFolderName)
{
    ApplicationInfo* info = ApplicationInfo::getInstance();
    engine()->parseCommandLine("-APPPATH quindle-test");
    EXPECT_EQ(info->getSaveFolderName(), L"quindle-test");

    // Each of these lines is refused, so the name accepted just before must stay in force through
    // the whole loop.
    for (const char* line : {"-APPPATH ../elsewhere", "-APPPATH /etc", "-APPPATH ..", "-APPPATH a/b"}) {
        engine()->parseCommandLine(line);
        EXPECT_EQ(info->getSaveFolderName(), L"quindle-test") << line << " must be refused";
    }

    // UTF-8 from the terminal arrives as the same characters; other bytes through Windows-1252.
    engine()->parseCommandLine("-APPPATH sp\xC3\xAF" "el");
    // The bytes C3 AF are the UTF-8 form of U+00EF. The literal above is split in two because "e"
    // is a hexadecimal digit and would otherwise be read as part of the escape.
    EXPECT_EQ(info->getSaveFolderName(), L"sp\u00EFel");
    // A lone E9 at the end is not valid UTF-8, since it would need two more bytes after it, so it
    // is read as Windows-1252, where it is U+00E9.
    engine()->parseCommandLine("-APPPATH caf\xE9");
    EXPECT_EQ(info->getSaveFolderName(), L"caf\u00E9");
}

TEST_F(CommandLineTest, ValueLosesTheBlanksAroundIt)
{
    engine()->parseCommandLine("-SEARCHPATH    My  Folder   -DEBUG 1");
    ASSERT_EQ(searchFolders().size(), 1u);
    // The blanks before and after the value are dropped, but the two blanks inside it both stay.
    EXPECT_EQ(searchFolders()[0], startFolder() + L"\\My  Folder");
}

// [SECTION] Settings file

// A game settings hook that writes one attribute and records what it read.
class RecordingGlobals : public UserGlobals {
public:
    // With accept set to false, loadParams() still records what it read but answers with a
    // failure, which lets a test see how loadConfig() treats a refusing hook.
    explicit RecordingGlobals(bool accept = true) : m_accept(accept) {}
    bool loadParams(XMLNode& apiParams) override
    {
        loaded = true;
        if (XMLAttribute* a = apiParams.getAttribute(L"PLAYER"))
            player = a->getValue();
        return m_accept;
    }
    bool saveParams(XMLNode& apiParams) override
    {
        // An empty player adds no attribute.
        if (!player.empty())
            apiParams.addAttribute(new XMLAttribute(L"PLAYER", player));
        return true;
    }

    bool loaded = false;
    std::wstring player;

private:
    bool m_accept;
};

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = fs::temp_directory_path() / (std::string("quindle-settings-") + test->name() + "-" +
                                                 std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        // The same file in two forms: m_path is the engine path given to loadConfig() and
        // saveConfig(), configOsPath() the one the tests use to look at the file directly.
        m_path = fromOsPath(configOsPath());
    }
    void TearDown() override
    {
        // Detaches the test's hook from the shared engine, so later tests do not load or save
        // through it.
        engine()->setUserGlobals(nullptr);
        fs::remove_all(m_folder);
    }

    std::string configOsPath() const { return (m_folder / "config.cfg").string(); }

    static std::string readText(const std::string& osPath)
    {
        std::ifstream in(osPath, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Replaces the whole file with exactly these bytes. No byte-order mark is added and no line
    // end changed, so a test controls the encoding itself.
    void writeText(const std::string& osPath, const std::string& text)
    {
        std::ofstream out(osPath, std::ios::binary);
        out << text;
    }

    static std::string readBytes(const std::string& osPath)
    {
        std::ifstream in(osPath, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // A failed read is recorded but does not stop the test; the caller then gets whatever the root
    // holds.
    XMLNode readBack()
    {
        XMLNode root;
        EXPECT_TRUE(readXML(root, m_path, 0));
        return root;
    }

    fs::path m_folder;
    std::wstring m_path;
};

TEST_F(SettingsFileTest, RoundTripThroughTheUserFolder)
{
    EngineParams& params = engine()->getEngineParams();
    RecordingGlobals* globals = new RecordingGlobals();
    // Quotes and angle brackets have a meaning in XML, so this name survives only if the writer
    // escapes them and the reader turns them back.
    globals->player = L"Ann \"Ace\" <Queen>";
    engine()->setUserGlobals(globals);
    params.soundParams.soundVolume = 0.25;
    params.soundParams.maxSoundBuffersPerSample = 7;
    params.textureParams.overrideAutoSuspend = true;
    params.textureParams.overrideAutoSuspendTime = 1234;
    ASSERT_TRUE(engine()->saveConfig(m_path));

    std::ifstream in(configOsPath(), std::ios::binary);
    char bom[2] = {0, 0};
    in.read(bom, 2);
    EXPECT_EQ(static_cast<unsigned char>(bom[0]), 0xFF) << "written as UTF-16LE with a byte-order mark";
    EXPECT_EQ(static_cast<unsigned char>(bom[1]), 0xFE);

    // Every saved setting is overwritten with another value, so the checks after the load can only
    // pass with values that came from the file.
    params.soundParams.soundVolume = 1.0;
    params.soundParams.maxSoundBuffersPerSample = 20;
    params.textureParams.overrideAutoSuspend = false;
    params.textureParams.overrideAutoSuspendTime = 5000;
    globals->player.clear();

    ASSERT_TRUE(engine()->loadConfig(m_path));
    EXPECT_DOUBLE_EQ(params.soundParams.soundVolume, 0.25);
    EXPECT_EQ(params.soundParams.maxSoundBuffersPerSample, 7u);
    EXPECT_TRUE(params.textureParams.overrideAutoSuspend);
    EXPECT_EQ(params.textureParams.overrideAutoSuspendTime, 1234u);
    EXPECT_EQ(globals->player, L"Ann \"Ace\" <Queen>");

    // The parameters belong to the shared engine, so the test values are taken out again for the
    // tests that follow.
    params.soundParams.soundVolume = 1.0;
    params.soundParams.maxSoundBuffersPerSample = 20;
    params.textureParams.overrideAutoSuspend = false;
    params.textureParams.overrideAutoSuspendTime = 5000;
}

TEST_F(SettingsFileTest, SavedTreeKeepsItsOrderEvenWithoutAHook)
{
    ASSERT_TRUE(engine()->saveConfig(m_path));
    XMLNode root = readBack();
    EXPECT_EQ(root.getName(), L"MyEngineParams");
    ASSERT_EQ(root.getChildCount(), 2u);
    // "API_PARAMS" is written first even though no hook is set, and it stays empty then. The
    // engine's own records follow as the second child.
    EXPECT_EQ(root.getChild(L"", 0)->getName(), L"API_PARAMS");
    EXPECT_TRUE(root.getChild(L"", 0)->isEmpty());
    XMLNode* engineParams = root.getChild(L"", 1);
    ASSERT_EQ(engineParams->getName(), L"ENGINE_PARAMS");
    const std::vector<std::wstring> expected = {L"D3DINITPARAMS", L"SOUNDINITPARAMS", L"DINPUTINITPARAMS",
                                                L"TEXINITPARAMS"};
    // The count is checked with ASSERT before the loop, so the loop does not ask for a child that
    // is not there.
    ASSERT_EQ(engineParams->getChildCount(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(engineParams->getChild(L"", int(i))->getName(), expected[i]);
}

TEST_F(SettingsFileTest, FileWithoutEitherNodeLoadsAndChangesNothing)
{
    EngineParams& params = engine()->getEngineParams();
    params.soundParams.musicVolume = 0.5;
    writeText(configOsPath(), "<MyEngineParams A=\"1\"> <CHILD/> </MyEngineParams>");
    // This hook would refuse, so asking it by mistake would make the load fail as well as set its
    // loaded flag.
    RecordingGlobals* globals = new RecordingGlobals(false);
    engine()->setUserGlobals(globals);
    EXPECT_TRUE(engine()->loadConfig(m_path));
    EXPECT_FALSE(globals->loaded) << "no \"API_PARAMS\", so the hook is not asked";
    EXPECT_DOUBLE_EQ(params.soundParams.musicVolume, 0.5);
    params.soundParams.musicVolume = 1.0;
}

TEST_F(SettingsFileTest, HookRefusingItsNodeFailsAfterTheEngineRecordsWereRead)
{
    EngineParams& params = engine()->getEngineParams();
    // The hook's node stands before the engine's records. The refusal still must not stop the load
    // early: the music volume of 0.125 has to arrive although loadConfig() returns false.
    writeText(configOsPath(), "<MyEngineParams><API_PARAMS PLAYER=\"Bo\"/>"
                              "<ENGINE_PARAMS><SOUNDINITPARAMS MUSIC_VOLUME=\"0.125\"/></ENGINE_PARAMS>"
                              "</MyEngineParams>");
    RecordingGlobals* globals = new RecordingGlobals(false);
    engine()->setUserGlobals(globals);
    EXPECT_FALSE(engine()->loadConfig(m_path));
    EXPECT_TRUE(globals->loaded);
    EXPECT_EQ(globals->player, L"Bo");
    EXPECT_DOUBLE_EQ(params.soundParams.musicVolume, 0.125);
    params.soundParams.musicVolume = 1.0;
}

TEST_F(SettingsFileTest, MissingFileFailsAndLeavesNothingBehind)
{
    // A missing file is a failure, yet there is nothing to keep, so no ".broken" file may appear.
    EXPECT_FALSE(engine()->loadConfig(m_path));
    EXPECT_FALSE(fs::exists(configOsPath() + ".broken"));
}

TEST_F(SettingsFileTest, BrokenFileIsMovedAsideBeforeAFreshOneIsSaved)
{
    const std::string broken = "this is not a settings file";
    writeText(configOsPath(), broken);
    // The load fails and also renames the file, which frees its name for the save below.
    EXPECT_FALSE(engine()->loadConfig(m_path));
    EXPECT_FALSE(fs::exists(configOsPath()));
    ASSERT_TRUE(fs::exists(configOsPath() + ".broken"));

    ASSERT_TRUE(engine()->saveConfig(m_path));
    XMLNode root = readBack();
    EXPECT_EQ(root.getName(), L"MyEngineParams");
    std::ifstream aside(configOsPath() + ".broken", std::ios::binary);
    std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, broken) << "the player's old file is kept as it was";
}

TEST_F(SettingsFileTest, DamagedFilesAreMovedAsideWholeAndTold)
{
    EngineParams& params = engine()->getEngineParams();
    ASSERT_TRUE(engine()->saveConfig(m_path));
    const std::string good = readBytes(configOsPath());
    // Both the file and any backup are removed, because loadConfig() falls back to a good backup
    // and the damaged cases below would then succeed.
    fs::remove(configOsPath());
    fs::remove(configOsPath() + ".bak");
    // The saved text as UTF-8 (it is ASCII), for the cases built from it.
    std::string ascii;
    // Begins at 2 to skip the byte-order mark and steps by 2 to take the low byte of each UTF-16LE
    // unit; for ASCII text the high byte is zero.
    for (size_t i = 2; i < good.size(); i += 2)
        ascii += good[i];

    std::string randomBytes;
    // A fixed start value makes the "random" bytes the same on every run, so a failure can be
    // repeated. Each round gives one byte, bits 16 to 23 of the state.
    std::uint32_t state = 12345;
    for (int i = 0; i < 65536; ++i) {
        state = state * 214013u + 2531011u;
        randomBytes += char(state >> 16);
    }
    // In ASCII "E" is 0x45, and 0x45 with bit 0x04 flipped is 0x41, the letter "A". The start tag
    // and end tag then no longer match.
    std::string flipped = good;
    flipped[good.find('E', 40)] ^= 0x04; // a letter of a name: "E" becomes "A"
    // Adds 5 times 2^20, that is 5242880 bytes, which alone exceeds the limit of 4 MiB, or 4194304
    // bytes.
    std::string tooLarge = good + std::string(size_t(5) << 20, ' ');

    struct Case {
        std::string bytes;
        const char* reason; // the words the log line gives
        const char* why;
    } cases[] = {
        {randomBytes, "it is damaged", "64 KiB of random bytes"},
        {good.substr(0, good.size() / 2), "it is damaged", "cut in the middle"},
        {flipped, "it is damaged", "one bit flipped in a name: its end tag closes nothing"},
        {ascii + " <MORE/>", "it is damaged", "an element after the settings"},
        {"junk " + ascii, "it is damaged", "text before the settings"},
        {"<MyEngineParams><ENGINE_PARAMS><SOUNDINITPARAMS SOUND_VOLUME=\"0.5\" MUSIC_VOLUME/>"
         "</ENGINE_PARAMS></MyEngineParams>",
         "it is damaged", "an attribute without a value"},
        {"<FONTS><FONT NAME=\"a\"/></FONTS>", "its top element is not \"MyEngineParams\"",
         "another kind of property file"},
        {"", "it holds no settings", "an empty file"},
        {"\xFF\xFE\n\0", "it holds no settings", "a byte-order mark and a line end"},
        {"\"|v|\" <MyEngineParams/>", "it is damaged", "a bare value before the settings"},
        {"text without a single tag", "it is damaged", "no element at all"},
        {tooLarge, "it is larger than 4 MiB", "larger than any settings file"},
    };
    for (const Case& c : cases) {
        writeText(configOsPath(), c.bytes);
        // A value that is not in any of the files, so it shows whether a refused file has changed
        // the settings anyway.
        params.soundParams.soundVolume = 0.75;
        DefaultLogThresholds thresholds;
        LogCapture log;
        EXPECT_FALSE(engine()->loadConfig(m_path)) << c.why;
        EXPECT_DOUBLE_EQ(params.soundParams.soundVolume, 0.75) << c.why << ": nothing is taken from it";
        EXPECT_FALSE(fs::exists(configOsPath())) << c.why;
        // Compared with a plain ==, so a mismatch does not print files of up to several megabytes.
        EXPECT_TRUE(readBytes(configOsPath() + ".broken") == c.bytes) << c.why << ": kept aside byte for byte";
        EXPECT_NE(log.text.find("settings file " + configOsPath() + " cannot be used: " + c.reason), std::string::npos)
            << c.why << ": " << log.text;
        EXPECT_NE(log.text.find("moved aside to " + configOsPath() + ".broken"), std::string::npos) << c.why;
        // Frees the name for the next case. If it were still taken, the next file would be kept
        // under a numbered name such as ".broken.1".
        fs::remove(configOsPath() + ".broken");
    }
    params.soundParams.soundVolume = 1.0;

    // The file the writer writes is sound, and so is the same text without its byte-order
    // mark, in UTF-8 with its mark, in UTF-16BE, or with Windows line ends.
    std::string bigEndian = good;
    // Swapping the bytes of each pair turns UTF-16LE into UTF-16BE. The mark is swapped along with
    // the text, from FF FE to FE FF, so the reader can recognise the order.
    for (size_t i = 0; i + 1 < bigEndian.size(); i += 2)
        std::swap(bigEndian[i], bigEndian[i + 1]);
    for (const std::string& sound : {good, ascii, "\xEF\xBB\xBF" + ascii, bigEndian,
                                     std::string("<MyEngineParams>\r\n\t<API_PARAMS> </API_PARAMS>\r\n"
                                                 "</MyEngineParams>\r\n")}) {
        writeText(configOsPath(), sound);
        EXPECT_TRUE(engine()->loadConfig(m_path)) << sound;
        EXPECT_FALSE(fs::exists(configOsPath() + ".broken"));
    }
}

TEST_F(SettingsFileTest, FailedSaveIsReportedAndKeepsTheOldFile)
{
    ASSERT_TRUE(engine()->saveConfig(m_path));
    // Read before the failing saves, to be compared with the file after them.
    const std::string before = [&] {
        std::ifstream in(configOsPath(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();

    EXPECT_FALSE(engine()->saveConfig(fromOsPath((m_folder / "missing" / "config.cfg").string())))
        << "a folder that does not exist cannot take the file";

    // A folder in the way of the file: the write fails, nothing claims success.
    fs::create_directories(m_folder / "blocked" / "config.cfg" / "x");
    // The folder named "config.cfg" has a subfolder in it, so it cannot be replaced by a file
    // through a rename or removed as an empty folder.
    EXPECT_FALSE(engine()->saveConfig(fromOsPath((m_folder / "blocked" / "config.cfg").string())));

    std::ifstream in(configOsPath(), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), before);
}

TEST_F(SettingsFileTest, ASaveBeyondTheFileSizeLimitIsReportedAndKeepsTheOldFile)
{
    ASSERT_TRUE(engine()->saveConfig(m_path));
    const std::string before = readText(configOsPath());
    // The limit is set in a child process, because it holds for the whole process and a lowered
    // hard limit cannot be raised again without privileges.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The limit is 64 bytes, soft and hard, less than the settings text needs. Writing past it
        // raises SIGXFSZ, which ends a process by default; only when that signal is not fatal does
        // the write fail with EFBIG, the code the child checks for.
        const struct rlimit limit = {64, 64};
        Platform::WriteError error;
        ::_exit(::setrlimit(RLIMIT_FSIZE, &limit) == 0 && !engine()->saveConfig(m_path, &error) && error.code == EFBIG
                    ? 0
                    : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // If the signal ended the child there is no exit status to read, so this is checked before
    // WEXITSTATUS.
    ASSERT_TRUE(WIFEXITED(status)) << "the save ended the process with signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save must answer with its failure";
    EXPECT_EQ(readText(configOsPath()), before);
    // The failed save may leave no partly written or temporary file beside the old settings.
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder))
        EXPECT_EQ(entry.path().filename(), "config.cfg") << "nothing else is left";
}

// A settings file that is missing, a link to nothing or damaged gives way to its backup (the
// last good settings), which the next saves never overwrite; the player hears of it.
TEST_F(SettingsFileTest, AMissingOrDamagedFileGivesWayToAGoodBackup)
{
    EngineParams& params = engine()->getEngineParams();
    params.soundParams.soundVolume = 0.25;
    ASSERT_TRUE(engine()->saveConfig(m_path));
    // These bytes hold a sound volume of 0.25 and serve as the backup in every case.
    const std::string good = readBytes(configOsPath());
    const std::string backup = configOsPath() + ".bak";
    struct Case {
        const char* why;
        std::function<void()> prepare;
        const char* problem; // empty: missing
        const char* keptAs;
    } cases[] = {
        {"missing", [] {}, "", ""},
        {"a link to nothing", [&] { fs::create_symlink(m_folder / "gone.cfg", configOsPath()); }, "", ""},
        {"damaged", [&] { writeText(configOsPath(), "junk"); }, "it is damaged", ".broken"},
        {"damaged again", [&] { writeText(configOsPath(), "more junk"); }, "it is damaged", ".broken.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Removes the file of the previous case. For a link it removes the link itself, not what
        // it points to.
        fs::remove(configOsPath());
        writeText(backup, good);
        c.prepare();
        // The value in memory is 0.75 and the backup holds 0.25, so the check below can tell that
        // the backup was really loaded.
        params.soundParams.soundVolume = 0.75;
        ReadNotice notice;
        EXPECT_TRUE(engine()->loadConfig(m_path));
        EXPECT_DOUBLE_EQ(params.soundParams.soundVolume, 0.25) << "the backup's settings";
        ASSERT_TRUE(engine()->takeSettingsNotice(notice)) << "the player is told";
        // Taking the notice also clears it, so the player is not told twice.
        EXPECT_FALSE(engine()->takeSettingsNotice(notice)) << "once";
        EXPECT_TRUE(notice.backupUsed);
        // A result of 0 from find() means the problem text begins with the expected words.
        EXPECT_EQ(notice.problem.find(fromUtf8(c.problem)), 0u);
        // In the fourth case ".broken" is still there from the third, so the file is kept as
        // ".broken.1". For the two missing cases nothing is kept and the name is empty.
        EXPECT_EQ(notice.keptAs, *c.keptAs ? configOsPath() + c.keptAs : "");
        ASSERT_TRUE(engine()->saveConfig(m_path));
        EXPECT_EQ(readBytes(backup), good) << "the backup stays the last good settings";
    }
    EXPECT_EQ(readText(configOsPath() + ".broken"), "junk") << "an earlier kept file is never replaced";
    EXPECT_EQ(readText(configOsPath() + ".broken.1"), "more junk");
    params.soundParams.soundVolume = 1.0;
}

// Settings made from the defaults alone (nothing could be read) never become the backup.
TEST_F(SettingsFileTest, DefaultsOnlyNeverBecomeTheBackup)
{
    writeText(configOsPath(), "junk");
    writeText(configOsPath() + ".bak", "junk too");
    EXPECT_FALSE(engine()->loadConfig(m_path));
    ReadNotice notice;
    ASSERT_TRUE(engine()->takeSettingsNotice(notice));
    EXPECT_FALSE(notice.backupUsed);
    EXPECT_EQ(readText(configOsPath() + ".bak.broken"), "junk too") << "the damaged backup is kept aside too";
    // Saved twice on purpose: the second save finds the file of the first in place, which is the
    // moment a backup could be made from settings that are only defaults.
    ASSERT_TRUE(engine()->saveConfig(m_path));
    ASSERT_TRUE(engine()->saveConfig(m_path));
    EXPECT_FALSE(fs::exists(configOsPath() + ".bak"));

    // After a successful load the settings count as read from a file, so the next save does make
    // the backup.
    ASSERT_TRUE(engine()->loadConfig(m_path)) << "a sound file read: its settings are worth a backup";
    ASSERT_TRUE(engine()->saveConfig(m_path));
    EXPECT_TRUE(fs::exists(configOsPath() + ".bak"));
}

TEST_F(SettingsFileTest, AFifoInPlaceOfTheSettingsFileIsPassedOverAndReplacedAtTheSave)
{
    // Opening this for reading would normally wait until a writer appears, and none does here.
    ASSERT_EQ(::mkfifo(configOsPath().c_str(), 0600), 0);
    MyLogger_buff& logger = MyLogger_buff::getInstance();
    const int warnings = logger.getPriority(LOG_KIND_WARNING);
    // The warning threshold is set to 0 so that the message reaches the capture, and the earlier
    // value is put back right after the load.
    logger.setPriority(0, LOG_PRIORITY_WARNING);
    LogCapture log;
    EXPECT_FALSE(engine()->loadConfig(m_path)) << "read without waiting for a writer";
    logger.setPriority(warnings, LOG_PRIORITY_WARNING);
    EXPECT_NE(log.text.find("is a FIFO, not a regular file"), std::string::npos)
        << log.text;
    ASSERT_TRUE(engine()->saveConfig(m_path));
    // symlink_status looks at the entry itself, so a link to a regular file would not pass for
    // one.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(configOsPath())));
    EXPECT_TRUE(engine()->loadConfig(m_path));
}

// [SECTION] Host settings

TEST(HostSettingsTest, FallBackIsFullScreen1024x768At75HzWithSuspendedTextures)
{
    AppWindow window;
    // These parameters are the test's own and not the engine's, so nothing has to be put back
    // afterwards.
    EngineParams params(&window);
    applySettingsFallback(params);
    EXPECT_EQ(params.d3dParams.displayMode.Width, 1024u);
    EXPECT_EQ(params.d3dParams.displayMode.Height, 768u);
    EXPECT_EQ(params.d3dParams.displayMode.RefreshRate, 75u);
    EXPECT_FALSE(params.d3dParams.presentParams.Windowed);
    EXPECT_TRUE(params.textureParams.suspendOnLoad);
    EXPECT_TRUE(params.textureParams.overrideAutoSuspend);
    EXPECT_FALSE(params.textureParams.suspendOnCreate);
}

TEST(HostSettingsTest, ForcedStartSettingsOverrideTheFile)
{
    AppWindow window;
    EngineParams params(&window);
    XMLNode file;
    // The last argument 1 makes readXML() take the string as XML text; readBack() passes 0 with a
    // path. The values in the text differ from the forced ones, so each check shows that a value
    // was replaced.
    ASSERT_TRUE(readXML(file,
                        L"<ENGINE_PARAMS>"
                        L"<D3DINITPARAMS><BACKBUFFER_SIZES USE_LARGER_RES=\"1\" USE_INCLUDE_RES_LIST=\"0\">"
                        L"<INCLUDE_RES WIDTH=\"800\" HEIGHT=\"600\"/></BACKBUFFER_SIZES>"
                        L"<MISC AUTO_DEGRADE=\"0 0\"/></D3DINITPARAMS>"
                        L"<DINPUTINITPARAMS USE_WINAPI=\"0\" SCAN_DBL_CLICKS=\"0\" BUFFERED_KEYBOARD=\"0\" "
                        L"BUFFERED_MOUSE=\"0\" MAX_POLL_RATE_KEYBOARD=\"50\" MAX_POLL_RATE_MOUSE=\"50\" "
                        L"KEY_REPEAT_RATE=\"300\"/>"
                        L"</ENGINE_PARAMS>",
                        1));
    params.read(file);
    // Must run after read(), or the values from the file would win over the forced ones.
    applyForcedStartSettings(params);

    const D3DInitParams& d3d = params.d3dParams;
    EXPECT_FALSE(d3d.useLargerResolutions);
    EXPECT_TRUE(d3d.useIncludeList);
    // The file listed a single size, 800 by 600. The forced list replaces it instead of adding to
    // it, so exactly four entries remain, in this order.
    ASSERT_EQ(d3d.includeList.size(), 4u);
    const unsigned sizes[4][2] = {{1024, 768}, {1280, 720}, {1680, 1050}, {1920, 1080}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d3d.includeList[i].width, sizes[i][0]);
        EXPECT_EQ(d3d.includeList[i].height, sizes[i][1]);
    }
    EXPECT_TRUE(d3d.autoDegrade);
    EXPECT_TRUE(d3d.autoDegradeApplyNow);

    const DInputInitParams& input = params.inputParams;
    EXPECT_TRUE(input.useWinapi);
    EXPECT_TRUE(input.scanDoubleClicks);
    EXPECT_TRUE(input.bufferedKeyboard);
    EXPECT_TRUE(input.bufferedMouse);
    // The file asked for 50 for both devices, and both must become 10. The key repeat delay
    // likewise goes from the file's 300 to 500.
    EXPECT_EQ(input.keyboardPollInterval, 10);
    EXPECT_EQ(input.mousePollInterval, 10);
    EXPECT_EQ(input.keyRepeatDelay, 500);
    EXPECT_EQ(input.keyRepeatInterval, 100);
}

} // namespace
