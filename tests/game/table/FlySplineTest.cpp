// Fly splines and card flights: reading the file format, how the take-offs share the cards
// among the segments and stagger them, the take-off sounds, how a flight drives a card's
// position, rotation and scale, constant-end-time arrivals, data without segments, and every
// show of the game's own data file run to its end, in short updates and in long ones.

#include "game/table/FlySpline.h"

#include "game/progress/SolitaireCamera.h"
#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"

#include "engine/core/Spline.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "tests/engine/core/LogCapture.h"

#include "tests/game/table/TableTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Solitaire;

namespace {

// [SECTION] Fixture

// A fresh style manager (one style, one game style whose fly-start sound is "WHOOSH", one card
// set), a fresh card manager, an empty fly-spline registry and a camera over a 1000 x 800
// viewport at position (0, 0) and zoom 1, so viewport fractions map to table points x 1000
// and y x 800.
class FlySplineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startCleanTable(L"<STYLES><STYLE NAME=\"S\"/><GAMESTYLE NAME=\"G\"><SOUNDS KARTEN_FLY_START=\"WHOOSH\"/>"
                        L"</GAMESTYLE></STYLES>",
                        L"<KARTENSET NAME=\"K\" DEFAULT_SIZE=\"88 128\"/>");
        clearFlySplines();
        RECT viewport{0, 0, 1000, 800};
        m_camera.setViewport(viewport);
    }

    void TearDown() override
    {
        if (Kartenmanager* manager = Kartenmanager::getInstance())
            for (Karte* karte : manager->getKarten())
                karte->setFlight(nullptr);
        clearFlySplines();
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
    }

    static Kartenmanager* km() { return Kartenmanager::getInstance(); }

    // Deals a table of piles "P1", "P2", ... holding the given numbers of face-up cards.
    void dealPiles(const std::vector<int>& counts)
    {
        int total = 0;
        std::wstring piles;
        for (size_t i = 0; i < counts.size(); ++i) {
            total += counts[i];
            piles += L"<STAPEL NAME=\"P" + std::to_wstring(i + 1) + L"\" INIT_KARTEN_SICHTBAR=\"" +
                     std::to_wstring(counts[i]) + L"\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/></STAPEL>";
        }
        km()->reset();
        Lanthorn::XMLNode root = parseTableText(L"<VARIANT_FILE ANZAHL_KARTEN=\"" + std::to_wstring(total) + L"\">" +
                                                piles + L"</VARIANT_FILE>");
        km()->load(root, L"fly-test.sol");
        km()->startGame(&m_camera, L"7", true, {}, {}, 0.0f);
        unsigned dealt = 0;
        for (Kartenstapel* stapel : km()->getStapel())
            dealt += stapel->getKartenCount();
        ASSERT_EQ(dealt, unsigned(total)) << "the fixture table holds the cards asked for";
    }

    // Reads fly splines from text into the registry.
    static void loadText(const std::wstring& text)
    {
        Lanthorn::XMLNode root = parseTableText(L"<FLY_SPLINES>" + text + L"</FLY_SPLINES>");
        loadFlySplines(getFlySplines(), root, L"fly-test.fsp");
    }

    // A segment's attributes and control points as file text.
    static std::wstring segment(const std::wstring& attributes,
                                const std::wstring& points = L"<CONTROL_POINT X=\"0\" Y=\"0.5\"/>"
                                                             L"<CONTROL_POINT X=\"1\" Y=\"0.5\"/>")
    {
        return L"<KARTEN_FLY_SPLINE " + attributes + L">" + points + L"</KARTEN_FLY_SPLINE>";
    }

    // Every card of the table.
    static std::vector<Karte*> allKarten() { return km()->getKarten(); }

    // Runs every card's update in frames of `dt` until no card has a flight, at most
    // `maxSeconds`; returns the time that took (a negative value when flights were left).
    static float runFlights(const float dt, const float maxSeconds)
    {
        float time = 0.0f;
        while (time <= maxSeconds) {
            bool flying = false;
            for (Karte* karte : km()->getKarten())
                flying = flying || karte->getFlight() != nullptr;
            if (!flying)
                return time;
            for (Karte* karte : km()->getKarten())
                karte->update(dt);
            time += dt;
        }
        return -1.0f;
    }

    SolitaireCamera m_camera;
};

// [SECTION] Reading

struct ParamsCase {
    std::wstring attribute; // the PARAMS attribute as written, empty for none
    int expected;
    const char* why;
};

TEST_F(FlySplineTest, ReadsKeysAndParamsWords)
{
    const ParamsCase cases[] = {
        {L"", FLY_USE_POS, "no PARAMS drives the position"},
        {L"PARAMS=\"\"", 0, "an empty PARAMS drives nothing"},
        {L"PARAMS=\"USE_ROT ADD_ROT\"", FLY_USE_ROT | FLY_ADD_ROT, "words OR their bits"},
        {L"PARAMS=\"  USE_SCALE   MULT_SCALE junk use_pos\"", FLY_USE_SCALE | FLY_MULT_SCALE,
         "blanks collapse; unknown and lower-case words add nothing"},
        {L"PARAMS=\"USE_POS USE_ROT USE_SCALE\"", FLY_USE_POS | FLY_USE_ROT | FLY_USE_SCALE, "all three"},
    };
    for (const ParamsCase& c : cases) {
        clearFlySplines();
        loadText(L"<FLY_SPLINE NAME=\"F\">" + segment(c.attribute) + L"</FLY_SPLINE>");
        ASSERT_EQ(getFlySplines().size(), 1u);
        EXPECT_EQ(getFlySplines()[0]->getSegments().at(0)->params, c.expected) << c.why;
    }

    clearFlySplines();
    loadText(L"<FLY_SPLINE NAME=\"A\" USE_MODULO=\"2\" START_AT_PARAM_LAST=\"0.5\">" +
             segment(L"WAIT_TIMER_MAX=\"1.5\" CONSTANT_END_TIME=\"0.1\" TO_SPEED=\"0.25\" ALONG_SPEED=\"4\"",
                     L"<CONTROL_POINT X=\"0.1\" Y=\"0.2\" ROT=\"30\" SCALE=\"2\"/><CONTROL_POINT/>") +
             segment(L"") + L"</FLY_SPLINE><FLY_SPLINE NAME=\"B\"/>");
    ASSERT_EQ(getFlySplines().size(), 2u);
    const FlySpline& a = *getFlySplines()[0];
    EXPECT_EQ(a.getName(), L"A");
    EXPECT_TRUE(a.usesModulo());
    EXPECT_FLOAT_EQ(a.getSegmentTimeFactor(), 0.5f);
    ASSERT_EQ(a.getSegments().size(), 2u);
    const KartenFlySpline& first = *a.getSegments()[0];
    EXPECT_FLOAT_EQ(first.waitSpread, 1.5f);
    EXPECT_TRUE(first.constantEndTime) << "read as a float, not 0 is true";
    EXPECT_FLOAT_EQ(first.approachFactor, 0.25f);
    EXPECT_FLOAT_EQ(first.alongSpeed, 4.0f);
    ASSERT_EQ(first.controlPoints.size(), 2u);
    EXPECT_FLOAT_EQ(first.controlPoints[0].x, 0.1f);
    EXPECT_FLOAT_EQ(first.controlPoints[0].y, 0.2f);
    EXPECT_FLOAT_EQ(first.controlPoints[0].rotation, 30.0f);
    EXPECT_FLOAT_EQ(first.controlPoints[0].scale, 2.0f);
    EXPECT_FLOAT_EQ(first.controlPoints[1].scale, 0.0f) << "absent point values are 0";
    const KartenFlySpline& second = *a.getSegments()[1];
    EXPECT_FLOAT_EQ(second.waitSpread, 0.0f);
    EXPECT_FALSE(second.constantEndTime);
    EXPECT_FLOAT_EQ(second.alongSpeed, 1.0f);
    EXPECT_FLOAT_EQ(second.approachFactor, 1.0f);
    const FlySpline& b = *getFlySplines()[1];
    EXPECT_FALSE(b.usesModulo());
    EXPECT_FLOAT_EQ(b.getSegmentTimeFactor(), 1.0f);
    EXPECT_TRUE(b.getSegments().empty());
}

struct BadNumberCase {
    std::wstring attributes;
    const char* key; // the key the log line names
    const char* why;
};

// Bad numbers are logged with the file's name and the key, and keep the defaults.
TEST_F(FlySplineTest, BadNumbersAreLoggedAndKeepDefaults)
{
    const BadNumberCase cases[] = {
        {L"ALONG_SPEED=\"fast\"", "ALONG_SPEED", "no number"},
        {L"ALONG_SPEED=\"0\"", "ALONG_SPEED", "a speed of 0 would never arrive"},
        {L"ALONG_SPEED=\"-2\"", "ALONG_SPEED", "a negative speed flies backwards"},
        {L"WAIT_TIMER_MAX=\"-1\"", "WAIT_TIMER_MAX", "negative waits"},
        {L"TO_SPEED=\"nan\"", "TO_SPEED", "no finite number"},
        {L"TO_SPEED=\"3\"", "TO_SPEED", "more than the whole way overshoots the path"},
        {L"WAIT_TIMER_MAX=\"1e30\"", "WAIT_TIMER_MAX", "a show that never ends"},
        {L"ALONG_SPEED=\"1e-20\"", "ALONG_SPEED", "a path that is never done"},
    };
    for (const BadNumberCase& c : cases) {
        clearFlySplines();
        LogCapture log;
        loadText(L"<FLY_SPLINE NAME=\"F\">" + segment(c.attributes) + L"</FLY_SPLINE>");
        ASSERT_EQ(getFlySplines().size(), 1u);
        const KartenFlySpline& s = *getFlySplines()[0]->getSegments().at(0);
        EXPECT_FLOAT_EQ(s.alongSpeed, 1.0f) << c.why;
        EXPECT_FLOAT_EQ(s.waitSpread, 0.0f) << c.why;
        EXPECT_FLOAT_EQ(s.approachFactor, 1.0f) << c.why;
        EXPECT_NE(log.text.find("fly-test.fsp"), std::string::npos) << c.why << ": " << log.text;
        EXPECT_NE(log.text.find(c.key), std::string::npos) << c.why << ": " << log.text;
    }
}

// [SECTION] Take-offs and timing

// Three segments one after another, 52 cards: 18, 17 and 17 cards in take-off order; each
// segment starts when the one before has run its wait spread plus its path time.
TEST_F(FlySplineTest, ThreeSegmentsShareFiftyTwoCardsAndFollowEachOther)
{
    dealPiles({13, 13, 13, 13});
    const std::wstring seg = segment(L"WAIT_TIMER_MAX=\"1\" ALONG_SPEED=\"0.5\"");
    loadText(L"<FLY_SPLINE NAME=\"THREE\">" + seg + seg + seg + L"</FLY_SPLINE>");

    const float time = km()->flyKarten(L"THREE");
    EXPECT_FLOAT_EQ(time, 9.0f) << "three segments of 1 + 1 / 0.5 seconds";

    std::map<const Lanthorn::Spline*, std::vector<float>> waitsByPath;
    for (Karte* karte : allKarten()) {
        ASSERT_NE(karte->getFlight(), nullptr);
        EXPECT_EQ(karte->getStapel(), nullptr) << "every card left its pile";
        waitsByPath[karte->getFlight()->path].push_back(karte->getFlight()->wait);
    }
    for (Kartenstapel* stapel : km()->getStapel())
        EXPECT_TRUE(stapel->isEmpty());
    ASSERT_EQ(waitsByPath.size(), 3u);

    // Order the segments by their starts (the smallest wait of each).
    std::vector<std::vector<float>> groups;
    for (auto& entry : waitsByPath) {
        std::sort(entry.second.begin(), entry.second.end());
        groups.push_back(entry.second);
    }
    std::sort(groups.begin(), groups.end(), [](const auto& l, const auto& r) { return l.front() < r.front(); });
    const size_t sizes[] = {18, 17, 17};
    const float starts[] = {0.0f, 3.0f, 6.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(groups[i].size(), sizes[i]) << "segment " << i;
        EXPECT_FLOAT_EQ(groups[i].front(), starts[i]) << "segment " << i << " starts after the ones before";
        // The share is 52 / 3 + 0.5 = 17.5 cards: the waits step by 1 / 17.5 of the spread.
        EXPECT_NEAR(groups[i][1] - groups[i][0], 1.0f / 17.5f, 1e-5f) << "segment " << i;
        EXPECT_LT(groups[i].back(), starts[i] + 1.0f) << "every wait stays within the spread";
    }
}

// The cards leave layer by layer: the top card of every pile in pile order, then the cards
// that lay under them.
TEST_F(FlySplineTest, CardsLeaveLayerByLayer)
{
    dealPiles({3, 2});
    std::vector<Karte*> p1;
    std::vector<Karte*> p2;
    km()->findStapel(L"P1")->getKarten(p1, true, true);
    km()->findStapel(L"P2")->getKarten(p2, true, true);
    ASSERT_EQ(p1.size(), 3u);
    ASSERT_EQ(p2.size(), 2u);
    // Pile order runs from the bottom card to the top card.
    const std::vector<Karte*> order = {p1[2], p2[1], p1[1], p2[0], p1[0]};

    loadText(L"<FLY_SPLINE NAME=\"ONE\">" + segment(L"WAIT_TIMER_MAX=\"5.5\"") + L"</FLY_SPLINE>");
    km()->flyKarten(L"ONE");
    // Share 5 / 1 + 0.5 = 5.5: the k-th card waits k seconds.
    for (size_t k = 0; k < order.size(); ++k) {
        ASSERT_NE(order[k]->getFlight(), nullptr);
        EXPECT_FLOAT_EQ(order[k]->getFlight()->wait, float(k)) << "take-off " << k;
    }
}

// With USE_MODULO the cards alternate between the segments, which all start at once; the
// show lasts the longest segment time divided by the number of segments.
TEST_F(FlySplineTest, ModuloAlternatesSegmentsAndHalvesTheTime)
{
    dealPiles({4});
    loadText(L"<FLY_SPLINE NAME=\"TURNS\" USE_MODULO=\"1\">" + segment(L"WAIT_TIMER_MAX=\"1\" ALONG_SPEED=\"1\"") +
             segment(L"WAIT_TIMER_MAX=\"0\" ALONG_SPEED=\"0.25\"") + L"</FLY_SPLINE>");
    std::vector<Karte*> pile;
    km()->findStapel(L"P1")->getKarten(pile, true, true);
    ASSERT_EQ(pile.size(), 4u);

    EXPECT_FLOAT_EQ(km()->flyKarten(L"TURNS"), 2.0f) << "max(1 + 1, 0 + 4) / 2";
    // Take-off order is top first; cards 0 and 2 fly the first segment, 1 and 3 the second.
    const Karte* k0 = pile[3];
    const Karte* k1 = pile[2];
    const Karte* k2 = pile[1];
    const Karte* k3 = pile[0];
    EXPECT_EQ(k0->getFlight()->path, k2->getFlight()->path);
    EXPECT_EQ(k1->getFlight()->path, k3->getFlight()->path);
    EXPECT_NE(k0->getFlight()->path, k1->getFlight()->path);
    // Share 4 / 2 + 0.5 = 2.5; no segment start is added.
    EXPECT_FLOAT_EQ(k0->getFlight()->wait, 0.0f);
    EXPECT_FLOAT_EQ(k2->getFlight()->wait, 1.0f / 2.5f);
    EXPECT_FLOAT_EQ(k1->getFlight()->wait, 0.0f);
    EXPECT_FLOAT_EQ(k3->getFlight()->wait, 0.0f);
    EXPECT_FLOAT_EQ(k1->getFlight()->alongSpeed, 0.25f);
}

struct SoundCase {
    std::vector<int> piles;
    std::vector<float> delays; // as fractions of the show's time
};

// One take-off sound for every 14 cards, spread evenly over the show.
TEST_F(FlySplineTest, TakeOffSoundsForEveryFourteenCards)
{
    const SoundCase cases[] = {
        {{13}, {}},
        {{14}, {0.0f}},
        {{13, 13, 13, 13}, {0.0f, 1.0f / 3.0f, 2.0f / 3.0f}},
    };
    for (const SoundCase& c : cases) {
        clearFlySplines();
        dealPiles(c.piles);
        loadText(L"<FLY_SPLINE NAME=\"S\">" + segment(L"WAIT_TIMER_MAX=\"2\" ALONG_SPEED=\"0.5\"") + L"</FLY_SPLINE>");
        const std::vector<ScheduledSound> before = km()->getScheduledSounds();
        const float time = km()->flyKarten(L"S");
        ASSERT_FLOAT_EQ(time, 4.0f);
        std::vector<ScheduledSound> added(km()->getScheduledSounds().begin() + long(before.size()),
                                          km()->getScheduledSounds().end());
        ASSERT_EQ(added.size(), c.delays.size()) << c.piles.size() << " piles";
        for (size_t i = 0; i < added.size(); ++i) {
            EXPECT_EQ(added[i].second, L"WHOOSH");
            EXPECT_FLOAT_EQ(added[i].first, c.delays[i] * time);
        }
        for (Karte* karte : km()->getKarten())
            karte->setFlight(nullptr);
    }
}

// [SECTION] Advancing a flight

// The point of the segment's path (built with the camera as it stands) at that progress.
Lanthorn::SplinePoint pathPointAfter(const KartenFlySpline& segment, SolitaireCamera& camera, float progress)
{
    Lanthorn::Spline* path = segment.buildSpline(&camera);
    const Lanthorn::SplinePoint point = path->getPoint(path->getParameterAtDistance(path->getLength() * progress));
    path->release();
    return point;
}

// "TO_SPEED" 1 puts the card on the path point every frame; 0.5 covers half of the way. A
// frame is the table's step of 1/60 s: an update thirty frames long leaves the card where
// thirty updates of one frame do.
TEST_F(FlySplineTest, ApproachFactorCoversItsShareOfTheWayEachFrame)
{
    const float frame = KartenFlug::FRAME;
    for (float approach : {1.0f, 0.5f}) {
        D3DXVECTOR2 after[2];
        for (int run = 0; run < 2; ++run) {
            clearFlySplines();
            dealPiles({1});
            Karte* karte = km()->getKarten().at(0);
            D3DXVECTOR2 start;
            karte->getPosition(start, true);
            loadText(L"<FLY_SPLINE NAME=\"F\">" +
                     segment(L"ALONG_SPEED=\"0.5\" TO_SPEED=\"" + std::to_wstring(approach) + L"\"",
                             L"<CONTROL_POINT X=\"0.1\" Y=\"0.2\"/><CONTROL_POINT X=\"0.5\" Y=\"0.9\"/>"
                             L"<CONTROL_POINT X=\"0.9\" Y=\"0.3\"/>") +
                     L"</FLY_SPLINE>");
            km()->flyKarten(L"F");
            ASSERT_NE(karte->getFlight(), nullptr);

            if (run == 0) {
                karte->update(frame);
                const Lanthorn::SplinePoint q =
                    pathPointAfter(*getFlySplines()[0]->getSegments()[0], m_camera, 0.5f * frame);
                D3DXVECTOR2 now;
                karte->getPosition(now, true);
                EXPECT_NEAR(now.x, start.x + (q.position.x - start.x) * approach, 1e-3f) << "approach " << approach;
                EXPECT_NEAR(now.y, start.y + (q.position.y - start.y) * approach, 1e-3f) << "approach " << approach;
                for (int i = 1; i < 30; ++i)
                    karte->update(frame);
            } else {
                karte->update(30.0f * frame);
            }
            karte->getPosition(after[run], true);
            karte->setFlight(nullptr);
        }
        EXPECT_NEAR(after[1].x, after[0].x, 0.05f) << "approach " << approach;
        EXPECT_NEAR(after[1].y, after[0].y, 0.05f) << "approach " << approach;
    }
}

// The path runs through the control points placed on the table by the camera's current state.
TEST_F(FlySplineTest, PathIsFixedInTableCoordinates)
{
    dealPiles({1}); // fits the camera to the table: some position and zoom other than the start
    loadText(L"<FLY_SPLINE NAME=\"F\">" +
             segment(L"", L"<CONTROL_POINT X=\"0.1\" Y=\"0.2\" ROT=\"15\" SCALE=\"3\"/>"
                          L"<CONTROL_POINT X=\"0.9\" Y=\"0.7\"/>") +
             L"</FLY_SPLINE>");
    Lanthorn::Spline* path = getFlySplines()[0]->getSegments()[0]->buildSpline(&m_camera);
    ASSERT_EQ(path->getControlPoints().size(), 2u);
    const D3DXVECTOR2 relative[] = {D3DXVECTOR2(0.1f, 0.2f), D3DXVECTOR2(0.9f, 0.7f)};
    for (int i = 0; i < 2; ++i) {
        D3DXVECTOR2 table;
        m_camera.relativeToTable(table, relative[i], false);
        EXPECT_FLOAT_EQ(path->getControlPoints()[i].position.x, table.x) << i;
        EXPECT_FLOAT_EQ(path->getControlPoints()[i].position.y, table.y) << i;
        EXPECT_FLOAT_EQ(path->getControlPoints()[i].position.z, 0.0f) << i;
    }
    EXPECT_FLOAT_EQ(path->getControlPoints()[0].userData.x, 15.0f) << "rotation rides in the user data";
    EXPECT_FLOAT_EQ(path->getControlPoints()[0].userData.y, 3.0f) << "scale rides in the user data";
    EXPECT_GT(path->getLength(), 0.0f);
    path->release();
}

struct DrivenCase {
    std::wstring params;
    float pathRotation;
    float pathScale;
    float expectedRotation;
    float expectedScale;
    const char* why;
};

// The card starts at rotation 30 and scale 2; the path carries a constant rotation and scale.
TEST_F(FlySplineTest, RotationAndScaleFollowThePath)
{
    const DrivenCase cases[] = {
        {L"USE_ROT", 0.0f, 1.0f, 0.0f, 2.0f, "USE_ROT turns the card to the path's 0 degrees"},
        {L"USE_ROT ADD_ROT", 0.0f, 1.0f, 30.0f, 2.0f, "ADD_ROT keeps the take-off rotation"},
        {L"USE_ROT ADD_ROT", 45.0f, 1.0f, 75.0f, 2.0f, "ADD_ROT adds the path's rotation"},
        {L"USE_SCALE", 0.0f, 0.5f, 30.0f, 0.5f, "USE_SCALE takes the path's scale"},
        {L"USE_SCALE MULT_SCALE", 0.0f, 0.5f, 30.0f, 1.0f, "MULT_SCALE multiplies the take-off scale"},
        {L"USE_POS", 90.0f, 3.0f, 30.0f, 2.0f, "position alone leaves rotation and scale"},
    };
    for (const DrivenCase& c : cases) {
        clearFlySplines();
        dealPiles({1});
        Karte* karte = km()->getKarten().at(0);
        karte->rotateTo(30.0f, 0.0f, 0.0f, false);
        karte->setScale(2.0f, 0.0f, 0.0f);
        karte->update(0.0f);
        ASSERT_FLOAT_EQ(karte->rotation.current, 30.0f);
        const std::wstring rot = std::to_wstring(c.pathRotation);
        const std::wstring scale = std::to_wstring(c.pathScale);
        loadText(L"<FLY_SPLINE NAME=\"F\">" +
                 segment(L"ALONG_SPEED=\"0.5\" PARAMS=\"" + c.params + L"\"",
                         L"<CONTROL_POINT X=\"0\" Y=\"0\" ROT=\"" + rot + L"\" SCALE=\"" + scale +
                             L"\"/><CONTROL_POINT X=\"1\" Y=\"1\" ROT=\"" + rot + L"\" SCALE=\"" + scale + L"\"/>") +
                 L"</FLY_SPLINE>");
        km()->flyKarten(L"F");
        karte->update(0.25f);
        EXPECT_NEAR(karte->rotation.current, c.expectedRotation, 1e-3f) << c.why;
        EXPECT_NEAR(karte->scale.current, c.expectedScale, 1e-3f) << c.why;
        karte->setFlight(nullptr);
    }
}

// With CONSTANT_END_TIME every card of the segment lands 1 / ALONG_SPEED after the segment's
// start, whatever its wait; a wait spread that eats the whole time still gives every card a
// finite forward speed, so those flights end too.
TEST_F(FlySplineTest, ConstantEndTimeLandsTogetherAndKeepsSpeedsFinite)
{
    dealPiles({6});
    loadText(L"<FLY_SPLINE NAME=\"C\">" + segment(L"CONSTANT_END_TIME=\"1\" WAIT_TIMER_MAX=\"1.5\" ALONG_SPEED=\"0.5\"") +
             L"</FLY_SPLINE>");
    EXPECT_FLOAT_EQ(km()->flyKarten(L"C"), 2.0f) << "a constant end time ignores the wait spread";
    for (Karte* karte : km()->getKarten()) {
        const KartenFlug& flight = *karte->getFlight();
        EXPECT_NEAR(flight.wait + 1.0f / flight.alongSpeed, 2.0f, 1e-4f) << "wait " << flight.wait;
    }
    EXPECT_NEAR(runFlights(1.0f / 64.0f, 10.0f), 2.0f, 1.0f / 32.0f) << "all land at 2 seconds";

    // A spread of 3 seconds against a path time of 2: the late cards fly a short, finite hop.
    clearFlySplines();
    dealPiles({6});
    loadText(L"<FLY_SPLINE NAME=\"C\">" + segment(L"CONSTANT_END_TIME=\"1\" WAIT_TIMER_MAX=\"3\" ALONG_SPEED=\"0.5\"") +
             L"</FLY_SPLINE>");
    km()->flyKarten(L"C");
    for (Karte* karte : km()->getKarten()) {
        const float speed = karte->getFlight()->alongSpeed;
        EXPECT_TRUE(std::isfinite(speed) && speed > 0.0f) << "wait " << karte->getFlight()->wait;
        EXPECT_LE(speed, 0.5f / KartenFlySpline::MIN_FLIGHT_SHARE * 1.0001f);
    }
    EXPECT_GT(runFlights(1.0f / 64.0f, 10.0f), 0.0f) << "every flight ends";
}

// A new flight replaces the running one and starts from where the card is now.
TEST_F(FlySplineTest, NewFlightReplacesTheRunningOne)
{
    dealPiles({1});
    Karte* karte = km()->getKarten().at(0);
    karte->moveTo(D3DXVECTOR2(12.0f, 34.0f), 0.0f, 0.0f);
    karte->update(0.0f);
    karte->setFlight(new KartenFlug());
    auto* second = new KartenFlug();
    second->progress = 0.7f;
    karte->setFlight(second);
    EXPECT_EQ(karte->getFlight(), second);
    EXPECT_FLOAT_EQ(second->startX, 12.0f);
    EXPECT_FLOAT_EQ(second->startY, 34.0f);
    EXPECT_FLOAT_EQ(second->progress, 0.0f);
    karte->update(1.0f);
    EXPECT_EQ(karte->getFlight(), nullptr) << "a flight without a path ends with its progress";
}

// [SECTION] Nothing to fly

// A fly spline without segments, or a name no fly spline bears, leaves the table untouched.
TEST_F(FlySplineTest, NoSegmentsOrUnknownNameFliesNothing)
{
    dealPiles({5, 3});
    LogCapture log;
    loadText(L"<FLY_SPLINE NAME=\"EMPTY\" USE_MODULO=\"1\"/><FLY_SPLINE NAME=\"EMPTY2\"/>");
    EXPECT_NE(log.text.find("fly-test.fsp"), std::string::npos) << log.text;
    for (const wchar_t* name : {L"EMPTY", L"EMPTY2", L"NO_SUCH_SHOW"}) {
        EXPECT_FLOAT_EQ(km()->flyKarten(name), 0.0f) << name;
        EXPECT_EQ(km()->findStapel(L"P1")->getKartenCount(), 5u) << name;
        EXPECT_EQ(km()->findStapel(L"P2")->getKartenCount(), 3u) << name;
        EXPECT_TRUE(km()->getScheduledSounds().empty()) << name;
        for (Karte* karte : km()->getKarten())
            EXPECT_EQ(karte->getFlight(), nullptr) << name;
    }
}

// A missing file is logged and leaves the registry empty, so no show is found.
TEST_F(FlySplineTest, MissingFileLeavesNoShows)
{
    dealPiles({2});
    const std::string missing =
        (std::filesystem::temp_directory_path() / "fly-test-missing" / "NoSuch.fsp").string();
    LogCapture log;
    EXPECT_FALSE(loadFlySplinesFile(std::wstring(missing.begin(), missing.end())));
    EXPECT_NE(log.text.find("NoSuch.fsp"), std::string::npos) << log.text;
    EXPECT_TRUE(getFlySplines().empty());
    EXPECT_FLOAT_EQ(km()->flyKarten(L"KARTEN_FLY_WIN"), 0.0f);
    EXPECT_EQ(km()->findStapel(L"P1")->getKartenCount(), 2u);
}

// [SECTION] The game's own data

std::wstring readDataFile(const std::string& name)
{
    std::ifstream in(std::string(QUINDLE_SOURCE_DIR) + "/data/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    return std::wstring(text.begin(), text.end()); // the files are plain ASCII
}

// The file loads without a logged problem, every style names shows that it holds (its own or
// the default names), and every show sends a full table off and runs to its end.
TEST_F(FlySplineTest, GameDataShowsExistAndRunToTheirEnd)
{
    {
        LogCapture log;
        Lanthorn::XMLNode root;
        ASSERT_TRUE(Lanthorn::readXML(root, readDataFile("FlySplines.fsp"), 1));
        loadFlySplines(getFlySplines(), root, L"data\\FlySplines.fsp");
        EXPECT_EQ(log.text.find("FlySplines"), std::string::npos) << log.text;
    }
    ASSERT_FALSE(getFlySplines().empty());

    Lanthorn::XMLNode styles;
    ASSERT_TRUE(Lanthorn::readXML(styles, readDataFile("Styles.sty"), 1));
    int styleCount = 0;
    for (Lanthorn::XMLNode* child : styles.children()) {
        if (!child || child->getName() != L"STYLE")
            continue;
        ++styleCount;
        auto* style = new Style(*child);
        style->setDefaults();
        style->load(*child);
        for (const std::wstring& name : {style->kartenFlyWin, style->kartenFlyLose})
            EXPECT_NE(Lanthorn::findByName(getFlySplines(), name), nullptr)
                << "style " << std::string(style->getName().begin(), style->getName().end()) << " names "
                << std::string(name.begin(), name.end());
        style->release();
    }
    EXPECT_GT(styleCount, 0);

    for (FlySpline* show : getFlySplines()) {
        const std::string name(show->getName().begin(), show->getName().end());
        dealPiles({13, 13, 13, 13});
        const float time = km()->flyKarten(show->getName());
        EXPECT_GT(time, 0.0f) << name;
        for (Karte* karte : km()->getKarten())
            EXPECT_NE(karte->getFlight(), nullptr) << name;
        EXPECT_GT(runFlights(1.0f / 60.0f, time + 30.0f), 0.0f) << name << ": every flight ends";
        for (Karte* karte : km()->getKarten()) {
            D3DXVECTOR2 at;
            karte->getPosition(at, true);
            EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y)) << name;
            EXPECT_TRUE(std::isfinite(karte->rotation.current) && std::isfinite(karte->scale.current)) << name;
        }
    }
}

// Where every card of the table is, with its scale, after its flight.
struct Landing {
    D3DXVECTOR2 position;
    float scale;
};
std::vector<Landing> landings()
{
    std::vector<Landing> out;
    for (Karte* karte : Kartenmanager::getInstance()->getKarten()) {
        Landing landing;
        karte->getPosition(landing.position, true);
        landing.scale = karte->scale.current;
        out.push_back(landing);
    }
    return out;
}

// The latest moment a card of the show lands: its segment's start (segments one after another
// start when the one before has run its time times the segment time factor; taking turns, all
// start at once), its wait and its path time. With a constant end time the cards land
// together, unless the wait spread leaves a card less than the smallest share of the path time.
float latestLanding(const FlySpline& show)
{
    float start = 0.0f;
    float latest = 0.0f;
    for (const KartenFlySpline* segment : show.getSegments()) {
        const float path = 1.0f / segment->alongSpeed;
        const float landing = segment->constantEndTime
                                  ? std::max(path, segment->waitSpread + path * KartenFlySpline::MIN_FLIGHT_SHARE)
                                  : segment->waitSpread + path;
        latest = std::max(latest, start + landing);
        if (!show.usesModulo())
            start += ((segment->constantEndTime ? 0.0f : segment->waitSpread) + path) * show.getSegmentTimeFactor();
    }
    return latest;
}

// On a slow machine the table is updated in long steps. Every show of the game's data file,
// flown in updates of half a second, ends with the update in which its last card lands, and
// leaves every card where sixty updates a second leave it: off the screen or
// shrunk to nothing, never stranded on the table half-way along its path.
TEST_F(FlySplineTest, LongUpdatesEndTheShowOnTimeWhereShortOnesDo)
{
    Lanthorn::XMLNode root;
    ASSERT_TRUE(Lanthorn::readXML(root, readDataFile("FlySplines.fsp"), 1));
    loadFlySplines(getFlySplines(), root, L"data\\FlySplines.fsp");
    ASSERT_FALSE(getFlySplines().empty());

    const float frame = KartenFlug::FRAME;
    const float slowStep = 0.5f;
    for (FlySpline* show : getFlySplines()) {
        const std::string name(show->getName().begin(), show->getName().end());
        const float latest = latestLanding(*show);
        std::vector<Landing> landed[2];
        for (int run = 0; run < 2; ++run) {
            dealPiles({13, 13, 13, 13});
            km()->flyKarten(show->getName());
            const float step = run == 0 ? frame : slowStep;
            const float took = runFlights(step, latest + 10.0f);
            EXPECT_GE(took, 0.0f) << name << ": every flight ends";
            EXPECT_LE(took, latest + step * 1.01f) << name << " in steps of " << step;
            landed[run] = landings();
        }
        ASSERT_EQ(landed[0].size(), landed[1].size());
        for (size_t i = 0; i < landed[0].size(); ++i) {
            const Landing& quick = landed[0][i];
            const Landing& slow = landed[1][i];
            // On the screen of 1000 x 800 pixels: within 1 % of its width, and a card's centre
            // more than half a card outside is off it.
            D3DXVECTOR2 quickOnScreen;
            D3DXVECTOR2 slowOnScreen;
            m_camera.tableToScreen(quickOnScreen, quick.position, false);
            m_camera.tableToScreen(slowOnScreen, slow.position, false);
            EXPECT_NEAR(slowOnScreen.x, quickOnScreen.x, 10.0f) << name << " card " << i;
            EXPECT_NEAR(slowOnScreen.y, quickOnScreen.y, 10.0f) << name << " card " << i;
            EXPECT_NEAR(slow.scale, quick.scale, 0.01f) << name << " card " << i;
            const bool offScreen = slowOnScreen.x < -44.0f || slowOnScreen.x > 1044.0f || slowOnScreen.y < -64.0f ||
                                   slowOnScreen.y > 864.0f;
            EXPECT_TRUE(offScreen || slow.scale < 0.01f)
                << name << " card " << i << " stays at " << slowOnScreen.x << ", " << slowOnScreen.y;
        }
    }
}

} // namespace
