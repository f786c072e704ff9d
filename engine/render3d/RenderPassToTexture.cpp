/*
 * Renders a pass's objects off screen: the constructor fixes the picture size and viewport, and
 * `render` obtains the targets on demand, redirects the device to the texture and lets the base
 * class do the drawing. The texture, the render-to-surface helper and `m_targetsCreated` are made
 * by `createTargets` and dropped by `releaseTargets`, which deactivation, the device signals and
 * the destructor share. Dropping them leaves the requested size alone, so the next `render` can
 * rebuild them from it.
 */
#include "engine/render3d/RenderPassToTexture.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/D3DRenderToSurface.h"
#include "engine/devices/GLTexture.h"
#include "engine/devices/PerfEvents.h"
#include "engine/graphics/Texture.h"
#include "engine/render3d/RenderManager.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace Lanthorn {

namespace {

// The opaque white the picture is cleared to.
constexpr D3DCOLOR kToTextureClear = 0xFFFFFFFFu;

// Opens a performance event for the life of the object.
class ToTextureEvent {
public:
    explicit ToTextureEvent(const wchar_t* name) { D3DPERF_BeginEvent(0xFF00A0FF, name); }
    ~ToTextureEvent() { D3DPERF_EndEvent(); }
    // A copy would end the same event a second time and unbalance the begin/end pairs.
    ToTextureEvent(const ToTextureEvent&) = delete;
    ToTextureEvent& operator=(const ToTextureEvent&) = delete;
};

} // namespace

RenderPassToTexture::RenderPassToTexture(XMLNode& element, RenderManager& manager) : RenderPass(element, manager)
{
    if (XMLAttribute* size = element.getAttribute(L"SIZE_TEXTURE")) {
        const std::wstring file =
            manager.getLoadingFile().empty() ? std::wstring(L"render passes") : manager.getLoadingFile();
        std::wistringstream words(size->getValue());
        std::vector<std::wstring> sides;
        std::wstring word;
        while (words >> word)
            sides.push_back(word);
        if (!sides.empty()) {
            readSide(sides[0], m_width, element, file);
            // The height starts from the width as accepted, so one word gives a square. "300 200"
            // gives 300 x 200, while "300 0" stays 300 x 300 because the refused second side keeps
            // this value, not 512.
            m_height = m_width;
        }
        if (sides.size() > 1)
            readSide(sides[1], m_height, element, file);
    }
    m_viewport.Width = m_width;
    m_viewport.Height = m_height;
    m_viewport.MaxZ = 1.0f;
    if (m_d3d) {
        m_d3d->deviceLost.connect(&m_slots, [this]() { releaseTargets(); });
        // Nothing is rebuilt here; `render` calls `createTargets` itself.
        m_d3d->deviceReset.connect(&m_slots, [this]() { releaseTargets(); });
    }
}

RenderPassToTexture::~RenderPassToTexture()
{
    // Disconnecting first keeps a device signal from reaching an object that is being torn down.
    m_slots.disconnect_all();
    releaseTargets();
}

void RenderPassToTexture::readSide(const std::wstring& text, UINT& side, const XMLNode& element,
                                   const std::wstring& file)
{
    const double value = XMLProperty(text).getDouble();
    const UINT cap = std::min<UINT>(MAX_TO_TEXTURE_SIZE, GLTexture::getMaxSize());
    // NaN and infinity are refused here rather than cut to the cap.
    if (!std::isfinite(value) || value < 1.0) {
        logDataError(file, element.getLine(),
                     L"to-texture pass \"" + getName() + L"\": SIZE_TEXTURE side \"" + text +
                         L"\" is no size of at least 1; " + std::to_wstring(side) + L" is kept");
        return;
    }
    // Compared as a double, before the cast, because converting a value too large for UINT is
    // undefined.
    if (value > double(cap)) {
        logDataError(file, element.getLine(),
                     L"to-texture pass \"" + getName() + L"\": SIZE_TEXTURE side \"" + text + L"\" is cut to " +
                         std::to_wstring(cap));
        side = cap;
        return;
    }
    // The cast drops the fraction: 300.7 becomes 300.
    side = UINT(value);
}

void RenderPassToTexture::setActive(bool active)
{
    if (!active)
        releaseTargets();
}

void RenderPassToTexture::createTargets()
{
    // `render` calls this every time, so existing targets return at once.
    if (m_targetsCreated || m_activeCount == 0 || !m_d3d || !m_d3d->getDevice())
        return;
    D3DDevice& device = *m_d3d->getDevice();
    // A 300 x 200 picture gets a 512 x 256 texture.
    const UINT width = nextPowerOfTwo(m_width);
    const UINT height = nextPowerOfTwo(m_height);
    m_texture = GLTexture::create(width, height, 0, D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8,
                                  D3DPOOL_DEFAULT);
    // `m_targetsCreated` stays false on failure, so each later render tries again, and logs again
    // if it fails.
    if (!m_texture) {
        logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM,
                   L"To-texture pass \"" + getName() + L"\": no " + std::to_wstring(width) + L" x " +
                       std::to_wstring(height) + L" texture; the pass draws nothing");
        return;
    }
    m_renderToSurface = std::make_unique<D3DRenderToSurface>(device, width, height, D3DFMT_A8R8G8B8, true, D3DFMT_D24X8);
    // The device's viewport supplies the depth range; the position and size are then replaced by
    // the picture's own.
    device.GetViewport(&m_viewport);
    m_viewport.X = 0;
    m_viewport.Y = 0;
    m_viewport.Width = m_width;
    m_viewport.Height = m_height;
    m_targetsCreated = true;
}

void RenderPassToTexture::releaseTargets()
{
    m_renderToSurface.reset();
    m_texture.reset();
    m_targetsCreated = false;
}

void RenderPassToTexture::render(Camera* camera)
{
    ToTextureEvent whole(L"RenderPassToTexture::render");
    if (m_activeCount == 0 || !m_sceneGraph || !camera)
        return;
    createTargets();
    if (!m_targetsCreated)
        return;
    D3DDevice& device = *m_d3d->getDevice();
    // Direct3D 9 scenes cannot nest and the helper opens its own, so an open scene is ended first.
    // The result records whether there was one, and it is begun again below even if the helper's
    // `BeginScene` fails.
    const bool sceneEnded = device.endScene() == D3D_OK;
    if (m_renderToSurface->BeginScene(m_texture.get(), &m_viewport) == D3D_OK) {
        device.clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kToTextureClear, 1.0f, 0);
        RenderPass::render(camera);
        m_renderToSurface->EndScene(D3DX_FILTER_NONE);
    }
    if (sceneEnded)
        device.beginScene();
}

} // namespace Lanthorn
