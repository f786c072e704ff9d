// One story part as the prologue plays it, on SDL's offscreen driver (Mesa llvmpipe) at
// 1024 x 768: a full-window picture wandering on a Catmull position track under a pulsing
// Catmull colour, an extra glow animation inside it with a looping speed track, a text box of
// three lines in DejaVu Sans with a halo, placed RELATIV_TO the picture, and a skip button.
// Update: one frame's advance of the part (tracks, channels, animations) by a 60th of a
// second. Draw: a GUI frame whose one window, the story picture, has the part drawn into it
// through the GUI's sprite, timed as the other GUI benchmarks time a frame (the scene's start,
// clear and end, where the rasteriser is waited for, are outside the timed region).

#include "bench/OffscreenDevice.h"
#include "engine/core/File.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "game/story/StoryManager.h"
#include "game/story/StoryPart.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

using namespace Lanthorn;

namespace {

const wchar_t* const kStory =
    L"<STORY><STORY_PART NAME=\"BENCH\" SKIP_PART=\"SKIP\">"
    L"<PART_PART NAME=\"PICTURE\" ANIMATION=\"BENCH_PICTURE\">"
    L"<POSITION TYPE=\"CATMULL\" LC=\"0.5\" TC=\"0.5\" W=\"1.1\" H=\"1.1\" DISTANCE=\"0.01 0.03\" TIME_FAKTOR=\"0.3 0.6\"/>"
    L"<COLOR TYPE=\"CATMULL\" COLOR_MIN=\"FFB0B0B0\" COLOR_MAX=\"FFFFFFFF FFFFE8C0\" SPEED=\"0.5\"/>"
    L"<ANIMATION ANIMATION=\"BENCH_PICTURE\"><POSITION L=\"0.4\" T=\"0.3\" W=\"0.2\" H=\"0.2\"/>"
    L"<ANIMATION_SPEED LOOP=\"1\"><VALUE_DELTATIME VALUE=\"8\"/><VALUE_DELTATIME VALUE=\"16\" DELTA_TIME=\"2\"/>"
    L"</ANIMATION_SPEED></ANIMATION></PART_PART>"
    L"<PART_PART NAME=\"TEXT\" RELATIV_TO=\"PICTURE\" TEXT_ID=\"BENCH_STORY_TEXT\" FONT_NAME=\"BenchStoryFont\" "
    L"FONT_STYLE=\"BenchStoryText\"><POSITION L=\"0.1\" T=\"0.7\" W=\"0.8\" H=\"0.2\"/>"
    L"<TEXT_RECT L=\"0.05\" T=\"0.1\" R=\"0.95\" B=\"0.9\"/></PART_PART>"
    L"<PART_PART NAME=\"SKIP\" ANIMATION=\"BENCH_PICTURE\"><POSITION L=\"0.9\" T=\"0.92\" R=\"0.98\" B=\"0.98\"/></PART_PART>"
    L"<SWITCH/><SWITCH/></STORY_PART></STORY>";

// The device, the sprite effect, a picture, the font and text, the story window of the GUI
// and the part started, once.
struct Setup : has_slots {
    Setup()
    {
        searchFolders().push_back(fromOsPath(std::filesystem::path(__FILE__).parent_path().parent_path().string()));
        if (!BenchSupport::startOffscreenDevice(1024, 768, 1024, 768) || !BenchSupport::useSpriteEffect() ||
            !BenchSupport::addBlankTexture(L"BENCH_STORY_TEXTURE"))
            return;
        XMLNode animations;
        readXML(animations,
                L"<ANIMATIONS><ANIMATION_2D NAME=\"BENCH_PICTURE\" ANIMSPEED=\"8\" PLAY=\"1\">"
                L"<FRAMES TEXTUR=\"BENCH_STORY_TEXTURE\"><FRAME_PARAMS ANZ_FRAMES=\"4\" SPALTEN=\"2\" "
                L"RECT_START=\"0 0 32 32\"/></FRAMES></ANIMATION_2D></ANIMATIONS>",
                1);
        TextureAnimationLibrary::getInstance()->load(animations, L"bench.ani");
        XMLNode fonts;
        readXML(fonts,
                L"<FONTS><FONTSTYLE NAME=\"BenchStoryText\" COLOR_VG=\"FFFFFFFF\" COLOR_HG=\"FF000000\" DRAW_HG=\"1\" "
                L"SAMPLES=\"0\"><SHADOW X=\"1\" Y=\"1\"/></FONTSTYLE><D3DXFONT NAME=\"BenchStoryFont\" "
                L"FONT_NAME=\"DejaVu Sans\" HEIGHT=\"22\" SIZE=\"400\" SCALE_WITH_SCREEN=\"0\"/></FONTS>",
                1);
        FontManager::getInstance()->load(fonts, L"bench.fnt");
        FontManager::getInstance()->createFonts();
        XMLNode texts;
        readXML(texts,
                L"<TEXTE DEF_LANGUAGE=\"BENCH\"><TEXT NAME=\"BENCH_STORY_TEXT\" LANG=\"BENCH\"> \"|Long before the first "
                L"card was dealt, the lamplighters of Quindle kept a deck of their own, and every evening they laid it "
                L"out on the harbour wall to read what the night would bring.|\" </TEXT></TEXTE>",
                1);
        LanthornEngine::getInstance()->getLanguageManager()->load(texts, L"bench.lng");

        XMLNode story;
        readXML(story, kStory, 1);
        Solitaire::StoryManager::getInstance()->load(story, L"bench.str");
        part = Solitaire::StoryManager::getInstance()->getParts().at(0);
        part->doSwitch(0.0f);

        XMLNode gui;
        readXML(gui, L"<GUI><WINDOW NAME=\"T_STORY_BILD\"><WINDOW_PARAMS>" + BenchSupport::placedRect(0, 0, 1024, 768) +
                         L"</WINDOW_PARAMS></WINDOW></GUI>",
                1);
        GUISystem::getInstance()->load(gui);
        if (GUIWindow* window = GUISystem::getInstance()->findWindow(L"T_STORY_BILD"))
            window->afterDrawSelf.connect(this, &Setup::drawStory);
    }

    // The game's drawing of the story picture.
    void drawStory(GUIWindow& window, const bool& drawn)
    {
        if (drawn)
            part->render(window);
    }

    Solitaire::StoryPart* part = nullptr;
};

Setup& setup()
{
    static Setup instance;
    return instance;
}

// One frame's update of the part.
void BM_StoryPartUpdate(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.part) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(s.part->update(1.0f / 60.0f));
}
BENCHMARK(BM_StoryPartUpdate)->Unit(benchmark::kMicrosecond);

// One GUI frame with the part drawn into a full-screen story window, as the game draws it.
void BM_StoryPartDraw(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.part) {
        state.SkipWithError("no device");
        return;
    }
    const unsigned long long calls = BenchSupport::timeGUIFrames(state, nullptr);
    state.counters["draw_calls"] = double(calls);
}
BENCHMARK(BM_StoryPartDraw)->Unit(benchmark::kMicrosecond);

} // namespace
