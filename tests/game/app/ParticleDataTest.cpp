// The shipped particle files ("data\Level\Partikel.par", then "data\Partikel.par"), loaded from
// the built archive as the game's loading loads them into the particle manager. They must load
// without a log line, with every key and element taken by the reader; every animation a
// template names must be in the animation library with frames on a texture of a real size;
// every spawn item must name a template; every effect the game spawns by name (the card set's
// emitters and the screens' effects) must be an emitter template. Played on their own, the
// effects are short: a card arriving on a foundation shows particles at once and none a
// second later, every particle an effect sends has a picture and a size, every one-off effect
// is over within a few seconds, and an effect the game keeps alive (a held card's, a popup's,
// a story scene's) goes as soon as it is told to.
//
// [SECTION] Fixture
// [SECTION] Loading
// [SECTION] Names
// [SECTION] Playing the effects

#include "tests/engine/core/BuiltArchive.h"
#include "tests/engine/core/LogCapture.h"

#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "engine/graphics/TextureInitParams.h"
#include "game/particles/PartikelManager.h"
#include "game/table/Kartenset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace Solitaire;

namespace {

// [SECTION] Fixture

// The particle files in the order the game loads them.
const wchar_t* const PARTICLE_FILES[] = {L"data\\Level\\Partikel.par", L"data\\Partikel.par"};

// The effects the screens spawn by name: the hint button and the god bars when full and their
// reminders, the achievement popup's three medals, the campaign map's fireworks and its
// buildings (one a chapter, named as the story unlocks them) when new and when revealed.
const wchar_t* const SCREEN_EFFECTS[] = {
    L"TIPP_READY_EMITTER",
    L"TIPP_READY_EMITTER_ERINNERN",
    L"GOD_READY_EMITTER",
    L"GOD_READY_EMITTER_ERINNERN",
    L"SOLITAIRE_ACHIVE_PARTIKEL_BRONZE",
    L"SOLITAIRE_ACHIVE_PARTIKEL_SILBER",
    L"SOLITAIRE_ACHIVE_PARTIKEL_GOLD",
    L"FIREWORKS",
    L"BUILDING_0",
    L"BUILDING_1",
    L"BUILDING_2",
    L"BUILDING_3",
    L"BUILDING_0_END",
    L"BUILDING_1_END",
    L"BUILDING_2_END",
    L"BUILDING_3_END",
};

// The effects the game keeps alive until it ends them: the held card's, the popup's, and
// the story's scenes'.
const wchar_t* const KEPT_EFFECTS[] = {
    L"MOVE_EMITTER",
    L"SOLITAIRE_ACHIVE_PARTIKEL_BRONZE",
    L"SOLITAIRE_ACHIVE_PARTIKEL_SILBER",
    L"SOLITAIRE_ACHIVE_PARTIKEL_GOLD",
    L"STORY_GLITZER",
    L"STORY_STERNENREGEN",
};

// The emitter names the card set gives its table effects (a card set without its own keys,
// as the shipped ones are).
std::vector<std::wstring> cardSetEffects()
{
    XMLNode empty(L"KARTENSET");
    LogCapture quiet;
    auto* kartenset = new Kartenset(empty);
    const std::vector<std::wstring> names = {
        kartenset->tipEmitter,          kartenset->toZielEmitter,         kartenset->movedEmitter,
        kartenset->moveEmitter,         kartenset->addPointsEmitter,      kartenset->removePointsEmitter,
        kartenset->addMultiplierEmitter, kartenset->removeMultiplierEmitter, kartenset->extraCardExposedEmitter,
        kartenset->addComboEmitter,     kartenset->endComboEmitter,       kartenset->maxComboEmitter,
        kartenset->shuffleEmitter};
    kartenset->release();
    return names;
}

// Loads both files from the built archive into a fresh manager and animation library, with
// textures suspended (their sizes come from the pictures, no device is needed), and keeps
// their trees to look for keys no reader took.
class ParticleDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedSuspend = TextureSystemSettings::get().suspendOnLoad;
        TextureSystemSettings::get().suspendOnLoad = true;
        ASSERT_TRUE(mountBuiltArchive()) << "the build packs build/quindle.gob before the tests";
        PartikelManager::getInstance()->reset();
        TextureAnimationLibrary::getInstance()->reset();
        LogCapture log;
        for (size_t i = 0; i < std::size(PARTICLE_FILES); ++i) {
            bool recovered = false;
            ASSERT_TRUE(readXML(m_roots[i], PARTICLE_FILES[i], 0, recovered) && !recovered)
                << toUtf8(PARTICLE_FILES[i]) << " is missing from the archive or damaged";
            PartikelManager::getInstance()->load(m_roots[i], PARTICLE_FILES[i]);
        }
        m_logged = log.text;
    }
    void TearDown() override
    {
        PartikelManager::getInstance()->reset();
        TextureAnimationLibrary::getInstance()->reset();
        GOBManager::getInstance()->reset();
        TextureSystemSettings::get().suspendOnLoad = m_savedSuspend;
    }

    // Runs the manager's updates for `seconds` in steps of a 60th of a second.
    static void play(float seconds)
    {
        for (; seconds > 0.0f; seconds -= 1.0f / 60.0f)
            PartikelManager::getInstance()->update(1.0f / 60.0f);
    }

    XMLNode m_roots[std::size(PARTICLE_FILES)];
    std::string m_logged;
    bool m_savedSuspend = false;
};

// "file:line: path" of every key and element below `node` that no reader took.
void collectUntaken(const XMLNode& node, const std::wstring& file, const std::wstring& path,
                    std::vector<std::string>& untaken)
{
    for (const XMLAttribute* attribute : node.attributes())
        if (!attribute->wasRead())
            untaken.push_back(toUtf8(file) + ":" + std::to_string(node.getLine()) + ": " + toUtf8(path) + " " +
                              toUtf8(attribute->getName()));
    for (const XMLNode* child : node.children()) {
        const XMLAttribute* name = nullptr;
        for (const XMLAttribute* attribute : child->attributes())
            if (attribute->getName() == L"NAME")
                name = attribute;
        const std::wstring childPath =
            path + L"/" + child->getName() + (name ? L" \"" + name->getValueCopy() + L"\"" : std::wstring());
        if (!child->wasRead())
            untaken.push_back(toUtf8(file) + ":" + std::to_string(child->getLine()) + ": " + toUtf8(childPath));
        collectUntaken(*child, file, childPath, untaken);
    }
}

} // namespace

// [SECTION] Loading

TEST_F(ParticleDataTest, BothFilesLoadSilentlyWithEveryKeyTaken)
{
    EXPECT_EQ(m_logged, "");
    std::vector<std::string> untaken;
    for (size_t i = 0; i < std::size(PARTICLE_FILES); ++i)
        collectUntaken(m_roots[i], PARTICLE_FILES[i], m_roots[i].getName(), untaken);
    for (const std::string& line : untaken)
        ADD_FAILURE() << "no reader takes " << line;
    EXPECT_GT(PartikelManager::getInstance()->getPartikelTemplates().size(), 20u);
    EXPECT_GT(PartikelManager::getInstance()->getEmitterTemplates().size(), 20u);
}

// [SECTION] Names

TEST_F(ParticleDataTest, EveryAnimationIsThereOnATextureOfItsSize)
{
    for (const SolPartikel* templ : PartikelManager::getInstance()->getPartikelTemplates())
        for (const std::wstring& name : templ->getAnimationNames()) {
            const Texture2DAnimation* animation = TextureAnimationLibrary::getInstance()->getAnimation(name);
            ASSERT_NE(animation, nullptr) << toUtf8(templ->getName()) << " names no animation " << toUtf8(name);
            ASSERT_GT(animation->getFrameCount(), 1u) << toUtf8(name);
            for (const AnimationFrame& frame : animation->getFrames()) {
                ASSERT_NE(frame.texture, nullptr) << toUtf8(name) << " has a frame without a texture";
                EXPECT_GT(frame.texture->getWidth(), 0u) << toUtf8(name);
                EXPECT_LE(unsigned(frame.rect.right), frame.texture->getWidth()) << toUtf8(name);
                EXPECT_LE(unsigned(frame.rect.bottom), frame.texture->getHeight()) << toUtf8(name);
            }
        }
}

TEST_F(ParticleDataTest, EverySpawnItemNamesATemplateAndEveryParticleItSendsHasAPicture)
{
    PartikelManager* manager = PartikelManager::getInstance();
    for (const SolPartikelEmitter* emitter : manager->getEmitterTemplates()) {
        EXPECT_FALSE(emitter->getSpawnItems().empty()) << toUtf8(emitter->getName()) << " sends nothing";
        for (const PartikelSpawnItem& item : emitter->getSpawnItems()) {
            const SolPartikel* sent = manager->findTemplate(item.templateName);
            ASSERT_NE(sent, nullptr) << toUtf8(emitter->getName()) << " sends " << toUtf8(item.templateName)
                                     << ", which no template is";
            if (!dynamic_cast<const SolPartikelEmitter*>(sent))
                EXPECT_FALSE(sent->getAnimationNames().empty())
                    << toUtf8(item.templateName) << " (sent by " << toUtf8(emitter->getName()) << ") draws nothing";
        }
    }
}

TEST_F(ParticleDataTest, EveryEffectTheGameSpawnsIsAnEmitter)
{
    std::vector<std::wstring> names = cardSetEffects();
    names.insert(names.end(), std::begin(SCREEN_EFFECTS), std::end(SCREEN_EFFECTS));
    for (const std::wstring& name : names)
        EXPECT_NE(PartikelManager::getInstance()->findEmitterTemplate(name), nullptr)
            << "no emitter template " << toUtf8(name);
}

// [SECTION] Playing the effects

TEST_F(ParticleDataTest, AFoundationsBurstShowsAtOnceAndIsGoneWithinASecond)
{
    PartikelManager* manager = PartikelManager::getInstance();
    ASSERT_NE(manager->spawnAt(L"TO_ZIEL_EMITTER", D3DXVECTOR2(100.0f, 100.0f)), nullptr);
    play(0.15f);
    EXPECT_GE(manager->getLivePartikel().size(), 8u) << "a burst, not a trickle";
    play(0.85f);
    EXPECT_EQ(manager->getLiveCount(), 0u) << "the burst outlives a second";
}

TEST_F(ParticleDataTest, OneOffEffectsEndByThemselvesAndKeptOnesWhenTold)
{
    PartikelManager* manager = PartikelManager::getInstance();
    for (const SolPartikelEmitter* templ : manager->getEmitterTemplates()) {
        const std::wstring& name = templ->getName();
        SolPartikelEmitter* effect = manager->spawnAt(name, D3DXVECTOR2(400.0f, 300.0f));
        ASSERT_NE(effect, nullptr) << toUtf8(name);
        const bool kept = std::find(std::begin(KEPT_EFFECTS), std::end(KEPT_EFFECTS), name) != std::end(KEPT_EFFECTS);
        play(0.3f);
        for (const SolPartikel* sent : manager->getLivePartikel()) {
            EXPECT_NE(sent->getAnimation(), nullptr) << toUtf8(name) << " sends a particle without a picture";
            EXPECT_GT(std::min(sent->getSize().x, sent->getSize().y), 8.0f) << toUtf8(name) << " sends a speck";
        }
        if (kept) {
            play(1.7f);
            EXPECT_GT(manager->getLiveCount(), 1u) << toUtf8(name) << " shows nothing while it is kept";
            effect->setFinishOverride(1);
        }
        play(kept ? 4.0f : 8.0f);
        EXPECT_EQ(manager->getLiveCount(), 0u) << toUtf8(name) << " is not over in time";
        manager->clear();
    }
}
