// Cards: every visible property animates at a positive speed, jumps at speed 0 and waits for
// the delay timer when delayed; angles of any size fold without hanging; values that are no
// finite number never hang or spread; the highlight swings; the card follows the style
// manager's style and card set.

#include "game/table/Karte.h"
#include "game/table/Kartenset.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Solitaire;

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// [SECTION] Fixture

// A fresh style manager with two styles ("A" current) whose move pace is 100 units per second
// up to a distance of 100, and cards that are released at the end of each test.
class KarteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StyleManager::destroyInstance();
        Lanthorn::XMLNode root;
        ASSERT_TRUE(Lanthorn::readXML(root, L"<STYLES><STYLE NAME=\"A\"/><STYLE NAME=\"B\"/></STYLES>", 1));
        manager()->load(root);
        ASSERT_NE(style(), nullptr);
        ASSERT_EQ(style()->getName(), L"A");
        style()->anordnenSpeedMaxLinDist = 100.0f;
        style()->anordnenSpeedSpeedMult = 100.0f;
        style()->anordnenSpeed = 0.0f;
    }

    void TearDown() override
    {
        for (Karte* karte : m_karten)
            karte->release();
        StyleManager::destroyInstance();
    }

    static StyleManager* manager() { return StyleManager::getInstance(); }
    static Style* style() { return manager()->getStyle(); }

    Karte* makeKarte(Wert wert = 4, Farbe farbe = FARBE_HERZ)
    {
        auto* karte = new Karte(wert, farbe, 0, unsigned(m_karten.size()));
        m_karten.push_back(karte);
        return karte;
    }

    // A card set of the given name made current; the manager holds it.
    static Kartenset* selectKartenset(const std::wstring& name)
    {
        Lanthorn::XMLNode root;
        EXPECT_TRUE(Lanthorn::readXML(root, L"<KARTENSET NAME=\"" + name + L"\" DEFAULT_SIZE=\"88 128\"/>", 1));
        auto* kartenset = new Kartenset(root);
        manager()->addKartenset(kartenset);
        manager()->selectKartenset(kartenset);
        kartenset->release();
        return kartenset;
    }

    // Runs the per-frame update in steps of 1/100 s.
    static void run(Karte* karte, float seconds)
    {
        for (int i = 0, steps = int(std::lround(seconds * 100.0f)); i < steps; ++i)
            karte->update(0.01f);
    }

    std::vector<Karte*> m_karten;
};

void expectPosition(const D3DXVECTOR2& actual, float x, float y)
{
    EXPECT_NEAR(actual.x, x, 1e-3f);
    EXPECT_NEAR(actual.y, y, 1e-3f);
}

bool isFiniteCard(const Karte& karte)
{
    return std::isfinite(karte.position.current.x) && std::isfinite(karte.position.current.y) &&
           std::isfinite(karte.rotation.current) && std::isfinite(karte.scale.current) &&
           std::isfinite(karte.alpha.current) && std::isfinite(karte.turn.current) &&
           std::isfinite(karte.lock.current.x) && std::isfinite(karte.key.current.x);
}

// [SECTION] Identity

TEST_F(KarteTest, IsNamedBySuitAndValueWords)
{
    struct Case {
        Farbe farbe;
        Wert wert;
        const wchar_t* name;
    };
    const Case cases[] = {
        {FARBE_HERZ, 9, L"HERZ 10"},
        {FARBE_KREUZ, 0, L"KREUZ ASS"},
        {FARBE_PIK, 12, L"PIK K\u00D6NIG"},
        {FARBE_EXTRA, 3, L"EXTRA 4"}, // a star card keeps its star type as the value
    };
    for (const Case& c : cases)
        EXPECT_EQ(makeKarte(c.wert, c.farbe)->getName(), c.name);
}

// [SECTION] Jumps and animations

// One visible property: a setter call and what the card shows once it is done.
struct PropertyCase {
    const char* name;
    std::function<void(Karte&, float speed, float delay)> set;
    std::function<bool(const Karte&)> reachedTarget; // the current value is the requested one
    std::function<bool(const Karte&)> targetIsEnd;   // the running change ends at the requested value
};

std::vector<PropertyCase> propertyCases()
{
    const D3DXVECTOR4 lockValue(1.0f, 2.0f, 3.0f, 4.0f);
    return {
        {"position", [](Karte& k, float s, float d) { k.moveTo(D3DXVECTOR2(40.0f, -30.0f), s, d); },
         [](const Karte& k) { return k.position.current == D3DXVECTOR2(40.0f, -30.0f); },
         [](const Karte& k) { return k.position.end == D3DXVECTOR2(40.0f, -30.0f); }},
        {"rotation", [](Karte& k, float s, float d) { k.rotateTo(45.0f, s, d, true); },
         [](const Karte& k) { return k.rotation.current == 45.0f; },
         [](const Karte& k) { return k.rotation.end == 45.0f; }},
        {"face up", [](Karte& k, float s, float d) { k.setVisible(true, s, d); },
         [](const Karte& k) { return k.turn.current == 1.0f; },
         [](const Karte& k) { return k.turn.end == 1.0f; }},
        {"scale", [](Karte& k, float s, float d) { k.setScale(1.5f, s, d); },
         [](const Karte& k) { return k.scale.current == 1.5f; },
         [](const Karte& k) { return k.scale.end == 1.5f; }},
        {"alpha", [](Karte& k, float s, float d) { k.setAlpha(0.25f, s, d); },
         [](const Karte& k) { return k.alpha.current == 0.25f; },
         [](const Karte& k) { return k.alpha.end == 0.25f; }},
        {"lock", [lockValue](Karte& k, float s, float d) { k.setLock(lockValue, s, d); },
         [lockValue](const Karte& k) { return k.lock.current == lockValue; },
         [lockValue](const Karte& k) { return k.lock.end == lockValue; }},
        {"key", [lockValue](Karte& k, float s, float d) { k.setKey(lockValue, s, d); },
         [lockValue](const Karte& k) { return k.key.current == lockValue; },
         [lockValue](const Karte& k) { return k.key.end == lockValue; }},
    };
}

TEST_F(KarteTest, SpeedZeroJumpsAndAPositiveSpeedAnimates)
{
    for (const PropertyCase& c : propertyCases()) {
        Karte* jumping = makeKarte();
        c.set(*jumping, 0.0f, 0.0f);
        EXPECT_TRUE(c.reachedTarget(*jumping)) << c.name << " should jump at speed 0";

        Karte* animated = makeKarte();
        c.set(*animated, 2.0f, 0.0f);
        EXPECT_TRUE(c.targetIsEnd(*animated)) << c.name;
        EXPECT_FALSE(c.reachedTarget(*animated)) << c.name << " should not jump at speed 2";
        run(animated, 0.1f);
        EXPECT_FALSE(c.reachedTarget(*animated)) << c.name << " arrived too early";
        run(animated, 2.0f);
        EXPECT_TRUE(c.reachedTarget(*animated)) << c.name << " never arrived";
    }
}

TEST_F(KarteTest, SpeedsThatAreNoPositiveNumberJump)
{
    // A negative or NaN speed would leave the value at its start for good.
    for (float speed : {-1.0f, NaN, -INF}) {
        for (const PropertyCase& c : propertyCases()) {
            Karte* karte = makeKarte();
            c.set(*karte, speed, 0.0f);
            EXPECT_TRUE(c.reachedTarget(*karte)) << c.name << " at speed " << speed;
        }
    }
    for (const PropertyCase& c : propertyCases()) {
        Karte* karte = makeKarte();
        c.set(*karte, INF, 0.0f);
        karte->update(0.01f);
        EXPECT_TRUE(c.reachedTarget(*karte)) << c.name << " at an infinite speed";
    }
}

TEST_F(KarteTest, ScaleRunsLinearlyAtItsSpeed)
{
    Karte* karte = makeKarte();
    karte->setScale(2.0f, 2.0f, 0.0f);
    run(karte, 0.25f);
    EXPECT_NEAR(karte->scale.current, 1.5f, 1e-4f);
    run(karte, 0.25f);
    EXPECT_FLOAT_EQ(karte->scale.current, 2.0f);
}

TEST_F(KarteTest, MovesKeepASteadyPaceUpToTheStyleDistance)
{
    // Pace 100 units per second up to a distance of 100; longer moves take one second.
    struct Case {
        float distance;
        float afterHalfASecond;
        float afterOneSecond;
    };
    const Case cases[] = {
        {50.0f, 50.0f, 50.0f},
        {100.0f, 50.0f, 100.0f},
        {200.0f, 100.0f, 200.0f}, // twice the distance, the same time
    };
    for (const Case& c : cases) {
        Karte* karte = makeKarte();
        karte->moveTo(D3DXVECTOR2(c.distance, 0.0f), 1.0f, 0.0f);
        run(karte, 0.5f);
        EXPECT_NEAR(karte->position.current.x, c.afterHalfASecond, 0.01f) << c.distance;
        run(karte, 0.5f);
        EXPECT_NEAR(karte->position.current.x, c.afterOneSecond, 0.01f) << c.distance;
    }
}

TEST_F(KarteTest, MovingToNearlyTheSameTargetRestartsNothing)
{
    Karte* karte = makeKarte();
    karte->moveTo(D3DXVECTOR2(100.0f, 0.0f), 1.0f, 0.0f);
    run(karte, 0.25f);
    const float progress = karte->position.position;

    karte->moveTo(D3DXVECTOR2(100.05f, 0.05f), 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(karte->position.position, progress);
    expectPosition(karte->position.end, 100.0f, 0.0f);

    // At speed 0 the running move jumps to its own end.
    karte->moveTo(D3DXVECTOR2(100.05f, 0.05f), 0.0f, 0.0f);
    expectPosition(karte->position.current, 100.0f, 0.0f);

    D3DXVECTOR2 seen;
    karte->getPosition(seen, true);
    expectPosition(seen, 100.0f, 0.0f);
}

// [SECTION] Angles

TEST_F(KarteTest, NormalisedAnglesFoldIntoAHalfTurn)
{
    struct Case {
        float angle;
        bool normalise;
        float end;
    };
    const Case cases[] = {
        {270.0f, true, 90.0f},
        {90.0f, true, 90.0f},   // 90 stays 90
        {-90.0f, true, -90.0f},
        {-100.0f, true, 80.0f},
        {180.0f, true, 0.0f},
        {450.0f, true, 90.0f},
        {-270.0f, true, -90.0f},
        {91.0f, true, -89.0f},
        {270.0f, false, 270.0f},
        {1e30f, false, 1e30f},
    };
    for (const Case& c : cases) {
        Karte* karte = makeKarte();
        karte->rotateTo(c.angle, 1.0f, 0.0f, c.normalise);
        EXPECT_NEAR(karte->rotation.end, c.end, 1e-3f) << c.angle;
        EXPECT_TRUE(karte->rotation.running);
    }
}

TEST_F(KarteTest, HugeAnglesFoldAtOnce)
{
    // Folding step by step would never end for these: 180 is lost below their precision.
    for (float angle : {1e10f, -1e10f, 1e30f, FLT_MAX, -FLT_MAX, 16777217.0f * 180.0f}) {
        Karte* karte = makeKarte();
        karte->rotateTo(angle, 0.0f, 0.0f, true);
        EXPECT_GE(karte->rotation.current, -90.0f) << angle;
        EXPECT_LE(karte->rotation.current, 90.0f) << angle;
    }
}

TEST_F(KarteTest, ValuesThatAreNoFiniteNumberAreIgnored)
{
    Karte* karte = makeKarte();
    karte->moveTo(D3DXVECTOR2(5.0f, 6.0f), 0.0f, 0.0f);
    karte->rotateTo(30.0f, 0.0f, 0.0f, true);

    karte->rotateTo(NaN, 0.0f, 0.0f, true);
    karte->rotateTo(INF, 0.0f, 0.0f, true);
    karte->rotateTo(-INF, 1.0f, 0.5f, false);
    karte->moveTo(D3DXVECTOR2(NaN, 1.0f), 0.0f, 0.0f);
    karte->moveTo(D3DXVECTOR2(1.0f, INF), 1.0f, 0.5f);
    karte->setScale(INF, 0.0f, 0.0f);
    karte->setAlpha(NaN, 0.0f, 0.0f);
    karte->setLock(D3DXVECTOR4(NaN, 0.0f, 0.0f, 0.0f), 0.0f, 0.0f);
    karte->setKey(D3DXVECTOR4(0.0f, 0.0f, 0.0f, -INF), 0.0f, 0.0f);

    EXPECT_EQ(karte->getDelayBits(), 0);
    expectPosition(karte->position.current, 5.0f, 6.0f);
    EXPECT_FLOAT_EQ(karte->rotation.current, 30.0f);
    EXPECT_TRUE(isFiniteCard(*karte));
}

TEST_F(KarteTest, TimesThatAreNoFiniteNumberNeverHang)
{
    // A delay without end starts the change at once instead of parking it for good.
    Karte* delayed = makeKarte();
    delayed->setScale(2.0f, 0.0f, INF);
    EXPECT_FLOAT_EQ(delayed->scale.current, 2.0f);

    for (float time : {NaN, INF, -INF}) {
        Karte* karte = makeKarte();
        karte->setAlpha(0.5f, 0.0f, 1.0f);
        karte->setDelay(time, DELAY_POSITION);
        EXPECT_FLOAT_EQ(karte->alpha.current, 0.5f) << time;
        EXPECT_EQ(karte->getDelayBits(), 0) << time;
    }

    // NaN and negative steps change nothing; an infinite step finishes everything.
    Karte* karte = makeKarte();
    karte->setScale(3.0f, 1.0f, 0.0f);
    karte->setVisible(true, 1.0f, 0.5f);
    karte->setSelectState(SELECT_MOVEABLE, 1.0f);
    karte->update(NaN);
    karte->update(-1.0f);
    EXPECT_FLOAT_EQ(karte->scale.current, 1.0f);
    EXPECT_FLOAT_EQ(karte->getDelayTimer(), 0.5f);
    karte->update(INF);
    EXPECT_FLOAT_EQ(karte->scale.current, 3.0f);
    EXPECT_EQ(karte->getSelectState(), SELECT_NONE);
    EXPECT_TRUE(karte->isVisible());
    karte->update(INF);
    EXPECT_TRUE(isFiniteCard(*karte));
}

// [SECTION] Delays

TEST_F(KarteTest, ADelayedChangeWaitsAndTakesTheLastRequest)
{
    for (const PropertyCase& c : propertyCases()) {
        Karte* karte = makeKarte();
        // A first request parked for 0.3 s, then the same property asked again at once: the
        // second request waits too and is what the card does when the delay ends.
        c.set(*karte, 0.0f, 0.3f);
        EXPECT_FALSE(c.targetIsEnd(*karte)) << c.name << " started before its delay";
        c.set(*karte, 0.0f, 0.0f);
        EXPECT_FALSE(c.targetIsEnd(*karte)) << c.name << " did not wait for the running delay";
        run(karte, 0.25f);
        EXPECT_FALSE(c.reachedTarget(*karte)) << c.name;
        run(karte, 0.1f);
        EXPECT_TRUE(c.reachedTarget(*karte)) << c.name << " never started";
        EXPECT_EQ(karte->getDelayBits(), 0);
    }
}

TEST_F(KarteTest, TheLastRequestWinsWhenTheDelayEnds)
{
    Karte* karte = makeKarte();
    karte->setScale(1.5f, 1.0f, 0.3f);
    karte->setScale(2.0f, 1.0f, 0.0f);
    run(karte, 0.31f);
    EXPECT_FLOAT_EQ(karte->scale.end, 2.0f);
    EXPECT_LT(karte->scale.current, 2.0f); // it animates from there at the speed asked for
    run(karte, 1.1f);
    EXPECT_FLOAT_EQ(karte->scale.current, 2.0f);
}

TEST_F(KarteTest, AWaitingChangeHoldsBackOnlyItsOwnProperty)
{
    Karte* karte = makeKarte();
    karte->setAlpha(0.5f, 0.0f, 0.3f);
    karte->setScale(2.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(karte->scale.current, 2.0f);
    EXPECT_FLOAT_EQ(karte->alpha.current, 1.0f);
    run(karte, 0.31f);
    EXPECT_FLOAT_EQ(karte->alpha.current, 0.5f);
}

TEST_F(KarteTest, AWaitingTurnShowsAsItsPendingSide)
{
    Karte* karte = makeKarte();
    karte->setVisible(true, 2.0f, 0.5f);
    EXPECT_TRUE(karte->isVisible());
    EXPECT_FLOAT_EQ(karte->turn.end, 0.0f);
    run(karte, 0.51f);
    EXPECT_FLOAT_EQ(karte->turn.end, 1.0f);
    EXPECT_TRUE(karte->isVisible());

    // Turning a face-up card face up changes nothing.
    run(karte, 1.0f);
    karte->setVisible(true, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(karte->turn.position, 1.0f);
    EXPECT_FLOAT_EQ(karte->turn.current, 1.0f);
}

TEST_F(KarteTest, SetDelayRunsWaitingChangesAgainFromTheirLastRequest)
{
    Karte* karte = makeKarte();
    karte->moveTo(D3DXVECTOR2(100.0f, 0.0f), 1.0f, 0.0f);
    karte->setVisible(true, 1.0f, 0.0f);
    run(karte, 0.1f);
    const D3DXVECTOR2 moveStart = karte->position.start;

    karte->setDelay(0.5f, DELAY_POSITION | DELAY_VISIBLE);
    EXPECT_EQ(karte->getDelayBits(), DELAY_POSITION | DELAY_VISIBLE);
    run(karte, 0.51f);
    EXPECT_EQ(karte->getDelayBits(), 0);
    // The move found its target unchanged and went on; the turn was already on its way.
    EXPECT_EQ(karte->position.start, moveStart);
    EXPECT_TRUE(karte->isVisible());
    run(karte, 1.0f);
    expectPosition(karte->position.current, 100.0f, 0.0f);
    EXPECT_FLOAT_EQ(karte->turn.current, 1.0f);
}

TEST_F(KarteTest, ReadyFlagFollowsTheReadyTimer)
{
    Karte* karte = makeKarte();
    karte->setReady(false);
    karte->setReadyAfter(0.5f, true);
    run(karte, 0.4f);
    EXPECT_FALSE(karte->isReady());
    run(karte, 0.2f);
    EXPECT_TRUE(karte->isReady());

    karte->setReadyAfter(INF, false); // no timer without end
    EXPECT_FALSE(karte->isReady());
}

// [SECTION] Highlight motions

TEST_F(KarteTest, AHighlightedCardSwingsBetweenOppositeSides)
{
    style()->selectMotions[1] = SelectMotion{3.0f, 0.0f, 5.0f, 10.0f}; // "SELECT_MOVEABLE"
    Karte* karte = makeKarte();
    karte->setSelectState(SELECT_MOVEABLE, SELECT_TIME_UNLIMITED);

    std::vector<float> offsetEnds{karte->selectOffset.end.x};
    std::vector<float> rotationEnds{karte->selectRotation.end};
    for (int frame = 0; frame < 200; ++frame) {
        karte->update(0.01f);
        if (karte->selectOffset.end.x != offsetEnds.back())
            offsetEnds.push_back(karte->selectOffset.end.x);
        if (karte->selectRotation.end != rotationEnds.back())
            rotationEnds.push_back(karte->selectRotation.end);
    }
    EXPECT_EQ(offsetEnds, (std::vector<float>{3.0f, -3.0f, 3.0f, -3.0f, 3.0f, -3.0f, 3.0f, -3.0f, 3.0f, -3.0f,
                                              3.0f, -3.0f, 3.0f, -3.0f, 3.0f, -3.0f, 3.0f, -3.0f, 3.0f, -3.0f,
                                              3.0f}));
    ASSERT_GE(rotationEnds.size(), 4u);
    for (size_t i = 0; i < rotationEnds.size(); ++i)
        EXPECT_FLOAT_EQ(rotationEnds[i], i % 2 == 0 ? 5.0f : -5.0f);
    EXPECT_EQ(karte->selectOffset.end.y, 0.0f);
}

TEST_F(KarteTest, ADiagonalSwingChangesQuadrantEveryTime)
{
    style()->selectMotions[4] = SelectMotion{3.0f, 2.0f, 0.0f, 20.0f}; // "SELECT_HASLEGALMOVE"
    Karte* karte = makeKarte();
    karte->setSelectState(SELECT_HASLEGALMOVE, SELECT_TIME_UNLIMITED);
    D3DXVECTOR2 last = karte->selectOffset.end;
    int swings = 0;
    for (int frame = 0; frame < 300; ++frame) {
        karte->update(0.01f);
        const D3DXVECTOR2 end = karte->selectOffset.end;
        if (end == last)
            continue;
        ++swings;
        EXPECT_EQ(std::fabs(end.x), 3.0f);
        EXPECT_EQ(std::fabs(end.y), 2.0f);
        EXPECT_TRUE((end.x > 0) != (last.x > 0) || (end.y > 0) != (last.y > 0));
        last = end;
    }
    EXPECT_GT(swings, 10);
}

TEST_F(KarteTest, TheHighlightEndsAtRest)
{
    style()->selectMotions[1] = SelectMotion{3.0f, 1.0f, 5.0f, 10.0f};
    Karte* karte = makeKarte();

    // Cleared by the caller.
    karte->setSelectState(SELECT_MOVEABLE, SELECT_TIME_UNLIMITED);
    run(karte, 0.35f);
    karte->setSelectState(SELECT_NONE, SELECT_TIME_OFF);
    run(karte, 1.0f);
    expectPosition(karte->selectOffset.current, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(karte->selectRotation.current, 0.0f);
    run(karte, 1.0f);
    expectPosition(karte->selectOffset.current, 0.0f, 0.0f);

    // Run out by its time limit.
    karte->setSelectState(SELECT_MOVEABLE, 0.2f);
    run(karte, 0.15f);
    EXPECT_EQ(karte->getSelectState(), SELECT_MOVEABLE);
    run(karte, 0.1f);
    EXPECT_EQ(karte->getSelectState(), SELECT_NONE);
    EXPECT_FLOAT_EQ(karte->getSelectTime(), SELECT_TIME_OFF);
    run(karte, 1.0f);
    expectPosition(karte->selectOffset.current, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(karte->selectRotation.current, 0.0f);
}

TEST_F(KarteTest, HintsSwingByTheStyleHintMotion)
{
    style()->tipVerschiebung = D3DXVECTOR2(0.0f, 4.0f);
    style()->tipRotation = 7.0f;
    Karte* karte = makeKarte();
    karte->setSelectState(SELECT_TIP_KARTE, 1.0f);
    expectPosition(karte->selectOffset.end, 0.0f, 4.0f);
    EXPECT_FLOAT_EQ(karte->selectOffset.speed, 4.0f);
    EXPECT_FLOAT_EQ(karte->selectRotation.end, 7.0f);
    run(karte, 0.25f);
    expectPosition(karte->selectOffset.end, 0.0f, -4.0f);
    EXPECT_FLOAT_EQ(karte->selectRotation.end, -7.0f);
}

TEST_F(KarteTest, ShippedStylesLiftAHintedCardStraightUpAndHoldItStill)
{
    // A hint must be seen at a glance and must let the table rest while it shows: the card
    // rises well clear of its place without turning, stands there until the hint's time is
    // over (a swing would redraw the table every frame), then sinks back. Covered cards keep a
    // light shade, so that they still read as clean cards. Both ends of every shipped style.
    Lanthorn::XMLNode root;
    ASSERT_TRUE(Lanthorn::readXML(root, (std::filesystem::path(QUINDLE_SOURCE_DIR) / "data" / "Styles.sty").wstring(), 0));
    int styles = 0;
    for (Lanthorn::XMLNode* node : root.children()) {
        if (node->getName() != L"STYLE")
            continue;
        ++styles;
        for (const float param : {0.0f, 1.0f}) {
            style()->setDefaults();
            style()->load(*node);
            style()->applyStyleParam(param);
            SCOPED_TRACE(std::string(style()->getName().begin(), style()->getName().end()) + " at " +
                         std::to_string(param));
            for (const D3DXCOLOR& shade : style()->abschattung)
                for (const float channel : {shade.r, shade.g, shade.b})
                    EXPECT_GE(channel, 0.85f) << "a covered card is shaded lightly, not greyed";
            ASSERT_GE(style()->tipDauer, 2.0f) << "the hint stays long enough to be seen";

            Karte* karte = makeKarte();
            karte->setSelectState(SELECT_TIP_KARTE, style()->tipDauer);
            run(karte, 0.5f);
            const D3DXVECTOR2 lifted = karte->selectOffset.current;
            EXPECT_EQ(lifted.x, 0.0f);
            EXPECT_LE(lifted.y, -20.0f) << "lifted well clear of its place";
            for (float shown = 0.5f; shown < style()->tipDauer - 0.1f; shown += 0.1f) {
                run(karte, 0.1f);
                expectPosition(karte->selectOffset.current, lifted.x, lifted.y);
                EXPECT_EQ(karte->selectRotation.current, 0.0f);
            }
            run(karte, 1.2f);
            EXPECT_EQ(karte->getSelectState(), SELECT_NONE);
            expectPosition(karte->selectOffset.current, 0.0f, 0.0f);
        }
    }
    EXPECT_GE(styles, 1);
}

TEST_F(KarteTest, StatesWithoutAStyleMotionStayAtRest)
{
    Karte* karte = makeKarte();
    karte->setSelectState(SELECT_NO_MOTION, SELECT_TIME_UNLIMITED);
    run(karte, 1.0f);
    expectPosition(karte->selectOffset.current, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(karte->selectRotation.current, 0.0f);
}

// [SECTION] Style and card set

TEST_F(KarteTest, FollowsTheStyleAndTheCardSet)
{
    Karte* karte = makeKarte();
    EXPECT_EQ(karte->getStyle(), style());
    EXPECT_EQ(karte->getKartenset(), nullptr);
    EXPECT_EQ(karte->getCardSize(), D3DXVECTOR2(0.0f, 0.0f));

    Kartenset* first = selectKartenset(L"FIRST");
    EXPECT_EQ(karte->getKartenset(), first);
    EXPECT_EQ(karte->getCardSize(), first->cardSize);
    EXPECT_GT(karte->getCardSize().x, 0.0f);

    Kartenset* second = selectKartenset(L"SECOND");
    EXPECT_EQ(karte->getKartenset(), second);

    manager()->selectStyleByName(L"B");
    EXPECT_EQ(karte->getStyle()->getName(), L"B");

    // Null is ignored.
    karte->onKartensetChanged(nullptr);
    karte->onStyleChanged(nullptr);
    EXPECT_EQ(karte->getKartenset(), second);
    EXPECT_EQ(karte->getStyle()->getName(), L"B");

    // A card created now starts with what is current.
    Karte* later = makeKarte();
    EXPECT_EQ(later->getKartenset(), second);
    EXPECT_EQ(later->getStyle()->getName(), L"B");
}

TEST_F(KarteTest, KeepsItsCardSetAndStyleAliveAfterTheManagerGoes)
{
    selectKartenset(L"KEPT");
    Karte* karte = makeKarte();
    StyleManager::destroyInstance();
    ASSERT_NE(karte->getKartenset(), nullptr);
    EXPECT_EQ(karte->getKartenset()->getName(), L"KEPT");
    EXPECT_EQ(karte->getStyle()->getName(), L"A");
    // A new manager's signals reach only cards made after it.
    selectKartenset(L"NEW");
    EXPECT_EQ(karte->getKartenset()->getName(), L"KEPT");
}

TEST_F(KarteTest, FreeLinkedCardsFollowTheirRootWhenTheCardSetChanges)
{
    Karte* root = makeKarte(0);
    Karte* middle = makeKarte(1);
    Karte* top = makeKarte(2);
    root->moveTo(D3DXVECTOR2(10.0f, 10.0f), 0.0f, 0.0f);
    root->getKartenAbove() = {middle};
    root->getOffsetsAbove() = {D3DXVECTOR2(0.0f, 25.0f)};
    middle->getKartenBelow() = {root};
    middle->getOffsetsBelow() = {D3DXVECTOR2(0.0f, -25.0f)};
    middle->getKartenAbove() = {top};
    middle->getOffsetsAbove() = {D3DXVECTOR2(5.0f, 25.0f)};
    top->getKartenBelow() = {middle};
    top->getOffsetsBelow() = {D3DXVECTOR2(-5.0f, -25.0f)};

    selectKartenset(L"LAYOUT"); // the style's arrange speed is 0: the cards jump
    expectPosition(middle->position.current, 10.0f, 35.0f);
    expectPosition(top->position.current, 15.0f, 60.0f);
    expectPosition(root->position.current, 10.0f, 10.0f);
}

TEST_F(KarteTest, RootCardsAreFoundThroughAnyLinks)
{
    Karte* a = makeKarte(0);
    Karte* b = makeKarte(1);
    Karte* c = makeKarte(2);
    Karte* d = makeKarte(3);
    // c lies on b and d; b lies on a; d lies on nothing.
    c->getKartenBelow() = {b, d};
    b->getKartenBelow() = {a};

    std::vector<Karte::KarteDistance> roots;
    c->getRootKarten(roots);
    EXPECT_EQ(roots, (std::vector<Karte::KarteDistance>{{d, 1}, {a, 2}}));

    // A loop in the links ends the walk instead of hanging it.
    a->getKartenBelow() = {c};
    roots.clear();
    c->getRootKarten(roots);
    EXPECT_EQ(roots, (std::vector<Karte::KarteDistance>{{d, 1}}));
}

TEST_F(KarteTest, TheTableRectNarrowsWhileTheCardTurns)
{
    selectKartenset(L"SIZE");
    Karte* karte = makeKarte();
    karte->moveTo(D3DXVECTOR2(100.0f, 200.0f), 0.0f, 0.0f);
    Lanthorn::RectF lying;
    karte->getTableRect(lying, true);
    EXPECT_FLOAT_EQ((lying.left + lying.right) / 2.0f, 100.0f);
    EXPECT_FLOAT_EQ((lying.top + lying.bottom) / 2.0f, 200.0f);
    EXPECT_GT(lying.right - lying.left, 0.0f);

    karte->setVisible(true, 2.0f, 0.0f);
    run(karte, 0.25f); // half-way over
    Lanthorn::RectF turning;
    karte->getTableRect(turning, true);
    EXPECT_NEAR(turning.right - turning.left, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(turning.bottom - turning.top, lying.bottom - lying.top);

    // Not animated: where the card will lie once done.
    Lanthorn::RectF final;
    karte->getTableRect(final, false);
    EXPECT_FLOAT_EQ(final.right - final.left, lying.right - lying.left);
}

} // namespace
