// The shipped menus driven by the keyboard as a player drives them: the texts, the fonts and the
// menus file are loaded as the game loads them, keys go in as SDL events on the "us" keymap, and
// the active menu, the clicked windows and the check boxes' states are read back. In English and
// in German, the letter of a caption clicks its window; Enter and Space leave the title screen
// for the profile menu (the game routes the player on from there); Escape steps back from the
// main menu past the profile screens and leaves the options through "O_Back"; disabled buttons
// have no key; the new-profile dialog takes typed keys into its name field.

#include "tests/engine/gui/GUIMenuTestSupport.h"

#include "tests/engine/core/BuiltArchive.h"

#include "engine/core/LanthornEngine.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUICheckbox.h"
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
};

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
        SDL_Scancode options, exit, fullscreen, back, classic, contrast;
    };
    const Case cases[] = {
        {L"ENGLISH", SDL_SCANCODE_O, SDL_SCANCODE_Q, SDL_SCANCODE_F, SDL_SCANCODE_B, SDL_SCANCODE_C, SDL_SCANCODE_H},
        {L"DEUTSCH", SDL_SCANCODE_O, SDL_SCANCODE_B, SDL_SCANCODE_V, SDL_SCANCODE_Z, SDL_SCANCODE_K, SDL_SCANCODE_H},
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
        tap({SDL_SCANCODE_K}); // the campaign's button is disabled: no key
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
