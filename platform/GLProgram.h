#pragma once
// Builds a small GL program from a vertex and a fragment shader's source: for the drawers that
// bring their own fixed shaders (the plain sprite drawer, the intro's picture screen). Effects
// build theirs through the effect system. Needs a current GL context.

#include <string>

namespace Platform {

// The linked program's GL name, or 0 with the compiler's or linker's message in `error`.
unsigned buildGLProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& error);

} // namespace Platform
