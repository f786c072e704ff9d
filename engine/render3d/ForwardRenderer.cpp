/*
 * Keeps a render target in step with the device, the manager's size and the settings, and counts
 * activations on two lists of passes. Setup has two steps: createTarget records size and format
 * and sets m_targetCreated, then makeStorage allocates texture and surface when getTarget or
 * getSurface first asks. A change of size or format goes through releaseTarget and then
 * createTarget, in that order, because createTarget returns at once while the flag is set. The
 * pass lists are independent of the target and hold plain pointers.
 */
#include "engine/render3d/ForwardRenderer.h"

#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/GLRenderTarget.h"
#include "engine/devices/GLTexture.h"
#include "engine/render3d/RenderManager.h"
#include "engine/render3d/RenderPass.h"

#include <algorithm>

namespace Lanthorn {

// [SECTION] Life and settings

ForwardRenderer::ForwardRenderer(RenderManager& manager)
    : m_d3d(D3DInterface::getInstance()), m_renderManager(&manager)
{
    m_d3d->deviceLost.connect(this, &ForwardRenderer::onDeviceLost);
    m_d3d->deviceReset.connect(this, &ForwardRenderer::onDeviceReset);
    manager.targetSizeChanged.connect(this, &ForwardRenderer::onTargetSizeChanged);
    // With no device yet, setup waits for the creation signal; otherwise nobody would call
    // createTarget until a reset or size change.
    if (m_d3d->isDeviceReady())
        createTarget();
    else
        m_d3d->deviceCreated.connect(this, &ForwardRenderer::onDeviceCreated);
}

ForwardRenderer::~ForwardRenderer()
{
    releaseTarget();
}

void ForwardRenderer::load(XMLNode& node)
{
    unsigned colour = 0;
    if (XMLAttribute* clear = node.getAttribute(L"CLEAR_COLOR")) {
        // The value is packed as alpha, red, green, blue from the top byte down but stored as r,
        // g, b, a: 0xFF804020 gives about 0.502, 0.251, 0.125, 1.
        colour = clear->getHex();
        m_clearColour[0] = float((colour >> 16) & 0xFF) / 255.0f;
        m_clearColour[1] = float((colour >> 8) & 0xFF) / 255.0f;
        m_clearColour[2] = float(colour & 0xFF) / 255.0f;
        m_clearColour[3] = float((colour >> 24) & 0xFF) / 255.0f;
    }
    bool useAlpha = m_useAlpha;
    // Alpha decides the target format, so a real change needs a rebuild; an equal value keeps the
    // existing storage.
    if (readBool(node, L"USE_ALPHA", useAlpha) && useAlpha != m_useAlpha) {
        m_useAlpha = useAlpha;
        releaseTarget();
        if (m_d3d->isDeviceReady())
            createTarget();
    }
    bool enabled = m_enabled;
    if (readBool(node, L"ENABLE", enabled))
        setEnabled(enabled);
}

void ForwardRenderer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    // Set before createTarget, which refuses to work while the renderer is disabled.
    m_enabled = enabled;
    releaseTarget();
    if (enabled && m_d3d->isDeviceReady())
        createTarget();
}

void ForwardRenderer::setHDRMode(int mode)
{
    // Bit 1 alone affects the format here: going from 1 to 3 differs in bit 2 and keeps the
    // target, going from 2 to 3 rebuilds it.
    const bool forwardBitChanged = ((mode ^ m_hdrMode) & 1) != 0;
    m_hdrMode = mode;
    if (forwardBitChanged && m_targetCreated) {
        releaseTarget();
        createTarget();
    }
}

void ForwardRenderer::onTargetSizeChanged(RenderManager& manager)
{
    // Nothing is lost by returning here, since createTarget asks the manager for the size afresh.
    if (!m_d3d->isDeviceReady())
        return;
    releaseTarget();
    createTarget();
}

// [SECTION] Target

void ForwardRenderer::createTarget()
{
    if (m_targetCreated || !m_enabled)
        return;
    m_renderManager->getTargetSize(m_targetWidth, m_targetHeight);
    // The forward HDR bit takes precedence over the alpha setting.
    if ((m_hdrMode & 1) != 0)
        m_targetFormat = D3DFMT_A16B16G16R16F;
    else
        m_targetFormat = m_useAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    // A size of zero or less leaves the target not set up, so makeStorage never tries to allocate
    // it.
    m_targetCreated = m_targetWidth > 0 && m_targetHeight > 0;
}

void ForwardRenderer::releaseTarget()
{
    if (m_surface) {
        // The device must not keep drawing into a framebuffer that goes.
        D3DDevice* device = m_d3d->getDevice();
        if (device && device->GetRenderTarget() == m_surface.get())
            device->SetRenderTarget(nullptr);
    }
    m_surface.reset();
    m_texture.reset();
    m_targetCreated = false;
}

bool ForwardRenderer::makeStorage()
{
    if (m_texture)
        return true;
    if (!m_targetCreated || !m_d3d->getDevice())
        return false;
    m_texture = GLTexture::create(UINT(m_targetWidth), UINT(m_targetHeight), 1, D3DUSAGE_RENDERTARGET, m_targetFormat,
                                  D3DPOOL_DEFAULT);
    // The 3D passes draw into it with depth testing: it has its own depth buffer, as the
    // back buffer has the device's.
    if (m_texture)
        m_surface = GLRenderTarget::create(*m_texture, true);
    if (!m_surface) {
        // What was made goes; the target waits for the next rebuild.
        m_texture.reset();
        // Later getTarget and getSurface calls then return null at once instead of retrying the
        // allocation each time.
        m_targetCreated = false;
        return false;
    }
    return true;
}

GLTexture* ForwardRenderer::getTarget()
{
    return makeStorage() ? m_texture.get() : nullptr;
}

GLRenderTarget* ForwardRenderer::getSurface()
{
    return makeStorage() ? m_surface.get() : nullptr;
}

// [SECTION] Pass lists

std::vector<RenderPass*>& ForwardRenderer::chooseList(int list)
{
    // Any value other than -1 and 0 means the deferred list; isActiveList follows the same rule,
    // and the two must agree for the activation counts to balance.
    if (list == -1)
        return m_deferredActive ? m_deferred : m_forward;
    return list == 0 ? m_forward : m_deferred;
}

bool ForwardRenderer::isActiveList(int list) const
{
    if (list == -1)
        return true;
    return (list != 0) == m_deferredActive;
}

void ForwardRenderer::addRenderPass(const std::wstring& name, int list)
{
    addRenderPass(m_renderManager->findRenderPass(name), list);
}

void ForwardRenderer::addRenderPass(RenderPass* pass, int list)
{
    if (!pass)
        return;
    std::vector<RenderPass*>& passes = chooseList(list);
    // One entry per list means one activation, which the single decrement in removeRenderPass
    // balances.
    if (std::find(passes.begin(), passes.end(), pass) != passes.end())
        return;
    if (isActiveList(list))
        pass->incActiveRefCnt();
    passes.push_back(pass);
}

void ForwardRenderer::removeRenderPass(RenderPass* pass, int list)
{
    if (!pass)
        return;
    std::vector<RenderPass*>& passes = chooseList(list);
    const auto end = std::remove(passes.begin(), passes.end(), pass);
    if (end == passes.end())
        return;
    passes.erase(end, passes.end());
    if (isActiveList(list))
        pass->decActiveRefCnt();
}

void ForwardRenderer::clearRenderPasses(int list)
{
    std::vector<RenderPass*>& passes = chooseList(list);
    // Each call removes the front pass, so the loop ends; this relies on addRenderPass refusing
    // null, which removeRenderPass would skip without shrinking the list.
    while (!passes.empty())
        removeRenderPass(passes.front(), list);
}

void ForwardRenderer::setDeferredActive(bool active)
{
    if (active == m_deferredActive)
        return;
    m_deferredActive = active;
    // Copies keep both loops on a fixed set of passes, even if a pass's activation leads to a
    // change in the lists.
    const std::vector<RenderPass*> now = active ? m_deferred : m_forward;
    const std::vector<RenderPass*> before = active ? m_forward : m_deferred;
    for (RenderPass* pass : now)
        pass->incActiveRefCnt();
    for (RenderPass* pass : before)
        pass->decActiveRefCnt();
}

} // namespace Lanthorn
