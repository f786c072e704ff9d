/*
 * Gives a world object its visible mesh: a static mesh found by name in the mesh cache and shared
 * with other objects, drawn with shading values and textures of the object's own. Construction
 * reads the values, then the textures, and takes one reference on the mesh, which the destructor
 * gives back. Drawing runs in two stages: `render` sets the constants that hold for the whole
 * object, then `drawSubsets` sets those that change with the material and issues the draws. The
 * override and own-texture flags decide which stage sets a texture, so a new constant must go into
 * the stage that matches its flag. Bounds and picking work on the same mesh, and a null mesh makes
 * the object draw nothing and never be hit.
 */
#include "engine/world/MeshObjekt.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/PerfEvents.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureCube.h"
#include "engine/graphics/TextureManager.h"
#include "engine/render3d/Camera.h"
#include "engine/render3d/RenderPass.h"
#include "engine/world/MeshCache.h"
#include "engine/world/ObjektConstants.h"
#include "engine/world/ObjektManager.h"
#include "engine/world/StaticMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// [SECTION] Reading values
// [SECTION] Construction
// [SECTION] Bounds and picking
// [SECTION] Lights
// [SECTION] Drawing

namespace Lanthorn {

namespace {

// The colour of the performance event around each instance's draw: opaque green.
constexpr D3DCOLOR kInstanceEventColour = 0xFF00FF00u;

// [SECTION] Reading values

// The text split at blanks, empty pieces dropped.
std::vector<std::wstring> splitList(const std::wstring& text)
{
    std::vector<std::wstring> pieces;
    std::wstring piece;
    // The blank added at the end closes the last piece: "0.05 0.02" gives two pieces, where
    // without it "0.02" would be collected but never stored. Only spaces and tabs separate.
    for (wchar_t c : text + L" ") {
        if (c != L' ' && c != L'\t') {
            piece += c;
        } else if (!piece.empty()) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    return pieces;
}

} // namespace

// [SECTION] Construction

MeshObjekt::MeshObjekt(const XMLNode& element, ObjektManager* owner) : BaseObjekt(element, owner)
{
    // The values are read before the textures because both can set `m_overrideDiffuse`: a
    // TEX_DIFFUSE attribute turns it on whatever OVERRIDE_DIFFUSE said.
    if (const XMLNode* meshData = element.getChild(L"MESH_DATA"))
        readMeshData(*meshData);
    if (const XMLNode* textures = element.getChild(L"TEXTURES"))
        readMeshTextures(*textures);
    // `readMeshData` only stores the pointer; the object's own reference is taken here, once, to
    // match the single release in the destructor.
    if (m_mesh)
        m_mesh->addRef();
    selectTechnique(T_DIFFUSE, 0);
}

// Every member is listed by hand, so a new field must be added here too or clones lose its value.
// The current and the loaded emissive are both copied: a clone made while the lights are off
// starts dark and can still be switched on again.
MeshObjekt::MeshObjekt(const MeshObjekt& other)
    : BaseObjekt(other)
    , m_mesh(other.m_mesh)
    , m_bumpAmount(other.m_bumpAmount)
    , m_parallaxAmount{other.m_parallaxAmount[0], other.m_parallaxAmount[1]}
    , m_parallaxMinSamples(other.m_parallaxMinSamples)
    , m_parallaxMaxSamples(other.m_parallaxMaxSamples)
    , m_parallaxLod(other.m_parallaxLod)
    , m_bumpTexture(other.m_bumpTexture)
    , m_reflectionAmount(other.m_reflectionAmount)
    , m_reflectionTexture(other.m_reflectionTexture)
    , m_specularAmount(other.m_specularAmount)
    , m_specularPower(other.m_specularPower)
    , m_emissive(other.m_emissive)
    , m_loadedEmissive(other.m_loadedEmissive)
    , m_shadow(other.m_shadow)
    , m_diffuseTexture(other.m_diffuseTexture)
    , m_overrideDiffuse(other.m_overrideDiffuse)
    , m_ownBump(other.m_ownBump)
    , m_ownReflection(other.m_ownReflection)
    , m_takeEmissiveParams(other.m_takeEmissiveParams)
    , m_takeSpecularParams(other.m_takeSpecularParams)
    , m_switchEmissiveOff(other.m_switchEmissiveOff)
    , m_damage{other.m_damage[0], other.m_damage[1], other.m_damage[2]}
{
    // Original and copy each release the mesh when destroyed, so the copy needs a reference of its
    // own.
    if (m_mesh)
        m_mesh->addRef();
}

MeshObjekt::~MeshObjekt()
{
    if (m_mesh)
        m_mesh->release();
    m_mesh = nullptr;
}

BaseObjekt* MeshObjekt::clone() const
{
    return new MeshObjekt(*this);
}

void MeshObjekt::readMeshData(const XMLNode& meshData)
{
    if (const XMLAttribute* name = meshData.getAttribute(L"NAME")) {
        D3DInterface* d3d = D3DInterface::getInstance();
        // Without a device interface or a cache the result is the same as for an unknown name: a
        // null mesh and a log line. The other methods therefore test `m_mesh` before they use it.
        MeshCache* cache = d3d ? d3d->getMeshCache() : nullptr;
        m_mesh = cache ? cache->findMesh(name->getValue()) : nullptr;
        if (!m_mesh)
            logObjektData(meshData, L"NAME: no mesh named \"" + name->getValue() + L"\"; the object draws nothing");
    }
    readObjektFloat(meshData, L"REFLECTION_AMOUNT", m_reflectionAmount);
    readObjektFloat(meshData, L"BUMP_AMOUNT", m_bumpAmount);
    if (const XMLAttribute* parallax = meshData.getAttribute(L"PARALLAX_AMOUNT")) {
        const std::vector<std::wstring> pieces = splitList(parallax->getValue());
        // One number sets only the first amount and leaves the second as it was; pieces after the
        // second are ignored.
        for (size_t i = 0; i < pieces.size() && i < 2; ++i)
            readObjektFloat(meshData, XMLProperty(pieces[i]), L"PARALLAX_AMOUNT", m_parallaxAmount[i]);
    }
    if (const XMLAttribute* samples = meshData.getAttribute(L"PARALLAX_SAMPLES")) {
        const std::vector<std::wstring> pieces = splitList(samples->getValue());
        if (!pieces.empty())
            m_parallaxMinSamples = XMLProperty(pieces[0]).getInt();
        if (pieces.size() > 1)
            m_parallaxMaxSamples = XMLProperty(pieces[1]).getInt();
        // Each sample is a texture read per pixel: the counts stay within what a shader can loop.
        for (int* count : {&m_parallaxMinSamples, &m_parallaxMaxSamples}) {
            // A count within the range passes without a log line. A count of 0 becomes 1 and is
            // logged as "0 samples held to 1".
            if (*count >= 1 && *count <= MAX_PARALLAX_SAMPLES)
                continue;
            const int held = std::clamp(*count, 1, MAX_PARALLAX_SAMPLES);
            logObjektData(meshData, L"PARALLAX_SAMPLES: " + std::to_wstring(*count) + L" samples held to " +
                                      std::to_wstring(held));
            *count = held;
        }
    }
    readInt(meshData, L"PARALLAX_LOD", m_parallaxLod);
    readObjektFloat(meshData, L"SPECULAR_AMOUNT", m_specularAmount);
    readObjektFloat(meshData, L"SPECULAR_POWER", m_specularPower);
    // The loaded value is kept apart from the one in use, so that `switchLightsOff` can zero the
    // latter and `switchLightsOn` can bring it back.
    if (readObjektFloat(meshData, L"EMISSIVE_AMOUNT", m_loadedEmissive))
        m_emissive = m_loadedEmissive;
    readBool(meshData, L"SWITCH_EMISSIVE_OFF", m_switchEmissiveOff);
    readBool(meshData, L"OVERRIDE_DIFFUSE", m_overrideDiffuse);
    float shadowReceive = 0.0f;
    // The file says how much shadow the object takes, the member holds the complement: 0.25 in the
    // file is stored as 0.75.
    if (readObjektFloat(meshData, L"SHADOW_RECEIVE", shadowReceive))
        m_shadow = 1.0f - shadowReceive;
    if (const XMLNode* damage = meshData.getChild(L"DAMAGE_PARAMS")) {
        readObjektFloat(*damage, L"IMPULSE_THRESHOLD", m_damage[0]);
        readObjektFloat(*damage, L"PENETRATION_DEPTH", m_damage[1]);
        readObjektFloat(*damage, L"MAX_DEFORM_DIST", m_damage[2]);
    }
    readBool(meshData, L"TAKE_EMISSIVE_PARAMS", m_takeEmissiveParams);
    readBool(meshData, L"TAKE_SPECULAR_PARAMS", m_takeSpecularParams);
}

void MeshObjekt::readMeshTextures(const XMLNode& textures)
{
    // The presence of the attribute sets the flag, even when the lookup gives null. A null texture
    // with its flag set means that no subset has such a texture, not that the materials' textures
    // are used instead.
    if (const XMLAttribute* reflection = textures.getAttribute(L"TEX_REFLECTION")) {
        m_reflectionTexture = findObjektTexture2D(textures, *reflection);
        m_ownReflection = true;
    }
    if (const XMLAttribute* bump = textures.getAttribute(L"TEX_BUMP")) {
        m_bumpTexture = findObjektTexture2D(textures, *bump);
        m_ownBump = true;
    }
    if (const XMLAttribute* diffuse = textures.getAttribute(L"TEX_DIFFUSE")) {
        m_diffuseTexture = findObjektTexture2D(textures, *diffuse);
        m_overrideDiffuse = true;
    }
}

// [SECTION] Bounds and picking

void MeshObjekt::calcBoundingBox()
{
    if (m_mesh)
        calcBoundingBoxFrom(m_mesh->localBox);
}

void MeshObjekt::calcBoundingSphere()
{
    if (m_mesh)
        calcBoundingSphereFrom(m_mesh->localSphere);
}

bool MeshObjekt::intersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const float*, float* distance)
{
    // The ray is brought into mesh space, so the pick mesh serves every object that shares it,
    // however each is placed.
    const PickMesh* pick = m_mesh ? m_mesh->getPickMesh() : nullptr;
    if (!pick)
        return false;
    D3DXMATRIX inverse;
    // A world matrix that flattens an axis to zero has no inverse; such an object counts as not
    // hit.
    if (!D3DXMatrixInverse(&inverse, nullptr, &getWorldMatrix()))
        return false;
    D3DXVECTOR3 meshOrigin, meshDirection;
    D3DXVec3TransformCoord(&meshOrigin, &origin, &inverse);
    // The direction is not normalised again. With a world scale of 2 a unit direction arrives with
    // length 0.5, so a hit counted in multiples of the direction is the same number in both
    // spaces.
    D3DXVec3TransformNormal(&meshDirection, &direction, &inverse);
    PickHit hit;
    if (!pick->intersect(meshOrigin, meshDirection, &hit))
        return false;
    // `distance` is written only on a hit; on a miss the caller's value stays.
    if (distance)
        *distance = hit.distance;
    return true;
}

// [SECTION] Lights

void MeshObjekt::switchLightsOn()
{
    BaseObjekt::switchLightsOn();
    if (m_switchEmissiveOff)
        m_emissive = m_loadedEmissive;
}

void MeshObjekt::switchLightsOff()
{
    BaseObjekt::switchLightsOff();
    if (m_switchEmissiveOff)
        m_emissive = 0.0f;
}

// [SECTION] Drawing

void MeshObjekt::setBumpConstants(Effect& effect, BaseTexture* bump)
{
    setTextureNamed(effect, L"g_BumpTextur", bump);
    setFloatNamed(effect, L"g_Bump", m_bumpAmount);
    // The size is in bytes: 8 for two floats here, 12 for a position and 16 for a colour in the
    // calls further down.
    setRawNamed(effect, L"g_Parallax", m_parallaxAmount, 8);
    setIntNamed(effect, L"g_nMinSamples", m_parallaxMinSamples);
    setIntNamed(effect, L"g_nMaxSamples", m_parallaxMaxSamples);
    setIntNamed(effect, L"g_nLODThreshold", m_parallaxLod);
}

void MeshObjekt::render(Camera* camera)
{
    Effect* effect = getEffect();
    if (!m_mesh || !effect || !camera)
        return;
    D3DInterface* d3d = D3DInterface::getInstance();
    D3DDevice* device = d3d ? d3d->getDevice() : nullptr;
    // The buffers must be prepared before they are bound near the end of this method, so a failure
    // leaves here before any constant is touched.
    if (!device || !m_mesh->prepareBuffers(*device))
        return;

    // Without instances gathered (the object is no master this frame) it draws itself.
    const bool instanced = instancingEnabled && !getInstanceList().empty();
    const int type = getTechniqueType();
    // `full` techniques take specular, emissive, shadow and reflection values. T_SSOA takes only
    // the bump values on top of the common ones, and the remaining types take neither.
    const bool full = type == T_DIFFUSE || type == T_SHADOW || type == T_DEFERRED_3RT;
    const bool bump = full || type == T_SSOA;
    const float alpha = getAlpha();

    effect->setMatrix(effect->getParameter(L"g_ViewInv"), camera->getInverseViewMatrix());
    effect->setMatrix(effect->getParameter(L"g_View"), camera->getViewMatrix());
    if (full) {
        setFloatNamed(*effect, L"g_SpecExpon", m_specularPower);
        setFloatNamed(*effect, L"g_Ks", m_specularAmount);
        setFloatNamed(*effect, L"g_Shadow", m_shadow);
        setFloatNamed(*effect, L"g_Emissive", m_emissive);
    }
    setRawNamed(*effect, L"g_MaskColor", static_cast<const float*>(getMaskColor()), 16);
    const float* fade = getFadeDistances();
    // With the far distance off, the last two values are the largest float, which no distance in
    // the scene reaches.
    const D3DXVECTOR4 farDist = isFarDistEnabled() ? D3DXVECTOR4(fade[0], fade[1], fade[2], fade[3])
                                                   : D3DXVECTOR4(0.0f, 0.0f, FLT_MAX, FLT_MAX);
    effect->setVector(effect->getParameter(L"g_fardist"), farDist);
    if (!instanced) {
        setRawNamed(*effect, L"g_CameraPosWorld", &getLastCameraPosition().x, 12);
    } else if (const auto* first = dynamic_cast<const MeshObjekt*>(getInstanceList().front())) {
        // One camera position serves the whole batch, taken from the first instance.
        setRawNamed(*effect, L"g_CameraPosWorld", &first->getLastCameraPosition().x, 12);
    }

    // An overriding diffuse texture is the same for each subset, so it is set once here and
    // `drawSubsets` leaves these constants alone. The object's alpha travels in the fourth
    // component of the colour.
    if (m_overrideDiffuse) {
        setBoolNamed(*effect, L"g_useDiffTextur", m_diffuseTexture != nullptr);
        setTextureNamed(*effect, L"g_Textur", m_diffuseTexture);
        effect->setVector(effect->getParameter(L"g_materialcolor"), D3DXVECTOR4(0.0f, 0.0f, 0.0f, alpha));
    }
    if (bump && m_ownBump) {
        if (m_bumpTexture) {
            setBumpConstants(*effect, m_bumpTexture);
        } else {
            // The object asks for its own bump but has no texture: strength and parallax go to
            // zero, so that values left on the effect by an earlier draw do not show.
            const float noParallax[2] = {0.0f, 0.0f};
            setFloatNamed(*effect, L"g_Bump", 0.0f);
            setRawNamed(*effect, L"g_Parallax", noParallax, 8);
        }
    }
    bool hasCube = false;
    if (full) {
        const bool standard = getUseStandardEnvironment();
        TextureCube* cube = standard ? getSceneEnvironmentTexture() : getSkyTexture();
        // An object without a cube unbinds the one an object before it left on the effect,
        // so that it reflects nothing.
        GLTexture* texture = (standard || cube) ? deviceTexture(cube) : nullptr;
        effect->setTexture(effect->getParameter(L"g_CubeMap"), texture);
        hasCube = texture != nullptr;
        if (m_ownReflection) {
            setTextureNamed(*effect, L"g_RefTextur", m_reflectionTexture);
            setBoolNamed(*effect, L"g_useRefTextur", m_reflectionTexture != nullptr);
            // The reflection amount applies only with a cube map bound; without one the factor is
            // 1.
            setFloatNamed(*effect, L"g_Kr", hasCube ? m_reflectionAmount : 1.0f);
        }
    }
    // Instances get their transforms one by one in `drawSubsets`, just before each draw.
    if (!instanced)
        setTransformConstants(camera, nullptr);

    // One pair of buffers holds all subsets; each draw picks its part through its attribute range,
    // so binding once is enough.
    device->SetStreamSource(0, m_mesh->getVertexBuffer(), 0, m_mesh->vertexStride);
    device->SetIndices(m_mesh->getIndexBuffer());
    drawSubsets(*effect, *camera, instanced, full, bump, hasCube);
}

bool MeshObjekt::usesInstancing() const
{
    return instancingEnabled;
}

void MeshObjekt::drawRange(Effect& effect, const D3DXATTRIBUTERANGE& range)
{
    // Constants have changed since the previous draw; without the commit this one could still use
    // the values of the subset or instance before it.
    effect.commitChanges();
    // `FaceStart` counts triangles while the draw call wants an index position: a range starting
    // at face 10 starts at index 30.
    D3DInterface::getInstance()->getDevice()->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, range.VertexStart,
                                                                   range.VertexCount, range.FaceStart * 3,
                                                                   range.FaceCount);
}

void MeshObjekt::drawSubsets(Effect& effect, Camera& camera, bool instanced, bool full, bool bump, bool hasCube)
{
    D3DDevice* device = D3DInterface::getInstance()->getDevice();
    const StaticMesh& mesh = *m_mesh;
    const float alpha = getAlpha();
    const size_t materialCount = mesh.materials.size();
    for (UINT s = 0; s < mesh.subsetCount && s < mesh.subsetMaterials.size(); ++s) {
        const int m = mesh.subsetMaterials[s];
        if (m < 0 || size_t(m) >= materialCount)
            continue;
        // The material number m picks colours and textures, the attribute number a picks the range
        // to draw. With a remap of {0, 3, 1}, material 2 draws range 1 but keeps the textures of
        // material 2. An empty remap means both numbers are equal; one too short for m gives -1
        // and the subset is skipped.
        const int a = mesh.attributeRemap.empty() ? m
                      : size_t(m) < mesh.attributeRemap.size() ? mesh.attributeRemap[m]
                                                                : -1;
        if (a < 0 || size_t(a) >= mesh.attributeTable.size())
            continue;
        const D3DMATERIAL9& material = mesh.materials[m];
        // The texture lists may be shorter than the material list; a material past their end has
        // no such texture.
        BaseTexture* diffuse = size_t(m) < mesh.diffuseTextures.size() ? mesh.diffuseTextures[m] : nullptr;
        BaseTexture* bumpTexture = size_t(m) < mesh.bumpTextures.size() ? mesh.bumpTextures[m] : nullptr;
        BaseTexture* reflection = size_t(m) < mesh.reflectionTextures.size() ? mesh.reflectionTextures[m] : nullptr;

        if (full) {
            // The specular flag wins when both are set. With neither, the values `render` set for
            // the whole object stay. The material scales the object's values: a power of 51 gives
            // 51 / 255 = 0.2, which with an object power of 50 makes an exponent of 10.
            if (m_takeSpecularParams) {
                setFloatNamed(effect, L"g_SpecExpon", material.Power / 255.0f * m_specularPower);
                setFloatNamed(effect, L"g_Ks", material.Specular.r * 0.39215687f * m_specularAmount);
                setFloatNamed(effect, L"g_Emissive", material.Emissive.g * m_emissive);
            } else if (m_takeEmissiveParams) {
                // Here the material's emissive colour is no light but a carrier of factors: green
                // scales the specular power, blue the specular amount, and red becomes the
                // reflection factor further down.
                setFloatNamed(effect, L"g_SpecExpon", material.Emissive.g * m_specularPower);
                setFloatNamed(effect, L"g_Ks", material.Emissive.b * m_specularAmount);
                setFloatNamed(effect, L"g_Emissive", m_emissive);
            }
        }
        if (!m_overrideDiffuse) {
            setBoolNamed(effect, L"g_useDiffTextur", diffuse != nullptr);
            setTextureNamed(effect, L"g_Textur", diffuse);
            if (diffuse) {
                effect.setVector(effect.getParameter(L"g_materialcolor"), D3DXVECTOR4(0.0f, 0.0f, 0.0f, alpha));
            } else {
                // Without a texture the material's own colour shows, and its alpha multiplies the
                // object's: 0.5 and 0.8 give 0.4.
                const float colour[4] = {material.Diffuse.r, material.Diffuse.g, material.Diffuse.b,
                                         alpha * material.Diffuse.a};
                setRawNamed(effect, L"g_materialcolor", colour, 16);
            }
        }
        if (bump && !m_ownBump) {
            if (bumpTexture) {
                setBumpConstants(effect, bumpTexture);
            } else {
                // Constants stay on the effect from one subset to the next, so a material without
                // a bump map must clear what the previous one set.
                setTextureNamed(effect, L"g_BumpTextur", nullptr);
                setFloatNamed(effect, L"g_Bump", 0.0f);
            }
        }
        if (full && !m_ownReflection) {
            setBoolNamed(effect, L"g_useRefTextur", reflection != nullptr);
            setTextureNamed(effect, L"g_RefTextur", reflection);
            // A missing cube map comes first and gives 1; then the material's red emissive channel
            // if the object takes emissive parameters, else the object's own amount.
            const float kr = !hasCube ? 1.0f : m_takeEmissiveParams ? material.Emissive.r : m_reflectionAmount;
            setFloatNamed(effect, L"g_Kr", kr);
        }
        // This reference is shared across objects and remembers the declaration last set, which
        // saves a device call when it repeats. Code that sets another declaration on the device
        // must update it too, or the next mesh may be drawn with the wrong vertex layout.
        const void*& lastDeclaration = RenderPass::currentVertexDeclaration();
        if (mesh.getVertexDeclaration() != lastDeclaration) {
            device->SetVertexDeclaration(mesh.getVertexDeclaration());
            lastDeclaration = mesh.getVertexDeclaration();
        }
        const D3DXATTRIBUTERANGE& range = mesh.attributeTable[a];
        if (!instanced) {
            drawRange(effect, range);
            continue;
        }
        // Instances are the inner loop, so the material constants are set once per subset: 3
        // subsets and 10 instances make 30 draws but 3 material setups. Only the transform changes
        // between instances; shading values and alpha are those of the object that draws.
        for (BaseObjekt* instance : getInstanceList()) {
            D3DPERF_BeginEvent(kInstanceEventColour, instance->getName());
            setTransformConstants(&camera, &instance->getWorldMatrix());
            drawRange(effect, range);
            D3DPERF_EndEvent();
        }
    }
}

} // namespace Lanthorn
