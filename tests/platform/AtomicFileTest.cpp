// Tests of the atomic save: a save replaces the file whole and keeps a backup, and a save
// that fails or is cut short by the end of the process leaves the old file as it was.

#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Platform::AtomicWriteStep;

// A fresh folder under the system's temporary folder for each test, removed afterwards.
class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps two runs of the test program apart and the test's name keeps tests
        // within one run apart, so no test sees another's files.
        folder = fs::temp_directory_path()
            / ("AtomicFileTest-" + std::to_string(::getpid()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier process with the same id may have ended before its TearDown. Its files would
        // upset the exact lists that folderNames is compared with.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The file itself is not created, so the first save of each test meets no old file and
        // makes no backup.
        target = (folder / "settings.cfg").string();
    }
    void TearDown() override
    {
        // The hook is shared by the whole process. Some tests leave it set, and a failed ASSERT
        // returns before a test can clear it, so it is cleared here or the next test's saves would
        // be refused.
        Platform::setAtomicWriteHook(nullptr);
        fs::remove_all(folder);
    }

    // A missing file also reads as an empty string, so an empty result does not prove that the
    // file exists.
    static std::string readBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The names in the folder, sorted, to see that no temporary file is left behind.
    std::vector<std::string> folderNames() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives its entries in no particular order, and the tests compare
        // whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
    std::string target;
};

// The step a test hook refuses, and the one at which it ends the process.
AtomicWriteStep g_failAt;
// False refuses the step and makes the save fail there, true lets it go on. The hook is a plain
// function without captures, so the chosen step reaches it through g_failAt.
bool failAtStep(AtomicWriteStep step)
{
    return step != g_failAt;
}
bool exitAtStep(AtomicWriteStep step)
{
    // _exit ends the process at once, with no destructors or exit handlers that could tidy up,
    // much like a crash. Status 0 tells the parent that the step was reached; the children end
    // with 1 if the save returns instead.
    if (step == g_failAt)
        ::_exit(0);
    return true;
}

TEST_F(AtomicFileTest, SavesAndReplacesKeepingThePreviousFileAsBackup)
{
    Platform::WriteError error;
    ASSERT_TRUE(Platform::writeFileAtomically(target, "first", &error)) << error.message;
    EXPECT_EQ(readBytes(target), "first");
    EXPECT_EQ(folderNames(), std::vector<std::string>{"settings.cfg"}) << "no backup of a file that did not exist";

    ASSERT_TRUE(Platform::writeFileAtomically(target, "second", &error)) << error.message;
    // The length is given because a string built from the bare literal would stop at the zero
    // byte: 5 + 1 + 11 = 17 bytes.
    ASSERT_TRUE(Platform::writeFileAtomically(target, std::string("third\0with a zero", 17), &error)) << error.message;
    EXPECT_EQ(readBytes(target), std::string("third\0with a zero", 17));
    // One generation is kept: after three saves the backup holds "second", and "first" is gone.
    EXPECT_EQ(readBytes(Platform::backupPathOf(target)), "second") << "the backup is the save before";
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"settings.cfg", "settings.cfg.bak"}));
}

TEST_F(AtomicFileTest, ALargeFileAndAnEmptyFileAreWrittenWhole)
{
    // The 3 extra bytes make the size no multiple of a block, so a last short piece has to be
    // written too.
    std::string large(8 * 1024 * 1024 + 3, '\0');
    // The term i * 131 alone would repeat every 256 bytes. Adding i / 977 shifts the pattern by
    // one every 977 bytes, so a lost, repeated or swapped block shows up in the comparison.
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = char(i * 131 + i / 977);
    ASSERT_TRUE(Platform::writeFileAtomically(target, large));
    EXPECT_EQ(readBytes(target), large);
    // The target holds 8 MiB at this point, so a size of 0 also shows that nothing of the longer
    // old content stays.
    ASSERT_TRUE(Platform::writeFileAtomically(target, ""));
    EXPECT_EQ(fs::file_size(target), 0u);
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsPermissions)
{
    ASSERT_TRUE(Platform::writeFileAtomically(target, "old"));
    // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so the check
    // fails if the replacing file simply keeps its own mode.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(Platform::writeFileAtomically(target, "new"));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(AtomicFileTest, AFailedStepLeavesTheOldFileAndItsBackupAndNoTemporaryFile)
{
    // Backup and SyncFolder are left out because they end differently: a refused backup does not
    // fail the save, and a refused folder sync comes when the file is already replaced. Each has a
    // test of its own.
    const AtomicWriteStep steps[] = {AtomicWriteStep::CreateTemporary, AtomicWriteStep::Write, AtomicWriteStep::SyncFile,
                                     AtomicWriteStep::Rename};
    for (AtomicWriteStep step : steps) {
        // Two saves bring every round to the same start, "good" in the file and "older" in the
        // backup, whatever the round before left.
        ASSERT_TRUE(Platform::writeFileAtomically(target, "older"));
        ASSERT_TRUE(Platform::writeFileAtomically(target, "good"));
        g_failAt = step;
        Platform::setAtomicWriteHook(failAtStep);
        Platform::WriteError error;
        EXPECT_FALSE(Platform::writeFileAtomically(target, "bad", &error)) << "step " << int(step);
        // The hook must go before the next round, whose two preparing saves would otherwise be
        // refused.
        Platform::setAtomicWriteHook(nullptr);
        EXPECT_NE(error.message.find(target), std::string::npos) << "the message names the file: " << error.message;
        EXPECT_EQ(error.code, EIO) << "the system's code of the refused step";
        EXPECT_EQ(readBytes(target), "good") << "step " << int(step);
        // This matters most for the Rename step: if the failed save had already put "good" into
        // the backup, both files would hold the same bytes and the older save would be lost.
        EXPECT_EQ(readBytes(Platform::backupPathOf(target)), "older") << "step " << int(step);
        for (const std::string& name : folderNames())
            EXPECT_TRUE(name == "settings.cfg" || name == "settings.cfg.bak") << "left behind: " << name;
    }
}

TEST_F(AtomicFileTest, AFailedBackupDoesNotStopTheSave)
{
    ASSERT_TRUE(Platform::writeFileAtomically(target, "old"));
    g_failAt = AtomicWriteStep::Backup;
    Platform::setAtomicWriteHook(failAtStep);
    EXPECT_TRUE(Platform::writeFileAtomically(target, "new"));
    EXPECT_EQ(readBytes(target), "new");
    // The first save had nothing to back up and the second one's backup was refused, so no backup
    // file may exist.
    EXPECT_FALSE(fs::exists(Platform::backupPathOf(target)));
}

// A file made from nothing (defaults only) must not push a good backup out when it is replaced.
TEST_F(AtomicFileTest, LeavingTheBackupAloneKeepsItWhateverTheFileHeld)
{
    ASSERT_TRUE(Platform::writeFileAtomically(target, "the player's settings"));
    ASSERT_TRUE(Platform::writeFileAtomically(target, "made from nothing"));
    ASSERT_EQ(readBytes(Platform::backupPathOf(target)), "the player's settings");
    // With the default rule this save would move "made from nothing" into the backup and lose the
    // player's settings. The null error pointer shows that a caller may do without the message.
    EXPECT_TRUE(Platform::writeFileAtomically(target, "new", nullptr, Platform::BackupRule::LeaveAlone));
    EXPECT_EQ(readBytes(target), "new");
    EXPECT_EQ(readBytes(Platform::backupPathOf(target)), "the player's settings");
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"settings.cfg", "settings.cfg.bak"})) << "no temporary file stays";
}

TEST_F(AtomicFileTest, AFailedFolderSyncIsReportedThoughTheFileIsReplaced)
{
    ASSERT_TRUE(Platform::writeFileAtomically(target, "old"));
    // The folder is flushed after the rename, so here a false result does not mean that the old
    // content is still in place: the target already reads "new".
    g_failAt = AtomicWriteStep::SyncFolder;
    Platform::setAtomicWriteHook(failAtStep);
    Platform::WriteError error;
    EXPECT_FALSE(Platform::writeFileAtomically(target, "new", &error));
    EXPECT_NE(error.message.find("flush the folder"), std::string::npos) << error.message;
    EXPECT_EQ(readBytes(target), "new");
}

TEST_F(AtomicFileTest, AProcessEndedBeforeTheRenameLeavesTheOldFile)
{
    for (AtomicWriteStep step : {AtomicWriteStep::SyncFile, AtomicWriteStep::Backup, AtomicWriteStep::Rename}) {
        ASSERT_TRUE(Platform::writeFileAtomically(target, "good"));
        // The save runs in a child process because the hook ends the process it runs in. The child
        // works on a copy of the memory, so g_failAt and the hook stay unset in the parent and
        // need no reset.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_failAt = step;
            Platform::setAtomicWriteHook(exitAtStep);
            Platform::writeFileAtomically(target, "a new content that never lands");
            ::_exit(1); // not reached when the hook ends the process
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Status 0 comes from exitAtStep; status 1 would mean that the save returned without
        // reaching the step, and the check of the content below would then prove nothing.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended at step " << int(step);
        EXPECT_EQ(readBytes(target), "good") << "step " << int(step);
    }
    // The next save succeeds despite the temporary files the ended processes left.
    ASSERT_TRUE(Platform::writeFileAtomically(target, "later"));
    EXPECT_EQ(readBytes(target), "later");
}

TEST_F(AtomicFileTest, AWriteBeyondTheFileSizeLimitFailsAndKeepsTheOldFile)
{
    ASSERT_TRUE(Platform::writeFileAtomically(target, "good"));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Writing past the limit raises SIGXFSZ, which ends a process by default. With the signal
        // ignored the write fails with EFBIG instead, and the save can report it.
        Platform::ignoreFileSizeSignal();
        // The 4096 bytes of the new content cross this limit of 1024. It is set in the child
        // because it holds for a whole process, and a lowered hard limit cannot be raised again
        // without privileges.
        const struct rlimit limit = {1024, 1024};
        Platform::WriteError error;
        const bool saved = ::setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
                           Platform::writeFileAtomically(target, std::string(4096, 'x'), &error);
        ::_exit(!saved && error.code == EFBIG && error.message == "cannot write \"" + target + "\": File too large" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was ended by signal " << WTERMSIG(status);
    // A failed expectation in the child would not reach the parent's test result, so the child
    // folds its checks of result, code and message into its exit status.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save must fail and say why";
    EXPECT_EQ(readBytes(target), "good");
    EXPECT_EQ(folderNames(), std::vector<std::string>{"settings.cfg"}) << "no temporary file stays";
}

TEST_F(AtomicFileTest, TemporariesOfSavesCutShortAreRemovedAndNothingElse)
{
    // Saves ended by the end of their process before the rename, here and in a subfolder.
    fs::create_directories(folder / "FXCache" / "deeper");
    pid_t ended = 0;
    for (const fs::path& path : {fs::path(target), folder / "FXCache" / "sprite.fxo"}) {
        ended = ::fork();
        ASSERT_GE(ended, 0);
        if (ended == 0) {
            // Ending at the rename leaves a fully written temporary file under its own name and no
            // target file.
            g_failAt = AtomicWriteStep::Rename;
            Platform::setAtomicWriteHook(exitAtStep);
            Platform::writeFileAtomically(path.string(), "cut short");
            ::_exit(1);
        }
        // Until it is waited for, an ended child still holds its process id. After this its id
        // belongs to no running process, and the names below can use it as that of a dead one.
        ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    }
    // What stays: a save of this running process, names that only look alike, a link and a
    // folder named like a temporary, and anything deeper down.
    const std::string dead = std::to_string(ended);
    const std::string running = ".settings.cfg.tmp" + std::to_string(::getpid()) + ".7";
    // Each name misses one part of the pattern: a live process id, no leading dot, no process id,
    // a counter that is no number, no file name before ".tmp", and a plain file.
    const std::vector<std::string> kept = {
        running, "settings.cfg.tmp" + dead + ".1", ".settings.cfg.tmp.1", ".settings.cfg.tmp" + dead + ".x",
        ".tmp" + dead + ".1", "victim.txt"};
    for (const std::string& name : kept)
        std::ofstream(folder / name) << "keep";
    // Neither the link nor the file it points to may go; victim.txt is in the kept list for that
    // reason.
    fs::create_symlink(folder / "victim.txt", folder / (".link.tmp" + dead + ".1"));
    fs::create_directory(folder / (".folder.tmp" + dead + ".1"));
    std::ofstream(folder / "FXCache" / "deeper" / (".old.fxo.tmp" + dead + ".1")) << "keep";

    const std::vector<std::string> removed = Platform::removeLeftoverTemporaries(folder.string());
    // One temporary for each of the two ended children: the folder itself and its direct subfolder
    // are searched, but not "deeper".
    ASSERT_EQ(removed.size(), 2u);
    // rfind with position 0 can match at the very start alone, so this asks whether the name
    // begins with the prefix.
    EXPECT_EQ(fs::path(removed[0]).filename().string().rfind(".settings.cfg.tmp", 0), 0u) << removed[0];
    EXPECT_EQ(fs::path(removed[1]).parent_path(), folder / "FXCache");

    std::vector<std::string> expected = kept;
    // settings.cfg is absent from the expected names because its one save was cut short before the
    // rename.
    expected.insert(expected.end(), {".link.tmp" + dead + ".1", ".folder.tmp" + dead + ".1", "FXCache"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folderNames(), expected);
    EXPECT_TRUE(fs::exists(folder / "FXCache" / "deeper" / (".old.fxo.tmp" + dead + ".1")));
    EXPECT_FALSE(fs::exists(folder / "FXCache" / "sprite.fxo"));
}

TEST_F(AtomicFileTest, ImpossibleTargetsFailWithAMessage)
{
    struct Case {
        std::string path;
        const char* why;
    } cases[] = {
        {(folder / "missing" / "file.cfg").string(), "the folder does not exist"},
        {folder.string() + "/", "no file name"},
        {folder.string(), "the target is a folder"},
    };
    for (const Case& c : cases) {
        Platform::WriteError error;
        EXPECT_FALSE(Platform::writeFileAtomically(c.path, "x", &error)) << c.why;
        EXPECT_FALSE(error.message.empty()) << c.why;
    }
    // The last case aims at the folder itself, which must not have been replaced by a file.
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(AtomicFileTest, ABareFileNameIsSavedInTheWorkingFolder)
{
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    bool saved = Platform::writeFileAtomically("bare.cfg", "here");
    // The working folder belongs to the whole process, so it is put back before the ASSERT, which
    // could leave the test early. The result is kept in a variable for that reason.
    fs::current_path(before);
    ASSERT_TRUE(saved);
    EXPECT_EQ(readBytes((folder / "bare.cfg").string()), "here");
}

} // namespace
