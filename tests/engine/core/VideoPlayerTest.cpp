// The intro video player: the built intro plays to its end, Escape skips it, closing the
// window asks to quit, and missing, truncated or non-video files are skipped. Runs on SDL's
// offscreen driver in the engine's window; a message source feeds keys and moves a fake clock
// forwards on every pump, so a video of seconds plays in a moment.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"

#include "engine/core/File.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/VideoPlayer.h"
#include "platform/Clock.h"
#include "platform/MessageQueue.h"
#include "platform/VideoFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using Lanthorn::LanthornEngine;
using Lanthorn::VideoPlayer;

// The path points into the build directory, so the intro has to be built before these tests run; a
// missing file makes the first test fail, not skip.
const fs::path BUILT_INTRO = fs::path(QUINDLE_BINARY_DIR) / "intro.wmv";

class VideoPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Both variables are set before video starts, because SDL looks at its driver settings
        // when a subsystem is initialised. The dummy audio driver needs no sound device.
        setenv("QUINDLE_NO_DIALOGS", "1", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        ASSERT_TRUE(startOffscreenVideo(error)) << error;
        ASSERT_TRUE(LanthornEngine::getInstance()->getD3DInterface()->createWindow());
    }

    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("quindle-video-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }

    void TearDown() override
    {
        // The source keeps references to a clock local to the test body and to this fixture. It
        // has to go here, or a later pump would call it after both are gone.
        Platform::MessageQueue::instance().setMessageSource({});
        Platform::MessageQueue::instance().clear();
        fs::remove_all(folder);
    }

    // Every pump moves the clock 40 ms on; from pump `at` on, the message is delivered once.
    void feed(Platform::ManualTickSource& clock, int at, UINT message, WPARAM wParam)
    {
        pumps = 0;
        Platform::MessageQueue::instance().setMessageSource([&clock, this, at, message, wParam](MSG& out) {
            clock.advance(40);
            // The count rises before it is compared, so the first pump is number 1 and an `at` of
            // 0 matches no pump. With `at` 5, pumps 1 to 4 return false, pump 5 fills in the
            // message 200 ms after the start, and pump 6 returns false again.
            if (++pumps != at)
                return false;
            out = MSG{};
            out.message = message;
            out.wParam = wParam;
            return true;
        });
    }

    std::string writeFile(const std::string& name, const std::vector<char>& bytes)
    {
        const fs::path path = folder / name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is returned. An empty `bytes` still creates the file.
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path.string();
    }

    static std::vector<char> builtIntro()
    {
        std::ifstream in(BUILT_INTRO, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }

    fs::path folder;
    int pumps = 0;
};

TEST_F(VideoPlayerTest, TheBuiltIntroDecodesWithPicturesAndSound)
{
    Platform::VideoFile video;
    std::string error;
    ASSERT_TRUE(video.open(BUILT_INTRO.string(), 48000, error)) << error;
    EXPECT_EQ(video.width(), 640);
    EXPECT_EQ(video.height(), 360);
    EXPECT_TRUE(video.hasAudio());
    Platform::VideoFile::Picture picture;
    int pictures = 0;
    // Starts below zero so that a first picture at time 0 passes the strict comparison.
    double lastTime = -1.0;
    while (video.nextPicture(picture)) {
        EXPECT_GT(picture.time, lastTime);
        lastTime = picture.time;
        ++pictures;
    }
    EXPECT_EQ(pictures, 90) << "3.6 seconds at 25 pictures a second";
    std::vector<float> sound;
    const std::size_t frames = video.takeAudio(sound, SIZE_MAX);
    // 3.6 seconds at 48000 frames a second are 172800 frames; the tolerance allows 4800 either
    // way.
    EXPECT_NEAR(double(frames) / 48000.0, 3.6, 0.1);
    EXPECT_TRUE(video.atEnd());
    EXPECT_TRUE(video.getError().empty()) << video.getError();
}

TEST_F(VideoPlayerTest, PlaysToItsEndOrStopsAtEscapeOrClose)
{
    struct Case {
        const char* what;
        int at;
        UINT message;
        WPARAM wParam;
        bool quit;
        // An upper bound that shows a message stopped the video: 3600 ms at 40 ms a pump need
        // about 90 pumps, so ending by pump 8 cannot be the natural end.
        int maxPumps;
    };
    const Case cases[] = {
        {"to its end", 0, 0, 0, false, 400},
        {"Escape skips", 5, WM_KEYDOWN, VK_ESCAPE, false, 8},
        {"closing the window quits", 5, WM_CLOSE, 0, true, 8},
    };
    for (const Case& c : cases) {
        Platform::ManualTickSource clock(1000);
        feed(clock, c.at, c.message, c.wParam);
        VideoPlayer player(Lanthorn::fromOsPath(BUILT_INTRO.string()));
        const auto [quit, result] = player.play();
        EXPECT_EQ(quit, c.quit) << c.what;
        EXPECT_EQ(result, S_OK) << c.what;
        EXPECT_LE(pumps, c.maxPumps) << c.what;
        if (c.at == 0) {
            EXPECT_GE(clock.now(), 1000u + 3600u) << "the whole video was shown";
        }
    }
}

TEST_F(VideoPlayerTest, UnplayableFilesAreSkipped)
{
    std::vector<char> truncated = builtIntro();
    // The first third still has to hold enough to be opened, since the last check expects S_OK
    // from it where the other files give E_FAIL.
    truncated.resize(truncated.size() / 3);
    const std::string notAVideo = writeFile("notes.wmv", {'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't'});
    const std::string empty = writeFile("empty.wmv", {});
    const std::string cut = writeFile("cut.wmv", truncated);
    const std::string fifo = (folder / "fifo.wmv").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << "reading it would wait for a writer";

    Platform::VideoFile video;
    std::string error;
    // The file is opened directly here because play() reports only E_FAIL, without the reason.
    EXPECT_FALSE(video.open(fifo, 0, error));
    EXPECT_EQ(error, "cannot open: \"" + fifo + "\" is a FIFO, not a regular file");

    Platform::ManualTickSource clock(1000);
    // With `at` 0 no message arrives, so each result is due to the file alone and not to a key or
    // a close.
    feed(clock, 0, 0, 0);
    for (const std::string& path : {(folder / "missing.wmv").string(), notAVideo, empty, fifo}) {
        const auto [quit, result] = VideoPlayer(Lanthorn::fromOsPath(path)).play();
        EXPECT_FALSE(quit) << path;
        EXPECT_EQ(result, E_FAIL) << path;
    }
    const auto [quit, result] = VideoPlayer(Lanthorn::fromOsPath(cut)).play();
    EXPECT_FALSE(quit);
    EXPECT_EQ(result, S_OK) << "what is there plays, then the video ends";
}

} // namespace
