#pragma once
// Optional modules: shared libraries built beside the program (the video decoder, the mesh
// importer) that are loaded only when first needed, so that a start without them never maps
// their libraries.

#include <string>

namespace Platform {

// Loads the module `fileName` from the program's own folder, else from `buildFolder` (where the
// build leaves it: test programs live in a folder below it), and returns its function named
// `function`. The module stays loaded to the end. Null when neither place gives the function;
// `error` then says why (the first loader message, or the missing function).
void* loadModuleFunction(const std::string& fileName, const std::string& buildFolder, const char* function,
                         std::string& error);

} // namespace Platform
