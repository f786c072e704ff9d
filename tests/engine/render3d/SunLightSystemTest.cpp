// The sun's time of day: phases and their borders, the shaped colour blend, the clock and the
// day length, the "SUN_" commands, sun definitions (good and hostile), cloud records and the
// scene graph's count of the sun's changes.

#include "engine/core/ConsoleCommand.h"
#include "engine/core/NamedObject.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/TextureCube.h"
#include "engine/graphics/TextureManager.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/render3d/SunLightSystem.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <string>

using namespace Lanthorn;

namespace {

// The colours the built-in phases are expected to start with, as red, green, blue, alpha. The byte
// fractions match how definitions spell colours, so 213/255 is the byte D5.
const D3DXVECTOR4 kNight(0, 0, 0, 1);
const D3DXVECTOR4 kMorning(1, 213.0f / 255.0f, 112.0f / 255.0f, 1);
const D3DXVECTOR4 kNoon(1, 242.0f / 255.0f, 199.0f / 255.0f, 1);
const D3DXVECTOR4 kEvening(1, 97.0f / 255.0f, 97.0f / 255.0f, 1);

// Reads the text as a sun definition from the file "sun.def".
void loadText(SunLightSystem& sun, const std::wstring& text)
{
    XMLNode root;
    // A failed ASSERT returns from this helper only. The calling test still runs on, with a sun
    // that never saw the definition, so the first failure reported is the one to read. The 1
    // numbers the text's first line, which the log expectations below count from.
    ASSERT_TRUE(readXML(root, text, 1));
    sun.load(root, L"sun.def");
}

// Counts the sun's changed signal.
struct ChangeCounter : has_slots {
    // Tests compare this with the exact number of announcements, so connect the counter before the
    // step under test.
    int count = 0;
    void onChanged() { ++count; }
};

// Colours are read as bytes times 0.003921569, which is 1/255 to about 1e-7.
void expectColour(const D3DXVECTOR4& actual, const D3DXVECTOR4& expected, const std::string& why)
{
    // The tolerance leaves room for the byte scale: 255 * 0.003921569 is about 1.0000001, not 1.
    // One byte step is about 0.004, so a wrong byte still fails.
    EXPECT_NEAR(actual.x, expected.x, 1e-6) << why;
    EXPECT_NEAR(actual.y, expected.y, 1e-6) << why;
    EXPECT_NEAR(actual.z, expected.z, 1e-6) << why;
    EXPECT_NEAR(actual.w, expected.w, 1e-6) << why;
}

// A NaN or an infinity in one component is enough to fail; a division by an empty phase span would
// show up this way.
bool allFinite(const D3DXVECTOR4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w); }

// Runs a console line through the command bus and gives the answer.
std::wstring type(const std::wstring& line)
{
    TypedConsoleCommand typed(line);
    // The sun is not passed in: the command reaches it through the shared bus, so a SunLightSystem
    // must be alive before a line is typed. The answer is written into the command object itself.
    ConsoleCommandBus::getInstance()->execute(typed);
    return typed.answer;
}

// A world object that shows clouds: records what the sun hands it.
class FakeClouds : public NamedObject, public CloudTarget {
public:
    // Counts colour calls only, so one round of serving a record adds one, although density and
    // speed are handed over as well.
    int calls = 0;
    D3DXVECTOR4 colour;
    D3DXVECTOR2 density;
    float speed = 0;

    void setCloudColor(const D3DXVECTOR4& value) override { ++calls; colour = value; }
    void setCloudDensityOffset(const D3DXVECTOR2& value) override { density = value; }
    void setCloudSpeed(const float& value) override { speed = value; }
};

} // namespace

// [SECTION] Phases and the colour blend

TEST(SunLightSystemTest, StartsAtMidnightOfTheDefaultDay)
{
    SunLightSystem sun;
    EXPECT_EQ(sun.getPhase(), SunLightSystem::NACHT);
    EXPECT_EQ(sun.getNextPhase(), SunLightSystem::MORGEN);
    // Exact comparison is fine here: midnight is the night's own start, so no rounding enters.
    EXPECT_EQ(sun.getPhaseProgress(), 0.0);
    EXPECT_EQ(sun.getDayDuration(), 60.0);
    EXPECT_EQ(sun.getLightDirection(), D3DXVECTOR3(0, -1, 0));
    expectColour(sun.getLightDiffuse(), kNight, "night diffuse");
    expectColour(sun.getLightAmbient(), kNight, "night ambient");
    EXPECT_EQ(sun.getIntensity(), 1.0f);
    EXPECT_EQ(sun.getSkyTexture(), nullptr);
}

TEST(SunLightSystemTest, PhaseBordersAndBlendsOverTheDay)
{
    struct Case {
        int hour, minute;
        int phase;
        // The progress is the linear share of the phase that has passed; the blend is that share
        // after the phase's exponent has shaped it. With the default exponent 4 they differ
        // everywhere but at 0 and 1.
        double progress, blend;
        const char* why;
    };
    const Case cases[] = {
        {0, 0, SunLightSystem::NACHT, 0, 0, "midnight begins the night"},
        {3, 0, SunLightSystem::NACHT, 0.5, 0.0625, "the night's colours change late: 0.5^4"},
        {6, 0, SunLightSystem::NACHT, 1, 1, "a phase start matches the phase before it first"},
        {9, 0, SunLightSystem::MORGEN, 0.5, 0.9375, "the morning's colours change early: 1 - 0.5^4"},
        {12, 0, SunLightSystem::MORGEN, 1, 1, "noon's start closes the morning"},
        {15, 0, SunLightSystem::MITTAG, 0.5, 0.0625, "noon blends like the night"},
        {18, 0, SunLightSystem::MITTAG, 1, 1, "the evening's start closes noon"},
        {21, 0, SunLightSystem::ABEND, 0.5, 0.9375, "the evening ends at the next day's night start"},
    };
    SunLightSystem sun;
    for (const Case& c : cases) {
        // The default phases start at the day fractions 0, 0.25, 0.5 and 0.75. At 21:00 the
        // fraction is 0.875, and the evening runs to the night's start one day later, at 1.0, so
        // its progress is (0.875 - 0.75) / 0.25 = 0.5.
        sun.setTime(c.hour, c.minute, 0);
        EXPECT_EQ(sun.getPhase(), c.phase) << c.why;
        // The modulo closes the circle: after the evening (3) comes the night (0).
        EXPECT_EQ(sun.getNextPhase(), (c.phase + 1) % 4) << c.why;
        EXPECT_NEAR(sun.getPhaseProgress(), c.progress, 1e-12) << c.why;
        EXPECT_NEAR(sun.getColorBlend(), c.blend, 1e-12) << c.why;
    }

    sun.setTime(6, 0, 0);
    // At 6:00 the night is still the current phase, with progress and blend 1, so the colour seen
    // is entirely that of the next phase. The comparison has no tolerance on purpose.
    EXPECT_EQ(sun.getLightDiffuse(), kMorning) << "at a phase's start its colour stands exactly";
    expectColour(sun.getLightAmbient(), D3DXVECTOR4(0.4f, 0.4f, 0.4f, 1), "morning ambient");
    sun.setTime(21, 0, 0);
    // The shaped blend applies here, not the progress of 0.5: red goes from 1 to 1 - 0.9375 =
    // 0.0625.
    expectColour(sun.getLightDiffuse(), kEvening + (kNight - kEvening) * 0.9375f, "evening towards night");
    sun.setTime(9, 0, 0);
    // The direction follows the progress 0.5, not the colour blend 0.9375 that holds at the same
    // hour. The raw midpoint has the squared length 3 * 0.25 = 0.75, hence the root below.
    const D3DXVECTOR3 halfway(-0.5f, 0.5f, -0.5f);
    const float length = std::sqrt(0.75f);
    EXPECT_FLOAT_EQ(sun.getLightDirection().x, halfway.x / length) << "the direction blends linearly, normalised";
    EXPECT_FLOAT_EQ(sun.getLightDirection().y, halfway.y / length);
    EXPECT_FLOAT_EQ(sun.getLightDirection().z, halfway.z / length);
}

TEST(SunLightSystemTest, ClockValuesWrapIntoTheirRanges)
{
    // Each row gives a time and the in-range time it must equal. Hours wrap at 24, minutes and
    // seconds at 60, each on its own. INT_MIN leaves the remainder -8 by 24, which becomes 16;
    // INT_MAX leaves 7 by 60. A wrap that negated INT_MIN would overflow.
    struct Case {
        int hour, minute, second;
        int sameHour, sameMinute, sameSecond;
        const char* why;
    };
    const Case cases[] = {
        {-1, 0, 0, 23, 0, 0, "a negative hour wraps upwards"},
        {25, 61, 0, 1, 1, 0, "minutes do not carry into hours"},
        {0, 0, -1, 0, 0, 59, "nor seconds into minutes"},
        {INT_MIN, INT_MAX, 0, 16, 7, 0, "the extremes of int wrap like any other value"},
    };
    SunLightSystem sun;
    SunLightSystem same;
    for (const Case& c : cases) {
        sun.setTime(c.hour, c.minute, c.second);
        same.setTime(c.sameHour, c.sameMinute, c.sameSecond);
        // Both suns go through the same calculation once the values are wrapped, so the results
        // must be equal to the last bit.
        EXPECT_EQ(sun.getTimeOfDay(), same.getTimeOfDay()) << c.why;
        EXPECT_EQ(sun.getLightDiffuse(), same.getLightDiffuse()) << c.why;
    }
}

TEST(SunLightSystemTest, ColourExponentsShapeTheBlend)
{
    // Every row uses an hour halfway through its phase, where the progress is 0.5 and the two
    // formulas are easy to tell apart: exponent 2 gives 0.25 in an even phase and 0.75 in an odd
    // one.
    struct Case {
        const wchar_t* phase;
        const wchar_t* exponent;
        int hour;
        double blend;
        const char* why;
    };
    const Case cases[] = {
        {L"MORGEN", L"1", 9, 0.5, "exponent 1 blends linearly"},
        {L"NACHT", L"2", 3, 0.25, "even phases: progress^2"},
        {L"ABEND", L"2", 21, 0.75, "odd phases: 1 - (1 - progress)^2"},
        {L"MITTAG", L"0.5", 15, std::sqrt(0.5), "fractional exponents"},
        {L"MITTAG", L"-2", 15, 0.0625, "a negative exponent is refused: the default 4 stays"},
    };
    for (const Case& c : cases) {
        // A new sun for each row keeps an exponent loaded by one row from reaching the next.
        SunLightSystem sun;
        loadText(sun, std::wstring(L"<SUN>\n<") + c.phase + L" EXP_COLOR_LERP=\"" + c.exponent + L"\"/>\n</SUN>");
        sun.setTime(c.hour, 0, 0);
        EXPECT_NEAR(sun.getColorBlend(), c.blend, 1e-12) << c.why;
        // One value for each phase, in the order of the phase numbers, because interpolate picks
        // its two ends by phase and next phase.
        const std::array<float, 4> values = {0, 10, 20, 30};
        const float from = values[sun.getPhase()];
        const float to = values[sun.getNextPhase()];
        // With false the values follow the shaped blend. For the evening row that is 30 + (0 - 30)
        // * 0.75 = 7.5.
        EXPECT_NEAR(sun.interpolate(values.data(), false), from + (to - from) * c.blend, 1e-5)
            << c.why << ": effects blend their own values in step";
        // With true they follow the plain progress, which gives 15 for the same row whatever the
        // exponent is.
        EXPECT_NEAR(sun.interpolate(values.data(), true), from + (to - from) * sun.getPhaseProgress(), 1e-5) << c.why;
    }
}

// [SECTION] The day's length and the console

TEST(SunLightSystemTest, ChangingTheDayLengthKeepsTheTimeOfDay)
{
    SunLightSystem sun;
    sun.setTime(6, 0, 0);
    // 6:00 is a quarter of the day, so 15 of the default 60 seconds. The time of day counts
    // seconds of the game's day, not clock seconds.
    ASSERT_EQ(sun.getTimeOfDay(), 15.0);
    EXPECT_EQ(type(L"SUN_SetDayDuration 120"), L"Tagesdauer geändert auf:120 sek");
    // The time is rescaled with the length, 15 * 120 / 60 = 30, so the fraction stays at 0.25 and
    // the sun does not jump.
    EXPECT_EQ(sun.getTimeOfDay(), 30.0);
    EXPECT_EQ(sun.getDayFraction(), 0.25);

    // A day of length 0 keeps the time as the fraction itself; leaving it starts at midnight.
    EXPECT_EQ(type(L"SUN_SetDayDuration 0"), L"Tagesdauer geändert auf:0 sek");
    // With no length to divide by, noon is stored directly as 0.5, and both getters return the
    // same number.
    sun.setTime(12, 0, 0);
    EXPECT_EQ(sun.getDayFraction(), 0.5);
    EXPECT_EQ(sun.getTimeOfDay(), 0.5);
    // The fraction 0.5 is also noon's start, and a border belongs to the phase before it.
    EXPECT_EQ(sun.getPhase(), SunLightSystem::MORGEN);
    // There is no old length to scale by here: 0.5 / 0 would be no finite number, so the clock
    // restarts instead of being carried over.
    type(L"SUN_SetDayDuration 120");
    EXPECT_EQ(sun.getTimeOfDay(), 0.0);
    EXPECT_EQ(sun.getPhase(), SunLightSystem::NACHT);
}

TEST(SunLightSystemTest, ADayLengthThatIsNoFiniteNumberIsRefused)
{
    SunLightSystem sun;
    sun.setTime(6, 0, 0);
    ChangeCounter counter;
    sun.changed.connect(&counter, &ChangeCounter::onChanged);
    // The last value is written as a number but lies beyond the range of a double, so it must be
    // refused like the spelled-out ones. The answer quotes each value as typed, including its
    // case.
    for (const wchar_t* value : {L"nan", L"inf", L"-INF", L"1e999"}) {
        const std::wstring answer = type(std::wstring(L"SUN_SetDayDuration ") + value);
        EXPECT_EQ(answer, L"Tagesdauer nicht geändert: \"" + std::wstring(value) + L"\" ist keine endliche Zahl");
        EXPECT_EQ(sun.getDayDuration(), 60.0);
        EXPECT_EQ(sun.getTimeOfDay(), 15.0);
    }
    // Checked once after all four values, so a single announcement from any of them fails the
    // test.
    EXPECT_EQ(counter.count, 0) << "nothing changed, so nothing is announced";
}

TEST(SunLightSystemTest, ConsoleCommandsAnswer)
{
    struct Case {
        const wchar_t* line;
        const wchar_t* answer;
        const char* why;
    };
    const Case cases[] = {
        {L"SUN_SetTime 12 0 0", L"Tageszeit geändert auf:12:0:0", "the time as typed"},
        {L"sun_settime -1 75 7", L"Tageszeit geändert auf:-1:75:7", "names in any case; values before wrapping"},
        {L"SUN_SetTime 12 0", L"SUN_SetTime hour min sec;  Zum Ändern der Tageszeit!", "too few arguments"},
        {L"SUN_SetDayDuration", L"SUN_SetDayDuration sec;  Zum Ändern der Tagesdauer!", "no argument"},
        {L"SUN_SetDayDuration 0.1234567", L"Tagesdauer geändert auf:0.123457 sek", "six significant digits"},
        {L"SUN_SetDayDuration 1e7", L"Tagesdauer geändert auf:1e+007 sek", "exponents of three digits"},
    };
    SunLightSystem sun;
    // The rows share one sun and run in order, so the day lengths set by the last rows stay in
    // force after the loop.
    for (const Case& c : cases)
        EXPECT_EQ(type(c.line), c.answer) << c.why;

    // In a day of 86400 seconds the time of day equals the clock time in seconds, so the wrapped
    // time can be read off directly: 23:15:07 is 83707. This also replaces the length the loop
    // left behind.
    type(L"SUN_SetDayDuration 86400");
    type(L"SUN_SetTime -1 75 7");
    EXPECT_DOUBLE_EQ(sun.getTimeOfDay(), 23 * 3600 + 15 * 60 + 7) << "the time set is the wrapped one";
}

// [SECTION] Sun definitions

TEST(SunLightSystemTest, LoadReadsThePhases)
{
    SunLightSystem sun;
    loadText(sun, L"<SUN TAGES_DAUER=\"240\">\n"
                  L"<MORGEN TAG_PARAM=\"0.375\" INTENSITY=\"3\">\n"
                  L"<COLORS DIFFUSE=\"80FF0000\" AMBIENT=\"FF0000FF\"/>\n"
                  L"<LIGHTDIR X=\"0\" Y=\"0\" Z=\"2\"/>\n"
                  L"<USERPARAMS X=\"1\" Y=\"2\" Z=\"3\" W=\"4\"/>\n"
                  L"</MORGEN>\n"
                  L"</SUN>");
    EXPECT_EQ(sun.getPhase(), SunLightSystem::NACHT) << "without UHRZEIT nothing updates";
    EXPECT_EQ(sun.getDayDuration(), 240.0);

    // 0.375 * 240 = 90 seconds. The night now reaches from 0 to 0.375, so its progress is 1 and
    // everything read below is purely the morning's.
    sun.setTime(9, 0, 0); // fraction 0.375: the morning's start
    EXPECT_EQ(sun.getTimeOfDay(), 90.0);
    EXPECT_EQ(sun.getPhase(), SunLightSystem::NACHT);
    EXPECT_EQ(sun.getPhaseProgress(), 1.0);
    expectColour(sun.getLightDiffuse(), D3DXVECTOR4(1, 0, 0, 128.0f / 255.0f), "80FF0000: alpha first, then r, g, b");
    expectColour(sun.getLightAmbient(), D3DXVECTOR4(0, 0, 1, 1), "FF0000FF is blue");
    // The definition gives (0, 0, 2); the direction comes out with length 1.
    EXPECT_EQ(sun.getLightDirection(), D3DXVECTOR3(0, 0, 1));
    EXPECT_EQ(sun.getIntensity(), 3.0f);
    EXPECT_EQ(sun.getUserParams(), D3DXVECTOR4(1, 2, 3, 4));
}

TEST(SunLightSystemTest, ATimeInTheDefinitionShowsItsPhasesAtOnce)
{
    SunLightSystem sun;
    ChangeCounter counter;
    sun.changed.connect(&counter, &ChangeCounter::onChanged);
    // UHRZEIT stands before ABEND on purpose: the evening's colour can only show if the time is
    // applied after all phases have been read. The minute and second left out count as 0, which
    // puts the time exactly on the border at 18:00.
    loadText(sun, L"<SUN>\n<UHRZEIT STUNDE=\"18\"/>\n<ABEND><COLORS DIFFUSE=\"FF00FF00\"/></ABEND>\n</SUN>");
    // One load gives one announcement, however many elements it contains.
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(sun.getPhaseProgress(), 1.0);
    expectColour(sun.getLightDiffuse(), D3DXVECTOR4(0, 1, 0, 1), "the evening colour just read");
}

TEST(SunLightSystemTest, EqualPhaseStartsGiveProgressZero)
{
    struct Case {
        const wchar_t* starts;
        int hour;
        int phase;
        const char* why;
    };
    // With equal starts a phase has no length, and its progress would be 0 / 0. In the last row
    // 2:00 is the fraction 0.083, before the first start at 0.2, so the evening of the day before
    // is still the phase.
    const Case cases[] = {
        {L"0 0 0.5 0.75", 0, SunLightSystem::NACHT, "night and morning begin together"},
        {L"0.5 0.5 0.5 0.5", 12, SunLightSystem::NACHT, "all four at one moment, matched"},
        {L"0.5 0.5 0.5 0.5", 3, SunLightSystem::ABEND, "all four at one moment, not matched"},
        {L"0.2 0.4 0.6 0.8", 2, SunLightSystem::ABEND, "before the first start: the evening, at its start"},
    };
    // The order must match the order of the starts in each row, since the loop below pairs them by
    // position.
    const wchar_t* const names[] = {L"NACHT", L"MORGEN", L"MITTAG", L"ABEND"};
    for (const Case& c : cases) {
        std::wstring text = L"<SUN>\n";
        std::wstring starts = c.starts;
        for (const wchar_t* name : names) {
            // Takes one start off the front for each name. For the last one find gives npos, so
            // substr takes the whole rest and the remainder becomes empty.
            const size_t blank = starts.find(L' ');
            text += std::wstring(L"<") + name + L" TAG_PARAM=\"" + starts.substr(0, blank) + L"\"/>\n";
            starts = blank == std::wstring::npos ? L"" : starts.substr(blank + 1);
        }
        SunLightSystem sun;
        loadText(sun, text + L"</SUN>");
        sun.setTime(c.hour, 0, 0);
        EXPECT_EQ(sun.getPhase(), c.phase) << c.why;
        EXPECT_EQ(sun.getPhaseProgress(), 0.0) << c.why;
        // A NaN progress would spread into every blended value, so colour and direction are
        // checked as well as the progress.
        EXPECT_TRUE(allFinite(sun.getLightDiffuse())) << c.why;
        EXPECT_TRUE(std::isfinite(sun.getLightDirection().x)) << c.why;
    }
}

TEST(SunLightSystemTest, ValuesThatAreNoFiniteNumbersAreRefusedAndLogged)
{
    DefaultLogThresholds thresholds;
    // Must exist before the load, since the refusals are logged while the definition is read.
    LogCapture log;
    SunLightSystem sun;
    loadText(sun, L"<SUN TAGES_DAUER=\"nan\">\n"
                  L"<MORGEN TAG_PARAM=\"inf\" INTENSITY=\"1e999\" EXP_COLOR_LERP=\"-inf\">\n"
                  L"<LIGHTDIR X=\"nan\" Y=\"2\" Z=\"3\"/>\n"
                  L"<USERPARAMS W=\"-nan\"/>\n"
                  L"</MORGEN>\n"
                  L"<CLOUD_PARAM>\n<NACHT SPEED=\"inf\" DENSITY=\"nan 0.5\"/>\n</CLOUD_PARAM>\n"
                  L"</SUN>");
    EXPECT_EQ(sun.getDayDuration(), 60.0);
    sun.setTime(6, 0, 0);
    // The night runs to 0.25 and 6:00 is 0.25, so progress 1 shows that the refused start left the
    // default in place.
    EXPECT_EQ(sun.getPhaseProgress(), 1.0) << "the morning still starts at 0.25";
    EXPECT_EQ(sun.getIntensity(), 1.0f);
    EXPECT_EQ(sun.getUserParams(), D3DXVECTOR4(0, 0, 0, 0));
    const D3DXVECTOR3 direction(-1, 2, 3);
    // Refusal works on single components: X keeps the default -1 while Y and Z are taken, giving
    // (-1, 2, 3) with the squared length 1 + 4 + 9 = 14.
    EXPECT_FLOAT_EQ(sun.getLightDirection().x, direction.x / std::sqrt(14.0f)) << "only X was refused";
    // Refused values do not cost the record: it is still created, with 0 in their place and the
    // good second density kept.
    ASSERT_EQ(sun.getClouds().size(), 1u);
    EXPECT_EQ(sun.getClouds()[0]->speed[0], 0.0f);
    EXPECT_EQ(sun.getClouds()[0]->density[0], D3DXVECTOR2(0, 0.5f));

    for (const char* expected :
         {"sun.def:1: SUN TAGES_DAUER \"nan\"", "sun.def:2: MORGEN TAG_PARAM \"inf\"", "sun.def:2: MORGEN INTENSITY \"1e999\"",
          "sun.def:2: MORGEN EXP_COLOR_LERP \"-inf\"", "sun.def:3: LIGHTDIR X \"nan\"", "sun.def:4: USERPARAMS W \"-nan\"",
          "sun.def:7: NACHT SPEED \"inf\"", "sun.def:7: NACHT DENSITY x \"nan\""})
        EXPECT_NE(log.text.find(expected), std::string::npos) << expected << "\n" << log.text;
}

TEST(SunLightSystemTest, HugeValuesBlendWithoutOverflow)
{
    SunLightSystem sun;
    // Each value fits its type, but the obvious sums do not: 3e38 - (-3e38) exceeds the largest
    // float, about 3.4e38, and 3 * 1e308 exceeds the largest double, about 1.8e308, if the hour is
    // multiplied in before dividing by 24. The two light directions are opposite and cancel at the
    // halfway point, so normalising must cope with that too.
    loadText(sun, L"<SUN TAGES_DAUER=\"1e308\">\n"
                  L"<NACHT><LIGHTDIR X=\"3e38\" Y=\"0\" Z=\"0\"/><USERPARAMS X=\"-3e38\"/></NACHT>\n"
                  L"<MORGEN INTENSITY=\"3e38\"><LIGHTDIR X=\"-3e38\" Y=\"0\" Z=\"0\"/><USERPARAMS X=\"3e38\"/></MORGEN>\n"
                  L"<UHRZEIT STUNDE=\"3\"/>\n"
                  L"</SUN>");
    EXPECT_DOUBLE_EQ(sun.getPhaseProgress(), 0.5);
    EXPECT_TRUE(std::isfinite(sun.getUserParams().x));
    EXPECT_TRUE(std::isfinite(sun.getIntensity()));
    EXPECT_TRUE(std::isfinite(sun.getLightDirection().x));
}

// [SECTION] Clouds, cube maps and the scene graph

TEST(SunLightSystemTest, CloudRecordsServeOnlyTheirTargets)
{
    SunLightSystem sun;
    loadText(sun, L"<SUN>\n<CLOUD_PARAM>\n"
                  L"<MORGEN COLOR=\"FFFFFFFF\" SPEED=\"2\" DENSITY=\"1 3\"/>\n"
                  L"<MITTAG COLOR=\"00000000\" SPEED=\"6\" DENSITY=\"5\"/>\n"
                  L"</CLOUD_PARAM>\n<CLOUD_PARAM/>\n</SUN>");
    // The empty CLOUD_PARAM counts as a record as well.
    ASSERT_EQ(sun.getClouds().size(), 2u);
    EXPECT_EQ(sun.getClouds()[0]->getTarget(), nullptr) << "a loaded record has no target";
    // The index is the phase number, so 2 is MITTAG.
    EXPECT_EQ(sun.getClouds()[0]->density[2], D3DXVECTOR2(5, 0)) << "a missing second density keeps its value";

    FakeClouds clouds;
    sun.getClouds()[0]->setTarget(&clouds);
    // One reference is the test's own from construction, the other belongs to the record.
    EXPECT_EQ(clouds.getRefCount(), 2) << "the record holds a reference";
    sun.setTime(9, 0, 0); // morning, blend 0.9375 towards noon
    EXPECT_EQ(clouds.calls, 1) << "only the record with a target is served";
    // White blends towards 00000000, so each channel, alpha included, is 1 - 0.9375 = 0.0625.
    expectColour(clouds.colour, D3DXVECTOR4(0.0625f, 0.0625f, 0.0625f, 0.0625f), "cloud colour");
    // The three cloud values follow the shaped blend like the colours: density x goes from 1 to 5
    // and reaches 4.75, speed goes from 2 to 6 and reaches 5.75.
    EXPECT_FLOAT_EQ(clouds.density.x, 1 + 4 * 0.9375f);
    EXPECT_FLOAT_EQ(clouds.density.y, 3 - 3 * 0.9375f);
    EXPECT_FLOAT_EQ(clouds.speed, 2 + 4 * 0.9375f);

    // A new definition with clouds replaces the records, which let their targets go.
    loadText(sun, L"<SUN><CLOUD_PARAM/></SUN>");
    EXPECT_EQ(clouds.getRefCount(), 1);
    sun.setTime(9, 0, 0);
    // The new record has no target, so the update reaches nobody and the count stays.
    EXPECT_EQ(clouds.calls, 1);
}

TEST(SunLightSystemTest, CloudEntriesBeyondTheLimitAreSkippedAndLogged)
{
    DefaultLogThresholds thresholds;
    LogCapture log;
    std::wstring text = L"<SUN>\n";
    // Goes 36 entries past the limit. The message expected below says 100 in plain digits, so this
    // sum must come to 100; a change of MAX_CLOUDS needs the 36 or the text adjusted.
    for (unsigned i = 0; i < SunLightSystem::MAX_CLOUDS + 36; ++i)
        text += L"<CLOUD_PARAM><NACHT SPEED=\"1\"/></CLOUD_PARAM>\n";
    SunLightSystem sun;
    loadText(sun, text + L"</SUN>");
    EXPECT_EQ(sun.getClouds().size(), SunLightSystem::MAX_CLOUDS);
    const std::string expected = "sun.def:" + std::to_string(SunLightSystem::MAX_CLOUDS + 2) + ": SUN has 100 CLOUD_PARAM";
    EXPECT_NE(log.text.find(expected), std::string::npos) << log.text;
}

TEST(SunLightSystemTest, CubeMapsAreHeldByReference)
{
    DefaultLogThresholds thresholds;
    LogCapture log;
    TextureManager* textures = D3DInterface::getInstance()->getTextureManager();
    auto* sky = new TextureCube();
    sky->setName(L"SunTestSky");
    ASSERT_TRUE(textures->addTexture(sky, true));
    {
        SunLightSystem sun;
        loadText(sun, L"<SUN SKY_MAP=\"SunTestSky\" BACKGROUND_MAP=\"SunTestSky\" ENVIRONMENT_MAP=\"Fehlt\"/>");
        EXPECT_EQ(sun.getSkyTexture(), sky);
        EXPECT_EQ(sun.getBackgroundTexture(), sky);
        EXPECT_EQ(sun.getEnvironmentTexture(), nullptr);
        // One reference from before the load, one for the sky and one for the background: the same
        // texture in two places is counted twice.
        EXPECT_EQ(sky->getRefCount(), 3);
        EXPECT_NE(log.text.find("sun.def:1: SUN ENVIRONMENT_MAP: no cube texture named \"Fehlt\""), std::string::npos)
            << log.text;

        loadText(sun, L"<SUN BACKGROUND_MAP=\"\"/>");
        EXPECT_EQ(sun.getBackgroundTexture(), nullptr) << "a named map replaces the one held";
        // This definition does not mention SKY_MAP, so the sky map stays and still holds its
        // reference.
        EXPECT_EQ(sky->getRefCount(), 2);
    }
    // The inner block ends the sun's life while the texture is still there to be asked for its
    // count.
    EXPECT_EQ(sky->getRefCount(), 1) << "the sun let its maps go";
    // The manager belongs to the shared device interface and outlives the test, so the texture
    // added here is cleared out again.
    textures->releaseAll();
}

TEST(SceneGraphSunTest, TheGraphCountsTheSunsChanges)
{
    SceneGraph graph;
    // Only the difference is tested, so the version a new graph starts with does not matter.
    const int before = graph.getLightVersion();
    graph.getSunLightSystem().setTime(9, 0, 0);
    // The same time again is intended: each setTime counts as a change, even when nothing differs.
    graph.getSunLightSystem().setTime(9, 0, 0);
    EXPECT_EQ(graph.getLightVersion(), before + 2);
    XMLNode quiet(L"SUN");
    graph.getSunLightSystem().load(quiet);
    EXPECT_EQ(graph.getLightVersion(), before + 2) << "a definition without a time does not update";
}
