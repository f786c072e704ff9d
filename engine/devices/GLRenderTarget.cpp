/*
 * Wraps an OpenGL framebuffer object around a render-target texture so that draws land in its
 * level 0, or in level 0 of one cube face. Both factories check the texture's type and hand over
 * to build, which makes the framebuffer and the optional depth-stencil renderbuffer and tests them
 * for completeness. The GL bindings in force before a call are put back, so making a target or
 * changing its face does not redirect the caller's drawing. A current GL context is needed
 * throughout, except in the destructor, which then skips the GL calls.
 */
#include "engine/devices/GLRenderTarget.h"

#include "engine/devices/GLTexture.h"
#include "platform/GLContext.h"

#include <epoxy/gl.h>

namespace Lanthorn {

namespace {

void setError(std::string* error, const char* text)
{
    if (error)
        *error = text;
}

} // namespace

std::unique_ptr<GLRenderTarget> GLRenderTarget::create(GLTexture& texture, bool withDepth, D3DFORMAT depthFormat,
                                                       std::string* error)
{
    (void)depthFormat;  // every depth format gets the same D24S8 buffer
    if (texture.getType() != D3DRTYPE_TEXTURE) {
        setError(error, "only a 2D texture is drawn into as a whole (cube faces: createFace)");
        return nullptr;
    }
    return build(texture, GL_TEXTURE_2D, withDepth, error);
}

std::unique_ptr<GLRenderTarget> GLRenderTarget::createFace(GLTexture& cube, D3DCUBEMAP_FACES face, bool withDepth,
                                                           D3DFORMAT depthFormat, std::string* error)
{
    (void)depthFormat;
    if (cube.getType() != D3DRTYPE_CUBETEXTURE || face > D3DCUBEMAP_FACE_NEGATIVE_Z) {
        setError(error, "no face of a cube texture");
        return nullptr;
    }
    // GL numbers the six face targets consecutively in Direct3D's order (+X, -X, +Y, -Y, +Z, -Z),
    // so adding the face selects it: face 2 gives GL_TEXTURE_CUBE_MAP_POSITIVE_Y.
    std::unique_ptr<GLRenderTarget> target = build(cube, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, withDepth, error);
    if (target) {
        target->m_cube = true;
        target->m_face = face;
    }
    return target;
}

bool GLRenderTarget::setFace(D3DCUBEMAP_FACES face)
{
    if (!m_cube || face > D3DCUBEMAP_FACE_NEGATIVE_Z)
        return false;
    // Nothing needs attaching again when the face is already the current one, so no GL call is
    // made.
    if (face == m_face)
        return true;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face,
                           m_texture.getGLName(), 0);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    m_face = face;
    return true;
}

std::unique_ptr<GLRenderTarget> GLRenderTarget::build(GLTexture& texture, unsigned colourTarget, bool withDepth,
                                                      std::string* error)
{
    // A GL name of 0 means the texture lives only in CPU memory, which a framebuffer cannot draw
    // into.
    if (!texture.isRenderTarget() || texture.getGLName() == 0) {
        setError(error, "the texture is no render target");
        return nullptr;
    }
    // The object owns its GL names from here on, so the early return for an incomplete framebuffer
    // deletes them through the destructor.
    std::unique_ptr<GLRenderTarget> target(new GLRenderTarget(texture));
    target->m_width = texture.getWidth(0);
    target->m_height = texture.getHeight(0);

    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &target->m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target->m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, colourTarget, texture.getGLName(), 0);
    if (withDepth) {
        GLint previousRenderbuffer = 0;
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);
        glGenRenderbuffers(1, &target->m_depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, target->m_depthStencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(target->m_width),
                              GLsizei(target->m_height));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  target->m_depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, GLuint(previousRenderbuffer));
    }
    // The status is that of the bound framebuffer, so it has to be read before the previous one is
    // bound again.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        if (error)
            *error = "OpenGL cannot draw into this texture (framebuffer status " + std::to_string(status) + ")";
        return nullptr;
    }
    return target;
}

GLRenderTarget::~GLRenderTarget()
{
    if (!Platform::GLContext::anyCurrent())
        return; // the context went first, and its objects with it
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // A target destroyed while still bound leaves the default framebuffer bound.
    if (GLuint(bound) == m_framebuffer)
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (m_depthStencil != 0)
        glDeleteRenderbuffers(1, &m_depthStencil);
    if (m_framebuffer != 0)
        glDeleteFramebuffers(1, &m_framebuffer);
}

} // namespace Lanthorn
