#pragma once
// Telling the player about the files the program keeps for them: a save that failed (which
// file, and why) and a saved file that could not be read at the start (kept aside, its backup
// read in its place or the defaults taken).
//
// Every sentence comes from the language manager by key, filled with the file's path and the
// reason, so the player reads it in their language; where the language holds no such text (no
// language file read yet, a damaged one) the English sentence stands in, so that the player is
// told in any case. The words go to the log at an importance the log shows and into an error
// message box titled in the player's language (a line on standard error under
// QUINDLE_NO_DIALOGS).
//
// [SECTION] Failed saves
// [SECTION] Files that could not be read

#include "platform/AtomicFile.h"

#include <string>

namespace Lanthorn {

class LanguageManager;

// The title of the error message boxes: the current language's ERROR_BOX_TITLE, else
// "Fehler!" (no language read yet, or one without that text).
std::wstring errorBoxTitle(LanguageManager* texts);

// [SECTION] Failed saves

// The reason of a failed save in the player's words: a full disk, no permission, something in
// the way of the file or its folder, a missing folder; any other reason in the system's words.
std::wstring saveFailureReason(LanguageManager* texts, const Platform::WriteError& error);

// The sentence of the key (two "%s": the file's OS path and the reason) for a failed save.
std::wstring describeSaveFailure(LanguageManager* texts, const std::wstring& key, const std::string& osPath,
                                 const Platform::WriteError& error);

// Logs the failed save and shows its sentence (describeSaveFailure) in a message box.
void tellSaveFailure(LanguageManager* texts, const std::wstring& key, const std::string& osPath,
                     const Platform::WriteError& error);

// [SECTION] Files that could not be read

// What a start found wrong with a saved file and what it did about it.
struct ReadNotice {
    std::string file;      // the file's OS path
    std::wstring problem;  // why it could not be used; empty when it was missing
    std::string keptAs;    // where it was kept aside; empty when it was missing or had to stay
    std::string backup;    // its backup's OS path
    bool backupUsed = false;
};

// The sentences of the notice; `subject` ("PROFILES" or "SETTINGS") picks the texts that say
// what was read from the backup or what the game starts with.
std::wstring describeReadNotice(LanguageManager* texts, const std::wstring& subject, const ReadNotice& notice);

// Shows the notice's sentences (describeReadNotice) in a message box.
void tellReadNotice(LanguageManager* texts, const std::wstring& subject, const ReadNotice& notice);

} // namespace Lanthorn
