// The profile file "profile.prf": reading it into the list of profiles, keeping a file that
// does not read cleanly aside and falling back to its backup, and writing it atomically.
//
// [SECTION] Checking a file
// [SECTION] Keeping a damaged file aside
// [SECTION] Loading
// [SECTION] Saving

#include "game/progress/ProfilManager.h"

#include "engine/core/ApplicationInfo.h"
#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "game/progress/SolitaireManager.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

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
// The most files kept aside beside one profile file ("<name>.broken", ".broken.1", ...).
const unsigned MAX_KEPT_FILES = 1000;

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

// Renames the file to the first free name of "<name>.broken", "<name>.broken.1", ..., so that
// no save writes over it and no earlier kept file is replaced. The kept file's OS path, or
// empty (with a log line) when it could not be renamed.
std::wstring keepAside(const std::wstring& path, const std::wstring& problem)
{
    const std::string osPath = Platform::toOsPath(path);
    for (unsigned n = 0; n < MAX_KEPT_FILES; ++n) {
        const std::string kept = osPath + ".broken" + (n ? "." + std::to_string(n) : std::string());
        if (Platform::pathExists(kept))
            continue;
        std::error_code error;
        std::filesystem::rename(osPath, kept, error);
        if (error)
            break;
        Lanthorn::logMessage(Lanthorn::LOG_KIND_WARNING, Lanthorn::LOG_IMPORTANCE_PROBLEM,
                             L"profile file " + shownPath(path) + L" cannot be used: " + problem + L"; kept aside as " +
                                 Lanthorn::fromUtf8(kept));
        return Lanthorn::fromUtf8(kept);
    }
    Lanthorn::logMessage(Lanthorn::LOG_KIND_ERROR, Lanthorn::LOG_IMPORTANCE_PROBLEM,
                         L"profile file " + shownPath(path) + L" cannot be used: " + problem +
                             L"; it cannot be kept aside either, so the profiles will not be saved over it");
    return std::wstring();
}

// Tells the player in a "Fehler!" box which file was kept and whether the backup was used.
void tellPlayer(const std::wstring& path, const std::wstring& problem, const std::wstring& kept,
                const std::wstring& backup, bool backupUsed)
{
    std::wstring text = L"The profile file " + shownPath(path) + L" could not be read: " + problem + L".\n";
    text += kept.empty() ? L"It stays where it is and the profiles will not be saved over it.\n"
                         : L"It has been kept unchanged as " + kept + L".\n";
    text += backupUsed ? L"The profiles were read from the backup " + shownPath(backup) + L"."
                       : L"No backup could be read; the game starts without profiles.";
    Platform::messageBox(L"Fehler!", text, Platform::MessageBoxIcon::Error);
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
    if (!Platform::pathExists(Platform::toOsPath(path))) {
        m_saveRefusal.clear();
        return false; // no profiles yet: the next save creates the file
    }
    const std::wstring problem = readCleanly(root, path);
    if (problem.empty()) {
        m_saveRefusal.clear();
        return true;
    }
    const std::wstring kept = keepAside(path, problem);
    m_saveRefusal = kept.empty() ? L"the damaged profile file " + shownPath(path) + L" could not be kept aside"
                                 : std::wstring();

    const std::wstring backup = path + L".bak";
    root.clear();
    bool backupUsed = false;
    if (Platform::pathExists(Platform::toOsPath(backup))) {
        const std::wstring backupProblem = readCleanly(root, backup);
        backupUsed = backupProblem.empty();
        if (!backupUsed) {
            keepAside(backup, backupProblem);
            root.clear();
        }
    }
    Lanthorn::logMessage(Lanthorn::LOG_KIND_WARNING, Lanthorn::LOG_IMPORTANCE_PROBLEM,
                         backupUsed ? L"profiles read from the backup " + shownPath(backup)
                                    : L"no backup of the profile file could be read; starting without profiles");
    tellPlayer(path, problem, kept, backup, backupUsed);
    return backupUsed;
}

void ProfilManager::load()
{
    Profil* old = m_activeProfil;
    m_activeProfil = nullptr;
    activeProfilChanged.emit(old, nullptr);
    releaseProfiles();
    profilesChanged.emit();

    XMLNode root;
    if (!readProfileFile(root))
        return;
    for (XMLNode* child : root.children())
        if (child->getNameView() == KEY_PROFIL)
            m_profiles.push_back(new Profil(*child));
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

bool ProfilManager::save()
{
    const std::wstring path = getFilePath();
    if (!m_saveRefusal.empty()) {
        Lanthorn::logMessage(Lanthorn::LOG_KIND_ERROR, Lanthorn::LOG_IMPORTANCE_PROBLEM,
                             L"profiles not saved: " + m_saveRefusal);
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
    if (Lanthorn::writeXML(root, path, true))
        return true;
    Lanthorn::logMessage(Lanthorn::LOG_KIND_ERROR, Lanthorn::LOG_IMPORTANCE_PROBLEM,
                         L"the profiles could not be saved to " + shownPath(path));
    return false;
}

} // namespace Solitaire
