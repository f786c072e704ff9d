// The shipped GUI definitions (data/GUI/*.gui), loaded as the game loads them: each file is
// read from the packed archive and loaded into an empty GUI system, which must log nothing;
// then every key must have been read by a loader, every template, texture, animation and goal
// name must resolve, every top-level window must have the goals "AN" and "AUS", and every goal
// must keep or restate the window's rectangle and layer. Problems name the file and the
// element path ("GUI/WINDOW "Name"/WINDOW_PARAMS/ANIMATION_GOAL "AN""). A table of broken texts
// shows that each check reports what it is for.
//
// [SECTION] Helpers
// [SECTION] The check
// [SECTION] Fixture
// [SECTION] Shipped files
// [SECTION] Broken texts

#include "tests/engine/gui/GUISystemTestSupport.h"

#include "tests/engine/core/BuiltArchive.h"
#include "tests/engine/core/LogCapture.h"

#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUITemplateRef.h"
#include "engine/gui/GUIWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

using namespace Lanthorn;
namespace fs = std::filesystem;

namespace {

// [SECTION] Helpers

const std::initializer_list<const wchar_t*> TEXTURE_KEYS = {L"TEX_NORMAL",  L"TEX_MARK",  L"TEX_PRESS",      L"TEX_PRESS_MARK",
                                       L"TEX_DISABLE", L"TEX_SHAPE", L"TEX_BACKGROUND", L"TEX_FOREGROUND"};
const std::initializer_list<const wchar_t*> ANIMATION_KEYS = {L"ANI_NORMAL", L"ANI_MARK", L"ANI_BACKGROUND", L"ANI_FOREGROUND"};

bool isOneOf(const std::wstring& name, std::initializer_list<const wchar_t*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const wchar_t* listed) { return name == listed; });
}

// The attribute named `key` without marking it read (a lookup by getAttribute would).
const XMLAttribute* peekAttribute(const XMLNode& node, std::wstring_view key)
{
    for (const XMLAttribute* attribute : node.attributes())
        if (attribute->getNameView() == key)
            return attribute;
    return nullptr;
}

std::wstring peekValue(const XMLNode& node, std::wstring_view key)
{
    const XMLAttribute* attribute = peekAttribute(node, key);
    return attribute ? attribute->getValueCopy() : std::wstring();
}

// The first child named `name`, without marking it read.
const XMLNode* peekChild(const XMLNode& node, std::wstring_view name)
{
    for (const XMLNode* child : node.children())
        if (child->getNameView() == name)
            return child;
    return nullptr;
}

// Whether the goal switch is there and off, read as the goal reader reads it.
bool isSwitchedOff(const XMLNode& goal, std::wstring_view key)
{
    const XMLAttribute* attribute = peekAttribute(goal, key);
    return attribute && !attribute->getBool();
}

// Whether a loader took the element: a lookup found it, or found one of its keys or children.
// (Loaders that walk a children list and compare names take elements without a lookup.)
bool wasTaken(const XMLNode& node)
{
    if (node.wasRead())
        return true;
    for (const XMLAttribute* attribute : node.attributes())
        if (attribute->wasRead())
            return true;
    for (const XMLNode* child : node.children())
        if (child->wasRead())
            return true;
    return false;
}

// An element in a path: its name, and its NAME when it has one.
std::wstring label(const XMLNode& node)
{
    const XMLAttribute* name = peekAttribute(node, L"NAME");
    return name ? node.getName() + L" \"" + name->getValueCopy() + L"\"" : node.getName();
}

// The file names of data/GUI/*.gui in the source tree, sorted: a new file is checked as soon
// as it is there.
std::vector<std::wstring> guiFiles()
{
    std::vector<std::wstring> names;
    std::error_code error;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(QUINDLE_SOURCE_DIR) / "data" / "GUI", error))
        if (entry.path().extension() == ".gui")
            names.push_back(entry.path().filename().wstring());
    std::sort(names.begin(), names.end());
    return names;
}

// [SECTION] The check

// Walks a GUI file's tree after the GUI system loaded it and collects its problems, each as
// "file:line: element path: what".
class GuiFileCheck {
public:
    explicit GuiFileCheck(const std::wstring& file) : m_file(file) {}

    std::vector<std::string> run(const XMLNode& root)
    {
        checkElement(root, root.getName(), nullptr, true);
        for (const XMLNode* element : root.children())
            if (element->getName() == L"WINDOW")
                checkMenuGoals(*element, root.getName() + L"/" + label(*element));
        return m_problems;
    }

private:
    void report(const XMLNode& node, const std::wstring& path, const std::wstring& what)
    {
        m_problems.push_back(toNarrow(m_file + L":" + std::to_wstring(node.getLine()) + L": " + path + L": " + what));
    }

    // Checks the element's keys and names, then its children; `window` is the window made from
    // the nearest WINDOW element (null when none or not found). Below an unread element only
    // the names are checked.
    void checkElement(const XMLNode& node, const std::wstring& path, GUIWindow* window, bool unreadCounts)
    {
        for (const XMLAttribute* attribute : node.attributes()) {
            if (unreadCounts && !attribute->wasRead())
                report(node, path, L"no loader reads the key " + attribute->getName());
            checkName(node, *attribute, path, window);
        }
        if (node.getName() == L"ANIMATION_GOAL")
            checkGoal(node, path);
        for (const XMLNode* child : node.children()) {
            const std::wstring childPath = path + L"/" + label(*child);
            bool childCounts = unreadCounts;
            if (unreadCounts && !wasTaken(*child)) {
                if (!isWidgetBlockOfPlainWindow(node, *child, window))
                    report(*child, childPath, L"no loader reads this element");
                childCounts = false;
            }
            GUIWindow* childWindow = child->getName() == L"WINDOW" ? windowOf(node, *child, window) : window;
            checkElement(*child, childPath, childWindow, childCounts);
        }
    }

    // Template, texture, animation and goal names must resolve.
    void checkName(const XMLNode& node, const XMLAttribute& attribute, const std::wstring& path, GUIWindow* window)
    {
        const std::wstring key = attribute.getName();
        const std::wstring value = attribute.getValueCopy();
        if (value.empty())
            return;
        if (isOneOf(key, TEXTURE_KEYS) && !D3DInterface::getInstance()->getTextureManager()->getTexture2D(value))
            report(node, path, key + L" names no texture \"" + value + L"\" of the loaded texture lists");
        if (isOneOf(key, ANIMATION_KEYS) && !TextureAnimationLibrary::getInstance()->getAnimation(value))
            report(node, path, key + L" names no loaded animation \"" + value + L"\"");
        if (node.getName() == L"WINDOW" && isOneOf(key, {L"VORLAGE_PRE", L"VORLAGE_POST"})) {
            const std::wstring name = parseTemplateRef(value).name;
            if (!name.empty() && !GUISystem::getInstance()->findTemplate(name))
                report(node, path, key + L" names no template \"" + name + L"\"");
        }
        if (node.getName() == L"WINDOW_PARAMS" && key == L"ANIMATION_GOAL" && window &&
            !window->getGoalBlend().hasGoal(value))
            report(node, path, L"ANIMATION_GOAL names no goal \"" + value + L"\" of the window");
    }

    // A goal blends the window to the all-zero rectangle and layer 0 unless it gives a GUIRECT
    // (or switches rectangles off) and a DRAWOPTIONS with EBENE (or switches draw options off).
    // The goal "DEFAULT" is put into the window whole at load, so there the switches do not help.
    void checkGoal(const XMLNode& goal, const std::wstring& path)
    {
        const bool isStartGoal = peekValue(goal, L"NAME") == L"DEFAULT";
        const XMLNode* drawOptions = peekChild(goal, L"DRAWOPTIONS");
        const bool keepsRect = isSwitchedOff(goal, L"INTERPOLATE_GUIRECTS") && !isStartGoal;
        const bool keepsLayer = isSwitchedOff(goal, L"INTERPOLATE_DRAWOPTIONS") && !isStartGoal;
        if (!peekChild(goal, L"GUIRECT") && !keepsRect)
            report(goal, path, isStartGoal ? L"the start goal has no GUIRECT: the window gets the all-zero rectangle"
                                     : L"neither a GUIRECT nor INTERPOLATE_GUIRECTS=\"0\": the window blends to "
                                       L"the all-zero rectangle");
        if (!(drawOptions && peekAttribute(*drawOptions, L"EBENE")) && !keepsLayer)
            report(goal, path, isStartGoal ? L"the start goal has no DRAWOPTIONS EBENE: the window drops to layer 0"
                                     : L"neither a DRAWOPTIONS with EBENE nor INTERPOLATE_DRAWOPTIONS=\"0\": the "
                                       L"window blends to layer 0");
    }

    // A menu switches its windows on and off by the goals "AN" and "AUS"; a window without them
    // blends to its start goal. Until a menus file names the menu windows, every top-level
    // window counts as one. Goals copied from a template count.
    void checkMenuGoals(const XMLNode& element, const std::wstring& path)
    {
        GUIWindow* window = topLevelWindow(peekValue(element, L"NAME"));
        if (!window)
            return;
        for (const wchar_t* goal : {L"AN", L"AUS"})
            if (!window->getGoalBlend().hasGoal(goal))
                report(element, path, std::wstring(L"a menu window needs the goal \"") + goal + L"\"");
    }

    // The "<TYPE>_PARAMS" block of a window whose TYPE the factory still makes a plain window:
    // its widget class reads it once it exists.
    static bool isWidgetBlockOfPlainWindow(const XMLNode& node, const XMLNode& child, GUIWindow* window)
    {
        const std::wstring type = peekValue(node, L"TYPE");
        return node.getName() == L"WINDOW" && window && typeid(*window) == typeid(GUIWindow) && !type.empty() &&
               type != L"WINDOW" && child.getName() == type + L"_PARAMS";
    }

    // The window made from a WINDOW element below `parentNode`: a child of `parent` of the same
    // name, or at the top a top-level window, and in VORLAGEN a template.
    static GUIWindow* windowOf(const XMLNode& parentNode, const XMLNode& element, GUIWindow* parent)
    {
        const std::wstring name = peekValue(element, L"NAME");
        if (parent) {
            for (GUIWindow* child : parent->children())
                if (child->getName() == name)
                    return child;
            return nullptr;
        }
        if (parentNode.getName() == L"VORLAGEN")
            return GUISystem::getInstance()->findTemplate(name);
        return topLevelWindow(name);
    }

    static GUIWindow* topLevelWindow(const std::wstring& name)
    {
        std::vector<GUIWindow*> windows;
        GUISystem::getInstance()->getTopLevelWindows(windows);
        for (GUIWindow* window : windows)
            if (window->getName() == name)
                return window;
        return nullptr;
    }

    std::wstring m_file;
    std::vector<std::string> m_problems;
};

// [SECTION] Fixture

// Mounts the packed archive once (the device and its 800 x 600 screen come from the GUI system
// test support); each check starts from an empty GUI system.
class GuiDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static const bool mounted = mountBuiltArchive();
        s_mounted = mounted;
    }

    void SetUp() override { ASSERT_TRUE(s_mounted) << "the build packs the archive before the tests run"; }
    void TearDown() override { GUISystem::getInstance()->reset(); }

    // Loads the parsed file into an empty GUI system and returns its problems; whatever the
    // loaders log is one.
    static std::vector<std::string> loadAndCheck(XMLNode& root, const std::wstring& file)
    {
        GUISystem::getInstance()->reset();
        std::string logged;
        {
            LogCapture log;
            GUISystem::getInstance()->load(root, file);
            logged = log.text;
        }
        std::vector<std::string> problems = GuiFileCheck(file).run(root);
        if (!logged.empty())
            problems.push_back(toNarrow(file) + ": loading logged: " + logged);
        return problems;
    }

    static bool s_mounted;
};

bool GuiDataTest::s_mounted = false;

// [SECTION] Shipped files

TEST_F(GuiDataTest, EveryShippedGuiFileLoadsCleanly)
{
    const std::vector<std::wstring> files = guiFiles();
    EXPECT_NE(std::find(files.begin(), files.end(), L"Loadscreen.gui"), files.end());
    for (const std::wstring& file : files) {
        const std::wstring path = L"data\\GUI\\" + file;
        XMLNode root;
        bool recovered = false;
        ASSERT_TRUE(readXML(root, path, 0, recovered)) << toNarrow(path) << " is not in the archive";
        EXPECT_FALSE(recovered) << toNarrow(path) << " is damaged";
        EXPECT_EQ(loadAndCheck(root, path), std::vector<std::string>{});
    }
}

// [SECTION] Broken texts

// A top-level window that passes every check: goal "AN" keeps the rectangle and restates the
// layer, "AUS" restates the rectangle and keeps the draw options.
std::wstring goodWindow(const std::wstring& windowAttributes = L"", const std::wstring& paramsAttributes = L"",
                        const std::wstring& params = L"", const std::wstring& children = L"")
{
    return L"<WINDOW TYPE=\"WINDOW\" NAME=\"W\" " + windowAttributes + L"><WINDOW_PARAMS " + paramsAttributes +
           L"><GUIRECT><POS_TL X_REL=\"0\"/><SIZE X_REL=\"1\" Y_REL=\"1\"/></GUIRECT><DRAWOPTIONS EBENE=\"1\"/>"
           L"<ANIMATION_GOAL NAME=\"AN\" INTERPOLATE_GUIRECTS=\"0\"><DRAWOPTIONS ALPHA=\"1\" EBENE=\"1\"/>"
           L"</ANIMATION_GOAL><ANIMATION_GOAL NAME=\"AUS\" INTERPOLATE_DRAWOPTIONS=\"0\"><GUIRECT><SIZE X_REL=\"1\"/>"
           L"</GUIRECT><OPTIONS VISIBLE=\"0\"/></ANIMATION_GOAL>" +
           params + L"</WINDOW_PARAMS>" + children + L"</WINDOW>";
}

// A child window with the given WINDOW_PARAMS content.
std::wstring childWindow(const std::wstring& params, const std::wstring& attributes = L"TYPE=\"WINDOW\"",
                         const std::wstring& blocks = L"")
{
    return L"<WINDOW NAME=\"C\" " + attributes + L"><WINDOW_PARAMS>" + params + L"</WINDOW_PARAMS>" + blocks +
           L"</WINDOW>";
}

// A template "Tpl" offering everything, with goals "AN" and "AUS" that keep the window's state.
const std::wstring TEMPLATE =
    L"<VORLAGEN><WINDOW NAME=\"Tpl\" IS_VORLAGE_FOR=\"ALL\"><WINDOW_PARAMS>"
    L"<ANIMATION_GOAL NAME=\"AN\" INTERPOLATE_GUIRECTS=\"0\" INTERPOLATE_DRAWOPTIONS=\"0\"/>"
    L"<ANIMATION_GOAL NAME=\"AUS\" INTERPOLATE_GUIRECTS=\"0\" INTERPOLATE_DRAWOPTIONS=\"0\"/>"
    L"</WINDOW_PARAMS></WINDOW></VORLAGEN>";

struct BrokenText {
    const char* what;
    std::wstring text;     // the content of the GUI element
    const char* expected;  // a part of one reported problem; empty: the text is clean
};

TEST_F(GuiDataTest, EachCheckReportsItsFault)
{
    const BrokenText cases[] = {
        {"a clean window", goodWindow(), ""},
        {"goals from a template count", TEMPLATE + L"<WINDOW NAME=\"T\" VORLAGE_PRE=\"Tpl ALL\"/>", ""},
        // 1. Keys no loader reads.
        {"a misspelt key", goodWindow(L"", L"", L"<OPTIONS VISIBEL=\"1\"/>"),
         "WINDOW_PARAMS/OPTIONS: no loader reads the key VISIBEL"},
        {"a key in the wrong element", goodWindow(L"", L"", L"<OPTIONS EBENE=\"2\"/>"),
         "WINDOW_PARAMS/OPTIONS: no loader reads the key EBENE"},
        {"an element in the wrong place", goodWindow(L"", L"", L"", L"<GUIRECT/>"),
         "\"W\"/GUIRECT: no loader reads this element"},
        // 2. Names resolving to nothing.
        {"an unknown VORLAGE_PRE", goodWindow(L"VORLAGE_PRE=\"Missing ALL\""),
         "\"W\": VORLAGE_PRE names no template \"Missing\""},
        {"an unknown VORLAGE_POST", TEMPLATE + goodWindow(L"VORLAGE_POST=\"Tlp ALL\""),
         "\"W\": VORLAGE_POST names no template \"Tlp\""},
        {"an unknown texture", goodWindow(L"", L"", L"", childWindow(L"<DRAWOPTIONS TEX_MARK=\"NoPicture\"/>")),
         "\"C\"/WINDOW_PARAMS/DRAWOPTIONS: TEX_MARK names no texture \"NoPicture\""},
        {"an unknown texture in a widget block",
         goodWindow(L"", L"", L"",
                    childWindow(L"", L"TYPE=\"PROGRESSBAR\"",
                                L"<PROGRESSBAR_PARAMS><TEXTURES_2D_PROGRESS TEX_NORMAL=\"NoFill\"/>"
                                L"</PROGRESSBAR_PARAMS>")),
         "TEXTURES_2D_PROGRESS: TEX_NORMAL names no texture \"NoFill\""},
        {"an unknown animation", goodWindow(L"", L"", L"", childWindow(L"<DRAWOPTIONS ANI_NORMAL=\"NoAni\"/>")),
         "DRAWOPTIONS: ANI_NORMAL names no loaded animation \"NoAni\""},
        {"an ANIMATION_GOAL naming no goal", goodWindow(L"", L"ANIMATION_GOAL=\"ZU\""),
         "\"W\"/WINDOW_PARAMS: ANIMATION_GOAL names no goal \"ZU\""},
        // 3. Menu windows without "AN" and "AUS".
        {"a top-level window without AUS",
         L"<WINDOW NAME=\"V\"><WINDOW_PARAMS><ANIMATION_GOAL NAME=\"AN\" INTERPOLATE_GUIRECTS=\"0\" "
         L"INTERPOLATE_DRAWOPTIONS=\"0\"/></WINDOW_PARAMS></WINDOW>",
         "GUI/WINDOW \"V\": a menu window needs the goal \"AUS\""},
        // 4. Goals that neither restate nor keep the rectangle and the layer.
        {"a goal without GUIRECT", goodWindow(L"", L"", L"<ANIMATION_GOAL NAME=\"HALB\"><DRAWOPTIONS EBENE=\"1\"/>"
                                                        L"</ANIMATION_GOAL>"),
         "ANIMATION_GOAL \"HALB\": neither a GUIRECT nor INTERPOLATE_GUIRECTS=\"0\""},
        {"a goal without EBENE",
         goodWindow(L"", L"", L"<ANIMATION_GOAL NAME=\"HALB\" INTERPOLATE_GUIRECTS=\"0\"><DRAWOPTIONS ALPHA=\"0.5\"/>"
                              L"</ANIMATION_GOAL>"),
         "ANIMATION_GOAL \"HALB\": neither a DRAWOPTIONS with EBENE nor INTERPOLATE_DRAWOPTIONS=\"0\""},
        {"a template goal without GUIRECT",
         L"<VORLAGEN><WINDOW NAME=\"Tpl\"><WINDOW_PARAMS><ANIMATION_GOAL NAME=\"AN\" INTERPOLATE_DRAWOPTIONS=\"0\"/>"
         L"</WINDOW_PARAMS></WINDOW></VORLAGEN>",
         "GUI/VORLAGEN/WINDOW \"Tpl\"/WINDOW_PARAMS/ANIMATION_GOAL \"AN\": neither a GUIRECT"},
        {"a start goal with the switches off",
         goodWindow(L"", L"", L"<ANIMATION_GOAL NAME=\"DEFAULT\" INTERPOLATE_GUIRECTS=\"0\" "
                              L"INTERPOLATE_DRAWOPTIONS=\"0\"><DRAWOPTIONS EBENE=\"1\"/></ANIMATION_GOAL>"),
         "ANIMATION_GOAL \"DEFAULT\": the start goal has no GUIRECT"},
    };
    for (const BrokenText& broken : cases) {
        SCOPED_TRACE(broken.what);
        XMLNode root;
        ASSERT_TRUE(readXML(root, L"<GUI>" + broken.text + L"</GUI>", 1));
        const std::vector<std::string> problems = loadAndCheck(root, L"broken.gui");
        const std::string expected = broken.expected;
        if (expected.empty()) {
            EXPECT_EQ(problems, std::vector<std::string>{});
            continue;
        }
        const bool found = std::any_of(problems.begin(), problems.end(), [&](const std::string& problem) {
            return problem.rfind("broken.gui:1: GUI/", 0) == 0 && problem.find(expected) != std::string::npos;
        });
        EXPECT_TRUE(found) << "expected \"" << expected << "\" among:\n" << ::testing::PrintToString(problems);
    }
}

} // namespace
