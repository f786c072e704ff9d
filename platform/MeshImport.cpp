#include "platform/MeshImport.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>

namespace Platform {

namespace {

struct ImportModule {
    ImportMeshFunction import = nullptr;
    std::string error;
};

// The folder of the running program, with a slash at the end (empty when unknown).
std::string programFolder()
{
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    const std::string program(path, std::size_t(length));
    const std::size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

// Loads the module once per process: beside the program first, else from the build's own
// folder (the test programs live in a folder below it). It stays loaded to the end.
const ImportModule& importModule()
{
    static ImportModule module;
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        const std::string places[] = {programFolder() + MESH_IMPORT_MODULE,
                                      std::string(QUINDLE_MESH_MODULE_DIR "/") + MESH_IMPORT_MODULE};
        for (const std::string& place : places) {
            void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* reason = ::dlerror();
                if (module.error.empty())
                    module.error = reason ? reason : place;
                continue;
            }
            module.import = reinterpret_cast<ImportMeshFunction>(::dlsym(handle, MESH_IMPORT_FUNCTION));
            if (module.import)
                return;
            module.error = place + ": no " + MESH_IMPORT_FUNCTION;
        }
    });
    return module;
}

} // namespace

bool importMesh(const std::string& file, const MeshImportReader& reader, const MeshLimits& limits,
                ImportedMesh& out, std::string& error)
{
    const ImportModule& module = importModule();
    if (!module.import) {
        error = "cannot be imported: the mesh importer is missing (" + module.error + ")";
        return false;
    }
    return module.import(file, reader, limits, out, error);
}

} // namespace Platform
