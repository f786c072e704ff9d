/*
 * Builds a texture with an optional depth buffer, points the device at it while drawing runs, and
 * then restores the previous target and viewport. create makes the texture first and wraps a
 * GLRenderTarget around it; m_target owns that object and m_surface is the raw pointer handed to
 * the device, so the two change together. m_created gates render, begin and end, while m_inScene
 * allows one open scene at a time. The device's signals run release and create; the texture's own
 * signals drop or rebuild the surface alone.
 */
#include "engine/graphics/RenderToTexture.h"

#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/GLRenderTarget.h"
#include "engine/devices/GLTexture.h"

namespace Lanthorn {

// Right and bottom are exclusive: a rectangle from (10, 20) to (266, 148) gives a texture of 256 x
// 128.
RenderToTexture::RenderToTexture(const RECT& rectangle, const D3DFORMAT& format, const D3DFORMAT& depthFormat,
                                 const bool& withDepth)
    : m_width(unsigned(rectangle.right - rectangle.left))
    , m_height(unsigned(rectangle.bottom - rectangle.top))
    , m_rectangle(rectangle)
    , m_format(format)
    , m_depthFormat(depthFormat)
    , m_withDepth(withDepth)
{
    m_texture.setName(L"RT_RENDER");
    m_texture.onReset.connect(this, &RenderToTexture::onTextureReset);
    m_texture.onLost.connect(this, &RenderToTexture::onTextureLost);
    D3DInterface* device = D3DInterface::getInstance();
    device->deviceLost.connect(this, &RenderToTexture::onDeviceLost);
    device->deviceReset.connect(this, &RenderToTexture::create);
}

RenderToTexture::~RenderToTexture()
{
    // An open scene is ended first, so that the device is switched back before release destroys
    // the surface it draws to.
    if (m_inScene)
        endScene();
    release();
}

void RenderToTexture::release()
{
    m_created = false;
    m_texture.unload(true);
    m_surface = nullptr;
    m_target.reset();
}

void RenderToTexture::recreate()
{
    release();
    create();
}

void RenderToTexture::create()
{
    // Cleared up front, so that each early return below leaves the target marked as not built.
    m_created = false;
    D3DInterface* device = D3DInterface::getInstance();
    D3DDevice* d3d = device->getDevice();
    if (!d3d)
        return;
    D3DFORMAT format = m_format;
    if (format == D3DFMT_UNKNOWN && device->getInitParams())
        format = D3DFORMAT(device->getInitParams()->displayMode.Format);
    if (!m_texture.createEmpty(m_width, m_height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT))
        return;

    D3DVIEWPORT9 viewport{};
    // The device's current viewport supplies the depth range; position and size are replaced by
    // the rectangle's.
    if (FAILED(d3d->GetViewport(&viewport)))
        return;
    viewport.X = DWORD(m_rectangle.left);
    viewport.Y = DWORD(m_rectangle.top);
    viewport.Width = m_width;
    viewport.Height = m_height;
    m_viewport = viewport;

    DeviceTexture2D* texture = m_texture.getTextureRef();
    if (!texture || !texture->getGLTexture())
        return;
    // Without depth the format stays unknown; with depth an unknown format becomes D24S8 and any
    // other is taken as given.
    const D3DFORMAT depthFormat = !m_withDepth ? D3DFMT_UNKNOWN : m_depthFormat == D3DFMT_UNKNOWN ? D3DFMT_D24S8 : m_depthFormat;
    m_target = GLRenderTarget::create(*texture->getGLTexture(), m_withDepth, depthFormat);
    m_surface = m_target.get();
    if (!m_surface)
        return;
    m_builtFormat = format;
    m_builtDepthFormat = depthFormat;
    m_created = true;
    // Emitted last, when m_created is already set, so a slot can call render at once.
    created.emit(*this);
}

void RenderToTexture::render()
{
    if (!m_created || !beginScene())
        return;
    draw.emit(*this);
    endScene();
}

bool RenderToTexture::begin()
{
    return m_created && beginScene();
}

bool RenderToTexture::end()
{
    return m_created && endScene();
}

bool RenderToTexture::beginScene()
{
    D3DDevice* d3d = D3DInterface::getInstance()->getDevice();
    // A second begin inside an open scene is refused, since it would overwrite the saved target
    // and viewport with the texture's own.
    if (!d3d || !m_surface || m_inScene)
        return false;
    m_previousTarget = d3d->GetRenderTarget();
    if (FAILED(d3d->GetViewport(&m_previousViewport)) || FAILED(d3d->SetRenderTarget(m_surface)))
        return false;
    // Drawing into the texture starts at its own corner; the rectangle's corner only places
    // the texture's content for whoever draws it.
    D3DVIEWPORT9 viewport = m_viewport;
    viewport.X = 0;
    viewport.Y = 0;
    d3d->SetViewport(viewport);
    m_inScene = true;
    return true;
}

bool RenderToTexture::endScene()
{
    D3DDevice* d3d = D3DInterface::getInstance()->getDevice();
    if (!d3d || !m_inScene)
        return false;
    // Cleared before the switch back, so the scene counts as ended even when restoring the target
    // fails.
    m_inScene = false;
    const bool restored = SUCCEEDED(d3d->SetRenderTarget(m_previousTarget));
    // Set after the target, because in Direct3D 9 SetRenderTarget resets the viewport to the whole
    // new target.
    d3d->SetViewport(m_previousViewport);
    return restored;
}

void RenderToTexture::onDeviceLost()
{
    release();
}

void RenderToTexture::onTextureLost(BaseTexture* texture)
{
    if (texture != &m_texture)
        return;
    m_surface = nullptr;
    m_target.reset();
    m_created = false;
}

void RenderToTexture::onTextureReset(BaseTexture* texture)
{
    if (texture != &m_texture)
        return;
    // The old target was built around the previous GL texture, so it is dropped before a new one
    // is made. Success neither sets m_created nor emits created; create does both.
    m_surface = nullptr;
    m_target.reset();
    DeviceTexture2D* rebuilt = m_texture.getTextureRef();
    if (!rebuilt || !rebuilt->getGLTexture()) {
        m_created = false;
        return;
    }
    const D3DFORMAT depthFormat = m_builtDepthFormat == D3DFMT_UNKNOWN ? D3DFMT_D24S8 : m_builtDepthFormat;
    m_target = GLRenderTarget::create(*rebuilt->getGLTexture(), m_withDepth, depthFormat);
    m_surface = m_target.get();
    if (!m_surface)
        m_created = false;
}

} // namespace Lanthorn
