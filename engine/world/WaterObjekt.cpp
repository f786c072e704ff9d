/*
 * Turns XML elements into animated water, ice and reflecting surfaces and draws them with the mesh
 * and effect they get from the base class. Construction reads the attributes, then derives two
 * clipping-style planes from the wave heights and the world matrix, and a transform signal
 * recomputes those planes later. Each update advances a clock that the drawing code hands to the
 * effect together with tilings, speeds and colours. The ice and reflection variants reuse the same
 * drawing routine: ice sets its extra parameters first, and the reflection variant changes only
 * which effect permutation is chosen. Drawing relies on a technique having been selected and on a
 * pass already being open.
 */
#include "engine/world/WaterObjekt.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/PerfTimer.h"
#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/EffectManager.h"
#include "engine/graphics/Texture.h"
#include "engine/render3d/Camera.h"
#include "engine/render3d/RenderPass.h"
#include "engine/world/ObjektConstants.h"
#include "engine/world/StaticMesh.h"

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

// [SECTION] Reading values
// [SECTION] WaterObjekt
// [SECTION] WaterObjekt: drawing
// [SECTION] IceObjekt
// [SECTION] ReflektionObjekt

namespace Lanthorn {

namespace {

// [SECTION] Reading values

// Reads up to `count` blank-separated floats of the attribute `key` into `values` in order; a
// value that is no finite number is logged and leaves its field.
void readWaterFloats(const XMLNode& node, const wchar_t* key, float* values, size_t count)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return;
    // Fewer pieces than `count` leave the remaining floats at their earlier values, and surplus
    // pieces are ignored; "0.5" for a two-value field changes only the first.
    const std::vector<std::wstring> pieces = splitWords(attribute->getValue(), L" \t");
    for (size_t i = 0; i < pieces.size() && i < count; ++i)
        readObjektFloat(node, XMLProperty(pieces[i]), key, values[i]);
}

// Whether the text is a hexadecimal number of at most eight digits ("0x" allowed before it).
bool isHexColourText(const std::wstring& text)
{
    std::wstring digits = text;
    while (!digits.empty() && (digits.back() == L' ' || digits.back() == L'\t'))
        digits.pop_back();
    size_t start = digits.find_first_not_of(L" \t");
    if (start == std::wstring::npos)
        return false;
    digits = digits.substr(start);
    // The prefix goes only when something follows it, so "0x1F" is checked as "1F", while a bare
    // "0x" keeps its x and fails the digit test below.
    if (digits.size() > 2 && digits[0] == L'0' && (digits[1] == L'x' || digits[1] == L'X'))
        digits = digits.substr(2);
    return !digits.empty() && digits.size() <= 8 && digits.find_first_not_of(L"0123456789abcdefABCDEF") == std::wstring::npos;
}

// Reads a hexadecimal AARRGGBB colour of the attribute `key` into r, g, b, a; text that is no
// such number is logged and leaves the colour.
void readWaterColour(const XMLNode& node, const wchar_t* key, D3DXVECTOR4& colour)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return;
    if (!isHexColourText(attribute->getValue())) {
        logObjektData(node, std::wstring(key) + L" \"" + attribute->getValue() + L"\" is no hexadecimal colour; ignored");
        return;
    }
    // At most eight digits passed the check, so the value fits 32 bits. "80FF0000" gives red 1,
    // green and blue 0 and alpha 128/255, about 0.5; a six-digit "FF0000" has no alpha digits and
    // so gets alpha 0.
    const unsigned argb = attribute->getUnsignedBase(16);
    const float perByte = 0.003921569f;
    colour = D3DXVECTOR4(perByte * float((argb >> 16) & 0xFF), perByte * float((argb >> 8) & 0xFF),
                         perByte * float(argb & 0xFF), perByte * float((argb >> 24) & 0xFF));
}

} // namespace

// [SECTION] WaterObjekt

WaterObjekt::WaterObjekt(const XMLNode& element, ObjektManager* owner) : MeshObjekt(element, owner)
{
    // The attributes are read before the first `updatePlanes`, because the planes depend on the
    // wave heights. Without this element the fields keep their initial values.
    if (const XMLNode* data = element.getChild(L"WATER_DATA"))
        readWaterData(*data);
    transformChanged.connect(&m_slots, [this](BaseObjekt&) { updatePlanes(); });
    updatePlanes();
}

WaterObjekt::WaterObjekt(const WaterObjekt& other)
    : MeshObjekt(other)
    , m_time(other.m_time)
    , m_fresnelFactor(other.m_fresnelFactor)
    , m_waterColor(other.m_waterColor)
    , m_fogColor(other.m_fogColor)
    , m_waterSpeed(other.m_waterSpeed)
    , m_waterTiling(other.m_waterTiling)
    , m_waveTiling(other.m_waveTiling)
    , m_waveHeight(other.m_waveHeight)
    , m_maxRefractDepth(other.m_maxRefractDepth)
{
    // The copy needs a connection of its own: the source's handler captured the source's `this`
    // and would update the wrong object. The planes are not copied but computed afresh from the
    // copied wave heights.
    transformChanged.connect(&m_slots, [this](BaseObjekt&) { updatePlanes(); });
    updatePlanes();
}

BaseObjekt* WaterObjekt::clone() const
{
    return new WaterObjekt(*this);
}

void WaterObjekt::readWaterData(const XMLNode& data)
{
    // Each colour is read as hexadecimal first and as floats second, so the float form wins
    // component by component. WATER_COLOR "FF0000FF" gives (0, 0, 1, 1); WATER_COLOR_FLOAT "0.2
    // 0.4" then turns it into (0.2, 0.4, 1, 1).
    readWaterColour(data, L"WATER_COLOR", m_waterColor);
    readObjektFloat(data, L"FRESNEL_FAKTOR", m_fresnelFactor);
    readWaterFloats(data, L"WATER_COLOR_FLOAT", &m_waterColor.x, 4);
    readWaterColour(data, L"FOG_COLOR", m_fogColor);
    readWaterFloats(data, L"FOG_COLOR_FLOAT", &m_fogColor.x, 4);
    readMaxRefractDepth(data);
    readWaterFloats(data, L"WATER_SPEED", &m_waterSpeed.x, 2);
    readWaterFloats(data, L"WATER_TILING", &m_waterTiling.x, 2);
    readWaterFloats(data, L"WAVE_TILING", &m_waveTiling.x, 2);
    readWaterFloats(data, L"WAVE_HEIGHT", &m_waveHeight.x, 2);
}

// Separate from `readWaterData` because the ice constructor reads the same attribute again from
// its own element, replacing the value found here.
void WaterObjekt::readMaxRefractDepth(const XMLNode& node)
{
    readObjektFloat(node, L"MAX_REFRACT_DEPTH", m_maxRefractDepth);
}

void WaterObjekt::updatePlanes()
{
    // The planes sit just above the higher of the two wave heights; heights 0.5 and 0.3 give a
    // lift of 0.51.
    const float lift = std::max(m_waveHeight.x, m_waveHeight.y) + 0.01f;
    const D3DXMATRIX& world = getWorldMatrix();
    const D3DXVECTOR3 local[3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}};
    D3DXVECTOR3 points[3];
    for (int i = 0; i < 3; ++i)
        D3DXVec3TransformCoord(&points[i], &local[i], &world);
    const D3DXVECTOR3 localUp(0.0f, 1.0f, 0.0f);
    D3DXVECTOR3 up;
    D3DXVec3TransformNormal(&up, &localUp, &world);
    // Normalising removes the object's scale from the direction, so the lift is a distance in
    // world units.
    D3DXVec3Normalize(&up, &up);
    for (D3DXVECTOR3& point : points)
        point += up * lift;
    // Both planes pass through the same three points, and the order of the points decides the
    // facing. For an identity world matrix and a lift of 0.51, origin, z, x gives (0, 1, 0,
    // -0.51), facing up; swapping the last two gives (0, -1, 0, 0.51), facing down.
    D3DXPlaneFromPoints(&m_reflectionPlane, &points[0], &points[1], &points[2]);
    D3DXPlaneFromPoints(&m_refractionPlane, &points[0], &points[2], &points[1]);
}

void WaterObjekt::update(Camera* camera)
{
    MeshObjekt::update(camera);
    LanthornEngine* engine = LanthornEngine::getInstance();
    // Without an engine instance the clock stands still instead of failing.
    m_time += engine ? engine->getPerfTimer()->getGameDelta() : 0.0;
}

void WaterObjekt::selectOwnPermutation(const wchar_t* name, int techniqueType)
{
    // The permutation is chosen before the bundle's effect is adopted, so the order of these two
    // steps matters. With no bundle the choice is skipped but the adoption still runs.
    if (EffectBundle* bundle = getEffectBundle())
        bundle->selectPermutation(name);
    adoptBundleEffect(techniqueType);
}

void WaterObjekt::selectTechnique(int techniqueType, int quality)
{
    // Only the diffuse technique has water permutations, one for low quality and one shared by
    // medium and high. Other technique types, and diffuse at another quality, go to the base
    // class's choice.
    if (techniqueType == T_DIFFUSE && quality == QUALITY_LOW)
        selectOwnPermutation(L"RenderWater", techniqueType);
    else if (techniqueType == T_DIFFUSE && (quality == QUALITY_MEDIUM || quality == QUALITY_HIGH))
        selectOwnPermutation(L"RenderWaterHIGH", techniqueType);
    else
        selectBaseTechnique(techniqueType, quality);
}

void WaterObjekt::selectBaseTechnique(int techniqueType, int quality)
{
    MeshObjekt::selectTechnique(techniqueType, quality);
    adoptBundleEffect(techniqueType);
}

// [SECTION] WaterObjekt: drawing

void WaterObjekt::render(Camera* camera)
{
    if (camera)
        renderWater(*camera);
}

void WaterObjekt::renderWater(Camera& camera)
{
    Effect* effect = getEffect();
    StaticMesh* mesh = getMesh();
    if (!mesh || !effect)
        return;
    D3DInterface* d3d = D3DInterface::getInstance();
    D3DDevice* device = d3d ? d3d->getDevice() : nullptr;
    // The buffers must be prepared before they are bound further down; if that fails, nothing is
    // drawn and no effect parameter is touched.
    if (!device || !mesh->prepareBuffers(*device))
        return;

    // `full` implies `bump`: normal and SSOA passes get the bump values but not the colours,
    // speeds and specular terms. Types in neither group still receive the transforms, wave values
    // and time.
    const int type = getTechniqueType();
    const bool full = type == T_DIFFUSE || type == T_SHADOW || type == T_DEFERRED_3RT;
    const bool bump = full || type == T_NORMAL || type == T_SSOA;

    // The object's own place, without the pre-transform.
    D3DXMATRIX world;
    const D3DXVECTOR3& scale = getScale();
    const D3DXQUATERNION& rotation = getRotation();
    const D3DXVECTOR3& position = getPosition();
    D3DXMatrixTransformation(&world, nullptr, nullptr, &scale, nullptr, &rotation, &position);
    const D3DXMATRIX worldView = world * camera.getViewMatrix();
    effect->setMatrix(effect->getParameter(L"g_World"), world);
    effect->setMatrix(effect->getParameter(L"g_WorldView"), worldView);
    effect->setMatrix(effect->getParameter(L"g_ViewInv"), camera.getInverseViewMatrix());
    setRawNamed(*effect, L"g_MaskColor", static_cast<const float*>(getMaskColor()), 16);
    const float* fade = getFadeDistances();
    // With fading off, the last two distances become FLT_MAX, beyond the reach of ordinary scene
    // distances.
    const D3DXVECTOR4 farDist = isFarDistEnabled() ? D3DXVECTOR4(fade[0], fade[1], fade[2], fade[3])
                                                   : D3DXVECTOR4(0.0f, 0.0f, FLT_MAX, FLT_MAX);
    effect->setVector(effect->getParameter(L"g_fardist"), farDist);
    effect->setMatrix(effect->getParameter(L"g_WorldViewProjection"), worldView * camera.getProjectionMatrix());

    if (bump) {
        if (Texture2D* bumpTexture = getBumpTexture()) {
            setTextureNamed(*effect, L"g_BumpTextur", bumpTexture);
            setFloatNamed(*effect, L"g_Bump", getBumpAmount());
        } else {
            // The zero is written explicitly, since skipping it would leave an amount set earlier
            // in force.
            setFloatNamed(*effect, L"g_Bump", 0.0f);
        }
    }
    // The last argument is a size in bytes: 8 covers two floats, so the x and y of each vector
    // must lie next to each other.
    setRawNamed(*effect, L"g_tiling_wave", &m_waveTiling.x, 8);
    setRawNamed(*effect, L"g_height_wave", &m_waveHeight.x, 8);
    if (full) {
        setRawNamed(*effect, L"g_geschwindigkeit", &m_waterSpeed.x, 8);
        setRawNamed(*effect, L"g_tiling", &m_waterTiling.x, 8);
        setFloatNamed(*effect, L"g_SpecExpon", getSpecularPower());
        setFloatNamed(*effect, L"g_Ks", getSpecularAmount());
        setFloatNamed(*effect, L"g_FresnelFaktor", m_fresnelFactor);
        setFloatNamed(*effect, L"g_Emissive", 0.0f);
        effect->setVector(effect->getParameter(L"g_WaterColor"), m_waterColor);
        effect->setVector(effect->getParameter(L"g_WaterFogColor"), m_fogColor);
    }
    setFloatNamed(*effect, L"g_time", float(m_time));

    device->SetStreamSource(0, mesh->getVertexBuffer(), 0, mesh->vertexStride);
    device->SetIndices(mesh->getIndexBuffer());
    // Every range of the table in its order, once: no materials, no instances.
    const void*& lastDeclaration = RenderPass::currentVertexDeclaration();
    for (UINT s = 0; s < mesh->subsetCount && s < mesh->attributeTable.size(); ++s) {
        // `lastDeclaration` refers to a record kept outside this object, so a declaration already
        // bound by an earlier draw is not set again. It must be updated along with the device, or
        // later draws would skip a change they need.
        if (mesh->getVertexDeclaration() != lastDeclaration) {
            device->SetVertexDeclaration(mesh->getVertexDeclaration());
            lastDeclaration = mesh->getVertexDeclaration();
        }
        // Parameters set inside an open pass reach the device only on a commit, so this has to
        // come before the draw call.
        effect->commitChanges();
        const D3DXATTRIBUTERANGE& range = mesh->attributeTable[s];
        // The table counts triangles while the device wants a first index, hence the factor 3:
        // FaceStart 10 begins at index 30.
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, range.VertexStart, range.VertexCount,
                                     range.FaceStart * 3, range.FaceCount);
    }
}

// [SECTION] IceObjekt

IceObjekt::IceObjekt(const XMLNode& element, ObjektManager* owner) : WaterObjekt(element, owner)
{
    const XMLNode* data = element.getChild(L"ICE_DATA");
    if (!data)
        return;
    // The base constructor has already read WATER_DATA, so a depth given here overrides the one
    // from there; without the attribute the earlier value stays.
    readMaxRefractDepth(*data);
    readWaterFloats(*data, L"LERPS", &m_lerps.x, 3);
    if (const XMLAttribute* surface = data->getAttribute(L"SURFACE_TEXTURE"))
        m_surfaceTexture = findObjektTexture2D(*data, *surface);
}

BaseObjekt* IceObjekt::clone() const
{
    // Overridden so that copying through a base pointer yields a whole ice object, with its lerps
    // and surface texture, rather than a plain water one.
    return new IceObjekt(*this);
}

void IceObjekt::render(Camera* camera)
{
    Effect* effect = getEffect();
    // The effect is used before `renderWater` makes its own checks, so they are needed here as
    // well.
    if (!camera || !getMesh() || !effect)
        return;
    setTextureNamed(*effect, L"g_Textur", m_surfaceTexture);
    // A shader cannot tell an unbound texture from a black one: it is told.
    setBoolNamed(*effect, L"g_useDiffTextur", m_surfaceTexture != nullptr);
    setRawNamed(*effect, L"g_colorlerp", &m_lerps.x, 12);
    // Comes last because it commits the parameters and draws; values set afterwards would miss
    // this object's draw calls.
    renderWater(*camera);
}

// [SECTION] ReflektionObjekt

ReflektionObjekt::ReflektionObjekt(const XMLNode& element, ObjektManager* owner) : WaterObjekt(element, owner)
{
    m_time = 0.0;
}

BaseObjekt* ReflektionObjekt::clone() const
{
    return new ReflektionObjekt(*this);
}

void ReflektionObjekt::selectTechnique(int techniqueType, int quality)
{
    // One permutation serves the whole range from low to high quality; anything outside it takes
    // the base choice, bypassing the water permutations.
    if (techniqueType == T_DIFFUSE && quality >= QUALITY_LOW && quality <= QUALITY_HIGH)
        selectOwnPermutation(L"RenderReflection", techniqueType);
    else
        selectBaseTechnique(techniqueType, quality);
}

} // namespace Lanthorn
