#pragma once
// Handing a folder or a web address to the desktop: the file browser shows a folder, the web
// browser opens an address.
//
// Both go through the desktop's "xdg-open", started directly with an argument vector, never
// through a shell, so no character of a path or address can be read as a command. The program
// does not wait for it: "xdg-open" runs detached and whatever it does afterwards (a browser
// that fails, a desktop without one) is not the program's concern. Only existing folders and
// http or https addresses are handed over.
//
// [SECTION] Opening
// [SECTION] Test hooks

#include <functional>
#include <string>
#include <vector>

namespace Platform {

// [SECTION] Opening

// Shows an existing folder (a UTF-8 OS path) in the desktop's file browser. False, with the
// reason in `error` when given, when the path names no folder or "xdg-open" cannot be started.
bool exploreFolder(const std::string& folder, std::string* error = nullptr);

// Opens a web address in the desktop's browser. False, with the reason in `error`, for
// anything that `isWebAddress` refuses or when "xdg-open" cannot be started.
bool openWebAddress(const std::string& address, std::string* error = nullptr);

// True for an address that starts with "http://" or "https://" (the scheme in any case), has
// a host after it and holds no blank and no control character.
bool isWebAddress(const std::string& address);

// [SECTION] Test hooks

// Starts a program detached: the argument vector names the program first (looked up on PATH
// unless it holds a slash). True when it was started.
using ProgramStarter = std::function<bool(const std::vector<std::string>& arguments)>;

// For tests: replaces the starting of programs, so that nothing is launched and the test sees
// the argument vectors. An empty function restores the real start.
void setProgramStarter(ProgramStarter starter);

} // namespace Platform
