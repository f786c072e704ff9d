// Playing story parts: which part is due for a profile and what it unlocks, timed and clicked
// switches (the strict timer, SPEEDMULT, the skip element), what a switch does to its elements
// (moves with speed and overshoot, colours following a moving track, emitters, sounds) and the
// music requests the game hears.

#include "tests/game/story/StoryTestSupport.h"

#include "engine/core/Random.h"
#include "game/particles/PartikelManager.h"
#include "game/particles/SolPartikelEmitter.h"
#include "game/progress/Profil.h"
#include "game/story/StoryColor.h"
#include "game/story/StoryPart.h"
#include "game/story/StoryPartPart.h"
#include "game/table/Kartenmanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Solitaire;
using StoryTestSupport::parse;

namespace {

// Hears the manager's music requests, in order.
struct MusicRecorder : Lanthorn::has_slots {
    // The four slots write into one list, so a test can compare the order of different requests
    // and not just how often each one came.
    std::vector<std::wstring> heard;
    void onStartMusic(const std::wstring& track) { heard.push_back(L"start " + track); }
    void onStopMusic() { heard.push_back(L"stop"); }
    void onStartStandard() { heard.push_back(L"start standard"); }
    void onStopStandard() { heard.push_back(L"stop standard"); }
};

// Each test gets a new profile and listens to two outlets: the manager's music signals, collected
// in music.heard, and the names of played sounds, collected in sounds. Both are connected before a
// part can start, because the first switch already acts during start.
class StoryRuntimeTest : public StoryTestSupport::StoryTest {
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        profil = new Profil(L"Ada");
        StoryManager* manager = StoryManager::getInstance();
        manager->startMusic.connect(&music, &MusicRecorder::onStartMusic);
        manager->stopMusic.connect(&music, &MusicRecorder::onStopMusic);
        manager->startStandardMusic.connect(&music, &MusicRecorder::onStartStandard);
        manager->stopStandardMusic.connect(&music, &MusicRecorder::onStopStandard);
        // The observer captures this fixture by pointer and would outlive it, so TearDown must
        // remove it.
        setSoundObserver([this](const std::wstring& name) { sounds.push_back(name); });
    }
    void TearDown() override
    {
        setSoundObserver(nullptr);
        // Releases whichever profile the member holds by now, since a test may have swapped in
        // another one.
        profil->release();
        StoryTest::TearDown();
    }

    // Loads the parts of a story file's body and starts the first due part for the profile.
    StoryPart* start(const std::wstring& parts)
    {
        Lanthorn::XMLNode root = parse(L"<STORY>" + parts + L"</STORY>");
        StoryManager::getInstance()->load(root, L"test.str");
        // The returned part is already running: its unlocks before play are granted and its first
        // switch has acted. The result is null when no part is due for the profile.
        return StoryManager::getInstance()->startNextPart(profil);
    }

    // The fixture owns one reference. A test that puts another profile here must release the old
    // one first.
    Profil* profil = nullptr;
    MusicRecorder music;
    std::vector<std::wstring> sounds;
};

// An element of that name filling the given rectangle (left, top, right, bottom).
std::wstring element(const std::wstring& name, const std::wstring& rect, const std::wstring& extra = L"")
{
    // The rectangle is passed as ready attribute text, for example L="0.8" T="0.8", and extra as
    // further child elements placed after the POSITION.
    return L"<PART_PART NAME=\"" + name + L"\"><POSITION " + rect + L"/>" + extra + L"</PART_PART>";
}

} // namespace

// [SECTION] Choosing and unlocking

TEST_F(StoryRuntimeTest, TheFirstDuePartStartsOnceAndGrantsItsUnlocks)
{
    EXPECT_EQ(StoryManager::getInstance()->startNextPart(nullptr), nullptr) << "no profile, no part";
    // One call walks the four parts in file order. SELF_LOCKED lacks its own name; EMPTY is due,
    // grants FROM_EMPTY and ends at once; WAITS still lacks LATER; PROLOG needs just FROM_EMPTY,
    // so it starts. The unlocks from EMPTY must therefore count within the same search.
    StoryPart* first = start(
        L"<STORY_PART NAME=\"SELF_LOCKED\"><NEEDED_UNLOCKS> \"|SELF_LOCKED|\" </NEEDED_UNLOCKS><SWITCH/></STORY_PART>"
        L"<STORY_PART NAME=\"EMPTY\" UNLOCK_PRE=\"FROM_EMPTY\"/>"
        L"<STORY_PART NAME=\"WAITS\"><NEEDED_UNLOCKS> \"|FROM_EMPTY|\" \"|LATER|\" </NEEDED_UNLOCKS><SWITCH/></STORY_PART>"
        L"<STORY_PART NAME=\"PROLOG\" UNLOCK_PRE=\"PRE\" UNLOCK_TMP_PRE=\"TMP_PRE\" UNLOCK_POST=\"POST\" "
        L"UNLOCK_TMP_POST=\"TMP_POST\" UNLOCK_POST_POST=\"LAST\"><NEEDED_UNLOCKS> \"|FROM_EMPTY|\" </NEEDED_UNLOCKS>"
        L"<SWITCH/></STORY_PART>");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getName(), L"PROLOG") << "a part needing its own name never plays; WAITS lacks LATER";
    EXPECT_TRUE(profil->isUnlocked(L"EMPTY")) << "a part without switches is recorded and ends at once";
    EXPECT_TRUE(profil->isUnlocked(L"FROM_EMPTY")) << "its pre unlocks are granted";
    EXPECT_EQ(music.heard, (std::vector<std::wstring>{L"stop", L"start standard"})) << "its end asks for music";
    EXPECT_TRUE(profil->isUnlocked(L"PROLOG") && profil->isUnlocked(L"PRE") && profil->isUnlocked(L"TMP_PRE"));
    // A profile answers isUnlocked for both kinds of unlock, but this list names the temporary
    // ones alone, so PRE and PROLOG are missing from it.
    EXPECT_EQ(profil->temporaryUnlocks, std::vector<std::wstring>{L"TMP_PRE"});
    EXPECT_EQ(first->currentSwitch, 0);
    EXPECT_FALSE(profil->isUnlocked(L"POST"));

    // The unlocks for the end of a part are granted by these separate calls and not by starting
    // it, which is why POST was still locked above.
    first->applyPostUnlocks(profil);
    first->applyPostPostUnlocks(profil);
    EXPECT_TRUE(profil->isUnlocked(L"POST") && profil->isUnlocked(L"TMP_POST") && profil->isUnlocked(L"LAST"));
    EXPECT_EQ(profil->temporaryUnlocks, (std::vector<std::wstring>{L"TMP_PRE", L"TMP_POST"}));
    // EMPTY and PROLOG are recorded in the profile, and the other two parts still lack an unlock,
    // so none is due.
    EXPECT_EQ(StoryManager::getInstance()->startNextPart(profil), nullptr) << "every part has played";
}

TEST_F(StoryRuntimeTest, ATemporaryPartIsRecordedUntilTheProgramEnds)
{
    // The returned part is not needed: the name is recorded as the part starts, and UNLOCK_TMP
    // sends it to the temporary list.
    start(L"<STORY_PART NAME=\"AGAIN\" UNLOCK_TMP=\"1\"><SWITCH/></STORY_PART>");
    EXPECT_EQ(profil->temporaryUnlocks, std::vector<std::wstring>{L"AGAIN"});
}

// [SECTION] Switching

TEST_F(StoryRuntimeTest, ATimedSwitchEndsStrictlyAfterItsTimerInPartTime)
{
    // Four steps of 0.25 s at SPEEDMULT 2 make exactly 2.0 of part time, equal to the timer and
    // not past it; the fifth makes 2.5 and switches. Quarters add up without rounding in a float,
    // so the equal case is really met.
    StoryPart* part = start(L"<STORY_PART NAME=\"P\" SPEEDMULT=\"2\"><SWITCH SWITCH_AT=\"1\" TIMER=\"2\"/>"
                            L"<SWITCH SWITCH_AT=\"0\"/><SWITCH/></STORY_PART>");
    ASSERT_NE(part, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(part->update(0.25f));
    EXPECT_EQ(part->currentSwitch, 0) << "after 1 s the switch time equals the timer: no switch yet";
    EXPECT_FALSE(part->update(0.25f));
    EXPECT_EQ(part->currentSwitch, 1) << "SPEEDMULT 2 makes 2 s of part time in 1.25 s";
    // The 0.5 left over from the step is dropped, so the new switch starts from zero.
    EXPECT_FLOAT_EQ(part->switchTime, 0.0f);

    // Twenty seconds, 40 in part time, are far beyond any timer in this part, so time alone
    // clearly does not move switch 1 on.
    for (int i = 0; i < 20; ++i)
        part->update(1.0f);
    EXPECT_FALSE(part->onClick(D3DXVECTOR2(0.5f, 0.5f)));
    EXPECT_EQ(part->currentSwitch, 1) << "flags 0: neither time nor a click moves on";
}

TEST_F(StoryRuntimeTest, ClicksSwitchTheSkipElementEndsAndThePartEndsPastItsLastSwitch)
{
    // OVER covers the whole area of SKIP and comes after it, so a click at 0.9, 0.9 lies in both.
    // The skip element has to be tested by itself and not by asking which element is on top.
    const std::wstring elements = element(L"SKIP", L"L=\"0.8\" T=\"0.8\" R=\"1\" B=\"1\"") +
                                  element(L"OVER", L"L=\"0.5\" T=\"0.5\" R=\"1\" B=\"1\"");
    StoryPart* part = start(L"<STORY_PART NAME=\"P\" SKIP_PART=\"SKIP\"><SWITCH/><SWITCH SWITCH_AT=\"1\" TIMER=\"9\"/>"
                            L"<SWITCH/>" + elements + L"</STORY_PART>");
    ASSERT_NE(part, nullptr);
    // The result of onClick tells whether the part has ended, not whether the click did anything,
    // so an ordinary switch returns false.
    EXPECT_FALSE(part->onClick(D3DXVECTOR2(0.1f, 0.1f))) << "a click outside every element switches";
    EXPECT_EQ(part->currentSwitch, 1);
    EXPECT_FALSE(part->onClick(D3DXVECTOR2(0.1f, 0.1f)));
    EXPECT_EQ(part->currentSwitch, 1) << "a timed switch ignores clicks";

    part->findPartPart(L"SKIP")->visible = false;
    EXPECT_FALSE(part->onClick(D3DXVECTOR2(0.9f, 0.9f))) << "a hidden skip element does not end the part";
    part->findPartPart(L"SKIP")->visible = true;
    // Empties the list so that the check below sees only what ending the part asks for.
    music.heard.clear();
    EXPECT_TRUE(part->onClick(D3DXVECTOR2(0.9f, 0.9f))) << "under OVER, on a timed switch, the skip element ends it";
    EXPECT_EQ(music.heard, (std::vector<std::wstring>{L"stop", L"start standard"}));

    // Clearing the manager removes the first story, so start finds Q in front. The old part
    // pointer must not be used after this until it is assigned again.
    StoryManager::getInstance()->clear();
    profil->release();
    profil = new Profil(L"Bea");
    part = start(L"<STORY_PART NAME=\"Q\"><SWITCH/><SWITCH/></STORY_PART>");
    EXPECT_FALSE(part->onClick(D3DXVECTOR2(0.5f, 0.5f)));
    EXPECT_TRUE(part->onClick(D3DXVECTOR2(0.5f, 0.5f))) << "past the last switch the part finishes";
    EXPECT_TRUE(part->doSwitch(1.0f)) << "and stays finished";
}

// Follows one element through three switches. The first puts it on track 1 at x 0.5, the second
// moves it to track 0 at x 0 with an overshoot, and the third just hides it.
TEST_F(StoryRuntimeTest, TheFirstSwitchActsAtOnceAndLaterOnesMoveWithSpeedAndOvershoot)
{
    const std::wstring tracks = L"<POSITION R=\"0.1\" B=\"0.1\"/><POSITION L=\"0.5\" T=\"0.5\" R=\"0.6\" B=\"0.6\"/>"
                                L"<COLOR COLOR=\"FF000000\"/><COLOR COLOR=\"FFFFFFFF\"/>";
    StoryPart* part = start(
        L"<STORY_PART NAME=\"P\"><SWITCH PLAY_SOUND=\"GONG\"><SWITCH_PARM PART_PART_NAME=\"E\" USE_DRAW_RECT=\"1\" "
        L"USE_COLOR=\"0\" SPEED=\"0.25\"/></SWITCH>"
        L"<SWITCH><SWITCH_PARM PART_PART_NAME=\"E\" USE_DRAW_RECT=\"0\" USE_COLOR=\"1\" SPEED=\"0.5\" "
        L"UEBERSCHWING_PERC=\"20\" UEBERSCHWING_TIME=\"0.4\"/></SWITCH>"
        L"<SWITCH><SWITCH_PARM PART_PART_NAME=\"E\" VISIBLE=\"0\"/></SWITCH><SWITCH/>"
        L"<PART_PART NAME=\"E\">" + tracks + L"</PART_PART><PART_PART NAME=\"E\">" + tracks + L"</PART_PART></STORY_PART>");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"GONG"}) << "the first switch's sound plays as the part starts";
    // Two elements share the name E, and the parameter of the switch must reach both, not just the
    // first match.
    for (StoryPartPart* e : part->partParts) {
        EXPECT_FLOAT_EQ(e->getCurrentRect().x, 0.5f) << "whatever its SPEED, the first switch acts at once; both E";
        EXPECT_FLOAT_EQ(e->colourChannel.current.r, 0.0f);
    }
    StoryPartPart& e = *part->partParts[0];

    part->onClick(D3DXVECTOR2(0.0f, 0.0f));
    part->update(1.0f);
    // SPEED is the share of the way covered per second: after 1 s half of the distance from 0.5 to
    // 0 is done, and the colour is half way from black to white.
    EXPECT_NEAR(e.getCurrentRect().x, 0.25f, 1e-5f) << "SPEED 0.5: half way after 1 s";
    EXPECT_NEAR(e.colourChannel.current.r, 0.5f, 1e-5f);
    part->update(1.0f);
    EXPECT_NEAR(e.getCurrentRect().x, 0.0f, 1e-5f) << "there after 2 s";
    part->update(0.4f);
    // The way is -0.5 long, and 20 % of it is -0.1, so the left edge goes on from 0 to -0.1. The
    // right edge travels from 0.6 to 0.1 and overshoots by the same amount to 0.
    EXPECT_NEAR(e.getCurrentRect().x, -0.1f, 1e-5f) << "then on to 120 % of the way in 0.4 s";
    EXPECT_NEAR(e.getCurrentRect().z, 0.0f, 1e-5f);
    part->update(0.4f);
    EXPECT_NEAR(e.getCurrentRect().x, 0.0f, 1e-5f) << "and back in 0.4 s";

    part->onClick(D3DXVECTOR2(0.0f, 0.0f));
    EXPECT_FALSE(e.visible);
    EXPECT_NEAR(e.getCurrentRect().x, 0.0f, 1e-5f) << "USE_DRAW_RECT -1 keeps the element where it is";
    // The parameter names no colour either, so the white reached before stays.
    EXPECT_NEAR(e.colourChannel.current.r, 1.0f, 1e-5f);
}

TEST_F(StoryRuntimeTest, AColourOnAMovingTrackBlendsTowardsItAndThenFollowsIt)
{
    // A fixed random state makes whatever is drawn from it the same on each run.
    Lanthorn::setRandomState(Lanthorn::RandomState{});
    StoryPart* part = start(
        L"<STORY_PART NAME=\"P\"><SWITCH/><SWITCH><SWITCH_PARM PART_PART_NAME=\"E\" USE_COLOR=\"1\" SPEED=\"1\"/></SWITCH>"
        L"<SWITCH/><PART_PART NAME=\"E\"><COLOR COLOR=\"FF000000\"/>"
        L"<COLOR TYPE=\"CATMULL\" COLOR_MIN=\"FF000000\" COLOR_MAX=\"FFFFFFFF\" SPEED=\"0.3\"/></PART_PART></STORY_PART>");
    ASSERT_NE(part, nullptr);
    StoryPartPart& e = *part->partParts[0];
    part->onClick(D3DXVECTOR2(0.0f, 0.0f));
    part->update(0.5f);
    // The expected colour is read from the track after the update, so the test needs no knowledge
    // of the curve. The start is black, so half way is simply half of the track's value at that
    // moment.
    const D3DXCOLOR track = e.colours[1]->getValue();
    EXPECT_NEAR(e.colourChannel.current.g, track.g * 0.5f, 1e-5f) << "half way from black to the moving colour";
    // This adds 1.5 s, 2 s in all, while the blend at SPEED 1 takes 1 s. The steps beyond that
    // show the colour moving along with the track instead of staying where the blend ended.
    for (int i = 0; i < 5; ++i)
        part->update(0.3f);
    EXPECT_NEAR(e.colourChannel.current.g, e.colours[1]->getValue().g, 1e-5f) << "once there it follows the track";
}

// [SECTION] Music, sounds and emitters

TEST_F(StoryRuntimeTest, ASwitchAsksForMusicInItsOrderAndStartsAndStopsEmittersAndSounds)
{
    PartikelManager* particles = PartikelManager::getInstance();
    // The particle manager is shared by the whole process, so old spawn records and templates are
    // cleared here and again at the end.
    particles->reset();
    // The template must be registered before the switch starts the emitter, since the element
    // knows it only by the name SPARKS.
    particles->addTemplate(new SolPartikelEmitter(L"SPARKS"));
    StoryPart* part = start(
        L"<STORY_PART NAME=\"P\"><SWITCH/>"
        L"<SWITCH><SWITCH_PARM PART_PART_NAME=\"E\" START_MUSIK=\"1\" STOP_MUSIK=\"1\" START_STD_MUSIK=\"1\" "
        L"STOP_STD_MUSIK=\"1\" START_EMITTER=\"1\" START_SOUND=\"1\"/></SWITCH>"
        L"<SWITCH><SWITCH_PARM PART_PART_NAME=\"E\" STOP_EMITTER=\"1\" STOP_SOUND=\"1\"/></SWITCH><SWITCH/>"
        L"<PART_PART NAME=\"E\" MUSIK=\"THEME\" PARTIKEL_EMITTER=\"SPARKS\" PARTIKEL_START_POS=\"0.25 0.5\">"
        L"<SOUNDS> \"|WIND|\" \"|BIRDS|\" </SOUNDS></PART_PART></STORY_PART>");
    ASSERT_NE(part, nullptr);
    StoryPartPart& e = *part->partParts[0];
    // An emitter's start point is a fraction of the window, and the part learns the window by
    // being drawn. This draw gives it 100 to 500 by 100 to 300, so 0.25 and 0.5 become 100 + 100 =
    // 200 and 100 + 100 = 200.
    part->renderInto(Lanthorn::RectF(100.0f, 100.0f, 500.0f, 300.0f), 1.0f);
    part->onClick(D3DXVECTOR2(0.0f, 0.0f));
    // The file lists START_MUSIK first, yet both stops are heard before both starts. The order is
    // fixed and does not follow the keys; a stop sent last would silence the track just started.
    EXPECT_EQ(music.heard,
              (std::vector<std::wstring>{L"stop", L"stop standard", L"start THEME", L"start standard"}));
    EXPECT_EQ(sounds, (std::vector<std::wstring>{L"WIND", L"BIRDS"}));
    ASSERT_EQ(particles->getSpawnRecords().size(), 1u);
    EXPECT_FLOAT_EQ(particles->getSpawnRecords()[0].from.x, 200.0f) << "the start point in the last drawn window";
    EXPECT_FLOAT_EQ(particles->getSpawnRecords()[0].from.y, 200.0f);
    SolPartikel* emitter = e.emitter;
    ASSERT_NE(emitter, nullptr);
    // The element drops its emitter on the next switch, so the test takes a reference of its own
    // to look at the object afterwards.
    emitter->addRef();
    part->onClick(D3DXVECTOR2(0.0f, 0.0f));
    EXPECT_EQ(e.emitter, nullptr);
    EXPECT_EQ(emitter->getFinishOverride(), 1) << "a stopped emitter is ended";
    EXPECT_TRUE(e.playingSounds.empty());
    emitter->release();
    particles->reset();
}
