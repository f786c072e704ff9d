// The profile file "profile.prf": reading it into the list of profiles, keeping a file that
// does not read cleanly aside and falling back to its backup (also when the file is missing),
// and writing it atomically without ever letting a file made from nothing become the backup.
//
// [SECTION] Checking a file
// [SECTION] Keeping a damaged file aside
// [SECTION] Loading
// [SECTION] Saving

#include "game/progress/ProfilManager.h"

#include "engine/core/ApplicationInfo.h"
#include "engine/core/File.h"
#include "engine/core/FileNotices.h"
#include "engine/core/GOBFile.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "game/progress/SolitaireManager.h"
#include "platform/FileSystem.h"

#include <algorithm>

using Lanthorn::XMLNode;

namespace Solitaire {

namespace {

const wchar_t* const FILE_NAME = L"\\profile.prf";
const wchar_t* const KEY_PROFILE = L"PROFILE";
const wchar_t* const KEY_PROFIL = L"PROFIL";
const wchar_t* const KEY_ACTIVE_PROFIL = L"ACTIVE_PROFIL";
const wchar_t* const KEY_HIGHSCORES = L"HIGHSCORES";

// No value of a profile file is anywhere near this long: names, words and numbers.
const size_t MAX_VALUE_LENGTH = 65536;

// The OS path of an engine path, as the player reads it in messages.
std::wstring shownPath(const std::wstring& enginePath)
{
    return Lanthorn::fromUtf8(Platform::toOsPath(enginePath));
}

// [SECTION] Checking a file

// The length of the longest attribute or bare value in the tree.
size_t longestValue(const XMLNode& node)
{
    size_t longest = 0;
    for (const Lanthorn::XMLAttribute* attribute : node.attributes())
        longest = std::max(longest, attribute->getValueView().size());
    for (const Lanthorn::XMLProperty* value : node.properties())
        longest = std::max(longest, value->getValueView().size());
    for (const XMLNode* child : node.children())
        longest = std::max(longest, longestValue(*child));
    return longest;
}

// The number of profiles in the tree.
unsigned profileCount(const XMLNode& root)
{
    unsigned count = 0;
    for (const XMLNode* child : root.children())
        count += child->getNameView() == KEY_PROFIL ? 1 : 0;
    return count;
}

// Reads a profile file into `root`. Empty when it reads cleanly; otherwise why it cannot be
// used: it cannot be opened or read, it is larger than any profile file, it ends in half a
// character, the reader had to skip or repair part of it, its top element is not PROFILE, it
// holds more profiles than the game keeps, or it holds a value no profile file holds. Keys
// the profiles do not know are no reason.
std::wstring readCleanly(XMLNode& root, const std::wstring& path)
{
    Lanthorn::GOBOrder& order = Lanthorn::GOBManager::getInstance()->getOrder(L"DEFAULT");
    Lanthorn::File file(L"profile");
    if (!file.open(path, order))
        return L"it cannot be opened (" + Lanthorn::openFailureReason(path, order) + L")";
    if (file.getEnd() - file.getBegin() > ProfilManager::MAX_FILE_BYTES)
        return L"it is larger than " + std::to_wstring(ProfilManager::MAX_FILE_BYTES >> 20) +
               L" MiB, which no profile file reaches";
    const std::wstring text = file.readText();
    if (file.isUtf16() && (file.getEnd() - file.getBegin()) % 2 != 0)
        return L"it ends in half a character";
    bool recovered = false;
    if (!Lanthorn::readXML(root, text, 1, recovered))
        return text.find_first_not_of(L" \t\r\n\uFEFF") == std::wstring::npos ? L"it is empty"
                                                                              : L"it holds no element";
    if (recovered)
        return L"it is damaged (the reader had to skip or repair part of it)";
    if (root.getName() != KEY_PROFILE)
        return L"its top element is not \"PROFILE\"";
    const unsigned profiles = profileCount(root);
    if (profiles > ProfilManager::MAX_PROFILES)
        return L"it holds " + std::to_wstring(profiles) + L" profiles, more than the " +
               std::to_wstring(ProfilManager::MAX_PROFILES) + L" the game keeps";
    const size_t longest = longestValue(root);
    if (longest > MAX_VALUE_LENGTH)
        return L"it holds a value of " + std::to_wstring(longest) + L" characters, longer than any profile holds";
    return std::wstring();
}

// [SECTION] Keeping a damaged file aside

// Keeps the file aside under a name of its own (Platform::keepFileAside) and logs why. The kept
// file's OS path, or empty (with a log line) when it could not be renamed.
std::string keepAside(const std::wstring& path, const std::wstring& problem)
{
    std::string error;
    const std::string kept = Platform::keepFileAside(Platform::toOsPath(path), error);
    if (!kept.empty()) {
        Lanthorn::logMessage(Lanthorn::LOG_KIND_WARNING, Lanthorn::LOG_IMPORTANCE_PROBLEM,
                             L"profile file " + shownPath(path) + L" cannot be used: " + problem + L"; kept aside as " +
                                 Lanthorn::fromUtf8(kept));
        return kept;
    }
    Lanthorn::logMessage(Lanthorn::LOG_KIND_ERROR, Lanthorn::LOG_IMPORTANCE_PROBLEM,
                         L"profile file " + shownPath(path) + L" cannot be used: " + problem +
                             L"; it cannot be kept aside either (" + Lanthorn::fromUtf8(error) +
                             L"), so the profiles will not be saved over it");
    return std::string();
}

// Reads the backup into `root` when there is one; a backup that does not read cleanly is kept
// aside and leaves `root` empty. True when the backup could be used.
bool readBackup(XMLNode& root, const std::wstring& backup)
{
    root.clear();
    if (!Platform::pathExists(Platform::toOsPath(backup)))
        return false;
    const std::wstring problem = readCleanly(root, backup);
    if (problem.empty())
        return true;
    keepAside(backup, problem);
    root.clear();
    return false;
}

// The player's language, for the messages.
Lanthorn::LanguageManager* playerTexts()
{
    return Lanthorn::LanthornEngine::getInstance()->getLanguageManager();
}

} // namespace

// [SECTION] Loading

std::wstring ProfilManager::getFilePath()
{
    return Lanthorn::ApplicationInfo::getInstance()->getSavePath() + FILE_NAME;
}

bool ProfilManager::readProfileFile(XMLNode& root)
{
    const std::wstring path = getFilePath();
    const std::wstring backup = path + L".bak";
    m_saveRefusal.clear();
    Lanthorn::ReadNotice notice;
    notice.file = Platform::toOsPath(path);
    notice.backup = Platform::toOsPath(backup);
    if (Platform::pathExists(notice.file)) {
        notice.problem = readCleanly(root, path);
        if (notice.problem.empty())
            return true;
        notice.keptAs = keepAside(path, notice.problem);
        if (notice.keptAs.empty())
            m_saveRefusal = L"the damaged profile file " + shownPath(path) + L" could not be kept aside";
    } else if (!Platform::pathExists(notice.backup)) {
        return false; // no profiles yet: the next save creates the file
    }
    // The file is missing (or a link to nothing) or damaged: its backup stands in.
    notice.backupUsed = readBackup(root, backup);
    Lanthorn::logMessage(Lanthorn::LOG_KIND_WARNING, Lanthorn::LOG_IMPORTANCE_PROBLEM,
                         (notice.problem.empty() ? L"profile file " + shownPath(path) + L" is missing; " : L"") +
                             (notice.backupUsed ? L"profiles read from the backup " + shownPath(backup)
                                                : L"no backup of the profile file could be read; starting without profiles"));
    Lanthorn::tellReadNotice(playerTexts(), L"PROFILES", notice);
    return notice.backupUsed;
}

void ProfilManager::load()
{
    Profil* old = m_activeProfil;
    m_activeProfil = nullptr;
    activeProfilChanged.emit(old, nullptr);
    releaseProfiles();
    profilesChanged.emit();

    XMLNode root;
    m_fileFromNothing = true;
    if (!readProfileFile(root))
        return;
    for (XMLNode* child : root.children())
        if (child->getNameView() == KEY_PROFIL)
            m_profiles.push_back(new Profil(*child));
    m_fileFromNothing = m_profiles.empty();
    profilesChanged.emit();
    if (Lanthorn::XMLAttribute* active = root.getAttribute(KEY_ACTIVE_PROFIL)) {
        m_activeProfil = findProfil(active->getValue());
        activeProfilChanged.emit(nullptr, m_activeProfil);
    }
    // A file without highscores leaves every list empty.
    XMLNode none(KEY_HIGHSCORES);
    XMLNode* highscores = root.getChild(KEY_HIGHSCORES);
    SolitaireManager::getInstance()->loadHighscores(highscores ? *highscores : none);
}

// [SECTION] Saving

bool ProfilManager::save(Platform::WriteError* error)
{
    const std::wstring path = getFilePath();
    if (!m_saveRefusal.empty()) {
        Lanthorn::logMessage(Lanthorn::LOG_KIND_ERROR, Lanthorn::LOG_IMPORTANCE_PROBLEM,
                             L"profiles not saved: " + m_saveRefusal);
        if (error)
            *error = Platform::WriteError{0, Lanthorn::toUtf8(m_saveRefusal)};
        return false;
    }
    XMLNode root(KEY_PROFILE);
    for (Profil* profil : m_profiles) {
        XMLNode* element = new XMLNode(KEY_PROFIL);
        profil->save(*element);
        root.addChild(element);
    }
    if (m_activeProfil)
        root.addAttribute(new Lanthorn::XMLAttribute(KEY_ACTIVE_PROFIL, m_activeProfil->getName()));
    XMLNode* highscores = new XMLNode(KEY_HIGHSCORES);
    SolitaireManager::getInstance()->saveHighscores(*highscores);
    root.addChild(highscores);
    // A file on disk made from nothing never becomes the backup: it would push out a good one.
    const Platform::BackupRule backup =
        m_fileFromNothing ? Platform::BackupRule::LeaveAlone : Platform::BackupRule::KeepPrevious;
    Platform::WriteError failure;
    if (Lanthorn::writeXML(root, path, true, &failure, backup)) {
        m_fileFromNothing = m_profiles.empty();
        return true;
    }
    Lanthorn::logMessage(Lanthorn::LOG_KIND_ERROR, Lanthorn::LOG_IMPORTANCE_PROBLEM,
                         L"the profiles could not be saved to " + shownPath(path) + L": " +
                             Lanthorn::fromUtf8(failure.message));
    if (error)
        *error = failure;
    return false;
}

} // namespace Solitaire
