// Particles: spawns are recorded whether or not a template exists, only known templates make
// effects, a following effect holds its object until it ends, and the finish override keeps an
// effect alive or ends it in the next update.

#include "game/progress/PartikelManager.h"

#include <gtest/gtest.h>

#include <string>

using namespace Solitaire;

namespace {

// A table object an effect can follow; tells whether it still exists.
class Followed : public Lanthorn::NamedObject {
public:
    explicit Followed(bool& alive) : Lanthorn::NamedObject(L"KARTE_7"), m_alive(alive) { m_alive = true; }
    ~Followed() override { m_alive = false; }

private:
    bool& m_alive;
};

class PartikelManagerTest : public ::testing::Test {
protected:
    PartikelManager* manager = PartikelManager::getInstance();

    void SetUp() override
    {
        manager->reset();
        manager->addTemplate(new SolPartikel(L"MOVE_EMITTER"));
        manager->addTemplate(new SolPartikel(L"POINTS_EMITTER"));
    }
    void TearDown() override { manager->reset(); }
};

TEST_F(PartikelManagerTest, SpawnsAreRecordedAndOnlyKnownTemplatesMakeEffects)
{
    SolPartikel* flying = manager->spawnFromTo(L"POINTS_EMITTER", D3DXVECTOR2(10, 20), D3DXVECTOR2(500, 40), 0.25f, 2);
    ASSERT_NE(flying, nullptr);
    EXPECT_EQ(flying->getName(), L"POINTS_EMITTER");
    EXPECT_TRUE(flying->hasPath());
    EXPECT_EQ(flying->getPathTo().x, 500.0f);
    EXPECT_EQ(flying->getPathHalfWaves(), 2u);

    EXPECT_EQ(manager->spawnFromTo(L"NO_SUCH", D3DXVECTOR2(1, 2), D3DXVECTOR2(1, 2), 0.25f, 2), nullptr);
    EXPECT_EQ(manager->spawnFollowing(L"NO_SUCH", nullptr), nullptr);
    EXPECT_EQ(manager->getLive().size(), 1u) << "a name without a template spawns nothing";

    const auto& records = manager->getSpawnRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].kind, PartikelSpawnRecord::FROM_TO);
    EXPECT_EQ(records[0].templateName, L"POINTS_EMITTER");
    EXPECT_EQ(records[0].from.y, 20.0f);
    EXPECT_EQ(records[0].amplitude, 0.25f);
    EXPECT_TRUE(records[0].spawned);
    EXPECT_EQ(records[1].templateName, L"NO_SUCH");
    EXPECT_FALSE(records[1].spawned);
    EXPECT_EQ(records[2].kind, PartikelSpawnRecord::FOLLOWING);

    // The template itself is never spent: a second spawn makes a second effect.
    EXPECT_NE(manager->spawnAt(L"POINTS_EMITTER", D3DXVECTOR2(0, 0)), flying);
    EXPECT_EQ(manager->findTemplate(L"POINTS_EMITTER")->getRefCount(), 1);
}

TEST_F(PartikelManagerTest, AFollowingEffectHoldsItsObjectUntilItEnds)
{
    bool alive = false;
    Followed* karte = new Followed(alive);
    SolPartikel* effect = manager->spawnFollowing(L"MOVE_EMITTER", karte);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getAttachedObject(), karte);
    EXPECT_EQ(manager->getSpawnRecords().back().followedName, L"KARTE_7");

    karte->release(); // the table lets go of the card
    EXPECT_TRUE(alive) << "the effect still holds it";
    manager->update(0.5f);
    EXPECT_TRUE(alive);

    effect->setFinished(true);
    manager->update(0.1f);
    EXPECT_TRUE(manager->getLive().empty());
    EXPECT_FALSE(alive) << "the ended effect released it";
}

TEST_F(PartikelManagerTest, FinishOverrideKeepsOrEndsTheDragEffect)
{
    bool alive = false;
    Followed* karte = new Followed(alive);
    // The card manager keeps its drag effect with a reference of its own.
    SolPartikel* drag = manager->spawnFollowing(L"MOVE_EMITTER", karte);
    ASSERT_NE(drag, nullptr);
    drag->addRef();
    drag->setFinishOverride(-1);
    drag->setFinished(true);
    EXPECT_FALSE(drag->isFinished()) << "-1 never reports finished";
    manager->update(1.0f);
    ASSERT_EQ(manager->getLive().size(), 1u);

    drag->setFinishOverride(0);
    EXPECT_TRUE(drag->isFinished()) << "0 leaves it to the effect";
    drag->setFinished(false);
    drag->setFinishOverride(1);
    EXPECT_TRUE(drag->isFinished()) << "1 reports finished whatever the effect says";
    manager->update(0.0f);
    EXPECT_TRUE(manager->getLive().empty()) << "removed in the next update";
    EXPECT_EQ(drag->getRefCount(), 1) << "the caller's reference keeps the object valid";
    EXPECT_EQ(drag->getAttachedObject(), nullptr);
    drag->release();

    karte->release();
    EXPECT_FALSE(alive);
}

TEST_F(PartikelManagerTest, ClearReleasesLiveEffectsAndTheirObjects)
{
    bool alive = false;
    Followed* karte = new Followed(alive);
    manager->spawnFollowing(L"MOVE_EMITTER", karte);
    karte->release();
    manager->clear();
    EXPECT_FALSE(alive);
    EXPECT_TRUE(manager->getLive().empty());
    EXPECT_TRUE(manager->getSpawnRecords().empty());
    EXPECT_NE(manager->findTemplate(L"MOVE_EMITTER"), nullptr) << "templates stay";
}

} // namespace
