// Tests of window templates: the flag words, template references, which groups a template
// copies into a window, when templates apply during loading, and that copied animations belong
// to the window that copied them.

#include "engine/devices/D3DInterface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/GUITemplateRef.h"
#include "engine/gui/GUITooltipParam.h"
#include "tests/engine/core/LogCapture.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace GUIWindowTestSupport;

namespace {

using Names = std::vector<std::wstring>;

TEST(GUITemplateRefTest, FlagWordsSetAndClearGroupsInOrder)
{
    struct Case {
        Names words;
        unsigned start;
        // An end index, not a count: with start 1 and limit 3 the words at 1 and 2 are read, and
        // OPTIONS at 3 is left out. unsigned(-1) is the largest value and so reads to the end of
        // the list.
        unsigned limit;
        int flags;
    };
    // Words act from left to right, so "!TEXTURES" after "ALL" clears the group while "ALL" after
    // it sets the group again. Lower-case words, unknown words and a lone "!" change nothing. The
    // comparison with ~TEMPLATE_TEXTURES also requires ALL to set the bits that belong to no named
    // group.
    const Case cases[] = {
        {{L"POSITION", L"SIZE"}, 0, unsigned(-1), TEMPLATE_POSITION | TEMPLATE_SIZE},
        {{L"ALL", L"!TEXTURES"}, 0, unsigned(-1), ~TEMPLATE_TEXTURES},
        {{L"!TEXTURES", L"ALL"}, 0, unsigned(-1), TEMPLATE_ALL},
        {{L"position", L"BOGUS", L"!", L"TIMES"}, 0, unsigned(-1), TEMPLATE_TIMES},
        {{L"Name", L"COLORS", L"DRAWTYPES", L"OPTIONS"}, 1, 3, TEMPLATE_COLORS | TEMPLATE_DRAWTYPES},
        {{L"ANIMATION_GOALS", L"FONTSTYLES", L"TEXTIDS"}, 0, unsigned(-1),
         TEMPLATE_ANIMATION_GOALS | TEMPLATE_FONTSTYLES | TEMPLATE_TEXTIDS},
        {{}, 0, unsigned(-1), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseTemplateFlags(c.words, c.start, c.limit), c.flags) << c.words.size() << " words";

    const GUITemplateRef alone = parseTemplateRef(L"Tpl");
    EXPECT_EQ(alone.name, L"Tpl");
    EXPECT_EQ(alone.flags, 0) << "a name alone copies nothing";
    // The doubled blank is deliberate: it must not yield an empty name or hide the flag words
    // after it.
    const GUITemplateRef some = parseTemplateRef(L"Tpl  ALL !SIZE");
    EXPECT_EQ(some.name, L"Tpl");
    EXPECT_EQ(some.flags, ~TEMPLATE_SIZE);
    EXPECT_EQ(parseTemplateRef(L"").name, L"");
}

// A template "Tpl" with a value in every group, a texture "Back" and an animation "Glow".
class GUIWindowTemplateTest : public GUIWindowFixture {
protected:
    void SetUp() override
    {
        // The textures have to be registered before a GUI text is loaded, because the texts refer
        // to them by name. The template does not use "Other"; it serves as a look that cannot have
        // come from the template.
        for (const wchar_t* name : {L"Normal", L"Back", L"Other"}) {
            Texture2D* texture = new Texture2D();
            texture->setName(name);
            manager()->addTexture(texture, true);
        }
        XMLNode animations = GUITestSupport::parseNode(L"<ANIMATIONS><ANIMATION_2D NAME=\"Glow\"/></ANIMATIONS>");
        TextureAnimationLibrary::getInstance()->load(animations, L"test.ani");
    }
    void TearDown() override
    {
        // The windows go first, while the animations and textures they refer to still exist.
        GUIWindowFixture::TearDown();
        TextureAnimationLibrary::getInstance()->reset();
        manager()->releaseAll();
    }
    static TextureManager* manager() { return D3DInterface::getInstance()->getTextureManager(); }

    // The template, offering `offers` (empty: every group).
    static std::wstring templateText(const std::wstring& offers = L"")
    {
        const std::wstring offered = offers.empty() ? L"" : L"IS_VORLAGE_FOR=\"" + offers + L"\"";
        // The values are chosen to differ from what a window has without the template, such as 11
        // for the position and 13 for the width. A test can then tell from one value whether its
        // group was copied.
        return windowText(L"Tpl",
                          placed(11, 12, 13, 14) + L"<MIN_SIZE X_OFF=\"5\"/>"
                          L"<DRAWOPTIONS TEX_NORMAL=\"Normal\" TEX_BACKGROUND=\"Back\" ANI_NORMAL=\"Glow\" "
                          L"ACTIVE_BLEND=\"0.7\" ALPHA=\"0.5\" CROSSBLEND=\"1\"><DRAW_TYPE X=\"REPEAT\"/></DRAWOPTIONS>"
                          L"<OPTIONS MOVE_PARENT=\"1\"/><TOOLTIP NAME=\"tplTip\" TEXT=\"t\"/>"
                          L"<ANIMATION_GOAL NAME=\"AN\" SPEED=\"3\"/>",
                          L"", offered);
    }
    // Loads the template, then a top-level window "W" whose WINDOW_PARAMS hold `params`.
    void loadWith(const std::wstring& windowAttributes, const std::wstring& params = L"",
                  const std::wstring& offers = L"")
    {
        // The template stands before the window in the text, because VORLAGE_PRE is resolved by
        // name while the window is being read.
        load(L"<GUI><VORLAGEN>" + templateText(offers) + L"</VORLAGEN>" +
             windowText(L"W", params, L"", windowAttributes) + L"</GUI>");
    }
    static GUIWindow* templateWindow() { return GUISystem::getInstance()->findTemplate(L"Tpl"); }
};

TEST_F(GUIWindowTemplateTest, EachGroupCopiesOnlyItsValues)
{
    struct Case {
        const wchar_t* flags;
        const wchar_t* offers;
        // True means that the window must show the template's value for this group, false that it
        // must not; the comparisons below test both directions.
        bool position, size, textures, times, colors, options, goals, drawTypes;
    };
    // A group is copied only if the window asks for it and the template offers it: asking for ALL
    // from a template that offers POSITION and SIZE brings just those two. TEXTURES brings the
    // draw types along even when DRAWTYPES is not named, as the fifth row shows.
    const Case cases[] = {
        {L"", L"", false, false, false, false, false, false, false, false},
        {L"ALL", L"", true, true, true, true, true, true, true, true},
        {L"ALL !TEXTURES", L"", true, true, false, true, true, true, true, true},
        {L"ALL", L"POSITION SIZE", true, true, false, false, false, false, false, false},
        {L"TEXTURES TIMES", L"", false, false, true, true, false, false, false, true},
        {L"COLORS OPTIONS", L"", false, false, false, false, true, true, false, false},
        {L"ANIMATION_GOALS DRAWTYPES", L"ALL !DRAWTYPES", false, false, false, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flags, c.flags + wcslen(c.flags)) + " offered: " +
                     std::string(c.offers, c.offers + wcslen(c.offers)));
        // With empty flags this leaves "Tpl " with only a blank behind it, which must still count
        // as a name alone and copy nothing.
        loadWith(std::wstring(L"VORLAGE_PRE=\"Tpl ") + c.flags + L"\"", L"", c.offers);
        GUIWindow* window = find(L"W");
        ASSERT_NE(window, nullptr);
        const GUIDrawOptions& look = window->getDrawOptions();
        EXPECT_EQ(window->getGuiRect().position.X_OFF == 11.0f, c.position);
        EXPECT_EQ(window->getGuiRect().size.X_OFF == 13.0f, c.size);
        // The size limits have no flag of their own and travel with SIZE. In the same way
        // CROSSBLEND goes with TEXTURES and tooltips go with OPTIONS.
        EXPECT_EQ(window->getMinSize().X_OFF == 5.0f, c.size);
        EXPECT_EQ(look.getTexNormal() != nullptr, c.textures);
        EXPECT_EQ(look.getTexBackground() != nullptr, c.textures);
        EXPECT_EQ(look.getAniNormal() != nullptr, c.textures);
        EXPECT_EQ(look.crossBlend, c.textures);
        EXPECT_EQ(look.activeBlend == 0.7, c.times);
        EXPECT_EQ(look.alpha == 0.5, c.colors);
        EXPECT_EQ(window->getOptions().moveParent, c.options);
        EXPECT_EQ(window->findTooltipParam(L"tplTip") != nullptr, c.options);
        EXPECT_EQ(window->getGoalBlend().getGoals().size(), c.goals ? 1u : 0u);
        // Compared with the template's own value, so the test does not depend on the number that
        // REPEAT is read as.
        EXPECT_EQ(look.drawTypeX == templateWindow()->getDrawOptions().drawTypeX, c.drawTypes);
        // Empties the GUI system so that the next case loads its own "Tpl" and "W" instead of
        // meeting those of this one.
        GUISystem::getInstance()->reset();
    }
}

TEST_F(GUIWindowTemplateTest, OwnKeysOverrideAPreTemplateAndTemplateGoalsComeFirst)
{
    // The template is applied before the window's own keys are read. Single values such as the
    // position are then overwritten, 11 by 50, while goals are appended: the list becomes the
    // template's AN with speed 3, the window's AN with speed 9, then OWN.
    loadWith(L"VORLAGE_PRE=\"Tpl ALL\"",
             placed(50, 12, 13, 14) + L"<ANIMATION_GOAL NAME=\"AN\" SPEED=\"9\"/><ANIMATION_GOAL NAME=\"OWN\"/>");
    GUIWindow* window = find(L"W");
    EXPECT_EQ(window->getGuiRect().position.X_OFF, 50.0f);
    EXPECT_EQ(window->getDrawOptions().getTexNormal(), templateWindow()->getDrawOptions().getTexNormal())
        << "what the window does not set itself stays as the template gave it";
    const std::vector<GUIAnimationsGoal>& goals = window->getGoalBlend().getGoals();
    ASSERT_EQ(goals.size(), 3u);
    EXPECT_EQ(goals[0].name, L"AN");
    EXPECT_EQ(goals[2].name, L"OWN");
    // The lookup returns the first goal of that name, so the later AN with speed 9 is in the list
    // but is not found by name.
    EXPECT_EQ(window->findGoal(L"AN").speed, 3.0) << "the template's goal shadows the window's own";
}

TEST_F(GUIWindowTemplateTest, PostTemplateAppliesAfterLoadingAndWins)
{
    // Here the template comes after the window's own keys, so 11 replaces 50. The MAX_SIZE of -1
    // lifts the size limit; a rectangle shrunk around its centre would no longer have its left
    // edge at 11.
    loadWith(L"VORLAGE_POST=\"Tpl POSITION TIMES\"",
             placed(50, 0, 10, 10) + L"<MAX_SIZE X_REL=\"-1\" Y_REL=\"-1\"/><ANIMATION_GOAL NAME=\"X\"/>");
    GUIWindow* window = find(L"W");
    EXPECT_EQ(window->getGuiRect().position.X_OFF, 11.0f);
    EXPECT_EQ(window->getAbsoluteRect().left, 11.0f) << "the loader places the window after finishing it";
    EXPECT_EQ(window->getGoalBlend().getGoals()[0].drawOptions.activeBlend, 0.7) << "TIMES reaches the goals";
    // The start goal needs the new time too, since it is a separate copy of the look inside the
    // blend.
    EXPECT_EQ(window->getGoalBlend().getStartGoal().drawOptions.activeBlend, 0.7);

    LogCapture log;
    // An unknown name is reported in the log and the window keeps the position it already had.
    window->applyTemplateByName(parseTemplateRef(L"Missing ALL"));
    EXPECT_NE(log.text.find("Missing"), std::string::npos) << log.text;
    EXPECT_EQ(window->getGuiRect().position.X_OFF, 11.0f);
}

TEST_F(GUIWindowTemplateTest, CopiedAnimationsAreTheWindowsOwn)
{
    // Two windows take their textures from the same template, so the test can tell a copy per
    // window from one copy that both share.
    load(L"<GUI><VORLAGEN>" + templateText() + L"</VORLAGEN>" +
         windowText(L"A", L"", L"", L"VORLAGE_POST=\"Tpl TEXTURES\"") +
         windowText(L"B", L"", L"", L"VORLAGE_POST=\"Tpl TEXTURES\"") + L"</GUI>");
    Texture2DAnimation* shared = templateWindow()->getDrawOptions().getAniNormal();
    Texture2DAnimation* a = find(L"A")->getDrawOptions().getAniNormal();
    Texture2DAnimation* b = find(L"B")->getDrawOptions().getAniNormal();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, shared);
    EXPECT_NE(b, shared);
    EXPECT_NE(a, b);
    // A count of 1 on the template's animation also shows that copying left no extra reference
    // behind, which would keep it alive after the template is gone.
    EXPECT_EQ(shared->getRefCount(), 1) << "no window holds the template's own animation";
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(find(L"A")->getDrawOptions().getTexNormal(), templateWindow()->getDrawOptions().getTexNormal())
        << "textures are shared";
}

TEST_F(GUIWindowTemplateTest, TexturesWithoutABackgroundKeepTheWindowsAndOptionsAppendTooltips)
{
    // No template is named, so "W" starts with nothing from "Tpl", which is still loaded and used
    // further down.
    loadWith(L"");
    GUIWindow* window = find(L"W");
    GUIWindow* plain = windowFrom(windowText(L"Plain", L"<DRAWOPTIONS TEX_NORMAL=\"Other\"/>"));
    // Gives the window a background that "Plain" lacks, and 7 as a recognisable draw type. A
    // source without a background must leave both alone while it still replaces the normal
    // texture.
    window->getDrawOptions().setTexBackground(manager()->getTexture2D(L"Other"));
    window->getDrawOptions().backDrawTypeX = 7;
    window->applyTemplate(*plain, TEMPLATE_TEXTURES);
    EXPECT_EQ(window->getDrawOptions().getTexNormal(), manager()->getTexture2D(L"Other"));
    EXPECT_EQ(window->getDrawOptions().getTexBackground(), manager()->getTexture2D(L"Other"));
    EXPECT_EQ(window->getDrawOptions().backDrawTypeX, 7);

    window->applyTemplate(*templateWindow(), TEMPLATE_OPTIONS);
    // Applied a second time on purpose: tooltips are appended, not replaced, and each pass makes a
    // new object owned by the window, so two different ones are expected.
    window->applyTemplate(*templateWindow(), TEMPLATE_OPTIONS);
    ASSERT_EQ(window->getTooltipParams().size(), 2u);
    EXPECT_NE(window->getTooltipParams()[0], window->getTooltipParams()[1]);
    EXPECT_EQ(window->getTooltipParams()[1]->getOwner(), window);
    // This window was made directly and is not part of the loaded GUI, so the test has to give its
    // reference back itself.
    plain->release();
}

} // namespace
