/*
 * Draws shadows by cutting the camera's depth range into slices and fitting a light camera to each
 * one. RenderPassShadow keeps a single map, so it draws the casters of a slice and composes its
 * receivers before the next slice overwrites the map. RenderPassPSSMShadowMap only fills surfaces
 * given to it, one per slice, and records a matrix for each. Both narrow the caller's camera slice
 * by slice and restore its near and far at the end. Targets exist only while a pass is active, and
 * are dropped when the device is lost.
 */
#include "engine/render3d/RenderPassShadow.h"

#include "engine/core/Logger.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/D3DRenderToSurface.h"
#include "engine/devices/GLTexture.h"
#include "engine/devices/PerfEvents.h"
#include "engine/graphics/Effect.h"
#include "engine/render3d/RenderManager.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/BaseObjekt.h"

#include <algorithm>
#include <cmath>

namespace Lanthorn {

namespace {

// The colour of the shadow passes' performance events.
constexpr D3DCOLOR kShadowEventColour = 0xFF00A0FF;
// The map clear: opaque white, the farthest depth.
constexpr D3DCOLOR kShadowClearWhite = 0xFFFFFFFFu;

// Opens a performance event for the life of the object.
class ShadowEvent {
public:
    // Tied to scope, so the early returns in the render methods still close their events.
    explicit ShadowEvent(const wchar_t* name) { D3DPERF_BeginEvent(kShadowEventColour, name); }
    ~ShadowEvent() { D3DPERF_EndEvent(); }
    ShadowEvent(const ShadowEvent&) = delete;
    ShadowEvent& operator=(const ShadowEvent&) = delete;
};

// The edge of the shadow map at a quality: 2048 for medium, 4096 for high, else 1024.
UINT shadowMapEdge(int quality)
{
    if (quality == QUALITY_MEDIUM)
        return 2048;
    if (quality == QUALITY_HIGH)
        return 4096;
    return 1024;
}

// The device's current viewport with width and height set to the edge.
D3DVIEWPORT9 mapViewport(D3DDevice& device, UINT edge)
{
    // Read from the device first so that its depth range carries over; only the rectangle is set
    // here.
    D3DVIEWPORT9 viewport{};
    device.GetViewport(&viewport);
    viewport.X = 0;
    viewport.Y = 0;
    viewport.Width = edge;
    viewport.Height = edge;
    return viewport;
}

// The casters pass of a shadow pass: technique T_DEPTH, quality 0, names (outer name, "CAST").
void nameCastersPass(RenderPass& depthPass, const std::wstring& outerName)
{
    // The list is edited in place through the reference, and clearing it removes any names the
    // pass was built with. A shadow pass named "Sun" leaves "Sun" and "CAST".
    std::vector<std::wstring>& names = depthPass.getRenderPassNames();
    names.clear();
    names.push_back(outerName);
    names.push_back(L"CAST");
}

// Places the light camera: square, `fov` wide, looking at the camera's eye from `eye`.
void placeLightCamera(LookAtCamera& light, const D3DXVECTOR3& target, const D3DXVECTOR3& eye, float fov)
{
    light.setAspectRatio(1.0f);
    light.setFov(fov);
    light.setLookAt(target);
    light.setEyePosition(eye);
    light.setUp(D3DXVECTOR3(0.0f, 1.0f, 0.0f));
}

// Narrows the camera to one slice and fits the light camera around it.
void fitSlice(Camera& camera, LookAtCamera& light, float sliceNear, float sliceFar, float nearOffset)
{
    // The camera's matrices are refreshed before fitToFrustum gets it, otherwise the light would
    // be fitted to the previous slice. The camera is still narrowed on return, and the caller has
    // to restore it.
    camera.setNearFar(sliceNear, sliceFar);
    camera.updateMatrices();
    light.setNearFar(nearOffset + sliceNear, sliceFar);
    light.fitToFrustum(camera);
}

// The receivers that can show in the camera's current slice: those whose world box touches
// its frustum, and those that move with the camera (their box says nothing about where
// they show).
std::vector<BaseObjekt*> receiversInSlice(const Camera& slice, const std::vector<BaseObjekt*>& receivers)
{
    // Works only while the camera is still narrowed by fitSlice; with the full range back,
    // receivers of other slices would pass as well. The order of the input is kept.
    std::vector<BaseObjekt*> inSlice;
    for (BaseObjekt* object : receivers)
        if (object->getMoveWithCameraMode() != 0 || slice.classifyBox(object->getBoundingBox()) != 0)
            inSlice.push_back(object);
    return inSlice;
}

// Draws the casters pass into the map for the light camera: the map cleared to the farthest
// depth first.
void drawCasters(D3DRenderToSurface& renderToSurface, GLTexture* surface, const D3DVIEWPORT9& viewport,
                 RenderPass& depthPass, LookAtCamera& light, D3DDevice& device, bool toggleCull)
{
    ShadowEvent event(L"RenderPassShadow::Shadowmap");
    // Leaves before the cull mode is touched, so the two toggles below stay paired.
    if (renderToSurface.BeginScene(surface, &viewport) != D3D_OK)
        return;
    device.clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kShadowClearWhite, 1.0f, 0);
    D3DInterface* d3d = D3DInterface::getInstance();
    // Flips the culling for the casters and flips it back after the draw. A caller that passes
    // false keeps charge of the cull mode itself.
    if (toggleCull)
        d3d->toggleCullMode();
    RenderParams params;
    params.useObjects = false;
    params.sort = false;
    params.switchBlending = true;
    // The position handed over is the light camera's, not that of the viewer.
    light.getWorldPosition(params.cameraPosition);
    params.useCameraPosition = true;
    depthPass.setRenderParams(params);
    depthPass.render(&light);
    if (toggleCull)
        d3d->toggleCullMode();
    renderToSurface.EndScene(0);
}

} // namespace

// [SECTION] Split settings

void calcSplitDistances(float* out, int splits, float nearDistance, float farDistance, float lambda)
{
    // Nothing is written for fewer than one split. Otherwise out needs room for splits + 1 values,
    // the boundaries of all slices.
    if (splits < 1)
        return;
    // 0 spaces the boundaries evenly, 1 spaces them logarithmically, and values between blend the
    // two.
    lambda = std::clamp(lambda, 0.0f, 1.0f);
    const double n = nearDistance, f = farDistance;
    for (int i = 0; i < splits; ++i) {
        const double share = double(i) / double(splits);
        // A logarithmic step needs positive distances; without them this share falls back to near.
        // For near 1, far 100, two splits and lambda 0.5, the middle boundary blends 10 with 50.5
        // into 30.25.
        const double logarithmic = n > 0.0 && f > 0.0 ? n * std::pow(f / n, share) : n;
        out[i] = float(lambda * logarithmic + (1.0 - lambda) * (n + share * (f - n)));
    }
    // Both ends are stored as given, so rounding in the blend cannot shift the outer limits.
    out[0] = nearDistance;
    out[splits] = farDistance;
}

namespace {

// The text of a key of the element, empty when it has none.
std::wstring keyText(const XMLNode& node, const wchar_t* key)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    return attribute ? attribute->getValue() : std::wstring();
}

// Reads a float key of the "PSSM" element: a value that is no finite number or lies outside
// low..high is refused with a log line, and the field keeps its value.
void readSplitFloat(const XMLNode& pssm, const wchar_t* key, float& field, double low, double high,
                    const std::wstring& file)
{
    // A missing key is no error and leaves the field without a log line.
    if (!pssm.getAttribute(key))
        return;
    const double value = pssm.getAttribute(key)->getDouble();
    // The finite test also stops NaN and infinities before the cast to float.
    if (std::isfinite(value) && value >= low && value <= high) {
        field = float(value);
        return;
    }
    logDataError(file, pssm.getLine(),
                 L"PSSM " + std::wstring(key) + L" \"" + keyText(pssm, key) + L"\" is no finite number from " +
                     std::to_wstring(low) + L" to " + std::to_wstring(high) + L"; it stays " + std::to_wstring(field));
}

} // namespace

void readShadowSplitSettings(const XMLNode& pssm, ShadowSplitSettings& settings, const std::wstring& fileName)
{
    // The name serves the log lines only.
    const std::wstring file = fileName.empty() ? std::wstring(L"render passes") : fileName;
    constexpr double kFloatMax = 3.4e38;
    // The distance must stay above zero, or the light camera's eye would fall on its own target
    // and have no direction to look in.
    readSplitFloat(pssm, L"LIGHTDIST", settings.lightDistance, 1e-3, kFloatMax, file);
    readSplitFloat(pssm, L"ZMIN_OFFSET", settings.nearOffset, 0.0, kFloatMax, file);
    // Stays below 180 degrees, where a perspective projection breaks down.
    readSplitFloat(pssm, L"LIGHT_FOV", settings.lightFov, 0.1, 179.0, file);
    // Accepted far beyond 0 to 1, since the value is clamped where it is used.
    readSplitFloat(pssm, L"LAMBDA", settings.lambda, -kFloatMax, kFloatMax, file);
    int splits = settings.splits;
    // Without a value from SPLITS the count already in the settings remains.
    if (!readInt(pssm, L"SPLITS", splits))
        return;
    // SPLITS 0 becomes 1. The upper limit matters because the boundary arrays have a fixed size.
    const int kept = std::clamp(splits, 1, MAX_SHADOW_SPLITS);
    if (kept != splits)
        logDataError(file, pssm.getLine(),
                     L"PSSM SPLITS \"" + keyText(pssm, L"SPLITS") + L"\" outside 1.." +
                         std::to_wstring(MAX_SHADOW_SPLITS) + L"; " + std::to_wstring(kept) + L" slices are drawn");
    settings.splits = kept;
}

// [SECTION] RenderPassShadow

RenderPassShadow::RenderPassShadow(XMLNode& element, RenderManager& manager)
    : RenderPass(element, manager), m_lightCamera(std::wstring()), m_depthPass(std::wstring(), T_DEPTH, 0, manager)
{
    if (XMLAttribute* quality = element.getAttribute(L"SHADOW_QUALITY"))
        m_quality = qualityFromWord(quality->getValue());
    if (XMLAttribute* zoom = element.getAttribute(L"SHADOWCAMERA_ZOOM"))
        m_directionalCamera.setZoom(zoom->getDouble());
    if (XMLAttribute* distance = element.getAttribute(L"SHADOWCAMERA_DIST"))
        m_directionalCamera.setDistance(distance->getDouble());
    if (XMLNode* pssm = element.getChild(L"PSSM", 0)) {
        readBool(*pssm, L"ENABLE", m_splitEnable);
        readShadowSplitSettings(*pssm, m_settings, manager.getLoadingFile());
    }
    m_technique = T_SHADOW;
    // This name goes into the list that render uses to ask the scene graph for receivers, apart
    // from the casters pass with its own list.
    m_renderPassNames.push_back(L"RECEIVE");
    nameCastersPass(m_depthPass, getName());
    // Gives onEffectChanged a valid matrix before the first slice has been computed.
    D3DXMatrixIdentity(&m_viewToLightProj);
    effectChanged.connect(this, &RenderPassShadow::onEffectChanged);
    m_d3d->deviceLost.connect(this, &RenderPassShadow::onDeviceLost);
    m_d3d->deviceReset.connect(this, &RenderPassShadow::onDeviceReset);
}

RenderPassShadow::~RenderPassShadow()
{
    releaseTargets();
}

void RenderPassShadow::setSceneGraph(SceneGraph* sceneGraph)
{
    // The casters pass is a private member, so the graph has to be passed on here. An activation
    // that came earlier gets its targets now if they are still missing.
    RenderPass::setSceneGraph(sceneGraph);
    m_depthPass.setSceneGraph(sceneGraph);
    createTargets();
}

void RenderPassShadow::setActive(bool active)
{
    // One activation is handed to the casters pass and taken back later, so calls must come in
    // pairs. createTargets makes nothing while m_activeCount is 0, so the count has to be raised
    // before this call.
    if (active) {
        m_depthPass.incActiveRefCnt();
        createTargets();
    } else {
        m_depthPass.decActiveRefCnt();
        releaseTargets();
    }
}

void RenderPassShadow::setQuality(MyQuality quality)
{
    m_quality = quality;
    // The release also clears m_targetsCreated; otherwise createTargets would return at once and
    // keep the map of the old size.
    releaseTargets();
    createTargets();
}

UINT RenderPassShadow::getMapEdge() const
{
    return m_shadowMap ? m_shadowMap->getWidth() : 0;
}

void RenderPassShadow::createTargets()
{
    if (m_targetsCreated || m_activeCount == 0)
        return;
    D3DDevice* device = m_d3d->getDevice();
    // A failed step releases what was made and tries the next lower quality; 0 needs nothing.
    while (m_quality > QUALITY_OFF) {
        if (!device)
            return; // made after the device exists (its reset signal)
        const UINT edge = shadowMapEdge(m_quality);
        // Zero levels ask for the full mip chain, which the usage flag has the driver fill.
        m_shadowMap = GLTexture::create(edge, edge, 0, D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP, D3DFMT_R32F,
                                        D3DPOOL_DEFAULT);
        if (m_shadowMap) {
            m_renderToSurface = std::make_unique<D3DRenderToSurface>(*device, edge, edge, D3DFMT_R32F, true,
                                                                     D3DFMT_D24X8);
            m_viewport = mapViewport(*device, edge);
            m_targetsCreated = true;
            return;
        }
        logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM,
                   L"Shadow pass \"" + getName() + L"\": no " + std::to_wstring(edge) + L" x " +
                       std::to_wstring(edge) + L" shadow map; trying a lower quality");
        releaseTargets();
        // The lowered quality is kept, so a later rebuild starts at the size that worked.
        m_quality = m_quality - 1;
    }
    // Reached only with the quality off: the targets count as made although there is no map, which
    // is why render tests the map separately.
    m_targetsCreated = true;
}

void RenderPassShadow::releaseTargets()
{
    m_targetsCreated = false;
    m_shadowMap.reset();
    m_renderToSurface.reset();
}

void RenderPassShadow::onDeviceLost()
{
    // The map lives in the default pool, which has to be empty before the device can be reset.
    releaseTargets();
}

void RenderPassShadow::onDeviceReset()
{
    // Also the moment an active pass gets its first map if it was activated before the device
    // existed. An inactive pass gets none.
    createTargets();
}

void RenderPassShadow::onEffectChanged(RenderPass& pass, Effect* effect, Effect* previous)
{
    if (&pass != this || !effect)
        return;
    // The values are read when the effect starts, so renderSlices must store a slice's matrix
    // before it draws the receivers.
    effect->setMatrix(effect->getParameter(L"g_ViewToLightProj"), m_viewToLightProj);
    effect->setTexture(effect->getParameter(L"g_ShadowTexture"), m_shadowMap.get());
}

void RenderPassShadow::render(Camera* camera)
{
    ShadowEvent whole(L"RenderPassShadow::render");
    if (m_activeCount == 0 || !m_sceneGraph || !camera)
        return;
    // With no usable map the objects are still drawn, just without shadows, instead of vanishing
    // from the picture.
    if (!m_targetsCreated || m_quality == QUALITY_OFF || !m_shadowMap || !m_renderToSurface ||
        !m_d3d->getDevice()) {
        renderUnshadowed(camera);
        return;
    }
    std::vector<BaseObjekt*> receivers;
    {
        ShadowEvent event(L"m_scenegraph->getRenderList");
        m_sceneGraph->getRenderList(camera, receivers, &m_renderPassNames, true);
    }
    if (receivers.empty())
        return;
    renderSlices(*camera, receivers);
}

void RenderPassShadow::renderUnshadowed(Camera* camera)
{
    // The technique is swapped for this draw alone and put back at the end, since the slices rely
    // on T_SHADOW.
    m_technique = T_DIFFUSE;
    RenderParams params;
    params.sort = true;
    params.switchBlending = true;
    setRenderParams(params);
    RenderPass::render(camera);
    m_technique = T_SHADOW;
}

void RenderPassShadow::renderSlices(Camera& camera, std::vector<BaseObjekt*>& receivers)
{
    D3DDevice& device = *m_d3d->getDevice();
    RenderParams params;
    params.useObjects = true;
    params.sort = true;
    params.switchBlending = true;

    double nearDistance = 0.0, farDistance = 0.0;
    camera.getNearFar(nearDistance, farDistance);
    D3DXVECTOR3 eye;
    camera.getEyePosition(eye);
    const D3DXVECTOR3& toSun = m_sceneGraph->getSunLightSystem().getLightDirection();
    // The direction points towards the sun, so it is added: the light camera stands on the sun's
    // side of the eye and looks back at it.
    placeLightCamera(m_lightCamera, eye, eye + toSun * m_settings.lightDistance, m_settings.lightFov);

    // Limited again here, so the index i + 1 stays inside the array whatever the settings hold.
    const int splits = std::clamp(m_settings.splits, 1, MAX_SHADOW_SPLITS);
    std::array<float, MAX_SHADOW_SPLITS + 1> distances{};
    calcSplitDistances(distances.data(), splits, float(nearDistance), float(farDistance), m_settings.lambda);

    ShadowEvent event(L"RenderPassShadow::Splits");
    // Runs from the farthest slice to the nearest.
    for (int i = splits - 1; i >= 0; --i) {
        const float sliceNear = distances[std::size_t(i)];
        // The extra unit makes neighbours overlap and avoids a gap at the seam. Boundaries 1,
        // 30.25 and 100 give slices of 1 to 31.25 and 30.25 to 101.
        const float sliceFar = distances[std::size_t(i) + 1] + 1.0f;
        fitSlice(camera, m_lightCamera, sliceNear, sliceFar, m_settings.nearOffset);
        // A slice no receiver reaches shows no shadow: neither its map nor its receivers are
        // drawn. The others draw only the receivers that reach them.
        params.objects = receiversInSlice(camera, receivers);
        // Skipping leaves the camera narrowed, which is harmless because the next slice or the
        // code after the loop sets its range anew.
        if (params.objects.empty())
            continue;
        setRenderParams(params);
        // The map is drawn in a scene of its own and Direct3D scenes do not nest, so an open one
        // is closed first. It is reopened only if closing succeeded, that is, if there was one.
        const bool inScene = device.endScene() == D3D_OK;
        drawCasters(*m_renderToSurface, m_shadowMap.get(), m_viewport, m_depthPass, m_lightCamera, device, true);
        if (inScene)
            device.beginScene();

        // Reads from left to right for row vectors: view space to world, world to the light's
        // view, then to the light's clip space.
        m_viewToLightProj =
            camera.getInverseViewMatrix() * m_lightCamera.getViewMatrix() * m_lightCamera.getProjectionMatrix();

        // The slice's near and far planes, moved into the full camera's clip space.
        D3DXPLANE planes[2];
        // Must be read before the full range returns in the lines below, or they would be the
        // planes of the whole frustum.
        camera.getFrustumPlane(planes[0], 4);
        camera.getFrustumPlane(planes[1], 5);
        // Receivers are drawn with the full range, so their depth values agree between slices and
        // with the rest of the scene.
        camera.setNearFar(nearDistance, farDistance);
        camera.updateMatrices();
        D3DXMATRIX toClip;
        // Planes transform by the inverse transpose of the matrix that moves points. With vertex
        // shaders the device expects user clip planes in clip space.
        D3DXMatrixTranspose(&toClip, &camera.getInverseViewProjectionMatrix());
        for (DWORD p = 0; p < 2; ++p) {
            const D3DXVECTOR4 plane(planes[p].a, planes[p].b, planes[p].c, planes[p].d);
            D3DXVECTOR4 clip;
            D3DXVec4Transform(&clip, &plane, &toClip);
            device.SetClipPlane(p, &clip.x);
        }
        device.SetRenderState(D3DRS_CLIPPING, TRUE);
        // Bits 0 and 1 switch on the two planes just set, which confine the receivers to this
        // slice.
        device.SetRenderState(D3DRS_CLIPPLANEENABLE, 3);
        {
            ShadowEvent compose(L"RenderPassShadow::Compose");
            RenderPass::render(&camera);
        }
        // Switched off before the next slice, whose casters must not be cut by these planes.
        device.SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
        device.SetRenderState(D3DRS_CLIPPING, FALSE);
    }
    // Needed even after a full loop, because a skipped nearest slice leaves its own range in the
    // camera.
    camera.setNearFar(nearDistance, farDistance);
    camera.updateMatrices();
}

// [SECTION] RenderPassPSSMShadowMap

RenderPassPSSMShadowMap::RenderPassPSSMShadowMap(XMLNode& element, RenderManager& manager)
    : RenderPass(element, manager), m_lightCamera(std::wstring()), m_depthPass(std::wstring(), T_DEPTH, 0, manager)
{
    if (XMLNode* pssm = element.getChild(L"PSSM", 0)) {
        readShadowSplitSettings(*pssm, m_settings, manager.getLoadingFile());
        readBool(*pssm, L"TOGGLE_CULL", m_toggleCull);
    }
    m_technique = T_SHADOW;
    nameCastersPass(m_depthPass, getName());
    m_d3d->deviceLost.connect(this, &RenderPassPSSMShadowMap::onDeviceLost);
    m_d3d->deviceReset.connect(this, &RenderPassPSSMShadowMap::onDeviceReset);
}

RenderPassPSSMShadowMap::~RenderPassPSSMShadowMap()
{
    releaseTargets();
}

void RenderPassPSSMShadowMap::setSceneGraph(SceneGraph* sceneGraph)
{
    // No targets are made here: their size is known only once setSplitTargets has been called.
    RenderPass::setSceneGraph(sceneGraph);
    m_depthPass.setSceneGraph(sceneGraph);
}

void RenderPassPSSMShadowMap::setActive(bool active)
{
    if (active) {
        m_depthPass.incActiveRefCnt();
        createTargets();
    } else {
        m_depthPass.decActiveRefCnt();
        releaseTargets();
    }
}

void RenderPassPSSMShadowMap::setSplitTargets(const std::vector<GLTexture*>& surfaces,
                                              const D3DXVECTOR3& lightDirection, int mapEdge)
{
    // Plain pointers are stored, so the surfaces must outlive their use in render. Surface i
    // receives slice i, with slice 0 nearest to the camera.
    m_splitSurfaces = surfaces;
    m_lightDirection = lightDirection;
    // Only a new edge forces a new helper; exchanging surfaces of the same size costs nothing.
    if (mapEdge != m_mapEdge) {
        m_mapEdge = mapEdge;
        releaseTargets();
    }
    createTargets();
}

void RenderPassPSSMShadowMap::createTargets()
{
    if ((m_targetsCreated && m_renderToSurface) || m_activeCount == 0)
        return;
    releaseTargets();
    D3DDevice* device = m_d3d->getDevice();
    // The sign is tested before the cast, since a negative edge would turn into a huge unsigned
    // one.
    if (!device || m_mapEdge <= 0 || UINT(m_mapEdge) > GLTexture::getMaxSize())
        return;
    const UINT edge = UINT(m_mapEdge);
    m_renderToSurface = std::make_unique<D3DRenderToSurface>(*device, edge, edge, D3DFMT_R32F, true, D3DFMT_D24X8);
    m_viewport = mapViewport(*device, edge);
    m_targetsCreated = true;
}

void RenderPassPSSMShadowMap::releaseTargets()
{
    m_targetsCreated = false;
    m_renderToSurface.reset();
}

void RenderPassPSSMShadowMap::onDeviceLost()
{
    releaseTargets();
}

void RenderPassPSSMShadowMap::onDeviceReset()
{
    createTargets();
}

void RenderPassPSSMShadowMap::render(Camera* camera)
{
    ShadowEvent whole(L"RenderPassPSSMShadowMap::render");
    D3DDevice* device = m_d3d->getDevice();
    if (m_activeCount == 0 || !m_sceneGraph || !m_targetsCreated || !m_renderToSurface || !camera || !device)
        return;
    // Each slice needs a surface of its own, so there are never more slices than surfaces.
    m_settings.splits = std::min(m_settings.splits, int(m_splitSurfaces.size()));
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Filled before the returns below, so a frame without receivers yields identity matrices
    // instead of stale ones. The max keeps a negative count from becoming a huge size.
    m_splitMatrices.assign(std::size_t(std::max(m_settings.splits, 0)), identity);
    if (m_settings.splits < 1)
        return;

    std::vector<BaseObjekt*> list;
    {
        ShadowEvent event(L"m_scenegraph->getRenderList");
        m_sceneGraph->getRenderList(camera, list, &m_renderPassNames, true);
    }
    if (list.empty())
        return;
    RenderParams params;
    params.objects = list;
    params.useObjects = true;
    params.sort = true;
    params.switchBlending = true;
    setRenderParams(params);
    m_settings.lambda = std::clamp(m_settings.lambda, 0.0f, 1.0f);

    double nearDistance = 0.0, farDistance = 0.0;
    camera->getNearFar(nearDistance, farDistance);
    D3DXVECTOR3 eye;
    camera->getEyePosition(eye);
    // This direction is subtracted where RenderPassShadow adds its own, so it has to point from
    // the light towards the scene.
    placeLightCamera(m_lightCamera, eye, eye - m_lightDirection * m_settings.lightDistance, m_settings.lightFov);
    const int splits = m_settings.splits;
    // Entries past the last boundary read 0: two splits fill the first three and leave the rest.
    m_splitDistances.fill(0.0f);
    calcSplitDistances(m_splitDistances.data(), splits, float(nearDistance), float(farDistance), m_settings.lambda);

    ShadowEvent event(L"RenderPassShadow::Splits");
    // One scene break and one cull toggle cover all slices, because nothing is composed between
    // them. That is why drawCasters is told not to toggle.
    const bool inScene = device->endScene() == D3D_OK;
    if (m_toggleCull)
        m_d3d->toggleCullMode();
    for (int i = splits - 1; i >= 0; --i) {
        const float sliceNear = m_splitDistances[std::size_t(i)];
        const float sliceFar = m_splitDistances[std::size_t(i) + 1] + 1.0f;
        fitSlice(*camera, m_lightCamera, sliceNear, sliceFar, m_settings.nearOffset);
        drawCasters(*m_renderToSurface, m_splitSurfaces[std::size_t(i)], m_viewport, m_depthPass, m_lightCamera,
                    *device, false);
        // Starts from world space, without the camera's inverse view that RenderPassShadow
        // multiplies in, so whoever samples these surfaces must supply world positions.
        m_splitMatrices[std::size_t(i)] = m_lightCamera.getViewMatrix() * m_lightCamera.getProjectionMatrix();
    }
    if (m_toggleCull)
        m_d3d->toggleCullMode();
    // The camera belongs to the caller, which must get its full range back with matching matrices.
    camera->setNearFar(nearDistance, farDistance);
    camera->updateMatrices();
    if (inScene)
        device->beginScene();
}

} // namespace Lanthorn
