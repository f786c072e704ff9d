// The particle manager and a particle's life: spawns are recorded whether or not a template
// exists and look among the emitter templates only; a following effect holds its object until
// it ends; the finish override keeps an effect alive or ends it in the next update; updates
// and drawing touch one layer at a time; a particle moves, turns, ages and follows its curves
// and its path.

#include "game/particles/PartikelManager.h"

#include "engine/core/Spline.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/SpriteDrawParams.h"
#include "game/table/StyleManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Solitaire;

namespace {

// A table object an effect can follow; tells whether it still exists.
class Followed : public RenderObjekt {
public:
    // The flag belongs to the test and is held by reference, so it has to be declared before the
    // object and outlive it. It can still be read once the object is gone.
    explicit Followed(bool& alive) : m_alive(alive)
    {
        // The spawn record is expected to show this name as the name of the followed object.
        setName(L"KARTE_7");
        m_alive = true;
    }
    // Runs when the last reference is released, which lets a test see who was still holding the
    // object.
    ~Followed() override { m_alive = false; }
    // The drawing functions do nothing: the tests use only the object's name and its lifetime.
    void addToRenderList(RenderContext&, RenderList&) override {}
    void render(RenderContext&) override {}
    Lanthorn::SpriteDrawParams getBoundingRect() override { return {}; }
    Lanthorn::Texture2D* getTexture() override { return nullptr; }

private:
    bool& m_alive;
};

// Loads a particle file's text into the emptied manager.
void loadText(const std::wstring& text)
{
    // The manager is not emptied here. The tests call reset() first, which also removes the three
    // templates added in SetUp.
    Lanthorn::XMLNode root;
    ASSERT_TRUE(Lanthorn::readXML(root, text, 1));
    PartikelManager::getInstance()->load(root, L"test.par");
}

class PartikelManagerTest : public ::testing::Test {
protected:
    PartikelManager* manager = PartikelManager::getInstance();

    void SetUp() override
    {
        manager->reset();
        // Set to the full amount so that a test does not depend on the style manager's own
        // starting value.
        StyleManager::getInstance()->setPartikelSpawnMult(1.0f);
        // The manager takes over the reference that comes with new, so the templates are not
        // released here. The later check for a reference count of 1 relies on this.
        manager->addTemplate(new SolPartikelEmitter(L"MOVE_EMITTER"));
        manager->addTemplate(new SolPartikelEmitter(L"POINTS_EMITTER"));
        // A plain particle template, present so that a test can ask for it as an effect and be
        // refused.
        manager->addTemplate(new SolPartikel(L"FUNKE"));
    }
    void TearDown() override
    {
        // Live effects and templates go before the style manager is destroyed, and the next test
        // sets its particle amount on a new one.
        manager->reset();
        StyleManager::destroyInstance();
    }
};

// [SECTION] Spawning

TEST_F(PartikelManagerTest, SpawnsAreRecordedAndOnlyEmitterTemplatesMakeEffects)
{
    SolPartikelEmitter* flying =
        manager->spawnFromTo(L"POINTS_EMITTER", D3DXVECTOR2(10, 20), D3DXVECTOR2(500, 40), 0.25f, 2);
    ASSERT_NE(flying, nullptr);
    EXPECT_EQ(flying->getName(), L"POINTS_EMITTER");
    ASSERT_NE(flying->getPath(), nullptr);
    EXPECT_EQ(flying->getPathMode(), PATH_POSITION);
    // The path's last control point is the target of the flight, so the x of 500 comes from the
    // second point passed to the spawn.
    EXPECT_FLOAT_EQ(flying->getPath()->getControlPoints().back().position.x, 500.0f);

    // Three spawns that must fail: an unknown name, an unknown name with no object to follow, and
    // a known name that belongs to a particle. The live list has to stay at the one effect made
    // above.
    EXPECT_EQ(manager->spawnFromTo(L"NO_SUCH", D3DXVECTOR2(1, 2), D3DXVECTOR2(1, 2), 0.25f, 2), nullptr);
    EXPECT_EQ(manager->spawnFollowing(L"NO_SUCH", nullptr), nullptr);
    EXPECT_EQ(manager->spawnAt(L"FUNKE", D3DXVECTOR2(0, 0)), nullptr) << "a particle template is no effect";
    EXPECT_EQ(manager->getLiveEmitters().size(), 1u) << "a name without an emitter template spawns nothing";

    const auto& records = manager->getSpawnRecords();
    // One success and three failures make four records. A record is written even when nothing was
    // spawned, and its spawned flag tells the two apart.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].kind, PartikelSpawnRecord::FROM_TO);
    EXPECT_EQ(records[0].templateName, L"POINTS_EMITTER");
    EXPECT_EQ(records[0].from.y, 20.0f);
    EXPECT_EQ(records[0].amplitude, 0.25f);
    EXPECT_TRUE(records[0].spawned);
    EXPECT_FALSE(records[1].spawned);
    EXPECT_EQ(records[2].kind, PartikelSpawnRecord::FOLLOWING);

    // The template itself is never spent: a second spawn makes a second effect.
    EXPECT_NE(manager->spawnAt(L"POINTS_EMITTER", D3DXVECTOR2(0, 0)), flying);
    // A count of 1 is the manager's own reference: the two effects made from this template are
    // separate objects and do not hold on to it.
    EXPECT_EQ(manager->findTemplate(L"POINTS_EMITTER")->getRefCount(), 1);
}

TEST_F(PartikelManagerTest, OnlyTheLatestSpawnsAreRecorded)
{
    // Goes 50 beyond the limit, so that exactly 50 records have to be dropped.
    const size_t spawns = PartikelManager::MAX_SPAWN_RECORDS + 50;
    for (size_t i = 0; i < spawns; ++i)
        manager->spawnAt(L"NO_SUCH", D3DXVECTOR2(float(i), 0.0f));
    const auto& records = manager->getSpawnRecords();
    ASSERT_EQ(records.size(), PartikelManager::MAX_SPAWN_RECORDS) << "a long session's record stays bounded";
    // The x of the spawn point carries the loop index. With indexes 0 to 49 dropped, the oldest
    // record left is number 50.
    EXPECT_EQ(records.front().from.x, 50.0f) << "the oldest go first";
    EXPECT_EQ(records.back().from.x, float(spawns - 1));
}

TEST_F(PartikelManagerTest, SpawnedEffectsTakeThePlayersParticleAmountClamped)
{
    // Pairs of the amount set and the factor expected. The range is 0 to 1: 3 comes down to 1 and
    // -1 comes up to 0.
    const float amounts[][2] = {{0.5f, 0.5f}, {3.0f, 1.0f}, {-1.0f, 0.0f}, {0.0f, 0.0f}};
    for (const auto& amount : amounts) {
        StyleManager::getInstance()->setPartikelSpawnMult(amount[0]);
        SolPartikelEmitter* effect = manager->spawnAt(L"MOVE_EMITTER", D3DXVECTOR2(0, 0));
        // An amount of 0 still has to give an effect. It changes the effect's spawn factor, not
        // whether the effect is made.
        ASSERT_NE(effect, nullptr);
        EXPECT_FLOAT_EQ(effect->getSpawnFactor(), amount[1]) << "amount " << amount[0];
    }
}

TEST_F(PartikelManagerTest, AFollowingEffectHoldsItsObjectUntilItEnds)
{
    bool alive = false;
    // The new object starts with one reference, which belongs to the test until the release below.
    Followed* karte = new Followed(alive);
    SolPartikelEmitter* effect = manager->spawnFollowing(L"MOVE_EMITTER", karte);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getAttachedObject(), karte);
    EXPECT_EQ(manager->getSpawnRecords().back().followedName, L"KARTE_7");
    // The template has a lifetime of 0, so without -1 the first update would already end the
    // effect and let go of the object.
    effect->setFinishOverride(-1);

    karte->release(); // the table lets go of the card
    EXPECT_TRUE(alive) << "the effect still holds it";
    // Half a second is well past the lifetime of 0, so it is the override that keeps the effect
    // going.
    manager->update(0.5f);
    EXPECT_TRUE(alive);

    // Hands the decision back to the effect. Its lifetime is long over, so the next update removes
    // it.
    effect->setFinishOverride(0);
    manager->update(0.1f);
    EXPECT_TRUE(manager->getLiveEmitters().empty()) << "its lifetime of 0 is over";
    EXPECT_FALSE(alive) << "the ended effect released it";
}

TEST_F(PartikelManagerTest, FinishOverrideKeepsOrEndsTheDragEffect)
{
    bool alive = false;
    Followed* karte = new Followed(alive);
    // The card manager keeps its drag effect with a reference of its own.
    SolPartikelEmitter* drag = manager->spawnFollowing(L"MOVE_EMITTER", karte);
    ASSERT_NE(drag, nullptr);
    // The manager drops its reference when it removes the effect. Without this second one the
    // object would be deleted, and the checks after the last update would read freed memory.
    drag->addRef();
    drag->setFinishOverride(-1);
    // Sets the effect's own finished state. The override of -1 covers it up without clearing it,
    // which is why it shows again once the override is 0.
    drag->setFinished(true);
    EXPECT_FALSE(drag->isFinished()) << "-1 never reports finished";
    manager->update(1.0f);
    ASSERT_EQ(manager->getLiveEmitters().size(), 1u);

    drag->setFinishOverride(0);
    EXPECT_TRUE(drag->isFinished()) << "0 leaves it to the effect";
    // Clears the effect's own state, so that the true reported next can only come from the
    // override.
    drag->setFinished(false);
    drag->setFinishOverride(1);
    EXPECT_TRUE(drag->isFinished()) << "1 reports finished whatever the effect says";
    // A step of 0 seconds is enough: the removal depends on the finished state and not on time
    // passing.
    manager->update(0.0f);
    EXPECT_TRUE(manager->getLiveEmitters().empty()) << "removed in the next update";
    EXPECT_EQ(drag->getRefCount(), 1) << "the caller's reference keeps the object valid";
    // The followed object is let go when the effect is removed, even though the effect itself
    // lives on through the caller's reference.
    EXPECT_EQ(drag->getAttachedObject(), nullptr);
    drag->release();

    // With the effect's reference already gone, this is the last one and the object is deleted.
    karte->release();
    EXPECT_FALSE(alive);
}

TEST_F(PartikelManagerTest, ClearReleasesLiveEffectsAndTheirObjects)
{
    bool alive = false;
    Followed* karte = new Followed(alive);
    manager->spawnFollowing(L"MOVE_EMITTER", karte);
    // Leaves the effect as the only holder, so that the object disappears only if clear() really
    // releases the effect.
    karte->release();
    manager->clear();
    EXPECT_FALSE(alive);
    EXPECT_TRUE(manager->getLiveEmitters().empty());
    EXPECT_TRUE(manager->getSpawnRecords().empty());
    EXPECT_NE(manager->findTemplate(L"MOVE_EMITTER"), nullptr) << "templates stay";
}

// [SECTION] Layers

TEST_F(PartikelManagerTest, UpdatesAndDrawingTouchOneLayerAtATime)
{
    manager->reset();
    // O and S copy T and change only the layer, so the lifetime of 1 applies on the three layers
    // alike.
    loadText(L"<P><PARTIKEL_VORLAGE NAME=\"T\" LIFETIME=\"1\" SPEED=\"10\"/>"
             L"<PARTIKEL_VORLAGE NAME=\"O\" VORLAGE=\"T\" IGNORE_CAMERA=\"1\"/>"
             L"<PARTIKEL_VORLAGE NAME=\"S\" VORLAGE=\"T\" IGNORE_CAMERA=\"2\"/></P>");
    SolPartikel* live[3];
    const wchar_t* names[3] = {L"T", L"O", L"S"};
    for (int i = 0; i < 3; ++i) {
        live[i] = manager->findTemplate(names[i])->clone();
        live[i]->start(D3DXVECTOR2(0, 0));
        // The manager takes over the clone's first reference. The extra one keeps the pointers in
        // live valid after the manager has removed a finished particle.
        live[i]->addRef();
        manager->addLivePartikel(live[i]);
    }
    EXPECT_EQ(live[1]->getLayer(), 1);
    EXPECT_EQ(live[2]->getLayer(), 2);

    // The second argument picks the layer to advance; the ages of the other two particles must not
    // move.
    manager->update(0.5f, 2);
    EXPECT_FLOAT_EQ(live[0]->getAge(), 0.0f) << "the table layer stands still";
    EXPECT_FLOAT_EQ(live[1]->getAge(), 0.0f);
    EXPECT_FLOAT_EQ(live[2]->getAge(), 0.5f);
    // Brings S to an age of 1, equal to its lifetime, so it is removed in this same update.
    manager->update(0.5f, 2);
    EXPECT_EQ(manager->getLivePartikel().size(), 2u) << "the screens' particle ended with its life";
    // -1 selects no single layer: the particles left on layers 0 and 1 both advance by 0.25.
    manager->update(0.25f, -1);
    EXPECT_FLOAT_EQ(live[0]->getAge(), 0.25f);
    EXPECT_FLOAT_EQ(live[1]->getAge(), 0.25f);

    RenderContext context;
    RenderList list;
    context.layer = 1;
    manager->addToRenderList(context, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.getEntries()[0].getObjekt(), live[1]);
    // The list only grows when it is filled, so without clearing it the next count would be 3
    // instead of 2.
    list.clear();
    context.layer = -1;
    manager->addToRenderList(context, list);
    EXPECT_EQ(list.size(), 2u);
    list.clear();

    manager->startFrame();
    EXPECT_FALSE(manager->wasLayerDrawn(2));
    manager->markLayerDrawn(2, D3DXVECTOR2(5, 6));
    EXPECT_TRUE(manager->wasLayerDrawn(2));
    EXPECT_FALSE(manager->wasLayerDrawn(1));
    manager->startFrame();
    EXPECT_FALSE(manager->wasLayerDrawn(2)) << "every frame starts without drawn layers";
    EXPECT_EQ(manager->getLayerOffset(2), D3DXVECTOR2(5, 6)) << "the last offset is kept for the redraw record";
    // Gives back the extra references. For S it is the last one, since the manager has already
    // dropped its own.
    for (SolPartikel* partikel : live)
        partikel->release();
}

// [SECTION] A particle's life

TEST_F(PartikelManagerTest, LifetimeZeroEndsInTheFirstUpdateAndANegativeOneNever)
{
    manager->reset();
    // ZERO has no LIFETIME and so keeps the default of 0, while EVER sets a negative one.
    loadText(L"<P><PARTIKEL_VORLAGE NAME=\"ZERO\"/><PARTIKEL_VORLAGE NAME=\"EVER\" LIFETIME=\"-1\"/></P>");
    SolPartikel* zero = manager->findTemplate(L"ZERO")->clone();
    SolPartikel* ever = manager->findTemplate(L"EVER")->clone();
    zero->start(D3DXVECTOR2(0, 0));
    ever->start(D3DXVECTOR2(0, 0));
    // No extra reference is taken here, so zero must not be used after the first update, which
    // removes and deletes it.
    manager->addLivePartikel(zero);
    manager->addLivePartikel(ever);
    manager->update(0.001f);
    ASSERT_EQ(manager->getLivePartikel().size(), 1u) << "deleted in the same pass";
    EXPECT_EQ(manager->getLivePartikel()[0], ever);
    for (int i = 0; i < 100; ++i)
        manager->update(1.0f);
    EXPECT_EQ(manager->getLivePartikel().size(), 1u) << "a negative lifetime never ends by age";
}

TEST_F(PartikelManagerTest, AParticleMovesUnderGravityTurnsAndFollowsItsCurves)
{
    manager->reset();
    // The numbers are chosen to be followed by hand. A direction of 90 degrees with speed 10 gives
    // a velocity of (0, 10), and gravity pulls only along x, so the two effects can be checked
    // separately.
    loadText(L"<P><PARTIKEL_VORLAGE NAME=\"P\" LIFETIME=\"2\" SPEED=\"10\" DIRECTION=\"90\" GRAVITATION=\"4 0\" "
             L"ROTATION=\"30\" ROTATION_SPEED=\"90\" SIZE=\"8 4\" POSITION=\"1 2\">"
             L"<COLOR_AT_LIFE><VALUE_DELTATIME VALUE=\"0xFFFFFFFF\"/><VALUE_DELTATIME VALUE=\"0x00FFFFFF\" DELTA_TIME=\"1\"/></COLOR_AT_LIFE>"
             L"<SCALE_AT_LIFE><VALUE_DELTATIME VALUE=\"1\"/><VALUE_DELTATIME VALUE=\"3 2\" DELTA_TIME=\"0.5\"/></SCALE_AT_LIFE>"
             L"</PARTIKEL_VORLAGE></P>");
    SolPartikel* p = manager->findTemplate(L"P")->clone();
    p->start(D3DXVECTOR2(100, 200));
    EXPECT_EQ(p->getPosition(), D3DXVECTOR2(101, 202)) << "the offset from the spawn point";
    EXPECT_NEAR(p->getVelocity().x, 0.0f, 1e-5f);
    EXPECT_NEAR(p->getVelocity().y, 10.0f, 1e-5f);
    // Half a second of a two-second life reads the curves at 0.25. Alpha runs from 1 to 0 over the
    // whole life, so it has come down to 0.75.
    p->update(0.5f);
    // velocity += gravity x dt, then position += velocity x dt
    EXPECT_NEAR(p->getVelocity().x, 2.0f, 1e-5f);
    // 101 + 2 x 0.5 = 102. Moving with the velocity from before the step, which was 0 along x,
    // would have left the particle at 101, so this fixes the order of the two additions.
    EXPECT_NEAR(p->getPosition().x, 102.0f, 1e-4f);
    EXPECT_NEAR(p->getPosition().y, 207.0f, 1e-4f);
    // 30 + 90 x 0.5 = 75 degrees.
    EXPECT_FLOAT_EQ(p->getRotation(), 75.0f);
    // Life fraction 0.25: half way through the colour curve's first second, half way to the
    // scale curve's second key (its key lasts half the life).
    EXPECT_NEAR(p->getCurveColour().a, 0.75f, 1e-4f);
    // The scale key lasts 0.5 and 0.25 has passed, so the value is midway between (1, 1) and (3,
    // 2), which is (2, 1.5).
    EXPECT_NEAR(p->getCurveScale().x, 2.0f, 1e-4f);
    EXPECT_NEAR(p->getCurveScale().y, 1.5f, 1e-4f);
    // The age is now 1.5 and the life fraction 0.75, past the 0.5 that the scale curve covers.
    p->update(1.0f);
    EXPECT_NEAR(p->getCurveScale().x, 3.0f, 1e-4f) << "the last key holds once the durations are used up";
    EXPECT_FALSE(p->isFinished());
    // The age reaches 2, equal to the lifetime, which counts as finished. The colour curve is read
    // at its very end, where alpha is 0.
    p->update(0.5f);
    EXPECT_TRUE(p->isFinished());
    EXPECT_NEAR(p->getCurveColour().a, 0.0f, 1e-4f);
    const D3DXVECTOR2 frozen = p->getPosition();
    p->update(1.0f);
    EXPECT_EQ(p->getPosition(), frozen) << "a finished particle does nothing";
    p->release();
}

TEST_F(PartikelManagerTest, PathModesMoveThePositionTheVelocityOrTheGravity)
{
    manager->reset();
    // No SPEED is given, so whatever movement shows below comes from the path alone.
    loadText(L"<P><PARTIKEL_VORLAGE NAME=\"P\" LIFETIME=\"1\" POSITION=\"3 4\"/></P>");
    struct Case {
        int mode;
        // The expected position after both steps, not after the first: the name refers to the
        // path's half-way point, which the second step uses.
        D3DXVECTOR2 afterHalf;
        const char* why;
    };
    // The path runs straight from (0, 0) to (100, 0): half way its point is (50, 0).
    const Case cases[] = {
        {PATH_POSITION, D3DXVECTOR2(53.0f, 4.0f), "the start offset plus the path point; the spawn point plays no part"},
        {PATH_VELOCITY, D3DXVECTOR2(1000.0f + 3.0f + 25.0f, 4.0f), "velocity = the point; position moves by it"},
        {PATH_GRAVITY, D3DXVECTOR2(1000.0f + 3.0f + 12.5f, 4.0f), "gravity = the point; velocity grows by it"},
        {7, D3DXVECTOR2(1003.0f, 4.0f), "another mode moves as without a path"},
    };
    for (const Case& c : cases) {
        SolPartikel* p = manager->findTemplate(L"P")->clone();
        // Starting at 1000 keeps the results far apart: a position of 53 can only mean that the
        // spawn point was left out.
        p->start(D3DXVECTOR2(1000, 0));
        p->setPath(buildPartikelPath(D3DXVECTOR2(0, 0), D3DXVECTOR2(100, 0), 0.0f, 1), c.mode);
        p->update(0.5f); // the point at age 0
        // The first step used the point (0, 0) and added nothing. Here the point is (50, 0): as
        // velocity it moves the particle by 50 x 0.5 = 25; as gravity it gives a velocity of 25
        // and so a move of 12.5.
        p->update(0.5f); // the point half way
        EXPECT_NEAR(p->getPosition().x, c.afterHalf.x, 1e-2f) << c.why;
        EXPECT_NEAR(p->getPosition().y, c.afterHalf.y, 1e-3f) << c.why;
        p->release();
    }
}

} // namespace
