// The mixer's arithmetic, checked by mixing directly without a device (volume law, overlap,
// looping, stop and pause, resampling, streams), and the audio device's fall-back to SDL's
// dummy driver when no real output opens.

#include "platform/AudioDevice.h"

#include "tests/engine/devices/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using Platform::AudioClip;
using Platform::AudioDevice;
using Platform::Mixer;
using SoundTestSupport::ScopedEnv;

namespace {

// Samples are interleaved, so a stereo clip has half as many frames as samples. The default rate
// of 48000 plays one source frame per output frame on a default mixer, which lets the tests list
// expected samples directly.
std::shared_ptr<AudioClip> clipOf(std::vector<float> samples, unsigned channels = 1,
                                  unsigned rate = 48000)
{
    auto clip = std::make_shared<AudioClip>();
    clip->channels = channels;
    clip->sampleRate = rate;
    clip->samples = std::move(samples);
    return clip;
}

// Mixes `frames` frames and returns the left channel (the right one is checked apart).
std::vector<float> mixLeft(Mixer& mixer, std::size_t frames)
{
    // The output is interleaved stereo, two floats per frame. The 99 filled in beforehand shows up
    // if the mixer leaves a sample unwritten or adds to what is there, so silence has to be
    // written as zeros.
    std::vector<float> out(frames * 2, 99.0f);
    // Mixing moves every playing voice forward, so successive calls in a test continue where the
    // last one stopped.
    mixer.mixInto(out.data(), frames);
    std::vector<float> left(frames);
    for (std::size_t i = 0; i < frames; ++i)
        left[i] = out[2 * i];
    return left;
}

void expectNear(const std::vector<float>& got, const std::vector<float>& expected, float tolerance = 1e-6f)
{
    // A failed ASSERT leaves this helper but not the calling test; it keeps the loop from reading
    // past the shorter vector.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], tolerance) << "frame " << i;
}

} // namespace

// [SECTION] Volume and mixing

TEST(MixerTest, VolumeFollowsHundredthsOfADecibel)
{
    // The sound master 0.5 reaches the voice as -998 hundredths of a decibel.
    Mixer mixer;
    // The 16 frames outlast the 4 + 5 frames mixed in this test, so the voice does not end before
    // the last case.
    Mixer::VoiceId voice = mixer.createVoice(clipOf(std::vector<float>(16, 0.5f)));
    ASSERT_NE(voice, Mixer::NO_VOICE);
    mixer.setVolume(voice, -998);
    mixer.play(voice, false);
    // Hundredths of a decibel become an amplitude factor by 10^(v / 2000): -998 gives about 0.317,
    // and half of that is 0.1585.
    const float expected = 0.5f * float(std::pow(10.0, -998 / 2000.0)); // 0.1585
    expectNear(mixLeft(mixer, 4), std::vector<float>(4, expected));

    struct Case {
        long volume;
        long stored;
        float gain;
    };
    // -2000 is -20 dB, a factor of 0.1. By the formula -10000 would still give 0.00001, which the
    // tolerance of 1e-6 refuses: the lowest volume has to be true silence. Values outside the
    // range are stored as the nearest limit.
    const Case cases[] = {
        {0, 0, 1.0f},          {-2000, -2000, 0.1f}, {-10000, -10000, 0.0f},
        {-20000, -10000, 0.0f}, {500, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        // The voice is already playing, so this also shows that a new volume holds from the next
        // mix on.
        mixer.setVolume(voice, c.volume);
        EXPECT_EQ(mixer.getVolume(voice), c.stored) << "clamped to [-10000, 0]";
        EXPECT_NEAR(Mixer::gainOf(c.stored), c.gain, 1e-6f);
        expectNear(mixLeft(mixer, 1), {0.5f * c.gain});
    }
}

TEST(MixerTest, OverlappingVoicesAddUpAndClampAtFullScale)
{
    Mixer mixer;
    // Both voices play the same clip object, each with a position of its own.
    auto clip = clipOf({0.25f, 0.25f, 0.25f, 0.25f});
    Mixer::VoiceId a = mixer.createVoice(clip);
    Mixer::VoiceId b = mixer.createVoice(clip);
    mixer.play(a, false);
    mixer.play(b, false);
    expectNear(mixLeft(mixer, 2), {0.5f, 0.5f});
    EXPECT_EQ(mixer.playingCount(), 2u);

    // Four voices of 0.9 and the two of 0.25 that still have frames left add up to 4.1, which has
    // to come out as 1.0 and not beyond full scale.
    for (int i = 0; i < 4; ++i)
        mixer.play(mixer.createVoice(clipOf(std::vector<float>(4, 0.9f))), false);
    std::vector<float> out(4);
    mixer.mixInto(out.data(), 2);
    expectNear(out, {1.0f, 1.0f, 1.0f, 1.0f});
}

TEST(MixerTest, MonoGoesToBothSidesAndStereoKeepsItsSides)
{
    Mixer mixer;
    mixer.play(mixer.createVoice(clipOf({0.25f, -0.25f})), false);
    mixer.play(mixer.createVoice(clipOf({0.5f, -0.125f, 0.5f, -0.125f}, 2)), false);
    std::vector<float> out(4);
    mixer.mixInto(out.data(), 2);
    // In frame 0 the mono 0.25 is added to 0.5 on the left and to -0.125 on the right, giving 0.75
    // and 0.125. In frame 1 the mono -0.25 gives 0.25 and -0.375.
    expectNear(out, {0.75f, 0.125f, 0.25f, -0.375f});
}

// [SECTION] Looping, ending, stop and pause

TEST(MixerTest, LoopingWrapsAndOneShotsEnd)
{
    Mixer mixer;
    auto clip = clipOf({0.1f, 0.2f, 0.3f});
    Mixer::VoiceId looping = mixer.createVoice(clip);
    mixer.play(looping, true);
    expectNear(mixLeft(mixer, 7), {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f});
    EXPECT_TRUE(mixer.isPlaying(looping));
    // Seven frames of a three-frame loop are two full rounds and one frame, so the position is 1,
    // counted within the clip.
    EXPECT_EQ(mixer.getPosition(looping), 1u);
    mixer.destroyVoice(looping);

    Mixer::VoiceId once = mixer.createVoice(clip);
    mixer.play(once, false);
    // Once the clip runs out within a buffer the remaining frames are silent, and the voice stops
    // by itself.
    expectNear(mixLeft(mixer, 5), {0.1f, 0.2f, 0.3f, 0.0f, 0.0f});
    EXPECT_FALSE(mixer.isPlaying(once));
    EXPECT_TRUE(mixer.hasEnded(once));

    mixer.play(once, false); // an ended clip starts over
    EXPECT_FALSE(mixer.hasEnded(once));
    expectNear(mixLeft(mixer, 3), {0.1f, 0.2f, 0.3f});
    EXPECT_FALSE(mixer.isPlaying(once)) << "ending exactly with the buffer stops at once";
}

TEST(MixerTest, StopRewindsAndPauseKeepsThePosition)
{
    Mixer mixer;
    Mixer::VoiceId voice = mixer.createVoice(clipOf({0.1f, 0.2f, 0.3f, 0.4f}));
    mixer.play(voice, false);
    // The mixed frames are thrown away; the call is there to move the voice to frame 2.
    mixLeft(mixer, 2);
    mixer.pause(voice);
    EXPECT_FALSE(mixer.isPlaying(voice));
    // A paused voice is neither playing nor ended, which lets a caller tell a pause from a sound
    // that ran out.
    EXPECT_FALSE(mixer.hasEnded(voice));
    expectNear(mixLeft(mixer, 2), {0.0f, 0.0f}); // paused voices are silent
    EXPECT_EQ(mixer.getPosition(voice), 2u);
    mixer.play(voice, false);
    expectNear(mixLeft(mixer, 1), {0.3f}); // resumes where it paused

    mixer.stop(voice);
    EXPECT_FALSE(mixer.isPlaying(voice));
    EXPECT_EQ(mixer.getPosition(voice), 0u);
    expectNear(mixLeft(mixer, 1), {0.0f});
    // A position set on a stopped voice is where play begins: frame 3 gives 0.4, then the clip is
    // over.
    mixer.setPosition(voice, 3);
    mixer.play(voice, false);
    expectNear(mixLeft(mixer, 2), {0.4f, 0.0f});
    mixer.setPosition(voice, 1000);
    EXPECT_EQ(mixer.getPosition(voice), 4u) << "clamped to the clip's length";
}

TEST(MixerTest, StaleAndInvalidVoicesAreIgnored)
{
    Mixer mixer;
    // Input that cannot be played is refused at creation: no clip, no samples, three channels, a
    // rate of 0, no callback, or a stream without channels.
    EXPECT_EQ(mixer.createVoice(nullptr), Mixer::NO_VOICE);
    EXPECT_EQ(mixer.createVoice(clipOf({})), Mixer::NO_VOICE);
    EXPECT_EQ(mixer.createVoice(clipOf({0.1f}, 3)), Mixer::NO_VOICE);
    EXPECT_EQ(mixer.createVoice(clipOf({0.1f}, 1, 0)), Mixer::NO_VOICE);
    EXPECT_EQ(mixer.createStreamVoice(nullptr, 1, 48000), Mixer::NO_VOICE);
    EXPECT_EQ(mixer.createStreamVoice([](float*, unsigned) { return 0u; }, 0, 48000), Mixer::NO_VOICE);

    Mixer::VoiceId voice = mixer.createVoice(clipOf({0.5f}));
    mixer.destroyVoice(voice);
    // Calls with the id of a destroyed voice do nothing, so an owner may hold on to an old id.
    mixer.play(voice, true);
    mixer.setVolume(voice, 0);
    EXPECT_FALSE(mixer.isPlaying(voice));
    EXPECT_EQ(mixer.voiceCount(), 0u);
    // A new voice gets a new id; with a reused one, a caller's old id would control somebody
    // else's sound.
    Mixer::VoiceId next = mixer.createVoice(clipOf({0.5f}));
    EXPECT_NE(next, voice) << "ids are not reused";
}

// [SECTION] Resampling

TEST(MixerTest, ResamplesLinearlyToTheOutputRate)
{
    Mixer mixer(48000);
    // Half the output rate: every second frame lies half-way between two source frames.
    Mixer::VoiceId up = mixer.createVoice(clipOf({0.0f, 0.2f, 0.4f, 0.6f}, 1, 24000));
    mixer.play(up, false);
    // The step is 24000 / 48000 = 0.5 source frames, so 4 frames last 8. Output frame 7 lies at
    // 3.5, where no next frame exists to blend with, and holds the last value 0.6. Frame 8 is
    // silent.
    expectNear(mixLeft(mixer, 9), {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.6f, 0.0f});
    mixer.destroyVoice(up);

    // Twice the output rate: every second source frame.
    Mixer::VoiceId down = mixer.createVoice(clipOf({0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, 1, 96000));
    mixer.play(down, false);
    expectNear(mixLeft(mixer, 4), {0.0f, 0.2f, 0.4f, 0.0f});
    mixer.destroyVoice(down);

    // One second at 44.1 kHz lasts one second at 48 kHz, to a frame.
    Mixer::VoiceId second = mixer.createVoice(clipOf(std::vector<float>(44100, 0.5f), 1, 44100));
    mixer.play(second, false);
    // Ten frames more than the expected 48000 are mixed, so a clip that lasts too long is noticed
    // as well. The constant 0.5 makes every sounding frame non-zero and easy to count.
    std::vector<float> out = mixLeft(mixer, 48010);
    std::size_t sounding = 0;
    for (float v : out)
        sounding += v != 0.0f ? 1 : 0;
    EXPECT_NEAR(double(sounding), 48000.0, 1.0);
}

// [SECTION] Streams

TEST(MixerTest, StreamVoicesPullFramesUntilTheStreamEnds)
{
    Mixer mixer(48000);
    // A stereo stream of 3000 frames (more than one pull), left = n / 10000, right = -left.
    unsigned produced = 0;
    unsigned calls = 0;
    const unsigned total = 3000;
    // The callback uses the local counters by reference, so they have to live as long as the voice
    // is mixed. It returns how many frames it wrote, and a count below the one asked for marks the
    // end of the stream.
    Mixer::VoiceId stream = mixer.createStreamVoice(
        [&](float* out, unsigned frames) {
            ++calls;
            unsigned n = 0;
            for (; n < frames && produced < total; ++n, ++produced) {
                out[2 * n] = float(produced) / 10000.0f;
                out[2 * n + 1] = -float(produced) / 10000.0f;
            }
            return n;
        },
        2, 48000);
    ASSERT_NE(stream, Mixer::NO_VOICE);
    mixer.setVolume(stream, -2000); // gain 0.1
    std::vector<float> silence(20);
    mixer.mixInto(silence.data(), 10);
    EXPECT_EQ(calls, 0u) << "a stopped stream is not pulled";
    mixer.play(stream, false);

    // The buffer asks for 100 frames more than the stream has, so its end falls inside one mix and
    // the rest must be silent.
    std::vector<float> out(2 * 3100);
    mixer.mixInto(out.data(), 3100);
    // 1023 and 1024 are neighbours around a round buffer size, and 2999 is the last frame of the
    // stream: places where a lost or doubled frame between two pulls would show.
    for (unsigned i : {0u, 1u, 1023u, 1024u, 2500u, 2999u}) {
        EXPECT_NEAR(out[2 * i], float(i) / 10000.0f * 0.1f, 1e-6f) << "frame " << i;
        EXPECT_NEAR(out[2 * i + 1], -float(i) / 10000.0f * 0.1f, 1e-6f) << "frame " << i;
    }
    EXPECT_EQ(out[2 * 3000], 0.0f);
    EXPECT_FALSE(mixer.isPlaying(stream));
    EXPECT_TRUE(mixer.hasEnded(stream)) << "the music player reads this as finished";

    const unsigned before = calls;
    mixer.destroyVoice(stream);
    mixer.mixInto(out.data(), 100);
    // After destroyVoice the owner may free whatever the callback uses, so one late call would
    // reach dead data.
    EXPECT_EQ(calls, before) << "a destroyed stream is never called again";
}

TEST(MixerTest, StreamsAreResampledAndRestartAfterStop)
{
    Mixer mixer(48000);
    unsigned next = 0;
    Mixer::VoiceId stream = mixer.createStreamVoice(
        [&](float* out, unsigned frames) {
            for (unsigned n = 0; n < frames; ++n)
                out[n] = float(next++ % 8) / 10.0f; // 0, 0.1, ... 0.7, 0, ...
            return frames;
        },
        1, 24000);
    mixer.play(stream, false);
    expectNear(mixLeft(mixer, 6), {0.0f, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f});

    // A rewind: stop, put the source back to its start, play.
    mixer.stop(stream);
    // The mixer cannot rewind the source, so its owner does it between stop and play. Stop in turn
    // must drop frames pulled ahead and the fraction of the position, or the second start would
    // not begin with 0.0, 0.05, 0.1.
    next = 0;
    mixer.play(stream, false);
    expectNear(mixLeft(mixer, 3), {0.0f, 0.05f, 0.1f});
}

// [SECTION] The device

TEST(AudioDeviceTest, FallsBackToTheDummyDriverWhenNoOutputOpens)
{
    // SDL reads this variable when its audio part starts, so it has to be set before open.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    // The device is one object shared by all tests, so each test closes it again before it ends.
    AudioDevice& device = AudioDevice::getInstance();
    ASSERT_TRUE(device.open());
    EXPECT_TRUE(device.isOpen());
    EXPECT_TRUE(device.isSilentFallback());
    EXPECT_EQ(device.getDriverName(), "dummy");
    // Open succeeds on the dummy driver, yet the reason why the real output failed stays readable.
    EXPECT_FALSE(device.getOpenError().empty());
    EXPECT_GT(device.getSampleRate(), 0u);
    EXPECT_TRUE(device.open()) << "a second open keeps the device";

    // The voices keep working on the silent device.
    Mixer::VoiceId voice = device.getMixer().createVoice(clipOf(std::vector<float>(48000, 0.5f)));
    device.getMixer().play(voice, false);
    EXPECT_TRUE(device.getMixer().isPlaying(voice));
    device.getMixer().destroyVoice(voice);

    device.close();
    EXPECT_FALSE(device.isOpen());
    EXPECT_FALSE(device.isSilentFallback());
}

TEST(AudioDeviceTest, OpensTheDriverAskedFor)
{
    // SDL's disk driver writes the sound to a file instead of a sound card, so the test needs no
    // hardware. The process id in the name keeps parallel runs from sharing the file.
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("quindle-audiodevice-" + std::to_string(::getpid()) + ".raw"))
                                 .string();
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv output("SDL_DISKAUDIOFILE", file.c_str());
    ScopedEnv delay("SDL_DISKAUDIODELAY", "1");
    AudioDevice& device = AudioDevice::getInstance();
    ASSERT_TRUE(device.open());
    EXPECT_FALSE(device.isSilentFallback());
    EXPECT_EQ(device.getDriverName(), "disk");
    EXPECT_TRUE(device.getOpenError().empty());
    device.close();
    // The file is removed after close, when the driver has finished with it.
    std::filesystem::remove(file);
}
