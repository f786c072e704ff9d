#pragma once
// What the device tests share: one window and one device on SDL's offscreen driver for the
// whole test program, and a small drawing kit (a shader program that follows the device's
// conventions, user clip planes included, a quad drawer in pixel coordinates with a D3DCOLOR
// per vertex, and pixel probes).
//
// Include after tests/platform/OffscreenTestSupport.h, in one test program each.

#include "engine/devices/D3DDevice.h"
#include "engine/devices/GLRenderTarget.h"
#include "engine/devices/GLTexture.h"
#include "platform/D3DXMath.h"
#include "platform/GLContext.h"
#include "platform/GLProgram.h"
#include "platform/Window.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace DeviceTest {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// One vertex: position in target pixels (row 0 at the top) and depth 0..1, a D3DCOLOR and uv.
struct Vertex {
    float x, y, z;
    DWORD colour;
    float u, v;
};

// The window, device and drawing kit, made on first use and kept for the program's life.
struct Kit {
    Platform::Window* window = nullptr;
    std::unique_ptr<Lanthorn::D3DDevice> device;
    GLuint program = 0;
    GLuint vao = 0;
    GLuint vbo = 0;
    GLint transform = -1;
    GLint clipFix = -1;
    GLint clipPlanes = -1;
    unsigned long long clipPlanesUploaded = 0;  // the device's clip planes the program holds
    GLint alphaTest = -1;
    GLint useTexture = -1;
    GLint sampler = -1;
    std::string error;
};

// A vertex stage that only places position (location 0) by the matrix uTransform, for test
// programs with a fragment stage of their own.
inline std::string positionVertexShader()
{
    return std::string("#version 330 core\n") + Lanthorn::kClipFixGLSL + R"GLSL(
layout(location = 0) in vec3 inPosition;
uniform mat4 uTransform;
void main()
{
    gl_Position = lan_d3dClip(vec4(inPosition, 1.0) * uTransform);
}
)GLSL";
}

inline void buildProgram(Kit& kit)
{
    std::string vertex = std::string("#version 330 core\n#define LAN_CLIP_PLANES 1\n") + Lanthorn::kClipFixGLSL + R"GLSL(
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec4 inColour;
layout(location = 3) in vec2 inUV;
uniform mat4 uTransform;
out vec4 vColour;
out vec2 vUV;
void main()
{
    vColour = inColour;
    vUV = inUV;
    gl_Position = lan_d3dClip(vec4(inPosition, 1.0) * uTransform);
}
)GLSL";
    std::string fragment = std::string("#version 330 core\n") + Lanthorn::kAlphaTestGLSL + R"GLSL(
in vec4 vColour;
in vec2 vUV;
uniform int uUseTexture;
uniform sampler2D uTexture;
out vec4 outColour;
void main()
{
    vec4 colour = uUseTexture != 0 ? texture(uTexture, vUV) * vColour : vColour;
    lan_alphaTest(colour.a);
    outColour = colour;
}
)GLSL";
    kit.program = Platform::buildGLProgram(vertex, fragment, kit.error);
    kit.transform = glGetUniformLocation(kit.program, "uTransform");
    kit.clipFix = glGetUniformLocation(kit.program, "lan_ClipFix");
    kit.clipPlanes = glGetUniformLocation(kit.program, "lan_ClipPlanes");
    kit.alphaTest = glGetUniformLocation(kit.program, "lan_AlphaTest");
    kit.useTexture = glGetUniformLocation(kit.program, "uUseTexture");
    kit.sampler = glGetUniformLocation(kit.program, "uTexture");

    glGenVertexArrays(1, &kit.vao);
    glBindVertexArray(kit.vao);
    glGenBuffers(1, &kit.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, kit.vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
    // A D3DCOLOR is the bytes B, G, R, A in memory.
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(16));
}

inline Kit& kit()
{
    static Kit instance;
    static bool made = false;
    if (made)
        return instance;
    made = true;
    if (!startOffscreenVideo(instance.error))
        return instance;
    Platform::GLContext::requestSettings(Platform::GLSettings{24, 8, 0});
    instance.window = Platform::Window::create(
        L"Device test", 0, 0, kWidth, kHeight,
        [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
            return Platform::defWindowProc(hwnd, message, wParam, lParam);
        },
        &instance.error);
    if (!instance.window)
        return instance;
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = kWidth;
    parameters.BackBufferHeight = kHeight;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = instance.window->handle();
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    instance.device = Lanthorn::D3DDevice::create(parameters, &instance.error);
    if (instance.device)
        buildProgram(instance);
    return instance;
}

// The device, failing the test when there is none.
inline Lanthorn::D3DDevice* device()
{
    Kit& k = kit();
    EXPECT_TRUE(k.device) << k.error;
    EXPECT_TRUE(k.error.empty()) << k.error;
    return k.device.get();
}

// The pixel-to-clip transform of the current target as a D3DX matrix (row 0 at the top).
inline D3DXMATRIX pixelProjection(Lanthorn::D3DDevice& dev)
{
    D3DXMATRIX projection;
    D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, float(dev.getTargetWidth()), float(dev.getTargetHeight()), 0.0f,
                               0.0f, 1.0f);
    return projection;
}

// Draws triangles with the kit's program: applies the device's states, sets the uniforms from
// the device, and draws. `texture` null draws the vertex colours alone.
inline void drawTriangles(Lanthorn::D3DDevice& dev, const std::vector<Vertex>& vertices,
                          Lanthorn::GLTexture* texture = nullptr, const D3DXMATRIX* transform = nullptr)
{
    Kit& k = kit();
    dev.SetTexture(0, texture);
    dev.applyStateChanges();
    glUseProgram(k.program);
    D3DXMATRIX matrix = transform ? *transform : pixelProjection(dev);
    Lanthorn::uploadMatrixUniform(k.transform, &matrix._11);
    Lanthorn::ClipFix fix = dev.getClipFix();
    glUniform4f(k.clipFix, fix.flipY, fix.zScale, fix.zOffset, 0.0f);
    dev.uploadClipPlanes(k.clipPlanes, k.clipPlanesUploaded);
    Lanthorn::AlphaTestValues alpha = dev.getAlphaTest();
    glUniform3f(k.alphaTest, alpha.enabled ? 1.0f : 0.0f, float(alpha.func), alpha.ref);
    glUniform1i(k.useTexture, texture ? 1 : 0);
    glUniform1i(k.sampler, 0);
    glBindVertexArray(k.vao);
    glBindBuffer(GL_ARRAY_BUFFER, k.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
    dev.SetTexture(0, nullptr);
}

// Two triangles covering the pixels [left, right) x [top, bottom), drawn clockwise on the
// screen (Direct3D's front faces), with uv 0..1 from top-left to bottom-right.
inline std::vector<Vertex> quad(float left, float top, float right, float bottom, DWORD colour, float z = 0.5f)
{
    Vertex a{left, top, z, colour, 0.0f, 0.0f};
    Vertex b{right, top, z, colour, 1.0f, 0.0f};
    Vertex c{right, bottom, z, colour, 1.0f, 1.0f};
    Vertex d{left, bottom, z, colour, 0.0f, 1.0f};
    return {a, b, c, a, c, d};
}

inline void drawQuad(Lanthorn::D3DDevice& dev, float left, float top, float right, float bottom, DWORD colour,
                     float z = 0.5f, Lanthorn::GLTexture* texture = nullptr)
{
    drawTriangles(dev, quad(left, top, right, bottom, colour, z), texture);
}

// The current target's pixels, row 0 at the top.
struct Pixels {
    std::vector<DWORD> values;
    UINT width = 0;
    UINT height = 0;
    DWORD at(UINT x, UINT y) const { return values.at(size_t(y) * width + x); }
};

inline Pixels readTarget(Lanthorn::D3DDevice& dev)
{
    Pixels pixels;
    EXPECT_TRUE(dev.readPixels(pixels.values, pixels.width, pixels.height));
    return pixels;
}

inline std::string hex(DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(value));
    return text;
}

} // namespace DeviceTest
