/*
 * Finds a function in a shared library by trying two folders in turn and taking the first that
 * yields it.
 */
#include "platform/Module.h"

#include "platform/FileSystem.h"

#include <dlfcn.h>

namespace Platform {

void* loadModuleFunction(const std::string& fileName, const std::string& buildFolder, const char* function,
                         std::string& error)
{
    const std::string program = executablePath();
    const std::size_t slash = program.rfind('/');
    // The slash stays in the prefix: "/opt/app/run" gives "/opt/app/" + `fileName`.
    const std::string places[] = {(slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + fileName,
                                  buildFolder + "/" + fileName};
    for (const std::string& place : places) {
        void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = ::dlerror();
            // The first load failure wins, and only if `error` came in empty.
            if (error.empty())
                error = reason ? reason : place;
            continue;
        }
        if (void* found = ::dlsym(handle, function))
            return found;
        error = place + ": no " + function;
    }
    return nullptr;
}

} // namespace Platform
