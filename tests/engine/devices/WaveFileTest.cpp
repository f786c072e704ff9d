// The WAVE reader: every playable PCM format, reading the data in pieces, the file layer,
// and the files it must refuse or cut (truncated, lying sizes, odd formats) without a crash
// and with a log line that names the file.

#include "engine/devices/WaveFile.h"

#include "engine/core/GOBFile.h"
#include "platform/Mixer.h"
#include "tests/engine/devices/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace Lanthorn;
using namespace SoundTestSupport;
namespace fs = std::filesystem;

// [SECTION] Valid files

struct FormatCase {
    std::uint16_t channels;
    std::uint32_t rate;
    std::uint16_t bits;
    // The raw content of the data chunk. A stereo case interleaves left and right here, and the
    // expected samples keep that same order.
    Bytes data;
    std::vector<float> expected; // the clip's samples
};

TEST(WaveFileTest, ReadsEveryPlayablePcmFormat)
{
    // Expected values follow from the sample width. An 8-bit sample is (value - 128) / 128, so
    // 0xC0 = 192 gives 0.5 and 0xFF gives 127/128. A 16-bit sample is value / 32768, so -32768
    // reaches -1 while 32767 stays just below 1.
    const FormatCase cases[] = {
        // 8-bit samples are unsigned around 128.
        {1, 11025, 8, {0x80, 0xFF, 0x00, 0xC0}, {0.0f, 127 / 128.0f, -1.0f, 0.5f}},
        {2, 22050, 8, {0x80, 0x40, 0xFF, 0x00}, {0.0f, -0.5f, 127 / 128.0f, -1.0f}},
        // 16-bit samples are signed little-endian.
        {1, 44100, 16, pcm16({0, 16384, -32768, 32767}), {0.0f, 0.5f, -1.0f, 32767 / 32768.0f}},
        {2, 48000, 16, pcm16({-16384, 16384, 8192, -8192}), {-0.5f, 0.5f, 0.25f, -0.25f}},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " ch " + std::to_string(c.bits) + " bit");
        WaveSpec layout;
        layout.channels = c.channels;
        layout.rate = c.rate;
        layout.bits = c.bits;
        layout.data = c.data;
        WaveFile wave;
        ASSERT_EQ(wave.openBytes(makeWave(layout), L"case.wav"), S_OK);
        ASSERT_NE(wave.getFormat(), nullptr);
        EXPECT_EQ(wave.getFormat()->formatTag, 1);
        EXPECT_EQ(wave.getFormat()->channels, c.channels);
        EXPECT_EQ(wave.getFormat()->samplesPerSec, c.rate);
        EXPECT_EQ(wave.getFormat()->bitsPerSample, c.bits);
        EXPECT_EQ(wave.getFormat()->cbSize, 0);
        EXPECT_EQ(wave.getSize(), c.data.size());

        auto clip = wave.makeClip();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->channels, c.channels);
        EXPECT_EQ(clip->sampleRate, c.rate);
        // Comparing floats exactly works here because the expected values are small integers
        // divided by a power of two, which a float holds without rounding.
        EXPECT_EQ(clip->samples, c.expected);
    }
}

TEST(WaveFileTest, ReadHandsOutTheDataInPiecesAndChecksItsArguments)
{
    WaveSpec layout;
    // Five 16-bit samples make ten bytes, which the reads below take as 4, then 6, then 0.
    layout.data = pcm16({1, 2, 3, 4, 5});
    WaveFile wave;
    std::uint8_t buffer[16] = {};
    // Starts at a count that no read below returns, so a read that leaves it untouched cannot pass
    // the checks by accident.
    unsigned got = 99;
    EXPECT_EQ(wave.read(buffer, 4, &got), WAVE_CO_E_NOTINITIALIZED) << "nothing open yet";

    ASSERT_EQ(wave.openBytes(makeWave(layout), L"pieces.wav"), S_OK);
    // The two refused calls must not move the read position: the next good read still begins with
    // sample 1.
    EXPECT_EQ(wave.read(nullptr, 4, &got), WAVE_E_INVALIDARG);
    EXPECT_EQ(wave.read(buffer, 4, nullptr), WAVE_E_INVALIDARG);

    ASSERT_EQ(wave.read(buffer, 4, &got), S_OK);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{1, 0, 2, 0}));
    // Asking for more than is left is not an error. The call returns S_OK, and the count alone
    // tells the caller how much of the buffer was filled.
    ASSERT_EQ(wave.read(buffer, 16, &got), S_OK);
    EXPECT_EQ(got, 6u) << "only what is left of the data chunk";
    EXPECT_EQ(Bytes(buffer, buffer + 6), (Bytes{3, 0, 4, 0, 5, 0}));
    ASSERT_EQ(wave.read(buffer, 16, &got), S_OK);
    EXPECT_EQ(got, 0u) << "at the end nothing more comes, and nothing past the chunk";

    // Closing brings back the state from before the first open, down to the same error code from
    // read.
    wave.close();
    EXPECT_FALSE(wave.isOpen());
    EXPECT_EQ(wave.read(buffer, 4, &got), WAVE_CO_E_NOTINITIALIZED);
}

TEST(WaveFileTest, WalksPastOtherChunksWithOddSizes)
{
    WaveSpec layout;
    layout.data = pcm16({7, -7});
    // RIFF chunks start at even offsets, so a walk has to round each size up: 3 bytes take 4 and
    // the 9 bytes of "LIST" take 10. Without the pad byte the next chunk id would be read one byte
    // too early and the data never found.
    putChunk(layout.chunksBeforeFmt, "junk", Bytes{1, 2, 3}); // odd: one pad byte follows
    putChunk(layout.chunksBeforeData, "LIST", Bytes(9, 'x'));
    WaveFile wave;
    ASSERT_EQ(wave.openBytes(makeWave(layout), L"chunks.wav"), S_OK);
    EXPECT_EQ(wave.getSize(), 4u);
    auto clip = wave.makeClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->samples, (std::vector<float>{7 / 32768.0f, -7 / 32768.0f}));
}

TEST(WaveFileTest, OpensThroughTheFileLayer)
{
    // The working directory belongs to the whole process and the engine paths below are relative
    // to it, so it is saved here and restored at the end for the tests that follow.
    const fs::path previous = fs::current_path();
    // The process id keeps test runs going on at the same time out of each other's folder, and the
    // removal below clears what an earlier run with the same id may have left.
    const fs::path folder = fs::temp_directory_path() /
                            ("quindle-wavefile-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    writeFile(folder / "data" / "Sounds" / "move.wav", constantWave(100, 1000));
    fs::current_path(folder);
    GOBManager::getInstance()->reset();

    WaveFile wave;
    // The file was written with the system's own separators but is opened with backslashes, so
    // this also covers the translation of engine paths.
    EXPECT_EQ(wave.open(L"data\\Sounds\\move.wav"), S_OK);
    EXPECT_EQ(wave.getSize(), 200u);
    {
        // The capture lives only in this block, so the text searched comes from the failed open
        // and not from the successful one before it.
        LogCapture log;
        EXPECT_EQ(wave.open(L"data\\Sounds\\missing.wav"), E_FAIL);
        EXPECT_FALSE(wave.isOpen()) << "a failed open forgets the file before";
        EXPECT_NE(log.text.find("data\\Sounds\\missing.wav"), std::string::npos) << log.text;
    }
    fs::current_path(previous);
    fs::remove_all(folder);
}

// [SECTION] Broken and hostile files

struct RefusedCase {
    const char* why;
    Bytes bytes;
};

// Builds the inputs that must be refused. The small helper starts from a four-sample file and lets
// a lambda change the layout before the bytes are made; truncated files and wrong ids are patched
// straight into the finished bytes.
std::vector<RefusedCase> refusedCases()
{
    std::vector<RefusedCase> cases;
    const Bytes valid = constantWave(4, 100);
    auto with = [](auto change) {
        WaveSpec layout;
        layout.data = pcm16({1, 2, 3, 4});
        change(layout);
        return makeWave(layout);
    };
    cases.push_back({"empty file", {}});
    // The RIFF header takes 12 bytes (id, size and form type), so 11 is the longest prefix that is
    // still incomplete.
    cases.push_back({"cut inside the RIFF header", Bytes(valid.begin(), valid.begin() + 11)});
    // The RIFF header (12) and the chunk header (8) put the fmt fields at byte 20, so a file of 30
    // bytes holds ten of them.
    cases.push_back({"cut inside the fmt chunk", Bytes(valid.begin(), valid.begin() + 30)});
    Bytes notRiff = valid;
    notRiff[3] = 'X'; // "RIFX"
    cases.push_back({"first chunk is not RIFF", notRiff});
    Bytes notWave = valid;
    notWave[8] = 'A'; // "AAVE"
    cases.push_back({"form type is not WAVE", notWave});
    cases.push_back({"no fmt chunk", with([](WaveSpec& s) { s.withFmt = false; })});
    cases.push_back({"no data chunk", with([](WaveSpec& s) { s.withData = false; })});
    cases.push_back({"fmt chunk of 14 bytes", with([](WaveSpec& s) { s.fmtSize = 14; })});
    cases.push_back({"zero channels", with([](WaveSpec& s) { s.channels = 0; })});
    // The block size is raised to 3 x 2 = 6 bytes along with the channels, so the channel count is
    // what gets refused and not a mismatch between the two.
    cases.push_back({"three channels", with([](WaveSpec& s) { s.channels = 3; s.blockAlign = 6; })});
    cases.push_back({"zero sample rate", with([](WaveSpec& s) { s.rate = 0; })});
    cases.push_back({"absurd sample rate", with([](WaveSpec& s) { s.rate = 0xFFFFFFFF; })});
    cases.push_back({"24-bit samples", with([](WaveSpec& s) { s.bits = 24; })});
    cases.push_back({"12-bit samples", with([](WaveSpec& s) { s.bits = 12; s.blockAlign = 2; })});
    cases.push_back({"block size that does not match", with([](WaveSpec& s) { s.blockAlign = 3; })});
    cases.push_back({"zero block size", with([](WaveSpec& s) { s.blockAlign = 0; })});
    cases.push_back({"compressed (ADPCM) with extra bytes", with([](WaveSpec& s) {
                         s.formatTag = 2;
                         s.bits = 4;
                         s.fmtSize = 20; // cbSize 2 and two extra bytes
                     })});
    cases.push_back({"float samples", with([](WaveSpec& s) { s.formatTag = 3; s.bits = 32; s.fmtSize = 18; })});
    Bytes extraPastEnd = with([](WaveSpec& s) { s.formatTag = 2; s.fmtSize = 18; s.withData = false; });
    // The fmt fields start at byte 20 and cbSize follows the first 16 bytes of them, hence offsets
    // 36 and 37.
    extraPastEnd[36] = 0xFF; // cbSize 65535, the file ends right after it
    extraPastEnd[37] = 0xFF;
    cases.push_back({"compressed format whose extra bytes pass the end", extraPastEnd});
    cases.push_back({"a chunk before data claiming 4 GiB hides the data",
                     with([](WaveSpec& s) {
                         // The header is written by hand so that it can claim a size without
                         // content. The little-endian size is 0xFFFFFFF0: added in 32 bits, a
                         // header at offset p would lead to p + 8 - 16 = p - 8, so a walk that
                         // wraps would go backwards.
                         s.chunksBeforeData = {'b', 'i', 'g', ' ', 0xF0, 0xFF, 0xFF, 0xFF};
                     })});
    // A size of 4 covers just the form type. The chunks are present in the bytes but lie outside
    // the RIFF chunk, and the reader must respect that limit.
    cases.push_back({"RIFF size 4 hides every chunk", with([](WaveSpec& s) { s.riffClaim = 4; })});
    return cases;
}

TEST(WaveFileTest, RefusesWhatTheMixerCannotPlayAndNamesTheFile)
{
    for (const RefusedCase& c : refusedCases()) {
        SCOPED_TRACE(c.why);
        // Capture and reader are created anew for each case, so a name logged or a format kept
        // from one case cannot satisfy the checks of the next.
        LogCapture log;
        WaveFile wave;
        EXPECT_EQ(wave.openBytes(c.bytes, L"data\\Sounds\\bad.wav"), E_FAIL);
        EXPECT_FALSE(wave.isOpen());
        EXPECT_EQ(wave.getFormat(), nullptr);
        EXPECT_EQ(wave.getSize(), 0u);
        EXPECT_EQ(wave.makeClip(), nullptr);
        EXPECT_NE(log.text.find("data\\Sounds\\bad.wav"), std::string::npos) << log.text;
    }
}

// A data chunk that claims more than the file holds is cut to the bytes present (a cut
// download still plays what arrived), with a log line; the claimed size never sizes a buffer.
TEST(WaveFileTest, CutsDataThatClaimsMoreThanTheFileHolds)
{
    struct Case {
        const char* why;
        // The size written into the chunk header, or -1 for the true one. It is a signed 64-bit
        // value so that 0xFFFFFFFF and -1 stay distinct.
        std::int64_t dataClaim;
        std::int64_t riffClaim;
        Bytes data;
        unsigned expectedSize;
        // Whether the log must name the file. Cutting an overlong data chunk is reported; an
        // overlong RIFF size and a dropped half frame are accepted silently.
        bool logged;
    };
    const Case cases[] = {
        {"data claims a million bytes", 1000000, -1, pcm16({1, 2, 3, 4}), 8, true},
        {"data claims 4 GiB", 0xFFFFFFFF, -1, pcm16({1, 2, 3}), 6, true},
        {"RIFF claims 4 GiB", -1, 0xFFFFFFFF, pcm16({1, 2}), 4, false},
        {"a half frame at the end is dropped", -1, -1, Bytes{1, 0, 2}, 2, false},
        {"an empty data chunk", -1, -1, Bytes{}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        WaveSpec layout;
        layout.data = c.data;
        layout.dataClaim = c.dataClaim;
        layout.riffClaim = c.riffClaim;
        LogCapture log;
        WaveFile wave;
        ASSERT_EQ(wave.openBytes(makeWave(layout), L"cut.wav"), S_OK);
        EXPECT_EQ(wave.getSize(), c.expectedSize);
        // Compares two booleans, so an unwanted log line fails the case just as a missing one
        // does.
        EXPECT_EQ(log.text.find("cut.wav") != std::string::npos, c.logged) << log.text;

        // Larger than the data of every case, so the count returned shows that reading stops at
        // the cut size and not at the end of the buffer.
        std::vector<std::uint8_t> buffer(64);
        unsigned got = 0;
        ASSERT_EQ(wave.read(buffer.data(), unsigned(buffer.size()), &got), S_OK);
        EXPECT_EQ(got, c.expectedSize);
    }
}
