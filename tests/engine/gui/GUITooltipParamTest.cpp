// Tests of the tooltip parameters: reading, which text is shown, the owner's chance to
// rewrite it, and when two parameters count as the same tooltip.

#include "engine/gui/GUITooltipParam.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/LanguageManager.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Lanthorn;

namespace {

// Parses the element text and builds a parameter from it. The node is local and gone on return, so
// the tests only see what the parameter took from it during construction. A parse failure is
// recorded, but the parameter is still built.
std::unique_ptr<GUITooltipParam> tooltipFrom(const std::wstring& text)
{
    XMLNode node;
    EXPECT_TRUE(readXML(node, text, 1));
    return std::make_unique<GUITooltipParam>(node);
}

std::wstring textOf(GUITooltipParam& param)
{
    // Starting from a non-empty string shows whether getText really writes its output: the cases
    // that expect an empty text would fail if it left the argument untouched.
    std::wstring text = L"stale";
    param.getText(text);
    return text;
}

// Stands in for the owner window: the parameter only passes its address on.
GUIWindow* fakeWindow()
{
    // Static storage gives the same address on each call, so the tests can compare owners by
    // pointer. No GUIWindow is ever constructed here, so the pointer must not be dereferenced.
    alignas(16) static unsigned char storage[16];
    return reinterpret_cast<GUIWindow*>(storage);
}

// Answers textRequested: records the owner and appends to the text.
class TextListener : public has_slots {
public:
    void onTextRequested(GUIWindow& owner, GUITooltipParam&, std::wstring& text)
    {
        lastOwner = &owner;
        ++calls;
        text += L" (3)";
    }
    GUIWindow* lastOwner = nullptr;
    int calls = 0;
};

class GUITooltipParamTest : public testing::Test {
protected:
    // Runs once before the suite's first test and loads the text into the engine's shared language
    // manager. TT_START is the only id defined here, and the quote and bar marks around its text
    // are not part of what getText returns.
    static void SetUpTestSuite()
    {
        XMLNode root;
        ASSERT_TRUE(readXML(root,
                            L"<TEXTE DEF_LANGUAGE=\"ENGLISH\">"
                            L"<TEXT NAME=\"TT_START\" LANG=\"ENGLISH\"> \"|Start a new game|\" </TEXT>"
                            L"</TEXTE>",
                            1));
        LanthornEngine::getInstance()->getLanguageManager()->load(root, L"test.lng");
    }
};

} // namespace

TEST_F(GUITooltipParamTest, ShowsThePlainTextBeforeTheLocalisedOne)
{
    struct Case {
        const wchar_t* element;
        const wchar_t* text;
    } cases[] = {
        {L"<TOOLTIP TEXT_ID=\"TT_START\"/>", L"Start a new game"},
        {L"<TOOLTIP TEXT_ID=\"TT_START\" TEXT=\"Plain\"/>", L"Plain"},
        {L"<TOOLTIP TEXT=\"Plain\" TEXT_ID=\"TT_START\"/>", L"Plain"},
        {L"<TOOLTIP TEXT_ID=\"TT_MISSING\"/>", L""},
        {L"<TOOLTIP/>", L""},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<GUITooltipParam> param = tooltipFrom(c.element);
        // The element's length identifies the failing row: 29 for the first, 31 for TT_MISSING, 10
        // for the bare element. The second and third rows both give 42, as they differ only in
        // attribute order.
        EXPECT_EQ(textOf(*param), c.text) << std::wstring(c.element).size();
    }
}

TEST_F(GUITooltipParamTest, SetTextReplacesTheLocalisedTextForGood)
{
    const std::unique_ptr<GUITooltipParam> param = tooltipFrom(L"<TOOLTIP NAME=\"tt\" TEXT_ID=\"TT_START\"/>");
    EXPECT_EQ(param->getName(), L"tt");
    param->setText(L"Now");
    EXPECT_EQ(textOf(*param), L"Now");
    // The second read proves that the first did not bring the localised text back. The text id
    // itself survives setText, as the next check shows.
    EXPECT_EQ(textOf(*param), L"Now");
    EXPECT_EQ(param->getTextId(), L"TT_START");
}

TEST_F(GUITooltipParamTest, ReadsTheSwitchesAndTheTimer)
{
    const std::unique_ptr<GUITooltipParam> defaults = tooltipFrom(L"<TOOLTIP/>");
    EXPECT_TRUE(defaults->isEnabled());
    EXPECT_FALSE(defaults->hasTimer());
    EXPECT_EQ(defaults->getTimer(), -1.0);
    EXPECT_EQ(defaults->getTooltipId(), 0u);

    const std::unique_ptr<GUITooltipParam> param =
        tooltipFrom(L"<TOOLTIP ENABLED=\"0\" TIMER=\"0.5\" TOOLTIP_ID=\"7\"/>");
    EXPECT_FALSE(param->isEnabled());
    EXPECT_TRUE(param->hasTimer());
    EXPECT_EQ(param->getTimer(), 0.5);
    EXPECT_EQ(param->getTooltipId(), 7u);
    // The word "true" does not switch the tooltip on, unlike leaving the attribute out, which
    // does.
    EXPECT_FALSE(tooltipFrom(L"<TOOLTIP ENABLED=\"true\"/>")->isEnabled());
    // Zero is a timer of its own; a parameter without one reports -1.
    EXPECT_TRUE(tooltipFrom(L"<TOOLTIP TIMER=\"0\"/>")->hasTimer());
    // The capture has to exist before the element is parsed, because the message is logged while
    // the parameter is being built.
    LogCapture log;
    EXPECT_FALSE(tooltipFrom(L"<TOOLTIP TIMER=\"inf\"/>")->hasTimer());
    EXPECT_NE(log.text.find("TOOLTIP: TIMER is not a finite number"), std::string::npos) << log.text;
}

TEST_F(GUITooltipParamTest, OnlyAnOwnedParameterLetsListenersRewriteTheText)
{
    const std::unique_ptr<GUITooltipParam> param = tooltipFrom(L"<TOOLTIP TEXT=\"Cards left\"/>");
    TextListener listener;
    param->textRequested.connect(&listener, [&listener](GUIWindow& owner, GUITooltipParam& p, std::wstring& text) {
        listener.onTextRequested(owner, p, text);
    });

    // The listener is already connected, but without an owner getText does not call it.
    EXPECT_EQ(textOf(*param), L"Cards left");
    EXPECT_EQ(listener.calls, 0);

    param->setOwner(fakeWindow());
    EXPECT_EQ(textOf(*param), L"Cards left (3)");
    EXPECT_EQ(listener.lastOwner, fakeWindow());

    // A copy keeps the owner but not the listeners.
    GUITooltipParam copy(*param);
    EXPECT_EQ(copy.getOwner(), fakeWindow());
    EXPECT_EQ(textOf(copy), L"Cards left");

    // Once its window is gone, the parameter asks no one.
    param->clearOwner();
    EXPECT_EQ(textOf(*param), L"Cards left");
    // Of the four reads only the one with both an owner and a listener was counted. The suffix
    // went into the caller's string alone, so the later reads give the unchanged text.
    EXPECT_EQ(listener.calls, 1);
}

// Two parameters match when both have a plain text and their TEXT_ID and TOOLTIP_ID agree; the
// wording may differ, so "a" and "b" with id 2 are the same tooltip.
TEST_F(GUITooltipParamTest, SameTooltipNeedsPlainTextsWithEqualIds)
{
    struct Case {
        const wchar_t* first;
        const wchar_t* second;
        bool same;
    } cases[] = {
        {L"<TOOLTIP TEXT=\"a\" TOOLTIP_ID=\"2\"/>", L"<TOOLTIP TEXT=\"b\" TOOLTIP_ID=\"2\"/>", true},
        {L"<TOOLTIP TEXT=\"a\" TOOLTIP_ID=\"2\"/>", L"<TOOLTIP TEXT=\"a\" TOOLTIP_ID=\"3\"/>", false},
        {L"<TOOLTIP TEXT_ID=\"X\" TEXT=\"a\"/>", L"<TOOLTIP TEXT_ID=\"X\" TEXT=\"b\"/>", true},
        {L"<TOOLTIP TEXT_ID=\"X\" TEXT=\"a\"/>", L"<TOOLTIP TEXT_ID=\"Y\" TEXT=\"a\"/>", false},
        {L"<TOOLTIP TEXT_ID=\"X\"/>", L"<TOOLTIP TEXT_ID=\"X\"/>", false},
        {L"<TOOLTIP TEXT_ID=\"X\"/>", L"<TOOLTIP TEXT=\"a\"/>", false},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<GUITooltipParam> first = tooltipFrom(c.first);
        const std::unique_ptr<GUITooltipParam> second = tooltipFrom(c.second);
        EXPECT_EQ(first->isSameAs(*second), c.same) << std::wstring(c.first).size();
        // The comparison has to give the same answer from either side, also when only one of the
        // two has a plain text.
        EXPECT_EQ(second->isSameAs(*first), c.same);
    }
    // A text-id tooltip switched to a plain text becomes comparable.
    const std::unique_ptr<GUITooltipParam> switched = tooltipFrom(L"<TOOLTIP TEXT_ID=\"\"/>");
    switched->setText(L"x");
    EXPECT_TRUE(switched->isSameAs(*tooltipFrom(L"<TOOLTIP TEXT=\"y\"/>")));
}
