#include "platform/ShellOpen.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Platform {

namespace {

// The desktop's opener of files, folders and addresses.
const char* const OPENER = "xdg-open";

ProgramStarter& programStarterHook()
{
    static ProgramStarter hook;
    return hook;
}

// The program's path: as given when the name holds a slash, else the first executable file of
// that name in the folders of PATH; empty when there is none.
std::string findProgram(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::string();
}

// Starts the program detached, through a short-lived intermediate child, so that the started
// program belongs to the system's reaper and never lingers as a zombie of ours. Between fork
// and exec only async-signal-safe calls are made: the process has other threads (the graphics
// driver's), whose locks the child must not touch.
bool startDetached(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return false;
    const std::string program = findProgram(arguments[0]);
    if (program.empty())
        return false;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid(); // not ended with the game's terminal or process group
            const int nothing = ::open("/dev/null", O_RDWR);
            if (nothing >= 0)
                ::dup2(nothing, STDIN_FILENO);
            ::close_range(3, ~0u, 0); // none of the game's files or sockets goes along
            ::execve(program.c_str(), argv.data(), environ);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return errno == ECHILD; // reaped elsewhere: it ran
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Starts the opener with one argument, through the test hook when one is set.
bool startOpener(const std::string& argument, std::string* error)
{
    const std::vector<std::string> arguments{OPENER, argument};
    const ProgramStarter& hook = programStarterHook();
    const bool started = hook ? hook(arguments) : startDetached(arguments);
    if (!started && error)
        *error = std::string("\"") + OPENER + "\" could not be started for " + argument;
    return started;
}

bool isControlOrBlank(unsigned char c)
{
    return c <= 0x20 || c == 0x7F;
}

} // namespace

// [SECTION] Opening

bool exploreFolder(const std::string& folder, std::string* error)
{
    std::error_code failed;
    if (folder.empty() || !std::filesystem::is_directory(folder, failed)) {
        if (error)
            *error = "\"" + folder + "\" is no folder";
        return false;
    }
    // An absolute path starts with a slash, so the opener never takes it for an option.
    const std::filesystem::path absolute = std::filesystem::absolute(folder, failed);
    return startOpener(failed ? folder : absolute.string(), error);
}

bool openWebAddress(const std::string& address, std::string* error)
{
    if (!isWebAddress(address)) {
        if (error)
            *error = "\"" + address + "\" is no http or https address";
        return false;
    }
    return startOpener(address, error);
}

bool isWebAddress(const std::string& address)
{
    std::size_t schemeEnd = 0;
    for (const char* scheme : {"http://", "https://"}) {
        const std::string prefix(scheme);
        if (address.size() <= prefix.size())
            continue;
        bool matches = true;
        for (std::size_t i = 0; i < prefix.size() && matches; ++i)
            matches = char(std::tolower(static_cast<unsigned char>(address[i]))) == prefix[i];
        if (matches)
            schemeEnd = prefix.size();
    }
    if (schemeEnd == 0 || address[schemeEnd] == '/')
        return false;
    for (char c : address) {
        if (isControlOrBlank(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// [SECTION] Test hooks

void setProgramStarter(ProgramStarter starter)
{
    programStarterHook() = std::move(starter);
}

} // namespace Platform
