// The video file's decoder module: FFmpeg's libraries come into the process only when the
// first video opens, so a start without the intro never loads them.

#include "platform/VideoFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// True when a library whose file name contains `name` is mapped into this process.
bool libraryMapped(const std::string& name)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(name) != std::string::npos)
            return true;
    return false;
}

// Runs in a fresh process of its own (the death test's), which nothing has loaded a video in.
[[noreturn]] void openTheIntroInAFreshProcess()
{
    if (libraryMapped("libavcodec") || libraryMapped("libquindle_video"))
        std::_Exit(1);
    Platform::VideoFile video;
    std::string error;
    if (!video.open((fs::path(QUINDLE_BINARY_DIR) / "intro.wmv").string(), 0, error) || video.width() <= 0)
        std::_Exit(2);
    std::_Exit(libraryMapped("libavcodec") && libraryMapped("libquindle_video") ? 0 : 3);
}

TEST(VideoFile, FFmpegIsLoadedOnlyWhenTheFirstVideoOpens)
{
    if (!fs::exists(fs::path(QUINDLE_BINARY_DIR) / "intro.wmv"))
        GTEST_SKIP() << "the build made no intro video";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(openTheIntroInAFreshProcess(), ::testing::ExitedWithCode(0), "")
        << "1: loaded before any video opened; 2: the intro did not open; 3: not loaded by the open";
}

TEST(VideoFile, AFileThatDoesNotOpenLeavesNothingToPlay)
{
    Platform::VideoFile video;
    std::string error;
    EXPECT_FALSE(video.open("/nonexistent/intro.wmv", 0, error));
    EXPECT_FALSE(error.empty());
    Platform::VideoFile::Picture picture;
    EXPECT_FALSE(video.nextPicture(picture));
    EXPECT_EQ(video.width(), 0);
    EXPECT_FALSE(video.hasAudio());
    EXPECT_FALSE(video.atEnd());
    EXPECT_TRUE(video.getError().empty());
}

} // namespace
