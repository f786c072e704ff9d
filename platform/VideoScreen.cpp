/*
 * Draws RGBA pictures into a window through OpenGL, scaled to fit and centred on black. `open`
 * makes the context, the shader program and one texture; each `show` then uploads a picture into
 * that texture, draws it as one quad and swaps the buffers. The GL objects live in the context, so
 * `show` and the destructor make it current before they touch them. Until `open` has made the
 * context, `show` returns without drawing.
 */
#include "platform/VideoScreen.h"

#include "platform/GLContext.h"
#include "platform/GLProgram.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace Platform {

namespace {

// A quad given in normalised device coordinates by a uniform rectangle; the picture's
// rows run from the top, so the texture's v grows downwards.
const char* const VERTEX_SHADER = R"(#version 330 core
uniform vec4 area; // left, bottom, right, top in clip space
out vec2 uv;
void main()
{
    vec2 corner = vec2(gl_VertexID & 1, (gl_VertexID >> 1) & 1);
    uv = vec2(corner.x, 1.0 - corner.y);
    gl_Position = vec4(mix(area.xy, area.zw, corner), 0.0, 1.0);
}
)";

// The picture's own alpha is dropped, so the output is opaque.
const char* const FRAGMENT_SHADER = R"(#version 330 core
uniform sampler2D picture;
in vec2 uv;
out vec4 colour;
void main()
{
    colour = vec4(texture(picture, uv).rgb, 1.0);
}
)";

} // namespace

struct VideoScreen::Objects {
    GLuint program = 0;
    GLuint texture = 0;
    GLuint vertexArray = 0;
    GLint areaLocation = -1;
    // Size of the texture's present storage; 0 x 0 matches no picture, so the first `show`
    // allocates.
    int textureWidth = 0;
    int textureHeight = 0;
};

VideoScreen::VideoScreen() = default;

VideoScreen::~VideoScreen()
{
    // The GL names can only be deleted while their context is current, hence before the context is
    // released below.
    if (m_context && m_objects && m_context->makeCurrent()) {
        glDeleteProgram(m_objects->program);
        glDeleteTextures(1, &m_objects->texture);
        glDeleteVertexArrays(1, &m_objects->vertexArray);
    }
    m_objects.reset();
    m_context.reset();
}

bool VideoScreen::open(HWND window, std::string& error)
{
    m_context = GLContext::create(window, &error);
    if (!m_context)
        return false;
    m_context->setSwapInterval(1);
    m_objects = std::make_unique<Objects>();
    const GLuint program = buildGLProgram(VERTEX_SHADER, FRAGMENT_SHADER, error);
    if (!program)
        return false;
    m_objects->program = program;
    m_objects->areaLocation = glGetUniformLocation(program, "area");
    // The core profile draws nothing without a bound vertex array, even though the shader derives
    // its corners from gl_VertexID and reads no attributes.
    glGenVertexArrays(1, &m_objects->vertexArray);
    glGenTextures(1, &m_objects->texture);
    glBindTexture(GL_TEXTURE_2D, m_objects->texture);
    // The default minifying filter expects mipmaps, and none are made here; the texture would
    // count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void VideoScreen::show(const std::uint8_t* rgba, int width, int height)
{
    if (!m_context || !m_objects || !rgba || width <= 0 || height <= 0 || !m_context->makeCurrent())
        return;
    int windowWidth = 0, windowHeight = 0;
    if (!m_context->drawableSize(windowWidth, windowHeight) || windowWidth <= 0 || windowHeight <= 0)
        return;

    glBindTexture(GL_TEXTURE_2D, m_objects->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Storage is allocated anew only when the size changes; otherwise the pixels are replaced in
    // place.
    if (width != m_objects->textureWidth || height != m_objects->textureHeight) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        m_objects->textureWidth = width;
        m_objects->textureHeight = height;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }

    // The largest rectangle of the picture's proportions that fits, centred.
    const double scale = std::min(double(windowWidth) / width, double(windowHeight) / height);
    // Clip space runs from -1 to 1, so half the quad's extent equals the share of the window it
    // covers. A 640x480 picture in a 1920x1080 window gets scale min(3, 2.25) = 2.25, hence
    // 1440/1920 = 0.75 and 1080/1080 = 1: bars left and right.
    const double halfWidth = width * scale / windowWidth;
    const double halfHeight = height * scale / windowHeight;
    glViewport(0, 0, windowWidth, windowHeight);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    // The scissor test would also limit the clear that blackens the bars.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(m_objects->program);
    glUniform4f(m_objects->areaLocation, float(-halfWidth), float(-halfHeight), float(halfWidth), float(halfHeight));
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m_objects->vertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    m_context->swapBuffers();
}

} // namespace Platform
