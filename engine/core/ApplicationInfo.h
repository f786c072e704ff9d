#pragma once
// What the running program knows about itself: the folder it was started in, its own file,
// its product name and version (fixed at build time, BuildInfo.h), and the rule that names
// the user data folder, where settings, player profiles and caches are written.
//
// The engine object holds the instance; the file layer bases relative listings on the
// application path; the host picks the base of the user data folder, creates it at start-up
// and lets the command line's "APPPATH" rename it. Paths are engine paths (backslashes,
// "\home\ann\.local\share\quindle"); Platform::toOsPath makes OS paths of them.
//
// [SECTION] ApplicationInfo
// [SECTION] Finding the data

#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {

// [SECTION] ApplicationInfo

// The process-wide description of the running program and its user data folder.
class ApplicationInfo {
public:
    // The bases the user data folder can lie in (setSavePathBase).
    enum SavePathBase : int {
        BASE_HOME = 0,        // the home folder plus the save path
        BASE_USER_DATA = 1,   // $XDG_DATA_HOME (default ~/.local/share) plus the save path; the host's choice
        BASE_SHARED = 2,      // /var/lib plus the save path: state shared by every user of the machine
        BASE_APPLICATION = 3, // the application path itself
    };
    // The longest name setAppPath accepts, in UTF-8 bytes (a file-name component).
    static constexpr size_t MAX_APP_PATH_BYTES = 255;

    // The instance, built on first use from the working folder and the program file.
    static ApplicationInfo* getInstance();
    // Throws the instance away; the next getInstance builds a fresh one. For tests.
    static void resetInstance();

    // The user data folder: the base folder, a backslash and the save path for bases 0 to 2;
    // the application path for base 3; empty for any other base or when the base folder is
    // unknown (no home folder).
    std::wstring getSavePath() const;
    // Creates the user data folder with every missing level above it. True when it exists
    // afterwards; a failure is logged where the default thresholds show it, with the folder
    // and the system's reason, returns false and puts that line into `problem` when given.
    bool createSaveFolder(std::wstring* problem = nullptr) const;

    // Chooses the base of the user data folder (a SavePathBase value).
    void setSavePathBase(const int& base) { m_savePathBase = base; }
    int getSavePathBase() const { return m_savePathBase; }
    // Renames the user data folder (the command line's "APPPATH"). Only a single folder
    // name is accepted: not empty, not "." or "..", no "/" or "\", no control character (the
    // zero character included), at most 255 bytes. Anything else is refused with a log
    // warning that the default thresholds show, and the name stays.
    bool setAppPath(const std::wstring& name);
    // The name of the user data folder below its base.
    const std::wstring& getSaveFolderName() const { return m_savePath; }

    // The folder the program was started in (the working folder at construction).
    const std::wstring& getApplicationPath() const { return m_applicationPath; }
    // The program file: its full path and its name.
    const std::wstring& getModulePath() const { return m_modulePath; }
    const std::wstring& getModuleFileName() const { return m_moduleFileName; }

    // The product name (the window title).
    const std::wstring& getProductName() const { return m_productName; }
    // The product version as four numbers, most significant first, and as "a.b.c.d".
    void getProductVersion(int& major, int& minor, int& build, int& revision) const;
    const std::wstring& getProductVersionText() const { return m_productVersionText; }
    // The file version, likewise.
    void getFileVersion(int& major, int& minor, int& build, int& revision) const;
    const std::wstring& getFileVersionText() const { return m_fileVersionText; }
    // The web address of a page that offers updates (empty: none).
    const std::wstring& getUpdatePage() const { return m_updatePage; }
    const std::wstring& getHomepage() const { return m_homepage; }
    const std::wstring& getFileDescription() const { return m_fileDescription; }
    const std::wstring& getLegalNotice() const { return m_legalNotice; }
    const std::wstring& getCPProductName() const { return m_cpProductName; }

private:
    ApplicationInfo();
    void readBuildInfo();

    static std::unique_ptr<ApplicationInfo>& instance();

    std::wstring m_applicationPath;
    std::wstring m_moduleFileName;
    std::wstring m_modulePath;
    int m_productVersion[4] = {0, 0, 0, 0};
    std::wstring m_productVersionText;
    int m_fileVersion[4] = {0, 0, 0, 0};
    std::wstring m_fileVersionText;
    std::wstring m_productName;
    std::wstring m_fileDescription;
    std::wstring m_legalNotice;
    std::wstring m_cpProductName;
    std::wstring m_homepage;
    std::wstring m_updatePage;
    std::wstring m_savePath;
    int m_savePathBase = BASE_APPLICATION;
};

// [SECTION] Finding the data

// The folder that holds the program's data: the program file's folder when it holds an
// archive that can be read, else the installed share folder (for example
// /usr/local/share/quindle) when that does. The working folder is never looked at, nor is a
// folder taken for a "data" subfolder alone. Empty when neither holds one; `problem` (when
// given) then receives each archive looked for with the reason it was passed over. The
// program makes the folder its working folder before it mounts the archive.
std::wstring findDataFolder(std::wstring* problem = nullptr);

// The first of the folders (OS paths, empty ones skipped) that holds an archive that can be
// read: a regular file of the archive's name that begins with the archive header. The rule
// of findDataFolder, with `problem` filled the same way.
std::wstring findDataFolderAmong(const std::vector<std::string>& folders, std::wstring* problem = nullptr);

} // namespace Lanthorn
