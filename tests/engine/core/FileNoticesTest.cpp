// What the player reads about a save that failed and a saved file that could not be read: the
// reasons in the player's words, the language's own sentences, and the English ones where the
// language has none.

#include "engine/core/FileNotices.h"

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/LanguageManager.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

using namespace Lanthorn;

namespace {

// With a null language manager the reasons come out in the built-in English, so this table checks
// the choice made from the error code alone.
TEST(SaveFailureReason, CommonCodesInThePlayersWordsOthersInTheSystems)
{
    // The last field never reaches the function; it is printed when a row fails, to tell apart
    // rows that expect the same reason.
    struct Case {
        int code;
        const wchar_t* reason;
        const char* why;
    } cases[] = {
        {ENOSPC, L"the disk is full", "no space left"},
        {EFBIG, L"the disk is full", "over the file size limit"},
        {EDQUOT, L"the disk is full", "over the quota"},
        {EACCES, L"writing there is not allowed", "a read-only folder"},
        {EROFS, L"writing there is not allowed", "a read-only file system"},
        {ENOTDIR, L"a file or folder of that name is in the way", "a file where the folder should be"},
        {EISDIR, L"a file or folder of that name is in the way", "a folder where the file should be"},
        {ENOENT, L"its folder is missing", "no folder"},
        {EIO, L"Input/output error", "anything else: the system's words"},
    };
    // Each row also carries the message "cannot write", which no expected reason contains: as long
    // as the code is not 0, the code decides and the message is ignored.
    for (const Case& c : cases)
        EXPECT_EQ(saveFailureReason(nullptr, Platform::WriteError{c.code, "cannot write"}), c.reason) << c.why;
    // Code 0 means no system error stands behind the failure, so there is nothing to translate and
    // the message itself becomes the reason.
    EXPECT_EQ(saveFailureReason(nullptr, Platform::WriteError{0, "the frame could not be read"}),
              L"the frame could not be read")
        << "a failure that is not the system's keeps its own words";
}

// A language with two of the texts: the rest falls back to English.
class FileNoticesText : public ::testing::Test {
protected:
    // An ASSERT that fails in here ends SetUp, and GoogleTest then skips the test body, so no test
    // runs against texts that were never loaded.
    void SetUp() override
    {
        XMLNode root;
        bool recovered = false;
        ASSERT_TRUE(readXML(root,
                            L"<TEXTE DEF_LANGUAGE=\"DEUTSCH\">"
                            L"<TEXT NAME=\"SAVE_FAILED_PROFILES\" LANG=\"DEUTSCH\"> \"|Nicht in %s gespeichert: %s.|\" </TEXT>"
                            L"<TEXT NAME=\"SAVE_REASON_FULL\" LANG=\"DEUTSCH\"> \"|der Datenträger ist voll|\" </TEXT>"
                            L"</TEXTE>",
                            1, recovered));
        // The parsed tree is gone once SetUp returns, while the tests go on asking the manager, so
        // its answers must not depend on the tree.
        texts.load(root, L"test texts");
    }

    LanguageManager texts;
};

TEST_F(FileNoticesText, ASaveFailureNamesTheFileAndTheReasonInThePlayersLanguage)
{
    // The system's English words in this message must not show up in the result: ENOSPC selects
    // SAVE_REASON_FULL, which the fixture has in German.
    const Platform::WriteError full{ENOSPC, "cannot write \"/d/profile.prf\": No space left on device"};
    // The first %s takes the file and the second the reason, so a translated sentence has to name
    // them in that order.
    EXPECT_EQ(describeSaveFailure(&texts, L"SAVE_FAILED_PROFILES", "/d/profile.prf", full),
              L"Nicht in /d/profile.prf gespeichert: der Datenträger ist voll.");
    // Neither this sentence nor the reason for ENOTDIR is among the two German texts, so both
    // halves fall back.
    EXPECT_EQ(describeSaveFailure(&texts, L"SAVE_FAILED_SCREENSHOT", "/d/Screenshots/Screenshot_0.png",
                                  Platform::WriteError{ENOTDIR, ""}),
              L"The screenshot could not be saved as /d/Screenshots/Screenshot_0.png: a file or folder of that name "
              L"is in the way.")
        << "a sentence the language lacks comes in English";
}

TEST_F(FileNoticesText, AReadNoticeSaysWhatWasWrongWhatWasKeptAndWhatWasRead)
{
    // The notice holds, in order, the file, what was wrong, where the bad file was kept, the
    // backup, and whether the backup was read. An empty reason gives "is missing". With a reason
    // but no kept copy, the text says that the file stays where it is. The third row names a
    // backup but has false as its flag, so the backup's path is left out.
    struct Case {
        ReadNotice notice;
        const wchar_t* subject;
        const wchar_t* text;
    } cases[] = {
        {{"/d/profile.prf", L"", "", "/d/profile.prf.bak", true},
         L"PROFILES",
         L"The file /d/profile.prf is missing.\nThe profiles were read from the backup /d/profile.prf.bak."},
        {{"/d/config.cfg", L"it is damaged", "/d/config.cfg.broken.1", "/d/config.cfg.bak", false},
         L"SETTINGS",
         L"The file /d/config.cfg could not be read: it is damaged.\nIt has been kept unchanged as "
         L"/d/config.cfg.broken.1.\nNo backup could be read; the game starts with the default settings."},
        {{"/d/profile.prf", L"it is empty", "", "/d/profile.prf.bak", false},
         L"PROFILES",
         L"The file /d/profile.prf could not be read: it is empty.\nIt stays where it is and will not be saved "
         L"over.\nNo backup could be read; the game starts without profiles."},
    };
    // The subject picks the closing words: PROFILES ends in "without profiles", SETTINGS in "with
    // the default settings".
    for (const Case& c : cases)
        EXPECT_EQ(describeReadNotice(&texts, c.subject, c.notice), c.text);
}

// The error boxes' title comes from the current language; "Fehler!" stands where there is none.
TEST(ErrorBoxTitle, TheLanguagesTitleElseFehler)
{
    EXPECT_EQ(errorBoxTitle(nullptr), L"Fehler!") << "no language manager";
    // One manager takes all three loads below, so the texts of the first file are still there when
    // a later one merely switches the language.
    LanguageManager texts;
    EXPECT_EQ(errorBoxTitle(&texts), L"Fehler!") << "no language read yet";
    // Each file makes its DEF_LANGUAGE current.
    auto load = [&texts](const std::wstring& file) {
        XMLNode root;
        bool recovered = false;
        // Inside the lambda a failed ASSERT leaves only the lambda; the test itself carries on
        // with the texts loaded before.
        ASSERT_TRUE(readXML(root, file, 1, recovered));
        texts.load(root, L"test texts");
    };
    // ITALIANO gets a text here but no title, which sets up the last check.
    load(L"<TEXTE DEF_LANGUAGE=\"ENGLISH\">"
         L"<TEXT NAME=\"ERROR_BOX_TITLE\" LANG=\"ENGLISH\"> \"|Error|\" </TEXT>"
         L"<TEXT NAME=\"ERROR_BOX_TITLE\" LANG=\"DEUTSCH\"> \"|Fehler!|\" </TEXT>"
         L"<TEXT NAME=\"OTHER\" LANG=\"ITALIANO\"> \"|Altro|\" </TEXT>"
         L"</TEXTE>");
    EXPECT_EQ(errorBoxTitle(&texts), L"Error");
    load(L"<TEXTE DEF_LANGUAGE=\"DEUTSCH\"/>");
    EXPECT_EQ(errorBoxTitle(&texts), L"Fehler!");
    // The language is known but has no title, and the result is the fixed word, not the English
    // title loaded earlier.
    load(L"<TEXTE DEF_LANGUAGE=\"ITALIANO\"/>");
    EXPECT_EQ(errorBoxTitle(&texts), L"Fehler!") << "a language without the title";
}

} // namespace
