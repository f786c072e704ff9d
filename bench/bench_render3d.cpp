// Speed of the 3D pipeline's set-up and drawing code, one section per part of it.
//
// [SECTION] Render manager

#include <benchmark/benchmark.h>

// [SECTION] Render manager
//
// `load` of a render-pass file of 200 passes of every kind, half of them active in both
// lists, with post effects, their activation and string mappings: what the game pays once at
// load for a full 3D configuration. The tree is read once; each iteration loads it into a
// fresh manager (no device, so no targets are made).

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/render3d/RenderManager.h"

#include <string>

namespace {

std::wstring renderPassFile200()
{
    const wchar_t* kinds[] = {L"", L"SHADOW", L"WATER", L"REFLECTION", L"DEPTH_LINEAR", L"CUBE_MAP", L"TO_TEXTURE"};
    std::wstring text = L"<RENDERPASSES WATER_QUALITY=\"MEDIUM\" SHADOW_QUALITY=\"LOW\" SKIP_POSTEFFECTS=\"2\">\n";
    std::wstring active = L"<ACTIVE_RENDERPASSES>";
    std::wstring effects = L"<ACTIVE_POSTEFFECTS>";
    std::wstring mappings = L"<POSTEFFECTS_STRING_MAPPINGS>\n";
    for (int i = 0; i < 200; ++i) {
        const std::wstring name = L"Pass" + std::to_wstring(i);
        text += L"<RENDERPASS NAME=\"" + name + L"\" TYPE=\"" + kinds[i % 7] + L"\" TECHNIQUE=\"T_DEPTH\"/>\n";
        if (i % 2 == 0)
            active += L" \"|" + name + L"|\"";
    }
    for (int i = 0; i < 20; ++i) {
        const std::wstring name = L"Effect" + std::to_wstring(i);
        text += L"<POSTEFFECT NAME=\"" + name + L"\" PRIORITY=\"" + std::to_wstring(i % 5) +
                L"\"><STRING_MAPPING STRING=\"Amount\" MAPPING=\"FLOAT\"/></POSTEFFECT>\n";
        effects += L" \"|" + name + L"|\"";
        mappings += L"<STRING_MAPPING POSTEFFECT_NAME=\"" + name + L"\" STRING=\"All.Amount\" PARAM_TO_CHANGE=\"Amount\" "
                    L"INITIAL_VALUE=\"0.5\"/>\n";
    }
    return text + active + L"</ACTIVE_RENDERPASSES>\n" + effects + L"</ACTIVE_POSTEFFECTS>\n" + mappings +
           L"</POSTEFFECTS_STRING_MAPPINGS>\n</RENDERPASSES>\n";
}

void BM_RenderManagerLoad200Passes(benchmark::State& state)
{
    Lanthorn::XMLNode root;
    if (!Lanthorn::readXML(root, renderPassFile200(), 1)) {
        state.SkipWithError("the generated file does not read");
        return;
    }
    for (auto _ : state) {
        Lanthorn::RenderManager manager(1024, 768);
        manager.load(root, L"bench.rp");
        benchmark::DoNotOptimize(manager.getRenderPasses().data());
    }
}
BENCHMARK(BM_RenderManagerLoad200Passes)->Unit(benchmark::kMicrosecond);

} // namespace
