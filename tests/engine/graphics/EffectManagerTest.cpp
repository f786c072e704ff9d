// Tests of the effect list on a real GL context: pools, effects, bundles and permutations,
// the shipped list, and the console commands with their completion.

#include "engine/core/ApplicationInfo.h"
#include "engine/core/ConsoleCommand.h"
#include "engine/core/File.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/EffectCache.h"
#include "engine/graphics/EffectManager.h"
#include "platform/FileSystem.h"
#include "platform/GLContext.h"
#include "platform/Window.h"

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Lanthorn;

namespace {

// A small effect whose technique annotation "VALUE" shows the macro VALUE it was built with.
const char* const TINY = R"(
code VS
void main() { gl_Position = vec4(float(VALUE), 0.0, 0.0, 1.0); }
end
code PS
out vec4 c;
void main() { c = vec4(1.0); }
end
param float g_Value
technique T
  @int VALUE = VALUE
  pass
    vertex VS
    fragment PS
  end
end
)";

// The window and the GL context are made once and shared by the whole suite, while the effect
// manager is emptied before each test. Tests load their own list, mostly over the same Tiny.fx,
// and read the annotation VALUE to learn which macros an effect was really compiled with.
class EffectManagerTest : public ::testing::Test {
protected:
    // A failed ASSERT returns from here at once, leaving the later pointers null. The order
    // matters: folders and environment first, then the video start, the window, and last the
    // context, which needs the window's handle.
    static void SetUpTestSuite()
    {
        setenv("QUINDLE_NO_DIALOGS", "1", 1);
        // The process id keeps test runs that go on at the same time out of each other's files.
        s_folder = std::filesystem::temp_directory_path() / ("effect_manager_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(s_folder / "data" / "FX");
        std::ofstream(s_folder / "data" / "FX" / "Tiny.fx") << TINY;
        // Set before the application info is reset and asked for its user data folder, so that
        // folder can lie inside the temporary one and disappear with it.
        setenv("XDG_DATA_HOME", (s_folder / "home").c_str(), 1);
        ApplicationInfo::resetInstance();
        // Cache files go under this process's own data folder, not the shared working folder.
        ApplicationInfo::getInstance()->setSavePathBase(ApplicationInfo::BASE_USER_DATA);
        // Two roots serve the relative paths used below: the temporary folder holds
        // data\FX\Tiny.fx, and the source tree holds the shipped effect list.
        searchFolders().push_back(fromOsPath(s_folder.string()));
        searchFolders().push_back(fromOsPath(QUINDLE_SOURCE_DIR));

        std::string error;
        ASSERT_TRUE(startOffscreenVideo(error)) << error;
        s_window = Platform::Window::create(
            L"EffectManagerTest", 0, 0, 32, 32,
            [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
                return Platform::defWindowProc(hwnd, message, wParam, lParam);
            },
            &error);
        ASSERT_NE(s_window, nullptr) << error;
        // release() hands ownership to the plain static pointer, so the context lives until
        // TearDownTestSuite deletes it.
        s_context = Platform::GLContext::create(s_window->handle(), &error).release();
        ASSERT_NE(s_context, nullptr) << error;
    }

    static void TearDownTestSuite()
    {
        // The effects go first, while the context still exists, because GL objects can only be
        // deleted with a context. The context in turn goes before its window.
        EffectManager::getInstance()->clear();
        delete s_context;
        s_context = nullptr;
        if (s_window)
            Platform::destroyWindow(s_window->handle());
        // The overload with an error code does not throw, so a leftover file cannot make the
        // teardown fail.
        std::error_code ignored;
        std::filesystem::remove_all(s_folder, ignored);
    }

    void SetUp() override
    {
        // The manager is a singleton. Effects left by an earlier test would win over new ones of
        // the same name, since the first definition counts.
        EffectManager::getInstance()->clear();
        // Both switches are global, and the cache file test turns writing off. Setting them here
        // keeps the tests independent of their order.
        setEffectCacheEnabled(true);
        setEffectCacheWriteEnabled(true);
    }

    // Loads an effect list given as text.
    static void loadList(const std::wstring& text)
    {
        XMLNode root;
        // A failed ASSERT leaves only this helper, not the calling test. The test then goes on
        // with an empty manager and fails at its own checks.
        ASSERT_TRUE(readXML(root, text, 1));
        EffectManager::getInstance()->load(root);
    }

    // The "VALUE" annotation of an effect's first technique; -1 when missing.
    static int valueOf(Effect* effect)
    {
        // Null is accepted so that a missing effect shows up as a wrong value instead of a crash.
        // No test defines VALUE as -1, so the result is unambiguous.
        if (!effect)
            return -1;
        const EffectAnnotation* annotation = effect->getAnnotation(effect->getTechnique(0), "VALUE");
        return annotation ? annotation->intValue : -1;
    }

    static std::wstring run(const std::wstring& line)
    {
        // The command writes its reply into the object passed to execute, so the same object has
        // to be read afterwards.
        TypedConsoleCommand typed(line);
        ConsoleCommandBus::getInstance()->execute(typed);
        return typed.answer;
    }

    static inline std::filesystem::path s_folder;
    static inline Platform::Window* s_window = nullptr;
    static inline Platform::GLContext* s_context = nullptr;
};

} // namespace

TEST_F(EffectManagerTest, LoadsPoolsAndEffectsFirstDefinitionWinning)
{
    // The pool is declared after the effect that refers to it, and twice, which must not prevent
    // either from loading. The macro SKIPPED has no DEFINITION and is dropped, which leaves A with
    // one macro.
    loadList(LR"(<FX>
        <EFFECT NAME="A" PRE_COMPILE="true" EFFECT_POOL="Shared">
          <MACROS><MACRO NAME="VALUE" DEFINITION="1"/><MACRO NAME="SKIPPED"/></MACROS>
          <FILE FILENAME="data\FX\Tiny.fx"/>
          <HANDLE_USERNAME NAME="g_Value" USER_NAME="Amount"/>
          <TECHNIQUE_USERNAME NAME="T" USER_NAME="Main"/>
        </EFFECT>
        <EFFECT NAME="A"><MACROS><MACRO NAME="VALUE" DEFINITION="2"/></MACROS><FILE FILENAME="data\FX\Tiny.fx"/></EFFECT>
        <EFFECT NAME="NoFile"/>
        <EFFECT NAME="Missing"><FILE FILENAME="data\FX\Missing.fx"/></EFFECT>
        <EFFECT NAME="Broken"><FILE FILENAME="data\FX\Tiny.fx"/></EFFECT>
        <EFFECT_POOL NAME="Shared"/>
        <EFFECT_POOL NAME="Shared"/>
      </FX>)");
    EffectManager* manager = EffectManager::getInstance();
    ASSERT_NE(manager->getEffectPool(L"Shared"), nullptr);
    Effect* a = manager->getEffect(L"A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(valueOf(a), 1);
    EXPECT_FALSE(a->getPreCompile()); // "true" reads as 0
    EXPECT_EQ(a->getMacros().macros.size(), 1u);
    // The user name replaces the source name for lookups: Amount finds the parameter, while
    // g_Value gives 0, the value for not found.
    EXPECT_NE(a->getParameter(L"Amount"), 0u);
    EXPECT_EQ(a->getParameter(L"g_Value"), 0u);
    EXPECT_EQ(a->getTechniqueByName(L"Main"), a->getTechnique(0));
    // Without FILE, with a missing file, or when the source does not parse: left out
    // ("Broken" has no VALUE macro for its annotation).
    EXPECT_EQ(manager->getEffect(L"NoFile"), nullptr);
    EXPECT_EQ(manager->getEffect(L"Missing"), nullptr);
    EXPECT_EQ(manager->getEffect(L"Broken"), nullptr);
    // Seven entries leave one effect: the second A is a duplicate, three effects fail to load and
    // the two pools are not counted.
    EXPECT_EQ(manager->getEffects().size(), 1u);
    EXPECT_EQ(manager->getEffect(L"a"), nullptr); // names are case-sensitive
}

TEST_F(EffectManagerTest, BundlesCompilePermutationsWithTheirMacrosWinning)
{
    // The values are chosen so that each result has one source. The effects define VALUE as 1 and
    // 7, the permutations as 5 and 9, so reading 5 from P1 proves that the permutation's macro
    // beat the one of the effect it is built from.
    loadList(LR"(<FX>
        <EFFECT_BUNDLE NAME="B">
          <EFFECT><MACROS><MACRO NAME="VALUE" DEFINITION="1"/><MACRO NAME="OTHER" DEFINITION="2"/></MACROS>
            <FILE FILENAME="data\FX\Tiny.fx"/></EFFECT>
          <EFFECT NAME="Second"><MACROS><MACRO NAME="VALUE" DEFINITION="7"/></MACROS><FILE FILENAME="data\FX\Tiny.fx"/></EFFECT>
          <PERMUTATION NAME="P1"><MACROS><MACRO NAME="VALUE" DEFINITION="5"/></MACROS></PERMUTATION>
          <PERMUTATION NAME="P2" USE_EFFECT="Nobody"/>
          <PERMUTATION USE_EFFECT="Second"/>
          <PERMUTATION NAME="P3" USE_EFFECT="Second"/>
        </EFFECT_BUNDLE>
        <EFFECT_BUNDLE NAME="C">
          <EFFECT><FILE FILENAME="data\FX\Tiny.fx"/></EFFECT>
          <PERMUTATION EXISTING_EFFECT="B P1"/>
          <PERMUTATION EXISTING_EFFECT="B Nothing" NAME="Own"><MACROS><MACRO NAME="VALUE" DEFINITION="9"/></MACROS></PERMUTATION>
        </EFFECT_BUNDLE>
        <EFFECT_BUNDLE NAME="Empty"><PERMUTATION NAME="X"/></EFFECT_BUNDLE>
      </FX>)");
    EffectManager* manager = EffectManager::getInstance();
    EffectBundle* b = manager->getEffectBundle(L"B");
    ASSERT_NE(b, nullptr);
    // Loading a bundle selects nothing. There is no effect until a selection succeeds, and a
    // failed one leaves the current choice as it was, as the checks on P2 and "nope" show.
    EXPECT_EQ(b->getEffect(), nullptr);
    EXPECT_FALSE(b->selectPermutation(L"P2")); // unknown USE_EFFECT: skipped
    EXPECT_EQ(b->getEffect(), nullptr);
    ASSERT_TRUE(b->selectPermutation(L"P1"));
    Effect* p1 = b->getEffect();
    EXPECT_EQ(valueOf(p1), 5);
    // A permutation's effect is also listed in the manager under the permutation's name, where
    // bundle C finds it again.
    EXPECT_EQ(manager->getEffect(L"P1"), p1);
    EXPECT_FALSE(b->selectPermutation(L"nope"));
    EXPECT_EQ(b->getEffect(), p1);
    // "Second" renamed the P3 effect when it loaded.
    ASSERT_TRUE(b->selectPermutation(L"P3"));
    // The name used for selecting and the name of the effect can differ: the bundle still knows
    // this permutation as P3.
    EXPECT_EQ(b->getEffect()->getName(), L"Second");
    EXPECT_EQ(valueOf(b->getEffect()), 7);

    // Reloading keeps the macro set: the permutation's macros are not appended twice.
    std::size_t macros = p1->getMacros().macros.size();
    EXPECT_TRUE(p1->reload());
    EXPECT_EQ(p1->getMacros().macros.size(), macros);
    EXPECT_EQ(valueOf(p1), 5);

    // EXISTING_EFFECT holds a bundle name and a permutation name. "B P1" exists, so C reuses that
    // very effect and offers it as P1 without a NAME of its own. "B Nothing" does not exist, so C
    // compiles its own effect, with VALUE 9.
    EffectBundle* c = manager->getEffectBundle(L"C");
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->selectPermutation(L"P1"));
    EXPECT_EQ(c->getEffect(), p1); // shared with bundle B
    ASSERT_TRUE(c->selectPermutation(L"Own"));
    EXPECT_EQ(valueOf(c->getEffect()), 9);
    // A bundle without any EFFECT has nothing to build permutations from and is not kept.
    EXPECT_EQ(manager->getEffectBundle(L"Empty"), nullptr);
}

TEST_F(EffectManagerTest, ShippedListProvidesTheSpriteEffectWithOneTextureADraw)
{
    ASSERT_TRUE(EffectManager::getInstance()->loadFile(L"data\\FX\\effecte.fxf"));
    Effect* effect = EffectManager::getInstance()->getEffect(L"Sprite");
    ASSERT_NE(effect, nullptr);
    // TEX_COUNT is the number of textures in one draw. It is 1 here, yet all eight parameters
    // g_Textur0 to g_Textur7 must still exist.
    const EffectAnnotation* count = effect->getAnnotation(effect->getTechniqueByName(L"Render2D"), "TEX_COUNT");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->intValue, 1);
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(effect->getParameter(L"g_Textur" + std::to_wstring(i)), 0u);
    for (const wchar_t* matrix : {L"g_View", L"g_ViewInv", L"g_Projection"})
        EXPECT_NE(effect->getParameter(matrix), 0u) << matrix;
}

TEST_F(EffectManagerTest, ConsoleCommandsReloadAndSwitchDebugging)
{
    loadList(LR"(<FX><EFFECT NAME="Tiny"><MACROS><MACRO NAME="VALUE" DEFINITION="3"/></MACROS>
        <FILE FILENAME="data\FX\Tiny.fx"/></EFFECT>
        <EFFECT NAME="Tinier"><MACROS><MACRO NAME="VALUE" DEFINITION="4"/></MACROS>
        <FILE FILENAME="data\FX\Tiny.fx"/></EFFECT></FX>)");
    Effect* tiny = EffectManager::getInstance()->getEffect(L"Tiny");
    ASSERT_NE(tiny, nullptr);
    // Declared before the listener and therefore destroyed after it, so the reference held by the
    // connected function stays valid for as long as the listener exists.
    int reloads = 0;
    has_slots listener;
    tiny->reloaded.connect(&listener, std::function<void(Effect*)>([&reloads](Effect*) { ++reloads; }));

    // Selecting the technique builds it, which the check after the reload depends on. Tinier is
    // never selected, so it shows the opposite: a technique that was not built stays unbuilt.
    ASSERT_TRUE(tiny->setTechnique(tiny->getTechnique(0)));
    EXPECT_EQ(run(L"FX_reloadEffect Tiny"), L"Effekt neu geladen!");
    EXPECT_EQ(reloads, 1);
    // What was built before a reload is built again at once.
    EXPECT_TRUE(tiny->isTechniqueBuilt(tiny->getTechnique(0)));
    Effect* tinier = EffectManager::getInstance()->getEffect(L"Tinier");
    EXPECT_FALSE(tinier->isTechniqueBuilt(tinier->getTechnique(0)));
    // Effect names are case-sensitive, but command names are not: the next line finds the command
    // in lower case and, lacking an argument, gets the help text.
    EXPECT_EQ(run(L"FX_reloadEffect tiny"), L"Effekt nicht gefunden!");
    EXPECT_EQ(run(L"fx_reloadeffect"), L"FX_reloadEffect eff; lädt Effekt neu");
    EXPECT_EQ(run(L"FX_reloadAllEffects"), L"alle Effekte neu geladen");
    // Reloading all effects signals Tiny once more. Changing the debugging flag below also goes
    // through a reload and brings the count to 3.
    EXPECT_EQ(reloads, 2);

    EXPECT_EQ(run(L"FX_enableShaderDebugging Tiny 1"), L"Effekt neu kompiliert!");
    EXPECT_TRUE(tiny->getShaderDebugging());
    EXPECT_EQ(reloads, 3);
    EXPECT_EQ(run(L"FX_enableShaderDebugging Tiny 1"), L"Effekt neu kompiliert!");
    EXPECT_EQ(reloads, 3); // unchanged flag: no recompiling
    EXPECT_EQ(run(L"FX_enableShaderDebugging Nobody 1"), L"Effekt nicht gefunden!");
    EXPECT_EQ(run(L"FX_enableShaderDebugging Tiny"),
              L"FX_enableShaderDebugging eff 0/1; kompiliert den Effekt neu mit Shaderdebugging an/aus");

    std::vector<std::wstring> proposals;
    ConsoleCommandBus::getInstance()->complete(TypedConsoleCommand(L"FX_reloadEffect Tin"), proposals);
    // Proposals are whole command lines in the order of the effect list. Sorted by name, Tinier
    // would come before Tiny.
    EXPECT_EQ(proposals, (std::vector<std::wstring>{L"FX_reloadEffect Tiny", L"FX_reloadEffect Tinier"}));
    // Emptied so that the last check sees only what the second call adds. FX_reloadAllEffects
    // takes no effect name and so has nothing to propose.
    proposals.clear();
    ConsoleCommandBus::getInstance()->complete(TypedConsoleCommand(L"FX_reloadAllEffects x"), proposals);
    EXPECT_TRUE(proposals.empty());
}

// Cache files go only with the flag as the second argument of FX_reloadAllEffects.
TEST_F(EffectManagerTest, ReloadAllDeletesCacheFilesOnlyWithTheSecondArgument)
{
    loadList(LR"(<FX><EFFECT NAME="Tiny"><MACROS><MACRO NAME="VALUE" DEFINITION="3"/></MACROS>
        <FILE FILENAME="data\FX\Tiny.fx"/></EFFECT></FX>)");
    Effect* tiny = EffectManager::getInstance()->getEffect(L"Tiny");
    ASSERT_NE(tiny, nullptr);
    // Without program binaries from the driver there is no cache file to look for, so the test is
    // skipped instead of failing.
    if (!effectCacheBinariesSupported())
        GTEST_SKIP() << "this driver hands out no program binaries";
    // The save folder has to exist before the technique is built below, as that is when the cache
    // file is written.
    ASSERT_TRUE(ApplicationInfo::getInstance()->createSaveFolder());
    std::filesystem::path cacheFile = Platform::toOsPath(tiny->getCachePath());
    EXPECT_FALSE(std::filesystem::exists(cacheFile)) << "written when a technique is built";
    ASSERT_TRUE(tiny->validateTechnique(tiny->getTechnique(0)));
    ASSERT_TRUE(std::filesystem::exists(cacheFile)) << cacheFile;
    setEffectCacheWriteEnabled(false); // so a reload does not write the file again
    // Here the 1 is the first argument, which does not count as the flag. FX_reloadEffect does not
    // delete the file either, whereas "x 1" fills the first place with any text and puts the flag
    // second.
    run(L"FX_reloadAllEffects 1");
    EXPECT_TRUE(std::filesystem::exists(cacheFile));
    run(L"FX_reloadEffect Tiny 0");
    EXPECT_TRUE(std::filesystem::exists(cacheFile));
    run(L"FX_reloadAllEffects x 1");
    EXPECT_FALSE(std::filesystem::exists(cacheFile));
    EXPECT_TRUE(tiny->isLoaded()); // compiled from source again
}
