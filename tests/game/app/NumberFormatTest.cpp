// The number text of the screens: digits grouped by three with the separator of the player's
// language (the shipped language file's English and German), a minus before negative values,
// the smallest int included; the out string is replaced, not appended to. A language that
// names no separator groups with full stops, one that names an empty one groups nothing.

#include "game/app/NumberFormat.h"

#include "engine/core/File.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/LanguageManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

namespace {

const std::filesystem::path SOURCE_DIR = QUINDLE_SOURCE_DIR;

// Loads the property text into the texts (a DEF_LANGUAGE makes its language current).
void loadTexts(Lanthorn::LanguageManager& texts, const std::wstring& text)
{
    Lanthorn::XMLNode root;
    ASSERT_TRUE(Lanthorn::readXML(root, text, 1));
    texts.load(root, L"number texts");
}

// The separator of that language, made the current one.
std::wstring separatorOf(Lanthorn::LanguageManager& texts, const std::wstring& language)
{
    loadTexts(texts, L"<TEXTE DEF_LANGUAGE=\"" + language + L"\"/>");
    return thousandsSeparator(texts);
}

TEST(NumberFormat, GroupsDigitsWithTheSeparatorOfTheLanguage)
{
    Lanthorn::LanguageManager texts;
    Lanthorn::XMLNode shipped;
    ASSERT_TRUE(Lanthorn::readXML(shipped, Lanthorn::fromOsPath((SOURCE_DIR / "data" / "texte.lng").string()), 0));
    texts.load(shipped, L"data\\texte.lng");
    const std::wstring english = separatorOf(texts, L"ENGLISH");
    const std::wstring german = separatorOf(texts, L"DEUTSCH");

    const struct {
        int value;
        const wchar_t* english;
        const wchar_t* german;
    } cases[] = {
        {0, L"0", L"0"},
        {7, L"7", L"7"},
        {999, L"999", L"999"},
        {1000, L"1,000", L"1.000"},
        {2020, L"2,020", L"2.020"},
        {10000, L"10,000", L"10.000"},
        {100000, L"100,000", L"100.000"},
        {1250000, L"1,250,000", L"1.250.000"},
        {-1, L"-1", L"-1"},
        {-999, L"-999", L"-999"},
        {-1000, L"-1,000", L"-1.000"},
        {-45000, L"-45,000", L"-45.000"},
        {INT_MAX, L"2,147,483,647", L"2.147.483.647"},
        {INT_MIN, L"-2,147,483,648", L"-2.147.483.648"},
    };
    for (const auto& c : cases) {
        std::wstring out = L"old text";
        formatNumber(out, c.value, english);
        EXPECT_EQ(out, c.english) << c.value;
        formatNumber(out, c.value, german);
        EXPECT_EQ(out, c.german) << c.value;
    }
}

TEST(NumberFormat, WithoutASeparatorOfItsOwnALanguageGroupsWithFullStops)
{
    Lanthorn::LanguageManager texts;
    EXPECT_EQ(thousandsSeparator(texts), L".") << "no language yet";
    loadTexts(texts, L"<TEXTE DEF_LANGUAGE=\"PLAIN\"><TEXT NAME=\"OTHER\" LANG=\"PLAIN\"> \"|x|\" </TEXT></TEXTE>");
    EXPECT_EQ(thousandsSeparator(texts), L".") << "a language that names none";

    loadTexts(texts, L"<TEXTE DEF_LANGUAGE=\"BARE\"><TEXT NAME=\"THOUSANDS_SEPARATOR\" LANG=\"BARE\"> \"||\" </TEXT>"
                     L"<TEXT NAME=\"THOUSANDS_SEPARATOR\" LANG=\"SWISS\"> \"|'|\" </TEXT></TEXTE>");
    std::wstring out;
    formatNumber(out, -1234567, thousandsSeparator(texts));
    EXPECT_EQ(out, L"-1234567") << "an empty separator groups nothing";
    formatNumber(out, 1234567, separatorOf(texts, L"SWISS"));
    EXPECT_EQ(out, L"1'234'567");
}

} // namespace
