/*
 * Checks what the logger sends to its two outputs, the terminal echo and the log file, and what it
 * keeps while no file is open. Most tests run on a logger of their own: the fixture records the
 * echo in memory, a test opens the log under a temporary folder, logs, and compares the recorded
 * text with the file read back from disk. The last tests use the logger shared by the whole
 * process, so they must detach their writer and reset what they changed before they return.
 */
#include "engine/core/Logger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace Lanthorn;
namespace fs = std::filesystem;

namespace {

// A fresh logger whose terminal echo is recorded write by write, with a temporary user data
// folder that does not exist yet.
class LoggerTest : public ::testing::Test {
protected:
    LoggerTest()
    {
        // Process id and test name together keep tests that run in parallel out of each other's
        // folders; clearing it first removes leftovers of a killed run that had the same id.
        root = fs::temp_directory_path() / ("quindle-logger-" + std::to_string(::getpid()) + "-"
                                           + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        userFolder = root / "home" / ".local" / "share" / "quindle";
        logger.setConsoleWriter([this](const std::string& bytes) { writes.push_back(bytes); }, false);
    }
    ~LoggerTest() override { fs::remove_all(root); }

    // Everything the echo wrote, joined.
    std::string console() const
    {
        // Joining loses where one write ended and the next began; tests that care about the
        // boundaries look at writes itself.
        std::string all;
        for (const std::string& write : writes)
            all += write;
        return all;
    }

    std::string logFile() const
    {
        // Reads through a second handle while the logger still has the file open, so a line shows
        // up only once the logger has really handed it over. A missing file reads as an empty
        // string.
        std::ifstream in(userFolder / "logs" / "logfile.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Uses the current value of userFolder, as logFile() does, so a test that changes the member
    // moves both.
    bool openLog() { return logger.setLogFolder(userFolder.wstring()); }

    fs::path root;
    fs::path userFolder;
    MyLogger_buff logger;
    std::vector<std::string> writes;
};

// [SECTION] Kinds and thresholds

TEST_F(LoggerTest, ThresholdFiltersByKind)
{
    ASSERT_TRUE(openLog());
    logger.setPriority(200, LOG_PRIORITY_ALL);
    logger.log(100, LOG_KIND_WARNING, L"hidden warning\n", false);
    logger.log(100, 7, L"unfiltered kind 7\n", false);
    // One below the threshold is hidden and an equal value passes: 199 fails against 200, the next
    // line's 200 does not. Kind 7 has no threshold, so its 100 got through.
    logger.log(199, LOG_KIND_PLAIN, L"hidden plain\n", false);
    logger.log(200, LOG_KIND_INFO, L"info at the threshold\n", false);
    EXPECT_EQ(console(), "unfiltered kind 7\ninfo at the threshold\n");
    EXPECT_EQ(logFile(), "unfiltered kind 7\ninfo at the threshold\n");
}

TEST_F(LoggerTest, SetPriorityTakesABitPerThreshold)
{
    logger.setPriority(25, LOG_PRIORITY_ALL);
    // 6 is binary 110: the lowest bit, for errors, is clear, so errors stay at 25 while warnings,
    // info and plain lines go to 40. The later mask 1 changes errors alone.
    logger.setPriority(40, 6);
    EXPECT_EQ(logger.getPriority(LOG_KIND_ERROR), 25);
    EXPECT_EQ(logger.getPriority(LOG_KIND_WARNING), 40);
    EXPECT_EQ(logger.getPriority(LOG_KIND_INFO), 40);
    EXPECT_EQ(logger.getPriority(LOG_KIND_PLAIN), 40);
    logger.setPriority(90, 1);
    EXPECT_EQ(logger.getPriority(LOG_KIND_ERROR), 90);
    EXPECT_EQ(logger.getPriority(LOG_KIND_WARNING), 40);
}

TEST_F(LoggerTest, ErrorsArePrefixedAndColouredOnATerminal)
{
    ASSERT_TRUE(openLog());
    logger.setConsoleWriter([this](const std::string& bytes) { writes.push_back(bytes); }, true);
    logger.setPriority(25, LOG_PRIORITY_ALL);
    std::wstringstream text;
    text << L"Datei fehlt: " << 42 << L"\n";
    logger.log(30, LOG_KIND_ERROR, text, false);
    // Compared write by write: the colour, the text and the reset each arrive separately, and the
    // prefix lies inside the coloured part.
    EXPECT_EQ(writes, (std::vector<std::string>{"\x1b[31m", "ERROR Datei fehlt: 42\n", "\x1b[0m"}));
    EXPECT_EQ(logFile(), "ERROR Datei fehlt: 42\n") << "no colour escapes in the file";

    writes.clear();
    logger.log(30, LOG_KIND_WARNING, L"w\n", false);
    logger.log(30, LOG_KIND_INFO, L"i\n", false);
    logger.log(30, 9, L"u\n", false);
    EXPECT_EQ(console(), "\x1b[33mw\n\x1b[0m\x1b[32mi\n\x1b[0mu\n") << "unfiltered kinds stay uncoloured";
}

// [SECTION] The terminal echo

TEST_F(LoggerTest, LongTextsReachTheTerminalInWritesOfAtMost100Characters)
{
    const std::wstring text(250, L'x');
    logger.log(0, LOG_KIND_PLAIN, text, false);
    // 250 characters need at least three writes of up to 100, for example 100, 100 and 50, so this
    // count also rules out needless splitting. Plain lines carry no prefix that would add to the
    // length.
    ASSERT_EQ(writes.size(), 3u);
    for (const std::string& write : writes)
        EXPECT_LE(write.size(), 100u);
    EXPECT_EQ(console(), std::string(250, 'x'));
}

TEST_F(LoggerTest, HiddenConsoleStillWritesTheFile)
{
    ASSERT_TRUE(openLog());
    logger.showConsole(false);
    logger.log(0, LOG_KIND_INFO, L"quiet\n", false);
    EXPECT_TRUE(writes.empty());
    logger.showConsole(true);
    logger.log(0, LOG_KIND_INFO, L"loud\n", false);
    EXPECT_EQ(console(), "loud\n");
    EXPECT_EQ(logFile(), "quiet\nloud\n");
}

TEST_F(LoggerTest, IndentFlagIndentsByTheNestingDepth)
{
    ASSERT_TRUE(openLog());
    logger.log(0, LOG_KIND_ERROR, L"flat\n", true);
    logger.setIndentDepth(2);
    logger.log(0, LOG_KIND_ERROR, L"nested\n", true);
    logger.log(0, LOG_KIND_PLAIN, L"not asked\n", false);
    EXPECT_EQ(console(), "ERROR flat\n    ERROR nested\nnot asked\n") << "two blanks per level";
    EXPECT_EQ(logFile(), "ERROR flat\n\t\tERROR nested\nnot asked\n") << "one tab per level";
    // A negative depth is clamped to 0, so unbalanced callers cannot produce a negative indent.
    logger.setIndentDepth(-3);
    EXPECT_EQ(logger.getIndentDepth(), 0);
}

// [SECTION] The log file

TEST_F(LoggerTest, FileIsCreatedUnderAFreshUserFolderWithTheLinesKeptSoFar)
{
    logger.log(0, LOG_KIND_PLAIN, L"before the folder is known\n", false);
    logger.log(0, LOG_KIND_ERROR, L"Gr\u00f6\u00dfe \u2713\n", false);
    ASSERT_FALSE(fs::exists(root / "home")) << "every level is missing";
    ASSERT_TRUE(openLog());
    EXPECT_EQ(logger.getLogFilePath(), (userFolder / "logs" / "logfile.log").string());
    logger.log(0, LOG_KIND_PLAIN, L"after\n", false);
    // The literal is split after \x9f because a hex escape takes every hex digit that follows, and
    // the e would become part of it.
    EXPECT_EQ(logFile(), "before the folder is known\nERROR Gr\xc3\xb6\xc3\x9f" "e \xe2\x9c\x93\nafter\n")
        << "UTF-8, in order, each line written at once";
}

TEST_F(LoggerTest, AnOldLogFileIsTruncated)
{
    fs::create_directories(userFolder / "logs");
    std::ofstream(userFolder / "logs" / "logfile.log") << "last session's lines\n";
    ASSERT_TRUE(openLog());
    logger.log(0, LOG_KIND_PLAIN, L"new\n", false);
    EXPECT_EQ(logFile(), "new\n");
}

TEST_F(LoggerTest, ALinkOrFifoInPlaceOfTheLogIsReplacedNeverWrittenThrough)
{
    const fs::path logPath = userFolder / "logs" / "logfile.log";
    const fs::path victim = root / "victim.txt";
    struct Case {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a symbolic link to another file", [&] { fs::create_symlink(victim, logPath); }},
        {"a hard link to another file", [&] { fs::create_hard_link(victim, logPath); }},
        {"a FIFO, which nobody reads", [&] { ASSERT_EQ(::mkfifo(logPath.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        fs::create_directories(logPath.parent_path());
        std::ofstream(victim) << "the player's own text\n";
        // Making a link or FIFO fails if the name exists, and from the second round on the
        // previous round's log is there. Removing a link leaves its target alone.
        fs::remove(logPath);
        c.make();
        // Opening a FIFO for writing normally blocks until somebody reads it, so a logger that
        // opened it in place would hang here rather than fail.
        ASSERT_TRUE(openLog()) << c.what;
        logger.log(0, LOG_KIND_PLAIN, L"new\n", false);
        // symlink_status looks at the link itself; following it would report the victim, also a
        // regular file. A hard link looks regular either way, so that case rests on the victim's
        // text below.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(logPath))) << c.what;
        EXPECT_EQ(logFile(), "new\n") << c.what;
        std::ifstream in(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                  "the player's own text\n")
            << c.what;
    }
}

TEST_F(LoggerTest, UnwritableFolderKeepsTheLinesAndTheEcho)
{
    fs::create_directories(root);
    // A regular file in the way stops folder creation even for root, whom permission bits would
    // not stop.
    std::ofstream(root / "home") << "a file where a folder should be";
    // The complaint goes to stderr and not through the console writer, which is why console()
    // below holds the logged line alone.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(openLog());
    const std::string complaint = testing::internal::GetCapturedStderr();
    EXPECT_NE(complaint.find("logfile.log"), std::string::npos) << complaint;
    EXPECT_EQ(logger.getLogFilePath(), "");

    logger.log(0, LOG_KIND_PLAIN, L"still echoed\n", false);
    EXPECT_EQ(console(), "still echoed\n");

    fs::remove(root / "home");
    ASSERT_TRUE(openLog());
    EXPECT_EQ(logFile(), "still echoed\n") << "kept until a folder works";
}

TEST_F(LoggerTest, LinesKeptBeforeTheFileOpensAreBounded)
{
    logger.showConsole(false);
    const size_t extra = 5;
    for (size_t i = 0; i < MyLogger_buff::MAX_KEPT_LINES + extra; ++i)
        logger.log(0, LOG_KIND_PLAIN, L"line\n", false);
    ASSERT_TRUE(openLog());
    const std::string text = logFile();
    // Of MAX_KEPT_LINES + 5 lines the last 5 find no room; one closing notice stands for them,
    // hence the + 1.
    EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), MyLogger_buff::MAX_KEPT_LINES + 1);
    EXPECT_NE(text.find("(5 further log messages were dropped"), std::string::npos);
    logger.log(0, LOG_KIND_PLAIN, L"later\n", false);
    EXPECT_TRUE(logFile().ends_with(")\nlater\n")) << "once open, nothing more is dropped";
}

TEST_F(LoggerTest, MovingTheLogStartsAFreshFile)
{
    ASSERT_TRUE(openLog());
    logger.log(0, LOG_KIND_PLAIN, L"first\n", false);
    // Remembered before userFolder changes, since logFile() will then read the new place. The old
    // file must keep its line and gain none, and the new one must not repeat it.
    const fs::path firstFile = userFolder / "logs" / "logfile.log";
    userFolder = root / "elsewhere";
    ASSERT_TRUE(openLog());
    logger.log(0, LOG_KIND_PLAIN, L"second\n", false);
    EXPECT_EQ(logFile(), "second\n");
    std::ifstream in(firstFile);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "first\n");
}

// [SECTION] The process's logger and the conveniences

TEST(ProcessLogger, ConveniencesWriteLinesThroughTheProcessLogger)
{
    MyLogger_buff& logger = MyLogger_buff::getInstance();
    EXPECT_EQ(&logger, &MyLogger_buff::getInstance());
    std::vector<std::string> writes;
    logger.setConsoleWriter([&](const std::string& bytes) { writes.push_back(bytes); }, false);

    logDataError(L"data/Level/Klondike.dat", 14, L"unknown rule word \"KOENIG\"");
    // Line number 0 means no line is known, so the number and its colon are left out.
    logDataError(L"data/Styles.sty", 0, L"truncated");
    logMessage(LOG_KIND_ERROR, 100, L"boom");

    // The writer refers to a local vector; left in the shared logger, it would be called after
    // that vector is gone.
    logger.setConsoleWriter(nullptr, false);
    EXPECT_EQ(writes, (std::vector<std::string>{"data/Level/Klondike.dat:14: unknown rule word \"KOENIG\"\n",
                                                "data/Styles.sty: truncated\n", "ERROR boom\n"}));
}

TEST(ProcessLogger, DataErrorsAndProblemsPassTheDefaultThresholds)
{
    // The thresholds the command line sets when it names none: details stay hidden, data
    // errors and problems reach the terminal and the log.
    MyLogger_buff& logger = MyLogger_buff::getInstance();
    logger.setPriority(200, LOG_PRIORITY_ALL);
    std::string written;
    logger.setConsoleWriter([&](const std::string& bytes) { written += bytes; }, false);

    logDataError(L"data/font.fnt", 3, L"unknown font kind");
    logMessage(LOG_KIND_ERROR, LOG_IMPORTANCE_PROBLEM, L"cannot create the user data folder");
    logMessage(LOG_KIND_INFO, LOG_IMPORTANCE_DETAIL, L"a detail");

    logger.setConsoleWriter(nullptr, false);
    // The shared logger outlives this test: a threshold left at 200 would hide the importance 100
    // error of the test above if that ran later.
    logger.setPriority(0, LOG_PRIORITY_ALL);
    EXPECT_EQ(written, "data/font.fnt:3: unknown font kind\nERROR cannot create the user data folder\n");
}

} // namespace
