// The engine's two sources of configuration: the command line and the settings file
// "config.cfg" in the user data folder, with the host's fall-back and fixed start settings.
//
// [SECTION] Command line
// [SECTION] Settings file
// [SECTION] EngineParams
// [SECTION] Host settings

#include "engine/core/ApplicationInfo.h"
#include "engine/core/File.h"
#include "engine/core/LanthornEngine.h"

#include "engine/core/LatencyLog.h"
#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/world/ObjektManager.h"
#include "platform/FileSystem.h"


namespace Lanthorn {

namespace {

// The threshold of every log kind unless the command line names another.
constexpr int DEFAULT_LOG_THRESHOLD = 200;

// The name of the settings file's top element.
const wchar_t SETTINGS_ROOT[] = L"MyEngineParams";

// The largest settings file read: a real one holds a few kilobytes.
constexpr std::int64_t MAX_SETTINGS_FILE_BYTES = std::int64_t(4) << 20;

// Text from the command line as a wide string: UTF-8, as Linux passes it, when it is valid
// UTF-8, else each byte through the Windows-1252 code page.
std::wstring commandLineText(const std::string& text)
{
    std::wstring wide = fromUtf8(text);
    if (toUtf8(wide) == text)
        return wide;
    return toWide(text);
}

// A folder given on the command line as an engine path (backslashes): "/srv/my-data" gives
// "\srv\my-data". A relative folder is taken from the folder the program was started in,
// not from the data folder the program works in.
std::wstring engineFolderPath(std::wstring folder)
{
    const std::string start = Platform::startFolder();
    if (!folder.empty() && folder[0] != L'/' && !start.empty())
        folder = fromUtf8(start) + L"/" + folder;
    for (wchar_t& c : folder)
        if (c == L'/')
            c = L'\\';
    return normalizePath(folder);
}

// A new empty child of that name at the end of the node's children.
XMLNode* appendChild(XMLNode& parent, const wchar_t* name)
{
    XMLNode* child = new XMLNode(name);
    parent.addChild(child);
    return child;
}

// The text without leading and trailing blanks (spaces only).
std::string trimBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Reads the settings file into `root`. Empty when the file is sound; otherwise why it cannot
// be used: it cannot be read, it is larger than any settings file, the reader had to recover
// from damage, or its top element is not the settings' own.
std::wstring readSettingsFile(XMLNode& root, const std::wstring& path)
{
    File file(L"config");
    if (!file.open(path, GOBManager::getInstance()->getOrder(L"DEFAULT")))
        return openFailureReason(path, GOBManager::getInstance()->getOrder(L"DEFAULT"));
    if (file.getEnd() - file.getBegin() > MAX_SETTINGS_FILE_BYTES)
        return L"it is larger than " + std::to_wstring(MAX_SETTINGS_FILE_BYTES >> 20) +
               L" MiB, which no settings file reaches";
    const std::wstring damaged = L"it is damaged (not a well-formed settings file)";
    const std::wstring text = file.readText();
    bool recovered = false;
    if (!readXML(root, text, 1, recovered))
        return text.find_first_not_of(L" \t\r\n\uFEFF") == std::wstring::npos ? L"it holds no settings" : damaged;
    if (recovered)
        return damaged;
    if (root.getName() != SETTINGS_ROOT)
        return L"its top element is not \"" + std::wstring(SETTINGS_ROOT) + L"\"";
    return std::wstring();
}

// Keeps a settings file that cannot be used aside (Platform::keepFileAside) for the player to
// look at, so that the save at exit does not overwrite it; logs what happened and why. The
// kept file's OS path; empty when it could not be moved.
std::string moveSettingsAside(const std::string& osPath, const std::wstring& problem)
{
    const std::wstring file = fromUtf8(osPath);
    std::string error;
    const std::string kept = Platform::keepFileAside(osPath, error);
    if (kept.empty())
        logMessage(LOG_KIND_ERROR, LOG_IMPORTANCE_PROBLEM,
                   L"settings file " + file + L" cannot be used: " + problem + L"; it cannot be moved aside either (" +
                       fromUtf8(error) + L")");
    else
        logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM,
                   L"settings file " + file + L" cannot be used: " + problem + L"; moved aside to " + fromUtf8(kept));
    return kept;
}

// Reads the settings file at `path` into `root` when it exists and reads cleanly; one that
// exists but cannot be used is moved aside, its problem and new place noted in `notice`
// (when given). True when `root` holds the file's settings.
bool readOrSetAside(XMLNode& root, const std::wstring& path, ReadNotice* notice)
{
    const std::string osPath = Platform::toOsPath(path);
    if (!Platform::pathExists(osPath))
        return false;
    const std::wstring problem = readSettingsFile(root, path);
    if (problem.empty())
        return true;
    root.clear();
    const std::string kept = moveSettingsAside(osPath, problem);
    if (notice) {
        notice->problem = problem;
        notice->keptAs = kept;
    }
    return false;
}

// Whether a numeric option's value switches something on: a number other than 0.
bool isOn(const std::string& value)
{
    return parseInt(value) != 0;
}

} // namespace

// [SECTION] Command line
//
// An option is a dash, a name, blanks and a value: "-LOG_ERROR 10 -APPTITLE My Title". An
// option begins only at a word that begins with a dash, so a value may hold dashes
// ("-SEARCHPATH /srv/my-data" names that folder); the value runs to the next such word.
// Extra leading dashes are ignored ("--DEBUG 1"), an option without a value is skipped, and
// names are compared exactly.

bool LanthornEngine::parseCommandLine(const char* text)
{
    std::vector<std::string> options;
    const std::string line = text ? text : "";
    for (size_t i = 0; i < line.size(); ++i) {
        const bool startsOption = line[i] == '-' && (i == 0 || line[i - 1] == ' ');
        if (startsOption)
            options.emplace_back();
        if (!options.empty())
            options.back() += line[i];
    }
    return parseOptions(options);
}

bool LanthornEngine::parseCommandLine(int argc, const char* const* argv)
{
    std::vector<std::string> options;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i] ? argv[i] : "";
        if (!word.empty() && word[0] == '-')
            options.push_back(word);
        else if (!options.empty())
            options.back() += " " + word;
    }
    return parseOptions(options);
}

// Applies each option text (from its first dash up to the next option) in order.
bool LanthornEngine::parseOptions(const std::vector<std::string>& options)
{
    if (m_initialised)
        return false;

    m_commandLineOptions.clear();
    m_engineParams.showVideo = true;
    m_showConsole = false;
    m_showConsoleFirst = false;
    m_debug = false;
    instancingEnabled = false;
    LatencyLog::setEnabled(false);
    MyLogger_buff::getInstance().setPriority(DEFAULT_LOG_THRESHOLD, LOG_PRIORITY_ALL);

    for (const std::string& option : options) {
        const size_t nameStart = option.find_first_not_of("- ");
        if (nameStart == std::string::npos)
            continue;
        const size_t nameEnd = option.find(' ', nameStart);
        if (nameEnd == std::string::npos)
            continue; // an option without a value
        applyOption(option.substr(nameStart, nameEnd - nameStart), trimBlanks(option.substr(nameEnd)));
    }
    return true;
}

void LanthornEngine::applyOption(const std::string& name, const std::string& value)
{
    m_commandLineOptions[name] = value;
    MyLogger_buff& logger = MyLogger_buff::getInstance();
    if (name == "LOG_MISC")
        logger.setPriority(parseInt(value), LOG_PRIORITY_OTHER);
    else if (name == "LOG_WARNING")
        logger.setPriority(parseInt(value), LOG_PRIORITY_WARNING);
    else if (name == "LOG_ERROR")
        logger.setPriority(parseInt(value), LOG_PRIORITY_ERROR);
    else if (name == "SHOW_CONSOLE")
        m_showConsole = isOn(value);
    else if (name == "ENABLE_INGAME_CONSOLE")
        m_consoleEnabled = isOn(value);
    else if (name == "SHOW_CONSOLE_FIRST")
        m_showConsoleFirst = isOn(value);
    else if (name == "VISUAL_DEBUGGER")
        ; // accepted for old start scripts; it has no effect
    else if (name == "SHOW_VIDEO")
        m_engineParams.showVideo = isOn(value);
    else if (name == "LOG_LATENCY")
        LatencyLog::setEnabled(isOn(value));
    else if (name == "DEBUG")
        m_debug = isOn(value);
    else if (name == "INSTANCING")
        instancingEnabled = isOn(value);
    else if (name == "SEARCHPATH")
        searchFolders().push_back(engineFolderPath(commandLineText(value)));
    else if (name == "APPPATH")
        m_appInfo->setAppPath(commandLineText(value));
    else if (name == "APPTITLE")
        m_window.setTitle(commandLineText(value), true);
}

bool LanthornEngine::getCommandLineOption(const std::string& name, std::string& value) const
{
    auto found = m_commandLineOptions.find(name);
    if (found == m_commandLineOptions.end())
        return false;
    value = found->second;
    return true;
}

// [SECTION] Settings file

bool LanthornEngine::loadConfig(const std::wstring& path)
{
    XMLNode root;
    const std::wstring backup = path + L".bak";
    ReadNotice notice;
    notice.file = Platform::toOsPath(path);
    notice.backup = Platform::toOsPath(backup);
    m_settingsNotice.reset();
    m_settingsFromNothing = true;
    if (!readOrSetAside(root, path, &notice)) {
        const bool backupThere = Platform::pathExists(notice.backup);
        if (!backupThere && notice.problem.empty()) {
            logMessage(LOG_KIND_INFO, LOG_IMPORTANCE_DETAIL, L"no settings file " + path + L"; using the defaults");
            return false;
        }
        // The file is missing (or a link to nothing) or damaged: its backup stands in.
        notice.backupUsed = backupThere && readOrSetAside(root, backup, nullptr);
        logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM,
                   (notice.problem.empty() ? L"settings file " + fromUtf8(notice.file) + L" is missing; " : L"") +
                       (notice.backupUsed ? L"settings read from the backup " + fromUtf8(notice.backup)
                                          : std::wstring(L"no backup of the settings could be read; using the defaults")));
        m_settingsNotice = notice;
        if (!notice.backupUsed)
            return false;
    }
    m_settingsFromNothing = false;

    if (XMLNode* engineParams = root.getChild(L"ENGINE_PARAMS"))
        m_engineParams.read(*engineParams);
    XMLNode* apiParams = root.getChild(L"API_PARAMS");
    if (apiParams && m_userGlobals)
        return m_userGlobals->loadParams(*apiParams);
    return true;
}

bool LanthornEngine::saveConfig(const std::wstring& path, Platform::WriteError* error)
{
    XMLNode root(SETTINGS_ROOT);
    XMLNode* apiParams = appendChild(root, L"API_PARAMS");
    if (m_userGlobals)
        m_userGlobals->saveParams(*apiParams);
    m_engineParams.write(*appendChild(root, L"ENGINE_PARAMS"));
    // Settings made from the defaults alone never push a backup of real ones out.
    const Platform::BackupRule backup =
        m_settingsFromNothing ? Platform::BackupRule::LeaveAlone : Platform::BackupRule::KeepPrevious;
    if (writeXML(root, path, true, error, backup))
        return true;
    logMessage(LOG_KIND_ERROR, LOG_IMPORTANCE_PROBLEM,
               L"the settings could not be saved to " + path + L"; the previous file stays");
    return false;
}

bool LanthornEngine::takeSettingsNotice(ReadNotice& notice)
{
    if (!m_settingsNotice)
        return false;
    notice = *m_settingsNotice;
    m_settingsNotice.reset();
    return true;
}

// [SECTION] EngineParams

EngineParams::EngineParams(AppWindow* window) : d3dParams(window), inputParams(window)
{
}

bool EngineParams::read(XMLNode& engineParams)
{
    if (XMLNode* node = engineParams.getChild(L"D3DINITPARAMS"))
        d3dParams.read(*node);
    if (XMLNode* node = engineParams.getChild(L"SOUNDINITPARAMS"))
        soundParams.read(*node);
    if (XMLNode* node = engineParams.getChild(L"DINPUTINITPARAMS"))
        inputParams.read(*node);
    if (XMLNode* node = engineParams.getChild(L"TEXINITPARAMS"))
        textureParams.read(*node);
    return true;
}

bool EngineParams::write(XMLNode& engineParams)
{
    d3dParams.write(*appendChild(engineParams, L"D3DINITPARAMS"));
    soundParams.write(*appendChild(engineParams, L"SOUNDINITPARAMS"));
    inputParams.write(*appendChild(engineParams, L"DINPUTINITPARAMS"));
    textureParams.write(*appendChild(engineParams, L"TEXINITPARAMS"));
    return true;
}

// [SECTION] Host settings

void applySettingsFallback(EngineParams& params)
{
    D3DInitParams& d3d = params.d3dParams;
    d3d.displayMode.Width = 1024;
    d3d.displayMode.Height = 768;
    d3d.displayMode.RefreshRate = 75;
    d3d.presentParams.Windowed = FALSE;
    params.textureParams.suspendOnLoad = true;
    params.textureParams.overrideAutoSuspend = true;
}

void applyForcedStartSettings(EngineParams& params)
{
    D3DInitParams& d3d = params.d3dParams;
    d3d.useLargerResolutions = false;
    d3d.useIncludeList = true;
    d3d.includeList = {{1024, 768}, {1280, 720}, {1680, 1050}, {1920, 1080}};
    d3d.autoDegrade = true;
    d3d.autoDegradeApplyNow = true;

    DInputInitParams& input = params.inputParams;
    input.useWinapi = true;
    input.scanDoubleClicks = true;
    input.bufferedKeyboard = true;
    input.bufferedMouse = true;
    input.keyboardPollInterval = 10;
    input.mousePollInterval = 10;
    input.keyRepeatDelay = 500;
    input.keyRepeatInterval = 100;
}

} // namespace Lanthorn
