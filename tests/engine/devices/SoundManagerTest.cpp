// The sound manager: the sound list, variants, the voice limit per sample, the volume law,
// muting while the engine is inactive, the update that ends and drops sounds, the settings
// node, and one run through SDL's disk driver that checks what reaches the output.
//
// Each test works in a fresh temporary folder holding "data\Sounds\..." and opens the audio
// output on SDL's dummy driver (the disk driver for the end-to-end test). The dummy driver
// mixes in real time, so the sounds that must keep playing are long, and a test that needs a
// sound to end advances the mixer itself.

#include "engine/devices/SoundManager.h"

#include "engine/core/CRandom.h"
#include "engine/core/GOBFile.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "platform/AudioDevice.h"
#include "tests/engine/devices/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace Lanthorn;
using namespace SoundTestSupport;
namespace fs = std::filesystem;

namespace {

// Counts the emissions of a sound's signals.
class SignalCounter : public has_slots {
public:
    // Each lambda captures `this`, so the counter has to stay in place while the sound can still
    // signal. Tests declare counters before the sound handles, and locals are destroyed in reverse
    // order, so the handles go first.
    void watch(PlayingSound& sound)
    {
        sound.ended.connect(this, std::function<void()>([this] { ++ended; }));
        sound.removed.connect(this, std::function<void()>([this] { ++removed; }));
    }
    // Kept apart because the two signals differ: a sound that runs out raises both, while one
    // dropped through setFinished() raises `removed` alone.
    int ended = 0;
    int removed = 0;
};

// Six of the nine elements are usable sounds: LONG, SHORT, KLICK twice, BROKEN and MISSING. One
// lacks FILENAME, one lacks NAME, and one is MUSIC. The size check in the loading test depends on
// that count, so a new SOUND line changes it.
const char* const SOUND_LIST =
    "<SOUNDS>\n"
    "\t<SOUND NAME=\"LONG\" FILENAME=\"data\\Sounds\\long.wav\"/>\n"
    "\t<SOUND NAME=\"SHORT\" FILENAME=\"data\\Sounds\\short.wav\"/>\n"
    "\t<SOUND NAME=\"KLICK\" FILENAME=\"data\\Sounds\\klick1.wav\"/>\n"
    "\t<SOUND NAME=\"KLICK\" FILENAME=\"data\\Sounds\\klick2.wav\"/>\n"
    "\t<SOUND NAME=\"BROKEN\" FILENAME=\"data\\Sounds\\broken.wav\"/>\n"
    "\t<SOUND NAME=\"MISSING\" FILENAME=\"data\\Sounds\\missing.wav\"/>\n"
    "\t<SOUND NAME=\"NOFILE\"/>\n"
    "\t<SOUND FILENAME=\"data\\Sounds\\long.wav\"/>\n"
    "\t<MUSIC NAME=\"MENU\" FILENAME=\"data\\Music\\menu.ogg\"/>\n"
    "</SOUNDS>\n";

// SetUp writes the files but leaves the manager uninitialised, so a test can change `params` or a
// file first and then call initAndLoad(). The manager and the engine are process-wide singletons,
// so whatever a test changes in them has to be undone in TearDown.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = fs::current_path();
        // The process id and the test name keep test processes that run side by side out of each
        // other's folders.
        m_folder = fs::temp_directory_path() /
                   ("quindle-soundmanager-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        const fs::path sounds = m_folder / "data" / "Sounds";
        // 16000 frames at 8000 per second last 2 s; the value 8192 is a quarter of full scale
        // (8192 / 32768).
        writeFile(sounds / "long.wav", constantWave(16000, 8192));   // 2 s at 8 kHz
        // 80 / 8000 s is 10 ms, and 16384 / 32768 is 0.5, the level the disk driver test computes
        // with.
        writeFile(sounds / "short.wav", constantWave(80, 16384));    // 10 ms
        writeFile(sounds / "klick1.wav", constantWave(16000, 1000));
        writeFile(sounds / "klick2.wav", constantWave(16000, 2000));
        // The file stops two bytes into the four-byte RIFF size, so not even its header is
        // complete.
        writeFile(sounds / "broken.wav", Bytes{'R', 'I', 'F', 'F', 0, 0});
        // The temporary stream closes at the end of the statement, so the list is on disk before
        // anything reads it. The folder exists because writeFile() has created it.
        std::ofstream(sounds / "sounds.snd") << SOUND_LIST;
        // The list names its files by relative path, so they resolve against this folder.
        fs::current_path(m_folder);
        GOBManager::getInstance()->reset();
        manager = SoundManager::getInstance();
    }

    void TearDown() override
    {
        // Comes first: the manager was given the address of `params`, which dies with the fixture
        // after this method returns.
        manager->shutdown();
        // A test may leave the engine inactive, which would mute the sounds of the tests that
        // follow.
        LanthornEngine::getInstance()->onActivate(true);
        GOBManager::getInstance()->reset();
        // The process leaves the folder before it is deleted; otherwise its working directory
        // would vanish under it.
        fs::current_path(m_previous);
        fs::remove_all(m_folder);
    }

    // Initialises the manager on the dummy driver and loads the sound list.
    void initAndLoad()
    {
        // The variable needs to be set just while init() opens the device; the old value is back
        // when this helper returns.
        ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
        // The manager works on this very object: a volume that a test later writes to `params`
        // counts for the next play, and setSoundVolume() writes back into it.
        ASSERT_TRUE(manager->init(&params));
        XMLNode root;
        ASSERT_TRUE(readXML(root, L"data\\Sounds\\sounds.snd", 0));
        manager->loadSounds(root);
    }

    // Runs the mixer ahead by `seconds` of output, as the audio thread would.
    void advanceMixer(double seconds)
    {
        // The output is interleaved stereo, two floats a frame: 0.5 s at a rate of 48000 would be
        // 24000 frames and 48000 floats. The mixed data is thrown away; what counts is that the
        // voices move on. The driver's own thread mixes as well, so a voice may advance further
        // than asked, and tests can rely just on the minimum.
        Platform::Mixer& mixer = Platform::AudioDevice::getInstance().getMixer();
        const std::size_t frames = std::size_t(seconds * mixer.getOutputRate());
        std::vector<float> out(frames * 2);
        mixer.mixInto(out.data(), frames);
    }

    SoundInitParams params;
    SoundManager* manager = nullptr;
    fs::path m_folder;
    fs::path m_previous;
};

} // namespace

// [SECTION] Loading and choosing

TEST_F(SoundManagerTest, LoadsEverySoundOfTheListInFileOrder)
{
    // Starts before the loading, since the lines about the bad files are written during it.
    LogCapture log;
    initAndLoad();
    ASSERT_EQ(manager->getAllSamples().size(), 6u) << "elements without NAME or FILENAME are skipped";
    const auto* klick = manager->getSamples(L"KLICK");
    ASSERT_NE(klick, nullptr);
    ASSERT_EQ(klick->size(), 2u);
    EXPECT_EQ((*klick)[0]->getFileName(), L"data\\Sounds\\klick1.wav");
    EXPECT_EQ((*klick)[1]->getFileName(), L"data\\Sounds\\klick2.wav");
    EXPECT_EQ(manager->getSamples(L"MENU"), nullptr) << "music is the music manager's";
    EXPECT_EQ(manager->getSamples(L"klick"), nullptr) << "names are case-sensitive";

    EXPECT_TRUE(manager->getSamples(L"LONG")->front()->isLoaded());
    // 20 is the default voice limit per sample, as the settings test confirms. It is a limit and
    // not a number of voices already made.
    EXPECT_EQ(manager->getSamples(L"LONG")->front()->getBufferCount(), 20u);
    // Files that fail to load leave samples under their names that never play.
    for (const wchar_t* name : {L"BROKEN", L"MISSING"}) {
        ASSERT_NE(manager->getSamples(name), nullptr);
        // The name is known but its sample is unusable, which differs from UNKNOWN below, where
        // there is no sample at all. play() answers null in both cases.
        EXPECT_FALSE(manager->getSamples(name)->front()->isLoaded());
        EXPECT_EQ(manager->play(name), nullptr);
    }
    EXPECT_NE(log.text.find("broken.wav"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("missing.wav"), std::string::npos) << log.text;
    EXPECT_EQ(manager->play(L"UNKNOWN"), nullptr);
}

TEST_F(SoundManagerTest, NothingLoadsOrPlaysBeforeInit)
{
    XMLNode root;
    ASSERT_TRUE(readXML(root, L"data\\Sounds\\sounds.snd", 0));
    // Reading the XML works without the manager, so the empty list that follows comes from
    // loadSounds() itself ignoring the call before init.
    manager->loadSounds(root);
    EXPECT_TRUE(manager->getAllSamples().empty());
    EXPECT_EQ(manager->play(L"LONG"), nullptr);
    // A refused init must leave the manager as it was: the initAndLoad() below still has to
    // succeed.
    EXPECT_FALSE(manager->init(nullptr));

    initAndLoad();
    EXPECT_FALSE(manager->init(&params)) << "a second init changes nothing";
    EXPECT_TRUE(manager->isInitialised());
}

TEST_F(SoundManagerTest, VariantsAreChosenWithTheCLibraryGenerator)
{
    initAndLoad();
    const auto& klick = *manager->getSamples(L"KLICK");
    // Draws the expected picks first: one crtRand() a play, modulo the number of variants.
    crtSrand(4711);
    std::vector<int> expected;
    for (int i = 0; i < 12; ++i)
        expected.push_back(crtRand() % 2);

    // The same seed replays the same sequence, so nothing between here and the last play may draw
    // from the generator, or the picks shift.
    crtSrand(4711);
    std::vector<std::shared_ptr<PlayingSound>> held;
    for (int i = 0; i < 12; ++i) {
        auto sound = manager->play(L"KLICK");
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->getSample(), klick[std::size_t(expected[std::size_t(i)])]) << "play " << i;
        // The handles keep their voices busy. Twelve plays stay below the limit of 20 even if one
        // variant got them all.
        held.push_back(sound);
    }
    // A single sample draws nothing from the generator.
    const unsigned state = crtGetState();
    manager->play(L"LONG");
    EXPECT_EQ(crtGetState(), state);
}

TEST_F(SoundManagerTest, OnlyTheChosenVariantIsTried)
{
    // Set before the list is loaded, because each sample takes its voice limit at that point. With
    // one voice a variant, a single held sound makes it busy.
    params.maxSoundBuffersPerSample = 1;
    initAndLoad();
    const auto& klick = *manager->getSamples(L"KLICK");
    // A seed whose first two draws pick the same variant.
    unsigned seed = 1;
    // Tries seeds until two draws in a row have the same parity. The draws use up the sequence, so
    // the seed found is set again below before the real plays.
    for (;; ++seed) {
        crtSrand(seed);
        const int a = crtRand() % 2;
        if (crtRand() % 2 == a)
            break;
    }
    crtSrand(seed);
    // The handle must stay alive through the next play, or the variant's voice could be free
    // again.
    auto first = manager->play(L"KLICK");
    ASSERT_NE(first, nullptr);
    SoundSample* other = first->getSample() == klick[0] ? klick[1] : klick[0];
    EXPECT_EQ(manager->play(L"KLICK"), nullptr) << "the picked variant is busy";
    EXPECT_TRUE(other->hasFreeBuffer()) << "although the other one was free";
}

// [SECTION] Decoding on first play

TEST_F(SoundManagerTest, ASoundIsDecodedOnItsFirstPlayAndKeptForTheNext)
{
    // A varied waveform, so that a wrong offset or conversion shows.
    std::vector<std::int16_t> wave;
    // Steps through the 16-bit range and wraps: i = 0 gives -32768, i = 1 gives -24849, and i = 9
    // gives 71271 % 65536 - 32768 = -27033. Neighbouring samples differ, so swapped channels or a
    // shift by one sample cannot pass. The largest product, 3999 * 7919, still fits an int.
    for (int i = 0; i < 4000; ++i)
        wave.push_back(std::int16_t((i * 7919) % 65536 - 32768));
    WaveSpec layout;
    // The 4000 values become 2000 stereo frames.
    layout.channels = 2;
    layout.data = pcm16(wave);
    writeFile(m_folder / "data" / "Sounds" / "long.wav", makeWave(layout));
    initAndLoad();
    Platform::Mixer& mixer = Platform::AudioDevice::getInstance().getMixer();
    // The pointer belongs to the manager's list and is used before TearDown shuts the manager
    // down.
    SoundSample* sample = manager->getSamples(L"LONG")->front();
    EXPECT_TRUE(sample->isLoaded());
    EXPECT_FALSE(sample->isDecoded()) << "loading only checks the file";
    EXPECT_EQ(manager->getDecodedBytes(), 0u);
    EXPECT_EQ(mixer.voiceCount(), 0u) << "no voice before a play";

    auto first = manager->play(L"LONG");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(sample->isDecoded());
    const std::shared_ptr<const Platform::AudioClip> clip = sample->getClip();
    const Bytes data = pcm16(wave);
    // An independent decode of the same bytes serves as the reference, so the comparison covers
    // reading the file and finding its data chunk as well as the conversion.
    const auto expected = Platform::AudioClip::fromPcm(data.data(), data.size(), 2, 8000, 16);
    EXPECT_EQ(clip->channels, 2u);
    EXPECT_EQ(clip->sampleRate, 8000u);
    EXPECT_EQ(clip->samples, expected->samples) << "the samples of the file, as a decode gives them";
    // Decoded sounds are counted as floats: 4000 samples of 4 bytes make 16000 bytes, twice the
    // size of the 16-bit data.
    EXPECT_EQ(manager->getDecodedBytes(), expected->samples.size() * sizeof(float));
    EXPECT_EQ(mixer.voiceCount(), 1u) << "one voice, made for this play";
    EXPECT_FALSE(manager->getSamples(L"SHORT")->front()->isDecoded()) << "other sounds stay as they were";

    auto second = manager->play(L"LONG");
    ASSERT_NE(second, nullptr);
    // Compares the pointers, not the contents: a second decode with equal samples would fail here.
    EXPECT_EQ(sample->getClip(), clip) << "a later play reuses the decoded samples";
    EXPECT_EQ(mixer.voiceCount(), 2u);
    first.reset();
    // A voice comes free in three steps: the sound is marked finished, update() drops it from the
    // manager's list, and the last handle goes. Leave one out and the next play would need a third
    // voice.
    second->setFinished();
    manager->update();
    second.reset();
    EXPECT_NE(manager->play(L"LONG"), nullptr) << "a freed voice plays again";
    EXPECT_EQ(mixer.voiceCount(), 2u) << "and is reused, not made anew";
}

TEST_F(SoundManagerTest, DecodedSoundsBeyondTheBudgetAreFreedOldestFirstExceptThoseHeld)
{
    // Three sounds of 900 KB decoded each: two fit the 2 MiB budget, a third does not.
    const std::size_t frames = 900 * 1024 / sizeof(float);
    const fs::path sounds = m_folder / "data" / "Sounds";
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
        writeFile(sounds / name, constantWave(frames, 1000));
    std::ofstream(sounds / "big.snd") << "<SOUNDS><SOUND NAME=\"A\" FILENAME=\"data\\Sounds\\a.wav\"/>"
                                         "<SOUND NAME=\"B\" FILENAME=\"data\\Sounds\\b.wav\"/>"
                                         "<SOUND NAME=\"C\" FILENAME=\"data\\Sounds\\c.wav\"/></SOUNDS>";
    // Does by hand what initAndLoad() does, because this test reads its own list.
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    ASSERT_TRUE(manager->init(&params));
    XMLNode root;
    ASSERT_TRUE(readXML(root, L"data\\Sounds\\big.snd", 0));
    manager->loadSounds(root);
    SoundSample* a = manager->getSamples(L"A")->front();
    SoundSample* b = manager->getSamples(L"B")->front();
    SoundSample* c = manager->getSamples(L"C")->front();

    // Drops a sound and its handle, so that its voice is free again.
    auto drop = [this](std::shared_ptr<PlayingSound>& sound) {
        // The order matters: update() removes what is already marked, and the handle would hold
        // the voice even after that.
        sound->setFinished();
        manager->update();
        sound.reset();
    };
    // A is the oldest, so freeing by age alone would pick it first. Its live handle is what must
    // shift the choice to B.
    auto heldA = manager->play(L"A"); // played first, but still held
    auto playedB = manager->play(L"B");
    ASSERT_TRUE(heldA && playedB);
    drop(playedB);
    // The third decode exceeds the budget. Freeing B is enough to get back to two sounds, A and C.
    auto playedC = manager->play(L"C");
    ASSERT_NE(playedC, nullptr);
    EXPECT_TRUE(a->isDecoded()) << "a sound holds its voice: its samples stay";
    EXPECT_FALSE(b->isDecoded()) << "the oldest one nothing holds is freed";
    EXPECT_TRUE(c->isDecoded()) << "the one just played stays";
    EXPECT_LE(manager->getDecodedBytes(), SoundManager::DECODED_SOUND_BUDGET);

    // With A released and C still held by `playedC`, decoding B again leaves A as the one sound
    // that can go.
    drop(heldA);
    auto again = manager->play(L"B");
    ASSERT_NE(again, nullptr) << "a freed sound decodes again when played";
    EXPECT_TRUE(b->isDecoded());
    EXPECT_FALSE(a->isDecoded()) << "now the oldest one nothing holds";
}

TEST_F(SoundManagerTest, AFileThatNoLongerDecodesAtItsFirstPlayIsToldOnceAndStaysSilent)
{
    initAndLoad();
    // Replaced after the load check has passed, so the damage first shows when play() decodes the
    // file.
    writeFile(m_folder / "data" / "Sounds" / "long.wav", Bytes{'R', 'I', 'F', 'F', 0, 0});
    // Starts after loading so that the text holds just what the plays report.
    LogCapture log;
    EXPECT_EQ(manager->play(L"LONG"), nullptr);
    // The failure marks the sample as not loaded, and the second play returns null without another
    // log line.
    EXPECT_FALSE(manager->getSamples(L"LONG")->front()->isLoaded());
    const std::size_t told = log.text.find("long.wav");
    ASSERT_NE(told, std::string::npos) << log.text;
    EXPECT_EQ(manager->play(L"LONG"), nullptr);
    // Searching from one past the first hit finds a second mention, if there is one.
    EXPECT_EQ(log.text.find("long.wav", told + 1), std::string::npos) << "told once: " << log.text;
}

// [SECTION] The voice limit

TEST_F(SoundManagerTest, OverlappingPlaysStopAtTheVoiceLimit)
{
    initAndLoad();
    std::vector<std::shared_ptr<PlayingSound>> sounds;
    // Twenty is the default limit. Every handle is kept, so no voice comes free during the loop,
    // whatever the mixer does meanwhile.
    for (int i = 0; i < 20; ++i) {
        auto sound = manager->play(L"LONG");
        ASSERT_NE(sound, nullptr) << "play " << i;
        sound->play(1.0, false);
        sounds.push_back(sound);
    }
    EXPECT_EQ(manager->play(L"LONG"), nullptr) << "the 21st overlapping play";

    // Ends one sound in two stages: update() shortens the list to 19, yet the voice stays taken
    // until the handle is reset as well.
    sounds[0]->setFinished();
    manager->update();
    EXPECT_EQ(manager->getPlaying().size(), 19u);
    EXPECT_EQ(manager->play(L"LONG"), nullptr) << "its voice is held while the handle lives";
    sounds[0].reset();
    EXPECT_NE(manager->play(L"LONG"), nullptr) << "the voice is free again";
}

TEST_F(SoundManagerTest, AHugeVoiceCountFromTheSettingsIsCapped)
{
    params.maxSoundBuffersPerSample = 4294967295u; // "-1" in the settings file
    LogCapture log;
    initAndLoad();
    // Asks for the limit without playing, so no voices are made for this check.
    EXPECT_EQ(manager->getSamples(L"SHORT")->front()->getBufferCount(),
              SoundManager::MAX_BUFFERS_PER_SAMPLE);
    EXPECT_NE(log.text.find("MAX_SOUND_BUFFERS_PER_SAMPLE"), std::string::npos) << log.text;
}

// [SECTION] Volume

TEST_F(SoundManagerTest, TheVolumeLawSetsTheVoice)
{
    // `expected` is in hundredths of a decibel: 0 is full volume and -10000 is silence.
    struct Case {
        double master;
        double volume;
        long expected;
    };
    // Master and sound volume count by their product: 0.5 x 0.5 gives the same -1995 as 0.25 x
    // 1.0. Each halving costs about 10 dB. A product above 1, as in 1.0 x 2.0, stays at 0 and does
    // not amplify.
    const Case cases[] = {
        {1.0, 1.0, 0},     {0.5, 1.0, -998},  {0.25, 1.0, -1995}, {0.1, 1.0, -3309},
        {0.0, 1.0, -10000}, {1.0, 0.5, -998}, {0.5, 0.5, -1995},  {1.0, 2.0, 0},
    };
    initAndLoad();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.master) + " x " + std::to_string(c.volume));
        // Written past the setter, straight into the settings the manager holds; the sound started
        // next must already follow it.
        params.soundVolume = c.master;
        auto sound = manager->play(L"LONG");
        ASSERT_NE(sound, nullptr);
        sound->play(c.volume, false);
        EXPECT_EQ(sound->getVolume(), c.expected);
        EXPECT_EQ(volumeToHundredthsDb(c.master * c.volume), c.expected);
        // Ends the sound in each round, so that the cases do not pile up in the list.
        sound->setFinished();
        manager->update();
    }
}

TEST_F(SoundManagerTest, MasterVolumesAreClampedWhenSet)
{
    initAndLoad();
    manager->setSoundVolume(1.5);
    // The setter changes the caller's settings object, which is why the clamped value can be read
    // here.
    EXPECT_EQ(params.soundVolume, 1.0);
    manager->setSoundVolume(-0.5);
    EXPECT_EQ(params.soundVolume, 0.0);
    manager->setMusicVolume(0.3);
    EXPECT_EQ(manager->getMusicVolume(), 0.3);
    manager->setMusicVolume(7.0);
    EXPECT_EQ(manager->getMusicVolume(), 1.0);

    // What is no number at all is refused: the old volume stays, and the settings file
    // never receives "nan".
    manager->setSoundVolume(0.4);
    manager->setMusicVolume(0.6);
    // Infinity is refused and not clamped, unlike 7.0 above. The two kept volumes differ, so a
    // mix-up of sound and music would show.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        manager->setSoundVolume(bad);
        manager->setMusicVolume(bad);
        EXPECT_EQ(params.soundVolume, 0.4) << bad;
        EXPECT_EQ(manager->getMusicVolume(), 0.6) << bad;
    }
}

// [SECTION] The update

TEST_F(SoundManagerTest, InactiveApplicationMutesAndActivationRestores)
{
    initAndLoad();
    LanthornEngine* engine = LanthornEngine::getInstance();
    // Sets a known state first, since the engine object is shared with the other tests.
    engine->onActivate(true);
    auto loud = manager->play(L"LONG");
    auto quiet = manager->play(L"LONG");
    ASSERT_TRUE(loud && quiet);
    // Both loop, because the driver mixes in real time and a sound that ran out would be dropped
    // by update().
    loud->play(1.0, true);
    quiet->play(0.25, true);

    engine->onActivate(false);
    manager->update();
    EXPECT_TRUE(loud->isMuted());
    EXPECT_EQ(loud->getVolume(), -10000);
    EXPECT_EQ(quiet->getVolume(), -10000);
    // If a second update saved the volumes again, it would save -10000 for both, and nothing would
    // be left to restore.
    manager->update(); // stays muted, and keeps the saved volumes
    EXPECT_EQ(loud->getVolume(), -10000);

    engine->onActivate(true);
    manager->update();
    EXPECT_FALSE(loud->isMuted());
    EXPECT_EQ(loud->getVolume(), 0);
    // -1995 is the law's value for 0.25: each sound gets its own volume back, not a common one.
    EXPECT_EQ(quiet->getVolume(), -1995);
}

TEST_F(SoundManagerTest, EndedSoundsAreDroppedAndLoopingOnesStay)
{
    initAndLoad();
    SignalCounter once;
    SignalCounter looping;
    SignalCounter idle;
    // The same short sample three times, so that the sounds differ just in how they are started:
    // once, looping, or not at all.
    auto shortSound = manager->play(L"SHORT");
    auto loop = manager->play(L"SHORT");
    auto neverStarted = manager->play(L"SHORT");
    ASSERT_TRUE(shortSound && loop && neverStarted);
    once.watch(*shortSound);
    looping.watch(*loop);
    idle.watch(*neverStarted);
    shortSound->play(1.0, false);
    loop->play(1.0, true);

    manager->update();
    // The jump makes the end certain without waiting for the driver. The looping sound passes its
    // end many times in it.
    advanceMixer(0.5); // far past the 10 ms of the sound
    manager->update();
    EXPECT_EQ(once.ended, 1);
    EXPECT_EQ(once.removed, 1);
    EXPECT_TRUE(shortSound->isFinished());
    EXPECT_EQ(looping.ended + looping.removed, 0) << "a looping sound is never dropped by itself";
    EXPECT_EQ(idle.ended + idle.removed, 0) << "a sound never started holds its voice";
    EXPECT_EQ(manager->getPlaying().size(), 2u);

    // From here the two are dropped on request, which raises `removed` but not `ended`.
    loop->setFinished();
    neverStarted->setFinished();
    manager->update();
    EXPECT_EQ(looping.removed, 1);
    EXPECT_EQ(looping.ended, 0);
    EXPECT_EQ(idle.removed, 1);
    EXPECT_TRUE(manager->getPlaying().empty());

    // A stopped non-looping sound counts as ended too.
    auto stopped = manager->play(L"LONG");
    stopped->play(1.0, false);
    // Here update() has to notice the silent voice by itself; setFinished() is not called.
    stopped->stop();
    manager->update();
    EXPECT_TRUE(stopped->isFinished());
    EXPECT_TRUE(manager->getPlaying().empty());
}

TEST_F(SoundManagerTest, HandlesOutlivingShutdownAreHarmless)
{
    initAndLoad();
    auto sound = manager->play(L"LONG");
    ASSERT_NE(sound, nullptr);
    // Looping, so the sound is still playing when the manager shuts down.
    sound->play(1.0, true);
    // TearDown calls shutdown() once more, so a repeated call has to be harmless too.
    manager->shutdown();
    EXPECT_FALSE(manager->isInitialised());
    sound->stop();
    // The handle must notice that its sample no longer exists. It marks itself finished instead of
    // reaching for a voice.
    sound->play(1.0, false);
    EXPECT_TRUE(sound->isFinished()) << "starting a sound whose sample is gone fails";
    sound.reset(); // nothing to free, no crash
}

// [SECTION] Settings

TEST(SoundInitParamsTest, SettingsNodeRoundTrip)
{
    SoundInitParams written;
    written.soundVolume = 0.25;
    written.musicVolume = 1.5; // read and written as it stands, no clamping
    written.maxSoundBuffersPerSample = 7;
    XMLNode node(L"SOUNDINITPARAMS");
    ASSERT_TRUE(written.write(node));
    ASSERT_EQ(node.getAttributeCount(), 3u);
    // Checks the order of the attributes as well as their names, so reordering the writes in
    // write() fails here.
    EXPECT_EQ(node.getAttributeAt(0)->getName(), L"SOUND_VOLUME");
    EXPECT_EQ(node.getAttributeAt(1)->getName(), L"MUSIC_VOLUME");
    EXPECT_EQ(node.getAttributeAt(2)->getName(), L"MAX_SOUND_BUFFERS_PER_SAMPLE");
    EXPECT_EQ(node.getAttributeAt(2)->getValue(), L"7");

    SoundInitParams read;
    ASSERT_TRUE(read.read(node));
    EXPECT_EQ(read.soundVolume, 0.25);
    EXPECT_EQ(read.musicVolume, 1.5);
    EXPECT_EQ(read.maxSoundBuffersPerSample, 7u);

    // Has just one of the three keys; the other two must come out with the constructor's values.
    XMLNode partial(L"SOUNDINITPARAMS");
    partial.addAttribute(new XMLAttribute(L"MUSIC_VOLUME", std::wstring(L"0.5")));
    SoundInitParams defaults;
    ASSERT_TRUE(defaults.read(partial));
    EXPECT_EQ(defaults.soundVolume, 1.0) << "absent keys keep their values";
    EXPECT_EQ(defaults.musicVolume, 0.5);
    EXPECT_EQ(defaults.maxSoundBuffersPerSample, 20u);

    // A volume in the file that is no finite number is refused, with a line the player sees.
    for (const wchar_t* bad : {L"nan", L"inf", L"-INFINITY", L"1e999"}) {
        XMLNode node(L"SOUNDINITPARAMS");
        node.addAttribute(new XMLAttribute(L"SOUND_VOLUME", std::wstring(bad)));
        node.addAttribute(new XMLAttribute(L"MUSIC_VOLUME", std::wstring(bad)));
        SoundInitParams kept;
        // Differs from the default of 1.0, so the test can tell a kept volume from one reset to
        // the default. The music volume stays at its default.
        kept.soundVolume = 0.25;
        MyLogger_buff::getInstance().setPriority(200, LOG_PRIORITY_ALL); // as a player's start
        LogCapture log;
        ASSERT_TRUE(kept.read(node));
        MyLogger_buff::getInstance().setPriority(0, LOG_PRIORITY_ALL);
        EXPECT_EQ(kept.soundVolume, 0.25) << toUtf8(bad);
        EXPECT_EQ(kept.musicVolume, 1.0) << toUtf8(bad);
        // The line must quote the refused text and name the value kept, so it can be understood
        // without the settings file at hand.
        EXPECT_NE(log.text.find("SOUNDINITPARAMS: SOUND_VOLUME \"" + toUtf8(bad) + "\" is no finite number; keeping 0.25"),
                  std::string::npos)
            << log.text;
    }
}

// [SECTION] End to end through SDL's disk driver

TEST_F(SoundManagerTest, APlayedSoundReachesTheOutputAtTheLawsVolume)
{
    // Lies in the test's folder, so TearDown deletes it with the rest.
    const fs::path output = m_folder / "output.raw";
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", output.string());
    // A buffer of 1024 frames every 20 ms, about real time, so that the file stays small.
    // Without a delay the driver writes as fast as it mixes, megabytes a second for as long as
    // the device is open, and all of it is read back: on a loaded machine that took minutes.
    ScopedEnv delay("SDL_DISKAUDIODELAY", "20");
    params.soundVolume = 0.5;
    ASSERT_TRUE(manager->init(&params));
    // Confirms that the variable took effect; with another driver there would be no file to read
    // back.
    ASSERT_EQ(Platform::AudioDevice::getInstance().getDriverName(), "disk");
    XMLNode root;
    ASSERT_TRUE(readXML(root, L"data\\Sounds\\sounds.snd", 0));
    manager->loadSounds(root);
    // Asked while the device is open. The output rate need not be the sound's 8 kHz, and the
    // expected frame count depends on it.
    const unsigned rate = Platform::AudioDevice::getInstance().getSampleRate();

    auto sound = manager->play(L"SHORT"); // 80 frames of 0.5 at 8 kHz: 10 ms
    ASSERT_NE(sound, nullptr);
    sound->play(1.0, false);
    // The disk driver runs on its own thread, so the test waits for the voice to finish; the
    // deadline keeps a stuck voice from hanging the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Platform::AudioDevice::getInstance().getMixer().isPlaying(sound->getBuffer()) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    manager->update();
    EXPECT_TRUE(sound->isFinished());
    sound.reset();
    manager->shutdown(); // closes the device: the file is complete

    std::ifstream in(output, std::ios::binary);
    std::vector<float> samples;
    float value = 0.0f;
    while (in.read(reinterpret_cast<char*>(&value), sizeof value))
        samples.push_back(value);
    ASSERT_FALSE(samples.empty());
    // Hundredths of a decibel become a factor by 10^(v / 2000): -998 gives about 0.317, and times
    // the wave's 0.5 about 0.158.
    const float expected = 0.5f * float(std::pow(10.0, -998 / 2000.0));
    std::size_t loudFrames = 0;
    // Two floats are one stereo frame, so the loop steps by two; the bound skips a half frame at
    // the end.
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        // Zeros are the silence around the sound. Any other frame must have the full expected
        // level, so a fade at either end would fail the check below.
        if (samples[i] == 0.0f)
            continue;
        EXPECT_NEAR(samples[i], expected, 1e-5f) << "frame " << i / 2;
        EXPECT_EQ(samples[i + 1], samples[i]) << "mono reaches both sides";
        ++loudFrames;
    }
    // At a rate of 48000 this would be 480 frames, give or take 2 for rounding in the rate
    // conversion. A cut-off sound gives fewer, one played twice gives 960.
    EXPECT_NEAR(double(loudFrames), rate * 0.010, 2.0) << "the whole 10 ms, once";
}
