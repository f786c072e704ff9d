// The spline registry and its console command "SPL_reload", driven over the command bus as
// the developer console drives it.

#include "engine/core/SplineManager.h"

#include "engine/core/Spline.h"
#include "engine/core/XMLFile.h"

#include "tests/engine/core/ConsoleLines.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Lanthorn;

namespace {

// A spline read from a node, so that it can be reloaded: two points ten apart.
Spline* newSpline(const std::wstring& name)
{
    XMLNode node;
    EXPECT_TRUE(readXML(node,
                        L"<SPLINE NAME=\"" + name +
                            L"\"><CONTROLPOINT/><CONTROLPOINT><POSITION X=\"10\"/></CONTROLPOINT></SPLINE>",
                        1));
    // The caller owns the one reference a new spline starts with and has to release it.
    return new Spline(node);
}

// A manager with the splines "Kurve1", "Kurve2" and "Bahn"; the test's own references are
// dropped, so the manager holds the only one.
class SplineManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const wchar_t* name : {L"Kurve1", L"Kurve2", L"Bahn"}) {
            Spline* spline = newSpline(name);
            manager->addSpline(spline);
            // Must come after addSpline(), which takes the manager's own reference; releasing
            // earlier would give up the last one.
            spline->release();
        }
    }


    // Googletest builds a new fixture object for each test, so each test gets its own manager and
    // changes to its splines don't carry over.
    std::unique_ptr<SplineManager> manager = std::make_unique<SplineManager>();
};

} // namespace

TEST_F(SplineManagerTest, ReloadRestoresTheSplineFromItsDefinition)
{
    Spline* spline = manager->getSpline(L"Kurve2");
    ASSERT_NE(spline, nullptr);
    // Leaves a single control point, so the two points and the length of 10 below can only come
    // from the stored definition. The pointer stays in use because reloading changes the spline in
    // place.
    spline->getControlPoints().pop_back();
    spline->rebuild();

    EXPECT_EQ(runConsoleLine(L"spl_reload   Kurve2 "), L"Spline reloaded!") << "command name in any case";
    EXPECT_EQ(spline->getControlPoints().size(), 2u);
    EXPECT_FLOAT_EQ(spline->getLength(), 10.0f);
}

TEST_F(SplineManagerTest, AnswersOfTheReloadCommand)
{
    // An empty answer differs from "Befehl nicht gefunden!": the command was recognised, but no
    // spline had that name.
    struct Case {
        const wchar_t* line;
        const wchar_t* answer;
        const char* why;
    } cases[] = {
        {L"SPL_reload Kurve1", L"Spline reloaded!", "a registered name"},
        {L"SPL_reload kurve1", L"", "spline names are case-sensitive: nothing answered"},
        {L"SPL_reload Gibtsnicht", L"", "an unknown name answers nothing"},
        {L"SPL_reload", L"SPL_reload Name; lädt das Objekt erneut", "no name: the help text"},
        {L"SPL_other Kurve1", L"Befehl nicht gefunden!", "not our command"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runConsoleLine(c.line), c.answer) << c.why;
}

TEST_F(SplineManagerTest, CompletionOffersMatchingSplineNames)
{
    // Proposals are whole command lines with the command in its registered spelling, even when it
    // was typed in lower case. They follow the order in which SetUp() added the splines.
    struct Case {
        const wchar_t* line;
        std::vector<std::wstring> proposals;
        const char* why;
    } cases[] = {
        {L"SPL_", {L"SPL_reload"}, "a partial command name"},
        {L"SPL_reload", {L"SPL_reload Kurve1", L"SPL_reload Kurve2", L"SPL_reload Bahn"}, "every spline"},
        {L"spl_reload Ku", {L"SPL_reload Kurve1", L"SPL_reload Kurve2"}, "names that begin with the argument"},
        {L"SPL_reload ku", {}, "case-sensitive names"},
        {L"SPL_reload Kurve1x", {}, "longer than every name"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(completeConsoleLine(c.line), c.proposals) << c.why;
}

TEST(SplineManager, AnEmptyRegistryFindsAndOffersNothing)
{
    SplineManager manager;
    EXPECT_EQ(manager.getSpline(L"Kurve1"), nullptr);
    std::vector<std::wstring> proposals;
    ConsoleCommandBus::getInstance()->complete(TypedConsoleCommand(L"SPL_reload "), proposals);
    EXPECT_TRUE(proposals.empty());
    TypedConsoleCommand typed(L"SPL_reload Kurve1");
    // Set beforehand so that the test can tell an ignored command from a handled one: the manager
    // has to clear this text even though it finds no spline.
    typed.answer = L"Befehl nicht gefunden!";
    ConsoleCommandBus::getInstance()->execute(typed);
    EXPECT_EQ(typed.answer, L"");
}

TEST(SplineManager, HoldsAReferenceAndFindsTheFirstOfEqualNames)
{
    Spline* first = newSpline(L"Gleich");
    Spline* second = newSpline(L"Gleich");
    {
        // The inner scope destroys the manager while the test still holds its own references, so
        // the counts can be read afterwards.
        SplineManager manager;
        manager.addSpline(first);
        manager.addSpline(second);
        // A null pointer is ignored, which is why the list still holds two entries.
        manager.addSpline(nullptr);
        EXPECT_EQ(manager.getSplines().size(), 2u);
        // One reference belongs to the test and one to the manager.
        EXPECT_EQ(first->getRefCount(), 2);
        EXPECT_EQ(manager.getSpline(L"Gleich"), first);
    }
    EXPECT_EQ(first->getRefCount(), 1) << "the manager released its reference";
    EXPECT_EQ(second->getRefCount(), 1);
    first->release();
    second->release();
}
