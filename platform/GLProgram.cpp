/*
 * Compiles a vertex and a fragment shader in turn and links them into one program; the first step
 * that fails puts its log in `error`, frees what was made so far and ends the build with 0.
 */
#include "platform/GLProgram.h"

#include <epoxy/gl.h>

namespace Platform {

namespace {

// The compiled shader's name, or 0 with the compiler's message in `error`.
GLuint compileStage(GLenum kind, const std::string& source, std::string& error)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The log is cut to 1023 characters plus the terminating zero.
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

unsigned buildGLProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& error)
{
    const GLuint vertex = compileStage(GL_VERTEX_SHADER, vertexSource, error);
    const GLuint fragment = vertex ? compileStage(GL_FRAGMENT_SHADER, fragmentSource, error) : 0;
    if (!vertex || !fragment) {
        // When the vertex stage failed this passes 0, which GL ignores; when the fragment stage
        // failed it frees the vertex shader already compiled.
        glDeleteShader(vertex);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Still attached, the shaders are only marked here; GL frees them together with the program,
    // so callers have just one name to delete.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("link: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

} // namespace Platform
