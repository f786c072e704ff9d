// Fuzz target of the game's tutorial files (the one read while loading and each variant's):
// any bytes are read as a property file and handed to an emptied tutorial manager over fixed
// engine templates (a strip, a page, a page with the point "ZIEL", two point templates), fixed
// texts, three menus and a table of four piles, which must load what it can, log the rest and
// never crash, hang or allocate without bound. Then every user tutorial's text is asked for in
// both modes, and each is shown (unforced, then forced at a position), queued behind another
// and clicked through to its end; afterwards no strip may run and the tutorial menu must have
// been left.

#include "engine/core/LanthornEngine.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "game/progress/Profil.h"
#include "game/progress/SolTutorialManager.h"
#include "game/table/Kartenmanager.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace Lanthorn;
using Solitaire::SolTutorialManager;

namespace {

// The most clicks one strip gets.
constexpr unsigned kMaxClicks = 60;

const wchar_t* const TEMPLATES =
    L"<TUTORIAL><VORLAGEN><STRIP_VORLAGE NAME=\"TS\"/><PAGE_VORLAGE NAME=\"TP\" TEXT_ID=\"T1\"/>"
    L"<PAGE_VORLAGE NAME=\"TPZ\"><TUT_POINTS><START NAME=\"FROM\"/><GOAL NAME=\"ZIEL\"/></TUT_POINTS></PAGE_VORLAGE>"
    L"<PTS_VORLAGE NAME=\"FROM\"/><PTS_VORLAGE NAME=\"TO\" SIZE=\"9 9\"/></VORLAGEN></TUTORIAL>";

const wchar_t* const TEXTS = L"<TEXTE DEF_LANGUAGE=\"ENGLISH\">"
                             L"<TEXT NAME=\"T1\" LANG=\"ENGLISH\"> \"|%s and %s|\" </TEXT>"
                             L"<TEXT NAME=\"T2\" LANG=\"ENGLISH\"> \"|%d %f %c %s%%|\" </TEXT>"
                             L"<TEXT NAME=\"T3\" LANG=\"ENGLISH\"> \"|plain|\" </TEXT></TEXTE>";

const wchar_t* const MENUS = L"<MENUS><GUIMENUS><GUIMENU NAME=\"MAIN\" MENU_ID=\"1\"/><GUIMENU NAME=\"TUTORIALMENU\" "
                             L"MENU_ID=\"2\"/></GUIMENUS></MENUS>";

const wchar_t* const TABLE = L"<VARIANT><STAPEL NAME=\"A\" STAPELTYP=\"BASIS\" POSITION=\"10 10\"/>"
                             L"<STAPEL NAME=\"B\" STAPELTYP=\"BASIS\" POSITION=\"90 10\"/>"
                             L"<STAPEL NAME=\"C\" STAPELTYP=\"TABLEAU\" POSITION=\"10 200\"/>"
                             L"<STAPEL NAME=\"D\" STAPELTYP=\"VORRAT\" POSITION=\"300 10\"/></VARIANT>";

void loadText(const std::wstring& text, XMLNode& root)
{
    root.clear();
    readXML(root, text, 1);
}

// The receiver of the table positions: a fixed shift.
struct Screen : has_slots {
    void convert(D3DXVECTOR2& position) { position += D3DXVECTOR2(5.0f, 7.0f); }
};

struct Setup {
    Setup()
    {
        MyLogger_buff::getInstance().setConsoleWriter([](const std::string&) {}, false);
        XMLNode root;
        loadText(TEXTS, root);
        LanthornEngine::getInstance()->getLanguageManager()->load(root, L"fuzz.lng");
        loadText(MENUS, root);
        GUIMenuManagerN::getInstance().load(root, L"fuzz.mnu");
        loadText(TABLE, root);
        Solitaire::Kartenmanager::getInstance()->load(root, L"fuzz.sol");
        SolTutorialManager::getInstance()->convertTablePosition.connect(&screen, &Screen::convert);
        next = new GUIWindow(std::wstring(L"NEXT"));
    }
    Screen screen;
    GUIWindow* next = nullptr;
};

// Clicks the running strip through; stops when none runs.
void clickThrough(SolTutorialManager& tutorials, GUIWindow& next)
{
    for (unsigned click = 0; click < kMaxClicks && tutorials.isRunning(); ++click)
        if (!tutorials.onGUIClick(next))
            tutorials.startNextQueued(); // the file named no next window: the menu ends it
    if (tutorials.isRunning())
        tutorials.startNextQueued();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    SolTutorialManager& tutorials = *SolTutorialManager::getInstance();
    TutorialManager& strips = *TutorialManager::getInstance();
    tutorials.reset();
    strips.reset();
    XMLNode templates;
    loadText(TEMPLATES, templates);
    strips.load(templates, L"templates.tut");
    GUIMenuManagerN::getInstance().activateMenuByName(L"MAIN", 0.0);
    auto* profil = new Solitaire::Profil(L"Fuzz");
    tutorials.setProfil(profil);

    XMLNode root;
    if (readXML(root, decodeFileText(data, size), 1)) {
        tutorials.loadUserTutorials(root, L"fuzz.tut");
        // The names are copied: showing may not change the list, but the check costs nothing.
        std::vector<std::wstring> names;
        for (const SolTutorialManager::UserTutorial* tutorial : tutorials.getUserTutorials())
            names.push_back(tutorial->getName());
        for (const std::wstring& name : names) {
            tutorials.getUserTutorialText(name, false);
            tutorials.getUserTutorialText(name, true);
            tutorials.showTutorial(name, false, false, D3DXVECTOR2(0.0f, 0.0f));
            tutorials.showTutorial(names.front(), true, true, D3DXVECTOR2(100.0f, 50.0f));
            clickThrough(tutorials, *setup.next);
        }
        if (tutorials.isRunning())
            __builtin_trap(); // every strip was clicked to its end
        const GUIMenuN* active = GUIMenuManagerN::getInstance().getActiveMenu();
        if (!names.empty() && tutorials.getTutorialMenu() == L"TUTORIALMENU" && active &&
            active->getName() == L"TUTORIALMENU")
            __builtin_trap(); // the tutorial menu is left after the last strip
    }
    tutorials.reset();
    strips.reset();
    profil->release();
    return 0;
}
