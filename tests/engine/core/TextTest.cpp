// Tests of the text conversions: Windows-1252, UTF-8, UTF-16 and the small helpers.

#include "engine/core/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

// Bytes as a std::string, for tables of 8-bit input.
std::string bytes(std::initializer_list<unsigned> values)
{
    std::string out;
    for (unsigned v : values)
        out += static_cast<char>(v);
    return out;
}

// Each value becomes exactly one wchar_t, so entries such as 0x1F600 need a 32-bit wchar_t.
// 0xFFFFFFFF turns negative where that type is signed.
std::wstring chars(std::initializer_list<unsigned> values)
{
    std::wstring out;
    for (unsigned v : values)
        out += static_cast<wchar_t>(v);
    return out;
}

// The Unicode replacement character, which the decoders put in place of input they cannot read.
const unsigned FFFD = 0xFFFD;

} // namespace

// [SECTION] Windows-1252

TEST(Windows1252, EveryByteRoundTrips)
{
    // All 256 values can only come back because the bytes that Windows-1252 leaves undefined map
    // to the character of the same number instead of sharing a substitute.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::wstring wide = toWide(all);
    ASSERT_EQ(wide.size(), 256u);
    EXPECT_EQ(toNarrow(wide), all);
}

TEST(Windows1252, HighControlBytesMapLikeWindows)
{
    struct Row {
        unsigned byte;
        unsigned character;
        const char* why;
    };
    // 0x80 to 0x9F is the block where Windows-1252 departs from Latin-1, so the rows sample it and
    // both its neighbours. Each row is checked in both directions.
    const Row rows[] = {
        {0x80, 0x20AC, "euro sign"},
        {0x81, 0x0081, "undefined byte keeps its value"},
        {0x8A, 0x0160, "S caron"},
        {0x8D, 0x008D, "undefined byte keeps its value"},
        {0x8F, 0x008F, "undefined byte keeps its value"},
        {0x90, 0x0090, "undefined byte keeps its value"},
        {0x92, 0x2019, "right single quote"},
        {0x99, 0x2122, "trade mark"},
        {0x9D, 0x009D, "undefined byte keeps its value"},
        {0x9F, 0x0178, "Y diaeresis, last of the block"},
        {0xA0, 0x00A0, "from here on Latin-1"},
        {0xE4, 0x00E4, "a umlaut"},
        {0x7F, 0x007F, "ASCII unchanged"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(toWide(bytes({row.byte})), chars({row.character}));
        EXPECT_EQ(toNarrow(chars({row.character})), bytes({row.byte}));
    }
}

TEST(Windows1252, CharactersWithoutMappingBecomeBlanks)
{
    struct Row {
        unsigned character;
        const char* why;
    };
    // 0x0080 has no byte of its own because 0x80 already means U+20AC. It differs from U+0081,
    // whose byte is undefined and therefore maps straight across.
    const Row rows[] = {
        {0x0080, "C1 control that 0x80 does not stand for"},
        {0x009F, "C1 control that 0x9F does not stand for"},
        {0x0100, "just past Latin-1"},
        {0x4E2D, "CJK"},
        {0x1F600, "beyond the BMP"},
        {0xFFFFFFFF, "negative wchar_t"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The letters on both sides show that a character without a mapping costs exactly one
        // blank: it is neither dropped nor does it swallow its neighbours.
        EXPECT_EQ(toNarrow(chars({'a', row.character, 'b'})), "a b");
    }
}

TEST(Windows1252, EmptyAndEmbeddedNulSurvive)
{
    EXPECT_EQ(toNarrow(L""), "");
    EXPECT_EQ(toWide(""), L"");
    // The length is given explicitly because construction from a bare literal would stop at the
    // NUL and leave only "a".
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(toWide(withNul), std::wstring(L"a\0b", 3));
    EXPECT_EQ(toNarrow(std::wstring(L"a\0b", 3)), withNul);
}

// Unlike toWide, this conversion has no special block: byte 0x80 becomes U+0080 here, not the euro
// sign.
TEST(Latin1, EveryByteBecomesTheSameCharacter)
{
    std::vector<unsigned char> all(256);
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<unsigned char>(b);
    const std::wstring wide = latin1ToWide(all.data(), all.size());
    ASSERT_EQ(wide.size(), 256u);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(static_cast<unsigned>(wide[b]), static_cast<unsigned>(b));
    // A null pointer is accepted when the length is zero.
    EXPECT_EQ(latin1ToWide(nullptr, 0), L"");
}

// [SECTION] UTF-8

TEST(Utf8, EncodesEveryLength)
{
    struct Row {
        unsigned character;
        std::string encoded;
    };
    // The rows sit on both sides of each change in length: 0x7F takes one byte and 0x80 two, 0x7FF
    // two and 0x800 three, 0xFFFF three and 0x10000 four. For 0x20AC the bits split into 0010,
    // 000010 and 101100, which gives E2 82 AC.
    const Row rows[] = {
        {0x41, bytes({0x41})},
        {0x7F, bytes({0x7F})},
        {0x80, bytes({0xC2, 0x80})},
        {0xE9, bytes({0xC3, 0xA9})},
        {0x7FF, bytes({0xDF, 0xBF})},
        {0x800, bytes({0xE0, 0xA0, 0x80})},
        {0x20AC, bytes({0xE2, 0x82, 0xAC})},
        {0xFFFF, bytes({0xEF, 0xBF, 0xBF})},
        {0x10000, bytes({0xF0, 0x90, 0x80, 0x80})},
        {0x1F600, bytes({0xF0, 0x9F, 0x98, 0x80})},
        {0x10FFFF, bytes({0xF4, 0x8F, 0xBF, 0xBF})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.character);
        EXPECT_EQ(toUtf8(chars({row.character})), row.encoded);
        EXPECT_EQ(fromUtf8(row.encoded), chars({row.character}));
    }
}

TEST(Utf8, NonScalarValuesAreWrittenAsReplacement)
{
    // These three bytes are U+FFFD in UTF-8. Surrogates from 0xD800 to 0xDFFF and values above
    // 0x10FFFF have no valid encoding, so toUtf8 loses them, whereas toUtf16 keeps a lone
    // surrogate.
    const std::string replacement = bytes({0xEF, 0xBF, 0xBD});
    EXPECT_EQ(toUtf8(chars({0xD800})), replacement);
    EXPECT_EQ(toUtf8(chars({0xDFFF})), replacement);
    EXPECT_EQ(toUtf8(chars({0x110000})), replacement);
    EXPECT_EQ(toUtf8(chars({0xFFFFFFFF})), replacement);
}

TEST(Utf8, InvalidSequencesBecomeOneReplacementEach)
{
    struct Row {
        std::string input;
        std::wstring expected;
        const char* why;
    };
    // A valid beginning that is cut short counts as one error: E2 82 before 'A' gives a single
    // U+FFFD, and 'A' is then read afresh. Where the second byte is already impossible, the lead
    // byte is an error alone and decoding resumes at the next byte. So E0 80 80 gives three
    // replacements, as 80 may not follow E0 and neither 80 can start a character.
    const Row rows[] = {
        {"", L"", "empty"},
        {bytes({0x80}), chars({FFFD}), "lone continuation byte"},
        {bytes({0xC3}), chars({FFFD}), "two-byte lead at the end"},
        {bytes({0xE2, 0x82}), chars({FFFD}), "three-byte sequence cut short at the end"},
        {bytes({0xF0, 0x9F, 0x98}), chars({FFFD}), "four-byte sequence cut short at the end"},
        {bytes({0xE2, 0x82, 'A'}), chars({FFFD, 'A'}), "the breaking byte starts anew"},
        {bytes({0xC0, 0xAF}), chars({FFFD, FFFD}), "overlong slash"},
        {bytes({0xE0, 0x80, 0x80}), chars({FFFD, FFFD, FFFD}), "overlong three-byte NUL"},
        {bytes({0xED, 0xA0, 0x80}), chars({FFFD, FFFD, FFFD}), "encoded surrogate"},
        {bytes({0xF4, 0x90, 0x80, 0x80}), chars({FFFD, FFFD, FFFD, FFFD}), "beyond U+10FFFF"},
        {bytes({0xF5}), chars({FFFD}), "lead byte never used"},
        {bytes({0xFF, 'x'}), chars({FFFD, 'x'}), "0xFF"},
        {bytes({'a', 0xC3, 0xA4, 'b'}), chars({'a', 0xE4, 'b'}), "valid text around a umlaut"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(fromUtf8(row.input), row.expected);
    }
}

// [SECTION] UTF-16

TEST(Utf16, SurrogatePairsAndLoneSurrogates)
{
    struct Row {
        std::wstring wide;
        std::u16string units;
        const char* why;
    };
    // A pair is built from the value less 0x10000: 0x1F600 leaves 0xF600, whose upper ten bits
    // 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00. Lone surrogates pass through
    // unchanged in both directions. No row holds a high and a low surrogate as two separate
    // characters, because fromUtf16 would join them into one.
    const Row rows[] = {
        {L"", u"", "empty"},
        {L"Ab\u00E4", u"Ab\u00E4", "BMP characters stay single units"},
        {chars({0x1F600}), {0xD83D, 0xDE00}, "above U+FFFF: a pair"},
        {chars({0x10000}), {0xD800, 0xDC00}, "first supplementary character"},
        {chars({0x10FFFF}), {0xDBFF, 0xDFFF}, "last character"},
        {chars({0xD800}), {0xD800}, "lone high surrogate at the end"},
        {chars({0xDC00, 'a'}), {0xDC00, 'a'}, "lone low surrogate"},
        {chars({0xDC00, 0xD800}), {0xDC00, 0xD800}, "low before high is no pair"},
        {chars({0xD800, 'a'}), {0xD800, 'a'}, "high followed by no low"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(toUtf16(row.wide), row.units);
        EXPECT_EQ(fromUtf16(row.units), row.wide);
    }
}

// 0x110000 is the first value a surrogate pair cannot express. It becomes a single replacement
// unit, not a pair.
TEST(Utf16, ValuesBeyondUnicodeBecomeReplacement)
{
    EXPECT_EQ(toUtf16(chars({0x110000})), std::u16string(1, u'\uFFFD'));
    EXPECT_EQ(toUtf16(chars({0xFFFFFFFF})), std::u16string(1, u'\uFFFD'));
}

TEST(Utf16Le, DecodesFileBytes)
{
    struct Row {
        std::vector<unsigned char> input;
        std::wstring expected;
        const char* why;
    };
    // The low byte comes first, so AC 20 reads as 0x20AC. Input is consumed two bytes at a time
    // and a leftover byte is ignored, even after a high surrogate that still waits for its
    // partner. A byte-order mark is not stripped, so a caller that does not want it has to remove
    // it.
    const Row rows[] = {
        {{}, L"", "no bytes"},
        {{0x41}, L"", "a single odd byte is dropped"},
        {{0x41, 0x00, 0x42}, L"A", "an odd last byte is dropped"},
        {{0xFF, 0xFE, 0x41, 0x00}, chars({0xFEFF, 'A'}), "the byte-order mark is a character"},
        {{0xAC, 0x20}, chars({0x20AC}), "little-endian"},
        {{0x3D, 0xD8, 0x00, 0xDE}, chars({0x1F600}), "pair combines"},
        {{0x3D, 0xD8}, chars({0xD83D}), "high surrogate as the last unit"},
        {{0x3D, 0xD8, 0x00}, chars({0xD83D}), "high surrogate, then an odd byte"},
        {{0x00, 0xDE, 0x3D, 0xD8}, chars({0xDE00, 0xD83D}), "low before high"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(decodeUtf16Le(row.input.data(), row.input.size()), row.expected);
    }
    EXPECT_EQ(decodeUtf16Le(nullptr, 0), L"");
}

TEST(Utf16Le, AppendsAfterExistingBytes)
{
    std::string out = "\xFF\xFE";
    // 0xD800 stays a lone unit because the next value turns into U+FFFD, which is no low
    // surrogate. The 2 bytes already there plus 2 + 2 + 4 + 2 + 2 make 14.
    appendUtf16Le(out, chars({'A', 0x20AC, 0x1F600, 0xD800, 0x110000}));
    EXPECT_EQ(out, bytes({0xFF, 0xFE, 0x41, 0x00, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xD8,
                          0xFD, 0xFF}));
    // Empty text adds nothing, not even a terminator.
    appendUtf16Le(out, L"");
    EXPECT_EQ(out.size(), 14u);
}

TEST(Utf16Le, AppendAndDecodeAgreeWithTheUnitConversions)
{
    std::wstring text;
    // The order matters: 0xDC00 stands before 0xD800, and 0xDBFF is followed by 0xE000, so no high
    // surrogate meets a low one. The nine values up to 0xFFFF take one unit each, the three above
    // it two each, and "end" three more: 18 units, or 36 bytes.
    for (unsigned c : {0x0u, 0x41u, 0xE4u, 0xD7FFu, 0xDC00u, 0xD800u, 0xDBFFu, 0xE000u, 0xFFFFu,
                       0x10000u, 0x1F600u, 0x10FFFFu})
        text += static_cast<wchar_t>(c);
    text += L"end";
    std::string encoded;
    appendUtf16Le(encoded, text);
    const std::u16string units = toUtf16(text);
    ASSERT_EQ(encoded.size(), units.size() * 2);
    for (size_t i = 0; i < units.size(); ++i) {
        // The cast keeps bytes from 0x80 upwards positive; a signed char would compare as a
        // negative number.
        EXPECT_EQ(static_cast<unsigned char>(encoded[2 * i]), units[i] & 0xFF);
        EXPECT_EQ(static_cast<unsigned char>(encoded[2 * i + 1]), units[i] >> 8);
    }
    const auto* raw = reinterpret_cast<const unsigned char*>(encoded.data());
    // The lone surrogates here are not followed by a partner, so everything round-trips.
    EXPECT_EQ(decodeUtf16Le(raw, encoded.size()), text);
}

// [SECTION] Small helpers

TEST(LowerAscii, OnlyLatinCapitalsChange)
{
    EXPECT_EQ(lowerAscii(std::wstring(L"DATA\\Level\\KLONDIKE.Dat")), L"data\\level\\klondike.dat");
    // '@' and '[' are the direct neighbours of 'A' and 'Z', so they catch a range that is one too
    // wide. Letters beyond ASCII stay as they are, as does the byte 0xC4 in the narrow overload.
    EXPECT_EQ(lowerAscii(std::wstring(L"\u00C4\u0130Z@[")), L"\u00C4\u0130z@[");
    EXPECT_EQ(lowerAscii(std::string("AZaz@[\xC4")), "azaz@[\xC4");
    EXPECT_EQ(lowerAscii(std::string()), "");
}

TEST(UpperText, LettersOfEveryAlphabetTheTextsUseWhateverTheLocale)
{
    // The rows cover cases that a fixed offset gets wrong: U+00F7 less 0x20 would turn the
    // division sign into the multiplication sign, and U+00FF has its capital at U+0178. In Latin
    // Extended-A the small letter may be odd (U+0105 to U+0104) or even (U+0142 to U+0141).
    // Mapping is one character to one, so the length never changes in these rows.
    struct Case {
        const wchar_t* text;
        const wchar_t* upper;
        const char* why;
    } cases[] = {
        {L"Klondike 3 + 1", L"KLONDIKE 3 + 1", "ASCII letters; digits and signs stay"},
        {L"W\u00FCrfel \u00E4\u00F6\u00FC", L"W\u00DCRFEL \u00C4\u00D6\u00DC", "German umlauts"},
        {L"stra\u00DFe", L"STRA\u00DFE", "sharp s has no single capital and stays"},
        {L"\u00E0\u00E9\u00EE\u00F5\u00F8\u00FE\u00FF", L"\u00C0\u00C9\u00CE\u00D5\u00D8\u00DE\u0178", "Latin-1"},
        {L"\u00F7\u00D7\u00B5", L"\u00F7\u00D7\u00B5", "division and multiplication signs, micro sign"},
        {L"\u0105\u010D\u0142\u0144\u017C\u0151\u0131", L"\u0104\u010C\u0141\u0143\u017B\u0150I",
         "Latin Extended-A pairs on either parity, dotless i"},
        {L"\u03B1\u03C9\u03C2 \u0436\u0451", L"\u0391\u03A9\u03A3 \u0416\u0401", "Greek with final sigma, Cyrillic"},
        {L"\u00C4BC", L"\u00C4BC", "capitals stay"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(upperText(c.text), c.upper) << c.why;
}

TEST(EndsWith, PlainSuffixTest)
{
    struct Row {
        std::wstring text;
        std::wstring suffix;
        bool expected;
    };
    // An empty suffix matches any text, even an empty one. A suffix longer than the text, such as
    // "abc" against "bc", must give false without reading before the start of the text. Case
    // counts.
    const Row rows[] = {
        {L"a | ", L" | ", true},
        {L"line\n", L"\n", true},
        {L"abc", L"bc", true},
        {L"abc", L"ab", false},
        {L"abc", L"", true},
        {L"", L"", true},
        {L"", L" ", false},
        {L"bc", L"abc", false},
        {L"abc", L"abc", true},
        {L"abC", L"bc", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "text size " << row.text.size());
        EXPECT_EQ(endsWith(row.text, row.suffix), row.expected);
    }
}
