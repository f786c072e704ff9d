// Tests of the folder lock: one holder at a time, across processes; the system frees it when
// its holder dies, and a program started by the holder does not keep it; lock paths that are
// not plain files are refused without waiting.

#include "platform/FileLock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Platform::FileLock;

// A fresh folder under the system's temporary folder for each test, removed afterwards.
class FileLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path()
            / ("FileLockTest-" + std::to_string(::getpid()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        lockPath = (folder / "quindle.lock").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    // Starts a child process that takes the lock and then waits to be killed; returns its id
    // once it has reported what `take` gave it (in `result`).
    pid_t startHolder(FileLock::Result& result)
    {
        int channel[2];
        EXPECT_EQ(::pipe(channel), 0);
        pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            FileLock lock;
            char answer = char(lock.take(lockPath));
            if (::write(channel[1], &answer, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(channel[1]);
        char answer = char(FileLock::Result::Failed);
        EXPECT_EQ(::read(channel[0], &answer, 1), 1);
        ::close(channel[0]);
        result = FileLock::Result(answer);
        return child;
    }

    static void killAndReap(pid_t child)
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }

    fs::path folder;
    std::string lockPath;
};

TEST_F(FileLockTest, AnotherProcessFindsTheLockInUseUntilItsHolderIsKilled)
{
    FileLock::Result held;
    pid_t holder = startHolder(held);
    ASSERT_EQ(held, FileLock::Result::Taken);

    FileLock lock;
    EXPECT_EQ(lock.take(lockPath), FileLock::Result::InUse);
    EXPECT_FALSE(lock.isHeld());

    killAndReap(holder);
    EXPECT_EQ(lock.take(lockPath), FileLock::Result::Taken) << "the system frees the lock of a killed process";
    EXPECT_TRUE(lock.isHeld());
    EXPECT_TRUE(fs::is_regular_file(lockPath)) << "the lock file stays";

    FileLock::Result second;
    pid_t waiting = startHolder(second);
    EXPECT_EQ(second, FileLock::Result::InUse) << "and this process's lock keeps others out in turn";
    killAndReap(waiting);
}

TEST_F(FileLockTest, ReleaseAndDestructionLetTheNextHolderIn)
{
    FileLock first;
    ASSERT_EQ(first.take(lockPath), FileLock::Result::Taken);
    {
        FileLock second;
        EXPECT_EQ(second.take(lockPath), FileLock::Result::InUse) << "a second open in the same process waits too";
        first.release();
        EXPECT_FALSE(first.isHeld());
        EXPECT_EQ(second.take(lockPath), FileLock::Result::Taken);
    }
    EXPECT_EQ(first.take(lockPath), FileLock::Result::Taken) << "the destructor released it";
}

TEST_F(FileLockTest, AProgramStartedByTheHolderDoesNotKeepTheLock)
{
    FileLock lock;
    ASSERT_EQ(lock.take(lockPath), FileLock::Result::Taken);
    // The pipe's end closes in the child when it starts the program: the read below returns
    // then, and not while the forked copy still shares the lock.
    int started[2];
    ASSERT_EQ(::pipe2(started, O_CLOEXEC), 0);
    pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    ::close(started[1]);
    char nothing;
    EXPECT_EQ(::read(started[0], &nothing, 1), 0);
    ::close(started[0]);
    lock.release();

    FileLock next;
    EXPECT_EQ(next.take(lockPath), FileLock::Result::Taken) << "the started program holds no copy of the lock";
    killAndReap(child);
}

TEST_F(FileLockTest, LockPathsThatAreNoPlainFileAreRefusedWithoutWaiting)
{
    const fs::path target = folder / "target";
    std::ofstream(target) << "kept";
    fs::create_symlink(target, folder / "link");
    fs::create_symlink(folder / "nowhere", folder / "dangling");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    fs::create_directory(folder / "subfolder");

    struct Case {
        std::string name;
        std::string reason;
        const char* why;
    };
    const Case cases[] = {
        {"link", "symbolic link", "a link is never followed"},
        {"dangling", "symbolic link", "nor is a dangling one, which would create its target"},
        {"fifo", "not a regular file", "opening a FIFO does not wait for a writer"},
        {"subfolder", "Is a directory", "a folder"},
        {"missing/quindle.lock", "No such file or directory", "a folder that is not there"},
    };
    for (const Case& c : cases) {
        FileLock lock;
        std::string error;
        EXPECT_EQ(lock.take((folder / c.name).string(), &error), FileLock::Result::Failed) << c.why;
        EXPECT_FALSE(lock.isHeld()) << c.why;
        EXPECT_NE(error.find((folder / c.name).string()), std::string::npos) << c.why << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.why << ": " << error;
    }
    EXPECT_FALSE(fs::exists(folder / "nowhere"));
    std::ifstream in(target);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "kept");
}

TEST_F(FileLockTest, ALockFileWithoutWritePermissionStillLocks)
{
    std::ofstream(lockPath).close();
    fs::permissions(lockPath, fs::perms::owner_read);
    FileLock lock;
    EXPECT_EQ(lock.take(lockPath), FileLock::Result::Taken);
    FileLock other;
    EXPECT_EQ(other.take(lockPath), FileLock::Result::InUse);
}

} // namespace
