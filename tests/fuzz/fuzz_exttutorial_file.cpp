// Fuzz target of lesson files: any bytes are read as a property file and loaded into an
// emptied lesson manager, over a small fixed GUI (the tutorial box with its label and a
// button), the engine's strip, page and point templates, a dealt table whose cards and piles
// carry USERNAMEs and an active profile. Loading must log what it cannot use and never crash,
// hang or allocate without bound. Then every lesson the file names is started and played: a
// few frames, then every KARTE and GUI value of the file and the table's USERNAMEs handed to
// it as card actions (that succeed and that fail) and window clicks, with a frame after each.

#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "game/progress/ExtendedTutorialManager.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolTutorialManager.h"
#include "game/table/Kartenmanager.h"
#include "tools/tablesolver/TablePlayer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace Solitaire;

namespace {

// The most names handed to one lesson, and the frames run around them.
constexpr std::size_t kMaxNames = 64;
constexpr int kFrames = 4;

std::wstring placed(int x, int y, int w, int h)
{
    return L"<GUIRECT><POS_TL X_OFF=\"" + std::to_wstring(x) + L"\" Y_OFF=\"" + std::to_wstring(y) +
           L"\"/><SIZE X_OFF=\"" + std::to_wstring(w) + L"\" Y_OFF=\"" + std::to_wstring(h) + L"\"/></GUIRECT>";
}

const std::wstring& guiText()
{
    static const std::wstring text =
        L"<GUI><WINDOW NAME=\"Root\"><WINDOW_PARAMS>" + placed(0, 0, 800, 600) +
        L"<MAX_SIZE X_REL=\"-1\" Y_REL=\"-1\"/></WINDOW_PARAMS>"
        L"<WINDOW NAME=\"Box\"><WINDOW_PARAMS>" + placed(300, 200, 200, 100) +
        L"</WINDOW_PARAMS><WINDOW TYPE=\"LABEL\" NAME=\"BoxText\"><WINDOW_PARAMS>" + placed(10, 10, 180, 80) +
        L"</WINDOW_PARAMS></WINDOW></WINDOW>"
        L"<WINDOW TYPE=\"BUTTON\" NAME=\"Button\"><WINDOW_PARAMS>" + placed(600, 500, 100, 40) +
        L"</WINDOW_PARAMS></WINDOW></WINDOW></GUI>";
    return text;
}

const wchar_t* const TEMPLATES =
    L"<TUTORIAL><VORLAGEN><STRIP_VORLAGE NAME=\"S\"/>"
    L"<PAGE_VORLAGE NAME=\"P\" GUIWINDOW=\"Box\" TEXT_LABEL=\"BoxText\"/>"
    L"<PTS_VORLAGE NAME=\"From\" GUIWINDOW=\"Box\" RELATIV=\"0.5 0.5\"/>"
    L"<PTS_VORLAGE NAME=\"At\" SIZE=\"10 10\"/></VORLAGEN></TUTORIAL>";

// Two columns ("EIGHT" on "C1", "TEN" on "C2") and a foundation ("GOAL") on the seven of
// hearts; the rest of the deck in the stock ("STOCK").
const wchar_t* const TABLE =
    L"<VARIANT NAME=\"F\">"
    L"<STAPEL NAME=\"T1\" USERNAME=\"C1\" STAPELTYP=\"TABLEAU\" POSITION_REL=\"0 0\" INIT_KARTEN_SICHTBAR=\"1\" "
    L"USE_SINGLE_DBL_CLICK=\"1\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"><WUENSCHE><WUNSCH POSITION=\"0\" "
    L"FARBE=\"KREUZ\" WERT=\"8\" USERNAME=\"EIGHT\"/></WUENSCHE></ANORDNUNG><ZIELSTAPEL> \"|F|\" </ZIELSTAPEL></STAPEL>"
    L"<STAPEL NAME=\"T2\" USERNAME=\"C2\" STAPELTYP=\"TABLEAU\" POSITION_REL=\"2 0\" INIT_KARTEN_SICHTBAR=\"1\" "
    L"USE_SINGLE_DBL_CLICK=\"1\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"><WUENSCHE><WUNSCH POSITION=\"0\" "
    L"FARBE=\"PIK\" WERT=\"10\" USERNAME=\"TEN\"/></WUENSCHE></ANORDNUNG><ZIELSTAPEL> \"|F|\" </ZIELSTAPEL></STAPEL>"
    L"<STAPEL NAME=\"F\" USERNAME=\"GOAL\" STAPELTYP=\"BASIS\" POSITION_REL=\"1 3\" INIT_KARTEN_SICHTBAR=\"1\">"
    L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"><WUENSCHE><WUNSCH POSITION=\"0\" FARBE=\"HERZ\" WERT=\"7\"/></WUENSCHE>"
    L"</ANORDNUNG></STAPEL>"
    L"<STAPEL NAME=\"S\" USERNAME=\"STOCK\" STAPELTYP=\"VORRAT\" POSITION_REL=\"4 3\" INIT_KARTEN_VERDECKT=\"60\">"
    L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/></STAPEL></VARIANT>";

XMLNode parse(const std::wstring& text)
{
    XMLNode root;
    readXML(root, text, 1);
    return root;
}

// The logger quiet, the card table dealt and a profile active, once per process.
void setUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MyLogger_buff::getInstance().setConsoleWriter([](const std::string&) {}, false);
    XMLNode styles = parse(playerStylesText());
    XMLNode set = parse(L"<KARTENSET NAME=\"K\" DEFAULT_SIZE=\"88 128\"/>");
    startCleanManagers(styles, set);
    XMLNode table = parse(TABLE);
    Kartenmanager::getInstance()->load(table, L"fuzz.sol");
    static SolitaireCamera camera;
    Kartenmanager::getInstance()->startGame(&camera, L"1", true, {}, {}, 0.0f);
    ProfilManager::getInstance()->addProfil(new Profil(L"Fuzz"));
}

// Every value of the attributes named `key` in the tree, up to the limit.
void collectValues(const XMLNode& node, const std::wstring& key, std::vector<std::wstring>& out)
{
    for (const XMLAttribute* attribute : node.attributes())
        if (out.size() < kMaxNames && attribute->getName() == key)
            out.push_back(attribute->getValue());
    for (const XMLNode* child : node.children())
        collectValues(*child, key, out);
}

void frames(ExtendedTutorialManager& lessons)
{
    for (int frame = 0; frame < kFrames; ++frame)
        lessons.update(0.2f);
}

// Starts the lesson and hands it every card and window name, each followed by a frame.
void playLesson(ExtendedTutorialManager& lessons, const std::wstring& name, const std::vector<std::wstring>& cards,
                const std::vector<std::wstring>& windows)
{
    if (!lessons.start(name))
        return;
    frames(lessons);
    for (const std::wstring& card : cards) {
        lessons.onKarte(card, true);
        lessons.update(0.3f);
        lessons.onKarte(card, false);
        lessons.update(0.3f);
    }
    for (const std::wstring& window : windows) {
        lessons.onGUIClick(window);
        lessons.update(0.3f);
    }
    frames(lessons);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    setUpOnce();
    GUISystem& gui = *GUISystem::getInstance();
    TutorialManager& tutorials = *TutorialManager::getInstance();
    ExtendedTutorialManager& lessons = *ExtendedTutorialManager::getInstance();
    XMLNode guiRoot = parse(guiText());
    gui.load(guiRoot, L"fuzz.gui");
    XMLNode templates = parse(TEMPLATES);
    tutorials.load(templates, L"fuzz-templates.tut");
    ProfilManager::getInstance()->getActiveProfil()->resetTutorials();
    Kartenmanager::getInstance()->getAllowedKartenUsernames().clear();
    Kartenmanager::getInstance()->getAllowedStapelUsernames().clear();

    XMLNode root;
    if (readXML(root, decodeFileText(data, size), 1)) {
        lessons.load(root, L"fuzz.tut");
        std::vector<std::wstring> names, cards = {L"EIGHT", L"TEN", L"GOAL", L"STOCK", L""}, windows = {L"Button"};
        collectValues(root, L"NAME", names);
        collectValues(root, L"KARTE", cards);
        collectValues(root, L"GUI", windows);
        for (const std::wstring& name : names)
            playLesson(lessons, name, cards, windows);
    }
    for (int strip = 0; strip < 4; ++strip)
        SolTutorialManager::getInstance()->startNextQueued();
    lessons.reset();
    tutorials.reset();
    gui.reset();
    return 0;
}
