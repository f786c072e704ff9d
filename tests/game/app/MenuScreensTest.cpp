// The shipped menu screens drawn as the player sees them, on a real device (SDL's offscreen
// driver): the texts, the fonts and the menus file are loaded as the game loads them, each
// menu is opened and settled, drawn over the table's green and written into test-output/ as
// "menu_<MENU>[_<what>]_<width>x<height>_<language>.png"; no caption may outgrow its window. Some
// shots rest the mouse on a window, scroll a screen's panel to its end or show a page of the
// menus' tutorial (data\loctutorials.tut) over the screen. The table screen is drawn without a
// table, its displays filled as the game fills them (with long names and large numbers), the
// hint recharging; the pause menu and the quick-save question and answer are drawn over it.
// The screen size comes from QUINDLE_SCREEN ("1920x1080"; 1024 x 768 without it), so each size
// is one run.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/graphics/SpriteTestSupport.h"

#include "tests/engine/core/BuiltArchive.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/TastaturLayout.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/graphics/SpritePair.h"
#include "engine/gui/GUICheckbox.h"
#include "engine/gui/GUICheckboxButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIProgressBar.h"
#include "engine/gui/GUIScrollPanel.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUITooltip.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "engine/gui/tutorial/TutorialStrip.h"
#include "game/progress/SolTutorialManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

struct ScreenSize {
    unsigned width = 1024, height = 768;
};

ScreenSize screenSize()
{
    ScreenSize size;
    if (const char* text = std::getenv("QUINDLE_SCREEN"))
        std::sscanf(text, "%ux%u", &size.width, &size.height);
    return size;
}

Effect* g_effect = nullptr;

class ScreenEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const ScreenSize size = screenSize();
        g_effect = startSpriteDevice(size.width, size.height, size.width, size.height,
                                     {{size.width, size.height, 60, 22}});
        ASSERT_NE(g_effect, nullptr);
        ASSERT_TRUE(mountBuiltArchive());
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ScreenEnvironment);

bool writePng(const std::vector<DWORD>& pixels, unsigned width, unsigned height, const std::string& name)
{
    std::vector<std::uint8_t> bytes;
    if (!encodePngToMemory(reinterpret_cast<const std::uint8_t*>(pixels.data()), width, height, bytes))
        return false;
    const std::filesystem::path folder = std::filesystem::path(QUINDLE_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return out.good();
}

std::string narrow(const std::wstring& text)
{
    return toNarrow(text);
}

// Whether the window and all its ancestors are visible.
bool shown(const GUIWindow* window)
{
    for (; window; window = window->getParent())
        if (!window->getOptions().visible)
            return false;
    return true;
}

// The label's text becomes the language's text of `key` formatted with the arguments.
void fillLabel(const wchar_t* name, const std::wstring& key, const std::vector<FormatArg>& args)
{
    LanguageManager* texts = LanthornEngine::getInstance()->getLanguageManager();
    if (auto* label = dynamic_cast<GUILabel*>(GUISystem::getInstance()->findWindow(name)))
        label->setText(texts->format(key, args));
}

// Fills the table screen's displays as the game does, with the longest category and game names
// and large numbers, and shows the hint recharging.
void fillTableScreen()
{
    LanguageManager* texts = LanthornEngine::getInstance()->getLanguageManager();
    std::wstring name = texts->format(L"INGAME_LEVELNAME_FG", {texts->getString(L"CAT_SPINNEN").c_str(),
                                                               texts->getString(L"GAME_SCORPION").c_str()});
    for (wchar_t& c : name)
        c = wchar_t(std::towupper(wint_t(c)));
    if (auto* label = dynamic_cast<GUILabel*>(GUISystem::getInstance()->findWindow(L"I_LevelName")))
        label->setText(name);
    fillLabel(L"I_Points", L"I_POINTS", {L"12,345"});
    fillLabel(L"I_Time", L"I_TIME", {1234.0});
    fillLabel(L"I_Multiplier", L"I_MULTIPLIER", {12.5});
    fillLabel(L"I_Combo", L"I_COMBO", {12, 12});
    if (auto* hint = dynamic_cast<GUIProgressBar*>(GUISystem::getInstance()->findWindow(L"I_TIPP"))) {
        hint->setProgress(0.6f);
        hint->getOptions().enabled = false;
    }
}

TEST(MenuScreensTest, EachMenuDrawsWithEveryCaptionInsideItsWindow)
{
    const ScreenSize size = screenSize();
    D3DDevice* device = D3DInterface::getInstance()->getDevice();
    Sprite& sprite = *D3DInterface::getInstance()->getSpritePair()->getSprite();
    sprite.setEffect(g_effect);
    GUISystem::getInstance()->setGUISprite(&sprite);
    GUISystem::getInstance()->setUseQualityStencil(true);

    XMLNode layouts;
    ASSERT_TRUE(readXML(layouts, L"data\\tastaturlayout.lay", 0));
    TastaturLayoutManager::getInstance()->load(layouts);
    LanguageManager* texts = LanthornEngine::getInstance()->getLanguageManager();
    XMLNode textRoot, fontRoot, menusRoot;
    ASSERT_TRUE(readXML(textRoot, L"data\\texte.lng", 0));
    texts->load(textRoot, L"data\\texte.lng");
    FontManager::getInstance()->createFonts();
    ASSERT_TRUE(readXML(fontRoot, L"data\\font.fnt", 0));
    FontManager::getInstance()->load(fontRoot);
    ASSERT_TRUE(readXML(menusRoot, L"data\\GUI\\menus.mnu", 0));
    GUIMenuManagerN::getInstance().load(menusRoot, L"data\\GUI\\menus.mnu");
    TutorialManager* tutorials = TutorialManager::getInstance();
    ASSERT_TRUE(tutorials->loadFile(L"data\\tutorial.tut"));
    // The menus' strips are the game's own tutorials on those templates.
    ASSERT_TRUE(Solitaire::SolTutorialManager::getInstance()->loadUserTutorialFile(L"data\\loctutorials.tut", false));
    // One tooltip window at a time, as in the program: the one at the cursor.
    if (auto* unused = dynamic_cast<GUITooltip*>(GUISystem::getInstance()->findWindow(L"TOOLTIP_OBEN")))
        unused->setEnabled(false);

    for (const wchar_t* language : {L"ENGLISH", L"DEUTSCH"}) {
        XMLNode choice;
        ASSERT_TRUE(readXML(choice, L"<TEXTE DEF_LANGUAGE=\"" + std::wstring(language) + L"\"/>", 1));
        texts->load(choice, L"choice");
        struct Shot {
            const wchar_t* menu;
            const wchar_t* hovered = nullptr;  // the window the mouse rests on, or null
            const wchar_t* scrolled = nullptr; // a scroll panel scrolled to its end, or null
            int tutorialPage = -1;             // the page of the menu's tutorial shown, or -1
            const wchar_t* clicked = nullptr;  // a button clicked first (the question it opens shows)
        };
        for (const Shot& shot :
             {Shot{L"STARTMENU"}, Shot{L"HAUPTMENU"}, Shot{L"OPTIONENMENU"}, Shot{L"HAUPTMENU", L"HM_Options"},
              Shot{L"HAUPTMENU", L"HM_Campaign"}, Shot{L"OPTIONENMENU", L"O_TOOLTIPTYPE"},
              Shot{L"OPTIONENMENU", L"SoundSlider_Knob"}, Shot{L"HILFEMENU"},
              Shot{L"HILFEMENU", nullptr, L"HILFE_PANEL"}, Shot{L"CREDITSMENU"},
              Shot{L"CREDITSMENU", nullptr, L"C_CREDITS_PANEL"}, Shot{L"HAUPTMENU", nullptr, nullptr, 0},
              Shot{L"HAUPTMENU", nullptr, nullptr, 1}, Shot{L"OPTIONENMENU", nullptr, nullptr, 0},
              Shot{L"OPTIONENMENU", nullptr, nullptr, 2}, Shot{L"INGAMEMENU"}, Shot{L"INGAMEMENU", L"I_Undo_Step"},
              Shot{L"PAUSEMENU"}, Shot{L"PAUSEMENU", L"P_EndeAsk"},
              Shot{L"PAUSEMENU", nullptr, nullptr, -1, L"P_EndeAsk"},
              Shot{L"PAUSEMENU", L"P_QUITSAVE", nullptr, -1, L"P_ExitAsk"}, Shot{L"GAME_OVERWRITE_SAVE_MENU"},
              Shot{L"GAME_SAVED_MENU"}}) {
            const wchar_t* menu = shot.menu;
            std::string what = shot.hovered ? "_" + narrow(shot.hovered) : "";
            if (shot.scrolled)
                what += "_scrolled";
            if (shot.tutorialPage >= 0)
                what += "_tutorial" + std::to_string(shot.tutorialPage);
            if (shot.clicked)
                what += "_after_" + narrow(shot.clicked);
            SCOPED_TRACE(narrow(menu) + " " + narrow(language));
            ASSERT_TRUE(GUIMenuManagerN::getInstance().activateMenuByName(menu, 0.0));
            // The options as a player who chose full screen and the classic cards sees them.
            for (const wchar_t* box : {L"O_Fullscreen", L"O_CARDSETSET0"})
                if (auto* checkbox = dynamic_cast<GUICheckbox*>(GUISystem::getInstance()->findWindow(box)))
                    checkbox->getButton()->setChecked(true);
            if (auto* label = dynamic_cast<GUILabel*>(GUISystem::getInstance()->findWindow(L"O_Fullscreen_LABEL")))
                label->setTextId(L"O_AN");
            fillTableScreen();
            MouseState mouse;
            if (GUIWindow* button = shot.clicked ? GUISystem::getInstance()->findWindow(shot.clicked) : nullptr) {
                button->onLeftButtonDown(mouse);
                button->onLeftButtonUp(mouse);
            }
            for (int step = 0; step < 5; ++step) {
                GUISystem::getInstance()->update(0.1);
                GUIMenuManagerN::getInstance().update(0.1);
            }
            auto* panel = dynamic_cast<GUIScrollPanel*>(
                shot.scrolled ? GUISystem::getInstance()->findWindow(shot.scrolled) : nullptr);
            if (panel)
                panel->setScrollPosition(D3DXVECTOR2(0.0f, -100000.0f)); // clamped to the end
            if (shot.tutorialPage >= 0) {
                TutorialStrip* strip = tutorials->showStrip(menu);
                ASSERT_NE(strip, nullptr);
                for (int page = 0; page < shot.tutorialPage; ++page)
                    strip->nextPage();
                ASSERT_NE(tutorials->getCurrentPage(), nullptr);
            }
            if (GUIWindow* hovered = shot.hovered ? GUISystem::getInstance()->findWindow(shot.hovered) : nullptr) {
                const RectF& box = hovered->getAbsoluteRect();
                mouse.absoluteX = box.left + (box.right - box.left) * 0.7f;
                mouse.absoluteY = box.top + (box.bottom - box.top) * 0.6f;
            } else {
                mouse.absoluteX = 2;
                mouse.absoluteY = 2;
            }
            mouse.relativeX = mouse.absoluteX / float(size.width);
            mouse.relativeY = mouse.absoluteY / float(size.height);
            GUISystem::getInstance()->onMouseAxis(mouse, ACHSE_X);
            for (int step = 0; step < 30; ++step) {
                GUISystem::getInstance()->update(0.1);
                GUIMenuManagerN::getInstance().update(0.1);
                tutorials->update(0.1);
            }
            ASSERT_EQ(device->SetRenderTarget(nullptr), D3D_OK);
            ASSERT_EQ(device->clear(D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF1E6432, 1.0f, 0), D3D_OK);
            GUISystem::getInstance()->draw();
            std::vector<DWORD> pixels;
            UINT width = 0, height = 0;
            ASSERT_TRUE(device->readPixels(pixels, width, height));
            EXPECT_TRUE(writePng(pixels, width, height,
                                 "menu_" + narrow(menu) + what + "_" + std::to_string(size.width) + "x" +
                                     std::to_string(size.height) + "_" + narrow(language) + ".png"));

            std::vector<GUIWindow*> windows;
            GUISystem::getInstance()->getAllWindows(windows);
            for (GUIWindow* window : windows) {
                auto* label = dynamic_cast<GUILabel*>(window);
                if (!label || !shown(window) || label->getText().empty())
                    continue;
                RECT text{};
                label->calcTextRect(text);
                const RectF& box = window->getAbsoluteRect();
                EXPECT_TRUE(text.left >= box.left - 1 && text.right <= box.right + 1 && text.top >= box.top - 1 &&
                            text.bottom <= box.bottom + 1)
                    << narrow(window->getName()) << " \"" << narrow(label->getText()) << "\" takes " << text.left
                    << "," << text.top << "-" << text.right << "," << text.bottom << " in " << box.left << ","
                    << box.top << "-" << box.right << "," << box.bottom;
            }
            tutorials->hideStrip();
            if (panel)
                panel->setScrollPosition(D3DXVECTOR2(0.0f, 0.0f));
        }
    }
    tutorials->reset();
    GUISystem::getInstance()->setGUISprite(nullptr);
}

} // namespace
