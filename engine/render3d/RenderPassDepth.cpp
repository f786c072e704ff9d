/*
 * Draws view distances into red and turns a stored distance back into a world point. Both passes
 * send their range to effects through a handler on their own effectChanged, so m_depth has to be
 * set before RenderPass::render starts any effect. The depth-buffer pass makes its targets on
 * demand, draws between the helper's BeginScene and EndScene, and remembers the matrices and range
 * of that draw. Reads copy the image to system memory only when m_copyDirty is set, then decode it
 * with the remembered values.
 */
#include "engine/render3d/RenderPassDepth.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/D3DRenderToSurface.h"
#include "engine/devices/GLTexture.h"
#include "engine/devices/PerfEvents.h"
#include "engine/graphics/Effect.h"
#include "engine/render3d/Camera.h"
#include "engine/render3d/RenderManager.h"
#include "engine/render3d/SceneGraph.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Lanthorn {

namespace {

// The opaque white a depth image is cleared to: the far distance.
constexpr D3DCOLOR kDepthClearWhite = 0xFFFFFFFFu;

// Opens a performance event for the life of the object.
class DepthEvent {
public:
    explicit DepthEvent(const wchar_t* name) { D3DPERF_BeginEvent(0xFF00A0FF, name); }
    ~DepthEvent() { D3DPERF_EndEvent(); }
    // Not copyable, because a copy would end the same event twice.
    DepthEvent(const DepthEvent&) = delete;
    DepthEvent& operator=(const DepthEvent&) = delete;
};

// Hands the depth range to an effect the pass starts.
void setDepthRange(Effect* effect, const float* depth)
{
    // The size counts bytes, so both floats are passed as 8.
    if (effect)
        effect->setValue(effect->getParameter(L"g_depth"), depth, 2 * sizeof(float));
}

} // namespace

// [SECTION] RenderPassDepthLinear

RenderPassDepthLinear::RenderPassDepthLinear(XMLNode& element, RenderManager& manager) : RenderPass(element, manager)
{
    readBool(element, L"FROMCAMERA", m_fromCamera);
    double low = m_depth[0], high = m_depth[1];
    if (XMLAttribute* minimum = element.getAttribute(L"MIN"))
        low = minimum->getDouble();
    if (XMLAttribute* maximum = element.getAttribute(L"MAX"))
        high = maximum->getDouble();
    // Tested as doubles before narrowing, so that neither cast overflows a float. The pair stands
    // or falls together: MIN 5 alone gives 5 to 10, while MIN 12 alone fails against the default
    // 10 and leaves 0 to 10.
    if (std::isfinite(low) && std::isfinite(high) && low < high && std::fabs(low) < 3.4e38 && std::fabs(high) < 3.4e38) {
        m_depth[0] = float(low);
        m_depth[1] = float(high);
    } else {
        const std::wstring file =
            manager.getLoadingFile().empty() ? std::wstring(L"render passes") : manager.getLoadingFile();
        logDataError(file, element.getLine(),
                     L"linear-depth pass \"" + getName() + L"\": MIN and MAX make no finite range with MIN below "
                                                          L"MAX; 0 and 10 are kept");
    }
    // The handler reads m_depth when an effect starts, so a range changed in render reaches the
    // effects of that same draw.
    effectChanged.connect(&m_slots, [this](RenderPass& pass, Effect* effect, Effect*) {
        if (&pass == this)
            setDepthRange(effect, m_depth);
    });
}

RenderPassDepthLinear::~RenderPassDepthLinear()
{
    m_slots.disconnect_all();
}

void RenderPassDepthLinear::render(Camera* camera)
{
    // Replaces whatever MIN and MAX gave. Without a camera the previous range stays in use.
    if (m_fromCamera && camera) {
        double nearDistance = 0.0, farDistance = 0.0;
        camera->getNearFar(nearDistance, farDistance);
        m_depth[0] = float(nearDistance);
        m_depth[1] = float(farDistance);
    }
    DepthEvent event(L"RenderPassDepthLinear::render");
    RenderPass::render(camera);
}

// [SECTION] RenderPassZBuffer

RenderPassZBuffer::RenderPassZBuffer(RenderManager& manager)
    : RenderPass(L"ZBUFFER", T_DEPTH_LINEAR, QUALITY_HIGH, manager)
{
    // A non-zero value here lets render reuse an image; with 0 each call would redraw.
    m_everyFrame = 1;
    m_everyTick = 250;
    D3DXMatrixIdentity(&m_projection);
    D3DXMatrixIdentity(&m_inverseView);
    effectChanged.connect(&m_slots, [this](RenderPass& pass, Effect* effect, Effect*) {
        if (&pass == this)
            setDepthRange(effect, m_depth);
    });
    // Default-pool images must be gone before a device reset succeeds. Nothing is rebuilt here,
    // since the next render calls createTargets.
    if (m_d3d) {
        m_d3d->deviceLost.connect(&m_slots, [this]() { releaseTargets(); });
        m_d3d->deviceReset.connect(&m_slots, [this]() { releaseTargets(); });
    }
}

RenderPassZBuffer::~RenderPassZBuffer()
{
    // Disconnected first, so no device signal can reach the object while it is being torn down.
    m_slots.disconnect_all();
    releaseTargets();
}

void RenderPassZBuffer::setActive(bool active)
{
    if (!active)
        releaseTargets();
}

void RenderPassZBuffer::createTargets()
{
    if (m_targetsCreated || !m_d3d || !m_d3d->getDevice())
        return;
    D3DDevice& device = *m_d3d->getDevice();
    RECT screen;
    m_d3d->getScreenRect(screen);
    // A failed image steps the quality down until one is made; quality 0 makes none.
    while (m_quality > QUALITY_OFF) {
        const UINT edge = std::min<UINT>(
            qualityTargetEdge(m_quality, int(screen.right - screen.left), int(screen.bottom - screen.top)),
            GLTexture::getMaxSize());
        // One level: the image is only ever read at full size, so no mip chain is built per draw.
        if (edge > 0)
            m_depthTexture = GLTexture::create(edge, edge, 1, D3DUSAGE_RENDERTARGET,
                                               D3DFMT_L16, D3DPOOL_DEFAULT);
        // Image and copy share edge and format because GetRenderTargetData demands equal ones.
        if (m_depthTexture && m_copy.createEmpty(edge, edge, 1, 0, D3DFMT_L16, D3DPOOL_SYSTEMMEM)) {
            m_renderToSurface = std::make_unique<D3DRenderToSurface>(device, edge, edge, D3DFMT_L16, true, D3DFMT_D24X8);
            // Only the rectangle is replaced; the depth range of the device's viewport is kept.
            device.GetViewport(&m_viewport);
            m_viewport.X = 0;
            m_viewport.Y = 0;
            m_viewport.Width = edge;
            m_viewport.Height = edge;
            m_targetsCreated = true;
            m_copyDirty = true;
            return;
        }
        logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM,
                   L"Depth-buffer pass: no " + std::to_wstring(edge) + L" x " + std::to_wstring(edge) +
                       L" depth image; trying a lower quality");
        // Drops a half-made pair before the next try. The lowered quality stays, so later calls do
        // not repeat the sizes that failed.
        releaseTargets();
        m_quality = m_quality - 1;
    }
}

void RenderPassZBuffer::releaseTargets()
{
    m_renderToSurface.reset();
    m_depthTexture.reset();
    m_copy.unload();
    m_targetsCreated = false;
    // Without an image render cannot take its early return, and readDepthAt answers false until
    // something is drawn again.
    m_hasImage = false;
    m_copyDirty = true;
}

void RenderPassZBuffer::render(Camera* camera)
{
    if (m_activeCount == 0 || !m_sceneGraph || !camera)
        return;
    createTargets();
    if (!m_targetsCreated)
        return;
    const std::uint32_t now = Platform::tickCount32();
    // Unsigned subtraction survives the counter's wrap: now 5 and last 0xFFFFFFFB give 10.
    const std::uint32_t elapsed = now - m_lastTick;
    camera->updateMatrices();
    const D3DXMATRIX& projection = camera->getProjectionMatrix();
    const D3DXMATRIX& inverseView = camera->getInverseViewMatrix();
    // A bytewise comparison, so the smallest change counts as movement. The matrices were updated
    // just above, otherwise a moved camera could look still.
    const bool unchanged = std::memcmp(&projection, &m_projection, sizeof(D3DXMATRIX)) == 0 &&
                           std::memcmp(&inverseView, &m_inverseView, sizeof(D3DXMATRIX)) == 0;
    if (!m_forceRender && m_hasImage && unchanged && elapsed < std::uint32_t(m_everyTick) && m_everyFrame != 0)
        return;
    DepthEvent event(L"RenderPassZBuffer::render");
    double nearDistance = 0.0, farDistance = 0.0;
    camera->getNearFar(nearDistance, farDistance);
    m_depth[0] = float(nearDistance);
    m_depth[1] = float(farDistance);
    m_copyDirty = true;

    RenderParams params;
    m_sceneGraph->getVisibleObjects(camera, params.objects);
    params.useObjects = true;
    params.sort = true;
    params.switchBlending = true;
    setRenderParams(params);
    if (m_renderToSurface->BeginScene(m_depthTexture.get(), &m_viewport) == D3D_OK) {
        // Pixels no object covers stay at red 1, which readDepthAt decodes to the far distance.
        m_d3d->getDevice()->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kDepthClearWhite, 1.0f, 0);
        RenderPass::render(camera);
        m_renderToSurface->EndScene(D3DX_FILTER_NONE);
    }
    // Keeps no object pointers in the pass between draws.
    m_renderParams.objects.clear();
    m_inverseView = inverseView;
    m_projection = projection;
    m_lastTick = now;
    m_hasImage = true;
    ++m_imagesDrawn;
}

Texture2D& RenderPassZBuffer::getDepthTexture()
{
    if (m_copyDirty && m_targetsCreated && m_hasImage) {
        // Cleared before the signal goes out, so a listener calling back in gets the copy without
        // a second transfer.
        m_copyDirty = false;
        DeviceTexture2D* copy = m_copy.getTextureRef();
        if (copy && m_d3d->getDevice()->GetRenderTargetData(m_depthTexture.get(), copy->getGLTexture()) == D3D_OK) {
            ++m_copiesMade;
            depthTextureUpdated(&m_copy);
        }
    }
    return m_copy;
}

bool RenderPassZBuffer::readDepthAt(D3DXVECTOR3& out, Camera* camera, const D3DXVECTOR2& screen, int renderMode)
{
    if (renderMode >= 0 && camera) {
        // The force flag is set for this one call and then put back.
        const bool force = m_forceRender;
        m_forceRender = renderMode > 0;
        render(camera);
        m_forceRender = force;
    }
    const float u = screen.x, v = screen.y;
    // Phrased as a negated range test so that NaN coordinates are refused too.
    if (!m_hasImage || !(u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f))
        return false;
    D3DXCOLOR pixel;
    if (!getDepthTexture().readPixelAtUV(pixel, u, v))
        return false;
    if (m_projection._11 == 0.0f || m_projection._22 == 0.0f)
        return false;
    // Undoes the projection at view depth 1. With _11 and _22 at 1, u 0.75 gives x 0.5 and v 0.25
    // gives y 0.5; y is negated because v grows downwards.
    const float x = (2.0f * u - 1.0f) / m_projection._11;
    const float y = -(2.0f * v - 1.0f) / m_projection._22;
    // Rotates (x, y, 1) into the world with the first three rows of the inverse view; the fourth
    // row, used below, is the eye.
    D3DXVECTOR3 direction(x * m_inverseView._11 + y * m_inverseView._21 + m_inverseView._31,
                          x * m_inverseView._12 + y * m_inverseView._22 + m_inverseView._32,
                          x * m_inverseView._13 + y * m_inverseView._23 + m_inverseView._33);
    // Unit length, so the decoded distance is measured along the ray.
    D3DXVec3Normalize(&direction, &direction);
    // Decoded with the range the image was drawn with, not the camera's of now.
    const float distance = float((double(m_depth[1]) - m_depth[0]) * pixel.r + m_depth[0]);
    const D3DXVECTOR3 eye(m_inverseView._41, m_inverseView._42, m_inverseView._43);
    out = eye + direction * distance;
    return true;
}

} // namespace Lanthorn
