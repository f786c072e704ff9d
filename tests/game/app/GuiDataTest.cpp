// The shipped GUI definitions (data/GUI/*.gui), loaded as the game loads them: the loading
// screen's file, then the files the menus file names, in its order, into one GUI system (later
// files use the templates of earlier ones), which must log nothing; every file of data/GUI must
// be among them. Then every key must have been read by a loader, every template, texture,
// animation and goal name must resolve, every top-level window must have the goals "AN" and
// "AUS", every goal must keep or restate the window's rectangle and layer, and every button's
// caption must have a font, every check box its box pictures and every frame its nine pieces'
// pictures (the screens take them from the templates). The menus file, read by the menus
// reader itself, must load without a log line, must hold the menus the game opens by name, and
// opening each menu must leave its windows at "AN" and every other menu's at "AUS" (a menu
// that opens over another, keeping it as it is, leaves that menu's windows alone). Every text key
// must have an English and a German text, every font and text style must be in the font file,
// and no font a window uses may be under 14 pixels high. The menus file must name existing
// menus, windows, user ids, links and keys, its menus must not share MENU_ID bits, and no key
// may trigger two links of one menu, in either language (a caption's shortcut is the first
// letter of its text) and on either keyboard layout. Every slider must step through a range
// its granularity divides, the windows the game looks up on the options, help and credits
// screens, the table screen, the pause menu and the quick-save answers must be there, of
// their kind and with the goals the game gives them, and the tutorial file must load silently and name
// templates, windows, goals, pictures and texts that exist, with every arrow's size set.
// The other files the game's loading reads beside the screens (the publisher card's, the
// framed boxes' and the dot's texture lists, the render passes, the second text file) must
// read silently with every key taken, their textures must load at their sizes, every text of
// the second file must be in both languages, and the pause overlay's text, font and text style
// must be there. The catalogue ("data\Level\Level.dat") must load silently, every key and
// element of it must be read, every shipped variant file must be in it and every variant file
// it names there, every preview it names must be a loaded texture or a picture in the archive,
// names must not repeat among siblings, and every caption (and a story level's game name) must
// have an English and a German text. What the screens look up by name beyond that must be
// there too: every text the statistics and highscore pages, the entry menu, the options, help,
// credits and extras screens and the achievements page fill (by key, or by the text key of a
// label, a button template's caption or a tooltip) must be in both languages and take the
// arguments the game gives it, and no other window of those screens may name a text with
// conversions; every achievement must have its medal pictures, its particle mask and its
// tooltip texts; the help topics must be numbered without gaps, each with its text window and
// first page picture, with no page past a gap, and be followed by the credits; every wallpaper
// window must have its texture and a plain file name; the options must offer a box per shipped
// card-set set; and every texture list and animation file a GUI file names must load silently
// with every key taken and every texture and animation made. Problems name the file and the
// element path ("GUI/WINDOW "Name"/WINDOW_PARAMS/ANIMATION_GOAL "AN""). Tables of broken texts
// show that each check reports what it is for.
//
// [SECTION] Helpers
// [SECTION] The check
// [SECTION] Texts and fonts
// [SECTION] The menus file
// [SECTION] Opening each menu
// [SECTION] Sliders and the windows the game looks up
// [SECTION] The tutorial file
// [SECTION] The catalogue
// [SECTION] Fixture
// [SECTION] Shipped files
// [SECTION] The loading's other files
// [SECTION] The texts the game fills
// [SECTION] Achievements, help topics and wallpapers
// [SECTION] The screens' texture lists and animation files
// [SECTION] The screens' content
// [SECTION] Broken texts

#include "tests/engine/gui/GUISystemTestSupport.h"

#include "tests/engine/core/BuiltArchive.h"
#include "tests/engine/core/LogCapture.h"

#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/TastaturLayout.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "engine/graphics/TextFormat.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUICheckbox.h"
#include "engine/gui/GUICheckboxButton.h"
#include "engine/gui/GUIFrame.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUIProgressBar.h"
#include "engine/gui/GUIScrollPanel.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUITemplateRef.h"
#include "engine/gui/GUITooltip.h"
#include "engine/gui/GUITooltipParam.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "engine/gui/tutorial/TutorialStrip.h"
#include "game/progress/AchivementManager.h"
#include "game/progress/SolTutorialManager.h"
#include "game/progress/SolCategorie.h"
#include "game/progress/SolSolitaire.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireManager.h"
#include "game/story/StoryManager.h"
#include "game/story/StoryPart.h"
#include "game/story/StoryPartPart.h"
#include "game/story/StorySwitch.h"
#include "game/table/StyleManager.h"
#include "platform/KeyboardLayoutSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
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
                report(*child, childPath, L"no loader reads this element");
                childCounts = false;
            }
            GUIWindow* childWindow = window;
            if (child->getName() == L"WINDOW") {
                childWindow = windowOf(node, *child, window);
                if (childWindow && childPath.find(L"/VORLAGEN/") == std::wstring::npos)
                    checkParts(*child, childPath, *childWindow);
            }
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
        if (!window->getGoalBlend().hasGoal(L"AN"))
            return;
        window->setGoal(L"AN");
        window->updateRect();
        const RectF& rect = window->getAbsoluteRect();
        if (rect.right - rect.left < 1 || rect.bottom - rect.top < 1 || !window->getOptions().visible)
            report(element, path, L"shown by its goal \"AN\", the window is hidden or has no size");
    }

    // What a screen's widget takes from its template must have arrived: a button's caption
    // its font, a check box its box's pictures (off and on) and its caption's font, a frame
    // the picture of each of its nine pieces.
    void checkParts(const XMLNode& element, const std::wstring& path, GUIWindow& window)
    {
        if (auto* button = dynamic_cast<GUIButton*>(&window); button && hasNoFont(button->getLabel()))
            report(element, path, L"the button's caption has no font (FONT_NAME)");
        if (auto* box = dynamic_cast<GUICheckbox*>(&window)) {
            const GUIDrawOptions& looks = box->getButton()->getDrawOptions();
            if (!looks.getTexture(GUIDrawOptions::TEX_NORMAL) || !looks.getTexture(GUIDrawOptions::TEX_PRESS))
                report(element, path, L"the check box's box has no picture for off (TEX_NORMAL) or on (TEX_PRESS)");
            if (hasNoFont(box->getLabel()))
                report(element, path, L"the check box's caption has no font (FONT_NAME)");
        }
        if (auto* frame = dynamic_cast<GUIFrame*>(&window))
            for (int piece = 0; piece < GUIFrame::PIECE_COUNT; ++piece) {
                GUIWindow* part = frame->getPiece(GUIFrame::Piece(piece));
                if (!part || !part->getDrawOptions().getTexture(GUIDrawOptions::TEX_NORMAL)) {
                    report(element, path, L"a piece of the frame has no picture (TEXTURES_2D_...)");
                    break;
                }
            }
    }

    // Whether the caption still has the font every label starts with: neither the file nor a
    // template named one.
    static bool hasNoFont(const GUILabel* caption)
    {
        static const std::wstring startFont = GUILabel(L"").getFontName();
        return caption && (caption->getFontName().empty() || caption->getFontName() == startFont);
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

// [SECTION] Texts and fonts

const std::vector<std::wstring> LANGUAGES = {L"ENGLISH", L"DEUTSCH"};
const wchar_t* const LOADING_SCREEN_FILE = L"data\\GUI\\Loadscreen.gui";
const wchar_t* const MENUS_FILE = L"data\\GUI\\menus.mnu";
const wchar_t* const FIRST_MENU = L"STARTMENU";
const wchar_t* const SECOND_TEXT_FILE = L"data\\sample_texte.lng";

// The smallest text a player must be able to read, in pixels on a 768-pixel-high screen.
constexpr int SMALLEST_FONT_HEIGHT = 14;
// The height a font definition without HEIGHT has.
constexpr int DEFAULT_FONT_HEIGHT = 15;

// Every element below `node`, itself included, depth first.
void collectElements(const XMLNode& node, std::vector<const XMLNode*>& out)
{
    out.push_back(&node);
    for (const XMLNode* child : node.children())
        collectElements(*child, out);
}

// The bare values of the first child named `name`; empty without one.
std::vector<std::wstring> bareValues(const XMLNode& node, std::wstring_view name)
{
    std::vector<std::wstring> values;
    if (const XMLNode* child = peekChild(node, name))
        for (const XMLProperty* value : child->properties())
            values.push_back(value->getValueCopy());
    return values;
}

// What the font file defines: its text styles, and its fonts with their heights.
struct FontNames {
    std::set<std::wstring> styles;
    std::map<std::wstring, int> heights;
};

FontNames readFontNames(const XMLNode& root)
{
    FontNames names;
    for (const XMLNode* element : root.children()) {
        const std::wstring name = peekValue(*element, L"NAME");
        if (element->getName() == L"FONTSTYLE")
            names.styles.insert(name);
        if (element->getName() == L"D3DXFONT" || element->getName() == L"BITMAPFONT") {
            const XMLAttribute* height = peekAttribute(*element, L"HEIGHT");
            names.heights.emplace(name, height ? height->getInt() : DEFAULT_FONT_HEIGHT);
        }
    }
    return names;
}

// "file:line: element: what" for a problem of a GUI or menus file.
std::string problemAt(const std::wstring& file, const XMLNode& node, const std::wstring& what)
{
    return toNarrow(file + L":" + std::to_wstring(node.getLine()) + L": " + label(node) + L": " + what);
}

// Every TEXT_ID must have a text in every language, every FONT_NAME must be a font of the font
// file and no smaller than the smallest readable size, every FONT_STYLENAME* a text style.
std::vector<std::string> checkTextsAndFonts(const XMLNode& root, const std::wstring& file,
                                            const LanguageManager& texts, const FontNames& fonts)
{
    std::vector<std::string> problems;
    std::vector<const XMLNode*> elements;
    collectElements(root, elements);
    for (const XMLNode* element : elements)
        for (const XMLAttribute* attribute : element->attributes()) {
            const std::wstring key = attribute->getName();
            const std::wstring value = attribute->getValueCopy();
            if (key == L"TEXT_ID")
                for (const std::wstring& languageName : LANGUAGES) {
                    const Language* language = texts.getLanguage(languageName);
                    const Text* text = language ? language->getText(value) : nullptr;
                    if (!text || text->getBody().empty())
                        problems.push_back(problemAt(file, *element, L"TEXT_ID \"" + value + L"\" has no " +
                                                                         languageName + L" text in data\\texte.lng"));
                }
            if (key == L"FONT_NAME") {
                auto font = fonts.heights.find(value);
                if (font == fonts.heights.end())
                    problems.push_back(
                        problemAt(file, *element, L"FONT_NAME names no font \"" + value + L"\" of data\\font.fnt"));
                else if (font->second < SMALLEST_FONT_HEIGHT)
                    problems.push_back(problemAt(file, *element, L"the font \"" + value + L"\" is only " +
                                                                     std::to_wstring(font->second) + L" pixels high"));
            }
            if (isOneOf(key, {L"FONT_STYLENAME", L"FONT_STYLENAME_MARK", L"FONT_STYLENAME_DISABLED"}) &&
                !fonts.styles.count(value))
                problems.push_back(
                    problemAt(file, *element, key + L" names no text style \"" + value + L"\" of data\\font.fnt"));
        }
    return problems;
}

// [SECTION] The menus file

// The link kinds the menu links' factory makes; any other TYPE makes a plain link.
const std::initializer_list<const wchar_t*> LINK_TYPES = {L"CREATE_CLICK", L"UNDO",        L"EDIT_LABEL",
                                                          L"BLENDGOAL",    L"COMBINATION", L"SOUND"};

// A keyboard layout of the layout file with the system keymap it is used with.
struct KeyboardLayout {
    std::wstring name;
    const TastaturLayout* layout;
};

// Checks the menus file against the loaded GUI system (window names, user ids, goals, the
// texts of the captions that key combinations name), the texts and the keyboard layouts.
// Problems read "file:line: element: what".
class MenusFileCheck {
public:
    MenusFileCheck(const std::wstring& file, const std::vector<KeyboardLayout>& layouts, const LanguageManager& texts)
        : m_file(file), m_layouts(layouts), m_texts(texts)
    {
    }

    std::vector<std::string> run(const XMLNode& root)
    {
        const XMLNode* menus = peekChild(root, L"GUIMENUS");
        if (!menus) {
            report(root, L"there is no GUIMENUS");
            return m_problems;
        }
        for (const XMLNode* element : menus->children()) {
            if (element->getName() == L"GUIMENU")
                m_menus.emplace(peekValue(*element, L"NAME"), element);
            if (element->getName() == L"GUIMENULINK")
                m_sharedLinks.emplace(peekValue(*element, L"NAME"), element);
        }
        if (peekValue(*menus, L"ACTIVE_MENU") != FIRST_MENU || !m_menus.count(FIRST_MENU))
            report(*menus, std::wstring(L"ACTIVE_MENU must be the menu \"") + FIRST_MENU + L"\", the title screen");
        checkMenuIds();
        for (const auto& [name, menu] : m_menus)
            checkMenu(*menu);
        for (const auto& [name, link] : m_sharedLinks)
            checkLink(*link);
        return m_problems;
    }

private:
    void report(const XMLNode& node, const std::wstring& what) { m_problems.push_back(problemAt(m_file, node, what)); }

    // Activating a menu switches off every menu whose MENU_ID shares a bit with none of its
    // own exceptions, so with one bit each only one menu and its links are active at a time.
    void checkMenuIds()
    {
        std::map<unsigned, std::wstring> owners;
        for (const auto& [name, menu] : m_menus) {
            const XMLAttribute* id = peekAttribute(*menu, L"MENU_ID");
            const unsigned bits = id ? id->getUnsigned() : 0;
            // A menu without windows that keeps every other menu as it is (it only passes
            // through, as "WALLPAPER_FOLDER" does) needs no bit: nothing of it shows.
            if (bits == 0 && passesThrough(*menu))
                continue;
            if (bits == 0 || (bits & (bits - 1)) != 0) {
                report(*menu, L"MENU_ID must be one bit of its own, so that opening another menu closes this one");
                continue;
            }
            if (!owners.emplace(bits, name).second)
                report(*menu, L"MENU_ID is the same as the menu \"" + owners[bits] + L"\"'s");
        }
    }

    // Whether the menu has no windows and keeps every other menu as it is when it opens.
    static bool passesThrough(const XMLNode& menu)
    {
        const XMLNode* ignore = peekChild(menu, L"IGNORE_STATE");
        return bareValues(menu, L"LINKED_GUI_WINDOWS").empty() && ignore &&
               std::wcstoul(peekValue(*ignore, L"ID_MASK").c_str(), nullptr, 10) == 0xFFFFFFFFul;
    }

    void checkMenu(const XMLNode& menu)
    {
        for (const std::wstring& name : bareValues(menu, L"LINKED_GUI_WINDOWS")) {
            GUIWindow* window = GUISystem::getInstance()->findWindow(name);
            if (!window) {
                report(menu, L"LINKED_GUI_WINDOWS names no window \"" + name + L"\"");
                continue;
            }
            for (const wchar_t* goal : {L"AN", L"AUS"})
                if (!window->getGoalBlend().hasGoal(goal))
                    report(menu, L"the linked window \"" + name + L"\" has no goal \"" + goal + L"\"");
        }
        std::vector<const XMLNode*> links;
        for (const XMLNode* child : menu.children())
            if (child->getName() == L"GUIMENULINK") {
                checkLink(*child);
                links.push_back(child);
            }
        for (const std::wstring& name : bareValues(menu, L"GUIMENULINKS")) {
            auto shared = m_sharedLinks.find(name);
            if (shared == m_sharedLinks.end())
                report(menu, L"GUIMENULINKS names no shared link \"" + name + L"\"");
            else
                links.push_back(shared->second);
        }
        checkKeysOnce(menu, links);
    }

    void checkLink(const XMLNode& link)
    {
        const XMLAttribute* type = peekAttribute(link, L"TYPE");
        if (type && !isOneOf(type->getValueCopy(), LINK_TYPES))
            report(link, L"TYPE names no link kind \"" + type->getValueCopy() + L"\"");
        for (const wchar_t* key :
             {L"ACTIVATE_MENUS", L"CAN_TRIGGER_IF_ACTIVE", L"CANT_TRIGGER_IF_ACTIVE", L"SKIP_MENUES"})
            for (const std::wstring& name : bareValues(link, key))
                if (!m_menus.count(name))
                    report(link, std::wstring(key) + L" names no menu \"" + name + L"\"");
        for (const wchar_t* key : {L"CREATE_LCLICK", L"CREATE_RCLICK", L"MOUSE_OVER"})
            for (const std::wstring& name : bareValues(link, key))
                if (!GUISystem::getInstance()->findWindow(name))
                    report(link, std::wstring(key) + L" names no window \"" + name + L"\"");
        for (const wchar_t* key : {L"TRIGGER_WINDOW_LCLICK", L"TRIGGER_WINDOW_RCLICK"})
            for (const std::wstring& id : bareValues(link, key))
                if (!hasUserId(id))
                    report(link, std::wstring(key) + L" names no window's USER_ID \"" + id + L"\"");
        for (const std::vector<std::wstring>& combo : combos(link))
            for (const std::wstring& name : combo) {
                unsigned char key = 0;
                if (!m_layouts.front().layout->findKeyByName(name, key) && captionTextId(name).empty())
                    report(link, L"TRIGGER_KEYCOMBO names neither a key nor a caption with a text: \"" + name + L"\"");
            }
        for (const XMLNode* child : link.children())
            if (child->getName() == L"GUIMENULINK")
                checkLink(*child);
    }

    // No two links of a menu may answer the same keys: per language and layout, each link's
    // key combinations (a caption stands for the key of its text's first letter) must differ
    // from every other link's.
    void checkKeysOnce(const XMLNode& menu, const std::vector<const XMLNode*>& links)
    {
        for (const KeyboardLayout& layout : m_layouts)
            for (const std::wstring& language : LANGUAGES) {
                std::map<std::set<unsigned char>, std::wstring> owners;
                for (const XMLNode* link : links) {
                    std::set<std::set<unsigned char>> own;
                    for (const std::vector<std::wstring>& combo : combos(*link))
                        own.insert(keysOf(combo, *layout.layout, language));
                    for (const std::set<unsigned char>& keys : own) {
                        const std::wstring name = peekValue(*link, L"NAME");
                        auto [owner, added] = owners.emplace(keys, name);
                        if (!added && !keys.empty())
                            report(menu, L"the same keys trigger the links \"" + owner->second + L"\" and \"" + name +
                                             L"\" in " + language + L" on the layout " + layout.name);
                    }
                }
            }
    }

    // The key combinations of a link, each a list of key or caption names.
    static std::vector<std::vector<std::wstring>> combos(const XMLNode& link)
    {
        std::vector<std::vector<std::wstring>> result;
        if (const XMLNode* keys = peekChild(link, L"TRIGGER_KEYS"))
            for (const XMLNode* combo : keys->children())
                if (combo->getName() == L"TRIGGER_KEYCOMBO") {
                    result.emplace_back();
                    for (const XMLProperty* name : combo->properties())
                        result.back().push_back(name->getValueCopy());
                }
        return result;
    }

    // The key codes of a combination in a language on a layout; a name that is no key stands
    // for the key typing the first letter of its caption's text.
    std::set<unsigned char> keysOf(const std::vector<std::wstring>& combo, const TastaturLayout& layout,
                                   const std::wstring& language) const
    {
        std::set<unsigned char> keys;
        for (const std::wstring& name : combo) {
            unsigned char key = 0;
            if (layout.findKeyByName(name, key)) {
                keys.insert(key);
                continue;
            }
            const Language* texts = m_texts.getLanguage(language);
            const Text* text = texts ? texts->getText(captionTextId(name)) : nullptr;
            if (text && !text->getBody().empty() && layout.findKeyByChar(text->getBody()[0], key))
                keys.insert(key);
        }
        return keys;
    }

    // The text key of the caption a combination names: the loaded label of that name (a
    // label of the screens, or the caption a button or check box made for itself); empty when
    // there is none.
    static std::wstring captionTextId(const std::wstring& name)
    {
        auto* label = dynamic_cast<GUILabel*>(GUISystem::getInstance()->findWindow(name));
        return label ? label->getTextId() : std::wstring();
    }

    static bool hasUserId(const std::wstring& id)
    {
        std::vector<GUIWindow*> windows;
        GUISystem::getInstance()->getAllWindows(windows);
        return std::any_of(windows.begin(), windows.end(),
                           [&](GUIWindow* window) { return window->getUserId() == id; });
    }

    std::wstring m_file;
    const std::vector<KeyboardLayout>& m_layouts;
    const LanguageManager& m_texts;
    std::map<std::wstring, const XMLNode*> m_menus;
    std::map<std::wstring, const XMLNode*> m_sharedLinks;
    std::vector<std::string> m_problems;
};

// [SECTION] Opening each menu

// How long the windows may take to reach their goals after a menu opens.
constexpr int SETTLE_STEPS = 100;
constexpr double SETTLE_STEP_SECONDS = 0.1;

// Whether the window has reached the goal of that name and blends no more.
bool restsAtGoal(GUIWindow& window, const std::wstring& goal)
{
    return !window.getGoalBlend().isBlending() && window.getGoalBlend().getCurrentGoal().getName() == goal;
}

// The menus each menu of the menus file keeps as they are when it opens (its IGNORE_STATE
// names), by menu name.
std::map<std::wstring, std::set<std::wstring>> keptMenus(const std::wstring& file)
{
    std::map<std::wstring, std::set<std::wstring>> kept;
    XMLNode root;
    if (!readXML(root, file, 0))
        return kept;
    if (const XMLNode* menus = peekChild(root, L"GUIMENUS"))
        for (const XMLNode* menu : menus->children())
            if (const XMLNode* ignore = menu->getNameView() == L"GUIMENU" ? peekChild(*menu, L"IGNORE_STATE") : nullptr) {
                for (const XMLProperty* name : ignore->properties())
                    kept[peekValue(*menu, L"NAME")].insert(name->getValueCopy());
                // The menus kept by their MENU_ID bits (a menu that frames every other keeps all).
                const unsigned long mask = std::wcstoul(peekValue(*ignore, L"ID_MASK").c_str(), nullptr, 10);
                for (const XMLNode* other : menus->children())
                    if (other->getNameView() == L"GUIMENU" &&
                        (std::wcstoul(peekValue(*other, L"MENU_ID").c_str(), nullptr, 10) & mask) != 0)
                        kept[peekValue(*menu, L"NAME")].insert(peekValue(*other, L"NAME"));
            }
    return kept;
}

// Opens each menu of the loaded menus file in turn, at its own speed, and lets the windows
// settle: the menu's windows must then rest at "AN" and every window of another menu (that
// the open menu does not share, nor keep as it is) at "AUS". Problems read "file: after
// opening "M": what".
std::vector<std::string> checkEachMenuHidesTheOthers(const std::wstring& file)
{
    std::vector<std::string> problems;
    GUIMenuManagerN& manager = GUIMenuManagerN::getInstance();
    const std::vector<GUIMenuN*> menus = manager.getMenus();
    const std::map<std::wstring, std::set<std::wstring>> kept = keptMenus(file);
    for (GUIMenuN* menu : menus) {
        const auto keeps = kept.find(menu->getName());
        manager.activateMenu(*menu, -1.0);
        for (int step = 0; step < SETTLE_STEPS; ++step)
            GUISystem::getInstance()->update(SETTLE_STEP_SECONDS);
        const std::vector<GUIWindow*>& own = menu->getLinkedWindows();
        const std::wstring opened = file + L": after opening \"" + menu->getName() + L"\": ";
        for (GUIWindow* window : own)
            if (!restsAtGoal(*window, L"AN"))
                problems.push_back(toNarrow(opened + L"its window \"" + window->getName() + L"\" is not at \"AN\""));
        for (GUIMenuN* other : menus) {
            if (other == menu || (keeps != kept.end() && keeps->second.count(other->getName())))
                continue;
            for (GUIWindow* window : other->getLinkedWindows())
                if (std::find(own.begin(), own.end(), window) == own.end() && !restsAtGoal(*window, L"AUS"))
                    problems.push_back(toNarrow(opened + L"the window \"" + window->getName() + L"\" of \"" +
                                                other->getName() + L"\" is not at \"AUS\""));
        }
    }
    return problems;
}

// [SECTION] Sliders and the windows the game looks up

// A number as the data writes it ("10", "0.5").
std::wstring numberText(float value)
{
    wchar_t text[32];
    std::swprintf(text, 32, L"%g", double(value));
    return text;
}

// Whether `value` is a whole multiple of `step` (within float rounding).
bool isMultipleOf(float value, float step)
{
    const double steps = double(value) / double(step);
    return std::fabs(steps - std::round(steps)) < 1e-4;
}

// The numbers of one key, split at blanks; empty without the key.
std::vector<float> numbersOf(const XMLNode& node, std::wstring_view key)
{
    std::vector<float> numbers;
    std::wistringstream in(peekValue(node, key));
    for (float number; in >> number;)
        numbers.push_back(number);
    return numbers;
}

// Every slider's range must hold more than one value, its step must move the knob, and when it
// snaps to a granularity, both ends of the range, the value and the step must be whole
// multiples of it (a value snapped past an end would leave the knob beyond the track).
// Problems read "file:line: element: what".
std::vector<std::string> checkSliders(const XMLNode& root, const std::wstring& file)
{
    std::vector<std::string> problems;
    std::vector<const XMLNode*> elements;
    collectElements(root, elements);
    for (const XMLNode* element : elements) {
        if (element->getName() != L"WINDOW" || peekValue(*element, L"TYPE") != L"SLIDER")
            continue;
        const XMLNode* params = peekChild(*element, L"SLIDER_PARAMS");
        if (!params)
            continue;
        float minimum = 0, maximum = 10, value = 5, step = 3, granularity = -1;
        const std::vector<float> range = numbersOf(*params, L"VALUE_RANGE");
        if (!range.empty())
            minimum = maximum = value = range[0];
        if (range.size() > 1)
            maximum = range[1];
        for (const auto& [key, number] : {std::pair{L"VALUE", &value}, std::pair{L"VALUE_CHANGE", &step},
                                          std::pair{L"GRANULARITAET", &granularity}}) {
            const std::vector<float> given = numbersOf(*params, key);
            if (!given.empty())
                *number = given[0];
        }
        auto report = [&](const std::wstring& what) { problems.push_back(problemAt(file, *element, what)); };
        if (!(minimum < maximum))
            report(L"the range " + numberText(minimum) + L" to " + numberText(maximum) + L" is empty");
        if (!(step > 0))
            report(L"the step " + numberText(step) + L" does not move the knob");
        if (granularity <= 0)
            continue;
        for (const auto& [what, number] : {std::pair{L"the minimum", minimum}, std::pair{L"the maximum", maximum},
                                           std::pair{L"the value", value}, std::pair{L"the step", step}})
            if (!isMultipleOf(number, granularity))
                report(std::wstring(what) + L" " + numberText(number) + L" is no multiple of the granularity " +
                       numberText(granularity));
    }
    return problems;
}

// A window the game looks up by name, and what it must be.
struct GameWindow {
    const wchar_t* name;
    const wchar_t* kind;         // "label", "button", "slider", "scroll panel", "progress bar", "check box",
                                 // "check box button", "tooltip" or "window"
    const wchar_t* inside = L""; // a window it must lie in, or empty
    std::vector<const wchar_t*> goals = {}; // the goals the game gives it
    const wchar_t* tooltip = L"";           // a tooltip of the window the game asks for its text, or empty
};

// The windows the game looks up on the options, help and credits screens and the tutorial box.
const GameWindow GAME_WINDOWS[] = {
    {L"O_OptionenFrame", L"window"},
    {L"AufloesungSlider", L"slider", L"O_OptionenFrame"},
    {L"SoundSlider", L"slider", L"O_OptionenFrame"},
    {L"MusicSlider", L"slider", L"O_OptionenFrame"},
    {L"ScaleSlider", L"slider", L"O_OptionenFrame"},
    {L"RandomSlider", L"slider", L"O_OptionenFrame"},
    {L"O_Back", L"button", L"O_OptionenFrame"},
    {L"O_CARDSSET_PREVIEW", L"window", L"O_OptionenFrame"},
    {L"O_CARDSSETBACK_PREVIEW", L"window", L"O_OptionenFrame"},
    {L"O_BACK_PREVIEW", L"window", L"O_OptionenFrame"},
    {L"O_CARDSSET_PREV", L"button", L"O_OptionenFrame"},
    {L"O_CARDSSET_NEXT", L"button", L"O_OptionenFrame"},
    {L"O_CARDSSETBACK_PREV", L"button", L"O_OptionenFrame"},
    {L"O_CARDSSETBACK_NEXT", L"button", L"O_OptionenFrame"},
    {L"O_BACK_PREV", L"button", L"O_OptionenFrame"},
    {L"O_BACK_NEXT", L"button", L"O_OptionenFrame"},
    {L"O_TOOLTIPTYPE", L"label", L"O_OptionenFrame"},
    {L"O_PARTIKELSPWANMULT", L"label", L"O_OptionenFrame"},
    {L"O_Cursor0", L"window", L"O_OptionenFrame"},
    {L"O_Cursor1", L"window", L"O_OptionenFrame"},
    {L"O_Cursor2", L"window", L"O_OptionenFrame"},
    {L"O_Cursor3", L"window", L"O_OptionenFrame"},
    {L"O_C0", L"check box button", L"O_OptionenFrame"},
    {L"O_C1", L"check box button", L"O_OptionenFrame"},
    {L"O_C2", L"check box button", L"O_OptionenFrame"},
    {L"O_C3", L"check box button", L"O_OptionenFrame"},
    {L"O_Fullscreen", L"check box", L"O_OptionenFrame"},
    // The two places a tooltip shows, switched by the tooltip type.
    {L"TOOLTIP_OBEN", L"tooltip"},
    {L"TOOLTIP_CURSOR", L"tooltip"},
    {L"US_Screen", L"window"},
    {L"US_LABEL", L"label", L"US_Screen"},
    {L"US_OK", L"button", L"US_Screen"},
    {L"US_CANCEL", L"button", L"US_Screen"},
    {L"W_Screen", L"window"},
    {L"W_OK", L"button", L"W_Screen"},
    {L"H_Hilfemenue", L"window"},
    {L"H_HilfeLabel", L"label", L"H_Hilfemenue"},
    {L"H_HELP_FENSTER", L"window", L"H_Hilfemenue"},
    {L"H_HELP_S0", L"button", L"H_Hilfemenue"},
    {L"H_HELP_FENSTER_S0", L"window", L"H_Hilfemenue", {L"AN", L"AUS"}},
    {L"H_HELP_CREDITS", L"button", L"H_Hilfemenue"},
    {L"H_C_Credits", L"window", L"H_Hilfemenue"},
    {L"H_C_Version", L"label", L"H_Hilfemenue"},
    {L"H_PREV", L"button", L"H_Hilfemenue"},
    {L"H_NEXT", L"button", L"H_Hilfemenue"},
    {L"H_HELP_CHECKBOX_2", L"check box", L"H_Hilfemenue"},
    {L"H_ResetTut", L"button", L"H_Hilfemenue"},
    {L"ResetStory", L"button", L"H_Hilfemenue"},
    {L"C_Creditsmenue", L"window"},
    {L"C_Version", L"label", L"C_Creditsmenue"},
    {L"TUT_Box", L"window"},
    {L"TUT_BoxText", L"label", L"TUT_Box"},
    // The table screen: the table's windows, the displays, the banners and the buttons.
    {L"I_Screen", L"window"},
    {L"I_DRAW", L"window", L"I_Screen"},
    {L"I_RenderWindow", L"window", L"I_Screen"},
    {L"I_RenderWindowOverlay", L"window", L"I_Screen"},
    {L"TMPWINDOW", L"window", L"I_Screen", {}, L"KARTEN_TOOLTIP"},
    {L"I_HG", L"window", L"I_Screen", {L"FG", L"ST", L"ST_ALT"}},
    {L"I_LevelName", L"label", L"I_HG"},
    {L"I_Points", L"label", L"I_HG", {}, L"DEF"},
    {L"I_Time", L"label", L"I_HG"},
    {L"I_Multiplier", L"label", L"I_HG", {L"FG", L"ST", L"AN", L"AUS"}},
    {L"I_Combo", L"label", L"I_HG", {L"AN", L"AUS"}},
    {L"I_ComboANI", L"window", L"I_HG", {L"NIX", L"BRONZE", L"SILBER", L"GOLD", L"WEG"}},
    {L"I_TIPP", L"progress bar", L"I_HG"},
    {L"I_Undo_Start", L"button", L"I_HG", {L"FG", L"ST"}},
    {L"I_Undo_Step", L"button", L"I_HG", {L"FG", L"ST"}},
    {L"I_Redo_Step", L"button", L"I_HG", {L"FG", L"ST"}},
    {L"I_Redo_End", L"button", L"I_HG", {L"FG", L"ST"}},
    {L"I_Shuffle", L"button", L"I_HG", {L"FG", L"ST"}},
    {L"I_Save", L"button", L"I_HG", {L"FG", L"ST"}},
    {L"I_Load", L"button", L"I_HG", {L"FG", L"ST"}},
    {L"I_Info", L"button", L"I_HG"},
    {L"I_Statistiken_TZ", L"window", L"I_HG"},
    {L"I_Help_TZ", L"window", L"I_HG"},
    {L"I_END_GAME", L"button", L"I_Screen", {L"AN", L"AUS"}},
    {L"I_Help", L"label", L"I_Screen", {L"AN", L"AUS", L"CENTER"}},
    {L"I_Statistiken", L"label", L"I_Screen", {L"AN", L"AUS"}},
    {L"I_GameName", L"label", L"I_Screen", {L"AN", L"AUS"}},
    // The pause menu: the game gives the buttons of "P_BUTTONS" the goal "FG" or "ST"; the
    // menus disable them ("FRAGE") while a question shows, whose answers the game acts on.
    {L"P_Screen", L"window"},
    {L"P_BUTTONS", L"window", L"P_Screen", {L"AN", L"FRAGE"}},
    {L"P_WEITER", L"button", L"P_BUTTONS", {L"FG", L"ST"}},
    {L"P_NEUSTART", L"button", L"P_BUTTONS", {L"FG", L"ST"}},
    {L"P_HILFE", L"button", L"P_BUTTONS", {L"FG", L"ST"}},
    {L"P_EndeAsk", L"button", L"P_BUTTONS", {L"FG", L"ST"}},
    {L"P_ExitAsk", L"button", L"P_BUTTONS", {L"FG", L"ST"}},
    {L"P_GiveUpQuestion", L"window", L"P_Screen", {L"AN", L"AUS"}},
    {L"P_ENDE", L"button", L"P_GiveUpQuestion"},
    {L"P_QuitQuestion", L"window", L"P_Screen", {L"AN", L"AUS"}},
    {L"P_QUITSAVE", L"button", L"P_QuitQuestion"},
    {L"P_QUIT", L"button", L"P_QuitQuestion"},
    // The quick-save answers' buttons.
    {L"GS_OK", L"button", L"GS_Screen"},
    {L"GL_OK", L"button", L"GL_Screen"},
    {L"GNL_OK", L"button", L"GNL_Screen"},
    {L"GS_Title", L"label", L"GS_Screen"},
    {L"GS_Text", L"label", L"GS_Screen"},
    {L"GOS_OK", L"button", L"GOS_Screen"},
    {L"GOS_CANCEL", L"button", L"GOS_Screen"},
    // The profile screens: the list, the new-profile dialog and the answers over them.
    {L"P_ProfileMenue", L"window"},
    {L"P_ProfilePanel", L"scroll panel", L"P_ProfileMenue"},
    {L"P_NEUButton", L"button", L"P_ProfileMenue"},
    {L"P_DeleteAsk", L"button", L"P_ProfileMenue"},
    {L"P_Back", L"button", L"P_ProfileMenue"},
    {L"NP_Screen", L"window"},
    {L"NP_ProfilName_LABEL", L"label", L"NP_Screen"},
    {L"NP_HELP_CHECKBOX_3", L"window", L"NP_Screen"},
    {L"NP_OKButton", L"button", L"NP_Screen"},
    {L"NP_CancelButton", L"button", L"NP_Screen"},
    {L"P_DELButton", L"button", L"PD_Screen"},
    {L"PD_Cancel", L"button", L"PD_Screen"},
    {L"PE_OK", L"button", L"PE_Screen"},
    {L"PCF_OK", L"button", L"PCF_Screen"},
    {L"NPE_OK", L"button", L"NPE_Screen"},
    // The statistics and highscore pages and the highscore entry menu.
    {L"ST_StatistikenFrame", L"window"},
    {L"ST_STATISTIKEN", L"label", L"ST_StatistikenFrame"},
    {L"ST_RESET", L"button", L"ST_StatistikenFrame"},
    {L"STG_StatistikenGameFrame", L"window"},
    {L"STG_HIGHSCORE_SCROLL", L"scroll panel", L"STG_StatistikenGameFrame"},
    {L"STG_GAMENAME", L"label", L"STG_StatistikenGameFrame"},
    {L"STG_GAMESTATISTIKEN", L"label", L"STG_StatistikenGameFrame"},
    {L"STG_RESET", L"button", L"STG_StatistikenGameFrame"},
    {L"ST_STATISTIKEN_ERFOLGSRATE", L"label", L"ST_StatistikenFrame"},
    {L"STG_STATISTIKEN_ERFOLGSRATE", L"label", L"STG_StatistikenGameFrame"},
    {L"ST_STATISTIKEN_MOVED", L"label", L"ST_StatistikenFrame"},
    {L"STG_STATISTIKEN_MOVED", L"label", L"STG_StatistikenGameFrame"},
    {L"ST_STATISTIKEN_MOUSEKM", L"label", L"ST_StatistikenFrame"},
    {L"STG_STATISTIKEN_MOUSEKM", L"label", L"STG_StatistikenGameFrame"},
    {L"ST_STATISTIKEN_LCLICKS", L"label", L"ST_StatistikenFrame"},
    {L"STG_STATISTIKEN_LCLICKS", L"label", L"STG_StatistikenGameFrame"},
    {L"ST_STATISTIKEN_DBLCLICKS", L"label", L"ST_StatistikenFrame"},
    {L"STG_STATISTIKEN_DBLCLICKS", L"label", L"STG_StatistikenGameFrame"},
    {L"ST_STATISTIKEN_UNDO", L"label", L"ST_StatistikenFrame"},
    {L"STG_STATISTIKEN_UNDO", L"label", L"STG_StatistikenGameFrame"},
    {L"ST_STATISTIKEN_WIN", L"label", L"ST_StatistikenFrame"},
    {L"STG_STATISTIKEN_WIN", L"label", L"STG_StatistikenGameFrame"},
    {L"ST_STATISTIKEN_STARTED", L"label", L"ST_StatistikenFrame"},
    {L"STG_STATISTIKEN_STARTED", L"label", L"STG_StatistikenGameFrame"},
    {L"ST_STATISTIKEN_TIME", L"label", L"ST_StatistikenFrame"},
    {L"STG_STATISTIKEN_TIME", L"label", L"STG_StatistikenGameFrame"},
    {L"HSE_Screen", L"window"},
    {L"HSE_LABEL", L"label", L"HSE_Screen"},
    {L"HSE_TITEL_LABEL", L"label", L"HSE_Screen"},
    {L"HSE_DELETE", L"window", L"HSE_Screen"},
    {L"HSE_SPIELEN", L"button", L"HSE_Screen"},
    {L"HSE_COPYSEED", L"button", L"HSE_Screen"},
    // The achievements page, the extras screen and the answer after saving a wallpaper.
    {L"ACH_Screen", L"window"},
    {L"ACHIVE_TEXT_BOX", L"label", L"ACH_Screen"},
    {L"ACH_CUP_TOTAL", L"progress bar", L"ACH_Screen"},
    {L"EX_Screen", L"window"},
    {L"EWS_Screen", L"window"},
    {L"EWS_STATUS", L"label", L"EWS_Screen"},
    {L"EWS_OK", L"button", L"EWS_Screen"},
};

// The menus the game opens by name.
const wchar_t* const GAME_MENUS[] = {L"STARTMENU",          L"HAUPTMENU",          L"OPTIONENMENU",
                                     L"HILFEMENU",          L"CREDITSMENU",        L"INGAMEMENU",
                                     L"PAUSEMENU",          L"GAME_SAVED_MENU",    L"GAME_LOADED_MENU",
                                     L"GAME_NOTLOADED_MENU", L"GAME_OVERWRITE_SAVE_MENU",
                                     // The profile screens.
                                     L"PROFILMENU", L"NEUESPROFIL", L"PROFILE_ERROR_MENU",
                                     L"PROFILE_ERROR_CHOOSE_FIRST_MENU", L"NEUES_PROFILE_ERROR_MENU",
                                     // The statistics and highscore pages and the entry menu.
                                     L"STATISTIKENMENU", L"STATISTIKENGAMEMENU", L"HIGHSCOREEDITMENU",
                                     // The achievements page and the extras screen.
                                     L"ACHIVEMENTS_MENU", L"EXTRASMENU", L"EXTRASMENUW_SAVED",
                                     L"WALLPAPER_FOLDER",
                                     // The options' display-mode question and warning.
                                     L"USE_SETTINGS_MENU", L"WARNINGMENU"};

// Whether the window is of the kind; a slider also needs the label the game writes its value in.
bool isOfKind(GUIWindow& window, const std::wstring& kind)
{
    if (kind == L"label")
        return dynamic_cast<GUILabel*>(&window) != nullptr;
    if (kind == L"button")
        return dynamic_cast<GUIButton*>(&window) != nullptr;
    if (kind == L"slider") {
        auto* slider = dynamic_cast<GUISlider*>(&window);
        return slider && slider->getLabel();
    }
    if (kind == L"scroll panel")
        return dynamic_cast<GUIScrollPanel*>(&window) != nullptr;
    if (kind == L"progress bar")
        return dynamic_cast<GUIProgressBar*>(&window) != nullptr;
    if (kind == L"check box")
        return dynamic_cast<GUICheckbox*>(&window) != nullptr;
    if (kind == L"check box button")
        return dynamic_cast<GUICheckboxButton*>(&window) != nullptr;
    if (kind == L"tooltip")
        return dynamic_cast<GUITooltip*>(&window) != nullptr;
    return true;
}

// Each window of the table must be loaded, be of its kind, lie in its window and have the goals
// and the tooltip the game gives it, with a USER_ID equal to its name (the game finds some of
// them by it).
// Problems read "name: what".
std::vector<std::string> checkGameWindows(const std::vector<GameWindow>& expected)
{
    std::vector<std::string> problems;
    for (const GameWindow& entry : expected) {
        GUIWindow* window = GUISystem::getInstance()->findWindow(entry.name);
        const std::string name = toNarrow(entry.name);
        if (!window) {
            problems.push_back(name + ": no such window");
            continue;
        }
        if (!isOfKind(*window, entry.kind))
            problems.push_back(name + ": not a " + toNarrow(entry.kind) +
                               (std::wstring(entry.kind) == L"slider" ? " with a label" : ""));
        if (window->getUserId() != entry.name)
            problems.push_back(name + ": its USER_ID is \"" + toNarrow(window->getUserId()) + "\"");
        bool inside = std::wstring(entry.inside).empty();
        for (GUIWindow* parent = window->getParent(); parent && !inside; parent = parent->getParent())
            inside = parent->getName() == entry.inside;
        if (!inside)
            problems.push_back(name + ": not inside \"" + toNarrow(entry.inside) + "\"");
        for (const wchar_t* goal : entry.goals)
            if (!window->getGoalBlend().hasGoal(goal))
                problems.push_back(name + ": no goal \"" + toNarrow(goal) + "\"");
        if (*entry.tooltip && !window->findTooltipParam(entry.tooltip))
            problems.push_back(name + ": no tooltip \"" + toNarrow(entry.tooltip) + "\"");
    }
    return problems;
}

// [SECTION] The tutorial file

const wchar_t* const TUTORIAL_FILE = L"data\\tutorial.tut";

// Checks a tutorial file against the loaded GUI system, texts and pictures: every template a
// strip, page or point names must be in the file; every window a strip, page or point names
// must be loaded; a page's window must have the goals its placements name and "AUS"; its text
// label must be a label or a button; its arrow picture and veil texture must be loaded; and
// its arrow size must be set (the default is no screen fraction). A page takes what it lacks
// from its template. Problems read "file:line: element: what".
class TutorialFileCheck {
public:
    explicit TutorialFileCheck(const std::wstring& file) : m_file(file) {}

    std::vector<std::string> run(const XMLNode& root)
    {
        if (const XMLNode* templates = peekChild(root, L"VORLAGEN"))
            for (const XMLNode* element : templates->children())
                m_templates[element->getName()][peekValue(*element, L"NAME")] = element;
        for (const auto& [name, page] : m_templates[L"PAGE_VORLAGE"])
            checkPage(*page, templateOf(*page, L"PAGE_VORLAGE"));
        for (const XMLNode* strip : root.children())
            if (strip->getName() == L"STRIP")
                checkStrip(*strip);
        return m_problems;
    }

private:
    void report(const XMLNode& node, const std::wstring& what) { m_problems.push_back(problemAt(m_file, node, what)); }

    // The template the element's VORLAGE names among the templates of that kind, or null (a
    // problem when it names one that is not there).
    const XMLNode* templateOf(const XMLNode& node, const std::wstring& kind)
    {
        const std::wstring name = peekValue(node, L"VORLAGE");
        if (name.empty())
            return nullptr;
        auto found = m_templates[kind].find(name);
        if (found == m_templates[kind].end()) {
            report(node, L"VORLAGE names no " + kind + L" \"" + name + L"\"");
            return nullptr;
        }
        return found->second;
    }

    // The element's key, or its template's.
    static std::wstring keyOf(const XMLNode& node, const XMLNode* base, std::wstring_view key)
    {
        if (peekAttribute(node, key) || !base)
            return peekValue(node, key);
        return peekValue(*base, key);
    }

    GUIWindow* windowNamed(const XMLNode& node, const std::wstring& key, const std::wstring& name)
    {
        GUIWindow* window = GUISystem::getInstance()->findWindow(name);
        if (!window)
            report(node, key + L" names no window \"" + name + L"\"");
        return window;
    }

    void checkStrip(const XMLNode& strip)
    {
        templateOf(strip, L"STRIP_VORLAGE");
        for (const XMLProperty* name : strip.properties())
            windowNamed(strip, L"the strip", name->getValueCopy());
        for (const XMLNode* page : strip.children())
            if (page->getName() == L"PAGE")
                checkPage(*page, templateOf(*page, L"PAGE_VORLAGE"));
    }

    // The goal names the page's placements name, its template's first.
    static std::vector<std::wstring> goalsOf(const XMLNode& page, const XMLNode* base)
    {
        std::vector<std::wstring> goals = {L"AUS"};
        for (const XMLNode* node : {base, &page}) {
            if (!node)
                continue;
            if (const XMLAttribute* goal = peekAttribute(*node, L"ANIMGOAL"))
                goals.push_back(goal->getValueCopy());
            if (const XMLNode* entries = peekChild(*node, L"ANIMGOALS"))
                for (const XMLNode* entry : entries->children())
                    if (entry->getName() == L"ANIMGOAL")
                        goals.push_back(peekValue(*entry, L"GOALNAME"));
        }
        return goals;
    }

    void checkPage(const XMLNode& page, const XMLNode* base)
    {
        const std::wstring windowName = keyOf(page, base, L"GUIWINDOW");
        GUIWindow* window = windowName.empty() ? nullptr : windowNamed(page, L"GUIWINDOW", windowName);
        if (windowName.empty())
            report(page, L"the page names no window (GUIWINDOW)");
        if (window)
            for (const std::wstring& goal : goalsOf(page, base))
                if (!window->getGoalBlend().hasGoal(goal))
                    report(page, L"the page window \"" + windowName + L"\" has no goal \"" + goal + L"\"");
        const std::wstring labelName = keyOf(page, base, L"TEXT_LABEL");
        GUIWindow* label = labelName.empty() ? nullptr : windowNamed(page, L"TEXT_LABEL", labelName);
        if (label && !dynamic_cast<GUILabel*>(label) && !dynamic_cast<GUIButton*>(label))
            report(page, L"TEXT_LABEL names no label or button \"" + labelName + L"\"");
        const std::wstring arrow = keyOf(page, base, L"PFEIL");
        if (!arrow.empty() && !D3DInterface::getInstance()->getTextureManager()->getTexture2D(arrow) &&
            !TextureAnimationLibrary::getInstance()->getAnimation(arrow))
            report(page, L"PFEIL names no texture or animation \"" + arrow + L"\"");
        std::wstring veil = keyOf(page, base, L"DARKEN_TEX");
        if (veil.empty())
            veil = L"Co_White";
        if (!D3DInterface::getInstance()->getTextureManager()->getTexture2D(veil))
            report(page, L"DARKEN_TEX names no texture \"" + veil + L"\"");
        if (keyOf(page, base, L"PFEIL_SIZE").empty())
            report(page, L"PFEIL_SIZE is not set");
        for (const XMLNode* points : page.children())
            if (points->getName() == L"TUT_POINTS")
                for (const XMLNode* point : points->children())
                    checkPoint(*point);
    }

    void checkPoint(const XMLNode& point)
    {
        const XMLNode* base = templateOf(point, L"PTS_VORLAGE");
        const std::wstring name = keyOf(point, base, L"GUIWINDOW");
        if (!name.empty())
            windowNamed(point, L"GUIWINDOW", name);
    }

    std::wstring m_file;
    std::map<std::wstring, std::map<std::wstring, const XMLNode*>> m_templates;
    std::vector<std::string> m_problems;
};

// [SECTION] The catalogue

// The variant files shipped in data/Level, as the catalogue names them ("data\Level\X.sol"),
// sorted: a new variant must be offered as soon as it is there.
std::vector<std::wstring> shippedVariantFiles()
{
    std::vector<std::wstring> names;
    std::error_code error;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(QUINDLE_SOURCE_DIR) / "data" / "Level", error))
        if (entry.path().extension() == ".sol")
            names.push_back(L"data\\Level\\" + entry.path().filename().wstring());
    std::sort(names.begin(), names.end());
    return names;
}

// Checks a catalogue file: it is loaded into a catalogue of its own (what loading logs is a
// problem), then every key and element must have been read, every name must be unique among
// its siblings, every variant file and preview must exist and every caption must have a text
// in every language (texts of the file's TEXT_FILE elements count). Problems read
// "file:line: element: what".
class CatalogueFileCheck {
public:
    CatalogueFileCheck(const std::wstring& file, const LanguageManager& texts) : m_file(file), m_texts(texts) {}

    std::vector<std::string> run(XMLNode& root)
    {
        std::string logged;
        {
            LogCapture log;
            m_catalogue.load(root, m_file);
            logged = log.text;
        }
        if (!logged.empty())
            m_problems.push_back(toNarrow(m_file) + ": loading logged: " + logged);
        readTextFiles(root);
        checkRead(root);
        checkElements(root, false);
        return m_problems;
    }

    const Solitaire::SolitaireManager& catalogue() const { return m_catalogue; }

private:
    void report(const XMLNode& node, const std::wstring& what) { m_problems.push_back(problemAt(m_file, node, what)); }

    void readTextFiles(const XMLNode& root)
    {
        for (const XMLNode* element : root.children()) {
            XMLNode texts;
            if (element->getName() == L"TEXT_FILE" && readXML(texts, peekValue(*element, L"FILE"), 0))
                m_fileTexts.load(texts);
        }
    }

    void checkRead(const XMLNode& node)
    {
        for (const XMLAttribute* attribute : node.attributes())
            if (!attribute->wasRead())
                report(node, L"no loader reads the key " + attribute->getName());
        for (const XMLNode* child : node.children()) {
            if (wasTaken(*child))
                checkRead(*child);
            else
                report(*child, L"no loader reads this element");
        }
    }

    // The children's names must differ (a lookup finds only the first); KATEGORIE, GAME and
    // VARIANTE elements are checked by kind.
    void checkElements(const XMLNode& node, bool story)
    {
        std::set<std::wstring> names;
        for (const XMLNode* child : node.children()) {
            const std::wstring kind = child->getName();
            if (kind != L"KATEGORIE" && kind != L"GAME" && kind != L"VARIANTE")
                continue;
            const std::wstring name = peekValue(*child, L"NAME");
            if (!name.empty() && !names.insert(name).second)
                report(*child, L"another " + kind + L" of the same parent is named \"" + name + L"\"");
            const bool childStory = story || (kind == L"KATEGORIE" && peekAttribute(*child, L"IS_STORY") &&
                                              peekAttribute(*child, L"IS_STORY")->getBool());
            const std::wstring prefix = kind == L"KATEGORIE" ? L"CAT_" : kind == L"GAME" ? L"GAME_" : L"VAR_";
            const XMLAttribute* textId = peekAttribute(*child, L"TEXT_ID");
            checkText(*child, textId ? textId->getValueCopy() : prefix + name);
            if (kind == L"VARIANTE")
                checkVariant(*child, childStory);
            checkPreview(*child);
            checkElements(*child, childStory);
        }
    }

    void checkVariant(const XMLNode& variant, bool story)
    {
        const std::wstring file = peekValue(variant, L"FILE");
        if (!fileExists(file, GOBManager::getInstance()->getOrder(L"DEFAULT")))
            report(variant, L"FILE names no variant file \"" + file + L"\" in the archive");
        m_variantFiles.insert(file);
        if (story) {
            const XMLAttribute* gameName = peekAttribute(variant, L"GAMENAME");
            checkText(variant, gameName ? gameName->getValueCopy() : L"NAME_" + peekValue(variant, L"NAME"));
        }
    }

    void checkPreview(const XMLNode& element)
    {
        if (const XMLAttribute* preview = peekAttribute(element, L"PREVIEW"))
            if (!D3DInterface::getInstance()->getTextureManager()->getTexture2D(preview->getValueCopy()))
                report(element, L"PREVIEW names no texture \"" + preview->getValueCopy() + L"\" of the loaded lists");
        const XMLAttribute* previewFile = peekAttribute(element, L"PREVIEW_FILE");
        if (previewFile && !previewFile->getValueView().empty() &&
            !fileExists(previewFile->getValueCopy(), GOBManager::getInstance()->getOrder(L"DEFAULT")))
            report(element, L"PREVIEW_FILE names no picture \"" + previewFile->getValueCopy() + L"\" in the archive");
    }

    void checkText(const XMLNode& element, const std::wstring& key)
    {
        for (const std::wstring& languageName : LANGUAGES) {
            bool found = false;
            for (const LanguageManager* texts : {&m_texts, static_cast<const LanguageManager*>(&m_fileTexts)}) {
                const Language* language = texts->getLanguage(languageName);
                const Text* text = language ? language->getText(key) : nullptr;
                found = found || (text && !text->getBody().empty());
            }
            if (!found)
                report(element, L"the text \"" + key + L"\" has no " + languageName + L" wording");
        }
    }

public:
    // The variant files the catalogue names.
    std::set<std::wstring> m_variantFiles;

private:
    std::wstring m_file;
    const LanguageManager& m_texts;
    LanguageManager m_fileTexts;
    Solitaire::SolitaireManager m_catalogue;
    std::vector<std::string> m_problems;
};

// [SECTION] Fixture

// What every check reads besides the GUI files: the texts, the font file's names and the
// keyboard layouts of the layout file, each with the system keymap it stands for.
struct CheckData {
    LanguageManager texts;
    FontNames fonts;
    std::vector<std::unique_ptr<TastaturLayout>> layoutObjects;
    std::vector<KeyboardLayout> layouts;
    std::string problem; // why some of it could not be read; empty when all was
};

void readCheckData(CheckData& data)
{
    XMLNode texts, fonts, keys;
    if (!readXML(texts, L"data\\texte.lng", 0) || !readXML(fonts, L"data\\font.fnt", 0) ||
        !readXML(keys, L"data\\tastaturlayout.lay", 0)) {
        data.problem = "the texts, the font file or the keyboard layouts are not in the archive";
        return;
    }
    data.texts.load(texts, L"data\\texte.lng");
    // The game merges its second text file after the first, as here.
    XMLNode moreTexts;
    if (readXML(moreTexts, SECOND_TEXT_FILE, 0))
        data.texts.load(moreTexts, SECOND_TEXT_FILE);
    data.fonts = readFontNames(fonts);
    const std::map<std::wstring, std::string> keymaps = {{L"English (US)", "us"}, {L"Deutsch", "de"}};
    for (XMLNode* element : keys.children()) {
        const std::wstring name = peekValue(*element, L"NAME");
        auto keymapName = keymaps.find(name);
        Platform::KeyboardLayoutTable keymap;
        std::string error;
        if (keymapName == keymaps.end() ||
            !Platform::readKeyboardLayoutByName(keymapName->second, "", keymap, &error)) {
            data.problem = "no system keymap for the layout " + toNarrow(name) + " " + error;
            return;
        }
        data.layoutObjects.push_back(std::make_unique<TastaturLayout>(*element, keymap));
        data.layouts.push_back({name, data.layoutObjects.back().get()});
    }
    if (data.layouts.empty())
        data.problem = "the layout file holds no layout";
}

// Mounts the packed archive and reads the check data once (the device and its 800 x 600
// screen come from the GUI system test support); each test starts from an empty GUI system.
class GuiDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static const bool mounted = mountBuiltArchive();
        s_mounted = mounted;
        if (mounted && !s_data) {
            s_data = new CheckData;
            readCheckData(*s_data);
        }
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_mounted) << "the build packs the archive before the tests run";
        ASSERT_EQ(s_data->problem, "");
        GUIMenuManagerN::getInstance().reset();
        GUISystem::getInstance()->reset();
    }
    void TearDown() override
    {
        TutorialManager::getInstance()->reset();
        GUIMenuManagerN::getInstance().reset();
        GUISystem::getInstance()->reset();
    }

    // Loads the parsed file into the GUI system as it stands and returns its problems;
    // whatever the loaders log is one.
    static std::vector<std::string> loadAndCheck(XMLNode& root, const std::wstring& file)
    {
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

    // The shipped GUI as the game loads it: the parsed menus file, and the GUI files in the
    // order the game loads them (the loading screen's, then those the menus file names), each
    // parsed and loaded into the GUI system, with the problems of reading and loading them.
    struct ShippedGui {
        XMLNode menus;
        std::vector<std::unique_ptr<XMLNode>> roots;
        std::vector<std::wstring> files;
        std::vector<std::string> problems;
    };

    // Loads the shipped GUI; false when the menus file is not in the archive.
    static bool loadShippedGui(ShippedGui& gui)
    {
        if (!readXML(gui.menus, MENUS_FILE, 0))
            return false;
        gui.files = {LOADING_SCREEN_FILE};
        for (const XMLNode* element : gui.menus.children())
            if (element->getName() == L"GUI")
                gui.files.push_back(peekValue(*element, L"FILE"));
        for (const std::wstring& file : gui.files) {
            gui.roots.push_back(std::make_unique<XMLNode>());
            bool recovered = false;
            if (!readXML(*gui.roots.back(), file, 0, recovered) || recovered) {
                gui.problems.push_back(toNarrow(file) + " is missing from the archive or damaged");
                continue;
            }
            const std::vector<std::string> found = loadAndCheck(*gui.roots.back(), file);
            gui.problems.insert(gui.problems.end(), found.begin(), found.end());
        }
        return true;
    }

    static bool s_mounted;
    static CheckData* s_data; // read once, kept for the program's life
};

bool GuiDataTest::s_mounted = false;
CheckData* GuiDataTest::s_data = nullptr;

// [SECTION] Shipped files

TEST_F(GuiDataTest, EveryShippedGuiFileLoadsCleanly)
{
    ShippedGui gui;
    ASSERT_TRUE(loadShippedGui(gui)) << "data\\GUI\\menus.mnu is not in the archive";
    EXPECT_EQ(gui.problems, std::vector<std::string>{});
    for (const std::wstring& file : guiFiles())
        EXPECT_NE(std::find(gui.files.begin(), gui.files.end(), L"data\\GUI\\" + file), gui.files.end())
            << toNarrow(file) << " is shipped, but neither the loading screen nor the menus file loads it";
}

TEST_F(GuiDataTest, EveryTextFontAndTextStyleTheScreensNameExists)
{
    ShippedGui gui;
    ASSERT_TRUE(loadShippedGui(gui));
    for (std::size_t i = 0; i < gui.roots.size(); ++i)
        EXPECT_EQ(checkTextsAndFonts(*gui.roots[i], gui.files[i], s_data->texts, s_data->fonts),
                  std::vector<std::string>{});
}

TEST_F(GuiDataTest, TheMenusFileNamesWhatExistsAndGivesEachKeyOneLink)
{
    ShippedGui gui;
    ASSERT_TRUE(loadShippedGui(gui));
    EXPECT_EQ(MenusFileCheck(MENUS_FILE, s_data->layouts, s_data->texts).run(gui.menus),
              std::vector<std::string>{});
}

TEST_F(GuiDataTest, TheMenusReaderLoadsTheMenusFileSilentlyAndEachMenuHidesTheOthers)
{
    std::string logged;
    {
        LogCapture log;
        TastaturLayoutManager::getInstance()->loadFile(L"data\\tastaturlayout.lay");
        GUISystem::getInstance()->loadFile(LOADING_SCREEN_FILE);
        EXPECT_TRUE(GUIMenuManagerN::getInstance().loadFile(MENUS_FILE));
        logged = log.text;
    }
    EXPECT_EQ(logged, "");
    ASSERT_NE(GUIMenuManagerN::getInstance().getActiveMenu(), nullptr);
    EXPECT_EQ(GUIMenuManagerN::getInstance().getActiveMenu()->getName(), FIRST_MENU);
    for (const wchar_t* menu : GAME_MENUS)
        EXPECT_NE(GUIMenuManagerN::getInstance().findMenu(menu), nullptr) << toNarrow(menu);
    EXPECT_EQ(checkEachMenuHidesTheOthers(MENUS_FILE), std::vector<std::string>{});
}

TEST_F(GuiDataTest, EveryShippedSliderStepsThroughARangeItsGranularityDivides)
{
    ShippedGui gui;
    ASSERT_TRUE(loadShippedGui(gui));
    for (std::size_t i = 0; i < gui.roots.size(); ++i)
        EXPECT_EQ(checkSliders(*gui.roots[i], gui.files[i]), std::vector<std::string>{});
}

TEST_F(GuiDataTest, TheWindowsTheGameLooksUpAreThereAndOfTheirKind)
{
    ShippedGui gui;
    ASSERT_TRUE(loadShippedGui(gui));
    EXPECT_EQ(checkGameWindows({std::begin(GAME_WINDOWS), std::end(GAME_WINDOWS)}), std::vector<std::string>{});
}

// The top bar's multiplier and the combo counter hide ("AUS") while the game's rules run no
// combos and show again ("AN"), each goal taken at once.
TEST_F(GuiDataTest, TheComboCounterAndTheMultiplierHideAndShowAgain)
{
    ShippedGui gui;
    ASSERT_TRUE(loadShippedGui(gui));
    for (const wchar_t* name : {L"I_Combo", L"I_Multiplier"}) {
        GUIWindow* window = GUISystem::getInstance()->findWindow(name);
        ASSERT_NE(window, nullptr) << toNarrow(name);
        window->setGoal(L"AUS");
        EXPECT_FALSE(window->getOptions().visible) << toNarrow(name);
        window->setGoal(L"AN");
        EXPECT_TRUE(window->getOptions().visible) << toNarrow(name);
        EXPECT_DOUBLE_EQ(window->getDrawOptions().alpha, 1.0) << toNarrow(name);
    }
}

// Every achievement of the achievement file has its medal window and its progress label on the
// achievements page.
TEST_F(GuiDataTest, TheAchievementsPageHoldsEveryShippedAchievement)
{
    ShippedGui gui;
    ASSERT_TRUE(loadShippedGui(gui));
    XMLNode root;
    ASSERT_TRUE(readXML(root, L"data\\achivement.acv", 0)) << "data\\achivement.acv is not in the archive";
    std::vector<std::wstring> names;
    for (const XMLNode* child : root.children())
        if (child->getName() == L"ACHIVEMENT")
            names.push_back(peekValue(*child, L"NAME"));
    ASSERT_FALSE(names.empty());
    std::vector<std::wstring> labels;
    for (const std::wstring& name : names)
        labels.push_back(L"TEXT_" + name);
    std::vector<GameWindow> entries;
    for (std::size_t i = 0; i < names.size(); ++i) {
        entries.push_back({names[i].c_str(), L"window", L"ACH_Screen"});
        entries.push_back({labels[i].c_str(), L"label", L"ACH_Screen"});
    }
    EXPECT_EQ(checkGameWindows(entries), std::vector<std::string>{});
}

TEST_F(GuiDataTest, TheTutorialFileLoadsSilentlyAndNamesWhatExists)
{
    ShippedGui gui;
    ASSERT_TRUE(loadShippedGui(gui));
    XMLNode root;
    ASSERT_TRUE(readXML(root, TUTORIAL_FILE, 0)) << "data\\tutorial.tut is not in the archive";
    std::string logged;
    {
        LogCapture log;
        TutorialManager::getInstance()->load(root, TUTORIAL_FILE);
        logged = log.text;
    }
    EXPECT_EQ(logged, "");
    EXPECT_EQ(TutorialFileCheck(TUTORIAL_FILE).run(root), std::vector<std::string>{});
    EXPECT_EQ(checkTextsAndFonts(root, TUTORIAL_FILE, s_data->texts, s_data->fonts), std::vector<std::string>{});
    // Strips of the engine's own would hide the game's tutorials of the same names.
    EXPECT_TRUE(TutorialManager::getInstance()->getStrips().empty());
}

// [SECTION] The game's tutorial files

// The game's tutorials read on the shipped templates without a log line, their texts in both
// languages; each names a strip that shows with pages: one for every screen of the menus file
// that explains itself, and a start tutorial for every variant of the catalogue.
TEST_F(GuiDataTest, TheGameTutorialsLoadSilentlyWithTheirTextsAndAStripForEachScreenAndVariant)
{
    ShippedGui gui;
    ASSERT_TRUE(loadShippedGui(gui));
    TutorialManager::getInstance()->reset();
    ASSERT_TRUE(TutorialManager::getInstance()->loadFile(TUTORIAL_FILE));
    Solitaire::SolTutorialManager* tutorials = Solitaire::SolTutorialManager::getInstance();
    tutorials->reset();
    // The tutorials' texts come from the engine's texts, as in the game.
    ASSERT_TRUE(LanthornEngine::getInstance()->getLanguageManager()->loadFile(L"data\\texte.lng"));
    XMLNode catalogueRoot;
    ASSERT_TRUE(readXML(catalogueRoot, Solitaire::CATALOGUE_FILE, 0));
    Solitaire::SolitaireManager catalogue;
    catalogue.load(catalogueRoot, Solitaire::CATALOGUE_FILE);
    std::vector<std::wstring> files = {L"data\\loctutorials.tut"};
    // A variant that runs a guided lesson explains itself through the lesson instead.
    for (Solitaire::SolVariant* variant : catalogue.getAllVariants())
        if (variant->showExtendedTutorial.empty())
            files.push_back(variant->tutorialFile);
    std::string logged;
    for (const std::wstring& file : files) {
        XMLNode root;
        bool recovered = false;
        if (!readXML(root, file, 0, recovered) || recovered) {
            ADD_FAILURE() << toNarrow(file) << " is missing from the archive or damaged";
            continue;
        }
        EXPECT_EQ(checkTextsAndFonts(root, file, s_data->texts, s_data->fonts), std::vector<std::string>{});
        LogCapture log;
        tutorials->loadUserTutorials(root, file);
        logged += log.text;
    }
    EXPECT_EQ(logged, "");
    EXPECT_EQ(tutorials->getTutorialMenu(), L"TUTORIALMENU");
    std::vector<std::wstring> strips = {L"TUTORIALMENU", L"HAUPTMENU", L"OPTIONENMENU", L"PROFILMENU", L"NEUESPROFIL",
                                        L"FREIESSPIELMENU", L"INGAMEMENU_FG", L"INGAMEMENU_STORY", L"PAUSEMENU",
                                        L"AUSWERTUNGMENU_FG", L"AUSWERTUNGMENU_STORY", L"LEVELAUSWAHLMENU",
                                        L"HILFEMENU", L"EXTRACARD_FOUND", L"WILDCARD_FOUND", L"JOKER_FOUND"};
    for (const wchar_t* prefix : {L"LOCKED_CARDS_FOUND_", L"CARD_UNLOCKED_"})
        for (int n = 0; n < 4; ++n)
            strips.push_back(prefix + std::to_wstring(n));
    for (int n = 0; n < 4; ++n)
        strips.push_back(L"GOD_" + std::to_wstring(n) + L"_READY");
    // The achievements page and the extras screen.
    for (const wchar_t* screen : {L"ACHIVEMENTS_MENU", L"EXTRASMENU"})
        strips.push_back(screen);
    // The variants of the free game (the campaign's levels have their own tutorials).
    const std::vector<std::wstring> freeGameFiles = shippedVariantFiles();
    for (Solitaire::SolVariant* variant : catalogue.getAllVariants()) {
        if (std::find(freeGameFiles.begin(), freeGameFiles.end(), variant->file) == freeGameFiles.end() ||
            !variant->showExtendedTutorial.empty())
            continue;
        EXPECT_EQ(variant->startTutorial, L"SOLITAIRE_" + variant->getName()) << toNarrow(variant->getName());
        strips.push_back(variant->startTutorial);
        EXPECT_NE(tutorials->getUserTutorialText(variant->startTutorial, false), L"")
            << toNarrow(variant->getName()) << ": the help banner's text";
    }
    for (const std::wstring& name : strips) {
        const Lanthorn::TutorialStrip* strip = TutorialManager::getInstance()->findStrip(name);
        EXPECT_TRUE(strip && !strip->getPages().empty()) << toNarrow(name);
    }
    tutorials->reset();
    TutorialManager::getInstance()->reset();
}

// [SECTION] The loading's other files

// "file:line: element path: what" for every key and element below `node` that no loader took.
void collectUnread(const XMLNode& node, const std::wstring& file, const std::wstring& path,
                   std::vector<std::string>& problems)
{
    for (const XMLAttribute* attribute : node.attributes())
        if (!attribute->wasRead())
            problems.push_back(problemAt(file, node, L"no loader reads the key " + attribute->getName() + L" of " + path));
    for (const XMLNode* child : node.children()) {
        const std::wstring childPath = path + L"/" + label(*child);
        if (!wasTaken(*child))
            problems.push_back(problemAt(file, *child, L"no loader reads " + childPath));
        else
            collectUnread(*child, file, childPath, problems);
    }
}

// Reads a data file, which must be in the archive and read without the reader recovering
// from a fault; the problem is added when it does not.
bool readCleanly(XMLNode& root, const std::wstring& file, std::vector<std::string>& problems)
{
    bool recovered = false;
    if (!readXML(root, file, 0, recovered) || recovered) {
        problems.push_back(toNarrow(file) + " is missing from the archive or damaged");
        return false;
    }
    return true;
}

// [SECTION] The story file

const wchar_t* const STORY_FILE_NAME = L"data\\Story\\Story.str";

// The NAME of every `kind` element of the file (the menus of the menus file, the music of the
// sound list, the templates of a particle file).
std::set<std::wstring> namesOf(const XMLNode& root, std::wstring_view kind)
{
    std::set<std::wstring> names;
    std::vector<const XMLNode*> elements;
    collectElements(root, elements);
    for (const XMLNode* element : elements)
        if (element->getNameView() == kind)
            names.insert(peekValue(*element, L"NAME"));
    return names;
}

// What the story's parts name outside the story file.
struct StoryNames {
    std::set<std::wstring> menus;    // the menus file's GUIMENU elements
    std::set<std::wstring> music;    // the sound list's MUSIC
    std::set<std::wstring> sounds;   // the sound list's SOUND
    std::set<std::wstring> emitters; // the particle templates; not checked while empty
    std::set<std::wstring> styles;   // the font file's text styles
};

// Every ANIMATION the story file names must be in the animation library with a picture in
// each of its frames; "file:line: element: what" for each that is not.
std::vector<std::string> checkStoryAnimations(const XMLNode& root)
{
    std::vector<std::string> problems;
    std::vector<const XMLNode*> elements;
    collectElements(root, elements);
    for (const XMLNode* element : elements) {
        const XMLAttribute* name = peekAttribute(*element, L"ANIMATION");
        if (!name)
            continue;
        const Texture2DAnimation* animation = TextureAnimationLibrary::getInstance()->getAnimation(name->getValueCopy());
        bool pictured = animation && animation->getFrameCount() > 0;
        for (unsigned frame = 0; pictured && frame < animation->getFrameCount(); ++frame)
            for (const AnimationFramePart& part : animation->getFrame(frame)->parts)
                pictured = pictured && part.texture;
        if (!pictured)
            problems.push_back(problemAt(STORY_FILE_NAME, *element,
                                         L"the animation \"" + name->getValueCopy() + L"\" is missing or has no picture"));
    }
    return problems;
}

// The loaded story's parts against what they name: the menus, music, sounds, emitters and
// text styles must exist, every part must have a switch, its skip element and every element a
// switch changes must be in it, and every track or rectangle index a switch uses must be in
// the element's lists. Problems read "part "NAME": what".
std::vector<std::string> checkStoryParts(const Solitaire::StoryManager& story, const StoryNames& names)
{
    std::vector<std::string> problems;
    for (const Solitaire::StoryPart* part : story.getParts()) {
        auto problem = [&](const std::wstring& what) {
            problems.push_back(toNarrow(L"part \"" + part->getName() + L"\": " + what));
        };
        auto known = [&](const std::set<std::wstring>& set, const std::wstring& name, const std::wstring& what) {
            if (!name.empty() && !set.count(name))
                problem(what + L" \"" + name + L"\" does not exist");
        };
        if (part->switches.empty())
            problem(L"has no switch");
        if (!part->skipPart.empty() && !part->findPartPart(part->skipPart))
            problem(L"SKIP_PART \"" + part->skipPart + L"\" names no element of the part");
        known(names.menus, part->startEndParam.startMenu, L"the menu");
        known(names.menus, part->startEndParam.endMenu, L"the menu");
        for (const Solitaire::StoryPartPart* element : part->partParts) {
            known(names.music, element->music, L"the music");
            for (const std::wstring& sound : element->sounds)
                known(names.sounds, sound, L"the sound");
            if (!names.emitters.empty())
                known(names.emitters, element->emitterName, L"the emitter");
            if (!element->textId.empty())
                known(names.styles, element->fontStyleName, L"the text style");
        }
        for (const Solitaire::StorySwitch& change : part->switches) {
            known(names.sounds, change.sound, L"the sound");
            for (const Solitaire::StorySwitchParam& param : change.params) {
                bool found = false;
                for (const Solitaire::StoryPartPart* element : part->partParts) {
                    if (element->getName() != param.partPartName)
                        continue;
                    found = true;
                    const std::wstring what = L"a switch of \"" + param.partPartName + L"\" uses its ";
                    if (param.positionTrack >= int(element->positions.size()))
                        problem(what + L"position " + std::to_wstring(param.positionTrack) + L", past its list");
                    if (param.colourTrack >= int(element->colours.size()))
                        problem(what + L"colour " + std::to_wstring(param.colourTrack) + L", past its list");
                    if (param.texRect >= int(element->texRects.size()))
                        problem(what + L"texture rectangle " + std::to_wstring(param.texRect) + L", past its list");
                }
                if (!found)
                    problem(L"a switch changes \"" + param.partPartName + L"\", which is no element of the part");
            }
        }
    }
    return problems;
}

TEST_F(GuiDataTest, TheStoryFileLoadsSilentlyAndNamesWhatExists)
{
    std::vector<std::string> problems;
    XMLNode root, menus, soundList, particles;
    ASSERT_TRUE(readCleanly(root, STORY_FILE_NAME, problems) && readCleanly(menus, MENUS_FILE, problems) &&
                readCleanly(soundList, L"data\\Sounds\\sounds.snd", problems))
        << problems.front();
    Solitaire::StoryManager story;
    std::string logged;
    {
        LogCapture log;
        story.load(root, STORY_FILE_NAME);
        logged = log.text;
    }
    EXPECT_EQ(logged, "");
    collectUnread(root, STORY_FILE_NAME, L"STORY", problems);
    EXPECT_EQ(problems, std::vector<std::string>{});
    EXPECT_EQ(checkStoryAnimations(root), std::vector<std::string>{});
    EXPECT_EQ(checkTextsAndFonts(root, STORY_FILE_NAME, s_data->texts, s_data->fonts), std::vector<std::string>{});

    StoryNames names{namesOf(menus, L"GUIMENU"), namesOf(soundList, L"MUSIC"), namesOf(soundList, L"SOUND"), {},
                     s_data->fonts.styles};
    // The emitters are checked once the game's particle file is there.
    if (readXML(particles, L"data\\Partikel.par", 0))
        names.emitters = namesOf(particles, L"PARTIKEL_VORLAGE");
    EXPECT_EQ(checkStoryParts(story, names), std::vector<std::string>{});
    // The prologue comes first, needs nothing and opens the story screen.
    ASSERT_FALSE(story.getParts().empty());
    const Solitaire::StoryPart& prologue = *story.getParts().front();
    EXPECT_EQ(prologue.getName(), L"STORY_PROLOG");
    EXPECT_TRUE(prologue.neededUnlocks.empty());
    EXPECT_EQ(prologue.startEndParam.startMenu, L"STORYMENU");
}

// A texture list the game's loading reads, and the textures it must hold with their sizes.
struct ListedTexture {
    const wchar_t* list;
    const wchar_t* name;
    unsigned width;
    unsigned height;
};

// The publisher card (16:10), the framed boxes' nine sets of nine 30-pixel pieces in a row of
// 100-pixel cells, and the dot, under the names the game loads them by.
const ListedTexture LOADING_TEXTURES[] = {
    {L"data\\textures\\publisher.tex", L"PUBLISHER_SPLASH", 1600, 1000},
    {L"Data\\Menu\\rects.tex", L"RECTS", 900, 100},
    {L"data\\menu\\dot.tex", L"DOT", 16, 16},
};

TEST_F(GuiDataTest, TheLoadingsTextureListsLoadSilentlyWithTheirTextures)
{
    std::vector<std::string> problems;
    for (const ListedTexture& listed : LOADING_TEXTURES) {
        XMLNode root;
        if (!readCleanly(root, listed.list, problems))
            continue;
        TextureManager textures;
        std::string logged;
        {
            LogCapture log;
            textures.loadTextures(root, TextureSizeLimits(0, 0xFFFFFFFFu, true, true));
            Texture2D* texture = textures.getTexture2D(listed.name);
            if (!texture)
                problems.push_back(toNarrow(std::wstring(listed.list) + L" holds no texture " + listed.name));
            else if (texture->getWidth() != listed.width || texture->getHeight() != listed.height)
                problems.push_back(toNarrow(std::wstring(listed.name) + L" is " + std::to_wstring(texture->getWidth()) +
                                            L" x " + std::to_wstring(texture->getHeight())));
            logged = log.text;
        }
        if (!logged.empty())
            problems.push_back(toNarrow(listed.list) + ": loading logged: " + logged);
        collectUnread(root, listed.list, root.getName(), problems);
    }
    EXPECT_EQ(problems, std::vector<std::string>{});
}

TEST_F(GuiDataTest, TheRenderPassFileReadsCleanlyAndHoldsNoPass)
{
    std::vector<std::string> problems;
    XMLNode root;
    if (readCleanly(root, L"data\\GUI\\renderpass.rp", problems)) {
        EXPECT_EQ(root.getChildCount(), 0u) << "the game draws no 3D world";
    }
    EXPECT_EQ(problems, std::vector<std::string>{});
}

TEST_F(GuiDataTest, TheSecondTextFileMergesSilentlyAndHoldsThePauseText)
{
    std::vector<std::string> problems;
    XMLNode first, second;
    ASSERT_TRUE(readCleanly(first, L"data\\texte.lng", problems));
    ASSERT_TRUE(readCleanly(second, SECOND_TEXT_FILE, problems));
    LanguageManager texts;
    std::string logged;
    {
        LogCapture log;
        texts.load(first, L"data\\texte.lng");
        texts.load(second, SECOND_TEXT_FILE); // a key of both files would be logged here
        logged = log.text;
    }
    EXPECT_EQ(logged, "");
    collectUnread(second, SECOND_TEXT_FILE, second.getName(), problems);
    for (const XMLNode* element : second.children()) {
        const std::wstring key = peekValue(*element, L"NAME");
        for (const std::wstring& languageName : LANGUAGES) {
            const Language* language = texts.getLanguage(languageName);
            if (!language || !language->getText(key))
                problems.push_back(problemAt(SECOND_TEXT_FILE, *element, L"no " + languageName + L" text"));
        }
    }
    // The pause overlay draws its text as it stands, in its own font and text style.
    for (const std::wstring& languageName : LANGUAGES) {
        const Language* language = texts.getLanguage(languageName);
        const Text* pause = language ? language->getText(L"PAUSE") : nullptr;
        if (!pause || pause->getBody().empty() || !formatArgumentKinds(pause->getBody()).empty())
            problems.push_back("PAUSE has no " + toNarrow(languageName) + " text without conversions");
    }
    EXPECT_TRUE(s_data->fonts.heights.count(L"PauseFont")) << "a font PauseFont in data\\font.fnt";
    EXPECT_TRUE(s_data->fonts.styles.count(L"PauseText")) << "a text style PauseText in data\\font.fnt";
    EXPECT_EQ(problems, std::vector<std::string>{});
}

TEST_F(GuiDataTest, TheCatalogueLoadsSilentlyAndOffersEveryShippedVariant)
{
    ShippedGui gui;
    ASSERT_TRUE(loadShippedGui(gui));
    XMLNode root;
    bool recovered = false;
    ASSERT_TRUE(readXML(root, Solitaire::CATALOGUE_FILE, 0, recovered)) << "data\\Level\\Level.dat is not in the archive";
    EXPECT_FALSE(recovered) << "data\\Level\\Level.dat is damaged";
    CatalogueFileCheck check(Solitaire::CATALOGUE_FILE, s_data->texts);
    EXPECT_EQ(check.run(root), std::vector<std::string>{});
    for (const std::wstring& file : shippedVariantFiles())
        EXPECT_TRUE(check.m_variantFiles.count(file)) << toNarrow(file) << " is shipped, but the catalogue does not offer it";
    // Every category but the campaign (the story category) is offered in the free-game screen,
    // and each holds a game with a variant.
    for (const Solitaire::SolCategorie* categorie : check.catalogue().getCategories()) {
        EXPECT_EQ(categorie->showInAuswahl, !categorie->isStory) << toNarrow(categorie->getName());
        EXPECT_FALSE(categorie->getGames().empty()) << toNarrow(categorie->getName());
        for (const Solitaire::SolSolitaire* game : categorie->getGames())
            EXPECT_FALSE(game->getVariants().empty()) << toNarrow(game->getName());
    }
}

// [SECTION] The texts the game fills

// Where the game finds a text: by its key, as the text key of a window's label (or a button's
// caption), of a button template's caption, or of a window's first tooltip.
enum class TextSource { KEY, LABEL, TEMPLATE_LABEL, TOOLTIP };

// A text the game shows and the arguments it fills it with, one letter each: 'i' a whole
// number, 'f' a decimal number, 's' a string; empty for a text shown as it stands.
struct GameText {
    std::wstring name; // the key, or the window or template whose text key it is
    TextSource source;
    std::wstring args;
};

// The texts the statistics and highscore pages, the entry menu, the options, help, credits and
// extras screens and the achievements page fill, with the arguments in the order the game
// gives them.
const GameText GAME_TEXTS[] = {
    // The statistics page (the profile's figures) and the labels both pages have.
    {L"ST_STATISTIKEN", TextSource::LABEL, L"fiiiiiiiiiii"},
    {L"ST_STATISTIKEN_ERFOLGSRATE", TextSource::LABEL, L"i"},
    {L"STG_STATISTIKEN_ERFOLGSRATE", TextSource::LABEL, L"i"},
    {L"ST_STATISTIKEN_MOVED", TextSource::LABEL, L"i"},
    {L"STG_STATISTIKEN_MOVED", TextSource::LABEL, L"i"},
    {L"ST_STATISTIKEN_MOUSEKM", TextSource::LABEL, L"f"},
    {L"STG_STATISTIKEN_MOUSEKM", TextSource::LABEL, L"f"},
    {L"ST_STATISTIKEN_LCLICKS", TextSource::LABEL, L"i"},
    {L"STG_STATISTIKEN_LCLICKS", TextSource::LABEL, L"i"},
    {L"ST_STATISTIKEN_DBLCLICKS", TextSource::LABEL, L"i"},
    {L"STG_STATISTIKEN_DBLCLICKS", TextSource::LABEL, L"i"},
    {L"ST_STATISTIKEN_UNDO", TextSource::LABEL, L"i"},
    {L"STG_STATISTIKEN_UNDO", TextSource::LABEL, L"i"},
    {L"ST_STATISTIKEN_WIN", TextSource::LABEL, L"i"},
    {L"STG_STATISTIKEN_WIN", TextSource::LABEL, L"i"},
    {L"ST_STATISTIKEN_STARTED", TextSource::LABEL, L"i"},
    {L"STG_STATISTIKEN_STARTED", TextSource::LABEL, L"i"},
    {L"ST_STATISTIKEN_TIME", TextSource::LABEL, L"iii"},
    {L"STG_STATISTIKEN_TIME", TextSource::LABEL, L"iii"},
    // The highscore page: the game and variant, their figures, one line per entry.
    {L"STG_GAMENAME", TextSource::LABEL, L"ss"},
    {L"STG_GAMESTATISTIKEN", TextSource::LABEL, L"iiifii"},
    {L"STG_HighscoreVorlage", TextSource::TEMPLATE_LABEL, L"issfiiiiiii"},
    // The highscore entry menu.
    {L"HSE_LABEL", TextSource::LABEL, L"iiiiifiiiiif"},
    {L"HSE_TITEL_LABEL", TextSource::LABEL, L"ss"},
    // The options: the sliders' percentages, the on and off of the full-screen and tutorial
    // boxes, the tooltip type, the particle amount and the display-mode question's countdown.
    {L"O_SOUND_VOLUME_PERC", TextSource::KEY, L"i"},
    {L"O_MUSIC_VOLUME_PERC", TextSource::KEY, L"i"},
    {L"O_SCALE_PERC", TextSource::KEY, L"i"},
    {L"O_RANDOM_PERC", TextSource::KEY, L"i"},
    {L"O_AN", TextSource::KEY, L""},
    {L"O_AUS", TextSource::KEY, L""},
    {L"O_TT_OBEN", TextSource::KEY, L""},
    {L"O_TT_CURSOR", TextSource::KEY, L""},
    {L"O_TT_AUS", TextSource::KEY, L""},
    {L"O_NORMAL", TextSource::KEY, L""},
    {L"O_WENIGE", TextSource::KEY, L""},
    {L"US_LABEL", TextSource::LABEL, L"f"},
    // Help and credits, the extras screen's answer, the table's points tooltip.
    {L"VERSION", TextSource::KEY, L"ii"},
    {L"EWS_STATUS", TextSource::LABEL, L"s"},
    {L"INGAME_POINTS_TIPP_STORY", TextSource::KEY, L"fff"},
    // The achievements page's words for a locked achievement.
    {L"ACHIVEMENTS_LOCKED", TextSource::KEY, L""},
    {L"ACHIVEMENTS_LOCKED2", TextSource::KEY, L""},
    // A save that failed (the file and the reason) and its reasons; a saved file that could not
    // be read at the start.
    {L"GNS_TITLE", TextSource::KEY, L""},
    {L"GNS_TEXT", TextSource::KEY, L"ss"},
    {L"SAVE_FAILED_PROFILES", TextSource::KEY, L"ss"},
    {L"SAVE_FAILED_SETTINGS", TextSource::KEY, L"ss"},
    {L"SAVE_FAILED_SCREENSHOT", TextSource::KEY, L"ss"},
    {L"SAVE_FAILED_WALLPAPER", TextSource::KEY, L"ss"},
    {L"SAVE_REASON_FULL", TextSource::KEY, L""},
    {L"SAVE_REASON_DENIED", TextSource::KEY, L""},
    {L"SAVE_REASON_IN_THE_WAY", TextSource::KEY, L""},
    {L"SAVE_REASON_NO_FOLDER", TextSource::KEY, L""},
    {L"READ_DAMAGED", TextSource::KEY, L"ss"},
    {L"READ_MISSING", TextSource::KEY, L"s"},
    {L"READ_KEPT", TextSource::KEY, L"s"},
    {L"READ_STAYS", TextSource::KEY, L""},
    {L"READ_PROFILES_FROM_BACKUP", TextSource::KEY, L"s"},
    {L"READ_PROFILES_NONE", TextSource::KEY, L""},
    {L"READ_SETTINGS_FROM_BACKUP", TextSource::KEY, L"s"},
    {L"READ_SETTINGS_NONE", TextSource::KEY, L""},
};

// The text styles the game gives windows by name: the highscore lines of the active player
// and of the others.
const wchar_t* const GAME_TEXT_STYLES[] = {L"HIGHSCORE_EIGEN_FONTSTYLE", L"HIGHSCORE_FREMD_FONTSTYLE"};

std::wstring argumentKindName(wchar_t kind)
{
    switch (kind) {
    case L'i': return L"a whole number";
    case L'f': return L"a decimal number";
    case L's': return L"a string";
    case L'c': return L"a character";
    default: return L"an unknown conversion";
    }
}

// Why a text of that body cannot take the arguments; empty when it can. The formatter fills a
// conversion only from an argument of its kind (a character also from a whole number) and
// writes "<?>" for a conversion without an argument; arguments past the last are left out.
std::wstring argumentMismatch(const std::wstring& body, const std::wstring& args)
{
    const std::wstring kinds = formatArgumentKinds(body);
    if (kinds.size() > args.size())
        return L"has " + std::to_wstring(kinds.size()) + L" conversions, the game gives " +
               std::to_wstring(args.size()) + L" arguments";
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] != args[i] && !(kinds[i] == L'c' && args[i] == L'i'))
            return L"asks for " + argumentKindName(kinds[i]) + L" as argument " + std::to_wstring(i + 1) +
                   L", the game gives " + argumentKindName(args[i]);
    return std::wstring();
}

// The text key the game finds the text by; empty, with the problem added, when the window,
// template, label or tooltip that names it is missing or names none.
std::wstring gameTextKey(const GameText& entry, std::vector<std::string>& problems)
{
    if (entry.source == TextSource::KEY)
        return entry.name;
    const bool isTemplate = entry.source == TextSource::TEMPLATE_LABEL;
    GUIWindow* window = isTemplate ? GUISystem::getInstance()->findTemplate(entry.name)
                                   : GUISystem::getInstance()->findWindow(entry.name);
    const std::string name = toNarrow(entry.name);
    if (!window) {
        problems.push_back(name + (isTemplate ? ": no such template" : ": no such window"));
        return std::wstring();
    }
    // The game copies a line template as a button.
    if (isTemplate && !dynamic_cast<GUIButton*>(window)) {
        problems.push_back(name + ": not a button template");
        return std::wstring();
    }
    const bool byTooltip = entry.source == TextSource::TOOLTIP;
    const GUITooltipParam* tooltip = window->getTooltipParam();
    const GUILabel* caption = labelOf(window);
    if (byTooltip ? !tooltip : !caption) {
        problems.push_back(name + (byTooltip ? ": the window has no tooltip"
                                             : ": neither a label nor a button with a caption"));
        return std::wstring();
    }
    const std::wstring key = byTooltip ? tooltip->getTextId() : caption->getTextId();
    if (key.empty())
        problems.push_back(name + ": names no text key (TEXT_ID)");
    return key;
}

// Every text must be there in every language and take the arguments the game gives it.
// Problems read "name: what".
std::vector<std::string> checkGameTexts(const std::vector<GameText>& expected, const LanguageManager& texts)
{
    std::vector<std::string> problems;
    for (const GameText& entry : expected) {
        const std::wstring key = gameTextKey(entry, problems);
        if (key.empty())
            continue;
        const std::wstring what = entry.source == TextSource::KEY ? key : entry.name + L" (text \"" + key + L"\")";
        for (const std::wstring& languageName : LANGUAGES) {
            const Language* language = texts.getLanguage(languageName);
            const Text* text = language ? language->getText(key) : nullptr;
            if (!text || text->getBody().empty()) {
                problems.push_back(toNarrow(what + L": no " + languageName + L" text"));
                continue;
            }
            const std::wstring mismatch = argumentMismatch(text->getBody(), entry.args);
            if (!mismatch.empty())
                problems.push_back(toNarrow(what + L": the " + languageName + L" text " + mismatch));
        }
    }
    return problems;
}

// The GUI files of the screens whose filled texts GAME_TEXTS lists.
const wchar_t* const FILLED_SCREEN_FILES[] = {L"data\\GUI\\Statistiken.gui", L"data\\GUI\\AchievementsPage.gui",
                                              L"data\\GUI\\Extras.gui",      L"data\\GUI\\Optionen.gui",
                                              L"data\\GUI\\Hilfe.gui",       L"data\\GUI\\Credits.gui",
                                              L"data\\GUI\\Tooltips.gui"};

// A text with conversions would show them as they stand: every window of the file whose
// label, caption or tooltip names such a text (in any language) must be one the game fills
// (`filled`). Problems read "file:line: element: what".
void checkUnfilledTexts(const XMLNode& node, const std::wstring& file, const std::wstring& window,
                        const std::set<std::wstring>& filled, const LanguageManager& texts,
                        std::vector<std::string>& problems)
{
    const std::wstring owner = node.getNameView() == L"WINDOW" ? peekValue(node, L"NAME") : window;
    if (const XMLAttribute* key = peekAttribute(node, L"TEXT_ID"); key && !filled.count(owner))
        for (const std::wstring& languageName : LANGUAGES) {
            const Language* language = texts.getLanguage(languageName);
            const Text* text = language ? language->getText(key->getValueCopy()) : nullptr;
            if (text && !formatArgumentKinds(text->getBody()).empty()) {
                problems.push_back(problemAt(file, node,
                                             L"the text \"" + key->getValueCopy() +
                                                 L"\" has conversions, but the game does not fill the window \"" +
                                                 owner + L"\""));
                break;
            }
        }
    for (const XMLNode* child : node.children())
        checkUnfilledTexts(*child, file, owner, filled, texts, problems);
}

// [SECTION] Achievements, help topics and wallpapers

// The medal words and picture prefixes of the achievements page, by medal (none, bronze,
// silver, gold).
const wchar_t* const MEDAL_WORDS[] = {L"NIX", L"BRONZE", L"SILBER", L"GOLD"};

// What the achievements page needs of each achievement beyond its windows: a medal picture
// (animation "<WORD>_<NAME>") per medal, a particle mask in the medal window, and the texts it
// fills: the progress label's (with the percentage), the medal window's tooltip's for each
// medal (its TEXT_ID followed by the achievement's POST_TEXT_ID of that medal, with the value
// and the goal) and the standard words before and after them. The cups' tooltips take the
// average. The texts are added to `texts`, missing windows and pictures to `problems`
// ("name: what").
void collectAchievementNeeds(const Solitaire::AchivementManager& achievements, std::vector<GameText>& texts,
                             std::vector<std::string>& problems)
{
    std::set<std::wstring> words;
    for (const Solitaire::Achivement* achievement : achievements.getAchivements()) {
        const std::wstring name = achievement->getName();
        texts.push_back({L"TEXT_" + name, TextSource::LABEL, L"f"});
        for (int medal = 0; medal < 4; ++medal) {
            const std::wstring picture = std::wstring(MEDAL_WORDS[medal]) + L"_" + name;
            if (!TextureAnimationLibrary::getInstance()->getAnimation(picture))
                problems.push_back(toNarrow(name + L": no medal picture (animation \"" + picture + L"\")"));
            if (achievement->addPre)
                words.insert(std::wstring(L"ACHIVEMENTS_PRE_") + MEDAL_WORDS[medal]);
            if (achievement->addPost)
                words.insert(std::wstring(L"ACHIVEMENTS_POST_") + MEDAL_WORDS[medal]);
        }
        GUIWindow* window = GUISystem::getInstance()->findWindow(name);
        // The hover's sparkles fill the medal window's own mask.
        if (window && !window->findWindow(L"PARTIKEL_MASK"))
            problems.push_back(toNarrow(name + L": the medal window has no particle mask (PARTIKEL_MASK)"));
        const GUITooltipParam* tooltip = window ? window->getTooltipParam() : nullptr;
        if (!tooltip) {
            problems.push_back(toNarrow(name + L": the medal window has no tooltip"));
            continue;
        }
        for (const std::wstring& post : achievement->postTextIds)
            texts.push_back({tooltip->getTextId() + post, TextSource::KEY, L"ff"});
    }
    for (const std::wstring& word : words)
        texts.push_back({word, TextSource::KEY, L""});
    std::vector<GUIWindow*> cups;
    GUISystem::getInstance()->findWindows(cups, GUIWindowFilter(L"ACH_CUP_", std::wstring()));
    for (GUIWindow* cup : cups)
        if (dynamic_cast<GUIProgressBar*>(cup))
            texts.push_back({cup->getName(), TextSource::TOOLTIP, L"f"});
}

// The help screen's topics are the buttons "H_HELP_S<t>", numbered from 0 without gaps, each
// with its text window "H_HELP_FENSTER_S<t>" (blended by "AN" and "AUS") and its pages, the
// pictures "H_HELP_S<t>_P<p>" numbered from 0 without gaps; after the last topic comes the
// credits button "H_HELP_CREDITS". A window or picture past a gap is never reached. Problems
// read "name: what".
std::vector<std::string> checkHelpTopics(const std::vector<std::wstring>& pictures)
{
    std::vector<std::string> problems;
    GUISystem* gui = GUISystem::getInstance();
    auto topicButton = [gui](int topic) { return gui->findWindow(L"H_HELP_S" + std::to_wstring(topic)); };
    int topics = 0;
    while (topicButton(topics))
        ++topics;
    if (topics == 0)
        problems.push_back("H_HELP_S0: no such window: the help screen has no topic");
    const std::set<std::wstring> pictureSet(pictures.begin(), pictures.end());
    for (int topic = 0; topic < topics; ++topic) {
        const std::wstring number = std::to_wstring(topic);
        if (!dynamic_cast<GUIButton*>(topicButton(topic)))
            problems.push_back("H_HELP_S" + toNarrow(number) + ": not a button");
        GUIWindow* text = gui->findWindow(L"H_HELP_FENSTER_S" + number);
        if (!text)
            problems.push_back("H_HELP_FENSTER_S" + toNarrow(number) + ": no such window");
        for (const wchar_t* goal : {L"AN", L"AUS"})
            if (text && !text->getGoalBlend().hasGoal(goal))
                problems.push_back("H_HELP_FENSTER_S" + toNarrow(number) + ": no goal \"" + toNarrow(goal) + "\"");
        if (!pictureSet.count(L"H_HELP_S" + number + L"_P0"))
            problems.push_back("H_HELP_S" + toNarrow(number) + ": the topic has no first page (H_HELP_S" +
                               toNarrow(number) + "_P0)");
    }
    if (!dynamic_cast<GUIButton*>(gui->findWindow(L"H_HELP_CREDITS")))
        problems.push_back("H_HELP_CREDITS: no such button: the last page leads nowhere");
    std::vector<GUIWindow*> windows;
    gui->getAllWindows(windows);
    for (GUIWindow* window : windows) {
        int topic = -1;
        wchar_t rest = 0;
        const std::wstring name = window->getName();
        if ((std::swscanf(name.c_str(), L"H_HELP_S%d%lc", &topic, &rest) == 1 ||
             std::swscanf(name.c_str(), L"H_HELP_FENSTER_S%d%lc", &topic, &rest) == 1) &&
            topic >= topics)
            problems.push_back(toNarrow(name) + ": past the topics the help screen steps through (0 to " +
                               std::to_string(topics - 1) + ")");
    }
    for (const std::wstring& picture : pictures) {
        int topic = -1, page = -1;
        wchar_t rest = 0;
        if (std::swscanf(picture.c_str(), L"H_HELP_S%d_P%d%lc", &topic, &page, &rest) != 2 || topic < 0 || page < 0)
            problems.push_back(toNarrow(picture) + ": no page picture's name (H_HELP_S<topic>_P<page>)");
        else if (topic >= topics)
            problems.push_back(toNarrow(picture) + ": no topic button shows it");
        else if (page > 0 && !pictureSet.count(L"H_HELP_S" + std::to_wstring(topic) + L"_P" + std::to_wstring(page - 1)))
            problems.push_back(toNarrow(picture) + ": the page before it is missing, so the pages never reach it");
    }
    return problems;
}

// Every window whose name holds "WALLPAPER" saves the texture of its own name, as the file its
// USER_ID names, when it is clicked: the texture must be loaded and the USER_ID a plain file
// name. Problems read "name: what".
std::vector<std::string> checkWallpaperWindows()
{
    std::vector<std::string> problems;
    std::vector<GUIWindow*> windows;
    GUISystem::getInstance()->getAllWindows(windows);
    for (GUIWindow* window : windows) {
        const std::wstring name = window->getName();
        if (name.find(L"WALLPAPER") == std::wstring::npos)
            continue;
        if (!D3DInterface::getInstance()->getTextureManager()->getTexture2D(name))
            problems.push_back(toNarrow(name) + ": no texture of its name to save");
        const std::wstring file = window->getUserId();
        if (file.empty() || file == L"." || file == L".." || file.find_first_of(L"/\\") != std::wstring::npos)
            problems.push_back(toNarrow(name) + ": its USER_ID \"" + toNarrow(file) + "\" is no plain file name");
    }
    return problems;
}

// [SECTION] The screens' texture lists and animation files

// The texture lists and animation files a GUI file names, in the places the GUI system reads
// them from.
struct ListedFiles {
    std::vector<std::wstring> textureLists;
    std::vector<std::wstring> animationFiles;
};

ListedFiles listedFilesOf(const XMLNode& root)
{
    ListedFiles files;
    if (const XMLNode* lists = peekChild(root, L"TEXTURE_2DFILES"))
        for (const XMLNode* list : lists->children())
            if (list->getNameView() == L"TEXTURE_2D_FILE")
                files.textureLists.push_back(peekValue(*list, L"FILENAME"));
    for (const XMLNode* element : root.children()) {
        if (element->getNameView() == L"TEXTURES")
            files.textureLists.push_back(peekValue(*element, L"FILE"));
        if (element->getNameView() == L"ANIMATION")
            files.animationFiles.push_back(peekValue(*element, L"FILE"));
    }
    return files;
}

// Whether the animation has frames, each with its pictures.
bool isPictured(const Texture2DAnimation* animation)
{
    bool pictured = animation && animation->getFrameCount() > 0;
    for (unsigned frame = 0; pictured && frame < animation->getFrameCount(); ++frame)
        for (const AnimationFramePart& part : animation->getFrame(frame)->parts)
            pictured = pictured && part.texture;
    return pictured;
}

// Runs the loader; what it logs is a problem, "file: loading logged: ...".
void noteLogged(const std::wstring& file, const std::function<void()>& load, std::vector<std::string>& problems)
{
    std::string logged;
    {
        LogCapture log;
        load();
        logged = log.text;
    }
    if (!logged.empty())
        problems.push_back(toNarrow(file) + ": loading logged: " + logged);
}

// A texture list read by the game's texture reader into a manager of its own: it must load
// without a log line, every key must be taken and every texture it names must be there.
// Problems read "file:line: element: what".
std::vector<std::string> checkTextureList(XMLNode& root, const std::wstring& file)
{
    std::vector<std::string> problems;
    TextureManager textures;
    noteLogged(file, [&] { textures.loadTextures(root, TextureSizeLimits(0, 0xFFFFFFFFu, true, true)); }, problems);
    collectUnread(root, file, root.getName(), problems);
    for (const XMLNode* element : root.children())
        if (element->getNameView() == L"TEXTUR2D" && !textures.getTexture2D(peekValue(*element, L"NAME")))
            problems.push_back(problemAt(file, *element, L"the texture did not load"));
    return problems;
}

// An animation file read by the game's animation reader into the animation library, emptied
// first (its animations find their textures there): it must load without a log line, every key
// must be taken and every animation must have frames with their pictures. Problems read
// "file:line: element: what".
std::vector<std::string> checkAnimationFile(XMLNode& root, const std::wstring& file)
{
    std::vector<std::string> problems;
    TextureAnimationLibrary& library = *TextureAnimationLibrary::getInstance();
    library.reset();
    noteLogged(file, [&] { library.load(root, file); }, problems);
    collectUnread(root, file, root.getName(), problems);
    for (const XMLNode* element : root.children())
        if (element->getNameView() == L"ANIMATION_2D" && !isPictured(library.getAnimation(peekValue(*element, L"NAME"))))
            problems.push_back(problemAt(file, *element, L"the animation is missing or has a frame without a picture"));
    return problems;
}

// [SECTION] The screens' content

TEST_F(GuiDataTest, EveryTextTheScreensFillIsThereAndTakesItsArguments)
{
    ShippedGui gui;
    ASSERT_TRUE(loadShippedGui(gui));
    std::vector<std::string> problems;
    XMLNode root;
    ASSERT_TRUE(readCleanly(root, L"data\\achivement.acv", problems)) << problems.front();
    Solitaire::AchivementManager achievements;
    std::string logged;
    {
        LogCapture log;
        achievements.load(root, L"data\\achivement.acv");
        logged = log.text;
    }
    EXPECT_EQ(logged, "");
    collectUnread(root, L"data\\achivement.acv", root.getName(), problems);
    std::vector<GameText> texts(std::begin(GAME_TEXTS), std::end(GAME_TEXTS));
    // The tutorial box's show-tutorials box, when there is one, words its state with keys of its own.
    if (GUISystem::getInstance()->findWindow(L"T_HELP_CHECKBOX_1"))
        for (const wchar_t* key : {L"SHOWTUTS_AN", L"SHOWTUTS_AUS"})
            texts.push_back({key, TextSource::KEY, L""});
    collectAchievementNeeds(achievements, texts, problems);
    const std::vector<std::string> found = checkGameTexts(texts, s_data->texts);
    problems.insert(problems.end(), found.begin(), found.end());
    for (const wchar_t* style : GAME_TEXT_STYLES)
        if (!s_data->fonts.styles.count(style))
            problems.push_back(toNarrow(style) + ": no text style of data\\font.fnt");
    // No other window of these screens names a text with conversions.
    std::set<std::wstring> filled;
    for (const GameText& text : texts)
        filled.insert(text.name);
    for (const Solitaire::Achivement* achievement : achievements.getAchivements())
        filled.insert(achievement->getName());
    for (const wchar_t* file : FILLED_SCREEN_FILES) {
        const auto at = std::find(gui.files.begin(), gui.files.end(), file);
        if (at == gui.files.end())
            problems.push_back(toNarrow(file) + ": the menus file does not load it");
        else
            checkUnfilledTexts(*gui.roots[std::size_t(at - gui.files.begin())], file, L"", filled, s_data->texts,
                               problems);
    }
    EXPECT_EQ(problems, std::vector<std::string>{});
}

TEST_F(GuiDataTest, TheHelpTopicsReachEveryPagePictureAndTheWallpapersTheirTextures)
{
    ShippedGui gui;
    ASSERT_TRUE(loadShippedGui(gui));
    std::vector<std::wstring> pictures;
    for (const Texture2D* picture :
         D3DInterface::getInstance()->getTextureManager()->getTextures2DContaining(L"H_HELP_S"))
        pictures.push_back(picture->getName());
    EXPECT_EQ(checkHelpTopics(pictures), std::vector<std::string>{});
    EXPECT_EQ(checkWallpaperWindows(), std::vector<std::string>{});
}

// The texture lists and animation files the GUI files name (the help pages' pictures, the
// achievements' medals and trophy, the wallpapers, the theme, the map) read as the game reads
// them.
TEST_F(GuiDataTest, TheScreensTextureListsAndAnimationFilesLoadSilentlyWithEveryKeyTaken)
{
    std::vector<std::string> problems;
    XMLNode menus;
    ASSERT_TRUE(readCleanly(menus, MENUS_FILE, problems)) << problems.front();
    std::vector<std::wstring> guiFiles = {LOADING_SCREEN_FILE};
    for (const XMLNode* element : menus.children())
        if (element->getNameView() == L"GUI")
            guiFiles.push_back(peekValue(*element, L"FILE"));
    std::set<std::wstring> seen;
    for (const std::wstring& guiFile : guiFiles) {
        XMLNode guiRoot;
        if (!readCleanly(guiRoot, guiFile, problems))
            continue;
        const ListedFiles files = listedFilesOf(guiRoot);
        for (const std::wstring& file : files.textureLists) {
            XMLNode root;
            if (seen.insert(file).second && readCleanly(root, file, problems)) {
                const std::vector<std::string> found = checkTextureList(root, file);
                problems.insert(problems.end(), found.begin(), found.end());
            }
        }
        for (const std::wstring& file : files.animationFiles) {
            XMLNode root;
            if (seen.insert(file).second && readCleanly(root, file, problems)) {
                const std::vector<std::string> found = checkAnimationFile(root, file);
                problems.insert(problems.end(), found.begin(), found.end());
            }
        }
    }
    EXPECT_FALSE(seen.empty());
    EXPECT_EQ(problems, std::vector<std::string>{});
}

// The options screen offers a box per shipped card-set set ("O_CARDSETSET<n>", from 0), and
// none for a set that is not there.
TEST_F(GuiDataTest, TheOptionsOfferABoxForEachShippedCardSetSet)
{
    ShippedGui gui;
    ASSERT_TRUE(loadShippedGui(gui));
    XMLNode root;
    ASSERT_TRUE(readXML(root, L"data\\Styles.sty", 0));
    Solitaire::StyleManager styles;
    styles.load(root, L"data\\Styles.sty");
    const unsigned count = styles.getKartensetSetCount();
    ASSERT_GT(count, 0u);
    std::vector<std::wstring> names;
    for (unsigned set = 0; set <= count; ++set)
        names.push_back(L"O_CARDSETSET" + std::to_wstring(set));
    std::vector<GameWindow> boxes;
    for (unsigned set = 0; set < count; ++set)
        boxes.push_back({names[set].c_str(), L"check box", L"O_OptionenFrame"});
    EXPECT_EQ(checkGameWindows(boxes), std::vector<std::string>{});
    EXPECT_EQ(GUISystem::getInstance()->findWindow(names[count]), nullptr)
        << toNarrow(names[count]) << " offers a card-set set that is not shipped";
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
        {"goals from a template count",
         TEMPLATE + L"<WINDOW NAME=\"T\" VORLAGE_PRE=\"Tpl ALL\"><WINDOW_PARAMS><GUIRECT><POS_TL X_REL=\"0\"/>"
                    L"<SIZE X_REL=\"1\" Y_REL=\"1\"/></GUIRECT></WINDOW_PARAMS></WINDOW>",
         ""},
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
        {"a menu window that its goal AN leaves without a size",
         TEMPLATE + L"<WINDOW NAME=\"T\" VORLAGE_PRE=\"Tpl ALL\"/>",
         "GUI/WINDOW \"T\": shown by its goal \"AN\", the window is hidden or has no size"},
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
        // 5. Widget blocks of a TYPE the factory does not build.
        {"a widget block of an unknown TYPE",
         goodWindow(L"", L"", L"", childWindow(L"", L"TYPE=\"DIAL\"", L"<DIAL_PARAMS TURNS=\"2\"/>")),
         "\"C\"/DIAL_PARAMS: no loader reads this element"},
        // 6. What a widget takes from its template.
        {"a button whose template gives its caption no font",
         goodWindow(L"", L"", L"", childWindow(L"", L"TYPE=\"BUTTON\"",
                                                 L"<BUTTON_PARAMS><LABEL_PARAMS TEXT_ID=\"HM_EXIT\"/></BUTTON_PARAMS>")),
         "\"C\": the button's caption has no font"},
        {"a check box without its box pictures",
         goodWindow(L"", L"", L"", childWindow(L"", L"TYPE=\"CHECKBOX\"",
                                                 L"<CHECKBOX_PARAMS><LABEL_PARAMS FONT_NAME=\"MenuText\"/>"
                                                 L"</CHECKBOX_PARAMS>")),
         "\"C\": the check box's box has no picture"},
        {"a frame whose template gives no pieces",
         goodWindow(L"", L"", L"", childWindow(L"", L"TYPE=\"FRAME\"")),
         "\"C\": a piece of the frame has no picture"},
        {"a start goal with the switches off",
         goodWindow(L"", L"", L"<ANIMATION_GOAL NAME=\"DEFAULT\" INTERPOLATE_GUIRECTS=\"0\" "
                              L"INTERPOLATE_DRAWOPTIONS=\"0\"><DRAWOPTIONS EBENE=\"1\"/></ANIMATION_GOAL>"),
         "ANIMATION_GOAL \"DEFAULT\": the start goal has no GUIRECT"},
    };
    for (const BrokenText& broken : cases) {
        SCOPED_TRACE(broken.what);
        GUISystem::getInstance()->reset();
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

// Finds `expected` in one of the problems, or, when it is empty, expects none.
void expectProblem(const std::vector<std::string>& problems, const std::string& expected)
{
    if (expected.empty()) {
        EXPECT_EQ(problems, std::vector<std::string>{});
        return;
    }
    const bool found = std::any_of(problems.begin(), problems.end(), [&](const std::string& problem) {
        return problem.find(expected) != std::string::npos;
    });
    EXPECT_TRUE(found) << "expected \"" << expected << "\" among:\n" << ::testing::PrintToString(problems);
}

// One story part broken in one way each; the story check names it.
TEST_F(GuiDataTest, EachStoryCheckReportsItsFault)
{
    const std::wstring element = L"<PART_PART NAME=\"E\" MUSIK=\"M\"><POSITION L=\"0\"/><COLOR COLOR=\"FFFFFFFF\"/></PART_PART>";
    const struct {
        const char* what;
        std::wstring part;
        std::string expected;
    } cases[] = {
        {"a part that names what exists", L"<SWITCH><SWITCH_PARM PART_PART_NAME=\"E\" USE_DRAW_RECT=\"0\" USE_COLOR=\"0\"/></SWITCH>", ""},
        {"no switch", L"", "has no switch"},
        {"an element no switch can find", L"<SWITCH><SWITCH_PARM PART_PART_NAME=\"F\"/></SWITCH>", "\"F\", which is no element"},
        {"a colour past the list", L"<SWITCH><SWITCH_PARM PART_PART_NAME=\"E\" USE_COLOR=\"1\"/></SWITCH>", "colour 1, past its list"},
        {"a position past the list", L"<SWITCH><SWITCH_PARM PART_PART_NAME=\"E\" USE_DRAW_RECT=\"2\"/></SWITCH>", "position 2, past its list"},
        {"an unknown menu", L"<SWITCH/><START_END_PARAM ON_END_MENU=\"NOWHERE\"/>", "the menu \"NOWHERE\" does not exist"},
        {"an unknown sound", L"<SWITCH PLAY_SOUND=\"BANG\"/>", "the sound \"BANG\" does not exist"},
    };
    const StoryNames names{{L"MAP"}, {L"M"}, {L"KLICK"}, {}, {L"default"}};
    for (const auto& broken : cases) {
        SCOPED_TRACE(broken.what);
        XMLNode root;
        ASSERT_TRUE(readXML(root, L"<STORY><STORY_PART NAME=\"P\">" + element + broken.part + L"</STORY_PART></STORY>", 1));
        Solitaire::StoryManager story;
        {
            LogCapture quiet;
            story.load(root, L"broken.str");
        }
        expectProblem(checkStoryParts(story, names), broken.expected);
    }
    XMLNode skipping;
    ASSERT_TRUE(readXML(skipping, L"<STORY><STORY_PART NAME=\"P\" SKIP_PART=\"GONE\">" + element + L"<SWITCH/></STORY_PART></STORY>", 1));
    Solitaire::StoryManager story;
    {
        LogCapture quiet;
        story.load(skipping, L"broken.str");
    }
    expectProblem(checkStoryParts(story, names), "SKIP_PART \"GONE\" names no element");
}

TEST_F(GuiDataTest, EachTextAndFontCheckReportsItsFault)
{
    FontNames fonts = s_data->fonts;
    fonts.heights[L"Tiny"] = 10;
    const BrokenText cases[] = {
        {"texts, a font and styles that exist",
         L"<LABEL_PARAMS TEXT_ID=\"HM_OPTIONS\" FONT_NAME=\"Button\" FONT_STYLENAME=\"ButtonNormal\"/>", ""},
        {"a text key without texts", L"<LABEL_PARAMS TEXT_ID=\"NO_SUCH_TEXT\"/>",
         "TEXT_ID \"NO_SUCH_TEXT\" has no ENGLISH text"},
        {"an unknown font", L"<LABEL_PARAMS FONT_NAME=\"Comic\"/>", "FONT_NAME names no font \"Comic\""},
        {"a font too small to read", L"<LABEL_PARAMS FONT_NAME=\"Tiny\"/>", "the font \"Tiny\" is only 10 pixels high"},
        {"an unknown marked style", L"<LABEL_PARAMS FONT_STYLENAME_MARK=\"Glow\"/>",
         "FONT_STYLENAME_MARK names no text style \"Glow\""},
    };
    for (const BrokenText& broken : cases) {
        SCOPED_TRACE(broken.what);
        XMLNode root;
        ASSERT_TRUE(readXML(root, L"<GUI><WINDOW NAME=\"L\" TYPE=\"LABEL\">" + broken.text + L"</WINDOW></GUI>", 1));
        expectProblem(checkTextsAndFonts(root, L"broken.gui", s_data->texts, fonts), broken.expected);
    }
}

// A GUI with the menu window "W" (goals "AN" and "AUS"), its child "C" (no goals), a label
// "Lbl" whose text begins with O in both languages, a button "Btn" whose caption begins with
// Q or B, and a label "Lbl2" whose text begins with O again. (Names such as "L" would be key
// names, which combinations take first.)
const std::wstring MENU_GUI = goodWindow(
    L"", L"", L"",
    L"<WINDOW NAME=\"C\"/><WINDOW NAME=\"Lbl\" TYPE=\"LABEL\"><LABEL_PARAMS TEXT_ID=\"HM_OPTIONS\"/></WINDOW>"
    L"<WINDOW NAME=\"Lbl2\" TYPE=\"LABEL\"><LABEL_PARAMS TEXT_ID=\"O_TITLE\"/></WINDOW>"
    L"<WINDOW NAME=\"Btn\" TYPE=\"BUTTON\"><BUTTON_PARAMS><LABEL_PARAMS TEXT_ID=\"HM_EXIT\" FONT_NAME=\"Button\"/>"
    L"</BUTTON_PARAMS></WINDOW>");

// A menus file whose title menu links "W" and holds the links; `menus` adds further menus
// and shared links.
std::wstring menusFile(const std::wstring& links, const std::wstring& menus = L"",
                       const std::wstring& attributes = L"ACTIVE_MENU=\"STARTMENU\"")
{
    return L"<MENUS><GUIMENUS " + attributes +
           L"><GUIMENU NAME=\"STARTMENU\" MENU_ID=\"1\"><LINKED_GUI_WINDOWS> \"|W|\" </LINKED_GUI_WINDOWS>" + links +
           L"</GUIMENU>" + menus + L"</GUIMENUS></MENUS>";
}

// A link named `name` triggered by the key combinations, each a list of bare names.
std::wstring keyLink(const std::wstring& name, const std::vector<std::wstring>& combos)
{
    std::wstring text = L"<GUIMENULINK NAME=\"" + name + L"\"><TRIGGER_KEYS>";
    for (const std::wstring& combo : combos)
        text += L"<TRIGGER_KEYCOMBO>" + combo + L"</TRIGGER_KEYCOMBO>";
    return text + L"</TRIGGER_KEYS></GUIMENULINK>";
}

struct BrokenMenus {
    const char* what;
    std::wstring text;    // the menus file
    const char* expected; // a part of one reported problem; empty: the file is clean
};

TEST_F(GuiDataTest, EachMenusCheckReportsItsFault)
{
    const std::wstring keys = keyLink(L"a", {L"\"|Lbl|\""}) + keyLink(L"b", {L"\"|Btn_LABEL|\"", L"\"|ENTER|\""});
    const BrokenMenus cases[] = {
        {"captions of different letters and a key", menusFile(keys), ""},
        {"a usable key twice", menusFile(keys + keyLink(L"c", {L"\"|ENTER|\""})),
         "the same keys trigger the links \"b\" and \"c\" in ENGLISH"},
        {"two captions of one letter", menusFile(keys + keyLink(L"c", {L"\"|Lbl2|\""})),
         "the same keys trigger the links \"a\" and \"c\" in DEUTSCH"},
        {"one key in another menu",
         menusFile(keys,
                   L"<GUIMENU NAME=\"HAUPTMENU\" MENU_ID=\"2\">" + keyLink(L"c", {L"\"|ENTER|\""}) + L"</GUIMENU>"),
         ""},
        {"a name that is no key", menusFile(keyLink(L"a", {L"\"|ENTRE|\""})),
         "neither a key nor a caption with a text: \"ENTRE\""},
        {"another first menu", menusFile(L"", L"", L"ACTIVE_MENU=\"HAUPTMENU\""),
         "ACTIVE_MENU must be the menu \"STARTMENU\""},
        {"menus sharing an id", menusFile(L"", L"<GUIMENU NAME=\"HAUPTMENU\" MENU_ID=\"1\"/>"),
         "MENU_ID is the same as the menu \"HAUPTMENU\"'s"},
        {"a menu of two bits", menusFile(L"", L"<GUIMENU NAME=\"HAUPTMENU\" MENU_ID=\"6\"/>"),
         "MENU_ID must be one bit of its own"},
        {"an unknown linked window",
         menusFile(
             L"",
             L"<GUIMENU NAME=\"HAUPTMENU\" MENU_ID=\"2\"><LINKED_GUI_WINDOWS> \"|X|\" </LINKED_GUI_WINDOWS></GUIMENU>"),
         "LINKED_GUI_WINDOWS names no window \"X\""},
        {"a linked window without goals",
         menusFile(
             L"",
             L"<GUIMENU NAME=\"HAUPTMENU\" MENU_ID=\"2\"><LINKED_GUI_WINDOWS> \"|C|\" </LINKED_GUI_WINDOWS></GUIMENU>"),
         "the linked window \"C\" has no goal \"AN\""},
        {"an unknown shared link", menusFile(L"<GUIMENULINKS> \"|BACK|\" </GUIMENULINKS>"),
         "GUIMENULINKS names no shared link \"BACK\""},
        {"an unknown menu to open",
         menusFile(L"<GUIMENULINK><ACTIVATE_MENUS> \"|MAIN|\" </ACTIVATE_MENUS></GUIMENULINK>"),
         "ACTIVATE_MENUS names no menu \"MAIN\""},
        {"a click on an unknown window",
         menusFile(L"<GUIMENULINK TYPE=\"CREATE_CLICK\"><CREATE_LCLICK> \"|X|\" </CREATE_LCLICK></GUIMENULINK>"),
         "CREATE_LCLICK names no window \"X\""},
        {"an unknown user id",
         menusFile(L"<GUIMENULINK><TRIGGER_WINDOW_LCLICK> \"|X|\" </TRIGGER_WINDOW_LCLICK></GUIMENULINK>"),
         "TRIGGER_WINDOW_LCLICK names no window's USER_ID \"X\""},
        {"an unknown kind", menusFile(L"<GUIMENULINK TYPE=\"UNDOO\"/>"), "TYPE names no link kind \"UNDOO\""},
        {"a fault in a shared link",
         menusFile(L"", L"<GUIMENULINK NAME=\"S\" TYPE=\"UNDO\"><SKIP_MENUES> \"|X|\" </SKIP_MENUES></GUIMENULINK>"),
         "SKIP_MENUES names no menu \"X\""},
    };
    XMLNode gui;
    ASSERT_TRUE(readXML(gui, L"<GUI>" + MENU_GUI + L"</GUI>", 1));
    ASSERT_EQ(loadAndCheck(gui, L"menu.gui"), std::vector<std::string>{});
    for (const BrokenMenus& broken : cases) {
        SCOPED_TRACE(broken.what);
        XMLNode menus;
        ASSERT_TRUE(readXML(menus, broken.text, 1));
        expectProblem(MenusFileCheck(L"broken.mnu", s_data->layouts, s_data->texts).run(menus),
                      broken.expected);
    }
}

TEST_F(GuiDataTest, TheMenuSwitchCheckReportsWindowsLeftAtTheWrongGoal)
{
    std::wstring second = goodWindow();
    second.replace(second.find(L"NAME=\"W\""), 8, L"NAME=\"V\"");
    const std::wstring linksV = L"<LINKED_GUI_WINDOWS> \"|V|\" </LINKED_GUI_WINDOWS>";
    const BrokenMenus cases[] = {
        {"each menu with its own window", menusFile(L"", L"<GUIMENU NAME=\"HAUPTMENU\" MENU_ID=\"2\">" + linksV + L"</GUIMENU>"),
         ""},
        {"a menu that leaves the other one open",
         menusFile(L"", L"<GUIMENU NAME=\"HAUPTMENU\" MENU_ID=\"2\">" + linksV +
                            L"<IGNORE_STATE ID_MASK=\"1\"/></GUIMENU>"),
         "after opening \"HAUPTMENU\": the window \"W\" of \"STARTMENU\" is not at \"AUS\""},
        {"a window in two menus",
         menusFile(L"", L"<GUIMENU NAME=\"HAUPTMENU\" MENU_ID=\"2\"><LINKED_GUI_WINDOWS> \"|V|\" \"|W|\" "
                        L"</LINKED_GUI_WINDOWS></GUIMENU>"),
         "after opening \"HAUPTMENU\": its window \"W\" is not at \"AN\""},
    };
    XMLNode gui;
    ASSERT_TRUE(readXML(gui, L"<GUI>" + goodWindow() + second + L"</GUI>", 1));
    ASSERT_EQ(loadAndCheck(gui, L"menu.gui"), std::vector<std::string>{});
    for (const BrokenMenus& broken : cases) {
        SCOPED_TRACE(broken.what);
        GUIMenuManagerN::getInstance().reset();
        XMLNode menus;
        ASSERT_TRUE(readXML(menus, broken.text, 1));
        GUIMenuManagerN::getInstance().load(menus, L"broken.mnu");
        expectProblem(checkEachMenuHidesTheOthers(L"broken.mnu"), broken.expected);
    }
}

TEST_F(GuiDataTest, EachSliderCheckReportsItsFault)
{
    const BrokenText cases[] = {
        {"a slider whose granularity divides its numbers",
         L"VALUE_RANGE=\"0 100\" VALUE=\"50\" VALUE_CHANGE=\"5\" GRANULARITAET=\"5\"", ""},
        {"a slider that does not snap", L"VALUE_RANGE=\"0 1\" VALUE=\"0.3\" VALUE_CHANGE=\"0.25\"", ""},
        {"a maximum between two steps", L"VALUE_RANGE=\"0 10\" VALUE=\"4\" VALUE_CHANGE=\"4\" GRANULARITAET=\"4\"",
         "the maximum 10 is no multiple of the granularity 4"},
        {"a value between two steps", L"VALUE_RANGE=\"0 10\" VALUE=\"3\" VALUE_CHANGE=\"2\" GRANULARITAET=\"2\"",
         "the value 3 is no multiple of the granularity 2"},
        {"a step between two steps", L"VALUE_RANGE=\"0 10\" VALUE=\"4\" VALUE_CHANGE=\"3\" GRANULARITAET=\"2\"",
         "the step 3 is no multiple of the granularity 2"},
        {"an empty range", L"VALUE_RANGE=\"5 5\"", "the range 5 to 5 is empty"},
        {"a step that stands still", L"VALUE_CHANGE=\"0\"", "the step 0 does not move the knob"},
    };
    for (const BrokenText& broken : cases) {
        SCOPED_TRACE(broken.what);
        XMLNode root;
        ASSERT_TRUE(readXML(root, L"<GUI><WINDOW TYPE=\"SLIDER\" NAME=\"S\"><SLIDER_PARAMS " + broken.text +
                                      L"/></WINDOW></GUI>", 1));
        expectProblem(checkSliders(root, L"broken.gui"), broken.expected);
    }
}

TEST_F(GuiDataTest, TheGameWindowCheckReportsMissingWrongAndMisplacedWindows)
{
    XMLNode gui;
    ASSERT_TRUE(readXML(gui, L"<GUI>" + MENU_GUI +
                                 L"<WINDOW TYPE=\"SLIDER\" NAME=\"S\"/><WINDOW NAME=\"U\" USER_ID=\"X\"/></GUI>", 1));
    GUISystem::getInstance()->load(gui, L"game.gui");
    const struct {
        const char* what;
        GameWindow window;
        const char* expected;
    } cases[] = {
        {"a label inside its window", {L"Lbl", L"label", L"W"}, ""},
        {"a missing window", {L"Nobody", L"label"}, "Nobody: no such window"},
        {"a window of another kind", {L"C", L"scroll panel"}, "C: not a scroll panel"},
        {"a slider without a label", {L"S", L"slider"}, "S: not a slider with a label"},
        {"a window outside its window", {L"Lbl", L"label", L"Btn"}, "Lbl: not inside \"Btn\""},
        {"a USER_ID of another name", {L"U", L"window"}, "U: its USER_ID is \"X\""},
        {"a goal the game gives missing", {L"W", L"window", L"", {L"AN", L"FG"}}, "W: no goal \"FG\""},
        {"a label where the game wants a check box", {L"Lbl", L"check box"}, "Lbl: not a check box"},
        {"a window where the game wants a tooltip window", {L"C", L"tooltip"}, "C: not a tooltip"},
        {"a tooltip the game asks for missing", {L"Btn", L"button", L"", {}, L"DEF"}, "Btn: no tooltip \"DEF\""},
    };
    for (const auto& broken : cases) {
        SCOPED_TRACE(broken.what);
        expectProblem(checkGameWindows({broken.window}), broken.expected);
    }
}

// A tutorial file with the given page templates and strip pages; the clean page uses the
// shipped tutorial box and points at the main menu's options button.
std::wstring tutorialFile(const std::wstring& templates, const std::wstring& pages)
{
    return L"<TUTORIAL><VORLAGEN><PTS_VORLAGE NAME=\"Pt\" RELATIV=\"0.5 0.5\"/>" + templates +
           L"</VORLAGEN><STRIP NAME=\"HAUPTMENU\">" + pages + L"</STRIP></TUTORIAL>";
}

TEST_F(GuiDataTest, EachTutorialCheckReportsItsFault)
{
    const std::wstring page = L"GUIWINDOW=\"TUT_Box\" TEXT_LABEL=\"TUT_BoxText\" PFEIL=\"TUT_Arrow\" PFEIL_SIZE=\"0.01\"";
    const std::wstring points = L"<TUT_POINTS><START VORLAGE=\"Pt\" GUIWINDOW=\"TUT_Box\"/><GOAL "
                                L"GUIWINDOW=\"HM_Options\"/></TUT_POINTS>";
    const BrokenText cases[] = {
        {"a clean page", tutorialFile(L"", L"<PAGE " + page + L" ANIMGOAL=\"BOX_LEFT\">" + points + L"</PAGE>"), ""},
        {"a page taking its keys from its template",
         tutorialFile(L"<PAGE_VORLAGE NAME=\"P\" " + page + L"/>", L"<PAGE VORLAGE=\"P\"/>"), ""},
        {"an unknown page template", tutorialFile(L"", L"<PAGE VORLAGE=\"Q\" " + page + L"/>"),
         "VORLAGE names no PAGE_VORLAGE \"Q\""},
        {"an unknown point template",
         tutorialFile(L"", L"<PAGE " + page + L"><TUT_POINTS><GOAL VORLAGE=\"Pq\"/></TUT_POINTS></PAGE>"),
         "VORLAGE names no PTS_VORLAGE \"Pq\""},
        {"an unknown page window", tutorialFile(L"", L"<PAGE GUIWINDOW=\"Nobody\" PFEIL_SIZE=\"0.01\"/>"),
         "GUIWINDOW names no window \"Nobody\""},
        {"an unknown point window",
         tutorialFile(L"", L"<PAGE " + page + L"><TUT_POINTS><GOAL GUIWINDOW=\"Nobody\"/></TUT_POINTS></PAGE>"),
         "GUIWINDOW names no window \"Nobody\""},
        {"a placement the box has no goal for",
         tutorialFile(L"", L"<PAGE " + page + L"><ANIMGOALS><ANIMGOAL GOALNAME=\"BOX_MIDDLE\"/></ANIMGOALS></PAGE>"),
         "the page window \"TUT_Box\" has no goal \"BOX_MIDDLE\""},
        {"a page window without AUS", tutorialFile(L"", L"<PAGE GUIWINDOW=\"HM_Options\" PFEIL_SIZE=\"0.01\"/>"),
         "the page window \"HM_Options\" has no goal \"AUS\""},
        {"a text label that is a frame",
         tutorialFile(L"", L"<PAGE GUIWINDOW=\"TUT_Box\" TEXT_LABEL=\"HM_Frame\" PFEIL_SIZE=\"0.01\"/>"),
         "TEXT_LABEL names no label or button \"HM_Frame\""},
        {"an unknown arrow picture", tutorialFile(L"", L"<PAGE GUIWINDOW=\"TUT_Box\" PFEIL=\"Nope\" PFEIL_SIZE=\"0.01\"/>"),
         "PFEIL names no texture or animation \"Nope\""},
        {"an unknown veil", tutorialFile(L"", L"<PAGE " + page + L" DARKEN_TEX=\"Fog\"/>"),
         "DARKEN_TEX names no texture \"Fog\""},
        {"an arrow size left to its default", tutorialFile(L"", L"<PAGE GUIWINDOW=\"TUT_Box\"/>"),
         "PFEIL_SIZE is not set"},
        {"an unknown strip window", L"<TUTORIAL><STRIP> \"|Nobody|\" </STRIP></TUTORIAL>",
         "the strip names no window \"Nobody\""},
    };
    ShippedGui gui;
    ASSERT_TRUE(loadShippedGui(gui));
    for (const BrokenText& broken : cases) {
        SCOPED_TRACE(broken.what);
        XMLNode root;
        ASSERT_TRUE(readXML(root, broken.text, 1));
        expectProblem(TutorialFileCheck(L"broken.tut").run(root), broken.expected);
    }
}

TEST_F(GuiDataTest, EachCatalogueCheckReportsItsFault)
{
    const std::wstring variant = L"<VARIANTE NAME=\"KLONDIKE_DRAW_ONE\" FILE=\"data\\Level\\KlondikeDrawOne.sol\" "
                                 L"PREVIEW_FILE=\"\"";
    auto catalogue = [](const std::wstring& categorieKeys, const std::wstring& games) {
        return L"<CATALOGUE>\n<KATEGORIE NAME=\"KLASSIKER\" " + categorieKeys + L">\n" + games +
               L"</KATEGORIE>\n</CATALOGUE>";
    };
    auto game = [](const std::wstring& keys, const std::wstring& variants) {
        return L"<GAME NAME=\"KLONDIKE\" " + keys + L">\n" + variants + L"</GAME>\n";
    };
    const BrokenText cases[] = {
        {"a clean catalogue", catalogue(L"", game(L"", variant + L"/>\n")), ""},
        {"a misspelt key", catalogue(L"SHOW_IN_AUSWAL=\"1\"", game(L"", variant + L"/>\n")),
         "Level.dat:2: KATEGORIE \"KLASSIKER\": no loader reads the key SHOW_IN_AUSWAL"},
        {"an element in the wrong place", catalogue(L"", variant + L"/>\n"),
         "Level.dat:3: VARIANTE \"KLONDIKE_DRAW_ONE\": no loader reads this element"},
        {"a variant file that is not there",
         catalogue(L"", game(L"", L"<VARIANTE NAME=\"KLONDIKE_DRAW_ONE\" FILE=\"data\\Level\\Klondyke.sol\" "
                                  L"PREVIEW_FILE=\"\"/>\n")),
         "FILE names no variant file \"data\\Level\\Klondyke.sol\" in the archive"},
        {"a variant without a file", catalogue(L"", game(L"", L"<VARIANTE NAME=\"KLONDIKE_DRAW_ONE\"/>\n")),
         "no FILE: the variant cannot be played"},
        {"a preview texture that is not loaded", catalogue(L"", game(L"PREVIEW=\"NoPicture\"", variant + L"/>\n")),
         "GAME \"KLONDIKE\": PREVIEW names no texture \"NoPicture\" of the loaded lists"},
        {"a preview picture that is not there", catalogue(L"", game(L"PREVIEW_FILE=\"data\\Level\\No.png\"", variant + L"/>\n")),
         "PREVIEW_FILE names no picture \"data\\Level\\No.png\" in the archive"},
        {"a caption without texts", catalogue(L"", game(L"TEXT_ID=\"GAME_NOWHERE\"", variant + L"/>\n")),
         "GAME \"KLONDIKE\": the text \"GAME_NOWHERE\" has no DEUTSCH wording"},
        {"a story level's game name without texts",
         catalogue(L"IS_STORY=\"1\"", game(L"", variant + L"/>\n")),
         "the text \"NAME_KLONDIKE_DRAW_ONE\" has no ENGLISH wording"},
        {"two variants of one name", catalogue(L"", game(L"", variant + L"/>\n" + variant + L"/>\n")),
         "Level.dat:5: VARIANTE \"KLONDIKE_DRAW_ONE\": another VARIANTE of the same parent is named"},
    };
    ShippedGui gui;
    ASSERT_TRUE(loadShippedGui(gui));
    for (const BrokenText& broken : cases) {
        SCOPED_TRACE(broken.what);
        XMLNode root;
        ASSERT_TRUE(readXML(root, broken.text, 1));
        expectProblem(CatalogueFileCheck(L"data\\Level\\Level.dat", s_data->texts).run(root), broken.expected);
    }
}


// The texts of the content checks' table, in both languages unless the key says otherwise.
const std::wstring CONTENT_TEXTS =
    L"<TEXTE DEF_LANGUAGE=\"ENGLISH\">"
    L"<TEXT NAME=\"NUM\" LANG=\"ENGLISH\"> \"|%d points|\" </TEXT><TEXT NAME=\"NUM\" LANG=\"DEUTSCH\"> \"|%d Punkte|\" </TEXT>"
    L"<TEXT NAME=\"STR\" LANG=\"ENGLISH\"> \"|%ls|\" </TEXT><TEXT NAME=\"STR\" LANG=\"DEUTSCH\"> \"|%ls|\" </TEXT>"
    L"<TEXT NAME=\"PCT\" LANG=\"ENGLISH\"> \"|%.0f %%|\" </TEXT><TEXT NAME=\"PCT\" LANG=\"DEUTSCH\"> \"|%.0f %%|\" </TEXT>"
    L"<TEXT NAME=\"TT\" LANG=\"ENGLISH\"> \"|%.0f of %.0f|\" </TEXT><TEXT NAME=\"TT\" LANG=\"DEUTSCH\"> \"|%.0f von %.0f|\" </TEXT>"
    L"<TEXT NAME=\"PLAIN\" LANG=\"ENGLISH\"> \"|On|\" </TEXT><TEXT NAME=\"PLAIN\" LANG=\"DEUTSCH\"> \"|An|\" </TEXT>"
    L"<TEXT NAME=\"ONLY_EN\" LANG=\"ENGLISH\"> \"|Only English|\" </TEXT>"
    L"</TEXTE>";

// A window named `name` with the goals "AN" and "AUS", the given WINDOW_PARAMS content and
// child windows.
std::wstring namedWindow(const std::wstring& name, const std::wstring& params = L"", const std::wstring& children = L"")
{
    std::wstring window = goodWindow(L"", L"", params, children);
    window.replace(window.find(L"NAME=\"W\""), 8, L"NAME=\"" + name + L"\"");
    return window;
}

// A label, button or progress bar named `name`; `inner` is its widget block or its
// WINDOW_PARAMS content.
std::wstring widget(const std::wstring& type, const std::wstring& name, const std::wstring& inner)
{
    return L"<WINDOW TYPE=\"" + type + L"\" NAME=\"" + name + L"\">" + inner + L"</WINDOW>";
}

// The help screen with topic 0 (button, text window), the credits button and `more`.
std::wstring helpScreen(const std::wstring& more = L"", bool credits = true)
{
    return widget(L"BUTTON", L"H_HELP_S0", L"") + namedWindow(L"H_HELP_FENSTER_S0") +
           (credits ? widget(L"BUTTON", L"H_HELP_CREDITS", L"") : L"") + more;
}

struct BrokenContent {
    const char* what;
    std::wstring gui;                                // the GUI file's content, loaded first
    std::function<std::vector<std::string>()> check; // runs the check on it
    const char* expected;                            // a part of one reported problem; empty: clean
};

// One screen, text, achievement, help page, wallpaper, texture list or animation file broken in
// one way each; the check of the screens' content names it.
TEST_F(GuiDataTest, EachScreenContentCheckReportsItsFault)
{
    XMLNode textRoot;
    ASSERT_TRUE(readXML(textRoot, CONTENT_TEXTS, 1));
    LanguageManager texts;
    texts.load(textRoot, L"broken.lng");
    const std::wstring textScreen =
        widget(L"LABEL", L"L_NUM", L"<LABEL_PARAMS TEXT_ID=\"NUM\"/>") + widget(L"LABEL", L"L_NONE", L"") +
        namedWindow(L"W_PLAIN") + widget(L"PROGRESSBAR", L"Cup", L"<WINDOW_PARAMS><TOOLTIP NAME=\"DEF\" TEXT_ID=\"TT\"/></WINDOW_PARAMS>") +
        L"<VORLAGEN>" + widget(L"BUTTON", L"TplLine", L"<BUTTON_PARAMS><LABEL_PARAMS TEXT_ID=\"STR\"/></BUTTON_PARAMS>") +
        L"</VORLAGEN>";
    auto gameTexts = [&texts](std::vector<GameText> expected) {
        return [&texts, expected] { return checkGameTexts(expected, texts); };
    };
    auto unfilled = [&texts, &textScreen](std::set<std::wstring> filled) {
        return [&texts, &textScreen, filled] {
            XMLNode root;
            std::vector<std::string> problems;
            if (readXML(root, L"<GUI>" + textScreen + L"</GUI>", 1))
                checkUnfilledTexts(root, L"broken.gui", L"", filled, texts, problems);
            return problems;
        };
    };
    // The page of one achievement "KARTEN_MOVED" with a medal window whose tooltip says "TT".
    const std::wstring medalTooltip = L"<TOOLTIP NAME=\"DEF\" TEXT_ID=\"TT\"/>";
    auto achievementPage = [&](const std::wstring& tooltip, const std::wstring& mask = L"<WINDOW NAME=\"PARTIKEL_MASK\"/>") {
        return namedWindow(L"KARTEN_MOVED", tooltip, mask) +
               widget(L"LABEL", L"TEXT_KARTEN_MOVED", L"<LABEL_PARAMS TEXT_ID=\"PCT\"/>");
    };
    auto achievements = [&texts](const std::wstring& file) {
        return [&texts, file] {
            {
                // The medal pictures of the shipped achievements.
                LogCapture quiet;
                TextureAnimationLibrary::getInstance()->loadFile(L"data\\Achievements\\achievements.ani");
            }
            XMLNode root;
            std::vector<std::string> problems;
            if (!readXML(root, L"<ACHIVEMENTS>" + file + L"</ACHIVEMENTS>", 1))
                return std::vector<std::string>{"the achievements do not parse"};
            Solitaire::AchivementManager manager;
            manager.load(root, L"broken.acv");
            std::vector<GameText> needs;
            collectAchievementNeeds(manager, needs, problems);
            const std::vector<std::string> found = checkGameTexts(needs, texts);
            problems.insert(problems.end(), found.begin(), found.end());
            return problems;
        };
    };
    const std::wstring plainAchievement = L"<ACHIVEMENT NAME=\"KARTEN_MOVED\" GOALS=\"1 2 3\" ADD_PRE=\"0\" ADD_POST=\"0\"";
    auto help = [](std::vector<std::wstring> pictures) { return [pictures] { return checkHelpTopics(pictures); }; };
    const std::wstring wallpapers = L"<TEXTURE_2DFILES><TEXTURE_2D_FILE FILENAME=\"data\\Extras\\wallpapers.tex\"/>"
                                    L"</TEXTURE_2DFILES>";
    auto list = [](const std::wstring& text, bool animations) {
        return [text, animations] {
            XMLNode root;
            if (!readXML(root, text, 1))
                return std::vector<std::string>{"the list does not parse"};
            return animations ? checkAnimationFile(root, L"broken.ani") : checkTextureList(root, L"broken.tex");
        };
    };
    auto textureList = [](const std::wstring& texture) {
        return L"<TEXTURES><TEXTUR2D NAME=\"T\"" + texture + L"</TEXTUR2D></TEXTURES>";
    };
    auto animationFile = [](const std::wstring& animation) {
        return L"<ANIMATIONS><TEXTURES><TEXTUR2D NAME=\"S\"><FILE FILENAME=\"data\\menu\\arrows.png\"/></TEXTUR2D>"
               L"</TEXTURES><ANIMATION_2D NAME=\"A\" " + animation + L"</ANIMATION_2D></ANIMATIONS>";
    };
    const std::wstring frames = L"<FRAME_PARAMS ANZ_FRAMES=\"1\" SPALTEN=\"1\" RECT_START=\"0 0 48 48\"/></FRAMES>";
    const BrokenContent cases[] = {
        // 1. The texts the game fills.
        {"texts found every way, taking their arguments", textScreen,
         gameTexts({{L"L_NUM", TextSource::LABEL, L"i"}, {L"NUM", TextSource::KEY, L"if"},
                    {L"TplLine", TextSource::TEMPLATE_LABEL, L"s"}, {L"Cup", TextSource::TOOLTIP, L"ff"},
                    {L"PLAIN", TextSource::KEY, L""}}),
         ""},
        {"a text in one language", textScreen, gameTexts({{L"ONLY_EN", TextSource::KEY, L""}}), "ONLY_EN: no DEUTSCH text"},
        {"a string where the game gives a number", textScreen, gameTexts({{L"TplLine", TextSource::TEMPLATE_LABEL, L"i"}}),
         "TplLine (text \"STR\"): the ENGLISH text asks for a string as argument 1, the game gives a whole number"},
        {"more conversions than arguments", textScreen, gameTexts({{L"Cup", TextSource::TOOLTIP, L"f"}}),
         "Cup (text \"TT\"): the ENGLISH text has 2 conversions, the game gives 1 arguments"},
        {"a conversion in a text shown as it stands", textScreen, gameTexts({{L"NUM", TextSource::KEY, L""}}),
         "NUM: the DEUTSCH text has 1 conversions, the game gives 0 arguments"},
        {"a label that is not there", textScreen, gameTexts({{L"L_GONE", TextSource::LABEL, L"i"}}), "L_GONE: no such window"},
        {"a window that is no label", textScreen, gameTexts({{L"W_PLAIN", TextSource::LABEL, L"i"}}),
         "W_PLAIN: neither a label nor a button with a caption"},
        {"a label without a text key", textScreen, gameTexts({{L"L_NONE", TextSource::LABEL, L"i"}}),
         "L_NONE: names no text key"},
        {"a template that is not there", textScreen, gameTexts({{L"TplGone", TextSource::TEMPLATE_LABEL, L"s"}}),
         "TplGone: no such template"},
        {"a line template that is a label",
         L"<VORLAGEN>" + widget(L"LABEL", L"TplLabel", L"<LABEL_PARAMS TEXT_ID=\"STR\"/>") + L"</VORLAGEN>",
         gameTexts({{L"TplLabel", TextSource::TEMPLATE_LABEL, L"s"}}), "TplLabel: not a button template"},
        {"a window without the tooltip", textScreen, gameTexts({{L"L_NUM", TextSource::TOOLTIP, L"f"}}),
         "L_NUM: the window has no tooltip"},
        {"every text with conversions filled", textScreen, unfilled({L"L_NUM", L"Cup", L"TplLine"}), ""},
        {"a label whose text has conversions the game does not fill", textScreen, unfilled({L"Cup", L"TplLine"}),
         "broken.gui:1: LABEL_PARAMS: the text \"NUM\" has conversions, but the game does not fill the window \"L_NUM\""},
        // 2. The achievements page.
        {"an achievement with its windows, pictures and texts", achievementPage(medalTooltip),
         achievements(plainAchievement + L"/>"), ""},
        {"an achievement without medal pictures", achievementPage(medalTooltip),
         achievements(L"<ACHIVEMENT NAME=\"NO_MEDALS\" GOALS=\"1 2 3\" ADD_PRE=\"0\" ADD_POST=\"0\"/>"),
         "NO_MEDALS: no medal picture (animation \"NIX_NO_MEDALS\")"},
        {"a medal window without a tooltip", achievementPage(L""), achievements(plainAchievement + L"/>"),
         "KARTEN_MOVED: the medal window has no tooltip"},
        {"a medal window without its particle mask", achievementPage(medalTooltip, L""),
         achievements(plainAchievement + L"/>"), "KARTEN_MOVED: the medal window has no particle mask"},
        {"a medal's own text that is not there", achievementPage(medalTooltip),
         achievements(plainAchievement + L"><POST_TEXT_ID> \"|_NONE|\" \"|_B|\" \"|_S|\" \"|_G|\" </POST_TEXT_ID>"
                                         L"</ACHIVEMENT>"),
         "TT_B: no ENGLISH text"},
        {"the standard words that are not there", achievementPage(medalTooltip),
         achievements(L"<ACHIVEMENT NAME=\"KARTEN_MOVED\" GOALS=\"1 2 3\"/>"), "ACHIVEMENTS_PRE_GOLD: no ENGLISH text"},
        {"a progress label whose text takes no decimal number",
         namedWindow(L"KARTEN_MOVED", medalTooltip) + widget(L"LABEL", L"TEXT_KARTEN_MOVED", L"<LABEL_PARAMS TEXT_ID=\"NUM\"/>"),
         achievements(plainAchievement + L"/>"),
         "TEXT_KARTEN_MOVED (text \"NUM\"): the ENGLISH text asks for a whole number as argument 1"},
        // 3. The help topics.
        {"a topic of two pages and the credits", helpScreen(), help({L"H_HELP_S0_P0", L"H_HELP_S0_P1"}), ""},
        {"a topic without its first page", helpScreen(), help({L"H_HELP_S0_P1"}),
         "H_HELP_S0: the topic has no first page"},
        {"a gap between pages", helpScreen(), help({L"H_HELP_S0_P0", L"H_HELP_S0_P2"}),
         "H_HELP_S0_P2: the page before it is missing"},
        {"a page no topic shows", helpScreen(), help({L"H_HELP_S0_P0", L"H_HELP_S1_P0"}),
         "H_HELP_S1_P0: no topic button shows it"},
        {"a topic without its text window", helpScreen(widget(L"BUTTON", L"H_HELP_S1", L"")),
         help({L"H_HELP_S0_P0", L"H_HELP_S1_P0"}), "H_HELP_FENSTER_S1: no such window"},
        {"a topic past a gap", helpScreen(widget(L"BUTTON", L"H_HELP_S2", L"")), help({L"H_HELP_S0_P0"}),
         "H_HELP_S2: past the topics the help screen steps through"},
        {"a topic window that cannot hide",
         widget(L"BUTTON", L"H_HELP_S0", L"") + widget(L"BUTTON", L"H_HELP_CREDITS", L"") +
             L"<WINDOW NAME=\"H_HELP_FENSTER_S0\"><WINDOW_PARAMS><ANIMATION_GOAL NAME=\"AN\" INTERPOLATE_GUIRECTS=\"0\" "
             L"INTERPOLATE_DRAWOPTIONS=\"0\"/></WINDOW_PARAMS></WINDOW>",
         help({L"H_HELP_S0_P0"}), "H_HELP_FENSTER_S0: no goal \"AUS\""},
        {"no credits after the last page", helpScreen(L"", false), help({L"H_HELP_S0_P0"}),
         "H_HELP_CREDITS: no such button"},
        // 4. The wallpapers.
        {"a wallpaper with its texture and file", wallpapers + L"<WINDOW NAME=\"WALLPAPER_FELT\" USER_ID=\"Felt\"/>",
         checkWallpaperWindows, ""},
        {"a wallpaper without a texture",
         wallpapers + L"<WINDOW NAME=\"WALLPAPER_MOON\" USER_ID=\"Moon\"/>", checkWallpaperWindows,
         "WALLPAPER_MOON: no texture of its name to save"},
        {"a wallpaper whose file leaves the folder",
         wallpapers + L"<WINDOW NAME=\"WALLPAPER_FELT\" USER_ID=\"..\\Felt\"/>", checkWallpaperWindows,
         "WALLPAPER_FELT: its USER_ID \"..\\Felt\" is no plain file name"},
        // 5. Texture lists and animation files.
        {"a texture list that loads", L"", list(textureList(L"><FILE FILENAME=\"data\\menu\\arrows.png\"/>"), false), ""},
        {"a misspelt key of a texture",
         L"", list(textureList(L" AUTO_SUSPEND=\"1\"><FILE FILENAME=\"data\\menu\\arrows.png\"/>"), false),
         "no loader reads the key AUTO_SUSPEND of TEXTURES/TEXTUR2D \"T\""},
        {"a picture that is not there", L"", list(textureList(L"><FILE FILENAME=\"data\\menu\\nothing.png\"/>"), false),
         "TEXTUR2D \"T\": the texture did not load"},
        {"an animation file that loads", L"", list(animationFile(L"ANIMSPEED=\"8\"><FRAMES TEXTUR=\"S\">" + frames), true), ""},
        {"an animation on a texture that is not there", L"",
         list(animationFile(L"ANIMSPEED=\"8\"><FRAMES TEXTUR=\"Nope\">" + frames), true),
         "ANIMATION_2D \"A\": the animation is missing or has a frame without a picture"},
        {"a misspelt key of an animation", L"", list(animationFile(L"SPEED=\"8\"><FRAMES TEXTUR=\"S\">" + frames), true),
         "no loader reads the key SPEED of ANIMATIONS/ANIMATION_2D \"A\""},
    };
    for (const BrokenContent& broken : cases) {
        SCOPED_TRACE(broken.what);
        GUISystem::getInstance()->reset();
        XMLNode gui;
        ASSERT_TRUE(readXML(gui, L"<GUI>" + broken.gui + L"</GUI>", 1));
        {
            LogCapture quiet;
            GUISystem::getInstance()->load(gui, L"broken.gui");
        }
        expectProblem(broken.check(), broken.expected);
    }
}

} // namespace
