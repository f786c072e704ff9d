// Data check of the shipped language file: every text key the engine and the card table
// look up (tests/data/text_keys.txt) exists in every language, and every text asks for the
// same arguments in every language, so no player sees an empty tooltip or a "<?>".

#include "engine/graphics/LanguageManager.h"

#include "engine/core/File.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

// A path and not a string, so that `/` joins the parts below it.
const std::filesystem::path SOURCE_DIR = QUINDLE_SOURCE_DIR;
// The order counts: it is compared with the order in which the manager lists its languages, and
// the first entry is the reference for the argument check.
const std::vector<std::wstring> LANGUAGES = {L"ENGLISH", L"DEUTSCH"};

// The keys of tests/data/text_keys.txt (UTF-8, one a line, "#" starts a comment line).
std::vector<std::wstring> readKeyList()
{
    // If the list cannot be opened, the loop ends at once and the result is empty; the test that
    // uses it asserts that there are keys.
    std::ifstream in(SOURCE_DIR / "tests" / "data" / "text_keys.txt");
    std::vector<std::wstring> keys;
    std::string line;
    while (std::getline(in, line)) {
        // getline removes just the line feed, so a list saved with Windows line ends would leave a
        // carriage return on each key and no lookup would match.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Tested again for empty, since a line holding nothing but a carriage return has just
        // become so.
        if (!line.empty() && line[0] != '#')
            keys.push_back(fromUtf8(line));
    }
    return keys;
}

class LanguageDataTest : public ::testing::Test {
protected:
    // Runs before each test, giving it a freshly loaded manager. If the ASSERT fails, gtest skips
    // the test's body.
    void SetUp() override
    {
        XMLNode root;
        ASSERT_TRUE(readXML(root, fromOsPath((SOURCE_DIR / "data" / "texte.lng").string()), 0));
        manager.load(root, L"data\\texte.lng");
    }

    LanguageManager manager;
};

} // namespace

TEST_F(LanguageDataTest, EnglishAndGermanAreLoadedAndEnglishIsCurrent)
{
    EXPECT_EQ(manager.getLanguageNames(), LANGUAGES);
    EXPECT_EQ(manager.getCurrentLanguageName(), L"ENGLISH");
}

TEST_F(LanguageDataTest, EveryKeyTheProgramLooksUpExistsInEveryLanguage)
{
    const std::vector<std::wstring> keys = readKeyList();
    ASSERT_FALSE(keys.empty()) << "tests/data/text_keys.txt holds no keys";
    for (const std::wstring& languageName : LANGUAGES) {
        const Language* language = manager.getLanguage(languageName);
        ASSERT_NE(language, nullptr) << toUtf8(languageName);
        for (const std::wstring& key : keys) {
            const Text* text = language->getText(key);
            // A text that is absent and one with an empty body both count. EXPECT lets the loop go
            // on, so one run reports all the gaps.
            EXPECT_TRUE(text && !text->getBody().empty()) << toUtf8(key) << " is missing or empty in " << toUtf8(languageName);
        }
    }
}

TEST_F(LanguageDataTest, EveryTextAsksForTheSameArgumentsInEveryLanguage)
{
    const Language* first = manager.getLanguage(LANGUAGES[0]);
    ASSERT_NE(first, nullptr);
    for (const std::wstring& languageName : LANGUAGES) {
        const Language* language = manager.getLanguage(languageName);
        ASSERT_NE(language, nullptr);
        for (const Text* text : language->getTexts()) {
            const std::wstring kinds = formatArgumentKinds(text->getBody());
            // formatArgumentKinds writes '?' for a conversion it does not know.
            EXPECT_EQ(kinds.find(L'?'), std::wstring::npos)
                << toUtf8(text->getName()) << " in " << toUtf8(languageName) << " holds an unknown conversion";
            const Text* other = first->getText(text->getName());
            ASSERT_NE(other, nullptr) << toUtf8(text->getName()) << " of " << toUtf8(languageName) << " is missing in "
                                      << toUtf8(LANGUAGES[0]);
            // The order of the arguments is compared too: "%d %s" gives "is" while "%s %d" gives
            // "si".
            EXPECT_EQ(kinds, formatArgumentKinds(other->getBody()))
                << toUtf8(text->getName()) << ": the conversions differ between " << toUtf8(LANGUAGES[0]) << " and "
                << toUtf8(languageName);
        }
    }
}
