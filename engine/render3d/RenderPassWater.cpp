#include "engine/render3d/RenderPassWater.h"

#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/D3DRenderToSurface.h"
#include "engine/devices/GLTexture.h"
#include "engine/devices/PerfEvents.h"
#include "engine/graphics/Effect.h"
#include "engine/render3d/Camera.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/WaterObjekt.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// [SECTION] Shared steps
// [SECTION] MirrorTargets
// [SECTION] RenderPassReflection
// [SECTION] RenderPassWater

namespace Lanthorn {

namespace {

// [SECTION] Shared steps

// The colour of the passes' performance events.
constexpr D3DCOLOR kMirrorEventColour = 0xFF00A0FF;
// What the targets are cleared to before each image: opaque white, depth 1.
constexpr D3DCOLOR kMirrorClearColour = 0xFFFFFFFF;
// The texture bias's offset: half a texel of a 1024 target past the middle.
constexpr float kMirrorBiasOffset = 0.50048828125f;

// Opens a performance event for the life of the object.
class MirrorEvent {
public:
    explicit MirrorEvent(const wchar_t* name) { D3DPERF_BeginEvent(kMirrorEventColour, name); }
    ~MirrorEvent() { D3DPERF_EndEvent(); }
    MirrorEvent(const MirrorEvent&) = delete;
    MirrorEvent& operator=(const MirrorEvent&) = delete;
};

// The bias from clip space to texture space: x and y from -1 .. 1 to 0 .. 1.
D3DXMATRIX mirrorTextureBias()
{
    return D3DXMATRIX(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f);
}

// The object's world matrix x the camera's view-projection x the bias, whose offsets are set
// to kMirrorBiasOffset first.
D3DXMATRIX mirrorTextureProjection(const BaseObjekt& object, const Camera& camera, D3DXMATRIX& bias)
{
    bias._41 = kMirrorBiasOffset;
    bias._42 = kMirrorBiasOffset;
    return object.getWorldMatrix() * camera.getViewProjectionMatrix() * bias;
}

// Makes the world plane clip plane 0 of the device in the camera's clip space and switches it on.
void setMirrorClipPlane(D3DDevice& device, const D3DXPLANE& plane, const Camera& camera)
{
    D3DXMATRIX inverse;
    if (!D3DXMatrixInverse(&inverse, nullptr, &camera.getViewProjectionMatrix()))
        return; // a flat camera sees nothing to clip
    D3DXMATRIX inverseTranspose;
    D3DXMatrixTranspose(&inverseTranspose, &inverse);
    D3DXPLANE clipPlane;
    D3DXPlaneTransform(&clipPlane, &plane, &inverseTranspose);
    device.SetClipPlane(0, &clipPlane.a);
    device.SetRenderState(D3DRS_CLIPPING, TRUE);
    device.SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
}

// The params of an image or compose drawing: the scene graph's list seen from `viewer`.
RenderParams mirrorViewerParams(const Camera& viewer, bool sort)
{
    RenderParams params;
    params.sort = sort;
    params.switchBlending = true;
    viewer.getWorldPosition(params.cameraPosition);
    params.useCameraPosition = true;
    return params;
}

// The params of a compose: `objects` alone, seen from `viewer`. A pass's list may hold several
// surfaces, which share the image targets and the texture projection: each is composed right
// after its own image, alone, and what is no surface is drawn once after them.
RenderParams mirrorComposeParams(const Camera& viewer, bool sort, std::vector<BaseObjekt*> objects)
{
    RenderParams params = mirrorViewerParams(viewer, sort);
    params.objects = std::move(objects);
    params.useObjects = true;
    return params;
}

// Creates a square mirror target of `edge`: X8R8G8B8 with a mip chain built after each image.
bool createMirrorTarget(UINT edge, std::unique_ptr<GLTexture>& texture)
{
    texture = GLTexture::create(edge, edge, 0, D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP, D3DFMT_X8R8G8B8,
                                D3DPOOL_DEFAULT);
    return texture != nullptr;
}

// The device viewport with the target's edge, at the target's corner.
D3DVIEWPORT9 mirrorTargetViewport(D3DDevice& device, UINT edge)
{
    D3DVIEWPORT9 viewport{};
    device.GetViewport(&viewport);
    viewport.X = 0;
    viewport.Y = 0;
    viewport.Width = edge;
    viewport.Height = edge;
    return viewport;
}

// What a surface's image rectangle grows by on each side, as a share of the target's edge:
// room for the waves, which shift where the surface reads its images by a few hundredths at
// most, and for the filter.
constexpr float kMirrorImageMargin = 1.0f / 16.0f;

// The points of the object's world box in the camera's clip space that lie on or in front
// of the camera's near plane: the corners there, and where the box's edges cross the plane.
std::vector<D3DXVECTOR4> boxInFrontOfCamera(BaseObjekt& object, const Camera& camera)
{
    D3DXVECTOR3 corners[8];
    object.getBoundingBox().getCorners(corners);
    D3DXVECTOR3 view[8];
    for (int i = 0; i < 8; ++i)
        D3DXVec3TransformCoord(&view[i], &corners[i], &camera.getViewMatrix());
    double nearDistance = 0.0, farDistance = 0.0;
    camera.getNearFar(nearDistance, farDistance);
    const float nearZ = std::max(float(nearDistance), 1e-4f);
    std::vector<D3DXVECTOR3> inFront;
    for (int i = 0; i < 8; ++i) {
        if (view[i].z >= nearZ)
            inFront.push_back(view[i]);
        for (int bit = 1; bit < 8; bit <<= 1) {
            const int j = i | bit; // each edge once, from its corner with the bit clear
            if (j == i || (view[i].z >= nearZ) == (view[j].z >= nearZ))
                continue;
            const float t = (nearZ - view[i].z) / (view[j].z - view[i].z);
            inFront.push_back(view[i] + (view[j] - view[i]) * t);
        }
    }
    std::vector<D3DXVECTOR4> points(inFront.size());
    for (std::size_t i = 0; i < inFront.size(); ++i)
        D3DXVec3Transform(&points[i], &inFront[i], &camera.getProjectionMatrix());
    return points;
}

// The part of a target of `edge` texels that a surface can read: where the camera sees the
// object's world box (the part in front of the near plane), in the images' texture space (u to
// the right, v down, as the surfaces read them through the texture projection), grown by
// kMirrorImageMargin. Empty when the box lies wholly behind the near plane.
RECT mirrorImageRect(BaseObjekt& object, const Camera& camera, UINT edge)
{
    const std::vector<D3DXVECTOR4> points = boxInFrontOfCamera(object, camera);
    if (points.empty())
        return RECT{0, 0, 0, 0};
    float minU = 1.0f, maxU = 0.0f, minV = 1.0f, maxV = 0.0f;
    for (const D3DXVECTOR4& clip : points) {
        if (!(clip.w > 0.0f))
            return RECT{0, 0, LONG(edge), LONG(edge)}; // a projection this does not know: all of it
        const float u = 0.5f + 0.5f * clip.x / clip.w;
        const float v = 0.5f - 0.5f * clip.y / clip.w;
        minU = std::min(minU, u);
        maxU = std::max(maxU, u);
        minV = std::min(minV, v);
        maxV = std::max(maxV, v);
    }
    const auto texel = [edge](float share, float grow) {
        const float at = std::clamp(share + grow, 0.0f, 1.0f) * float(edge);
        return LONG(grow < 0.0f ? std::floor(at) : std::ceil(at));
    };
    RECT rect{texel(minU, -kMirrorImageMargin), texel(minV, -kMirrorImageMargin), texel(maxU, kMirrorImageMargin),
              texel(maxV, kMirrorImageMargin)};
    rect.right = std::max(rect.right, rect.left);
    rect.bottom = std::max(rect.bottom, rect.top);
    return rect;
}

// Limits drawing to the rectangle of the target for the life of the object: nothing outside
// it is read, so nothing outside it is drawn. The scissor rectangle and switch come back after.
class MirrorImageScissor {
public:
    MirrorImageScissor(D3DDevice& device, const RECT& rect) : m_device(device)
    {
        m_device.GetScissorRect(&m_previousRect);
        m_device.GetRenderState(D3DRS_SCISSORTESTENABLE, &m_previousSwitch);
        m_device.SetScissorRect(rect);
        m_device.SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    }
    ~MirrorImageScissor()
    {
        m_device.SetRenderState(D3DRS_SCISSORTESTENABLE, m_previousSwitch);
        m_device.SetScissorRect(m_previousRect);
    }
    MirrorImageScissor(const MirrorImageScissor&) = delete;
    MirrorImageScissor& operator=(const MirrorImageScissor&) = delete;

private:
    D3DDevice& m_device;
    RECT m_previousRect{};
    DWORD m_previousSwitch = FALSE;
};

// Ends the device's scene; whether one was open (and so must begin again later).
bool endMirrorDeviceScene(D3DDevice& device)
{
    return device.endScene() == D3D_OK;
}

// Begins the device's scene again when `ended` says one was open.
void beginMirrorDeviceSceneAgain(D3DDevice& device, bool& ended)
{
    if (ended)
        device.beginScene();
    ended = false;
}

// Draws the scene of `inner` mirrored in the plane into the surface: a mirrored copy of the
// camera, the plane as clip plane for it, culling turned; the whole target is cleared, the
// scene drawn into `image` only (the part the surface reads). Ends the device's scene first
// (`sceneEnded` tells whether one was open). Returns the copy, which the caller releases
// (null when the camera could not be copied).
Camera* drawMirrored(D3DInterface& d3d, D3DRenderToSurface& renderToSurface, GLTexture& surface,
                     const D3DVIEWPORT9& viewport, const RECT& image, const D3DXPLANE& plane, const Camera& camera,
                     RenderPass& inner, bool& sceneEnded)
{
    D3DDevice& device = *d3d.getDevice();
    Camera* mirrored = camera.clone();
    if (!mirrored)
        return nullptr;
    mirrored->reflectView(plane);
    sceneEnded = endMirrorDeviceScene(device) || sceneEnded;
    if (renderToSurface.BeginScene(&surface, &viewport) != D3D_OK)
        return mirrored;
    device.clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kMirrorClearColour, 1.0f, 0);
    setMirrorClipPlane(device, plane, *mirrored);
    d3d.toggleCullMode();
    inner.setRenderParams(mirrorViewerParams(*mirrored, true));
    {
        MirrorImageScissor scissor(device, image);
        inner.render(mirrored);
    }
    d3d.toggleCullMode();
    device.SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    renderToSurface.EndScene(0);
    return mirrored;
}

// The edge of the targets at the quality, from the display's size.
UINT mirrorTargetEdge(D3DInterface& d3d, int quality)
{
    RECT screen;
    d3d.getScreenRect(screen);
    return qualityTargetEdge(quality, int(screen.right - screen.left), int(screen.bottom - screen.top));
}

// An inner pass's names: the outer pass's name and the word.
void nameMirrorInnerPass(RenderPass& inner, const std::wstring& outer, const wchar_t* word)
{
    inner.getRenderPassNames() = {outer, word};
}

} // namespace

// [SECTION] MirrorTargets

MirrorTargets::MirrorTargets(int count) : m_textures(size_t(count)) {}

MirrorTargets::~MirrorTargets() = default;

void MirrorTargets::setUp(D3DInterface& d3d, int quality)
{
    releaseStorage();
    m_edge = quality > QUALITY_OFF ? mirrorTargetEdge(d3d, quality) : 0;
    m_setUp = true;
}

void MirrorTargets::release()
{
    releaseStorage();
    m_setUp = false;
    m_edge = 0;
}

void MirrorTargets::releaseStorage()
{
    m_renderToSurface.reset();
    for (std::unique_ptr<GLTexture>& texture : m_textures)
        texture.reset();
}

bool MirrorTargets::makeStorage(D3DInterface& d3d, int& quality)
{
    D3DDevice* device = d3d.getDevice();
    if (!m_setUp || !device)
        return false;
    if (hasStorage())
        return true;
    while (quality > QUALITY_OFF) {
        m_edge = mirrorTargetEdge(d3d, quality);
        bool made = true;
        for (std::unique_ptr<GLTexture>& texture : m_textures)
            made = made && createMirrorTarget(m_edge, texture);
        if (made) {
            m_renderToSurface =
                std::make_unique<D3DRenderToSurface>(*device, m_edge, m_edge, D3DFMT_X8R8G8B8, true, D3DFMT_D24X8);
            m_viewport = mirrorTargetViewport(*device, m_edge);
            return true;
        }
        releaseStorage();
        quality = quality - 1;
    }
    m_edge = 0;
    return false;
}

// [SECTION] RenderPassReflection

RenderPassReflection::RenderPassReflection(XMLNode& element, RenderManager& manager)
    : RenderPass(element, manager)
    , m_reflectionPass(L"", T_DIFFUSE, QUALITY_OFF, manager)
    , m_bias(mirrorTextureBias())
{
    if (XMLAttribute* quality = element.getAttribute(L"QUALITY"))
        m_quality = qualityFromWord(quality->getValue());
    D3DXMatrixIdentity(&m_textureProjection);
    m_renderPassNames = {getName(), L"COMPOSE"};
    nameMirrorInnerPass(m_reflectionPass, getName(), L"REFLECTION");
    effectChanged.connect(&m_slots, [this](RenderPass& pass, Effect* effect, Effect* previous) {
        onEffectChanged(pass, effect, previous);
    });
    if (m_d3d) {
        m_d3d->deviceLost.connect(&m_slots, [this]() { m_targets.release(); });
        m_d3d->deviceReset.connect(&m_slots, [this]() { createTargets(); });
    }
}

RenderPassReflection::~RenderPassReflection()
{
    m_slots.disconnect_all();
}

void RenderPassReflection::setSceneGraph(SceneGraph* sceneGraph)
{
    RenderPass::setSceneGraph(sceneGraph);
    createTargets();
    m_reflectionPass.setSceneGraph(sceneGraph);
}

void RenderPassReflection::setActive(bool active)
{
    if (active) {
        m_reflectionPass.incActiveRefCnt();
        createTargets();
    } else {
        m_reflectionPass.decActiveRefCnt();
        m_targets.release();
    }
}

void RenderPassReflection::setQuality(MyQuality quality)
{
    if (m_quality == quality)
        return;
    m_quality = quality;
    m_targets.release();
    createTargets();
}

void RenderPassReflection::createTargets()
{
    if (!m_targets.isSetUp() && m_activeCount > 0 && m_d3d)
        m_targets.setUp(*m_d3d, m_quality);
}

void RenderPassReflection::onEffectChanged(RenderPass&, Effect* effect, Effect* previous)
{
    if (effect) {
        effect->setMatrix(effect->getParameter(L"g_TexProj"), m_textureProjection);
        effect->setTexture(effect->getParameter(L"g_ReflectionMap"), getReflectionTexture());
    } else if (previous) {
        previous->setTexture(previous->getParameter(L"g_ReflectionMap"), nullptr);
    }
}

void RenderPassReflection::render(Camera* camera)
{
    MirrorEvent whole(L"RenderPassReflection::render");
    if (m_activeCount == 0 || !m_sceneGraph || !camera || !m_d3d || !m_d3d->getDevice())
        return;
    D3DDevice& device = *m_d3d->getDevice();
    std::vector<BaseObjekt*> list;
    m_sceneGraph->getRenderList(camera, list, &m_renderPassNames, false);
    std::vector<BaseObjekt*> others;
    for (BaseObjekt* object : list) {
        auto* mirror = dynamic_cast<ReflektionObjekt*>(object);
        if (!mirror) {
            others.push_back(object);
            continue;
        }
        const D3DXPLANE plane = mirror->getReflectionPlane();
        m_textureProjection = mirrorTextureProjection(*mirror, *camera, m_bias);
        if (m_quality != QUALITY_OFF && m_targets.makeStorage(*m_d3d, m_quality)) {
            bool sceneEnded = false;
            const RECT image = mirrorImageRect(*mirror, *camera, m_targets.getEdge());
            Camera* mirrored = drawMirrored(*m_d3d, *m_targets.getRenderToSurface(), *getReflectionTexture(),
                                            m_targets.getViewport(), image, plane, *camera, m_reflectionPass,
                                            sceneEnded);
            beginMirrorDeviceSceneAgain(device, sceneEnded);
            if (mirrored)
                mirrored->release();
        }
        setRenderParams(mirrorComposeParams(*camera, true, {mirror}));
        RenderPass::render(camera);
    }
    if (!others.empty()) {
        setRenderParams(mirrorComposeParams(*camera, true, std::move(others)));
        RenderPass::render(camera);
    }
}

// [SECTION] RenderPassWater

RenderPassWater::RenderPassWater(XMLNode& element, RenderManager& manager)
    : RenderPass(element, manager)
    , m_reflectionPass(L"", T_DIFFUSE, QUALITY_OFF, manager)
    , m_refractionPass(L"", T_DIFFUSE, QUALITY_OFF, manager)
    , m_depthPass(L"", T_DEPTH_WATER, QUALITY_OFF, manager)
    , m_bias(mirrorTextureBias())
{
    if (XMLAttribute* quality = element.getAttribute(L"QUALITY"))
        m_quality = qualityFromWord(quality->getValue());
    m_technique = T_DIFFUSE;
    D3DXMatrixIdentity(&m_textureProjection);
    m_renderPassNames = {getName(), L"WATER"};
    nameMirrorInnerPass(m_reflectionPass, getName(), L"REFLECTION");
    nameMirrorInnerPass(m_refractionPass, getName(), L"REFRACTION");
    nameMirrorInnerPass(m_depthPass, getName(), L"DEPTH");
    effectChanged.connect(&m_slots, [this](RenderPass& pass, Effect* effect, Effect* previous) {
        onEffectChanged(pass, effect, previous);
    });
    m_depthPass.effectChanged.connect(&m_slots, [this](RenderPass& pass, Effect* effect, Effect* previous) {
        onDepthEffectChanged(pass, effect, previous);
    });
    if (m_d3d) {
        m_d3d->deviceLost.connect(&m_slots, [this]() { m_targets.release(); });
        m_d3d->deviceReset.connect(&m_slots, [this]() { createTargets(); });
    }
}

RenderPassWater::~RenderPassWater()
{
    m_slots.disconnect_all();
}

void RenderPassWater::setSceneGraph(SceneGraph* sceneGraph)
{
    RenderPass::setSceneGraph(sceneGraph);
    createTargets();
    m_reflectionPass.setSceneGraph(sceneGraph);
    m_refractionPass.setSceneGraph(sceneGraph);
    m_depthPass.setSceneGraph(sceneGraph);
}

void RenderPassWater::setActive(bool active)
{
    for (RenderPass* inner : {&m_reflectionPass, &m_refractionPass, &m_depthPass}) {
        if (active)
            inner->incActiveRefCnt();
        else
            inner->decActiveRefCnt();
    }
    if (active)
        createTargets();
    else
        m_targets.release();
}

void RenderPassWater::setQuality(MyQuality quality)
{
    if (m_quality == quality)
        return;
    m_quality = quality;
    m_targets.release();
    createTargets();
}

void RenderPassWater::createTargets()
{
    if (!m_targets.isSetUp() && m_activeCount > 0 && m_d3d)
        m_targets.setUp(*m_d3d, m_quality);
}

void RenderPassWater::onEffectChanged(RenderPass&, Effect* effect, Effect* previous)
{
    if (effect) {
        effect->setMatrix(effect->getParameter(L"g_TexProj"), m_textureProjection);
        effect->setTexture(effect->getParameter(L"g_ReflectionMap"), getReflectionTexture());
        effect->setTexture(effect->getParameter(L"g_RefractionMap"), getRefractionTexture());
        effect->setTexture(effect->getParameter(L"g_DepthMap"), getDepthTexture());
    } else if (previous) {
        previous->setTexture(previous->getParameter(L"g_ReflectionMap"), nullptr);
        previous->setTexture(previous->getParameter(L"g_RefractionMap"), nullptr);
        previous->setTexture(previous->getParameter(L"g_DepthMap"), nullptr);
    }
}

void RenderPassWater::onDepthEffectChanged(RenderPass&, Effect* effect, Effect*)
{
    if (!effect || !m_currentWater || !m_currentCamera)
        return;
    effect->setFloat(effect->getParameter(L"g_fWaterHeight"), m_currentWater->getBasePosition().y);
    effect->setFloat(effect->getParameter(L"g_MaxWaterRefracDepth"), m_currentWater->getMaxRefractDepth());
    D3DXVECTOR3 eye;
    m_currentCamera->getWorldPosition(eye);
    effect->setValue(effect->getParameter(L"g_CameraPos"), &eye.x, 12);
}

void RenderPassWater::drawBelow(const D3DXPLANE& refractionPlane, const RECT& image, Camera& camera)
{
    D3DDevice& device = *m_d3d->getDevice();
    D3DRenderToSurface& renderToSurface = *m_targets.getRenderToSurface();
    {
        MirrorEvent event(L"RenderPassWater::Depth");
        if (renderToSurface.BeginScene(getDepthTexture(), &m_targets.getViewport()) == D3D_OK) {
            device.clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kMirrorClearColour, 1.0f, 0);
            setMirrorClipPlane(device, refractionPlane, camera);
            m_depthPass.setRenderParams(mirrorViewerParams(camera, false));
            {
                MirrorImageScissor scissor(device, image);
                m_depthPass.render(&camera);
            }
            renderToSurface.EndScene(0);
        }
    }
    MirrorEvent event(L"RenderPassWater::Refraction");
    if (renderToSurface.BeginScene(getRefractionTexture(), &m_targets.getViewport()) == D3D_OK) {
        device.clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kMirrorClearColour, 1.0f, 0);
        setMirrorClipPlane(device, refractionPlane, camera);
        m_refractionPass.setRenderParams(mirrorViewerParams(camera, true));
        {
            MirrorImageScissor scissor(device, image);
            m_refractionPass.render(&camera);
        }
        renderToSurface.EndScene(0);
    }
}

void RenderPassWater::render(Camera* camera)
{
    MirrorEvent whole(L"RenderPassWater::render");
    if (m_activeCount == 0 || !m_sceneGraph || !camera || !m_d3d || !m_d3d->getDevice())
        return;
    D3DDevice& device = *m_d3d->getDevice();
    std::vector<BaseObjekt*> list;
    m_sceneGraph->getRenderList(camera, list, &m_renderPassNames, false);
    m_currentCamera = camera;
    std::vector<BaseObjekt*> others;
    for (BaseObjekt* object : list) {
        auto* water = dynamic_cast<WaterObjekt*>(object);
        if (!water) {
            others.push_back(object);
            continue;
        }
        m_currentWater = water;
        const D3DXPLANE reflectionPlane = water->getReflectionPlane();
        const D3DXPLANE refractionPlane = water->getRefractionPlane();
        m_textureProjection = mirrorTextureProjection(*water, *camera, m_bias);
        bool sceneEnded = false;
        const bool images = m_quality != QUALITY_OFF && m_targets.makeStorage(*m_d3d, m_quality);
        const RECT image = images ? mirrorImageRect(*water, *camera, m_targets.getEdge()) : RECT{};
        if (images) {
            MirrorEvent event(L"RenderPassWater::Reflections");
            Camera* mirrored = drawMirrored(*m_d3d, *m_targets.getRenderToSurface(), *getReflectionTexture(),
                                            m_targets.getViewport(), image, reflectionPlane, *camera,
                                            m_reflectionPass, sceneEnded);
            if (m_quality == QUALITY_LOW)
                beginMirrorDeviceSceneAgain(device, sceneEnded);
            if (mirrored)
                mirrored->release();
        }
        if (images && m_quality >= QUALITY_MEDIUM) {
            drawBelow(refractionPlane, image, *camera);
            beginMirrorDeviceSceneAgain(device, sceneEnded);
            device.SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
        }
        beginMirrorDeviceSceneAgain(device, sceneEnded);
        MirrorEvent event(L"RenderPassWater::Compose");
        setRenderParams(mirrorComposeParams(*camera, false, {water}));
        RenderPass::render(camera);
    }
    m_currentWater = nullptr;
    if (!others.empty()) {
        setRenderParams(mirrorComposeParams(*camera, false, std::move(others)));
        RenderPass::render(camera);
    }
    m_currentCamera = nullptr;
}

} // namespace Lanthorn
