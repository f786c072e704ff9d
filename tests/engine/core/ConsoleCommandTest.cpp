/*
 * Checks how a typed console line is split into a name and arguments, and how it then reaches the
 * command receivers. The parsing cases build a TypedConsoleCommand directly; the bus cases mostly
 * send lines through runConsoleLine and completeConsoleLine, which use the one shared
 * ConsoleCommandBus. A RecordingReceiver listens on that bus from construction to destruction, so
 * its scope decides which lines it sees. Answers come back in the typed command itself, and a line
 * that nobody claims keeps the text that was preset there.
 */
#include "engine/core/ConsoleCommand.h"

#include "tests/engine/core/ConsoleLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

using namespace Lanthorn;

namespace {

// [SECTION] Parsing a typed line

struct ParseCase {
    const wchar_t* line;
    const wchar_t* name;
    std::vector<std::wstring> arguments;
    const char* why;
};

TEST(TypedConsoleCommand, SplitsAtBlanksOnly)
{
    const ParseCase cases[] = {
        {L"  time_pause   1   3 ", L"time_pause", {L"1", L"3"}, "runs of blanks are one separator, ends ignored"},
        {L"E_Exit", L"E_Exit", {}, "a name alone"},
        {L"", L"", {}, "an empty line keeps its empty text as the name"},
        {L"   ", L"   ", {}, "a line without words keeps its whole text as the name"},
        {L"a\tb c", L"a\tb", {L"c"}, "tabs are ordinary characters"},
        {L"SPL_reload \"a b\"", L"SPL_reload", {L"\"a", L"b\""}, "no quoting"},
        {L"X  y\u00c4  Z", L"X", {L"y\u00c4", L"Z"}, "arguments keep their case"},
    };
    for (const ParseCase& c : cases) {
        TypedConsoleCommand typed(c.line);
        EXPECT_EQ(typed.name, c.name) << c.why;
        EXPECT_EQ(typed.arguments, c.arguments) << c.why;
        // The lower-case list must stay parallel to the original one, since getArgument and
        // getArgumentOriginalCase take the same index.
        EXPECT_EQ(typed.lowerArguments.size(), c.arguments.size()) << c.why;
        // The raw text keeps its outer and repeated blanks even where the name is cut out of it.
        EXPECT_EQ(typed.text, c.line) << c.why;
        EXPECT_EQ(typed.cursor, -1);
        EXPECT_TRUE(typed.answer.empty());
    }
}

TEST(TypedConsoleCommand, LowerCasesOnlyAToZ)
{
    TypedConsoleCommand typed(L"SPL_Reload Kurve1 \u00c4RGER");
    EXPECT_EQ(typed.lowerName, L"spl_reload");
    EXPECT_EQ(typed.lowerText, L"spl_reload kurve1 \u00c4rger");
    EXPECT_EQ(typed.getArgument(1), L"\u00c4rger") << "non-ASCII letters keep their case";
    EXPECT_TRUE(typed.is(L"spl_RELOAD"));
    // Case is ignored but the length is not: a name one letter short is no match.
    EXPECT_FALSE(typed.is(L"spl_reloa"));
}

TEST(TypedConsoleCommand, ParseAgainReplacesEverything)
{
    TypedConsoleCommand typed(L"TIME_Pause 1 3");
    // Both argument lists must be emptied before the new line is split. If the old "1" stayed
    // behind, getInt(0) would give 1 here instead of 0.
    typed.parse(L"E_Exit");
    EXPECT_EQ(typed.name, L"E_Exit");
    EXPECT_TRUE(typed.arguments.empty());
    EXPECT_TRUE(typed.lowerArguments.empty());
    EXPECT_EQ(typed.getInt(0), 0);
}

// [SECTION] Argument getters

TEST(TypedConsoleCommand, ArgumentGetters)
{
    // Indexes count from the first word after the name: 0 is Kurve1, 4 is -17x, 8 is 0X1F.
    TypedConsoleCommand typed(L"SPL_reload Kurve1 ff00ff true 1 -17x 2.5e1 99999999999 1e300 0X1F");
    EXPECT_EQ(typed.getArgumentOriginalCase(0), L"Kurve1");
    EXPECT_EQ(typed.getArgument(0), L"kurve1");
    // ff00ff is 255 * 65536 + 0 * 256 + 255 = 16711935.
    EXPECT_EQ(typed.getHex(1), 16711935u);
    EXPECT_FALSE(typed.getBool(2)) << "a word reads as 0";
    EXPECT_TRUE(typed.getBool(3));
    EXPECT_EQ(typed.getInt(4), -17) << "digits up to the first other character";
    EXPECT_DOUBLE_EQ(typed.getDouble(5), 25.0);
    EXPECT_FLOAT_EQ(typed.getFloat(5), 25.0f);
    EXPECT_EQ(typed.getInt(6), INT_MAX) << "overflow saturates";
    // 1e300 still fits a double, but a float ends near 3.4e38, so the narrowing gives infinity.
    EXPECT_TRUE(std::isinf(typed.getFloat(7)) && typed.getFloat(7) > 0) << "beyond the float range";
    EXPECT_EQ(typed.getHex(8), 31u) << "the 0x prefix of strtoul";
}

TEST(TypedConsoleCommand, IndexOutsideTheArgumentsReadsEmpty)
{
    TypedConsoleCommand typed(L"TIME_Pause 1 3");
    // The line has arguments 0 and 1, so 2 is the first index past the end. The two extremes would
    // expose a bounds check that overflows while calculating with the index.
    for (int index : {2, 5, -1, INT_MIN, INT_MAX}) {
        EXPECT_EQ(typed.getInt(index), 0) << index;
        EXPECT_FALSE(typed.getBool(index)) << index;
        EXPECT_EQ(typed.getArgument(index), L"") << index;
        EXPECT_EQ(typed.getArgumentOriginalCase(index), L"") << index;
        EXPECT_EQ(typed.getHex(index), 0u) << index;
        EXPECT_EQ(typed.getDouble(index), 0.0) << index;
    }
}

// [SECTION] Receivers and the bus

// A receiver that records what it runs and answers with the command and its arguments.
class RecordingReceiver : public ConsoleCommandReceiver {
public:
    RecordingReceiver()
    {
        // The number is the least count of arguments; with fewer, the help text becomes the answer
        // and handleCommand is not called.
        addCommand(new ConsoleCommand(L"TIME_Pause", 2, L"TIME_Pause 0/1 Pauseslot; pausiert"));
        addCommand(new ConsoleCommand(L"TIME_UserTimeFaktor", 1, L"TIME_UserTimeFaktor faktor; multipliziert"));
        addCommand(new ConsoleCommand(L"E_Exit", 0, L"E_Exit; beendet"));
    }

    void handleCommand(ConsoleCommand& command, TypedConsoleCommand& typed) override
    {
        // Stores the registered spelling, so a typed "time_pause" is recorded as TIME_Pause.
        runs.push_back(command.name);
        // Argument 0 is the pause flag and argument 1 the slot, so "time_pause 1 3" answers "slot
        // 3 paused 1"; to_wstring prints the bool as 1 or 0.
        if (command.is(L"time_pause"))
            typed.answer = L"slot " + std::to_wstring(typed.getInt(1)) + L" paused " + std::to_wstring(typed.getBool(0));
        else
            typed.answer = L"ran " + command.name;
    }

    void completeArguments(const TypedConsoleCommand& typed, std::vector<std::wstring>& proposals) override
    {
        // Only the argument values are added here; the command name in front of them, as in
        // "TIME_Pause 0", is not this method's work.
        if (typed.is(L"TIME_Pause")) {
            proposals.push_back(L"0");
            proposals.push_back(L"1");
        }
    }

    std::vector<std::wstring> runs;
};


TEST(ConsoleCommandBus, TypedLineReachesItsReceiverAndTheAnswerComesBack)
{
    RecordingReceiver receiver;
    EXPECT_EQ(runConsoleLine(L"  time_pause   1   3 "), L"slot 3 paused 1");
    EXPECT_EQ(runConsoleLine(L"E_EXIT"), L"ran E_Exit");
    EXPECT_EQ(receiver.runs, (std::vector<std::wstring>{L"TIME_Pause", L"E_Exit"}));
}

TEST(ConsoleCommandBus, TooFewArgumentsAnswerWithTheHelpText)
{
    RecordingReceiver receiver;
    EXPECT_EQ(runConsoleLine(L"TIME_Pause 1"), L"TIME_Pause 0/1 Pauseslot; pausiert");
    EXPECT_EQ(runConsoleLine(L"TIME_UserTimeFaktor"), L"TIME_UserTimeFaktor faktor; multipliziert");
    EXPECT_TRUE(receiver.runs.empty());
}

TEST(ConsoleCommandBus, UnknownLineKeepsThePresetAnswer)
{
    RecordingReceiver receiver;
    // Running needs the exact name: the first line is one letter short, and in the last the digit
    // belongs to the name because no blank separates it.
    for (const wchar_t* line : {L"TIME_Paus 1 2", L"", L"   ", L"TIME_Pause1 2"})
        EXPECT_EQ(runConsoleLine(line), L"Befehl nicht gefunden!") << line;
    EXPECT_TRUE(receiver.runs.empty());
}

TEST(ConsoleCommandBus, HandledFlagIsSetOnlyByTheOwningReceiver)
{
    RecordingReceiver receiver;
    bool handled = false;
    TypedConsoleCommand unknown(L"nothing");
    // Calls the receiver directly instead of through the bus, so that the flag can be seen. An
    // unknown name must leave it as it was.
    receiver.onExecute(unknown, handled);
    EXPECT_FALSE(handled);
    TypedConsoleCommand tooShort(L"TIME_Pause");
    receiver.onExecute(tooShort, handled);
    EXPECT_TRUE(handled) << "a known command with too few arguments is handled (by its help text)";
}

TEST(ConsoleCommandBus, EveryReceiverOfTheNameRunsIt)
{
    RecordingReceiver first;
    RecordingReceiver second;
    // Being handled by one receiver does not stop the line from going on to the next.
    runConsoleLine(L"E_Exit");
    EXPECT_EQ(first.runs.size(), 1u);
    EXPECT_EQ(second.runs.size(), 1u);
}

TEST(ConsoleCommandBus, DestroyedReceiverNoLongerListens)
{
    auto receiver = std::make_unique<RecordingReceiver>();
    // Compared relative to this count, because other receivers in the process may be connected
    // too.
    const size_t executeConnections = ConsoleCommandBus::getInstance()->onExecute.connectionCount();
    receiver.reset();
    EXPECT_EQ(ConsoleCommandBus::getInstance()->onExecute.connectionCount(), executeConnections - 1);
    EXPECT_EQ(runConsoleLine(L"E_Exit"), L"Befehl nicht gefunden!");
    EXPECT_TRUE(completeConsoleLine(L"E_").empty());
}

TEST(ConsoleCommandReceiver, FirstRegistrationOfANameStays)
{
    RecordingReceiver receiver;
    // The same name in other case, but needing five arguments. Had it replaced the first record, a
    // bare E_Exit would answer "second record".
    receiver.addCommand(new ConsoleCommand(L"e_exit", 5, L"second record"));
    receiver.addCommand(nullptr);
    ASSERT_NE(receiver.findCommand(L"E_EXIT"), nullptr);
    EXPECT_EQ(receiver.findCommand(L"E_Exit")->helpText, L"E_Exit; beendet");
    EXPECT_EQ(receiver.findCommand(L"E_Exit")->minArguments, 0);
    EXPECT_EQ(runConsoleLine(L"E_Exit"), L"ran E_Exit");
    EXPECT_EQ(completeConsoleLine(L"e_"), (std::vector<std::wstring>{L"E_Exit"})) << "one record, one proposal";
}

// [SECTION] Completion

TEST(ConsoleCommandBus, Completion)
{
    RecordingReceiver receiver;
    struct Case {
        const wchar_t* line;
        std::vector<std::wstring> proposals;
        const char* why;
    } cases[] = {
        {L"time_", {L"TIME_Pause", L"TIME_UserTimeFaktor"}, "a partial name proposes every match, as registered"},
        {L"TIME_Pause", {L"TIME_Pause 0", L"TIME_Pause 1"}, "a complete name proposes complete lines"},
        {L"time_pause 1", {L"TIME_Pause 0", L"TIME_Pause 1"}, "with arguments too"},
        {L"time_ 1", {}, "with arguments, only the exact name counts"},
        {L"time_x", {}, "no command starts so"},
        {L"E_Exit", {}, "a complete name without argument proposals proposes nothing"},
        {L"", {L"TIME_Pause", L"TIME_UserTimeFaktor", L"E_Exit"}, "an empty line proposes every command"},
    };
    // The order of the proposals counts, since the vectors are compared element by element.
    for (const Case& c : cases)
        EXPECT_EQ(completeConsoleLine(c.line), c.proposals) << c.why;
}

TEST(ConsoleCommandBus, CompletionCollectsFromEveryReceiver)
{
    RecordingReceiver clock;
    class OtherReceiver : public ConsoleCommandReceiver {
    public:
        // Overrides neither handler, so its name is proposed from the registration alone.
        OtherReceiver() { addCommand(new ConsoleCommand(L"TIME_Show", 0, L"TIME_Show")); }
    } other;
    std::vector<std::wstring> proposals = completeConsoleLine(L"TIME_");
    // Sorted so that the result does not depend on the order in which the bus asks the receivers.
    std::sort(proposals.begin(), proposals.end());
    EXPECT_EQ(proposals, (std::vector<std::wstring>{L"TIME_Pause", L"TIME_Show", L"TIME_UserTimeFaktor"}));
}

} // namespace
