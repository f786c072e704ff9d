// The menu manager: one typed key dispatched over 100 usable links (the active menu's 60 and
// two overlay menus' 20 each), the way the keyboard's keyTyped reaches it. 80 links wait for a
// key combination of the shipped "English (US)" layout, 20 for a shortcut that follows the first
// character of a label among 60 windows; every link has a menu condition. The typed key
// matches one link near the end, which acts (it emits an event; actions_per_key counts them). The goal is
// under 50 microseconds a key.

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/InputStates.h"
#include "engine/devices/TastaturLayout.h"
#include "engine/gui/GUIMenuEventN.h"
#include "engine/gui/GUIMenuLinkN.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUISystem.h"
#include "platform/DirectInputKeys.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

constexpr int WINDOW_COUNT = 60;
constexpr int LABEL_COUNT = 20;

// Key names of the layout for the combination links: letters and digits, two per combination.
const wchar_t* const KEY_NAMES[] = {L"DIK_A", L"DIK_B", L"DIK_C", L"DIK_D", L"DIK_E", L"DIK_F", L"DIK_G",
                                    L"DIK_H", L"DIK_I", L"DIK_J", L"DIK_K", L"DIK_L", L"DIK_M", L"DIK_N",
                                    L"DIK_O", L"DIK_P", L"DIK_R", L"DIK_S", L"DIK_T", L"DIK_U"};

std::wstring guiText()
{
    std::wstring text = L"<GUI>";
    for (int index = 0; index < WINDOW_COUNT; ++index) {
        const std::wstring name = L"Window_" + std::to_wstring(index);
        if (index < LABEL_COUNT)
            text += L"<WINDOW TYPE=\"LABEL\" NAME=\"" + name + L"\"><LABEL_PARAMS TEXT=\"" +
                    std::wstring(1, wchar_t(L'a' + index % 20)) + L"ption\"/></WINDOW>";
        else
            text += L"<WINDOW NAME=\"" + name + L"\"/>";
    }
    return text + L"</GUI>";
}

// Link `index` of 100: a two-key combination (Control and a letter for the last ones) or a
// label shortcut, with a condition on its menu being active.
std::wstring linkText(int index, const std::wstring& menu)
{
    std::wstring combination;
    if (index % 5 == 4)
        combination = L"\"|DIK_LCONTROL|\" \"|Window_" + std::to_wstring(index / 5) + L"|\"";
    else
        combination = std::wstring(L"\"|DIK_LSHIFT|\" \"|") + KEY_NAMES[index % 20] + L"|\"";
    return L"<GUIMENULINK NAME=\"Link_" + std::to_wstring(index) + L"\" PRIORITY=\"" + std::to_wstring(index % 7) +
           L"\"><TRIGGER_KEYS><TRIGGER_KEYCOMBO> " + combination +
           L" </TRIGGER_KEYCOMBO></TRIGGER_KEYS><CAN_TRIGGER_IF_ACTIVE> \"|" + menu +
           L"|\" </CAN_TRIGGER_IF_ACTIVE><CALL_EVENTS> \"|Acted|\" </CALL_EVENTS></GUIMENULINK>";
}

std::wstring menusText()
{
    std::wstring text = L"<MENUS><GUIMENUS ACTIVE_MENU=\"Main\">";
    const wchar_t* const menus[] = {L"Main", L"OverlayA", L"OverlayB"};
    const int counts[] = {60, 20, 20};
    int index = 0;
    for (int menu = 0; menu < 3; ++menu) {
        text += std::wstring(L"<GUIMENU NAME=\"") + menus[menu] + L"\" ACTIVE=\"1\"><INVERT_STATE ID_MASK=\"0\"/>";
        for (int count = 0; count < counts[menu]; ++count, ++index)
            text += linkText(index, menus[menu]);
        text += L"</GUIMENU>";
    }
    return text + L"<GUIEVENT NAME=\"Acted\"/></GUIMENUS></MENUS>";
}

bool loadLayouts()
{
    const std::filesystem::path file =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / "tastaturlayout.lay";
    return TastaturLayoutManager::getInstance()->loadFile(file.wstring());
}

bool loadMenus()
{
    XMLNode gui;
    XMLNode menus;
    if (!readXML(gui, guiText(), 1) || !readXML(menus, menusText(), 1))
        return false;
    GUISystem::getInstance()->load(gui, L"bench.gui");
    GUIMenuManagerN::getInstance().load(menus, L"bench.mnu");
    return true;
}

void BM_MenuKeyOver100Links(benchmark::State& state)
{
    setenv("QUINDLE_NO_DIALOGS", "1", 1);
    if (!loadLayouts() || !loadMenus()) {
        state.SkipWithError("the keyboard layouts or the menus did not load");
        return;
    }
    GUIMenuManagerN& manager = GUIMenuManagerN::getInstance();
    std::vector<GUIMenuLinkN*> usable;
    manager.getUsableLinks(usable);
    KeyState keys;
    manager.listenTo(keys);
    // Control and the key of the last label shortcut's first character ("t" of "tption").
    unsigned char key = 0;
    TastaturLayoutManager::getInstance()->getActiveLayout()->findKeyByChar(L't', key);
    keys.keys[DIK_LCONTROL] = 0x80;
    keys.keys[key] = 0x80;
    keys.pressed[key] = 1;
    has_slots listener;
    double actions = 0;
    manager.findEvent(L"Acted")->called.connect(&listener, [&actions](GUIMenuLinkN&) { actions += 1; });
    for (auto _ : state)
        keys.keyTyped.emit(keys, key);
    state.counters["usable_links"] = benchmark::Counter(double(usable.size()));
    state.counters["actions_per_key"] = benchmark::Counter(actions / double(state.iterations()));
    manager.reset();
    GUISystem::getInstance()->reset();
}

} // namespace

BENCHMARK(BM_MenuKeyOver100Links)->Unit(benchmark::kMicrosecond);
