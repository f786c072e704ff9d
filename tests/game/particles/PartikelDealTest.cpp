// Particles and the deals' generator: particles draw from the C library generator that seeds
// the deals (the choice among several animations), yet every deal comes out the same with the
// particle files loaded and effects alive, spawned while the table is dealt and moved, as
// without them: no particle draw falls between a deal's seeding and its last draw. The shipped
// particle files are loaded too, once they exist.

#include "tools/tablesolver/TablePlayer.h"

#include "engine/core/CRandom.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "game/particles/PartikelManager.h"
#include "game/table/TableDump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Solitaire;

namespace {

// Every emitter the card set names, each emitting sparks that pick one of two animations
// (a draw from the C library generator) at their start.
std::wstring fixtureText()
{
    std::wstring text = L"<PARTIKEL><PARTIKEL_VORLAGE NAME=\"SPARK\" LIFETIME=\"0.5 1\" SPEED=\"20 60\" DIRECTION=\"0 360\">"
                        L"<ANIMATIONEN> \"|SPARK_A|\" \"|SPARK_B|\" </ANIMATIONEN></PARTIKEL_VORLAGE>"
                        L"<EMITTER_VORLAGE NAME=\"BASE\" LIFETIME=\"1\" PPS=\"60\"><ANIMATIONEN> \"|GLOW_A|\" \"|GLOW_B|\" "
                        L"</ANIMATIONEN><PARTIKEL> \"|SPARK|\" </PARTIKEL></EMITTER_VORLAGE>";
    for (const wchar_t* name : {L"TIP_EMITTER", L"TO_ZIEL_EMITTER", L"MOVED_EMITTER", L"MOVE_EMITTER", L"ADDPOINTS_EMITTER",
                                L"REMOVEPOINTS_EMITTER", L"ADDMULTIPLIER_EMITTER", L"REMOVEMULTIPLIER_EMITTER",
                                L"EXTRACARD_EXPOSED_EMITTER", L"ADDCOMBO_EMITTER", L"ENDCOMBO_EMITTER", L"MAXCOMBO_EMITTER",
                                L"FIXTURE_EMITTER"})
        text += std::wstring(L"<EMITTER_VORLAGE NAME=\"") + name + L"\" VORLAGE=\"BASE\"/>";
    return text + L"</PARTIKEL>";
}

// Loads the shipped particle files that exist, then the fixture.
void loadParticles()
{
    PartikelManager* manager = PartikelManager::getInstance();
    for (const char* file : {"data/Level/Partikel.par", "data/Partikel.par"}) {
        const std::filesystem::path path = std::filesystem::path(QUINDLE_SOURCE_DIR) / file;
        Lanthorn::XMLNode root;
        if (std::filesystem::exists(path) && Lanthorn::readXML(root, Lanthorn::fromOsPath(path.string()), 0))
            manager->load(root, Lanthorn::fromOsPath(file));
    }
    Lanthorn::XMLNode root;
    ASSERT_TRUE(Lanthorn::readXML(root, fixtureText(), 1));
    manager->load(root, L"fixture.par");
}

// Runs the live effects for a while, spawning the fixture's own emitter (the shipped files,
// loaded first, keep their definitions of the card set's names); true when they drew from the
// C library generator.
bool runParticles(const int& frames)
{
    const unsigned before = Lanthorn::crtGetState();
    for (int i = 0; i < frames; ++i) {
        PartikelManager::getInstance()->spawnAt(L"FIXTURE_EMITTER", D3DXVECTOR2(100, 100));
        PartikelManager::getInstance()->update(1.0f / 60.0f);
    }
    return Lanthorn::crtGetState() != before;
}

struct DealCase {
    const char* variant;
    const wchar_t* gameName;
};

class PartikelDealTest : public ::testing::TestWithParam<DealCase> {
protected:
    void TearDown() override { PartikelManager::getInstance()->reset(); }
};

TEST_P(PartikelDealTest, TheDealComesOutTheSameWithParticlesAlive)
{
    const DealCase& deal = GetParam();
    std::wstring plain;
    {
        TablePlayer player;
        ASSERT_TRUE(player.startShipped(QUINDLE_SOURCE_DIR, deal.variant, deal.gameName))
            << Lanthorn::toUtf8(player.lastError());
        plain = dumpTable(*TablePlayer::km());
    }
    TablePlayer player;
    ASSERT_NO_FATAL_FAILURE(loadParticles());
    ASSERT_TRUE(runParticles(30)) << "the effects draw from the deals' generator";
    ASSERT_TRUE(player.startShipped(QUINDLE_SOURCE_DIR, deal.variant, deal.gameName))
        << Lanthorn::toUtf8(player.lastError());
    EXPECT_EQ(dumpTable(*TablePlayer::km()), plain);
    EXPECT_FALSE(PartikelManager::getInstance()->getLiveEmitters().empty());
    runParticles(30);
    ASSERT_TRUE(player.startShipped(QUINDLE_SOURCE_DIR, deal.variant, deal.gameName));
    EXPECT_EQ(dumpTable(*TablePlayer::km()), plain) << "dealt again after more sparks";
}

INSTANTIATE_TEST_SUITE_P(ShippedVariants, PartikelDealTest,
                         ::testing::Values(DealCase{"KlondikeDrawOne", L"5"}, DealCase{"FreeCell", L"7"},
                                           DealCase{"Yukon", L"4"}, DealCase{"SpiderTwoSuits", L"12345"},
                                           DealCase{"Pyramid", L"99"}, DealCase{"TriPeaks", L"3"}),
                         [](const ::testing::TestParamInfo<DealCase>& info) { return std::string(info.param.variant); });

// The first moves of the pinned Klondike game, played with effects spawned by every move and
// running between the moves, end on the table they end on without particles.
TEST(PartikelPlayTest, APinnedGamesMovesPlayAlikeWithParticles)
{
    const std::vector<std::wstring> actions = {L"HERZ ASS > F1", L"PIK 8 > T1", L"PIK 5 > T6", L"click HERZ 6",
                                               L"click KARO 2", L"click KREUZ 8", L"click HERZ 5", L"click KREUZ 6",
                                               L"click PIK 9", L"click KREUZ ASS", L"KREUZ ASS > F2"};
    std::vector<std::wstring> tables[2];
    for (int withParticles = 0; withParticles < 2; ++withParticles) {
        TablePlayer player;
        if (withParticles)
            ASSERT_NO_FATAL_FAILURE(loadParticles());
        ASSERT_TRUE(player.startShipped(QUINDLE_SOURCE_DIR, "KlondikeDrawOne", L"5"));
        for (const std::wstring& action : actions) {
            ASSERT_TRUE(player.perform(action)) << Lanthorn::toUtf8(action) << ": " << Lanthorn::toUtf8(player.lastError());
            if (withParticles)
                runParticles(10);
            tables[withParticles].push_back(dumpTable(*TablePlayer::km()));
        }
        if (withParticles)
            EXPECT_GT(PartikelManager::getInstance()->getSpawnRecords().size(), actions.size());
        PartikelManager::getInstance()->reset();
    }
    EXPECT_EQ(tables[0], tables[1]);
}

} // namespace
