// Statistics: every counting operation reaches every recording set alike, the maxima keep the
// largest value, the game's sets come and go by name while "DEFAULT" stays, and a set reads
// back from a profile as it was written.

#include "game/progress/StatistikManager.h"

#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Solitaire;

namespace {

// The manager is one shared object for the whole process, so sets and counts left by one test
// would be seen by the next. A reset before and after each test starts it from a single fresh
// DEFAULT set and leaves nothing behind. Pointers to sets taken in a test are borrowed from the
// manager's list and must not be kept past that reset.
class StatistikManagerTest : public ::testing::Test {
protected:
    StatistikManager* manager = StatistikManager::getInstance();

    void SetUp() override { manager->reset(); }
    void TearDown() override { manager->reset(); }
};

// Each row of the table pairs one counting call with a reader for the counter it should change.
// The rows run in order on the same three sets and nothing is cleared between them, so a new row
// needs a counter that no earlier row has touched; a second row adding 2 undos would read 5, not
// 2.
TEST_F(StatistikManagerTest, EveryCounterReachesEveryRecordingSet)
{
    // Neither set is released here: the manager's list holds them, and the reset in TearDown lets
    // them go.
    Statistik* game = manager->startStatistik(L"STATS");
    Statistik* variant = manager->startStatistik(L"VAR_STATS");

    // The readers return float so that whole-number counters and the float ones, time and
    // multiplier, fit one column. The values are small enough for a float to hold them exactly.
    struct Case {
        const char* counter;
        std::function<void()> count;
        std::function<float(const Statistik&)> read;
        float expected;
    } cases[] = {
        {"UNDOS", [&] { manager->addUndos(3); }, [](const Statistik& s) { return float(s.undos); }, 3},
        {"TIPPS", [&] { manager->incTipps(); }, [](const Statistik& s) { return float(s.tipps); }, 1},
        {"MIX", [&] { manager->incMix(); }, [](const Statistik& s) { return float(s.mix); }, 1},
        {"TIME", [&] { manager->addTime(1.25f); }, [](const Statistik& s) { return s.time; }, 1.25f},
        {"COMBOS", [&] { manager->incCombos(); }, [](const Statistik& s) { return float(s.combos); }, 1},
        {"ANZ_COMBOS", [&] { manager->incAnzCombos(); }, [](const Statistik& s) { return float(s.anzCombos); }, 1},
        {"CLICK", [&] { manager->incClick(); }, [](const Statistik& s) { return float(s.click); }, 1},
        {"DBL_CLICK", [&] { manager->incDblClick(); }, [](const Statistik& s) { return float(s.dblClick); }, 1},
        {"FAIL_DBL_CLICK", [&] { manager->incFailDblClick(); },
         [](const Statistik& s) { return float(s.failDblClick); }, 1},
        {"MOVED", [&] { manager->addMoved(4); }, [](const Statistik& s) { return float(s.moved); }, 4},
        {"MOUSE_KM", [&] { manager->addMouseKm(37); }, [](const Statistik& s) { return float(s.mouseKm); }, 37},
        {"MAX_COMBO", [&] { manager->setMaxCombo(6); }, [](const Statistik& s) { return float(s.maxCombo); }, 6},
        {"multiplier", [&] { manager->setMaxMultiplier(2.5f); }, [](const Statistik& s) { return s.maxMultiplier; },
         2.5f},
    };
    // The three checks are shared by all rows, so the counter's name goes into the message to tell
    // which row failed.
    for (const Case& c : cases) {
        c.count();
        EXPECT_FLOAT_EQ(c.read(*manager->getDefaultStatistik()), c.expected) << c.counter << " in DEFAULT";
        EXPECT_FLOAT_EQ(c.read(*game), c.expected) << c.counter << " in STATS";
        EXPECT_FLOAT_EQ(c.read(*variant), c.expected) << c.counter << " in VAR_STATS";
    }
}

// Both maxima are fed a larger value and then a smaller one. The combo check also shows that
// setMaxCombo leaves the multiplier at its starting value of 1.
TEST_F(StatistikManagerTest, MaximaKeepTheLargestValue)
{
    Statistik& stats = *manager->getDefaultStatistik();
    manager->setMaxCombo(5);
    manager->setMaxCombo(3);
    EXPECT_EQ(stats.maxCombo, 5u);
    EXPECT_FLOAT_EQ(stats.maxMultiplier, 1.0f);
    manager->setMaxMultiplier(0.5f);
    EXPECT_FLOAT_EQ(stats.maxMultiplier, 1.0f) << "starts at 1, a smaller multiplier is no record";
    manager->setMaxMultiplier(3.0f);
    manager->setMaxMultiplier(2.0f);
    EXPECT_FLOAT_EQ(stats.maxMultiplier, 3.0f);
}

// A name stands for at most one recording set. Starting STATS twice leaves two sets in the list,
// DEFAULT at index 0 and the newer STATS at index 1, not three.
TEST_F(StatistikManagerTest, SetsComeAndGoByName)
{
    Statistik* first = manager->startStatistik(L"STATS");
    first->addRef(); // kept by the test past its removal
    Statistik* second = manager->startStatistik(L"STATS");
    ASSERT_EQ(manager->getRecording().size(), 2u);
    EXPECT_EQ(manager->getRecording()[1], second) << "the second start replaces the first";

    manager->incClick();
    EXPECT_EQ(first->click, 0u) << "a replaced set no longer records";
    // The count was 1 from the list and 2 after the test's addRef; the replacement took the list's
    // share away, which leaves the test's own.
    EXPECT_EQ(first->getRefCount(), 1) << "the list let go of it";
    // This gives back the last reference, so first must not be used below this line.
    first->release();

    manager->removeStatistik(L"STATS");
    ASSERT_EQ(manager->getRecording().size(), 1u);
    EXPECT_EQ(manager->getRecording()[0]->getName(), L"DEFAULT");

    // DEFAULT has counted both clicks of this test, so it would still read 2 below if reset kept
    // the old set or its counts.
    manager->incClick();
    manager->reset();
    ASSERT_EQ(manager->getRecording().size(), 1u);
    EXPECT_EQ(manager->getDefaultStatistik()->click, 0u) << "reset starts a fresh DEFAULT";
}

// Even DEFAULT can be removed by name, and getDefaultStatistik then returns null, so a caller must
// be ready for that. The two counting calls have no check of their own: they pass by returning
// normally with an empty list. The reset at the end brings DEFAULT back.
TEST_F(StatistikManagerTest, CountingWithNothingRecordingDoesNothing)
{
    manager->removeStatistik(L"DEFAULT");
    EXPECT_TRUE(manager->getRecording().empty());
    EXPECT_EQ(manager->getDefaultStatistik(), nullptr);
    manager->incClick();
    manager->addTime(1.0f);
    manager->reset();
    EXPECT_NE(manager->getDefaultStatistik(), nullptr);
}

// Follows the reference count of one set through the list: 1 from new, 2 with the test's own
// reference, still 2 once the list has taken over the first, and 1 after a namesake pushes it out.
TEST_F(StatistikManagerTest, AddedSetsReplaceTheirNamesakesAndKeepTheirCount)
{
    Statistik* variant = new Statistik(L"VAR_STATS");
    variant->addRef(); // the variant keeps its own reference
    manager->addStatistik(variant);
    EXPECT_EQ(variant->getRefCount(), 2) << "the list took over the reference handed in";
    // No further reference is handed in with this second call, so the manager has to recognise the
    // same object; releasing it as a replaced namesake would take away a reference that is still
    // needed.
    manager->addStatistik(variant);
    EXPECT_EQ(variant->getRefCount(), 2) << "adding it again changes no count";
    ASSERT_EQ(manager->getRecording().size(), 2u);

    Statistik* other = manager->startStatistik(L"VAR_STATS");
    EXPECT_EQ(variant->getRefCount(), 1) << "a namesake replaced it";
    EXPECT_EQ(manager->getRecording().back(), other);
    // A null set is ignored, so the list still holds DEFAULT and the new VAR_STATS.
    manager->addStatistik(nullptr);
    EXPECT_EQ(manager->getRecording().size(), 2u);
    variant->release();
}

// The stored STATISTIK element of a profile, as the file writer writes it.
const wchar_t* const STORED_STATISTIK =
    L"<STATISTIK>\n"
    L"\t<STATISTIK NAME=\"DEFAULT\" MOUSE_KM=\"5120\" CLICK=\"40\" DBL_CLICK=\"3\" FAIL_DBL_CLICK=\"1\" "
    L"STARTED=\"4\" WON=\"2\" END=\"1\" UNDOS=\"6\" TIME=\"123456.7\" TIPPS=\"2\" MOVED=\"88\" MIX=\"1\" "
    L"MAX_COMBO=\"7\" ANZ_COMBOS=\"12\" COMBOS=\"9\"/>\n"
    L"</STATISTIK>";

// The element as the file writer lays it out, without the byte-order mark.
std::wstring fileText(const Lanthorn::XMLNode& element)
{
    // The first two bytes are the byte-order mark. The pointer moves past them and the length
    // shrinks by the same two, so the text must be at least that long.
    const std::string bytes = Lanthorn::formatXML(element);
    return Lanthorn::decodeUtf16Le(reinterpret_cast<const unsigned char*>(bytes.data()) + 2, bytes.size() - 2);
}

// Loads a stored element, saves the manager into an empty one and compares the text character by
// character. Key order, tabs, line breaks and number format are thus part of what is checked, and
// a newly saved key means a change to STORED_STATISTIK as well.
TEST_F(StatistikManagerTest, TheProfileWideSetReadsBackAsItWasWritten)
{
    Lanthorn::XMLNode stored;
    ASSERT_TRUE(Lanthorn::readXML(stored, STORED_STATISTIK, 1));
    manager->load(stored);
    Statistik& loaded = *manager->getDefaultStatistik();
    EXPECT_EQ(loaded.maxCombo, 7u);
    // Compared exactly and not within a tolerance: the number read and the literal must round to
    // the same float, which a text cut to six digits would not do.
    EXPECT_EQ(loaded.time, 123456.7f) << "six digits would make it 123457";
    EXPECT_EQ(loaded.maxMultiplier, 1.0f);

    Lanthorn::XMLNode written(L"STATISTIK");
    manager->save(written);
    EXPECT_EQ(fileText(written), STORED_STATISTIK);
}

// Covers a set's own save, its constructor from an element and load into an existing set. The sets
// here are plain local objects and stay out of the manager, whose list works with counted
// references.
TEST_F(StatistikManagerTest, SavedSetsReadBackWithTheirNameAndCounters)
{
    Statistik stats(L"STATS");
    stats.time = 12.5f;
    stats.maxCombo = 7;
    stats.maxMultiplier = 4.0f;
    Lanthorn::XMLNode element(L"STATISTIK");
    stats.save(element);
    EXPECT_EQ(Lanthorn::dumpXML(element),
              L"STATISTIK(NAME=\"STATS\", MOUSE_KM=\"0\", CLICK=\"0\", DBL_CLICK=\"0\", FAIL_DBL_CLICK=\"0\", "
              L"STARTED=\"0\", WON=\"0\", END=\"0\", UNDOS=\"0\", TIME=\"12.5\", TIPPS=\"0\", MOVED=\"0\", "
              L"MIX=\"0\", MAX_COMBO=\"7\", ANZ_COMBOS=\"0\", COMBOS=\"0\")");

    Statistik read(element);
    EXPECT_EQ(read.getName(), L"STATS");
    EXPECT_EQ(read.time, 12.5f);
    EXPECT_EQ(read.maxCombo, 7u);
    EXPECT_EQ(read.maxMultiplier, 1.0f) << "the multiplier is not saved";

    Lanthorn::XMLNode partial;
    ASSERT_TRUE(Lanthorn::readXML(partial, L"<STATISTIK CLICK=\"-1\" WON=\"2\"/>", 1));
    Statistik fromPartial(partial);
    // The counters are unsigned 32-bit values, so a stored -1 wraps round to 4294967295 and is not
    // rejected.
    EXPECT_EQ(fromPartial.click, 4294967295u);
    EXPECT_EQ(fromPartial.started, 0u) << "a missing key reads as 0";
    EXPECT_NE(fromPartial.getName(), L"") << "without NAME the set is named after its id";
    // Unlike the constructor, load merges: WON becomes 2 because the element has it, while
    // MAX_COMBO and NAME are absent and keep their 7 and STATS.
    read.load(partial);
    EXPECT_EQ(read.maxCombo, 7u) << "loading into a set keeps what the element lacks";
    EXPECT_EQ(read.won, 2u);
    EXPECT_EQ(read.getName(), L"STATS");

    // This outer element has no STATISTIK child. The click counted before the load tells the cases
    // apart: 1 means the set was left alone, 0 would mean that it was replaced or cleared.
    Lanthorn::XMLNode noSet(L"STATISTIK");
    manager->incClick();
    manager->load(noSet);
    EXPECT_EQ(manager->getDefaultStatistik()->click, 1u) << "a stored element without a set changes nothing";
}

} // namespace
