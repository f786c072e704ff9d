/*
 * Reads a sky layer's settings from XML, turns its clouds over time and passes the settings to the
 * effect before the mesh object draws. `selectTechnique` records whether the pass draws colours,
 * and `getEffect` hides the effect in other passes, which makes `render` skip the sky constants
 * there. `update` advances the cloud angle that the next `render` sends. `assignCloudTargets`
 * connects loaded cloud layers to the sun light system's records, which then act on them through
 * the cloud setters.
 */
#include "engine/world/SunObjekt.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/PerfTimer.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/TextureCube.h"
#include "engine/graphics/TextureManager.h"
#include "engine/render3d/RenderPass.h"
#include "engine/world/ObjektConstants.h"

#include <cmath>
#include <string>
#include <vector>

// [SECTION] Reading values
// [SECTION] Construction
// [SECTION] Cloud settings
// [SECTION] Drawing
// [SECTION] Cloud targets

namespace Lanthorn {

namespace {

// [SECTION] Reading values

// The text split at blanks, empty pieces dropped.
std::vector<std::wstring> splitBlanks(const std::wstring& text)
{
    std::vector<std::wstring> pieces;
    std::wstring piece;
    // The added blank ends the last piece, which would otherwise never be stored. Runs of blanks
    // add nothing because `piece` is empty by then: "1.5  0.2" gives "1.5" and "0.2".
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

// A colour of hexadecimal text AARRGGBB as (r, g, b, a), each byte / 255.
D3DXVECTOR4 colourFromArgb(unsigned argb)
{
    // About 1 / 255, so a byte of 255 becomes 1. For example 80FF0000 gives r = 1, g = b = 0 and a
    // = 128 / 255, about 0.5.
    const float perByte = 0.003921569f;
    return D3DXVECTOR4(perByte * float((argb >> 16) & 0xFF), perByte * float((argb >> 8) & 0xFF),
                       perByte * float(argb & 0xFF), perByte * float((argb >> 24) & 0xFF));
}

} // namespace

// [SECTION] Construction

SunObjekt::SunObjekt(const XMLNode& element, ObjektManager* owner) : MeshObjekt(element, owner)
{
    // Without the block the members keep their initial values, so the object is a sun layer with
    // strength 100.
    if (const XMLNode* sunData = element.getChild(L"SUN_DATA"))
        readSunData(*sunData);
}

SunObjekt::SunObjekt(const SunObjekt& other)
    : MeshObjekt(other)
    , m_sunStrength(other.m_sunStrength)
    , m_layerType(other.m_layerType)
    , m_cloudTexture(other.m_cloudTexture)
    , m_cloudRotation(other.m_cloudRotation)
    , m_cloudSpeed(other.m_cloudSpeed)
    , m_cloudDensityOffset(other.m_cloudDensityOffset)
    , m_cloudColor(other.m_cloudColor)
    , m_colourPass(other.m_colourPass)
{
    // Both objects now point to the same texture and both destructors release it, so the copy
    // needs a reference of its own.
    if (m_cloudTexture)
        m_cloudTexture->addRef();
}

SunObjekt::~SunObjekt()
{
    if (m_cloudTexture)
        m_cloudTexture->release();
    m_cloudTexture = nullptr;
}

BaseObjekt* SunObjekt::clone() const
{
    return new SunObjekt(*this);
}

void SunObjekt::readSunData(const XMLNode& sunData)
{
    readObjektFloat(sunData, L"SUN_STRENGTH", m_sunStrength);
    // An absent "IS_SUN" leaves the layer type as it was, which is the sun during construction.
    if (const XMLAttribute* isSun = sunData.getAttribute(L"IS_SUN"))
        m_layerType = isSun->getBool() ? LAYER_SUN : LAYER_BACKGROUND;
    // Checked after "IS_SUN" so that clouds win when both are given: "IS_SUN" 1 with "IS_CLOUD" 0
    // still makes a cloud layer.
    if (sunData.getAttribute(L"IS_CLOUD"))
        m_layerType = LAYER_CLOUDS; // its presence decides, not its value
    readObjektFloat(sunData, L"CLOUD_SPEED", m_cloudSpeed);
    if (const XMLAttribute* clouds = sunData.getAttribute(L"CLOUD_TEXTURE")) {
        // Without a device interface or texture manager the lookup yields null and ends in the
        // same log line as an unknown name.
        D3DInterface* d3d = D3DInterface::getInstance();
        TextureManager* textures = d3d ? d3d->getTextureManager() : nullptr;
        m_cloudTexture = textures ? textures->getTextureCube(clouds->getValue()) : nullptr;
        if (m_cloudTexture)
            m_cloudTexture->addRef();
        else
            logObjektData(sunData, L"CLOUD_TEXTURE: no cube texture named \"" + clouds->getValue() +
                                       L"\"; the clouds draw in their colour alone");
    }
    if (const XMLAttribute* colour = sunData.getAttribute(L"CLOUD_COLOR"))
        m_cloudColor = colourFromArgb(colour->getUnsignedBase(16));
    if (const XMLAttribute* density = sunData.getAttribute(L"CLOUD_DENSITY_OFFSET")) {
        const std::vector<std::wstring> pieces = splitBlanks(density->getValue());
        // Pieces fill x, then y, and further ones are ignored. A single piece "2.0" sets x to 2
        // and leaves y at its initial 0.
        float* fields[2] = {&m_cloudDensityOffset.x, &m_cloudDensityOffset.y};
        for (size_t i = 0; i < pieces.size() && i < 2; ++i)
            readObjektFloat(sunData, XMLProperty(pieces[i]), L"CLOUD_DENSITY_OFFSET", *fields[i]);
    }
}

// [SECTION] Cloud settings

void SunObjekt::setCloudColor(const D3DXVECTOR4& colour)
{
    m_cloudColor = colour;
}

void SunObjekt::setCloudDensityOffset(const D3DXVECTOR2& density)
{
    m_cloudDensityOffset = density;
}

void SunObjekt::setCloudSpeed(const float& speed)
{
    m_cloudSpeed = speed;
}

// [SECTION] Drawing

void SunObjekt::update(Camera* camera)
{
    MeshObjekt::update(camera);
    LanthornEngine* engine = LanthornEngine::getInstance();
    // Without an engine the step is 0 seconds, which leaves the angle where it is.
    advanceClouds(engine ? engine->getPerfTimer()->getGameDelta() : 0.0);
}

void SunObjekt::advanceClouds(double seconds)
{
    // The angle adds up from frame to frame: at speed 0.1, half a second adds 0.05. A later speed
    // change affects only the turning still to come, so the clouds do not jump.
    const float turned = m_cloudRotation + float(seconds * m_cloudSpeed);
    // A speed from a sun definition is finite, but a turn that overflowed would stop the
    // clouds for good: keep the last good angle.
    if (std::isfinite(turned))
        m_cloudRotation = turned;
}

void SunObjekt::render(Camera* camera)
{
    // This calls the override below, so outside colour passes the whole block is skipped,
    // including the change of the object's own sky.
    if (Effect* effect = getEffect()) {
        setFloatNamed(*effect, L"g_SunStrength", m_sunStrength);
        setIntNamed(*effect, L"g_Type", m_layerType);
        setFloatNamed(*effect, L"g_cloudrotation", m_cloudRotation);
        // Must come before the base draws, because the mesh object takes its sky cube from the
        // object's own sky.
        setOwnSky(getSceneSkyTexture(), false);
        // Which cubes are bound: a cube that is not reads black.
        setBoolNamed(*effect, L"g_useSky", getSceneSkyTexture() != nullptr);
        // The sun's disc needs nothing beyond the constants set above, so it has no branch here.
        if (m_layerType == LAYER_CLOUDS) {
            setTextureNamed(*effect, L"g_Clouds", m_cloudTexture);
            setBoolNamed(*effect, L"g_useClouds", m_cloudTexture != nullptr);
            // The sizes are in bytes: 8 covers the two floats from x on, and 16 on the next line
            // covers the four of the colour. They must change along with the member types.
            setRawNamed(*effect, L"g_clouddensityoffset", &m_cloudDensityOffset.x, 8);
            setRawNamed(*effect, L"g_CloudColor", &m_cloudColor.x, 16);
        } else if (m_layerType == LAYER_BACKGROUND) {
            setTextureNamed(*effect, L"g_Background", getSceneBackgroundTexture());
            setBoolNamed(*effect, L"g_useBackground", getSceneBackgroundTexture() != nullptr);
        }
    }
    // Runs in every pass, with or without an effect; what is drawn then is left to the base.
    MeshObjekt::render(camera);
}

void SunObjekt::selectTechnique(int techniqueType, int quality)
{
    // Set before the base call, so that any `getEffect` call made while the technique is being
    // selected already answers for the new pass.
    m_colourPass = techniqueType == T_DIFFUSE || techniqueType == T_SHADOW;
    MeshObjekt::selectTechnique(techniqueType, quality);
}

Effect* SunObjekt::getEffect() const
{
    // Null here does not mean that the object has no effect, only that the current pass should not
    // use it; callers must check.
    return m_colourPass ? MeshObjekt::getEffect() : nullptr;
}

bool SunObjekt::isTransparent() const
{
    // Only the background asks the base, so a sun or cloud layer is transparent whatever its
    // materials say.
    return m_layerType != LAYER_BACKGROUND || MeshObjekt::isTransparent();
}

bool SunObjekt::intersectRay(const D3DXVECTOR3&, const D3DXVECTOR3&, const float*, float*)
{
    // `distance` is left unwritten, so callers may read it only after a true result.
    return false;
}

// [SECTION] Cloud targets

void assignCloudTargets(SunLightSystem& sun, const std::vector<BaseObjekt*>& loaded)
{
    std::vector<SunObjekt*> layers;
    for (BaseObjekt* object : loaded) {
        // The cast gives null for objects of other kinds, which are skipped without disturbing the
        // load order of the layers.
        auto* layer = dynamic_cast<SunObjekt*>(object);
        if (layer && layer->getLayerType() == SunObjekt::LAYER_CLOUDS)
            layers.push_back(layer);
    }
    // Returning early keeps the targets of an earlier load; the loop below would set them all to
    // null.
    if (layers.empty())
        return;
    const auto& records = sun.getClouds();
    // With three records and two layers, the third record gets null. With more layers than
    // records, the extra layers get no record and keep the settings they have.
    for (size_t i = 0; i < records.size(); ++i)
        records[i]->setTarget(i < layers.size() ? layers[i] : nullptr);
}

} // namespace Lanthorn
