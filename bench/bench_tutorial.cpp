// The tutorial overlay: a frame of a shown tutorial page that veils the screen, draws four
// pointed-at windows again above the veil and four arrows to them, over a screen of six windows
// (and the same screen without the page); the load of a tutorial file of thirty strips; and the
// game's showTutorial of a start tutorial whose pages point arrows at the piles of a
// Klondike-sized table. The frame's figure is the main
// thread's CPU time for the update and the submission of the drawing; the rasteriser (Mesa
// llvmpipe on SDL's offscreen driver) runs outside the timed region, where glFinish waits for it.

#include "bench/OffscreenDevice.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/graphics/EffectCache.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "engine/gui/tutorial/TutorialPage.h"
#include "engine/gui/tutorial/TutorialStrip.h"
#include "game/progress/Profil.h"
#include "game/progress/SolTutorialManager.h"
#include "game/table/Kartenmanager.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <string>

using namespace Lanthorn;

namespace {

constexpr unsigned SCREEN_WIDTH = 1024;
constexpr unsigned SCREEN_HEIGHT = 768;
constexpr int TARGETS = 4;
constexpr int STRIPS = 30;

std::wstring placed(float x, float y, float w, float h)
{
    return L"<GUIRECT><POS_TL X_OFF=\"" + std::to_wstring(x) + L"\" Y_OFF=\"" + std::to_wstring(y) +
           L"\"/><SIZE X_OFF=\"" + std::to_wstring(w) + L"\" Y_OFF=\"" + std::to_wstring(h) + L"\"/></GUIRECT>";
}

std::wstring window(const std::wstring& name, float x, float y, float w, float h, const std::wstring& more = L"",
                   const std::wstring& children = L"")
{
    return L"<WINDOW NAME=\"" + name + L"\"><WINDOW_PARAMS>" + placed(x, y, w, h) +
           L"<DRAWOPTIONS TEX_NORMAL=\"BenchPicture\"/>" + more + L"</WINDOW_PARAMS>" + children + L"</WINDOW>";
}

std::wstring boxGoal(const std::wstring& name, float x)
{
    return L"<ANIMATION_GOAL NAME=\"" + name + L"\" SPEED=\"4\">" + placed(x, 300, 300, 160) +
           L"<DRAWOPTIONS EBENE=\"1\" TEX_NORMAL=\"BenchPicture\"/></ANIMATION_GOAL>";
}

// The screen: one full-screen window holding four targets in the corners and the page window,
// which has a goal in the left and in the right column.
std::wstring guiText()
{
    std::wstring children;
    for (int i = 0; i < TARGETS; ++i)
        children += window(L"Target_" + std::to_wstring(i), i % 2 ? 900.0f : 40.0f, i / 2 ? 650.0f : 40.0f, 80, 60);
    children += window(L"Box", 362, 300, 300, 160,
                       L"<DRAWOPTIONS EBENE=\"1\"/>" + boxGoal(L"AN", 362) + boxGoal(L"LEFT", 40) +
                           boxGoal(L"RIGHT", 684) + boxGoal(L"AUS", 2000));
    return L"<GUI>" + window(L"Screen", 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, L"", children) + L"</GUI>";
}

// A page pointing from the box to every target, placed by masks, with moving arrows.
std::wstring pageText(const std::wstring& name)
{
    std::wstring text = L"<PAGE NAME=\"" + name + L"\" VORLAGE=\"Std\" TEXT=\"Look here\">";
    for (int i = 0; i < TARGETS; ++i)
        text += L"<TUT_POINTS><START VORLAGE=\"Centre\" GUIWINDOW=\"Box\" REDRAW=\"0\"/><GOAL VORLAGE=\"Centre\" "
                L"GUIWINDOW=\"Target_" +
                std::to_wstring(i) + L"\"/></TUT_POINTS>";
    return text + L"</PAGE>";
}

// The tutorial file: templates, then thirty strips of four pages.
std::wstring tutorialText()
{
    std::wstring text =
        L"<TUTORIAL><VORLAGEN><STRIP_VORLAGE NAME=\"StdStrip\" BLENDSPEED_SHOW=\"2\"> \"|Screen|\" </STRIP_VORLAGE>"
        L"<PAGE_VORLAGE NAME=\"Std\" GUIWINDOW=\"Box\" DARKEN_VALUE=\"0.75\" PFEIL=\"BenchArrow\" PFEIL_SIZE=\"0.01\" "
        L"CONSTANT_CHECK=\"1\"><ANIMGOALS AUSWEICHEN=\"1\"><ANIMGOAL GOALNAME=\"RIGHT\"> \"|100100100|\" "
        L"</ANIMGOAL><ANIMGOAL GOALNAME=\"LEFT\"> \"|001001001|\" </ANIMGOAL></ANIMGOALS>"
        L"<MOVE_PFEIL MOVE_PFEIL=\"1\" MAX_MOVE_REL=\"0.1\"/></PAGE_VORLAGE>"
        L"<PTS_VORLAGE NAME=\"Centre\" RELATIV=\"0.5 0.5\"/></VORLAGEN>";
    for (int strip = 0; strip < STRIPS; ++strip) {
        text += L"<STRIP NAME=\"Strip_" + std::to_wstring(strip) + L"\" VORLAGE=\"StdStrip\">";
        for (int page = 0; page < 4; ++page)
            text += pageText(L"Page_" + std::to_wstring(page));
        text += L"</STRIP>";
    }
    return text + L"</TUTORIAL>";
}

// The device interface at 1024 x 768 with the "Sprite" effect, the batched sprite as the GUI
// sprite and the pictures, the veil ("Co_White") and the arrow, made once.
struct Setup {
    Setup()
    {
        setEffectCacheEnabled(false);
        if (!BenchSupport::startOffscreenDevice(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_WIDTH, SCREEN_HEIGHT))
            return;
        if (!BenchSupport::useSpriteEffect())
            return;
        ready = addTexture(L"BenchPicture", 64, 64) && addTexture(L"Co_White", 4, 4) && addTexture(L"BenchArrow", 64, 32);
        gui = guiText();
        tutorial = tutorialText();
    }

    static bool addTexture(const std::wstring& name, unsigned width, unsigned height)
    {
        auto* texture = new Texture2D();
        texture->setName(name);
        if (!texture->createEmpty(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED))
            return false;
        return D3DInterface::getInstance()->getTextureManager()->addTexture(texture, true);
    }

    // Empties the tutorials and the GUI, loads the screen's windows and draws through the
    // batched sprite, as the game does.
    void loadWindows() const
    {
        TutorialManager::getInstance()->reset();
        GUISystem* system = GUISystem::getInstance();
        system->reset();
        system->setGUISprite(D3DInterface::getInstance()->getSpritePair()->getSprite());
        XMLNode root;
        readXML(root, gui, 1);
        system->load(root);
    }
    void loadTutorial() const
    {
        XMLNode root;
        readXML(root, tutorial, 1);
        TutorialManager::getInstance()->load(root, L"bench.tut");
    }

    std::wstring gui;
    std::wstring tutorial;
    bool ready = false;
};

Setup& setup()
{
    static Setup instance;
    return instance;
}

// Argument 1: the page is shown; 0: the same screen without it, for comparison.
void BM_TutorialPageFrame(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready)
        return state.SkipWithError("no device, no Sprite effect or no texture");
    s.loadWindows();
    s.loadTutorial();
    TutorialManager* tutorials = TutorialManager::getInstance();
    GUISystem* gui = GUISystem::getInstance();
    if (!tutorials->showStrip(L"Strip_0"))
        return state.SkipWithError("the strip did not load");
    if (state.range(0) == 0)
        tutorials->hideStrip();
    gui->update(1.0);
    D3DDevice* device = D3DInterface::getInstance()->getDevice();
    unsigned long long calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        device->beginScene();
        device->clear(0xFF1E6432);
        const unsigned long long before = device->getDrawCallCount();
        state.ResumeTiming();
        gui->update(1.0 / 60.0);
        tutorials->update(1.0 / 60.0);
        gui->draw();
        state.PauseTiming();
        calls = device->getDrawCallCount() - before;
        device->endScene();
        glFinish();
        state.ResumeTiming();
    }
    state.counters["draw_calls_per_frame"] = benchmark::Counter(double(calls));
    TutorialManager::getInstance()->reset();
    gui->reset();
}
BENCHMARK(BM_TutorialPageFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_TutorialFileLoad30Strips(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready)
        return state.SkipWithError("no device, no Sprite effect or no texture");
    s.loadWindows();
    for (auto _ : state) {
        state.PauseTiming();
        TutorialManager::getInstance()->reset();
        state.ResumeTiming();
        s.loadTutorial();
    }
    state.counters["strips"] = benchmark::Counter(double(TutorialManager::getInstance()->getStrips().size()));
    TutorialManager::getInstance()->reset();
    GUISystem::getInstance()->reset();
}
BENCHMARK(BM_TutorialFileLoad30Strips)->Unit(benchmark::kMicrosecond)->Iterations(100);

// [SECTION] The game's start tutorial with pile arrows

// A table of Klondike's piles: stock, waste, four foundations and seven columns.
std::wstring tableText()
{
    std::wstring text = L"<VARIANT><STAPEL NAME=\"Stock\" STAPELTYP=\"VORRAT\" POSITION=\"20 20\"/>"
                        L"<STAPEL NAME=\"Waste\" STAPELTYP=\"MUELL\" POSITION=\"130 20\"/>";
    for (int i = 0; i < 4; ++i)
        text += L"<STAPEL NAME=\"F" + std::to_wstring(i) + L"\" STAPELTYP=\"BASIS\" POSITION=\"" +
                std::to_wstring(350 + 110 * i) + L" 20\"/>";
    for (int i = 0; i < 7; ++i)
        text += L"<STAPEL NAME=\"T" + std::to_wstring(i) + L"\" STAPELTYP=\"TABLEAU\" POSITION=\"" +
                std::to_wstring(20 + 110 * i) + L" 180\"/>";
    return text + L"</VARIANT>";
}

// Three pages pointing at the foundations, the columns and the stock.
const wchar_t* const START_TUTORIAL =
    L"<TUTORIALS><USER_TUTORIAL NAME=\"SOLITAIRE_BENCH\" STRIP=\"StdStrip\">"
    L"<TUTORIAL_PAGE NAME=\"P0\" PAGE=\"Std\" STAPEL_TYP=\"BASIS\" PFEIL_VORLAGE_START=\"FromBox\" "
    L"PFEIL_VORLAGE_GOAL=\"AtPile\"/>"
    L"<TUTORIAL_PAGE NAME=\"P1\" PAGE=\"Std\" STAPEL_TYP=\"TABLEAU\" PFEIL_VORLAGE_START=\"FromBox\" "
    L"PFEIL_VORLAGE_GOAL=\"AtPile\"/>"
    L"<TUTORIAL_PAGE NAME=\"P2\" PAGE=\"Std\" STAPEL_TYP=\"VORRAT\" PFEIL_VORLAGE_START=\"FromBox\" "
    L"PFEIL_VORLAGE_GOAL=\"AtPile\"/></USER_TUTORIAL></TUTORIALS>";

// Receives the table positions of the pile arrows and makes screen positions of them.
struct ScreenOfTable : has_slots {
    void convert(D3DXVECTOR2& position) { position = D3DXVECTOR2(position.x * 0.8f + 40.0f, position.y * 0.8f + 60.0f); }
};

// One showTutorial (forced, so every round shows): twelve pile arrows placed on three pages
// and the first page shown; ending the strip is outside the timed region.
void BM_ShowTutorialWithPileArrows(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready)
        return state.SkipWithError("no device, no Sprite effect or no texture");
    s.loadWindows();
    s.loadTutorial();
    XMLNode templates;
    readXML(templates, L"<TUTORIAL><VORLAGEN><PTS_VORLAGE NAME=\"FromBox\" GUIWINDOW=\"Box\" RELATIV=\"0.5 0.5\" "
                       L"REDRAW=\"0\"/><PTS_VORLAGE NAME=\"AtPile\" SIZE=\"90 130\" REDRAW=\"0\"/></VORLAGEN></TUTORIAL>",
            1);
    TutorialManager::getInstance()->load(templates, L"bench.tut");
    XMLNode table;
    readXML(table, tableText(), 1);
    Solitaire::Kartenmanager::getInstance()->load(table, L"bench.sol");
    Solitaire::SolTutorialManager* tutorials = Solitaire::SolTutorialManager::getInstance();
    tutorials->reset();
    XMLNode file;
    readXML(file, START_TUTORIAL, 1);
    tutorials->loadUserTutorials(file, L"bench.tut");
    ScreenOfTable screen;
    tutorials->convertTablePosition.connect(&screen, &ScreenOfTable::convert);
    auto* profil = new Solitaire::Profil(L"Bench");
    tutorials->setProfil(profil);
    const D3DXVECTOR2 nowhere(0.0f, 0.0f);
    std::size_t arrows = 0;
    for (auto _ : state) {
        if (!tutorials->showTutorial(L"SOLITAIRE_BENCH", true, false, nowhere))
            return state.SkipWithError("the start tutorial did not show");
        state.PauseTiming();
        arrows = 0;
        for (TutorialPage* page : tutorials->getRunningStrip()->getPages())
            arrows += page->getPointPairs().size();
        tutorials->startNextQueued();
        state.ResumeTiming();
    }
    state.counters["pile_arrows"] = benchmark::Counter(double(arrows));
    tutorials->reset();
    profil->release();
    Solitaire::Kartenmanager::destroyInstance();
    TutorialManager::getInstance()->reset();
    GUISystem::getInstance()->reset();
}
BENCHMARK(BM_ShowTutorialWithPileArrows)->Unit(benchmark::kMicrosecond)->Iterations(1000);

} // namespace
