// Tests of the language manager (loading, merging, current language, fallback, used
// characters) and of the typed text formatter behind Text::format.

#include "engine/graphics/LanguageManager.h"

#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "tests/engine/devices/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

// Loads a language file given as text into the manager.
void loadText(LanguageManager& manager, const std::wstring& text, const std::wstring& fileName = L"test.lng")
{
    // A failed ASSERT here leaves this helper alone; the calling test continues with the manager
    // as it was. The final 1 makes readXML take its argument as the XML text itself, not as a
    // path.
    XMLNode root;
    ASSERT_TRUE(readXML(root, text, 1));
    // The name is what log messages cite; nothing is read from it.
    manager.load(root, fileName);
}

// Records every languageChanged emission.
class LanguageListener : public has_slots {
public:
    void onLanguageChanged(const std::wstring& name) { names.push_back(name); }
    // One entry for each signal, in order, so repeated signals can be counted.
    std::vector<std::wstring> names;
};

// Used by the formatter cases for values that have no digits to print.
const double INFINITY_VALUE = std::numeric_limits<double>::infinity();
const double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();

// DEF_LANGUAGE names the second language in the file, so the tests can tell it from the first one
// loaded, which is the fallback choice. ONLY_EN has no German text on purpose.
const wchar_t* const TWO_LANGUAGES =
    L"<TEXTE DEF_LANGUAGE=\"DEUTSCH\">"
    L"<TEXT NAME=\"HELLO\" LANG=\"ENGLISH\"> \"|Hello|\" </TEXT>"
    L"<TEXT NAME=\"HELLO\" LANG=\"DEUTSCH\"> \"|Hallo|\" </TEXT>"
    L"<TEXT NAME=\"ONLY_EN\" LANG=\"ENGLISH\"> \"|English only|\" </TEXT>"
    L"</TEXTE>";

} // namespace

// [SECTION] Loading and lookups

TEST(LanguageManagerTest, DefLanguageChoosesTheCurrentLanguageAndSignalsOnce)
{
    LanguageManager manager;
    LanguageListener listener;
    // Connected before loading, because the signal is sent during the load.
    manager.languageChanged.connect(&listener, &LanguageListener::onLanguageChanged);
    loadText(manager, TWO_LANGUAGES);

    // Two languages are loaded, but the listener hears of the final choice alone, not of an
    // interim English.
    EXPECT_EQ(listener.names, std::vector<std::wstring>{L"DEUTSCH"});
    EXPECT_EQ(manager.getCurrentLanguageName(), L"DEUTSCH");
    EXPECT_EQ(manager.getString(L"HELLO"), L"Hallo");
    // A key the current language lacks is missing, even when another language has it.
    EXPECT_EQ(manager.getText(L"ONLY_EN"), nullptr);
    // With a current language, an unknown key gives a null Text but an empty string, so getString
    // needs no null check while getText does.
    EXPECT_EQ(manager.getString(L"ONLY_EN"), L"");
    EXPECT_EQ(manager.getText(L"hello"), nullptr); // keys are case-sensitive
    ASSERT_NE(manager.getLanguage(L"ENGLISH"), nullptr);
    EXPECT_EQ(manager.getLanguage(L"ENGLISH")->getText(L"HELLO")->getBody(), L"Hello");
}

TEST(LanguageManagerTest, WithoutALanguageEveryLookupAnswersWithTheFallback)
{
    LanguageManager manager;
    // The first pass asks a manager that has loaded nothing, the second one that has loaded a file
    // without texts; both must answer alike.
    for (int pass = 0; pass < 2; ++pass) {
        // Without a language the answer is a placeholder Text and not null, unlike the lookup of
        // an unknown key once a language is current.
        Text* text = manager.getText(L"ANY_KEY");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getName(), L"Default_Error");
        EXPECT_EQ(text->getBody(), L"");
        EXPECT_EQ(manager.getString(L"ANY_KEY"), L"");
        // The placeholder's body is empty, so the argument finds no conversion and is ignored.
        EXPECT_EQ(manager.format(L"ANY_KEY", {1}), L"");
        // A file without TEXT elements leaves the manager without a language.
        loadText(manager, L"<TEXTE DEF_LANGUAGE=\"ENGLISH\"><OTHER NAME=\"X\"/></TEXTE>");
    }
    EXPECT_EQ(manager.getCurrentLanguage(), nullptr);
}

TEST(LanguageManagerTest, BodyJoinsTheBareValuesInOrder)
{
    LanguageManager manager;
    // There is no DEF_LANGUAGE, so the first language loaded, L, becomes current and the lookup
    // below finds the key.
    loadText(manager, L"<T><TEXT NAME=\"K\" LANG=\"L\"> \"|A|\" \"|B|\" \"|C|\" </TEXT></T>");
    Text* text = manager.getText(L"K");
    ASSERT_NE(text, nullptr);
    // The values are joined with nothing between them; any blank must stand inside a value.
    EXPECT_EQ(text->getBody(), L"ABC");
    EXPECT_EQ(text->getValues(), (std::vector<std::wstring>{L"A", L"B", L"C"}));
    EXPECT_EQ(text->getLanguage(), L"L");
}

TEST(LanguageManagerTest, TheFirstTextOfAKeyInALanguageWinsAcrossFiles)
{
    LanguageManager manager;
    loadText(manager, L"<T DEF_LANGUAGE=\"EN\">"
                      L"<TEXT NAME=\"K\" LANG=\"EN\"> \"|first|\" </TEXT>"
                      L"<TEXT NAME=\"K\" LANG=\"EN\"> \"|second|\" </TEXT>"
                      L"<TEXT NAME=\"K\" LANG=\"DE\"> \"|erster|\" </TEXT></T>");
    // Kept across the second load to show that existing Text objects are neither replaced nor
    // moved.
    Text* kept = manager.getText(L"K");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getBody(), L"first");

    // A second file adds new keys and a new language but never replaces a text.
    loadText(manager, L"<T><TEXT NAME=\"K\" LANG=\"EN\"> \"|third|\" </TEXT>"
                      L"<TEXT NAME=\"NEW\" LANG=\"EN\"> \"|new|\" </TEXT>"
                      L"<TEXT NAME=\"K\" LANG=\"FR\"> \"|premier|\" </TEXT></T>");
    EXPECT_EQ(manager.getText(L"K"), kept); // borrowed pointers stay valid across loads
    EXPECT_EQ(kept->getBody(), L"first");
    EXPECT_EQ(manager.getString(L"NEW"), L"new");
    EXPECT_EQ(manager.getLanguage(L"DE")->getText(L"K")->getBody(), L"erster");
    // Languages are listed in the order they first appeared, across both files.
    EXPECT_EQ(manager.getLanguageNames(), (std::vector<std::wstring>{L"EN", L"DE", L"FR"}));
}

// Which language is current after each load of a sequence.
TEST(LanguageManagerTest, CurrentLanguageFollowsDefLanguageOnlyWhenItIsLoaded)
{
    struct Load {
        const wchar_t* file;
        const wchar_t* current;
        // The signals of this load alone; the listener is cleared before each one.
        std::vector<std::wstring> signalled;
        const char* why;
    };
    const wchar_t* enAndDe = L"<T DEF_LANGUAGE=\"XX\"><TEXT NAME=\"K\" LANG=\"EN\"/><TEXT NAME=\"K\" LANG=\"DE\"/></T>";
    // The rows build on each other, since one manager takes them all in turn: the fourth switches
    // to DE, which came with the first row, and the fifth depends on that switch. Moving or
    // removing a row changes what the later ones should expect.
    const std::vector<Load> loads = {
        {enAndDe, L"EN", {L"EN"}, "an unknown DEF_LANGUAGE on the first load: the first language loaded"},
        {L"<T DEF_LANGUAGE=\"YY\"><TEXT NAME=\"K\" LANG=\"FR\"/></T>", L"EN", {}, "an unknown DEF_LANGUAGE later changes nothing"},
        {L"<T><TEXT NAME=\"Q\" LANG=\"IT\"/></T>", L"EN", {}, "no DEF_LANGUAGE changes nothing"},
        {L"<T DEF_LANGUAGE=\"DE\"/>", L"DE", {L"DE"}, "DEF_LANGUAGE naming a language loaded before switches to it"},
        {L"<T DEF_LANGUAGE=\"DE\"/>", L"DE", {L"DE"}, "naming the current language again signals again"},
        {L"<T DEF_LANGUAGE=\"\"><TEXT NAME=\"K\"/></T>", L"", {L""}, "a TEXT without LANG belongs to the language with the empty name"},
    };
    LanguageManager manager;
    LanguageListener listener;
    manager.languageChanged.connect(&listener, &LanguageListener::onLanguageChanged);
    for (const Load& load : loads) {
        listener.names.clear();
        loadText(manager, load.file);
        EXPECT_EQ(manager.getCurrentLanguageName(), load.current) << load.why;
        // The last row expects an empty name, which by itself would not show that a language is
        // really current.
        ASSERT_NE(manager.getCurrentLanguage(), nullptr) << load.why;
        EXPECT_EQ(manager.getCurrentLanguage()->getName(), load.current) << load.why;
        EXPECT_EQ(listener.names, load.signalled) << load.why;
    }
}

TEST(LanguageManagerTest, UsedCharactersHoldEachCharacterOnceInFirstSeenOrder)
{
    LanguageManager manager;
    loadText(manager, L"<T><TEXT NAME=\"A\" LANG=\"EN\"> \"|ab|\" </TEXT><TEXT NAME=\"B\" LANG=\"EN\"> \"|ba|\" </TEXT>"
                      L"<TEXT NAME=\"A\" LANG=\"DE\"> \"|b\u00e4|\" </TEXT>"
                      L"<TEXT NAME=\"A\" LANG=\"EN\"> \"|zzz|\" </TEXT></T>"); // a dropped duplicate adds nothing
    // 'a' and 'b' occur in two English texts and 'b' in the German one as well, yet each is listed
    // once.
    EXPECT_EQ(manager.getUsedCharacters(), (std::vector<char16_t>{u'a', u'b', u'\u00e4'}));

    // A later file's characters join; characters beyond U+FFFF have no 16-bit code.
    loadText(manager, L"<T><TEXT NAME=\"C\" LANG=\"EN\"> \"|\U0001F0A1c\u20ac a|\" </TEXT></T>");
    EXPECT_EQ(manager.getUsedCharacters(), (std::vector<char16_t>{u'a', u'b', u'c', u'\u20ac', u' ', u'\u00e4'}));

    // Text::collectCharacters appends to a list it is given, skipping what it holds.
    std::vector<char16_t> list = {u'c'};
    // Text C also contains 'c', which the list already holds; the rest follows in the order of the
    // body, with the playing card left out.
    manager.getText(L"C")->collectCharacters(list);
    EXPECT_EQ(list, (std::vector<char16_t>{u'c', u'\u20ac', u' ', u'a'}));
}

TEST(LanguageManagerTest, LocaleAttributesDecideTheDecimalSeparator)
{
    struct Case {
        const wchar_t* attributes;
        const char* locale;
        const wchar_t* expected;
    };
    // A USE_COMMA other than 0 sets the fixed locale French_Canada.1252 and overrides SET_LOCALE,
    // while 0 leaves SET_LOCALE in force: fr_FR with USE_COMMA 0 still writes "2,5". The locale
    // then decides the separator that Text::format uses.
    const std::vector<Case> cases = {
        {L"", "", L"2.5"},
        {L"USE_COMMA=\"1\"", "French_Canada.1252", L"2,5"},
        {L"USE_COMMA=\"0\"", "", L"2.5"},
        {L"USE_COMMA=\"true\"", "", L"2.5"}, // booleans are numbers: "true" reads as 0
        {L"SET_LOCALE=\"German_Germany.1252\"", "German_Germany.1252", L"2,5"},
        {L"SET_LOCALE=\"de_DE.UTF-8\"", "de_DE.UTF-8", L"2,5"},
        {L"SET_LOCALE=\"English_United States.1252\"", "English_United States.1252", L"2.5"},
        {L"SET_LOCALE=\"C\"", "C", L"2.5"},
        {L"SET_LOCALE=\"English\" USE_COMMA=\"2\"", "French_Canada.1252", L"2,5"}, // USE_COMMA replaces SET_LOCALE
        {L"SET_LOCALE=\"fr_FR\" USE_COMMA=\"0\"", "fr_FR", L"2,5"},
    };
    for (const Case& c : cases) {
        LanguageManager manager;
        loadText(manager, std::wstring(L"<T><TEXT NAME=\"K\" LANG=\"EN\" ") + c.attributes + L"> \"|%.1f|\" </TEXT></T>");
        const Text* text = manager.getText(L"K");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getLocale(), c.locale) << toUtf8(c.attributes);
        EXPECT_EQ(text->format({2.5}), c.expected) << toUtf8(c.attributes);
        // The process's own number formatting is never touched.
        char buffer[16];
        // snprintf follows the C locale of the process, so it would print "2,5" if formatting a
        // text had changed that locale.
        std::snprintf(buffer, sizeof buffer, "%.1f", 2.5);
        EXPECT_STREQ(buffer, "2.5");
        // With a null pointer setlocale changes nothing and returns the current setting.
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    }
}

TEST(LanguageManagerTest, BrokenTextsAreLoggedWithTheFileAndKeptOrSkipped)
{
    LanguageManager manager;
    // In place before the load, which is when the messages are written.
    LogCapture log;
    loadText(manager,
             L"<T DEF_LANGUAGE=\"NOPE\">"
             L"<TEXT LANG=\"EN\"> \"|nameless|\" </TEXT>"
             L"<TEXT NAME=\"DUP\" LANG=\"EN\"> \"|one|\" </TEXT>"
             L"<TEXT NAME=\"DUP\" LANG=\"EN\"> \"|two|\" </TEXT>"
             L"<TEXT NAME=\"BAD\" LANG=\"EN\"> \"|%q and %|\" </TEXT></T>",
             L"data\\broken.lng");
    // One fragment for each problem in the text above, and the file's name, by which a translator
    // can find the place.
    for (const char* part : {"data\\broken.lng", "TEXT without NAME", "\"DUP\" of language \"EN\"", "\"BAD\"",
                             "DEF_LANGUAGE \"NOPE\""})
        EXPECT_NE(log.text.find(part), std::string::npos) << part << "\nlog: " << log.text;
    EXPECT_EQ(manager.getString(L"DUP"), L"one");
    // The faulty text stays usable: %q and the lone percent sign each become "<?>" and the rest is
    // kept.
    EXPECT_EQ(manager.format(L"BAD", {1}), L"<?> and <?>");
    // The nameless text, the first DUP and BAD; the second DUP was dropped.
    EXPECT_EQ(manager.getLanguage(L"EN")->getTexts().size(), 3u); // the nameless text is kept under its id
}

TEST(LanguageManagerTest, AMissingFileLoadsNothingAndSaysSo)
{
    LanguageManager manager;
    LogCapture log;
    // The failure is reported three ways: the return value, a log message with the name, and a
    // manager that still has no language.
    EXPECT_FALSE(manager.loadFile(L"data\\no_such_file.lng"));
    EXPECT_NE(log.text.find("no_such_file.lng"), std::string::npos);
    EXPECT_EQ(manager.getCurrentLanguage(), nullptr);
}

// [SECTION] Formatting

// Every argument type, flags, widths and precisions, and every mismatch.
TEST(TextFormatTest, FillsConversionsFromTypedArguments)
{
    struct Case {
        const wchar_t* format;
        // Each argument carries its own type, and the formatter goes by that type and not by the
        // conversion. This is why 2 for %f or L'x' for %s can be refused instead of being misread.
        std::vector<FormatArg> args;
        const wchar_t* expected;
        const char* why;
    };
    // Some results worth tracing: "%05.3d" of 7 first becomes 007 and is then filled with blanks,
    // because a precision switches zero padding off. "%.0d" of 0 writes nothing. A width of -3
    // from an argument means left-aligned in 3. "%5%" is a plain percent sign. 0xD800 is half of a
    // surrogate pair and 0x110000 lies past the last Unicode code. "%1$d" is refused at the '$',
    // after which the 'd' is ordinary text.
    const std::vector<Case> cases = {
        // integers
        {L"%d|%i", {42, -7}, L"42|-7", "signed decimal"},
        {L"%d", {2147483647u}, L"2147483647", "an unsigned for %d"},
        {L"%d", {-9000000000LL}, L"-9000000000", "64-bit values keep their size"},
        {L"%u", {4294967295u}, L"4294967295", "unsigned decimal"},
        {L"%u", {-1}, L"4294967295", "a negative int for %u: its 32-bit two's complement"},
        {L"%x|%X|%#x|%#X|%#x", {255, 255, 255, 255, 0}, L"ff|FF|0xff|0XFF|0", "hexadecimal, alternate form"},
        {L"%x", {-1}, L"ffffffff", "a negative int for %x"},
        {L"[%5d][%-5d][%05d][%+d][% d][%+d]", {42, 42, -42, 42, 42, -3}, L"[   42][42   ][-0042][+42][ 42][-3]", "width and flags"},
        {L"[%.3d][%5.3d][%.0d][%05.3d]", {7, -7, 0, 7}, L"[007][ -007][][  007]", "precision is a minimum of digits; it ends zero padding"},
        {L"%ld %lld %hd %I64d %zu %lu", {1, 2, 3, 4, 5u, 6u}, L"1 2 3 4 5 6", "length modifiers are accepted and ignored"},
        {L"[%*d][%-*d][%.*d][%*d]", {4, 1, 3, 2, 3, 3, -3, 4}, L"[   1][2  ][003][4  ]", "width and precision from arguments"},
        // doubles
        {L"%f|%.2f|%.0f|%#.0f", {1.5, 2.345, 2.7, 3.0}, L"1.500000|2.35|3|3.", "fixed notation"},
        {L"[%8.2f][%-8.2f][%08.2f][%+.1f][% .1f]", {3.14159, 3.14159, -3.14159, 2.0, 2.0},
         L"[    3.14][3.14    ][-0003.14][+2.0][ 2.0]", "width and flags for doubles"},
        {L"%.1f|%f", {-0.0, 1e20}, L"-0.0|100000000000000000000.000000", "negative zero, large numbers"},
        {L"%f|%F|%05f", {INFINITY_VALUE, -INFINITY_VALUE, NAN_VALUE}, L"inf|-INF|  nan", "infinities and NaN, never zero-padded"},
        {L"%g|%g|%G|%.3g", {0.5, 1e6, 2.5e-5, 1234.5}, L"0.5|1e+006|2.5E-005|1.23e+003", "the engine's %g form"},
        {L"%.1f", {2.5f}, L"2.5", "a float is a double"},
        // characters and strings
        {L"%c%c%c", {L'A', 0xE4, 0x20AC}, L"A\u00e4\u20ac", "characters and character codes"},
        {L"[%3c][%-3c]", {L'x', L'y'}, L"[  x][y  ]", "character width"},
        {L"%s and %s", {L"Klondike", std::wstring(L"Spider")}, L"Klondike and Spider", "wide strings"},
        {L"[%8s][%-8s][%.3s][%6.2s]", {L"Karo", L"Karo", L"Kreuz", L"Pik"}, L"[    Karo][Karo    ][Kre][    Pi]", "string width and precision"},
        {L"%S", {L"\u00c4rger"}, L"\u00c4rger", "%S takes a wide string too"},
        {L"%s", {L""}, L"", "an empty string"},
        // percent signs and plain text
        {L"100%% sure, %5%", {}, L"100% sure, %", "percent signs take no argument"},
        {L"no conversions", {1, 2}, L"no conversions", "extra arguments are ignored"},
        {L"", {}, L"", "an empty text"},
        // mismatches
        {L"%d and %d", {1}, L"1 and <?>", "a missing argument"},
        {L"%s", {}, L"<?>", "no arguments at all"},
        {L"%d", {2.5}, L"<?>", "a double for an integer"},
        {L"%f", {2}, L"<?>", "an integer for a double"},
        {L"%s", {7}, L"<?>", "an integer for a string"},
        {L"%s", {L'x'}, L"<?>", "a character for a string"},
        {L"%d", {L"12"}, L"<?>", "a string for an integer"},
        {L"%c", {L"x"}, L"<?>", "a string for a character"},
        {L"%c|%c|%c", {0, 0xD800, 0x110000}, L"<?>|<?>|<?>", "codes that are no characters"},
        {L"%c", {-65}, L"<?>", "a negative character code"},
        {L"%s", {static_cast<const wchar_t*>(nullptr)}, L"<?>", "a null string pointer"},
        {L"%d %s", {L"x", L"y"}, L"<?> y", "a refused argument is still used up"},
        {L"%q %d", {5}, L"<?> 5", "an unknown conversion takes no argument"},
        {L"%n %p %e %o", {1, 2, 3, 4}, L"<?> <?> <?> <?>", "conversions this formatter does not write"},
        {L"50%", {}, L"50<?>", "a percent sign at the end"},
        {L"%5.2", {}, L"<?>", "a conversion cut off by the end"},
        {L"%1$d", {1}, L"<?>d", "positional arguments are not supported"},
        {L"[%*d]", {L"x", 5}, L"[<?>]", "a width argument that is no integer"},
        {L"[%*d]", {3}, L"[<?>]", "a width argument without a value"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatText(c.format, c.args), c.expected) << c.why << ": " << toUtf8(c.format);
}

TEST(TextFormatTest, DecimalCommaChangesOnlyNumbersWrittenByTheFormatter)
{
    // The last parameter asks for the comma. The "1.5" in the format and the "v1.0" from the
    // string argument are text and keep their points.
    EXPECT_EQ(formatText(L"%.2f; %g; %d; %s; 1.5", {1234.5, 0.25, 3, L"v1.0"}, true), L"1234,50; 0,25; 3; v1.0; 1.5");
    // In exponent form just the point of the mantissa changes.
    EXPECT_EQ(formatText(L"%g", {1.5e10}, true), L"1,5e+010");
}

TEST(TextFormatTest, OutputHasNoLengthLimitButFieldsAreCapped)
{
    // Bodies of 63 and 64 characters, and beyond, keep everything the arguments bring.
    for (size_t bodyLength : {size_t(63), size_t(64), size_t(600)}) {
        // Two characters fewer, to make room for the "%s" appended next; the body then has exactly
        // `bodyLength` characters.
        std::wstring body(bodyLength - 2, L'x');
        body += L"%s";
        std::wstring argument(3000, L'y');
        // The argument replaces the two characters of "%s": a body of 63 gives 61 + 3000 = 3061.
        EXPECT_EQ(formatText(body, {argument}).size(), bodyLength - 2 + 3000);
    }
    // A hostile width or precision is cut to FORMAT_MAX_FIELD instead of asking for gigabytes.
    EXPECT_EQ(formatText(L"%999999999d", {1}).size(), size_t(FORMAT_MAX_FIELD));
    // The smallest int, written as a subtraction because 2147483648 does not fit an int. As a
    // negative width it means left-aligned, but its positive counterpart does not exist in an int,
    // so it must not simply be negated.
    EXPECT_EQ(formatText(L"%*d", {-2147483647 - 1, 1}).size(), size_t(FORMAT_MAX_FIELD));
    // The cap applies to the digits after the point; the two extra characters are "1" and the
    // point.
    EXPECT_EQ(formatText(L"%.999999999f", {1.0}).size(), size_t(FORMAT_MAX_FIELD) + 2);
    // 1e308 has 309 digits before the point, and these are not cut by the cap on the precision.
    EXPECT_EQ(formatText(L"%.99999f", {1e308}).size(), size_t(309 + 1 + FORMAT_MAX_FIELD));
}

TEST(TextFormatTest, ArgumentKindsDescribeWhatAFormatAsksFor)
{
    struct Case {
        const wchar_t* format;
        // One letter for each argument taken, in order: i for integers, f for doubles, s for
        // strings, c for characters, and '?' for a conversion the formatter does not know.
        const wchar_t* kinds;
    };
    // In "%*.*f" both stars take an integer before the number itself, hence "iif". "%%" takes no
    // argument, so in "%%d" the 'd' is plain text and the result is empty.
    const std::vector<Case> cases = {
        {L"plain", L""},
        {L"%d cards, %5.1f%%, %-3s, %c, %x %u %i %X %G", L"ifsciiiif"},
        {L"%*.*f", L"iif"},
        {L"%q %", L"??"},
        {L"%%d", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatArgumentKinds(c.format), c.kinds) << toUtf8(c.format);
}
