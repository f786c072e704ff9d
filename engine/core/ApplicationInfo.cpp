/*
 * Gathers the program's paths, version texts and user data folder in one instance made at first
 * use, and finds the folder that holds the data archive. Construction takes the paths from the
 * platform and a folder name from the program file, which the build information may then replace.
 * setAppPath can change that name later, and getSavePath joins it to the chosen base on every
 * call, so a new name must be set before createSaveFolder makes the folder. The search for the
 * data uses no state of the instance and explains in text why each folder was turned down.
 */
#include "engine/core/ApplicationInfo.h"

// [SECTION] Construction
// [SECTION] User data folder
// [SECTION] Finding the data

#include "engine/core/BuildInfo.h"
#include "engine/core/File.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <cstring>

namespace Lanthorn {

namespace {

std::wstring versionText(const int (&version)[4])
{
    return std::to_wstring(version[0]) + L"." + std::to_wstring(version[1]) + L"." +
           std::to_wstring(version[2]) + L"." + std::to_wstring(version[3]);
}

// True for the control characters of Unicode (C0, DEL and C1), the zero character included.
bool isControlCharacter(wchar_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// The name as a log line may show it: control characters become \x{HH}.
std::wstring printableName(const std::wstring& name)
{
    // Two digits are enough, since the highest control character is 0x9F. A line feed becomes
    // \x{0A}, so a name cannot break the log line in two.
    static const wchar_t DIGITS[] = L"0123456789ABCDEF";
    std::wstring out;
    for (wchar_t c : name) {
        if (!isControlCharacter(c)) {
            out += c;
            continue;
        }
        out += L"\\x{";
        out += DIGITS[(c >> 4) & 15];
        out += DIGITS[c & 15];
        out += L'}';
    }
    return out;
}

// The reason a name cannot be the user data folder's name; empty when it can.
std::wstring appPathProblem(const std::wstring& name)
{
    if (name.empty())
        return L"it is empty";
    // These would lead to the base folder itself or to its parent.
    if (name == L"." || name == L"..")
        return L"it names no folder of its own";
    if (name.find_first_of(L"/\\") != std::wstring::npos)
        return L"it holds a path separator";
    for (wchar_t c : name)
        if (isControlCharacter(c))
            return L"it holds a control character";
    // The limit counts UTF-8 bytes, not characters: an umlaut takes two. A name of exactly the
    // limit is accepted.
    if (toUtf8(name).size() > ApplicationInfo::MAX_APP_PATH_BYTES)
        return L"it is longer than " + std::to_wstring(ApplicationInfo::MAX_APP_PATH_BYTES) +
               L" bytes";
    return std::wstring();
}

} // namespace

// [SECTION] Construction

std::unique_ptr<ApplicationInfo>& ApplicationInfo::instance()
{
    static std::unique_ptr<ApplicationInfo> info;
    return info;
}

ApplicationInfo* ApplicationInfo::getInstance()
{
    // The instance keeps ownership; callers must not delete the pointer or use it after
    // resetInstance.
    std::unique_ptr<ApplicationInfo>& info = instance();
    if (!info)
        info.reset(new ApplicationInfo());
    return info.get();
}

void ApplicationInfo::resetInstance()
{
    // The next getInstance builds everything afresh, so a name given to setAppPath is lost.
    instance().reset();
}

ApplicationInfo::ApplicationInfo()
{
    m_applicationPath = fromOsPath(Platform::currentFolder());
    m_modulePath = fromOsPath(Platform::executablePath());
    size_t lastSeparator = m_modulePath.rfind(L'\\');
    m_moduleFileName =
        lastSeparator == std::wstring::npos ? m_modulePath : m_modulePath.substr(lastSeparator + 1);
    // Only the last extension is cut: "demo.x86.bin" gives "demo.x86". Without a dot, rfind
    // returns npos and the whole name stays. This is the fallback, so it must be set before
    // readBuildInfo.
    m_savePath = m_moduleFileName.substr(0, m_moduleFileName.rfind(L'.'));
    readBuildInfo();
}

// Takes the version texts and numbers fixed at build time, in the order a version resource
// would give them: the internal name, then the save path, name the user data folder.
void ApplicationInfo::readBuildInfo()
{
    for (int i = 0; i < 4; ++i) {
        m_productVersion[i] = BuildInfo::version[i];
        m_fileVersion[i] = BuildInfo::version[i];
    }
    m_productVersionText = versionText(m_productVersion);
    m_fileVersionText = versionText(m_fileVersion);
    m_fileDescription = fromUtf8(BuildInfo::fileDescription);
    m_productName = fromUtf8(BuildInfo::productName);
    m_legalNotice = fromUtf8(BuildInfo::legalNotice);
    m_homepage = fromUtf8(BuildInfo::homepage);
    m_updatePage = fromUtf8(BuildInfo::updatePage);
    std::wstring internalName = fromUtf8(BuildInfo::internalName);
    // An empty text leaves the name taken from the program file in place. The save path below is
    // applied last and so wins over both.
    if (!internalName.empty()) {
        m_savePath = internalName;
        m_cpProductName = internalName;
    }
    std::wstring savePath = fromUtf8(BuildInfo::savePath);
    if (!savePath.empty())
        m_savePath = savePath;
}

void ApplicationInfo::getProductVersion(int& major, int& minor, int& build, int& revision) const
{
    major = m_productVersion[0];
    minor = m_productVersion[1];
    build = m_productVersion[2];
    revision = m_productVersion[3];
}

void ApplicationInfo::getFileVersion(int& major, int& minor, int& build, int& revision) const
{
    major = m_fileVersion[0];
    minor = m_fileVersion[1];
    build = m_fileVersion[2];
    revision = m_fileVersion[3];
}

// [SECTION] User data folder

std::wstring ApplicationInfo::getSavePath() const
{
    std::string base;
    switch (m_savePathBase) {
    case BASE_HOME:
        base = Platform::homeFolder();
        break;
    case BASE_USER_DATA:
        base = Platform::userDataHome();
        break;
    case BASE_SHARED:
        base = "/var/lib";
        break;
    case BASE_APPLICATION:
        // The application folder is used as it is, without the folder name appended.
        return m_applicationPath;
    default:
        return std::wstring();
    }
    // Without a base, the result would be a path made of the folder name alone; callers take the
    // empty string as "no folder".
    if (base.empty())
        return std::wstring();
    return normalizePath(fromOsPath(base) + L"\\" + m_savePath);
}

bool ApplicationInfo::createSaveFolder(std::wstring* problem) const
{
    std::wstring path = getSavePath();
    std::wstring text;
    if (path.empty()) {
        text = L"no user data folder for base " + std::to_wstring(m_savePathBase) +
               L" (no home folder?); settings and profiles cannot be saved";
    } else {
        std::string osPath = Platform::toOsPath(path);
        std::string error;
        // Success returns without touching *problem; both kinds of failure go on to the shared
        // logging below.
        if (Platform::createFolders(osPath, error))
            return true;
        text = L"cannot create the user data folder " + fromUtf8(osPath) + L": " + fromUtf8(error) +
               L"; settings and profiles cannot be saved";
    }
    logMessage(LOG_KIND_ERROR, LOG_IMPORTANCE_PROBLEM, text);
    if (problem)
        *problem = text;
    return false;
}

bool ApplicationInfo::setAppPath(const std::wstring& name)
{
    // A refused name changes nothing. It is logged through printableName because control
    // characters may be the very reason for the refusal.
    std::wstring problem = appPathProblem(name);
    if (!problem.empty()) {
        logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM,
                   L"APPPATH \"" + printableName(name) + L"\" refused: " + problem +
                       L"; the user data folder stays \"" + m_savePath + L"\"");
        return false;
    }
    // Only the name changes; no folder is created, moved or removed here.
    m_savePath = name;
    return true;
}

// [SECTION] Finding the data

namespace {

// Why the folder cannot be the data folder: it holds no archive that can be read (a regular
// file that opens and begins with the archive header). Empty when it can.
std::string archiveProblem(const std::string& folder)
{
    const std::string archive = folder + "/" + BuildInfo::archiveName;
    std::string refusal;
    std::FILE* handle = Platform::openForReading(archive, &refusal);
    if (!handle) {
        // A reason given by the open itself comes first; otherwise the reason is asked for
        // separately.
        if (!refusal.empty())
            return refusal;
        return archive + ": " + Platform::readFailureReason(archive);
    }
    char header[4] = {};
    // The zero byte is part of the header, so four bytes are compared as memory, not as a string.
    // A file shorter than that fails the length test before the comparison.
    bool isArchive = std::fread(header, 1, sizeof header, handle) == sizeof header &&
                     std::memcmp(header, "GOB\0", sizeof header) == 0;
    std::fclose(handle);
    return isArchive ? std::string() : archive + ": not an archive";
}

// The folder of the running program file; empty when unknown.
std::string programFolder()
{
    std::string program = Platform::executablePath();
    size_t lastSlash = program.rfind('/');
    if (lastSlash == std::string::npos)
        return std::string();
    // A program directly in the root, such as "/demo", gives "/" and not an empty string, which
    // would mean unknown; "/opt/demo/run" gives "/opt/demo".
    return lastSlash == 0 ? std::string("/") : program.substr(0, lastSlash);
}

} // namespace

std::wstring findDataFolderAmong(const std::vector<std::string>& folders, std::wstring* problem)
{
    std::wstring reasons;
    // The order is the precedence: the first folder with a readable archive wins, the rest are not
    // opened, and *problem stays as it was.
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        std::string why = archiveProblem(folder);
        if (why.empty())
            return fromOsPath(folder);
        reasons += (reasons.empty() ? L"" : L"; ") + fromUtf8(why);
    }
    // Reasons are joined with "; " in search order. They are empty only if the list was empty or
    // held nothing but empty names.
    if (problem)
        *problem = reasons.empty() ? std::wstring(L"no folder to look in") : reasons;
    return std::wstring();
}

std::wstring findDataFolder(std::wstring* problem)
{
    // An archive beside the program is preferred to the installed one. An unknown program folder
    // is empty and is skipped.
    return findDataFolderAmong({programFolder(), BuildInfo::installedDataFolder}, problem);
}

} // namespace Lanthorn
