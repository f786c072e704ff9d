/*
 * Forwards mesh imports to a separately loaded module. Both entry points go through one record,
 * filled on the first call from any thread, that holds the two function pointers and the reason a
 * load failed. When the needed pointer is null, the caller gets false and that reason; otherwise
 * the arguments pass through unchanged and the module's own result comes back.
 */
#include "platform/MeshImport.h"

#include "platform/Module.h"

#include <mutex>

namespace Platform {

namespace {

struct ImportModule {
    ImportMeshFunction import = nullptr;
    ImportAnimatedMeshFunction importAnimated = nullptr;
    std::string error;
};

// Loads the module once per process (platform/Module.h); it stays loaded to the end.
const ImportModule& importModule()
{
    static ImportModule module;
    static std::once_flag loaded;
    // A failed load is not tried again: the null pointer and the error text stay for the life of
    // the process.
    std::call_once(loaded, [] {
        module.import = reinterpret_cast<ImportMeshFunction>(
            loadModuleFunction(MESH_IMPORT_MODULE, QUINDLE_MESH_MODULE_DIR, MESH_IMPORT_FUNCTION, module.error));
        // Looked up only after the first succeeded, so the first error text is kept and a missing
        // animated function leaves plain imports working.
        if (module.import)
            module.importAnimated = reinterpret_cast<ImportAnimatedMeshFunction>(loadModuleFunction(
                MESH_IMPORT_MODULE, QUINDLE_MESH_MODULE_DIR, ANIMATED_MESH_IMPORT_FUNCTION, module.error));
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

bool importAnimatedMesh(const std::string& file, const MeshImportReader& reader, const MeshLimits& limits,
                        ImportedAnimatedMesh& out, std::string& error)
{
    const ImportModule& module = importModule();
    if (!module.importAnimated) {
        error = "cannot be imported: the mesh importer is missing (" + module.error + ")";
        return false;
    }
    return module.importAnimated(file, reader, limits, out, error);
}

} // namespace Platform
