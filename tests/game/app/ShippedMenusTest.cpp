// The shipped menus driven by the keyboard as a player drives them: the texts, the fonts and the
// menus file are loaded as the game loads them, keys go in as SDL events on the "us" keymap, and
// the active menu, the clicked windows and the check boxes' states are read back. In English and
// in German, the letter of a caption clicks its window; Enter and Space leave the title screen
// for the profile menu (the game routes the player on from there); Escape steps back from the
// main menu past the profile screens and leaves the options through "O_Back"; disabled buttons
// have no key; the new-profile dialog takes typed keys into its name field. Escape from the main
// menu and from the campaign map never loops, and over a tutorial strip asks the game to close
// it; the main menu and the options are crossed by the arrow keys, Tab and Enter alone.

#include "tests/engine/gui/GUIMenuTestSupport.h"

#include "tests/engine/core/BuiltArchive.h"

#include "engine/core/LanthornEngine.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUICheckbox.h"
#include "engine/gui/GUIKeyboardFocus.h"
#include "engine/gui/GUILabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lanthorn;
using namespace GUIMenuTestSupport;

namespace {

class ShippedMenusTest : public GUIMenuFixture {
protected:
    void SetUp() override
    {
        GUIMenuFixture::SetUp();
        static const bool mounted = mountBuiltArchive();
        ASSERT_TRUE(mounted);
        static const bool textsAndFonts = [] {
            XMLNode texts, fonts;
            if (!readXML(texts, L"data\\texte.lng", 0) || !readXML(fonts, L"data\\font.fnt", 0))
                return false;
            LanthornEngine::getInstance()->getLanguageManager()->load(texts, L"data\\texte.lng");
            FontManager::getInstance()->createFonts();
            FontManager::getInstance()->load(fonts);
            return true;
        }();
        ASSERT_TRUE(textsAndFonts);
        XMLNode menus;
        ASSERT_TRUE(readXML(menus, L"data\\GUI\\menus.mnu", 0));
        manager().load(menus, L"data\\GUI\\menus.mnu");
        for (const wchar_t* name : {L"H_Exit", L"HM_Options", L"O_Back", L"O_TOOLTIPTYPE", L"O_PARTIKELSPWANMULT",
                                    L"P_Back", L"NP_OKButton", L"NP_CancelButton", L"P_NEUButton"})
            find(name)->clicked.connect(this, [this, name](GUIWindow&) { calls.push_back(std::wstring(L"click ") + name); });
    }

    static void useLanguage(const std::wstring& language)
    {
        XMLNode choice;
        ASSERT_TRUE(readXML(choice, L"<TEXTE DEF_LANGUAGE=\"" + language + L"\"/>", 1));
        LanthornEngine::getInstance()->getLanguageManager()->load(choice, L"choice");
    }

    static std::wstring active() { return manager().getActiveMenu() ? manager().getActiveMenu()->getName() : L""; }

    static bool checked(const std::wstring& box) { return dynamic_cast<GUICheckbox*>(find(box))->isChecked(); }

    static std::wstring focused()
    {
        GUIWindow* window = manager().getKeyboardFocus().getFocused();
        return window ? window->getName() : L"";
    }

    // Taps the key until the keyboard focus reaches the window; false after 40 taps.
    bool focusByKey(SDL_Scancode key, const std::wstring& window)
    {
        for (int tries = 0; tries < 40; ++tries) {
            tap({key});
            if (focused() == window)
                return true;
        }
        return false;
    }

    // Frames until the menus' blends have settled.
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            frame(0.5);
    }
};

TEST_F(ShippedMenusTest, EscapeFromTheMainMenuAndTheCampaignMapNeverLoops)
{
    useLanguage(L"ENGLISH");
    manager().activateMenuByName(L"HAUPTMENU", 0.0);
    find(L"HM_Campaign")->getOptions().enabled = false;
    tap({SDL_SCANCODE_C});
    EXPECT_EQ(active(), L"HAUPTMENU") << "a disabled button has no key";
    find(L"HM_Campaign")->getOptions().enabled = true;
    tap({SDL_SCANCODE_C});
    EXPECT_EQ(active(), L"LEVELAUSWAHLMENU") << "C is the campaign's, not the credits'";
    const std::vector<const wchar_t*> afterEachEscape = {L"HAUPTMENU", L"STARTMENU", L"STARTMENU"};
    for (const wchar_t* expected : afterEachEscape) {
        tap({SDL_SCANCODE_ESCAPE});
        EXPECT_EQ(active(), expected);
    }
    // A screen that goes back through the history comes back to the main menu too.
    manager().activateMenuByName(L"HAUPTMENU", 0.0);
    manager().activateMenuByName(L"CREDITSMENU", 0.0);
    for (const wchar_t* expected : afterEachEscape) {
        tap({SDL_SCANCODE_ESCAPE});
        EXPECT_EQ(active(), expected);
    }
    EXPECT_EQ(log.text, "");
}

TEST_F(ShippedMenusTest, EscapeOverATutorialStripAsksTheGameToCloseIt)
{
    recordEvent(L"TUT_CLOSE");
    manager().activateMenuByName(L"HAUPTMENU", 0.0);
    manager().activateMenuByName(L"TUTORIALMENU", 0.0);
    tap({SDL_SCANCODE_ESCAPE});
    EXPECT_EQ(calls, std::vector<std::wstring>{L"event TUT_CLOSE"});
    EXPECT_EQ(active(), L"TUTORIALMENU") << "the main menu's Escape is not heard under the strip";
    EXPECT_EQ(log.text, "");
}

TEST_F(ShippedMenusTest, TheMainMenuAndTheOptionsByArrowsTabAndEnter)
{
    useLanguage(L"ENGLISH");
    manager().activateMenuByName(L"HAUPTMENU", 0.0);
    settle();
    tap({SDL_SCANCODE_DOWN});
    EXPECT_EQ(focused(), L"HM_FreeGame") << "the first key focuses the top button";
    ASSERT_TRUE(focusByKey(SDL_SCANCODE_DOWN, L"HM_Options"));
    tap({SDL_SCANCODE_RETURN});
    EXPECT_EQ(active(), L"OPTIONENMENU");
    settle();
    const bool fullscreen = checked(L"O_Fullscreen");
    ASSERT_TRUE(focusByKey(SDL_SCANCODE_TAB, L"O_Fullscreen_BUTTON")) << "the check box's box";
    tap({SDL_SCANCODE_RETURN});
    EXPECT_NE(checked(L"O_Fullscreen"), fullscreen) << "Enter pressed the focused check box";
    ASSERT_TRUE(focusByKey(SDL_SCANCODE_UP, L"O_Back"));
    tap({SDL_SCANCODE_RETURN});
    EXPECT_EQ(calls, (std::vector<std::wstring>{L"click HM_Options", L"click O_Back"}));
    EXPECT_EQ(log.text, "");
}

TEST_F(ShippedMenusTest, TheTitleScreenLeadsToTheProfilesAndEscapeLeadsBackPastThem)
{
    EXPECT_EQ(active(), L"STARTMENU");
    tap({SDL_SCANCODE_RETURN});
    EXPECT_EQ(active(), L"PROFILMENU");
    manager().activateMenuByName(L"HAUPTMENU", 0.0); // as the game routes an active profile
    tap({SDL_SCANCODE_ESCAPE});
    EXPECT_EQ(active(), L"STARTMENU");
    tap({SDL_SCANCODE_SPACE});
    EXPECT_EQ(active(), L"PROFILMENU");
    EXPECT_EQ(log.text, "");
}

TEST_F(ShippedMenusTest, TheProfileScreensByKeyboard)
{
    useLanguage(L"ENGLISH");
    manager().activateMenuByName(L"HAUPTMENU", 0.0);
    tap({SDL_SCANCODE_P});
    EXPECT_EQ(active(), L"PROFILMENU");
    tap({SDL_SCANCODE_D});
    EXPECT_EQ(active(), L"PROFILE_DELETE_MENU") << "deleting asks first";
    tap({SDL_SCANCODE_N});
    EXPECT_EQ(active(), L"PROFILE_DELETE_MENU") << "the question takes only its own keys";
    tap({SDL_SCANCODE_ESCAPE});
    EXPECT_EQ(active(), L"PROFILMENU");
    tap({SDL_SCANCODE_N});
    tap({SDL_SCANCODE_ESCAPE});

    // The dialog: letters go into the name, without quotes; Enter and Escape are its buttons.
    manager().activateMenuByName(L"NEUESPROFIL", 0.0);
    GUILabel* name = labelOf(find(L"NP_ProfilName_LABEL"));
    name->setTextId(L"NEUES_PROFIL");
    tap({SDL_SCANCODE_M});
    tap({SDL_SCANCODE_I});
    keyEvent(SDL_SCANCODE_LSHIFT, true);
    tap({SDL_SCANCODE_APOSTROPHE});
    keyEvent(SDL_SCANCODE_LSHIFT, false);
    tap({SDL_SCANCODE_A});
    EXPECT_EQ(name->getText(), L"mia") << "the first key replaced the placeholder; the quote was refused";
    tap({SDL_SCANCODE_RETURN});
    tap({SDL_SCANCODE_ESCAPE});
    EXPECT_EQ(name->getText(), L"mia");
    EXPECT_EQ(calls, (std::vector<std::wstring>{L"click P_NEUButton", L"click P_Back", L"click NP_OKButton",
                                                L"click NP_CancelButton"}));
    EXPECT_EQ(log.text, "");
}

TEST_F(ShippedMenusTest, CaptionLettersClickTheirWindowsInEitherLanguage)
{
    struct Case {
        const wchar_t* language;
        SDL_Scancode campaign, options, exit, fullscreen, back, classic, contrast;
    };
    const Case cases[] = {
        {L"ENGLISH", SDL_SCANCODE_C, SDL_SCANCODE_O, SDL_SCANCODE_Q, SDL_SCANCODE_F, SDL_SCANCODE_B, SDL_SCANCODE_C,
         SDL_SCANCODE_H},
        {L"DEUTSCH", SDL_SCANCODE_K, SDL_SCANCODE_O, SDL_SCANCODE_B, SDL_SCANCODE_V, SDL_SCANCODE_Z, SDL_SCANCODE_K,
         SDL_SCANCODE_H},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language, c.language + std::wcslen(c.language)));
        useLanguage(c.language);
        calls.clear();
        manager().activateMenuByName(L"HAUPTMENU", 0.0);
        tap({SDL_SCANCODE_F}); // the free game's caption starts with F in both languages
        EXPECT_EQ(active(), L"FREIESSPIELMENU");
        tap({SDL_SCANCODE_ESCAPE});
        EXPECT_EQ(active(), L"HAUPTMENU");
        tap({c.campaign}); // in English the credits' caption starts with C too: they have no key
        EXPECT_EQ(active(), L"LEVELAUSWAHLMENU");
        tap({SDL_SCANCODE_ESCAPE});
        EXPECT_EQ(active(), L"HAUPTMENU");
        tap({c.exit});
        tap({c.options});
        EXPECT_EQ(active(), L"OPTIONENMENU");
        const bool fullscreen = checked(L"O_Fullscreen");
        tap({c.fullscreen});
        EXPECT_NE(checked(L"O_Fullscreen"), fullscreen);
        tap({c.contrast});
        EXPECT_TRUE(checked(L"O_CARDSETSET1"));
        tap({c.classic});
        EXPECT_TRUE(checked(L"O_CARDSETSET0"));
        EXPECT_FALSE(checked(L"O_CARDSETSET1")) << "the card sets are one radio group";
        tap({c.classic});
        EXPECT_TRUE(checked(L"O_CARDSETSET0")) << "a card set stays chosen";
        tap({SDL_SCANCODE_T});
        tap({SDL_SCANCODE_E});
        tap({c.back});
        tap({SDL_SCANCODE_RETURN});
        tap({SDL_SCANCODE_ESCAPE});
        EXPECT_EQ(calls, (std::vector<std::wstring>{L"click H_Exit", L"click HM_Options", L"click O_TOOLTIPTYPE",
                                                    L"click O_PARTIKELSPWANMULT", L"click O_Back", L"click O_Back",
                                                    L"click O_Back"}));
    }
    EXPECT_EQ(log.text, "");
}

} // namespace
