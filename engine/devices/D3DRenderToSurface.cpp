/*
 * Lends the device to a texture for the length of one scene and puts things back afterwards. Both
 * BeginScene overloads check the kind of texture and hand over to begin, which reuses or rebuilds
 * the cached framebuffer, saves the device's target and viewport and makes the switch. EndScene
 * must follow before the next BeginScene, because there is room for one saved target and scenes
 * cannot nest.
 */
#include "engine/devices/D3DRenderToSurface.h"

#include "engine/devices/GLRenderTarget.h"
#include "engine/devices/GLTexture.h"

namespace Lanthorn {

D3DRenderToSurface::D3DRenderToSurface(D3DDevice& device, UINT width, UINT height, D3DFORMAT format,
                                       bool depthStencil, D3DFORMAT depthFormat)
    : m_device(device), m_width(width), m_height(height), m_format(format), m_depthStencil(depthStencil),
      m_depthFormat(depthFormat)
{
}

D3DRenderToSurface::~D3DRenderToSurface()
{
    // The device was given m_target, which is destroyed together with this object, so an open
    // scene is closed first.
    if (m_inScene)
        EndScene();
}

HRESULT D3DRenderToSurface::BeginScene(GLTexture* surface, const D3DVIEWPORT9* viewport)
{
    // A null texture passes this test and is refused in begin.
    if (surface && surface->getType() != D3DRTYPE_TEXTURE)
        return D3DERR_INVALIDCALL;
    return begin(surface, false, D3DCUBEMAP_FACE_POSITIVE_X, viewport);
}

HRESULT D3DRenderToSurface::BeginScene(GLTexture* cube, D3DCUBEMAP_FACES face, const D3DVIEWPORT9* viewport)
{
    if (!cube || cube->getType() != D3DRTYPE_CUBETEXTURE || face > D3DCUBEMAP_FACE_NEGATIVE_Z)
        return D3DERR_INVALIDCALL;
    return begin(cube, true, face, viewport);
}

HRESULT D3DRenderToSurface::begin(GLTexture* surface, bool cube, D3DCUBEMAP_FACES face, const D3DVIEWPORT9* viewport)
{
    if (m_inScene || !surface || !surface->isRenderTarget() || surface->getWidth() != m_width
        || surface->getHeight() != m_height)
        return D3DERR_INVALIDCALL;
    // Summed in 64 bits, so that a hostile corner cannot wrap round into the texture.
    if (viewport && ((unsigned long long)viewport->X + viewport->Width > m_width ||
                     (unsigned long long)viewport->Y + viewport->Height > m_height))
        return D3DERR_INVALIDCALL;
    // A texture freed and another made in its place is a new surface.
    if (!m_target || m_surface != surface || m_surfaceName != surface->getGLName()) {
        // The old framebuffer goes before its successor is made. If making one fails, the cached
        // pointer and name are cleared as well, so the next call tries again.
        m_target.reset();
        m_target = cube ? GLRenderTarget::createFace(*surface, face, m_depthStencil, m_depthFormat)
                        : GLRenderTarget::create(*surface, m_depthStencil, m_depthFormat);
        m_surface = m_target ? surface : nullptr;
        m_surfaceName = m_target ? surface->getGLName() : 0;
        if (!m_target)
            return D3DERR_INVALIDCALL;
    }
    if (cube)
        m_target->setFace(face);
    // Both are read before the switch, since afterwards the device would report the texture's own.
    m_outerTarget = m_device.GetRenderTarget();
    m_device.GetViewport(&m_outerViewport);
    m_device.SetRenderTarget(m_target.get());
    if (viewport && m_device.SetViewport(*viewport) != D3D_OK) {
        m_device.SetRenderTarget(m_outerTarget);
        m_device.SetViewport(m_outerViewport);
        return D3DERR_INVALIDCALL;
    }
    m_inScene = true;
    return D3D_OK;
}

HRESULT D3DRenderToSurface::EndScene(DWORD)
{
    if (!m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = false;
    m_device.SetRenderTarget(m_outerTarget);
    m_device.SetViewport(m_outerViewport);
    // The smaller levels are derived from the top one, so they wait until drawing into it has
    // ended.
    if (m_surface && (m_surface->getUsage() & D3DUSAGE_AUTOGENMIPMAP))
        m_surface->GenerateMipSubLevels();
    m_outerTarget = nullptr;
    return D3D_OK;
}

} // namespace Lanthorn
