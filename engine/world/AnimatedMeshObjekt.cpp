/*
 * Shows an animated mesh of the mesh cache as a world object: it plays the animation, skins the
 * vertices on the processor and draws the result through an effect. Objects of the same name share
 * one mesh, including its frame matrices and bone scratch, while each object has its own clone of
 * the controller. Updating advances that clone and reports ended periods; drawing must first write
 * the object's pose into the shared frames again. It then sets the constants of the whole object,
 * walks the frames and containers, and sets material constants before each subset.
 */
#include "engine/world/AnimatedMeshObjekt.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/PerfTimer.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DBuffers.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureCube.h"
#include "engine/graphics/TextureManager.h"
#include "engine/render3d/Camera.h"
#include "engine/render3d/RenderPass.h"
#include "engine/world/AnimatedMesh.h"
#include "engine/world/AnimationController.h"
#include "engine/world/MeshCache.h"
#include "engine/world/ObjektConstants.h"
#include "engine/world/MeshSkinning.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

// [SECTION] Construction
// [SECTION] Animation
// [SECTION] Drawing

namespace Lanthorn {

namespace {

// The texture of a material's slot (none past the list).
BaseTexture* slot(const std::vector<BaseTexture*>& textures, DWORD material)
{
    return material < textures.size() ? textures[material] : nullptr;
}

} // namespace

// [SECTION] Construction

AnimatedMeshObjekt::AnimatedMeshObjekt(const XMLNode& element, ObjektManager* owner) : BaseObjekt(element, owner)
{
    if (const XMLNode* data = element.getChild(L"ANIMESH_DATA"))
        readAnimeshData(*data);
    // readAnimeshData stores the cache's pointer without counting it. This takes the object's own
    // reference, which the destructor gives back, and it must come before cloneController relies
    // on the mesh.
    if (m_animatedMesh)
        m_animatedMesh->addRef();
    cloneController();
    if (const XMLNode* textures = element.getChild(L"TEXTURES"))
        readAnimeshTextures(*textures);
    selectTechnique(T_DIFFUSE, 0);
}

AnimatedMeshObjekt::AnimatedMeshObjekt(const AnimatedMeshObjekt& other)
    : BaseObjekt(other)
    , m_animatedMesh(other.m_animatedMesh)
    , m_bumpAmount(other.m_bumpAmount)
    , m_bumpTexture(other.m_bumpTexture)
    , m_reflectionAmount(other.m_reflectionAmount)
    , m_reflectionTexture(other.m_reflectionTexture)
    , m_specularAmount(other.m_specularAmount)
    , m_specularPower(other.m_specularPower)
    , m_shadow(other.m_shadow)
    , m_ownBump(other.m_ownBump)
    , m_ownReflection(other.m_ownReflection)
{
    if (m_animatedMesh)
        m_animatedMesh->addRef();
    // The clone is made from the mesh's template, not from the other object's controller, so a
    // copy does not take over the playback position of its original.
    cloneController();
}

AnimatedMeshObjekt::~AnimatedMeshObjekt()
{
    // The controller works on the frames of the mesh, so it goes before the reference that keeps
    // the mesh is given up.
    m_controller.reset();
    animationEvent.disconnect_all();
    if (m_animatedMesh)
        m_animatedMesh->release();
    m_animatedMesh = nullptr;
}

BaseObjekt* AnimatedMeshObjekt::clone() const
{
    return new AnimatedMeshObjekt(*this);
}

// A mesh without a template leaves m_controller null. Such an object is still drawn, in the pose
// its frames hold, but advanceAnimation does nothing for it.
void AnimatedMeshObjekt::cloneController()
{
    const AnimationController* source = m_animatedMesh ? m_animatedMesh->animationController.get() : nullptr;
    if (source)
        m_controller.reset(source->clone(source->getMaxOutputs(), source->getMaxAnimationSets(),
                                         source->getMaxTracks(), source->getMaxEvents()));
}

void AnimatedMeshObjekt::readAnimeshData(const XMLNode& data)
{
    if (const XMLAttribute* name = data.getAttribute(L"NAME")) {
        D3DInterface* d3d = D3DInterface::getInstance();
        MeshCache* cache = d3d ? d3d->getMeshCache() : nullptr;
        m_animatedMesh = cache ? cache->findAnimatedMesh(name->getValue()) : nullptr;
        // The object stays usable without a mesh: the bounds, the animation and the drawing each
        // test the pointer and do nothing.
        if (!m_animatedMesh)
            logObjektData(data, L"NAME: no animated mesh named \"" + name->getValue() +
                                    L"\"; the object draws nothing");
    }
    readObjektFloat(data, L"REFLECTION_AMOUNT", m_reflectionAmount);
    readObjektFloat(data, L"BUMP_AMOUNT", m_bumpAmount);
    readObjektFloat(data, L"SPECULAR_AMOUNT", m_specularAmount);
    readObjektFloat(data, L"SPECULAR_POWER", m_specularPower);
    float shadowReceive = 0.0f;
    // The file says how much shadow is received, the effect constant takes the opposite: 0.25 is
    // stored as 0.75. Without the attribute the member keeps its default.
    if (readObjektFloat(data, L"SHADOW_RECEIVE", shadowReceive))
        m_shadow = 1.0f - shadowReceive;
}

void AnimatedMeshObjekt::readAnimeshTextures(const XMLNode& textures)
{
    if (const XMLAttribute* reflection = textures.getAttribute(L"TEX_REFLECTION")) {
        m_reflectionTexture = findObjektTexture2D(textures, *reflection);
        // Set even if the lookup gave no texture. Naming one in the file is enough to keep
        // setMaterialConstants from using the containers' reflection textures; with a null texture
        // the reflection is then off for the whole object.
        m_ownReflection = true;
    }
    if (const XMLAttribute* bump = textures.getAttribute(L"TEX_BUMP")) {
        m_bumpTexture = findObjektTexture2D(textures, *bump);
        m_ownBump = true;
    }
}

void AnimatedMeshObjekt::calcBoundingBox()
{
    if (m_animatedMesh)
        calcBoundingBoxFrom(m_animatedMesh->localBox);
}

void AnimatedMeshObjekt::calcBoundingSphere()
{
    if (m_animatedMesh)
        calcBoundingSphereFrom(m_animatedMesh->localSphere);
}

// [SECTION] Animation

void AnimatedMeshObjekt::update(Camera* camera)
{
    BaseObjekt::update(camera);
    LanthornEngine* engine = LanthornEngine::getInstance();
    // Without an engine the step is zero, which still brings the frame matrices up to date with
    // the world matrix.
    advanceAnimation(engine ? engine->getPerfTimer()->getGameDelta() : 0.0);
}

void AnimatedMeshObjekt::advanceAnimation(double seconds)
{
    if (!m_animatedMesh || !m_controller)
        return;
    // A step that is not a number, infinite or negative counts as zero, so time cannot run
    // backwards or spoil the track positions.
    if (!std::isfinite(seconds) || seconds < 0.0)
        seconds = 0.0;
    // A long gap between two updates moves the animation by MAX_STEP at most.
    seconds = std::min(seconds, MAX_STEP);
    struct Before {
        bool playing = false;
        double position = 0.0;
    };
    Before before[AnimationController::TRACK_COUNT];
    TrackDescription description;
    // Positions are noted before the step, to be compared with those after it. A track without an
    // animation set keeps playing = false and so raises no event in this update.
    for (unsigned t = 0; t < AnimationController::TRACK_COUNT; ++t)
        if (m_controller->getTrackAnimationSet(t) && m_controller->getTrackDescription(t, description))
            before[t] = {true, description.position};

    m_controller->advanceTime(seconds);
    // Done before the events below, so a handler finds the frames in the pose of this step.
    m_animatedMesh->updateFrameMatrices(nullptr, &getWorldMatrix());

    // A period ends when the track's position, counted in periods, enters another whole
    // period: each end is told once, also when a step lands exactly on it.
    for (unsigned t = 0; t < AnimationController::TRACK_COUNT; ++t) {
        const AnimationSet* set = m_controller->getTrackAnimationSet(t);
        if (!before[t].playing || !set || !m_controller->getTrackDescription(t, description) || !description.enable)
            continue;
        const double period = set->getPeriod();
        // Written as a negated comparison so that a period that is not a number is left out too,
        // along with zero, which would break the division.
        if (!(period > 0.0))
            continue;
        // With a period of 2, a step from 1.9 to 2.0 goes from whole period 0 to 1 and raises the
        // event; the next step, from 2.0 to 2.1, stays in period 1 and raises none.
        if (std::floor(before[t].position / period) != std::floor(description.position / period))
            animationEvent(*this, int(t), set);
    }
}

// [SECTION] Drawing

void AnimatedMeshObjekt::render(Camera* camera)
{
    Effect* effect = getEffect();
    if (!m_animatedMesh || !effect || !camera)
        return;
    setTransformConstants(camera, nullptr);
    effect->setMatrix(effect->getParameter(L"g_View"), camera->getViewMatrix());
    setFloatNamed(*effect, L"g_SpecExpon", m_specularPower);
    setFloatNamed(*effect, L"g_Ks", m_specularAmount);
    setFloatNamed(*effect, L"g_Shadow", m_shadow);
    setFloatNamed(*effect, L"g_Emissive", 0.0f);
    setRawNamed(*effect, L"g_MaskColor", static_cast<const float*>(getMaskColor()), 16);
    // These are the values for the whole object. Unless the object names its own bump texture,
    // setMaterialConstants replaces them for each material; the same goes for the reflection
    // further down.
    if (m_bumpTexture) {
        setTextureNamed(*effect, L"g_BumpTextur", m_bumpTexture);
        setFloatNamed(*effect, L"g_Bump", m_bumpAmount);
    } else {
        setFloatNamed(*effect, L"g_Bump", 0.0f);
    }
    const bool standard = getUseStandardEnvironment();
    TextureCube* cube = standard ? getSceneEnvironmentTexture() : getSkyTexture();
    // With the standard environment deviceTexture is asked even when there is no cube, while a
    // missing sky texture binds nothing.
    effect->setTexture(effect->getParameter(L"g_CubeMap"), (standard || cube) ? deviceTexture(cube) : nullptr);
    if (m_reflectionTexture) {
        setTextureNamed(*effect, L"g_RefTextur", m_reflectionTexture);
        setBoolNamed(*effect, L"g_useRefTextur", true);
        setFloatNamed(*effect, L"g_Kr", m_reflectionAmount);
    } else {
        setBoolNamed(*effect, L"g_useRefTextur", false);
        setFloatNamed(*effect, L"g_Kr", 0.0f);
    }
    const float* fade = getFadeDistances();
    // With the far distance switched off, the last two values are FLT_MAX, which no finite
    // distance can exceed.
    const D3DXVECTOR4 farDist = isFarDistEnabled() ? D3DXVECTOR4(fade[0], fade[1], fade[2], fade[3])
                                                   : D3DXVECTOR4(0.0f, 0.0f, FLT_MAX, FLT_MAX);
    effect->setVector(effect->getParameter(L"g_fardist"), farDist);
    // Twelve bytes are the three floats x, y and z, read in one go from the address of x.
    setRawNamed(*effect, L"g_CameraPosWorld", &getLastCameraPosition().x, 12);

    // Another object of the same mesh may have moved the frames since: this object's pose.
    if (m_controller)
        m_controller->advanceTime(0.0);
    m_animatedMesh->updateFrameMatrices(nullptr, &getWorldMatrix());
    drawFrames(*effect, camera);
}

void AnimatedMeshObjekt::drawFrames(Effect& effect, Camera* camera)
{
    // Each frame's containers, then its next sibling's hierarchy, then its first child's.
    std::vector<MeshFrame*> pending;
    if (m_animatedMesh->getRootFrame())
        pending.push_back(m_animatedMesh->getRootFrame());
    while (!pending.empty()) {
        MeshFrame* frame = pending.back();
        pending.pop_back();
        for (MeshContainer* container = frame->meshContainer; container; container = container->next)
            drawContainer(effect, camera, *frame, *container);
        // The child is pushed first because the list is taken from its end, which makes the
        // sibling come next. For a root with the children A and B, where A has a child A1, the
        // order is root, A, B, A1.
        if (frame->firstChild)
            pending.push_back(frame->firstChild);
        if (frame->sibling)
            pending.push_back(frame->sibling);
    }
}

void AnimatedMeshObjekt::drawContainer(Effect& effect, Camera* camera, const MeshFrame& frame,
                                       MeshContainer& container)
{
    D3DInterface* d3d = D3DInterface::getInstance();
    D3DDevice* device = d3d ? d3d->getDevice() : nullptr;
    StaticMesh* mesh = container.mesh;
    if (!device || !mesh)
        return;
    const bool skinned = container.skinInfo != nullptr;
    if (skinned && m_animatedMesh->skinningMethod != 0)
        return;
    // Creates or refreshes what the vertex and index buffer calls below rely on, so it has to
    // succeed before either is used.
    if (!mesh->prepareBuffers(*device))
        return;

    if (!skinned) {
        setTransformConstants(camera, &frame.combinedMatrix);
    } else {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        // Skinned vertices are already in world space: the bones point to combined matrices, and
        // those were computed from the object's world matrix. A world transform here would be
        // applied a second time.
        setTransformConstants(camera, &identity);
        computeBoneMatrices(container, m_animatedMesh->boneMatrices);
        // Skinning reads the unskinned mesh where the container has one and writes to m_skinned,
        // so one frame's result does not become the input of the next.
        const StaticMesh& source = container.sourceMesh ? *container.sourceMesh : *mesh;
        skinVertices(*container.skinInfo, m_animatedMesh->boneMatrices, frame.combinedMatrix, source.getVertices(),
                     m_skinned, m_weightSums);
        D3DVertexBuffer* buffer = mesh->getVertexBuffer();
        const size_t bytes = m_skinned.size() * sizeof(MeshVertex);
        void* target = nullptr;
        // The sizes must match exactly because the copy below fills the whole buffer; they are
        // compared first, so a mismatch takes no lock. Discarding the old contents lets the driver
        // hand out fresh memory while earlier draws may still read the old. If the lock fails, the
        // container is left out for this frame.
        if (bytes != buffer->getSize() || buffer->Lock(0, 0, &target, D3DLOCK_DISCARD) != D3D_OK || !target)
            return;
        std::memcpy(target, m_skinned.data(), bytes);
        buffer->Unlock();
    }
    device->SetStreamSource(0, mesh->getVertexBuffer(), 0, mesh->vertexStride);
    device->SetIndices(mesh->getIndexBuffer());
    // A reference to the value the render passes share, so the assignment below updates it for
    // them as well. Code that sets a declaration on the device without updating it would make this
    // test skip a change that is needed.
    const void*& lastDeclaration = RenderPass::currentVertexDeclaration();
    if (mesh->getVertexDeclaration() != lastDeclaration) {
        device->SetVertexDeclaration(mesh->getVertexDeclaration());
        lastDeclaration = mesh->getVertexDeclaration();
    }
    if (!skinned) {
        for (DWORD m = 0; m < container.getMaterialCount(); ++m) {
            setMaterialConstants(effect, container, m);
            drawSubset(effect, *mesh, m);
        }
    } else {
        // For a skinned container the ranges of its own table decide what is drawn, and AttribId
        // picks both the material and the subset of the mesh. An unskinned one uses the material's
        // index for both.
        for (const D3DXATTRIBUTERANGE& range : container.attributeTable) {
            setMaterialConstants(effect, container, range.AttribId);
            drawSubset(effect, *mesh, range.AttribId);
        }
    }
}

void AnimatedMeshObjekt::setMaterialConstants(Effect& effect, const MeshContainer& container, DWORD material)
{
    const float alpha = getAlpha();
    BaseTexture* diffuse = slot(container.diffuseTextures, material);
    setBoolNamed(effect, L"g_useDiffTextur", diffuse != nullptr);
    setTextureNamed(effect, L"g_Textur", diffuse);
    // With a texture the colour is black and carries only the object's alpha; a material number
    // past the list gets the same. Otherwise the material's own colour is used, its alpha
    // multiplied by the object's: 0.8 and 0.5 give 0.4.
    if (diffuse || material >= container.materials.size()) {
        effect.setVector(effect.getParameter(L"g_materialcolor"), D3DXVECTOR4(0.0f, 0.0f, 0.0f, alpha));
    } else {
        const D3DCOLORVALUE& colour = container.materials[material].material.Diffuse;
        const float value[4] = {colour.r, colour.g, colour.b, colour.a * alpha};
        setRawNamed(effect, L"g_materialcolor", value, 16);
    }
    // Written for materials without a bump texture as well, with the amount 0, because effect
    // constants persist and the previous material's values would otherwise carry over.
    if (!m_ownBump) {
        BaseTexture* bump = slot(container.bumpTextures, material);
        setTextureNamed(effect, L"g_BumpTextur", bump);
        setFloatNamed(effect, L"g_Bump", bump ? m_bumpAmount : 0.0f);
    }
    if (!m_ownReflection) {
        BaseTexture* reflection = slot(container.reflectionTextures, material);
        setTextureNamed(effect, L"g_RefTextur", reflection);
        setBoolNamed(effect, L"g_useRefTextur", reflection != nullptr);
        setFloatNamed(effect, L"g_Kr", reflection ? m_reflectionAmount : 0.0f);
    }
}

void AnimatedMeshObjekt::drawSubset(Effect& effect, const StaticMesh& mesh, DWORD attribute)
{
    // The attribute is used directly as an index into the mesh's table, so entry n must describe
    // subset n. A number past the table draws nothing.
    if (attribute >= mesh.attributeTable.size())
        return;
    const D3DXATTRIBUTERANGE& range = mesh.attributeTable[attribute];
    // Constants changed while an effect pass is active reach the device only through this call, so
    // it has to stand between setMaterialConstants and the draw.
    effect.commitChanges();
    // The table counts in faces and the call wants the first index. A triangle has three indices,
    // so a range starting at face 10 begins at index 30.
    D3DInterface::getInstance()->getDevice()->DrawIndexedPrimitive(
        D3DPT_TRIANGLELIST, 0, range.VertexStart, range.VertexCount, range.FaceStart * 3, range.FaceCount);
}

} // namespace Lanthorn
