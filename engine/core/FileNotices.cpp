/*
 * Turns file failures into sentences the player can read and shows them in an error box. The
 * describe functions only build text and the tell functions display it, so a sentence can be had
 * without a box. Each sentence goes through playerText, which prefers the language manager's text
 * and falls back to the English table here. A failed save nests two lookups: saveFailureReason
 * yields the reason, which then fills the second "%s" of the sentence. The language manager may be
 * null throughout.
 */
#include "engine/core/FileNotices.h"

#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/graphics/LanguageManager.h"
#include "platform/MessageBox.h"

#include <cerrno>
#include <cstring>
#include <vector>

// [SECTION] Texts
// [SECTION] Failed saves
// [SECTION] Files that could not be read

namespace Lanthorn {

namespace {

// [SECTION] Texts

const wchar_t* const ERROR_BOX_TITLE_KEY = L"ERROR_BOX_TITLE";

// One row of the fallback table, both members pointing at string literals. The order of the "%s"
// marks in a text must match the order in which the callers pass their arguments: the path first,
// then the reason.
struct EnglishText {
    const wchar_t* key;
    const wchar_t* text;
};

// The sentences in English, for a language that does not hold them; data\texte.lng holds the
// same keys in every language.
const EnglishText ENGLISH[] = {
    {L"SAVE_FAILED_PROFILES", L"The profiles could not be saved to %s: %s."},
    {L"SAVE_FAILED_SETTINGS", L"The settings could not be saved to %s: %s."},
    {L"SAVE_FAILED_SCREENSHOT", L"The screenshot could not be saved as %s: %s."},
    {L"SAVE_FAILED_WALLPAPER", L"The wallpaper could not be saved as %s: %s."},
    {L"GNS_TEXT", L"The game could not be saved to %s: %s. Make room and save again."},
    {L"SAVE_REASON_FULL", L"the disk is full"},
    {L"SAVE_REASON_DENIED", L"writing there is not allowed"},
    {L"SAVE_REASON_IN_THE_WAY", L"a file or folder of that name is in the way"},
    {L"SAVE_REASON_NO_FOLDER", L"its folder is missing"},
    {L"READ_DAMAGED", L"The file %s could not be read: %s."},
    {L"READ_MISSING", L"The file %s is missing."},
    {L"READ_KEPT", L"It has been kept unchanged as %s."},
    {L"READ_STAYS", L"It stays where it is and will not be saved over."},
    {L"READ_PROFILES_FROM_BACKUP", L"The profiles were read from the backup %s."},
    {L"READ_PROFILES_NONE", L"No backup could be read; the game starts without profiles."},
    {L"READ_SETTINGS_FROM_BACKUP", L"The settings were read from the backup %s."},
    {L"READ_SETTINGS_NONE", L"No backup could be read; the game starts with the default settings."},
};

// The text of the key in the current language filled with the arguments; the English text
// where the language has none.
std::wstring playerText(LanguageManager* texts, const std::wstring& key, const std::vector<FormatArg>& args)
{
    // The name is compared because only a text that carries the requested key counts as a
    // translation; any other result is treated as if the language had none.
    const Text* text = texts ? texts->getText(key) : nullptr;
    if (text && text->getName() == key)
        return text->format(args);
    for (const EnglishText& english : ENGLISH)
        if (key == english.key)
            return formatText(english.text, args);
    // A key that neither the language nor the table holds is shown as it stands, so a mistyped key
    // appears in the box instead of an empty sentence.
    return key;
}

// The key of the player's words for a system error code; empty for the codes said in the
// system's words.
const wchar_t* reasonKey(int code)
{
    // Several codes share one sentence where the player would see the same thing: EROFS, a
    // read-only file system, reads as "writing there is not allowed", just like EACCES. A null
    // result sends saveFailureReason on to the system's words.
    switch (code) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return L"SAVE_REASON_FULL";
    case EACCES:
    case EPERM:
    case EROFS: return L"SAVE_REASON_DENIED";
    case ENOTDIR:
    case EISDIR:
    case EEXIST: return L"SAVE_REASON_IN_THE_WAY";
    case ENOENT: return L"SAVE_REASON_NO_FOLDER";
    default: return nullptr;
    }
}

} // namespace

std::wstring errorBoxTitle(LanguageManager* texts)
{
    // This title has no row in the English table, so it does not go through playerText. A text
    // with an empty body is passed over too, which keeps the box from having a blank title.
    const Text* text = texts ? texts->getText(ERROR_BOX_TITLE_KEY) : nullptr;
    if (text && text->getName() == ERROR_BOX_TITLE_KEY && !text->getBody().empty())
        return text->getBody();
    return L"Fehler!";
}

// [SECTION] Failed saves

std::wstring saveFailureReason(LanguageManager* texts, const Platform::WriteError& error)
{
    // The reasons are tried from the most to the least friendly: a translated sentence for a known
    // code, the system's text for another nonzero code, and the error's own message when the code
    // is 0.
    if (const wchar_t* key = reasonKey(error.code))
        return playerText(texts, key, {});
    if (error.code != 0)
        return fromUtf8(std::strerror(error.code));
    return fromUtf8(error.message);
}

std::wstring describeSaveFailure(LanguageManager* texts, const std::wstring& key, const std::string& osPath,
                                 const Platform::WriteError& error)
{
    return playerText(texts, key, {fromUtf8(osPath), saveFailureReason(texts, error)});
}

void tellSaveFailure(LanguageManager* texts, const std::wstring& key, const std::string& osPath,
                     const Platform::WriteError& error)
{
    // The player's sentence goes only to the box. The log gets the error's own message, or the
    // path when that is empty, and is written before the box is shown.
    const std::wstring sentence = describeSaveFailure(texts, key, osPath, error);
    logMessage(LOG_KIND_ERROR, LOG_IMPORTANCE_PROBLEM,
               L"not saved: " + fromUtf8(error.message.empty() ? osPath : error.message));
    Platform::messageBox(errorBoxTitle(texts), sentence, Platform::MessageBoxIcon::Error);
}

// [SECTION] Files that could not be read

std::wstring describeReadNotice(LanguageManager* texts, const std::wstring& subject, const ReadNotice& notice)
{
    const std::wstring file = fromUtf8(notice.file);
    // An empty problem means the file was missing, which gives two lines: the missing file, then
    // the backup or the defaults. A damaged file gets a line between them saying whether it was
    // kept aside or stays in place.
    std::wstring text = notice.problem.empty() ? playerText(texts, L"READ_MISSING", {file})
                                               : playerText(texts, L"READ_DAMAGED", {file, notice.problem});
    if (!notice.problem.empty())
        text += L"\n" + (notice.keptAs.empty() ? playerText(texts, L"READ_STAYS", {})
                                               : playerText(texts, L"READ_KEPT", {fromUtf8(notice.keptAs)}));
    // The key is put together from the subject: "PROFILES" with a used backup gives
    // READ_PROFILES_FROM_BACKUP, without one READ_PROFILES_NONE. A new subject therefore needs
    // both texts in the table above.
    text += L"\n" + (notice.backupUsed
                         ? playerText(texts, L"READ_" + subject + L"_FROM_BACKUP", {fromUtf8(notice.backup)})
                         : playerText(texts, L"READ_" + subject + L"_NONE", {}));
    return text;
}

void tellReadNotice(LanguageManager* texts, const std::wstring& subject, const ReadNotice& notice)
{
    Platform::messageBox(errorBoxTitle(texts), describeReadNotice(texts, subject, notice), Platform::MessageBoxIcon::Error);
}

} // namespace Lanthorn
