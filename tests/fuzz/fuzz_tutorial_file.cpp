// Fuzz target of tutorial files: any bytes are read as a property file and loaded into an
// emptied tutorial manager over a small fixed GUI (a page window with the goals AN, AUS, LEFT,
// RIGHT and BIG inside a screen-sized root, its text label, a button and two windows to point
// at), which must load what it can, log the rest and never crash, hang or allocate without
// bound. The root's ANIMATIONEN elements are emptied first, so a run reads nothing from the
// disk and needs no device. Then every strip, and a copy of every strip template, is shown,
// updated, stepped through its pages and hidden; every window's absolute rectangle must stay
// finite.

#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "engine/gui/tutorial/TutorialPage.h"
#include "engine/gui/tutorial/TutorialStrip.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

// The most pages a strip is stepped through.
constexpr unsigned kMaxSteps = 40;

std::wstring placed(int x, int y, int w, int h)
{
    return L"<GUIRECT><POS_TL X_OFF=\"" + std::to_wstring(x) + L"\" Y_OFF=\"" + std::to_wstring(y) +
           L"\"/><SIZE X_OFF=\"" + std::to_wstring(w) + L"\" Y_OFF=\"" + std::to_wstring(h) + L"\"/></GUIRECT>";
}

std::wstring goal(const std::wstring& name, int x, int y, int w, int h)
{
    return L"<ANIMATION_GOAL NAME=\"" + name + L"\" SPEED=\"4\">" + placed(x, y, w, h) + L"</ANIMATION_GOAL>";
}

const std::wstring& guiText()
{
    static const std::wstring text =
        L"<GUI><WINDOW NAME=\"Root\"><WINDOW_PARAMS>" + placed(0, 0, 800, 600) +
        L"<MAX_SIZE X_REL=\"-1\" Y_REL=\"-1\"/></WINDOW_PARAMS>"
        L"<WINDOW NAME=\"Tut_Box\"><WINDOW_PARAMS>" + placed(300, 200, 200, 100) + goal(L"AN", 300, 200, 200, 100) +
        goal(L"AUS", 300, 700, 200, 100) + goal(L"LEFT", 20, 200, 200, 100) + goal(L"RIGHT", 580, 200, 200, 100) +
        goal(L"BIG", 100, 100, 600, 400) +
        L"</WINDOW_PARAMS><WINDOW TYPE=\"LABEL\" NAME=\"Tut_Text\"><WINDOW_PARAMS>" + placed(10, 10, 180, 80) +
        L"</WINDOW_PARAMS><LABEL_PARAMS TEXT=\"x\"/></WINDOW></WINDOW>"
        L"<WINDOW TYPE=\"BUTTON\" NAME=\"Tut_Button\"><WINDOW_PARAMS>" + placed(40, 40, 80, 30) +
        L"</WINDOW_PARAMS></WINDOW>"
        L"<WINDOW NAME=\"Target_A\"><WINDOW_PARAMS>" + placed(600, 450, 100, 50) + L"</WINDOW_PARAMS></WINDOW>"
        L"<WINDOW NAME=\"Target_B\"><WINDOW_PARAMS>" + placed(20, 20, 60, 60) + L"</WINDOW_PARAMS></WINDOW>"
        L"</WINDOW></GUI>";
    return text;
}

void setUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MyLogger_buff::getInstance().setConsoleWriter([](const std::string&) {}, false);
}

// Empties the root's elements that would read files.
void dropFileElements(XMLNode& root)
{
    for (XMLNode* child : root.children())
        if (child->getName() == L"ANIMATIONEN")
            child->clear();
}

void checkRectsFinite(GUISystem& gui)
{
    std::vector<GUIWindow*> windows;
    gui.getAllWindows(windows);
    for (GUIWindow* window : windows) {
        const RectF& r = window->getAbsoluteRect();
        if (!std::isfinite(r.left) || !std::isfinite(r.top) || !std::isfinite(r.right) || !std::isfinite(r.bottom))
            __builtin_trap(); // a window's rectangle is never infinite or no number
    }
}

// Shows the strip through the manager, runs frames and steps it to its end, then hides it.
void playStrip(TutorialManager& tutorials, GUISystem& gui, TutorialStrip& strip)
{
    strip.addRef();
    tutorials.showStrip(strip.getName());
    strip.start();
    for (unsigned step = 0; step < kMaxSteps && !strip.isFinished(); ++step) {
        for (int frame = 0; frame < 3; ++frame) {
            tutorials.update(0.4);
            gui.update(0.4);
        }
        if (TutorialPage* page = strip.getCurrentPage())
            page->findPoint(L"P");
        strip.nextPage();
    }
    tutorials.hideStrip();
    strip.hide();
    gui.update(2.0);
    strip.release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    setUpOnce();
    GUISystem& gui = *GUISystem::getInstance();
    TutorialManager& tutorials = *TutorialManager::getInstance();
    gui.reset();
    XMLNode guiRoot;
    readXML(guiRoot, guiText(), 1);
    gui.load(guiRoot, L"fuzz.gui");
    XMLNode root;
    if (readXML(root, decodeFileText(data, size), 1)) {
        dropFileElements(root);
        tutorials.load(root, L"fuzz.tut");
        const std::vector<TutorialStrip*> strips = tutorials.getStrips();
        for (TutorialStrip* strip : strips)
            playStrip(tutorials, gui, *strip);
        for (XMLNode* element : root.children()) {
            const XMLAttribute* name = element->getName() == L"STRIP" ? element->getAttribute(L"VORLAGE") : nullptr;
            TutorialStrip* source = name ? tutorials.findStripTemplate(name->getValue()) : nullptr;
            if (!source)
                continue;
            auto* copy = new TutorialStrip(*source);
            tutorials.addStrip(copy);
            playStrip(tutorials, gui, *copy);
            copy->release();
        }
        checkRectsFinite(gui);
    }
    tutorials.reset();
    gui.reset();
    return 0;
}
