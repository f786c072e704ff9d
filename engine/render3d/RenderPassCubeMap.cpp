/*
 * Fills the faces of a cube texture with the scene as seen from one point: the camera's eye, the
 * centre of a named object or a fixed position. The constructor reads the element and prepares six
 * cameras, setSceneGraph turns the inner pass names into referenced passes, and render builds the
 * target when needed and draws the faces through those passes, or through the base class when
 * there are none. Inner passes are switched on and off together with this one. Device loss and
 * deactivation drop the target, and a later render builds it again.
 */
#include "engine/render3d/RenderPassCubeMap.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/D3DRenderToSurface.h"
#include "engine/devices/GLTexture.h"
#include "engine/devices/PerfEvents.h"
#include "engine/graphics/TextureCube.h"
#include "engine/graphics/TextureManager.h"
#include "engine/render3d/BoundingVolumes.h"
#include "engine/render3d/RenderManager.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/BaseObjekt.h"

#include <cmath>
#include <cwchar>
#include <sstream>

// [SECTION] Reading the element
// [SECTION] Inner passes and activation
// [SECTION] Targets
// [SECTION] Drawing

namespace Lanthorn {

namespace {

constexpr D3DCOLOR kCubeMapEventColour = 0xFF00A0FF;

// Opens a performance event for the life of the object.
class CubeMapEvent {
public:
    explicit CubeMapEvent(const wchar_t* name) { D3DPERF_BeginEvent(kCubeMapEventColour, name); }
    ~CubeMapEvent() { D3DPERF_EndEvent(); }
    CubeMapEvent(const CubeMapEvent&) = delete;
    CubeMapEvent& operator=(const CubeMapEvent&) = delete;
};

// The text of a key of the element, empty when it has none.
std::wstring cubeKeyText(const XMLNode& node, const wchar_t* key)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    return attribute ? attribute->getValue() : std::wstring();
}

// The file named in log lines.
std::wstring cubeLogFile(const RenderManager& manager)
{
    // The fixed words stand in when the manager has no file name to give.
    return manager.getLoadingFile().empty() ? std::wstring(L"render passes") : manager.getLoadingFile();
}

} // namespace

// Look directions in the face order of Direct3D: +X, -X, +Y, -Y, +Z, -Z. The 0.01 in Z keeps the
// two Y directions from being exactly vertical, where a look-at matrix with a vertical up vector
// has no defined sideways axis. Seen from the origin, 0.01 against 1000 tilts the view by only
// 0.00001 radians.
const D3DXVECTOR3 RenderPassCubeMap::FACE_OFFSETS[6] = {
    {1.0f, 0.0f, 0.0f},     {-1.0f, 0.0f, 0.0f}, {0.0f, 1000.0f, 0.01f},
    {0.0f, -1000.0f, 0.01f}, {0.0f, 0.0f, 1.0f},  {0.0f, 0.0f, -1.0f},
};

// [SECTION] Reading the element

RenderPassCubeMap::RenderPassCubeMap(XMLNode& element, RenderManager& manager) : RenderPass(element, manager)
{
    const std::wstring file = cubeLogFile(manager);
    if (XMLAttribute* cube = element.getAttribute(L"CUBE_MAP")) {
        // The texture found here is referenced until the destructor releases it. If there is none,
        // the pass still exists and can be activated, but render returns early.
        TextureManager* textures = m_d3d ? m_d3d->getTextureManager() : nullptr;
        m_cubeTexture = textures ? textures->getTextureCube(cube->getValue()) : nullptr;
        if (m_cubeTexture)
            m_cubeTexture->addRef();
        else
            logDataError(file, element.getLine(),
                         L"cube-map pass \"" + getName() + L"\": no cube texture \"" + cube->getValue() +
                             L"\"; the pass draws nothing");
    }
    if (XMLNode* passes = element.getChild(L"RENDERPASSES"))
        for (unsigned i = 0; i < passes->getPropertyCount(); ++i)
            m_innerPassNames.push_back(passes->getProperty(i)->getValue());
    // The point is settled in three steps, the later ones winning: OBJEKT chooses mode 1, POSITION
    // mode 2, and USE_POSITION overrides both. Mode 0 is the camera's eye, 1 the named object, 2
    // the fixed point. Any USE_POSITION word other than "CAMERA" and "OBJEKT" means 2.
    if (XMLAttribute* object = element.getAttribute(L"OBJEKT")) {
        m_objectName = object->getValue();
        m_positionMode = 1;
    }
    readPosition(element, file);
    if (XMLAttribute* use = element.getAttribute(L"USE_POSITION")) {
        const std::wstring& word = use->getValue();
        m_positionMode = word == L"CAMERA" ? 0 : word == L"OBJEKT" ? 1 : 2;
    }
    // Starting from the present values lets one attribute be given alone. The two are then checked
    // and taken as a pair: with the defaults 0.1 and 50, Z_MIN 5 alone gives 5 to 50, while Z_MIN
    // 60 alone is rejected because it exceeds 50.
    double nearDistance = m_near, farDistance = m_far;
    if (XMLAttribute* zMax = element.getAttribute(L"Z_MAX"))
        farDistance = zMax->getDouble();
    if (XMLAttribute* zMin = element.getAttribute(L"Z_MIN"))
        nearDistance = zMin->getDouble();
    if (std::isfinite(nearDistance) && std::isfinite(farDistance) && nearDistance > 0.0 && farDistance > nearDistance) {
        m_near = nearDistance;
        m_far = farDistance;
    } else {
        logDataError(file, element.getLine(),
                     L"cube-map pass \"" + getName() + L"\": Z_MIN \"" + cubeKeyText(element, L"Z_MIN") +
                         L"\" and Z_MAX \"" + cubeKeyText(element, L"Z_MAX") +
                         L"\" make no depth range above 0; 0.1 to 50 are kept");
    }
    if (XMLNode* clear = element.getChild(L"CLEAR_PARAMS"))
        readClearParams(*clear, file);

    // A 90 degree view with aspect ratio 1 covers exactly one side of a cube, so the six pictures
    // meet at their edges. The position and direction are set for each drawing in drawFaces.
    for (std::unique_ptr<LookAtCamera>& camera : m_faceCameras) {
        camera = std::make_unique<LookAtCamera>(L"CubeMapCamera");
        camera->setFov(90.0, -1.0);
        camera->setAspectRatio(1.0f);
        camera->setNearFar(m_near, m_far);
    }
    // The target does not outlive a lost device. After a reset, createTargets does nothing unless
    // the pass is active and has its cube texture.
    if (m_d3d) {
        m_d3d->deviceLost.connect(&m_slots, [this]() { releaseTargets(); });
        m_d3d->deviceReset.connect(&m_slots, [this]() { createTargets(); });
    }
}

RenderPassCubeMap::~RenderPassCubeMap()
{
    // Disconnected first, because the handlers capture this and must not run while the members are
    // being taken down.
    m_slots.disconnect_all();
    releaseInnerPasses();
    releaseTargets();
    if (m_cubeTexture)
        m_cubeTexture->release();
}

void RenderPassCubeMap::readPosition(const XMLNode& element, const std::wstring& file)
{
    const XMLAttribute* position = element.getAttribute(L"POSITION");
    if (!position)
        return;
    // Set before the text is parsed, so a malformed POSITION still selects the fixed point, with
    // m_position left unchanged.
    m_positionMode = 2;
    std::wistringstream words(position->getValue());
    float values[3] = {0.0f, 0.0f, 0.0f};
    int count = 0;
    std::wstring word;
    bool finite = true;
    while (words >> word) {
        const double value = XMLProperty(word).getDouble();
        finite = finite && std::isfinite(value) && std::fabs(value) <= 1e7;
        // Further words are counted but not stored, so "1 2 3 4" ends with a count of 4 and is
        // rejected just like "1 2".
        if (count < 3)
            values[count] = float(value);
        ++count;
    }
    if (count == 3 && finite) {
        m_position = D3DXVECTOR3(values[0], values[1], values[2]);
        return;
    }
    logDataError(file, element.getLine(),
                 L"cube-map pass \"" + getName() + L"\": POSITION \"" + position->getValue() +
                     L"\" is not three numbers within 1e7; the faces are drawn at the origin");
}

void RenderPassCubeMap::readClearParams(const XMLNode& clear, const std::wstring& file)
{
    if (XMLAttribute* colour = clear.getAttribute(L"CLEAR_COLOR")) {
        const std::wstring& text = colour->getValue();
        wchar_t* end = nullptr;
        const unsigned long value = std::wcstoul(text.c_str(), &end, 16);
        // The whole text must be a number: "FF00zz" stops the parser before the end, and an empty
        // text leaves the end pointer at the start, so both are rejected.
        if (end && end != text.c_str() && *end == L'\0' && value <= 0xFFFFFFFFul)
            m_clearColour = D3DCOLOR(value);
        else
            logDataError(file, clear.getLine(), L"CLEAR_COLOR \"" + text + L"\" is no hexadecimal colour; white is kept");
    }
    int stencil = 0;
    if (readInt(clear, L"CLEAR_STENCIL", stencil))
        m_clearStencil = DWORD(stencil);
    float depth = m_clearDepth;
    if (readFloat(clear, L"CLEAR_ZBUFFER", depth)) {
        // A depth that is not a number fails both comparisons and is rejected too.
        if (depth >= 0.0f && depth <= 1.0f)
            m_clearDepth = depth;
        else
            logDataError(file, clear.getLine(), L"CLEAR_ZBUFFER \"" + cubeKeyText(clear, L"CLEAR_ZBUFFER") +
                                                    L"\" lies outside 0..1; 1 is kept");
    }
    if (XMLAttribute* flags = clear.getAttribute(L"CLEAR")) {
        // A CLEAR attribute replaces the default flags completely. "ZBUFFER COLOR" clears depth
        // and colour but not stencil, unknown words are ignored, and an empty text leaves 0, which
        // makes drawFaces skip the clear.
        m_clearFlags = 0;
        std::wistringstream words(flags->getValue());
        std::wstring word;
        while (words >> word) {
            if (word == L"ZBUFFER")
                m_clearFlags |= D3DCLEAR_ZBUFFER;
            else if (word == L"COLOR")
                m_clearFlags |= D3DCLEAR_TARGET;
            else if (word == L"STENCIL")
                m_clearFlags |= D3DCLEAR_STENCIL;
        }
    }
}

// [SECTION] Inner passes and activation

void RenderPassCubeMap::setSceneGraph(SceneGraph* sceneGraph)
{
    RenderPass::setSceneGraph(sceneGraph);
    // The names are looked up anew on each call, so the passes held so far are given back first,
    // along with the activations they got from this pass.
    releaseInnerPasses();
    for (const std::wstring& name : m_innerPassNames) {
        RenderPass* pass = m_renderManager->findRenderPass(name);
        // Unknown names are skipped silently, and so is this pass's own name, which would make it
        // an inner pass of itself.
        if (!pass || pass == this)
            continue;
        pass->addRef();
        m_innerPasses.push_back(pass);
        // A pass joining while this one is already active has missed setActive(true), so it gets
        // its activation here. That balances the decrement in releaseInnerPasses or
        // setActive(false).
        if (m_activeCount > 0)
            pass->incActiveRefCnt();
    }
}

void RenderPassCubeMap::releaseInnerPasses()
{
    // Out of the list first: an inner pass that names this one may switch it off meanwhile.
    std::vector<RenderPass*> inner;
    inner.swap(m_innerPasses);
    // Read once before the loop: switching off an inner pass can lower this pass's own count, and
    // the remaining passes must still give back their activation.
    const bool active = m_activeCount > 0;
    for (RenderPass* pass : inner) {
        if (active)
            pass->decActiveRefCnt();
        // Comes after the deactivation, because this may be the last reference to the pass.
        pass->release();
    }
}

void RenderPassCubeMap::setRenderParams(const RenderParams& params)
{
    RenderPass::setRenderParams(params);
    // Reaches only the passes held at the time of the call, so inner passes must have been
    // resolved by setSceneGraph first.
    for (RenderPass* pass : m_innerPasses)
        pass->setRenderParams(params);
}

void RenderPassCubeMap::setActive(bool active)
{
    // Cube-map passes naming each other hand the switch round in a circle: it stops where it
    // started.
    if (m_switchingActive)
        return;
    m_switchingActive = true;
    for (RenderPass* pass : m_innerPasses) {
        if (active)
            pass->incActiveRefCnt();
        else
            pass->decActiveRefCnt();
    }
    m_switchingActive = false;
    // Activation builds no target here; that is left to the next render or device reset.
    if (!active)
        releaseTargets();
}

// [SECTION] Targets

void RenderPassCubeMap::createTargets()
{
    // Does nothing when the target already exists, so render can call it each time. The other
    // conditions leave m_targetsCreated false, and a later call tries again.
    if (m_targetsCreated || !m_cubeTexture || m_activeCount == 0 || !m_d3d || !m_d3d->getDevice())
        return;
    DeviceCubeTexture* cube = m_cubeTexture->getCubeTexture();
    if (!cube || !cube->getGLTexture())
        return;
    D3DDevice& device = *m_d3d->getDevice();
    const UINT edge = cube->getSize();
    m_renderToSurface = std::make_unique<D3DRenderToSurface>(device, edge, edge, cube->getFormat(), true, D3DFMT_D24X8);
    // Reading the device's viewport first fills in its depth range; the area is then replaced so
    // that it covers one whole face. A cube of edge 256 gets a viewport of 256 x 256 at 0, 0.
    device.GetViewport(&m_viewport);
    m_viewport.X = 0;
    m_viewport.Y = 0;
    m_viewport.Width = edge;
    m_viewport.Height = edge;
    m_targetsCreated = true;
}

void RenderPassCubeMap::releaseTargets()
{
    // May be called repeatedly, as device loss, deactivation and destruction can follow one
    // another; resetting an empty pointer has no effect.
    m_renderToSurface.reset();
    m_targetsCreated = false;
}

// [SECTION] Drawing

void RenderPassCubeMap::render(Camera* camera)
{
    CubeMapEvent whole(L"RenderPassCubeMap::render");
    // m_drawing stops recursion: an inner pass can be another cube-map pass that names this one,
    // and its call back into render returns here.
    if (m_activeCount == 0 || !m_sceneGraph || !m_cubeTexture || !camera || m_drawing)
        return;
    createTargets();
    if (!m_targetsCreated)
        return;
    m_drawing = true;
    if (m_positionMode == 1) {
        std::vector<BaseObjekt*> list;
        // The list is requested without pass names, so the object is not looked up by this pass's
        // own names.
        m_sceneGraph->getRenderList(camera, list, nullptr, true);
        for (BaseObjekt* object : list)
            if (object->getName() == m_objectName) {
                // The centre of the box: corners (0, 0, 0) and (2, 4, 6) give (1, 2, 3). If
                // several objects share the name, each one redraws the same cube and the last
                // remains; if none is found, the cube keeps its earlier content.
                const AABB& box = object->getBoundingBox();
                drawFaces((box.minCorner + box.maxCorner) * 0.5f);
            }
    } else if (m_positionMode == 2) {
        drawFaces(m_position);
    } else {
        D3DXVECTOR3 eye;
        drawFaces(camera->getEyePosition(eye));
    }
    m_drawing = false;
}

void RenderPassCubeMap::drawFaces(const D3DXVECTOR3& point)
{
    D3DDevice& device = *m_d3d->getDevice();
    GLTexture* cube = m_cubeTexture->getCubeTexture()->getGLTexture();
    for (int face = 0; face < 6; ++face) {
        LookAtCamera& camera = *m_faceCameras[size_t(face)];
        camera.setEyePosition(point);
        camera.setLookAt(point + FACE_OFFSETS[face]);
        camera.updateMatrices();
    }
    // Direct3D scenes cannot be nested, and BeginScene of the render target opens its own, so a
    // running scene is ended first. The result is remembered so that a scene is reopened below
    // only if one was ended here.
    const bool sceneEnded = device.endScene() == D3D_OK;
    for (int face = 0; face < 6; ++face) {
        CubeMapEvent event(L"RenderPassCubeMap::face");
        // On failure the remaining faces keep their old content, but the loop is left by break, so
        // the outer scene is still reopened.
        if (m_renderToSurface->BeginScene(cube, D3DCUBEMAP_FACES(face), &m_viewport) != D3D_OK)
            break;
        if (m_clearFlags != 0)
            device.clear(m_clearFlags, m_clearColour, m_clearDepth, m_clearStencil);
        LookAtCamera* camera = m_faceCameras[size_t(face)].get();
        if (m_innerPasses.empty()) {
            // Named with its class on purpose: a virtual call would come back to this class's
            // render and return at once because m_drawing is set. The base version draws the
            // objects listed under this pass's own names.
            RenderPass::render(camera);
        } else {
            // The inner passes draw one after another into the same face without a clear between
            // them, so their order in RENDERPASSES matters.
            for (RenderPass* pass : m_innerPasses)
                pass->render(camera);
        }
        m_renderToSurface->EndScene(D3DX_FILTER_NONE);
    }
    if (sceneEnded)
        device.beginScene();
}

} // namespace Lanthorn
