// Tests of the music: the streamed Ogg Vorbis player (states, decoding, volume, end and
// rewind), the local-files-only rule for music file names, broken and hostile Ogg files, the
// music manager's fade-in, fade-out, restart, pause and inactive states step by step with
// explicit update deltas, and an end-to-end run on SDL's disk audio driver.
//
// The unit tests keep the audio device closed and pull the decoded frames themselves, so
// nothing moves unless the test moves it. The small Ogg files under tests/data/music were
// encoded with oggenc from generated sines (440 Hz stereo 44.1 kHz for 1 s at half
// amplitude, and the same for 3 s; 330 Hz mono 22.05 kHz for 0.5 s).

#include "engine/devices/MusicManager.h"
#include "engine/devices/MusicPlayer.h"

#include "engine/core/CRandom.h"
#include "engine/core/File.h"
#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/SoundManager.h"
#include "platform/AudioDevice.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Lanthorn::MusicManager;
using Lanthorn::MusicPlayer;

// The tracks are read from the source tree and copied into a temporary folder before use, so a
// test can add broken files next to them without touching the originals.
const fs::path SOURCE_MUSIC = fs::path(QUINDLE_SOURCE_DIR) / "tests" / "data" / "music";
// One second at 44.1 kHz. A frame is one sample for each channel, so this count stays 44100 for
// stereo while the buffers that hold the frames need twice as many floats.
const unsigned STEREO_FRAMES = 44100; // sine_stereo_1s.ogg

// Gives an empty vector when the file cannot be opened, because the iterator of a failed stream is
// at its end at once. Callers that index into the result therefore check its size first.
std::vector<unsigned char> readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Replaces a file that is already there. The stream is flushed and closed on return, so a player
// may open the file right after the call. An empty vector still creates a file, of length zero.
void writeBytes(const fs::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The Ogg page checksum (polynomial 0x04c11db7, no reflection, start 0), so a test can
// change a header field and still hand the decoder a page that checks out.
std::uint32_t oggCrc(const std::vector<unsigned char>& bytes, size_t begin, size_t end)
{
    // Each byte enters at the top of the register and is worked off from its highest bit. A lone
    // byte 0x01 becomes 0x01000000, seven shifts make it 0x80000000, and the eighth drops that bit
    // and leaves 0x04c11db7. The page's own checksum field must be zero while this runs, as
    // withChannels arranges.
    std::uint32_t crc = 0;
    for (size_t i = begin; i < end; ++i) {
        crc ^= std::uint32_t(bytes[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// Where the Ogg page that starts at `offset` ends.
size_t oggPageEnd(const std::vector<unsigned char>& bytes, size_t offset)
{
    // A page header is 27 bytes, the last of which counts the segments; a table with one length
    // byte per segment follows, then the data. A page at offset 0 with a single segment of 30
    // bytes ends at 27 + 1 + 30 = 58. The offset must be the start of a whole page, since the
    // lengths are taken from the bytes found there.
    size_t segments = bytes[offset + 26];
    size_t end = offset + 27 + segments;
    for (size_t i = 0; i < segments; ++i)
        end += bytes[offset + 27 + i];
    return end;
}

// Sets the channel count in the identification header of the first page and fixes its
// checksum.
std::vector<unsigned char> withChannels(std::vector<unsigned char> bytes, unsigned char channels)
{
    // The vector was passed by value, so the caller's good file stays as it was and can serve for
    // several variants.
    size_t segments = bytes[26];
    size_t packet = 27 + segments;
    size_t pageEnd = packet;
    for (size_t i = 0; i < segments; ++i)
        pageEnd += bytes[27 + i];
    bytes[packet + 11] = channels; // 0x01 "vorbis", 4 bytes of version, then channels
    // Ogg defines the checksum over the page with these four bytes set to zero. Leaving the old
    // value in would give a wrong sum, and the page would be rejected for that instead of for its
    // channel count.
    for (int i = 22; i < 26; ++i)
        bytes[size_t(i)] = 0;
    std::uint32_t crc = oggCrc(bytes, 0, pageEnd);
    // The checksum is stored with its lowest byte first: 0x04c11db7 becomes b7 1d c1 04 at offsets
    // 22 to 25.
    for (int i = 0; i < 4; ++i)
        bytes[size_t(22 + i)] = (unsigned char)(crc >> (8 * i));
    return bytes;
}

// The sound settings the music master volume lives in (the sound manager keeps a pointer).
Lanthorn::SoundInitParams& soundParams()
{
    // Both variables are static: the parameters must outlive the pointer the sound manager keeps,
    // and the second one makes init run just once, on the first call. The settings are thus shared
    // by the tests of this process, which is why SetUp puts the volume back.
    static Lanthorn::SoundInitParams params;
    static bool initialised = Lanthorn::SoundManager::getInstance()->init(&params);
    (void)initialised;
    return params;
}

// Pulls frames from a running player until it gives none; returns how many it gave.
std::uint64_t playToEnd(MusicPlayer& player)
{
    // Two floats per frame, because the player hands out interleaved stereo even for a mono track.
    // The samples are thrown away; the count is what matters.
    std::vector<float> buffer(2 * 4096);
    std::uint64_t total = 0;
    // The bound keeps a player that never runs dry from hanging the test. A track of 44100 frames
    // needs at least 11 reads of up to 4096, then one that returns 0. A player that is not running
    // returns 0 at once, so the total is then 0.
    for (int guard = 0; guard < 100000; ++guard) {
        unsigned got = player.readFrames(buffer.data(), 4096);
        total += got;
        if (got == 0)
            break;
    }
    return total;
}

// The largest distance from zero on either channel, and 0 for an empty buffer. A result of exactly
// 0 means that no sample carries sound.
float peakOf(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

// A temporary data folder with the test tracks under data\Music, and a fresh manager whose
// music folder it is. The audio device stays closed: only the test pulls frames.
class MusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resetting the volume matters because the master volume test changes this shared setting,
        // and the expected volumes in the other tests assume a master of 1.
        soundParams().musicVolume = 1.0; // the first call opens the output: close it after
        Platform::AudioDevice::getInstance().close();
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        // The test name and the process id keep test processes that run side by side out of each
        // other's folders.
        folder = fs::temp_directory_path() /
                 ("quindle_music_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        // A run that was broken off may have left a folder with the same name. copy_file refuses
        // to overwrite, so leftovers would make the copies below fail.
        fs::remove_all(folder);
        fs::create_directories(folder / "data" / "Music");
        // Both menu tracks hold the same sound. Tests that use them tell them apart by player and
        // file name, not by what is heard.
        fs::copy_file(SOURCE_MUSIC / "sine_stereo_1s.ogg", folder / "data" / "Music" / "menu1.ogg");
        fs::copy_file(SOURCE_MUSIC / "sine_stereo_1s.ogg", folder / "data" / "Music" / "menu2.ogg");
        fs::copy_file(SOURCE_MUSIC / "sine_mono_half.ogg", folder / "data" / "Music" / "ingame.ogg");
    }

    // Runs after the test body has returned, so the managers and players local to it are already
    // destroyed when their files go.
    void TearDown() override { fs::remove_all(folder); }

    // A manager on the sound list text, with this test's folder as its music folder.
    std::unique_ptr<MusicManager> makeManager(const std::wstring& soundList)
    {
        auto manager = std::make_unique<MusicManager>();
        // The folder has to be set before loadMusic, which opens the listed files at once and
        // looks for them below it.
        manager->setMusicFolder(folder.string());
        Lanthorn::XMLNode root;
        // EXPECT is used because ASSERT returns without a value and so does not compile in a
        // function that returns one. The XML tree is gone when this function returns while the
        // manager lives on, so the manager must not depend on it later.
        EXPECT_TRUE(Lanthorn::readXML(root, soundList, 1));
        manager->loadMusic(root);
        return manager;
    }

    std::unique_ptr<MusicManager> makeStandardManager()
    {
        // Every music name has a single file here, so the random pick has one possible outcome and
        // tests can tell in advance which player becomes current. The SOUND element has to be
        // passed over by the music loader; its file does not exist in the test folder.
        return makeManager(L"<SOUNDS>"
                           L"<SOUND NAME=\"MOVE\" FILENAME=\"data\\Sounds\\move.wav\"/>"
                           L"<MUSIC NAME=\"MENU\" FILENAME=\"data\\Music\\menu1.ogg\"/>"
                           L"<MUSIC NAME=\"INGAME\" FILENAME=\"data\\Music\\ingame.ogg\"/>"
                           L"<MUSIC NAME=\"OTHER\" FILENAME=\"data\\Music\\menu2.ogg\"/>"
                           L"</SOUNDS>");
    }

    // Root of this test's data. The names in the sound lists, such as data\Music\menu1.ogg, are
    // resolved against it, and it is removed with everything below it in TearDown.
    fs::path folder;
};

// [SECTION] The player

TEST_F(MusicTest, PlayerStateMachineAndErrorCodes)
{
    MusicPlayer player;
    // Nothing open: every operation refuses with its own code.
    EXPECT_EQ(player.run(), MusicPlayer::E_CANNOT_RUN);
    EXPECT_EQ(player.pause(), MusicPlayer::E_CANNOT_PAUSE);
    EXPECT_EQ(player.stop(), MusicPlayer::E_CANNOT_STOP);
    EXPECT_EQ(player.rewind(), MusicPlayer::E_NOT_OPEN);
    EXPECT_EQ(player.setVolume(-100), MusicPlayer::E_NO_VOLUME);
    EXPECT_FALSE(player.isFinished());

    ASSERT_EQ(player.open(L"data\\Music\\menu1.ogg", folder.string()), MusicPlayer::RESULT_OK);
    EXPECT_EQ(player.getState(), MusicPlayer::STATE_OPEN);
    EXPECT_EQ(player.getFileName(), L"data\\Music\\menu1.ogg");
    EXPECT_EQ(player.getSampleRate(), 44100u);
    EXPECT_EQ(player.getChannels(), 2u);
    EXPECT_EQ(player.getLength(), STEREO_FRAMES);
    // An opened player already has a mixer voice, although SetUp has closed the audio device.
    EXPECT_NE(player.getVoice(), Platform::Mixer::NO_VOICE);

    EXPECT_EQ(player.stop(), MusicPlayer::E_CANNOT_STOP); // open, not playing
    EXPECT_EQ(player.pause(), MusicPlayer::RESULT_OK);    // open -> paused
    EXPECT_EQ(player.pause(), MusicPlayer::E_CANNOT_PAUSE);
    EXPECT_EQ(player.run(), MusicPlayer::RESULT_OK);      // paused -> running
    EXPECT_EQ(player.run(), MusicPlayer::E_CANNOT_RUN);
    EXPECT_EQ(player.stop(), MusicPlayer::RESULT_OK);     // running -> open
    EXPECT_EQ(player.getState(), MusicPlayer::STATE_OPEN);
    EXPECT_EQ(player.run(), MusicPlayer::RESULT_OK);
    EXPECT_EQ(player.rewind(), MusicPlayer::RESULT_OK);   // stops as well
    EXPECT_EQ(player.getState(), MusicPlayer::STATE_OPEN);
}

TEST_F(MusicTest, PlayerDecodesToTheEndFinishesAndRewinds)
{
    MusicPlayer player;
    ASSERT_EQ(player.open(L"data\\Music\\menu1.ogg", folder.string()), MusicPlayer::RESULT_OK);
    std::vector<float> first(2 * 2048);
    // The player is open but not running. The position must not move either, which the count of
    // 2048 after the next read confirms.
    EXPECT_EQ(player.readFrames(first.data(), 2048), 0u) << "nothing comes out until it runs";

    player.run();
    ASSERT_EQ(player.readFrames(first.data(), 2048), 2048u);
    // 2048 frames cover about 20 periods of the 440 Hz sine, so its crest is surely among them.
    // The tolerance allows for Vorbis being lossy.
    EXPECT_NEAR(peakOf(first), 0.5f, 0.08f);
    EXPECT_EQ(player.getPosition(), 2048u);
    EXPECT_FALSE(player.isFinished());

    // The first read took 2048 frames, so 42052 must be left. A frame lost or doubled between two
    // reads would show up here.
    EXPECT_EQ(playToEnd(player) + 2048, STEREO_FRAMES);
    EXPECT_TRUE(player.isFinished());
    player.pause();
    EXPECT_FALSE(player.isFinished()) << "finished is reported only while running";

    ASSERT_EQ(player.rewind(), MusicPlayer::RESULT_OK);
    EXPECT_EQ(player.getPosition(), 0u);
    player.run();
    EXPECT_FALSE(player.isFinished());
    std::vector<float> again(2 * 2048);
    ASSERT_EQ(player.readFrames(again.data(), 2048), 2048u);
    // Float equality is intended: decoding the same bytes from the start at the same volume must
    // give the same samples. A decoder that kept state across the rewind would differ in the first
    // ones.
    EXPECT_EQ(again, first) << "a rewound track starts over exactly";
}

TEST_F(MusicTest, PlayerPauseHoldsThePosition)
{
    MusicPlayer player;
    ASSERT_EQ(player.open(L"data\\Music\\menu1.ogg", folder.string()), MusicPlayer::RESULT_OK);
    player.run();
    std::vector<float> buffer(2 * 1000);
    player.readFrames(buffer.data(), 1000);
    player.pause();
    // The read while paused returns nothing and must not count: 1000 + 0 + 1000 gives the position
    // 2000 checked at the end.
    EXPECT_EQ(player.readFrames(buffer.data(), 1000), 0u);
    player.run();
    EXPECT_EQ(player.readFrames(buffer.data(), 1000), 1000u);
    EXPECT_EQ(player.getPosition(), 2000u);
}

TEST_F(MusicTest, MonoTrackComesOutOnBothChannels)
{
    MusicPlayer player;
    ASSERT_EQ(player.open(L"data\\Music\\ingame.ogg", folder.string()), MusicPlayer::RESULT_OK);
    // Reports the channels of the file, not of the output, which is stereo in any case.
    EXPECT_EQ(player.getChannels(), 1u);
    EXPECT_EQ(player.getSampleRate(), 22050u);
    player.run();
    std::vector<float> buffer(2 * 4000);
    // Half a second at 22050 Hz is 11025 frames, so this read stays well inside the track.
    ASSERT_EQ(player.readFrames(buffer.data(), 4000), 4000u);
    for (unsigned i = 0; i < 4000; ++i)
        ASSERT_EQ(buffer[2 * i], buffer[2 * i + 1]) << "frame " << i;
    // Shows that there is sound at all; two silent channels would pass the comparison above as
    // well.
    EXPECT_GT(peakOf(buffer), 0.3f);
}

TEST_F(MusicTest, PlayerVolumeIsClampedAndScalesTheSound)
{
    MusicPlayer full;
    MusicPlayer quiet;
    ASSERT_EQ(full.open(L"data\\Music\\menu1.ogg", folder.string()), MusicPlayer::RESULT_OK);
    ASSERT_EQ(quiet.open(L"data\\Music\\menu1.ogg", folder.string()), MusicPlayer::RESULT_OK);

    struct Case { long asked; long kept; };
    // Volumes are kept within -10000 to 0. The order of the cases matters: the last one leaves the
    // quiet player at -2000, which the comparison below relies on.
    for (Case c : {Case{500, 0}, Case{-20000, -10000}, Case{-2000, -2000}}) {
        quiet.setVolume(c.asked);
        EXPECT_EQ(quiet.getVolume(), c.kept) << c.asked;
    }
    // -2000 hundredths of a decibel is a tenth of the amplitude.
    full.run();
    quiet.run();
    std::vector<float> a(2 * 1024), b(2 * 1024);
    full.readFrames(a.data(), 1024);
    quiet.readFrames(b.data(), 1024);
    // Both players read the same file from its start, so sample i of one belongs to sample i of
    // the other and the volume is the sole difference.
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(b[i], a[i] * 0.1f, 1e-5f) << i;

    // The change is made while the player runs and must already apply to the next read. At the
    // bottom of the range the output has to be exactly zero, not merely very faint.
    quiet.setVolume(-10000);
    quiet.readFrames(b.data(), 1024);
    EXPECT_EQ(peakOf(b), 0.0f) << "-10000 is silence";
}

// [SECTION] Local files only

TEST_F(MusicTest, OnlyLocalFilesBelowTheDataFolderAreOpened)
{
    struct Case { const wchar_t* name; const char* why; };
    const Case refused[] = {
        {L"http://example.invalid/menu.ogg", "a web address"},
        {L"file:data/Music/menu1.ogg", "a file URL without slashes"},
        {L"file:///etc/passwd", "a file URL"},
        {L"data\\Music\\x://menu1.ogg", "a scheme separator anywhere"},
        {L"C:\\Music\\menu1.ogg", "a drive letter"},
        {L"\\data\\Music\\menu1.ogg", "an absolute path (backslash)"},
        {L"/etc/passwd", "an absolute path (slash)"},
        {L"..\\menu1.ogg", "leaves the folder at the start"},
        {L"data\\..\\..\\etc\\passwd", "leaves the folder in the middle"},
        {L"data/Music/../../x.ogg", "leaves the folder with slashes"},
        {L"", "empty"},
        {L"data\\Music\\missing.ogg", "missing file"},
        {L"data\\Music", "a folder"},
    };
    for (const Case& c : refused) {
        // The log capture and the player are new for each case, so a log line from an earlier
        // refusal cannot make a later case pass.
        LogCapture log;
        MusicPlayer player;
        EXPECT_EQ(player.open(c.name, folder.string()), MusicPlayer::E_OPEN_FAILED) << c.why;
        EXPECT_EQ(player.getState(), MusicPlayer::STATE_NONE) << c.why;
        EXPECT_NE(log.text.find("music file refused"), std::string::npos) << c.why;
    }

    // Names are found case-insensitively, with either separator; "." segments are harmless.
    for (const wchar_t* name : {L"DATA\\MUSIC\\Menu1.OGG", L"data/Music/menu1.ogg",
                                L".\\data\\Music\\menu1.ogg"}) {
        MusicPlayer player;
        EXPECT_EQ(player.open(name, folder.string()), MusicPlayer::RESULT_OK);
    }
}

// [SECTION] Broken and hostile files

TEST_F(MusicTest, BrokenFilesAreRefusedWithALogLine)
{
    std::vector<unsigned char> good = readBytes(SOURCE_MUSIC / "sine_stereo_1s.ogg");
    // Guards the slices below, which take the first 60 and 300 bytes, and stops the test if the
    // file could not be read.
    ASSERT_GT(good.size(), 1000u);
    // A fixed pattern, so that a failure can be repeated. It begins 13, 252, 235 and thus lacks
    // the OggS mark a page starts with.
    std::vector<unsigned char> garbage(5000);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = (unsigned char)(i * 7919 + 13);
    // A well-formed start of another audio format, padded with zeros to 200 bytes.
    std::vector<unsigned char> wave = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E'};
    wave.resize(200, 0);

    struct Case { const char* file; std::vector<unsigned char> bytes; };
    // The cases fail at different depths: no data, no Ogg page, a stream that stops before its
    // headers are complete, and headers that are whole but name an unusable channel count. The
    // last two carry a valid checksum, so the count itself must be the ground for refusing them.
    const Case cases[] = {
        {"empty.ogg", {}},
        {"garbage.ogg", garbage},
        {"wave.ogg", wave},
        {"first_page_only.ogg", std::vector<unsigned char>(good.begin(), good.begin() + 60)},
        {"headers_cut.ogg", std::vector<unsigned char>(good.begin(), good.begin() + 300)},
        {"zero_channels.ogg", withChannels(good, 0)},
        {"many_channels.ogg", withChannels(good, 200)},
    };
    for (const Case& c : cases) {
        writeBytes(folder / "data" / "Music" / c.file, c.bytes);
        LogCapture log;
        MusicPlayer player;
        // Widens the name character by character, which works because these names are plain ASCII.
        std::wstring name = L"data\\Music\\" + std::wstring(c.file, c.file + std::strlen(c.file));
        EXPECT_EQ(player.open(name, folder.string()), MusicPlayer::E_OPEN_FAILED) << c.file;
        EXPECT_EQ(player.getState(), MusicPlayer::STATE_NONE) << c.file;
        EXPECT_NE(log.text.find(c.file), std::string::npos) << "the log names the file: " << c.file;
    }

    // The checksum helper itself is right: the unchanged channel count still opens.
    writeBytes(folder / "data" / "Music" / "two_channels.ogg", withChannels(good, 2));
    MusicPlayer player;
    EXPECT_EQ(player.open(L"data\\Music\\two_channels.ogg", folder.string()), MusicPlayer::RESULT_OK);
}

TEST_F(MusicTest, DataBreakingOffMidStreamEndsTheTrackCleanly)
{
    // The first two pages hold the headers; cut or scramble the sound pages after them.
    std::vector<unsigned char> good = readBytes(SOURCE_MUSIC / "sine_stereo_1s.ogg");
    // The inner call gives the end of the first page, which is the start of the second; the outer
    // call measures that one from there.
    size_t headersEnd = oggPageEnd(good, oggPageEnd(good, 0));
    // Makes sure enough sound data follows the headers for the cut to fall inside it.
    ASSERT_LT(headersEnd + 1000, good.size());
    // Half way through the sound data: with headers ending at 4000 in a file of 10000 bytes this
    // would be 7000. Both variants keep the good bytes before this point.
    size_t middle = headersEnd + (good.size() - headersEnd) / 2;
    std::vector<unsigned char> truncated(good.begin(), good.begin() + long(middle));
    std::vector<unsigned char> scrambled = good;
    for (size_t i = middle; i < good.size(); ++i)
        scrambled[i] = (unsigned char)(i * 31 + 7);
    writeBytes(folder / "data" / "Music" / "truncated.ogg", truncated);
    writeBytes(folder / "data" / "Music" / "scrambled.ogg", scrambled);

    for (const wchar_t* name : {L"data\\Music\\truncated.ogg", L"data\\Music\\scrambled.ogg"}) {
        MusicPlayer player;
        // Opening succeeds because the headers are intact. The damage is met later, while
        // decoding, and is reported as the end of the track, not as an error.
        ASSERT_EQ(player.open(name, folder.string()), MusicPlayer::RESULT_OK);
        player.run();
        std::uint64_t frames = playToEnd(player);
        EXPECT_GT(frames, 0u);
        EXPECT_LT(frames, STEREO_FRAMES);
        EXPECT_TRUE(player.isFinished());
        // It can start over and ends the same way again.
        player.rewind();
        player.run();
        // The same count again shows that the rewind clears whatever the decoder held when it ran
        // into the damage.
        EXPECT_EQ(playToEnd(player), frames);
    }
}

// [SECTION] The manager: loading

TEST_F(MusicTest, LoadMusicSharesPlayersAndSkipsIncompleteElements)
{
    // Has to exist before the manager is made, since the message checked below is logged during
    // loading.
    LogCapture log;
    auto manager = makeManager(L"<SOUNDS>"
                               L"<MUSIC NAME=\"MENU\" FILENAME=\"data\\Music\\menu1.ogg\"/>"
                               L"<MUSIC NAME=\"MENU\" FILENAME=\"data\\Music\\menu2.ogg\"/>"
                               L"<MUSIC NAME=\"TITLE\" FILENAME=\"data\\Music\\menu1.ogg\"/>"
                               L"<MUSIC NAME=\"NOFILE\"/>"
                               L"<MUSIC FILENAME=\"data\\Music\\ingame.ogg\"/>"
                               L"<MUSIC NAME=\"GONE\" FILENAME=\"data\\Music\\gone.ogg\"/>"
                               L"</SOUNDS>");
    // Of the six MUSIC elements the one without a file and the one without a name are dropped.
    // GONE still counts, although its file is missing.
    ASSERT_EQ(manager->getEntries().size(), 4u);
    EXPECT_NE(log.text.find("MUSIC element without NAME or FILENAME"), std::string::npos);
    // Players are looked up by file name, so the first MENU entry and TITLE lead to one player.
    // Playing TITLE at the end of the test confirms it.
    MusicPlayer* shared = manager->getPlayer(L"data\\Music\\menu1.ogg");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->getState(), MusicPlayer::STATE_OPEN);
    // The nameless element was skipped as a whole, so no player was made for its file even though
    // the file exists.
    EXPECT_EQ(manager->getPlayer(L"data\\Music\\ingame.ogg"), nullptr);
    // A file that failed keeps its player, which never plays; its name starts nothing.
    MusicPlayer* gone = manager->getPlayer(L"data\\Music\\gone.ogg");
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->getState(), MusicPlayer::STATE_NONE);

    manager->play(L"GONE", false);
    EXPECT_EQ(manager->getState(), MusicManager::STATE_STOPPED);
    manager->play(L"UNLISTED", false);
    EXPECT_EQ(manager->getState(), MusicManager::STATE_STOPPED);
    manager->play(L"TITLE", false);
    EXPECT_EQ(manager->getState(), MusicManager::STATE_FADING_IN);
    EXPECT_EQ(manager->getCurrent(), shared);
}

TEST_F(MusicTest, SeveralEntriesOfANameArePickedWithTheCGenerator)
{
    auto manager = makeManager(L"<SOUNDS>"
                               L"<MUSIC NAME=\"MENU\" FILENAME=\"data\\Music\\menu1.ogg\"/>"
                               L"<MUSIC NAME=\"MENU\" FILENAME=\"data\\Music\\menu2.ogg\"/>"
                               L"</SOUNDS>");
    MusicPlayer* players[2] = {manager->getPlayer(L"data\\Music\\menu1.ogg"),
                               manager->getPlayer(L"data\\Music\\menu2.ogg")};
    bool seen[2] = {false, false};
    for (unsigned seed = 1; seed <= 8; ++seed) {
        // Seeding twice lets the test draw the number first and then have play draw the same one.
        // This holds as long as play makes its pick with the first number it takes. The result
        // modulo 2 is an index into the entries in list order.
        Lanthorn::crtSrand(seed);
        int expected = Lanthorn::crtRand() % 2;
        Lanthorn::crtSrand(seed);
        // From the paused state play starts a track at once, without a fade-out, so the pick can
        // be read right after the call. In the first round nothing is playing yet and the pause
        // has no effect.
        manager->pause();
        manager->update(0.0, true);
        manager->play(L"MENU", false);
        ASSERT_EQ(manager->getCurrent(), players[expected]) << "seed " << seed;
        seen[expected] = true;
    }
    // Without this, a pick that ignored the generator could go unnoticed if the eight seeds
    // happened to give one index.
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(MusicTest, TheShippedMusicOpens)
{
    fs::path soundList = fs::path(QUINDLE_SOURCE_DIR) / "data" / "Sounds" / "sounds.snd";
    if (!fs::exists(soundList))
        GTEST_SKIP() << "no sound list in data/Sounds";
    Lanthorn::XMLNode root;
    // The last argument 0 makes readXML take a path, where makeManager passes 1 for XML text.
    ASSERT_TRUE(Lanthorn::readXML(root, Lanthorn::fromOsPath(soundList.string()), 0));
    MusicManager manager;
    // The names in the shipped list are relative to the source root, so this test goes around the
    // temporary folder and makeManager.
    manager.setMusicFolder(QUINDLE_SOURCE_DIR);
    manager.loadMusic(root);
    ASSERT_FALSE(manager.getEntries().empty());
    bool names[2] = {false, false};
    for (const Lanthorn::MusicEntry* entry : manager.getEntries()) {
        MusicPlayer* player = manager.getPlayer(entry->fileName);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->getState(), MusicPlayer::STATE_OPEN)
            << std::string(entry->fileName.begin(), entry->fileName.end());
        names[0] = names[0] || entry->name == L"MENU";
        names[1] = names[1] || entry->name == L"INGAME";
    }
    EXPECT_TRUE(names[0] && names[1]) << "the game plays MENU and INGAME";
}

// [SECTION] The manager: fades

TEST_F(MusicTest, FadeInRaisesTheVolumeStepByStep)
{
    auto manager = makeStandardManager();
    manager->play(L"MENU", false);
    MusicPlayer* menu = manager->getCurrent();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(manager->getState(), MusicManager::STATE_FADING_IN);
    EXPECT_EQ(menu->getState(), MusicPlayer::STATE_RUNNING);
    // The track runs from the first moment but at the silent end of the range, so the fade begins
    // without a click.
    EXPECT_EQ(menu->getVolume(), -10000);

    // fade, state and volume after each update of a quarter (fadeSpeed 1).
    struct Step { double fade; int state; long volume; };
    // Quarters are exact in binary, so the sums carry no rounding and the fourth update lands on
    // exactly 1. The fifth shows that the fade stays there.
    const Step steps[] = {
        {0.25, MusicManager::STATE_FADING_IN, MusicManager::volumeFor(0.25, 1.0)},
        {0.5, MusicManager::STATE_FADING_IN, -998},
        {0.75, MusicManager::STATE_FADING_IN, MusicManager::volumeFor(0.75, 1.0)},
        {1.0, MusicManager::STATE_PLAYING, 0},
        {1.0, MusicManager::STATE_PLAYING, 0},
    };
    for (const Step& s : steps) {
        manager->update(0.25, true);
        EXPECT_DOUBLE_EQ(manager->getFade(), s.fade);
        EXPECT_EQ(manager->getState(), s.state) << s.fade;
        EXPECT_EQ(menu->getVolume(), s.volume) << s.fade;
    }

    // With 1/60 steps the fade ends once the deltas add up to 1: about 60 updates.
    auto other = makeStandardManager();
    other->play(L"MENU", false);
    int updates = 0;
    // 1/60 has no exact binary form, so 60 additions may end just below 1 and need one more. That
    // is why 60 and 61 are both accepted. The limit of 1000 ends the loop if the state never
    // changes.
    while (other->getState() == MusicManager::STATE_FADING_IN && updates < 1000) {
        other->update(1.0 / 60.0, true);
        ++updates;
    }
    EXPECT_GE(updates, 60);
    EXPECT_LE(updates, 61);
}

TEST_F(MusicTest, AnotherNameFadesOutFromThePresentLevelThenFadesIn)
{
    auto manager = makeStandardManager();
    manager->play(L"MENU", false);
    MusicPlayer* menu = manager->getCurrent();
    manager->update(0.25, true);
    // The fade-out that follows starts from this 0.5 and not from 1, so the first update after
    // play brings it to 0.25.
    manager->update(0.25, true); // fade 0.5, still fading in

    manager->play(L"INGAME", false);
    EXPECT_EQ(manager->getState(), MusicManager::STATE_FADING_OUT);
    EXPECT_EQ(manager->getNextName(), L"INGAME");
    manager->update(0.25, true);
    EXPECT_DOUBLE_EQ(manager->getFade(), 0.25);
    EXPECT_EQ(menu->getVolume(), MusicManager::volumeFor(0.25, 1.0));

    // A second play during the fade-out only replaces the name to follow.
    manager->play(L"OTHER", false);
    EXPECT_EQ(manager->getState(), MusicManager::STATE_FADING_OUT);
    EXPECT_EQ(manager->getNextName(), L"OTHER");
    EXPECT_DOUBLE_EQ(manager->getFade(), 0.25);

    manager->update(0.25, true);
    EXPECT_EQ(manager->getState(), MusicManager::STATE_FADING_OUT) << "exactly 0 is not below 0";
    // This step takes the fade below 0, which triggers the change of track. The overshoot is not
    // carried over: the new fade starts at exactly 0.
    manager->update(0.25, true);
    EXPECT_EQ(manager->getState(), MusicManager::STATE_FADING_IN);
    EXPECT_EQ(manager->getCurrentName(), L"OTHER");
    EXPECT_TRUE(manager->getNextName().empty());
    EXPECT_DOUBLE_EQ(manager->getFade(), 0.0);
    EXPECT_EQ(manager->getCurrent(), manager->getPlayer(L"data\\Music\\menu2.ogg"));
    EXPECT_EQ(menu->getState(), MusicPlayer::STATE_OPEN) << "the old track was stopped";
    EXPECT_EQ(manager->getCurrent()->getVolume(), -10000);
}

TEST_F(MusicTest, SameNamePlaysOnUnlessRestarted)
{
    auto manager = makeStandardManager();
    manager->play(L"MENU", false);
    for (int i = 0; i < 4; ++i)
        manager->update(0.25, true);
    ASSERT_EQ(manager->getState(), MusicManager::STATE_PLAYING);
    MusicPlayer* menu = manager->getCurrent();
    std::vector<float> buffer(2 * 3000);
    // Moves the track away from its start, so that the position 0 found after the restart means
    // something.
    menu->readFrames(buffer.data(), 3000);

    manager->play(L"MENU", false);
    EXPECT_EQ(manager->getState(), MusicManager::STATE_PLAYING);

    manager->play(L"MENU", true);
    EXPECT_EQ(manager->getState(), MusicManager::STATE_FADING_OUT);
    // Five updates, not four: the fade goes 0.75, 0.5, 0.25, 0, and the change comes with the step
    // below 0.
    for (int i = 0; i < 5; ++i)
        manager->update(0.25, true);
    EXPECT_EQ(manager->getState(), MusicManager::STATE_FADING_IN);
    EXPECT_EQ(manager->getCurrent(), menu);
    EXPECT_EQ(menu->getPosition(), 0u) << "restarted from its beginning";
    EXPECT_EQ(menu->getState(), MusicPlayer::STATE_RUNNING);
}

TEST_F(MusicTest, AFinishedTrackStartsAgainWithAFadeIn)
{
    auto manager = makeStandardManager();
    manager->play(L"INGAME", false);
    for (int i = 0; i < 4; ++i)
        manager->update(0.25, true);
    MusicPlayer* ingame = manager->getCurrent();
    // The closed device takes no frames, so the test has to drain the track itself before the
    // manager can find it finished.
    playToEnd(*ingame);
    ASSERT_TRUE(ingame->isFinished());

    // One update notices the end, rewinds and runs the track again. There is no fade-out, and the
    // delta of 0.1 is not added to the new fade.
    manager->update(0.1, true);
    EXPECT_EQ(manager->getState(), MusicManager::STATE_FADING_IN);
    EXPECT_EQ(manager->getCurrentName(), L"INGAME");
    EXPECT_DOUBLE_EQ(manager->getFade(), 0.0);
    EXPECT_EQ(ingame->getPosition(), 0u);
    EXPECT_FALSE(ingame->isFinished());
    EXPECT_EQ(ingame->getVolume(), -10000);
}

TEST_F(MusicTest, PauseHoldsTheMusicAndPlayStartsTheTrackOver)
{
    auto manager = makeStandardManager();
    manager->pause();
    EXPECT_EQ(manager->getRequested(), MusicManager::REQUEST_PLAY) << "pause while stopped does nothing";

    manager->play(L"MENU", false);
    for (int i = 0; i < 4; ++i)
        manager->update(0.25, true);
    MusicPlayer* menu = manager->getCurrent();
    std::vector<float> buffer(2 * 3000);
    menu->readFrames(buffer.data(), 3000);

    manager->pause();
    EXPECT_EQ(manager->getState(), MusicManager::STATE_PAUSED);
    EXPECT_EQ(manager->getRequested(), MusicManager::REQUEST_PAUSE);
    EXPECT_EQ(menu->getState(), MusicPlayer::STATE_PAUSED);
    // An update with the application active must not resume a track that was paused on request.
    manager->update(0.25, true);
    EXPECT_EQ(menu->getState(), MusicPlayer::STATE_PAUSED);
    EXPECT_EQ(manager->getState(), MusicManager::STATE_PAUSED);

    // The same name without restart would leave a playing track alone, but after a pause it begins
    // anew: the 3000 frames already read are forgotten and the fade starts from 0.
    manager->play(L"MENU", false);
    EXPECT_EQ(manager->getState(), MusicManager::STATE_FADING_IN);
    EXPECT_DOUBLE_EQ(manager->getFade(), 0.0);
    EXPECT_EQ(menu->getPosition(), 0u);
    EXPECT_EQ(menu->getState(), MusicPlayer::STATE_RUNNING);
}

TEST_F(MusicTest, InactiveApplicationHoldsTrackAndFade)
{
    auto manager = makeStandardManager();
    manager->play(L"MENU", false);
    manager->update(0.25, true);
    MusicPlayer* menu = manager->getCurrent();

    for (int i = 0; i < 3; ++i) {
        // An inactive application pauses the player but leaves the manager's own state alone,
        // unlike pause(). If these deltas counted, three of them would complete the fade.
        manager->update(0.25, false);
        EXPECT_EQ(menu->getState(), MusicPlayer::STATE_PAUSED);
        EXPECT_DOUBLE_EQ(manager->getFade(), 0.25);
        EXPECT_EQ(manager->getState(), MusicManager::STATE_FADING_IN);
    }
    // The first active update resumes the player and also counts its delta, so the fade goes from
    // 0.25 to 0.5.
    manager->update(0.25, true);
    EXPECT_EQ(menu->getState(), MusicPlayer::STATE_RUNNING);
    EXPECT_DOUBLE_EQ(manager->getFade(), 0.5);
}

TEST_F(MusicTest, MasterVolumeFollowsTheVolumeLaw)
{
    struct Case { double fade, master; long volume; };
    // Fade and master are multiplied: 0.5 times 0.5 is a level of 0.25 and gives -1995, about
    // twice the -998 of a level of 0.5. A level above 1 is held at 0 and a level of 0 gives
    // -10000.
    const Case cases[] = {
        {1.0, 1.0, 0}, {1.0, 0.0, -10000}, {0.0, 1.0, -10000}, {1.0, 0.5, -998},
        {0.5, 0.5, -1995}, {1.0, 0.1, -3309}, {2.0, 1.0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MusicManager::volumeFor(c.fade, c.master), c.volume) << c.fade << " " << c.master;

    auto manager = makeStandardManager();
    manager->play(L"MENU", false);
    for (int i = 0; i < 4; ++i)
        manager->update(0.25, true);
    MusicPlayer* menu = manager->getCurrent();
    EXPECT_EQ(menu->getVolume(), 0);
    // The new volume reaches the current track within the call; no update is needed in between.
    manager->setMusicVolume(0.0);
    EXPECT_EQ(menu->getVolume(), -10000);
    manager->setMusicVolume(0.5);
    EXPECT_EQ(menu->getVolume(), -998);
    // Out of range values are clamped before they are stored in the shared settings, hence 1 and
    // not 7.
    manager->setMusicVolume(7.0);
    EXPECT_DOUBLE_EQ(soundParams().musicVolume, 1.0);
    EXPECT_EQ(menu->getVolume(), 0);
}

// [SECTION] End to end on the disk driver

// RMS of each window of `window` frames of interleaved stereo.
std::vector<double> windowLevels(const std::vector<float>& samples, size_t window)
{
    // A window spans 2 * window floats and mixes both channels into one level. Floats left over at
    // the end are dropped: with a window of 480 frames, 2000 floats give two levels and leave 80
    // out. The window must be above 0, or the start would not advance.
    std::vector<double> levels;
    for (size_t start = 0; start + 2 * window <= samples.size(); start += 2 * window) {
        double sum = 0.0;
        for (size_t i = start; i < start + 2 * window; ++i)
            sum += double(samples[i]) * samples[i];
        levels.push_back(std::sqrt(sum / double(2 * window)));
    }
    return levels;
}

TEST_F(MusicTest, MusicReachesTheDiskOutputAndFades)
{
    fs::path output = folder / "output.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", output.string().c_str(), 1);
    ::unsetenv("SDL_DISKAUDIODELAY"); // the driver runs in real time
    Platform::AudioDevice& device = Platform::AudioDevice::getInstance();
    // SDL reads its driver variables when audio is started, so they are set before this call.
    // SetUp left the device closed, so this really opens it anew.
    ASSERT_TRUE(device.open());
    if (device.getDriverName() != "disk") {
        device.close();
        GTEST_SKIP() << "the disk driver did not open: " << device.getOpenError();
    }

    // The run lasts about 1.6 seconds, so a track of 3 seconds cannot end and start over in the
    // middle of the measurement.
    fs::copy_file(SOURCE_MUSIC / "sine_stereo_3s.ogg", folder / "data" / "Music" / "long.ogg");
    auto manager = makeManager(L"<SOUNDS><MUSIC NAME=\"LONG\" FILENAME=\"data\\Music\\long.ogg\"/></SOUNDS>");
    manager->setFadeSpeed(2.0); // a fade lasts half a second
    auto runFor = [&](double seconds) {
        auto start = std::chrono::steady_clock::now();
        auto last = start;
        while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            auto now = std::chrono::steady_clock::now();
            // Passes the time really elapsed, because a sleep of 5 ms may last longer. The deltas
            // then add up to real time, which is also the pace of the disk driver.
            manager->update(std::chrono::duration<double>(now - last).count(), true);
            last = now;
        }
    };
    manager->play(L"LONG", false);
    runFor(0.8); // half a second of fade-in, then the full level
    EXPECT_EQ(manager->getState(), MusicManager::STATE_PLAYING);
    manager->play(L"UNLISTED", false); // fades out; the unlisted name then starts nothing
    // Half a second of fade-out and then about 0.3 seconds of silence, which the last checks need
    // at the end of the recording.
    runFor(0.8);
    EXPECT_EQ(manager->getState(), MusicManager::STATE_STOPPED);
    // Closing ends the writing, so the file is complete when it is read back.
    device.close();
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");

    std::vector<unsigned char> bytes = readBytes(output);
    // The output is taken as raw interleaved stereo floats. The division drops an incomplete last
    // sample, and the copy avoids reading the byte buffer through a float pointer.
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    unsigned rate = device.getSampleRate();
    // At 48000 Hz a window would be 480 frames. 10 ms hold more than four periods of the 440 Hz
    // sine, so the level hardly depends on where a window starts.
    std::vector<double> levels = windowLevels(samples, rate / 100); // 10 ms windows
    ASSERT_GT(levels.size(), 30u);

    // The sine (amplitude 0.5, RMS 0.35) reaches the output at full level after the fade-in.
    double peak = 0.0;
    size_t peakAt = 0;
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i] > peak) {
            peak = levels[i];
            peakAt = i;
        }
    // The RMS of a sine is its amplitude divided by the square root of 2: 0.5 / 1.414 = 0.354.
    EXPECT_NEAR(peak, 0.35, 0.06);

    // Before it, the level rises through quieter windows: the fade-in.
    size_t firstSound = 0;
    // Skips the silence before the music. If no window has sound, the index ends at the size of
    // the list, and the next assertion stops the test before it is used to read a level.
    while (firstSound < levels.size() && levels[firstSound] < 0.003)
        ++firstSound;
    ASSERT_LT(firstSound, peakAt);
    EXPECT_LT(levels[firstSound], 0.6 * peak) << "the music starts quietly";
    // A track that started at full level would jump over the band from 20 to 80 percent of the
    // peak. A fade of 0.5 gives -998, which is about 0.32 of the full amplitude and falls inside
    // it.
    bool rising = false;
    for (size_t i = firstSound; i < peakAt; ++i)
        if (levels[i] > 0.2 * peak && levels[i] < 0.8 * peak)
            rising = true;
    EXPECT_TRUE(rising) << "windows in the middle of the fade-in";

    // After it, the level falls through quieter windows to silence: the fade-out.
    size_t lastSound = levels.size() - 1;
    // Walks back over the closing silence and stops at the loudest window at the latest, so the
    // index cannot run below zero.
    while (lastSound > peakAt && levels[lastSound] < 0.003)
        --lastSound;
    // At least one quiet window must follow the last sound; otherwise the recording ended while
    // the music was still audible.
    ASSERT_LT(lastSound + 1, levels.size()) << "silence at the end";
    bool falling = false;
    for (size_t i = peakAt; i <= lastSound; ++i)
        if (levels[i] > 0.2 * peak && levels[i] < 0.8 * peak)
            falling = true;
    EXPECT_TRUE(falling) << "windows in the middle of the fade-out";
    EXPECT_LT(levels[lastSound], 0.6 * peak) << "the music ends quietly";
}

} // namespace
