// Emitters: ticks at their rate up to their limit, thinned by the particle amount; circle
// steps; an item that removes the others; two ticks in one frame; an unlimited emitter that
// lives on; the bounds on ticks per update and on live particles; emission from a window or an
// object without a usable texture; and the wave paths of emitted particles.

#include "game/particles/PartikelManager.h"

#include "engine/core/Spline.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/SpriteDrawParams.h"
#include "engine/graphics/Texture.h"
#include "engine/gui/GUIWindow.h"
#include "game/table/StyleManager.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

using namespace Solitaire;

namespace {

// One update step, a sixtieth of a second. The tick counts expected below follow from it: at 10
// ticks a second a tick falls due every six frames, at 60 a second one per frame, at 150 a second
// two and a half.
constexpr float FRAME = 1.0f / 60.0f;

// The particle manager and the StyleManager are singletons, so templates, live objects and the
// particle amount would carry over from one test to the next. The fixture therefore clears them on
// both sides of a test.
class PartikelEmitterTest : public ::testing::Test {
protected:
    PartikelManager* manager = PartikelManager::getInstance();

    // The amount is set to 1 so that ticks are not thinned unless a test asks for it; exact counts
    // such as the eight circle particles depend on that.
    void SetUp() override
    {
        manager->reset();
        StyleManager::getInstance()->setPartikelSpawnMult(1.0f);
    }
    void TearDown() override
    {
        manager->reset();
        StyleManager::destroyInstance();
    }

    // Loads templates: a long-lived particle "F" (speed 1, so its velocity is its direction)
    // and the emitter text given.
    void load(const std::wstring& emitters)
    {
        Lanthorn::XMLNode root;
        // The wrapper element gives the parser a single root, so the text passed in may hold
        // several templates side by side, including further particle templates.
        ASSERT_TRUE(Lanthorn::readXML(
            root, L"<P><PARTIKEL_VORLAGE NAME=\"F\" LIFETIME=\"100\" SPEED=\"1\"/>" + emitters + L"</P>", 1));
        manager->load(root, L"test.par");
    }
    // Spawns the emitter at the origin and keeps a reference on it for the test.
    SolPartikelEmitter* spawn(const std::wstring& name)
    {
        // The extra reference lets a test read the emitter's counters after the manager has
        // dropped it from the live list. A test that gets a non-null emitter from here has to
        // release it.
        SolPartikelEmitter* emitter = manager->spawnAt(name, D3DXVECTOR2(0, 0));
        EXPECT_NE(emitter, nullptr);
        if (emitter)
            emitter->addRef();
        return emitter;
    }
    // Advances in single frames instead of one long update, because an update emits a bounded
    // number of ticks and would drop the rest.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            manager->update(FRAME);
    }
    // Counts the particles alive now. That equals the number created only while none has expired,
    // which is why the templates here live 100 seconds or more.
    size_t created() const { return manager->getLivePartikel().size(); }
};

// [SECTION] Ticks

TEST_F(PartikelEmitterTest, FiveTicksAtTenPerSecondThinnedByTheParticleAmount)
{
    struct Case {
        float amount;
        size_t particles;
        const char* why;
    };
    // Five ticks run in each case and the amount decides how many create a particle: at 0.5 that
    // is 2 of 5, since an odd last tick has no partner. The tick count stays the same, so thinning
    // does not make an emitter live longer.
    const Case cases[] = {
        {1.0f, 5u, "every tick creates a particle"},
        {0.5f, 2u, "only every second tick creates one"},
        {0.0f, 0u, "no particle at all, but the ticks still count"},
    };
    for (const Case& c : cases) {
        // Drops the live objects of the previous case, so that the particle count starts from
        // zero.
        manager->clear();
        StyleManager::getInstance()->setPartikelSpawnMult(c.amount);
        load(L"<EMITTER_VORLAGE NAME=\"E\" LIFETIME=\"10\" PPS=\"10\" MAXPARTIKEL=\"5\"><PARTIKEL> \"|F|\" "
             L"</PARTIKEL></EMITTER_VORLAGE>");
        SolPartikelEmitter* emitter = spawn(L"E");
        ASSERT_NE(emitter, nullptr);
        // 29 frames are 0.483 s. With a tick every 0.1 s, those at 0.1, 0.2, 0.3 and 0.4 s have
        // passed and the fifth has not.
        frames(29);
        EXPECT_EQ(emitter->getEmitted(), 4u) << c.why << ": four ticks in the first 0.48 s";
        EXPECT_FALSE(emitter->isFinished());
        // Now 32 frames have run, or 0.533 s, so the fifth tick at 0.5 s is in. It reaches
        // MAXPARTIKEL, which ends the emitter long before its lifetime of 10 s.
        frames(3);
        EXPECT_EQ(emitter->getEmitted(), 5u) << c.why;
        EXPECT_TRUE(emitter->isFinished()) << c.why << ": the limit ends the emitter";
        EXPECT_TRUE(manager->getLiveEmitters().empty()) << c.why;
        EXPECT_EQ(created(), c.particles) << c.why;
        // Another second would bring ten more ticks if the emitter were still running.
        frames(60);
        EXPECT_EQ(emitter->getEmitted(), 5u) << "a finished emitter ticks no more";
        EXPECT_EQ(created(), c.particles) << "the particles live on by themselves";
        emitter->release();
    }
}

TEST_F(PartikelEmitterTest, TwoTicksInOneFrameAreEmittedInThatUpdate)
{
    // 150 ticks a second over a sixtieth of a second are 2.5, so two whole ticks are due in the
    // first update and both must be emitted there, not spread over later frames.
    load(L"<EMITTER_VORLAGE NAME=\"E\" LIFETIME=\"10\" PPS=\"150\"><PARTIKEL> \"|F|\" </PARTIKEL></EMITTER_VORLAGE>");
    SolPartikelEmitter* emitter = spawn(L"E");
    manager->update(FRAME);
    EXPECT_EQ(emitter->getEmitted(), 2u);
    EXPECT_EQ(created(), 2u);
    emitter->release();
}

TEST_F(PartikelEmitterTest, AnUnlimitedEmitterLivesOn)
{
    // A negative lifetime gives a negative life fraction: the item's window starts below it.
    load(L"<EMITTER_VORLAGE NAME=\"E\" LIFETIME=\"-1\" PPS=\"10\" MAXPARTIKEL=\"-1\">"
         L"<VORLAGE NAME=\"F\" START=\"-1000000\"/></EMITTER_VORLAGE>"
         L"<EMITTER_VORLAGE NAME=\"NONE\" LIFETIME=\"-1\" PPS=\"10\"><PARTIKEL> \"|F|\" </PARTIKEL></EMITTER_VORLAGE>");
    // Both emitters tick alike, but the item of "NONE" has no START below zero, so its window
    // never holds the negative life fraction and it creates nothing.
    SolPartikelEmitter* emitter = spawn(L"E");
    SolPartikelEmitter* idle = spawn(L"NONE");
    EXPECT_EQ(emitter->getLimit(), PARTIKEL_UNLIMITED);
    // 100 s at 10 ticks a second are 1000 ticks. The lower bound of 995 leaves room for rounding
    // in the summed frame times.
    for (int second = 0; second < 100; ++second)
        frames(60);
    EXPECT_FALSE(emitter->isFinished());
    EXPECT_EQ(manager->getLiveEmitters().size(), 2u);
    EXPECT_GE(emitter->getEmitted(), 995u);
    EXPECT_LE(emitter->getEmitted(), 1000u);
    EXPECT_GE(idle->getEmitted(), 995u) << "its ticks count";
    // The comparison works because the first particle appears after about 0.1 s and lives 100 s,
    // so none has expired when the loop ends.
    EXPECT_EQ(created(), size_t(emitter->getEmitted())) << "only the item whose window holds the negative fraction";
    emitter->release();
    idle->release();
}

TEST_F(PartikelEmitterTest, AnEmitterWithoutLifetimeEndsInItsFirstUpdateWithoutEmitting)
{
    load(L"<EMITTER_VORLAGE NAME=\"E\" PPS=\"1000\"><PARTIKEL> \"|F|\" </PARTIKEL></EMITTER_VORLAGE>");
    SolPartikelEmitter* emitter = spawn(L"E");
    // Half a second at 1000 ticks a second would be 500 ticks. The missing lifetime has to end the
    // emitter before any of them is emitted.
    manager->update(0.5f);
    EXPECT_TRUE(emitter->isFinished());
    EXPECT_EQ(emitter->getEmitted(), 0u);
    EXPECT_EQ(created(), 0u);
    emitter->release();
}

TEST_F(PartikelEmitterTest, NeitherAHugeRateNorALongFrameFloods)
{
    load(L"<PARTIKEL_VORLAGE NAME=\"LONG\" LIFETIME=\"1000\"/>"
         L"<EMITTER_VORLAGE NAME=\"E\" LIFETIME=\"100\" PPS=\"1000000\"><PARTIKEL> \"|LONG|\" </PARTIKEL></EMITTER_VORLAGE>");
    SolPartikelEmitter* emitter = spawn(L"E");
    // A million ticks are due in this one update, far more than the limit per update.
    manager->update(1.0f);
    EXPECT_EQ(emitter->getEmitted(), SolPartikelEmitter::MAX_TICKS_PER_UPDATE) << "the backlog is dropped";
    // Even this short frame has about 16,667 ticks due by itself, so the limit applies again and
    // the total is exactly twice the maximum.
    manager->update(FRAME);
    EXPECT_EQ(emitter->getEmitted(), 2 * SolPartikelEmitter::MAX_TICKS_PER_UPDATE);
    // This gives up only the test's reference. The manager still holds the emitter, which goes on
    // emitting beside the 200 spawned next.
    emitter->release();

    for (int i = 0; i < 200; ++i)
        manager->spawnAt(L"E", D3DXVECTOR2(0, 0));
    for (int i = 0; i < 5; ++i) {
        manager->update(1.0f);
        EXPECT_LE(manager->getLiveCount(), PartikelManager::MAX_LIVE) << "the live particles are bounded";
    }
    // The particles live 1000 s, so none dies of age during these five seconds. The count
    // therefore has to fill up to the bound exactly, which shows that the bound was really
    // reached.
    EXPECT_EQ(manager->getLiveCount(), PartikelManager::MAX_LIVE);
}

// [SECTION] Choosing items

TEST_F(PartikelEmitterTest, CircleItemsStepAroundTheCircle)
{
    load(L"<EMITTER_VORLAGE NAME=\"E\" LIFETIME=\"10\" PPS=\"60\"><VORLAGE NAME=\"F\" MAX_ANZ=\"8\" CIRCLE=\"1\"/>"
         L"</EMITTER_VORLAGE>");
    SolPartikelEmitter* emitter = spawn(L"E");
    // About 30 ticks fall due but MAX_ANZ stops the item after eight particles. The remaining
    // ticks still count, as the check on the emitted number below shows.
    frames(30);
    ASSERT_EQ(created(), 8u) << "the item's maximum";
    for (size_t i = 0; i < 8; ++i) {
        const D3DXVECTOR2 v = manager->getLivePartikel()[i]->getVelocity();
        // Eight particles share the circle in steps of 360 / 8 = 45 degrees, the first already one
        // step on: index 0 flies at 45 degrees and index 7 at 360. At speed 1 the velocity is just
        // the cosine and sine, provided the live list keeps the order of creation.
        const double degrees = double(i + 1) * 45.0 * 3.14159265358979 / 180.0;
        EXPECT_NEAR(v.x, std::cos(degrees), 1e-4) << "particle " << i << " flies at " << (i + 1) * 45 << " degrees";
        EXPECT_NEAR(v.y, std::sin(degrees), 1e-4) << "particle " << i;
    }
    EXPECT_GE(emitter->getEmitted(), 29u) << "ticks go on without an active item";
    emitter->release();
}

TEST_F(PartikelEmitterTest, OnceAnItemThatRemovesOthersSpawnedItIsTheOnlyCandidate)
{
    // The choice between F and G is random, so one run could miss a wrong order; ten rounds start
    // afresh with different draws.
    for (int round = 0; round < 10; ++round) {
        manager->reset();
        load(L"<PARTIKEL_VORLAGE NAME=\"G\" LIFETIME=\"100\"/>"
             L"<EMITTER_VORLAGE NAME=\"E\" LIFETIME=\"10\" PPS=\"60\">"
             L"<VORLAGE NAME=\"F\" REMOVE_OTHERS=\"1\" MAX_ANZ=\"3\"/><VORLAGE NAME=\"G\"/></EMITTER_VORLAGE>");
        SolPartikelEmitter* emitter = spawn(L"E");
        // Two seconds give about 120 ticks. Until F is first drawn, G may be chosen any number of
        // times; from then on only F can be, three times in all, and later ticks create nothing.
        frames(120);
        int f = 0;
        bool gAfterF = false;
        // Walks the list in order of creation. A G counts against the rule only when an F stands
        // before it, so the list should read as some G, possibly none, and then three F.
        for (SolPartikel* partikel : manager->getLivePartikel()) {
            if (partikel->getName() == L"F")
                ++f;
            else if (f > 0)
                gAfterF = true;
        }
        EXPECT_EQ(f, 3) << "round " << round;
        EXPECT_FALSE(gAfterF) << "after the first F neither item after it is looked at";
        EXPECT_LE(created(), 3u + 120u);
        emitter->release();
    }
}

TEST_F(PartikelEmitterTest, ItemsAreChosenByWeightWithinTheirWindow)
{
    load(L"<PARTIKEL_VORLAGE NAME=\"G\" LIFETIME=\"100\"/><PARTIKEL_VORLAGE NAME=\"H\" LIFETIME=\"100\"/>"
         L"<EMITTER_VORLAGE NAME=\"E\" LIFETIME=\"10\" PPS=\"600\">"
         L"<VORLAGE NAME=\"F\" PROP=\"3\" ENDE=\"0.5\"/><VORLAGE NAME=\"G\" ENDE=\"0.5\"/>"
         L"<VORLAGE NAME=\"H\" START=\"0.5\"/><VORLAGE NAME=\"NOWHERE\" START=\"0.5\"/></EMITTER_VORLAGE>");
    // The weights are 3 for F and the default 1 for G, so F's share is 3 / (3 + 1) = 0.75. Three
    // seconds at 600 ticks give about 1800 draws, enough to keep the random share well within
    // 0.05.
    SolPartikelEmitter* emitter = spawn(L"E");
    for (int i = 0; i < 60; ++i)
        manager->update(0.05f); // 3 s: the first half of the window
    int counts[3] = {0, 0, 0};
    for (SolPartikel* partikel : manager->getLivePartikel())
        ++counts[partikel->getName() == L"F" ? 0 : partikel->getName() == L"G" ? 1 : 2];
    EXPECT_EQ(counts[2], 0) << "H's window starts at half the life";
    EXPECT_NEAR(double(counts[0]) / double(counts[0] + counts[1]), 0.75, 0.05) << "weights 3 and 1";
    for (int i = 0; i < 60; ++i)
        manager->update(0.05f);
    // Six of the ten seconds have passed, a life fraction of 0.6, so F and G are closed and only H
    // and NOWHERE remain. Counting from here leaves out everything created earlier.
    const size_t before = created();
    const unsigned ticksBefore = emitter->getEmitted();
    for (int i = 0; i < 20; ++i)
        manager->update(0.05f);
    EXPECT_GT(emitter->getEmitted() - ticksBefore, 500u);
    // H and NOWHERE weigh the same, so about half of some 600 ticks land on the item that has no
    // template. Those ticks are counted but leave no particle.
    EXPECT_NEAR(double(created() - before) / double(emitter->getEmitted() - ticksBefore), 0.5, 0.08)
        << "a tick choosing an item without a template creates nothing";
    emitter->release();
}

// [SECTION] Where particles start

// A table object without a texture at a placement.
class Bare : public RenderObjekt {
public:
    void addToRenderList(RenderContext&, RenderList&) override {}
    void render(RenderContext&) override {}
    // The first vector is the placement 70, 80 at which the particle is expected to start.
    Lanthorn::SpriteDrawParams getBoundingRect() override
    {
        return Lanthorn::SpriteDrawParams(D3DXVECTOR2(70, 80), D3DXVECTOR2(20, 30), 0.0f, D3DXVECTOR2(0, 0), 0);
    }
    Lanthorn::Texture2D* getTexture() override { return nullptr; }
    // The emitted particle is expected one above this, at 42, so that it is drawn over its object.
    float getRenderDepth() override { return 41.0f; }
};

TEST_F(PartikelEmitterTest, WindowsAndObjectsWithoutAUsableTextureEmitFromTheirCorner)
{
    load(L"<EMITTER_VORLAGE NAME=\"E\" LIFETIME=\"10\" PPS=\"60\"><PARTIKEL> \"|F|\" </PARTIKEL></EMITTER_VORLAGE>");
    Lanthorn::GUIWindow* window = GUIWindowTestSupport::windowFrom(
        GUIWindowTestSupport::windowText(L"W", GUIWindowTestSupport::placed(40, 30, 100, 50)));
    // The absolute rectangle has to be worked out before the emitter starts from it and the checks
    // below read it.
    window->updateRect();
    auto* empty = new Lanthorn::Texture2D();
    struct Case {
        bool texture;
        bool zeroRect;
        const char* why;
    };
    const Case cases[] = {
        {false, false, "a window without a texture"},
        {true, true, "a window whose texture rectangle has no size"},
    };
    for (const Case& c : cases) {
        manager->clear();
        window->getDrawOptions().setTexture(Lanthorn::GUIDrawOptions::TEX_NORMAL, c.texture ? empty : nullptr);
        window->getDrawOptions().useNormalSourceRect = c.zeroRect;
        // Left and right are both 5, so the rectangle is 0 wide and 4 high. With no area there is
        // no point of the texture to pick, and the window's corner is used.
        window->getDrawOptions().normalSourceRect = RECT{5, 5, 5, 9};
        SolPartikelEmitter* emitter = spawn(L"E");
        emitter->setEmissionWindow(window);
        // At 60 ticks a second two frames leave one particle here, not two: the tick due right at
        // the end of the second frame is not yet emitted.
        frames(2);
        ASSERT_EQ(created(), 1u) << c.why;
        const SolPartikel* p = manager->getLivePartikel()[0];
        // The position can be compared with the corner itself because the particle has no
        // direction and so has not moved since it was created.
        EXPECT_FLOAT_EQ(p->getPosition().x, window->getAbsoluteRect().left) << c.why;
        EXPECT_FLOAT_EQ(p->getPosition().y, window->getAbsoluteRect().top) << c.why;
        EXPECT_FLOAT_EQ(p->getVelocity().x, 0.0f) << c.why << ": no direction";
        EXPECT_FLOAT_EQ(p->getVelocity().y, 0.0f) << c.why << ": no direction";
        EXPECT_FLOAT_EQ(const_cast<SolPartikel*>(p)->getRenderDepth(), 10000.0f) << c.why;
        emitter->release();
    }
    // The texture is taken out of the window before the test gives up its reference, so the window
    // is not left pointing at it.
    window->getDrawOptions().setTexture(Lanthorn::GUIDrawOptions::TEX_NORMAL, nullptr);
    empty->release();

    manager->clear();
    auto* bare = new Bare();
    SolPartikelEmitter* following = manager->spawnFollowing(L"E", bare);
    ASSERT_NE(following, nullptr);
    frames(2);
    ASSERT_EQ(created(), 1u);
    EXPECT_FLOAT_EQ(manager->getLivePartikel()[0]->getPosition().x, 70.0f) << "the object's placement";
    EXPECT_FLOAT_EQ(manager->getLivePartikel()[0]->getPosition().y, 80.0f);
    EXPECT_FLOAT_EQ(manager->getLivePartikel()[0]->getRenderDepth(), 42.0f) << "just above the object";
    // The following emitter is dropped first, because it still refers to the object released on
    // the next line.
    manager->clear();
    bare->release();
    // An emitter attached to a window through the general call emits from it as well.
    SolPartikelEmitter* onWindow = spawn(L"E");
    onWindow->setAttachedObject(window);
    // A window passed as an attached object is kept as the emission window, and the attached
    // object stays null; the two are not set together.
    EXPECT_EQ(onWindow->getEmissionWindow(), window);
    EXPECT_EQ(onWindow->getAttachedObject(), nullptr);
    onWindow->release();
    manager->clear();
    window->release();
}

// [SECTION] Wave paths

TEST_F(PartikelEmitterTest, WavePathsSwingSidewaysAndFadeTowardsTheirEnd)
{
    // The caller owns the spline that comes back and has to delete it. The path of a particle,
    // further down, belongs to the particle and is only read.
    Lanthorn::Spline* path = buildPartikelPath(D3DXVECTOR2(0, 0), D3DXVECTOR2(100, 0), 0.5f, 1);
    const auto& points = path->getControlPoints();
    ASSERT_EQ(points.size(), 9u) << "eight points per half wave and the end";
    EXPECT_EQ(points[0].position, D3DXVECTOR3(0, 0, 0));
    EXPECT_NEAR(points[4].position.x, 50.0f, 1e-4f);
    EXPECT_NEAR(points[4].position.y, -25.0f, 1e-4f) << "sin 90 x (1 - 0.5) x 0.5 x 100, to the right of the way";
    EXPECT_EQ(points[8].position, D3DXVECTOR3(100, 0, 0));
    delete path;

    struct Case {
        D3DXVECTOR2 from, to;
        unsigned halfWaves;
        size_t points;
        const char* why;
    };
    // The point count is eight per half wave plus the end: 2 x 8 + 1 = 17 and 0 x 8 + 1 = 1. The
    // count of 129 is 16 x 8 + 1, so 100000 half waves are cut to 16.
    const Case cases[] = {
        {D3DXVECTOR2(7, 9), D3DXVECTOR2(7, 9), 2, 17, "between equal points it stays at that point"},
        {D3DXVECTOR2(7, 9), D3DXVECTOR2(50, 60), 0, 1, "no half waves: the end alone"},
        {D3DXVECTOR2(0, 0), D3DXVECTOR2(1, 1), 100000, 129, "half waves are bounded"},
    };
    for (const Case& c : cases) {
        Lanthorn::Spline* spline = buildPartikelPath(c.from, c.to, 1.0f, c.halfWaves);
        EXPECT_EQ(spline->getControlPoints().size(), c.points) << c.why;
        // Only in these two cases is the whole path a single point, so every parameter must give
        // the end. Equal points leave a way of length zero, and the swing, being a share of that
        // length, vanishes too.
        if (c.from == c.to || c.halfWaves == 0) {
            for (const float t : {0.0f, 0.3f, 1.0f}) {
                const Lanthorn::SplinePoint point = spline->getPoint(t);
                EXPECT_NEAR(point.position.x, c.to.x, 1e-4f) << c.why;
                EXPECT_NEAR(point.position.y, c.to.y, 1e-4f) << c.why;
            }
        }
        delete spline;
    }

    // An item with a path gives each particle one from its ranges, in its mode.
    load(L"<EMITTER_VORLAGE NAME=\"E\" LIFETIME=\"10\" PPS=\"60\"><VORLAGE NAME=\"F\">"
         L"<SPLINE START=\"10 20 30 40\" END=\"500 600 500 600\" AMP=\"0.25\" FREQ=\"2\" MODE=\"0\"/></VORLAGE></EMITTER_VORLAGE>");
    SolPartikelEmitter* emitter = spawn(L"E");
    frames(2);
    ASSERT_EQ(created(), 1u);
    const SolPartikel* p = manager->getLivePartikel()[0];
    ASSERT_NE(p->getPath(), nullptr);
    EXPECT_EQ(p->getPathMode(), PATH_POSITION);
    // START gives corners, so x lies between 10 and 30 and y between 20 and 40. END has equal
    // corners, which leaves exactly one point and allows an exact comparison.
    const D3DXVECTOR3 first = p->getPath()->getControlPoints().front().position;
    EXPECT_GE(first.x, 10.0f);
    EXPECT_LE(first.x, 30.0f);
    EXPECT_GE(first.y, 20.0f);
    EXPECT_LE(first.y, 40.0f);
    EXPECT_EQ(p->getPath()->getControlPoints().back().position, D3DXVECTOR3(500, 600, 0));
    EXPECT_EQ(p->getPath()->getControlPoints().size(), 17u);
    emitter->release();
}

// The objects of both live lists that follow a path, and their control points together.
void countPaths(const PartikelManager& manager, size_t& followers, size_t& points)
{
    // Counts afresh from the live lists, so the result can be held against the number the manager
    // keeps itself. Emitters are included because they can follow paths too.
    followers = points = 0;
    for (const std::vector<SolPartikel*>* list : {&manager.getLiveEmitters(), &manager.getLivePartikel()})
        for (const SolPartikel* partikel : *list)
            if (const Lanthorn::Spline* path = partikel->getPath()) {
                ++followers;
                points += path->getControlPoints().size();
            }
}

TEST_F(PartikelEmitterTest, EmittersThatEmitThemselvesAlongPathsStayBounded)
{
    // A damaged file found by fuzzing: emitter "E" emits "E" along a path of the most half
    // waves at a rate that is no number, up to an unlimited count. Each emission used to build
    // a path of 129 points until the manager held 4000 objects.
    std::ifstream in(std::string(QUINDLE_SOURCE_DIR) + "/tests/fuzz/corpus/particle_file/slow_path.par",
                     std::ios::binary);
    // Reads the raw bytes, whitespace included. The extra parentheses keep this from being parsed
    // as a function declaration. A file that cannot be opened gives an empty string, which the
    // next check stops at.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    Lanthorn::XMLNode root;
    ASSERT_TRUE(Lanthorn::readXML(
        root, Lanthorn::decodeFileText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), 1));
    manager->load(root, L"slow_path.par");
    // Without this template nothing would be emitted and the upper bounds below would hold without
    // testing anything.
    ASSERT_NE(manager->findEmitterTemplate(L"E"), nullptr);
    manager->spawnAt(L"E", D3DXVECTOR2(100.0f, 50.0f));
    // This path is requested directly and not given by an emission, so it is the one allowed
    // beyond MAX_LIVE_PATHS.
    manager->spawnFromTo(L"E", D3DXVECTOR2(0.0f, 0.0f), D3DXVECTOR2(300.0f, 200.0f), 0.25f, 2);

    // Short and long frames alternate, so the bounds are checked after updates with few and with
    // many ticks due, and after every single update instead of only at the end.
    for (const float frame : {0.016f, 0.1f, 1.0f, 0.25f, 0.016f}) {
        manager->update(frame);
        size_t followers = 0, points = 0;
        countPaths(*manager, followers, points);
        EXPECT_EQ(manager->getLivePathCount(), followers);
        EXPECT_LE(followers, PartikelManager::MAX_LIVE_PATHS + 1) << "the one path the game asked for comes on top";
        EXPECT_LE(points, (PartikelManager::MAX_LIVE_PATHS + 1) * 129);
    }
    // Guards against a limit that holds merely because no path is ever given.
    EXPECT_GT(manager->getLivePathCount(), 0u) << "paths are still given while there is room";
}

} // namespace
