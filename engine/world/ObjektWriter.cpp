// Writing world objects back into object files: the base's part of every "OBJEKT" element, the
// light attach points and render-pass nodes inside it, the mesh object's "MESH_DATA", and the
// transform record of the save commands.
//
// Every element written here reads back through the object-file loader as the object it was
// written from (a kind other than the mesh object reads back as a mesh object). Floats are
// written with as many digits as reading them back to the same float needs, so a save and a
// load of it loses nothing.
//
// [SECTION] Values
// [SECTION] BaseObjekt
// [SECTION] Light attach points
// [SECTION] Render-pass nodes
// [SECTION] MeshObjekt
// [SECTION] Transform record

#include "engine/world/BaseObjekt.h"

#include "engine/core/Numbers.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/EffectManager.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureCube.h"
#include "engine/world/MeshObjekt.h"
#include "engine/world/ObjektManager.h"
#include "engine/world/StaticMesh.h"

namespace Lanthorn {

// [SECTION] Values

namespace {

void addText(XMLNode& node, const wchar_t* key, const std::wstring& value)
{
    node.addAttribute(new XMLAttribute(key, value));
}

void addFloat(XMLNode& node, const wchar_t* key, float value)
{
    addText(node, key, formatFloatRoundTrip(value));
}

void addInt(XMLNode& node, const wchar_t* key, int value)
{
    node.addAttribute(new XMLAttribute(key, value));
}

void addBool(XMLNode& node, const wchar_t* key, bool value)
{
    node.addAttribute(new XMLAttribute(key, value));
}

// Appends a child of that name with the float attributes X, Y and Z.
void addVectorChild(XMLNode& node, const wchar_t* name, const D3DXVECTOR3& v)
{
    auto* child = new XMLNode(name);
    addFloat(*child, L"X", v.x);
    addFloat(*child, L"Y", v.y);
    addFloat(*child, L"Z", v.z);
    node.addChild(child);
}

// Appends a "ROTATION_QUAT" child with X, Y, Z and W.
void addQuaternionChild(XMLNode& node, const D3DXQUATERNION& q)
{
    auto* child = new XMLNode(L"ROTATION_QUAT");
    addFloat(*child, L"X", q.x);
    addFloat(*child, L"Y", q.y);
    addFloat(*child, L"Z", q.z);
    addFloat(*child, L"W", q.w);
    node.addChild(child);
}

// A colour component as a byte: 255 from 1 on, 0 up to 0, else rounded.
unsigned colourByte(float component)
{
    if (component >= 1.0f)
        return 255;
    if (!(component > 0.0f))
        return 0;
    return unsigned(component * 255.0f + 0.5f);
}

void saveRenderPassNode(XMLNode& parent, const BaseObjekt::RenderPassNode& node);

// Whether the list is just the point an object starts with: one point "DEFAULT" that does not
// move, turn or scale.
bool hasOnlyTheDefaultCameraPoint(const std::vector<AttachPoint*>& points)
{
    if (points.size() != 1)
        return false;
    const AttachPoint& point = *points[0];
    return point.getName() == L"DEFAULT" && point.getPosition() == D3DXVECTOR3(0.0f, 0.0f, 0.0f) &&
           point.getScale() == D3DXVECTOR3(1.0f, 1.0f, 1.0f) &&
           point.getRotation() == D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
}

// The texture's name, empty without one.
std::wstring nameOf(const NamedObject* object)
{
    return object ? object->getName() : std::wstring();
}

} // namespace

// [SECTION] BaseObjekt

void BaseObjekt::save(XMLNode& element)
{
    NamedObject::save(element);
    addText(element, L"TYPE", L"");

    auto* baseData = new XMLNode(L"BASE_DATA");
    element.addChild(baseData);
    std::wstring farDist = m_farDistEnabled ? L"1" : L"0";
    for (float distance : m_fadeDistances)
        farDist += L" " + formatFloatRoundTrip(distance);
    addText(*baseData, L"FAR_DIST", farDist);
    addBool(*baseData, L"TRANSPARENT", m_transparent);
    addFloat(*baseData, L"ALPHA", m_alpha);
    const unsigned argb = (colourByte(m_maskColor.a) << 24) + (colourByte(m_maskColor.r) << 16) +
                          (colourByte(m_maskColor.g) << 8) + colourByte(m_maskColor.b);
    auto* mask = new XMLAttribute(L"MASK_COLOR");
    mask->setHex(argb);
    baseData->addAttribute(mask);
    addInt(*baseData, L"BILLBOARD", m_billboardMode);
    addInt(*baseData, L"MOVE_WITH_CAMERA", m_moveWithCameraMode);
    if (m_effectBundle)
        addText(*baseData, L"EFFECT", m_effectBundle->getName());
    addInt(*baseData, L"PRIORITY", m_priority);
    addBool(*baseData, L"INSERT_IN_SCENEGRAPH", m_insertInSceneGraph);
    addVectorChild(*baseData, L"POSITION", m_basePosition);
    addVectorChild(*baseData, L"SCALE", m_scale);
    addQuaternionChild(*baseData, m_rotation);

    auto* passes = new XMLNode(L"RENDERPASSES");
    addBool(*passes, L"DEFAULT", m_renderPassDefault);
    for (const RenderPassNode& node : m_renderPassNodes)
        saveRenderPassNode(*passes, node);
    baseData->addChild(passes);

    auto* lights = new XMLNode(L"LIGHT_PARAMS");
    addBool(*lights, L"LIGHTS_ON", m_lightsOn);
    addBool(*lights, L"AUTO_SWITCH_LIGHTS", m_lightsManaged);
    lights->addAttribute(new XMLAttribute(L"LIGHT_TYPE", m_lightType)); // decimal, as it is read
    for (LightAttachPoint* point : m_lightAttachPoints) {
        auto* attach = new XMLNode(L"LIGHT_ATTACH");
        point->save(*attach);
        lights->addChild(attach);
    }
    baseData->addChild(lights);

    // The one point every object starts with is left out; any other list is written whole, so a
    // point named "DEFAULT" that the data placed keeps its place.
    if (!hasOnlyTheDefaultCameraPoint(m_cameraAttachPoints))
        for (AttachPoint* point : m_cameraAttachPoints) {
            auto* attach = new XMLNode(L"CAMERA_ATTACH");
            point->save(*attach);
            baseData->addChild(attach);
        }

    auto* textures = new XMLNode(L"TEXTURES");
    if (m_skyTexture)
        addText(*textures, L"TEX_SKY", m_skyTexture->getName());
    else
        addBool(*textures, L"USE_STANDARD_ENV", m_useStandardEnvironment);
    element.addChild(textures);
}

// [SECTION] Light attach points

void BaseObjekt::LightAttachPoint::save(XMLNode& element)
{
    AttachPoint::save(element);
    addText(element, L"LIGHT_NAME", m_lightName);
    addText(element, L"LIGHT_ON", formatFloatRoundTrip(m_baseOnTime) + L" " + formatFloatRoundTrip(m_onSpread));
    addText(element, L"LIGHT_OFF", formatFloatRoundTrip(m_baseOffTime) + L" " + formatFloatRoundTrip(m_offSpread));
}

// [SECTION] Render-pass nodes

namespace {

// Whether the text reads back as the name of an element: letters, digits, "_", "-" and ".".
bool isPlainElementName(const std::wstring& name)
{
    if (name.empty())
        return false;
    for (wchar_t c : name) {
        const bool plain = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
                           c == L'_' || c == L'-' || c == L'.';
        if (!plain)
            return false;
    }
    return true;
}

// Appends the node as a child of `parent`, with its children below it.
void saveRenderPassNode(XMLNode& parent, const BaseObjekt::RenderPassNode& node)
{
    // A pass name that would not read back as an element name goes into "PASS", which the
    // reader prefers to the element's name.
    auto* element = new XMLNode(L"RENDERPASS");
    if (isPlainElementName(node.passName))
        element->setName(node.passName);
    else
        addText(*element, L"PASS", node.passName);
    addBool(*element, L"ENABLED", node.enabled);
    for (const BaseObjekt::RenderPassNode& child : node.children)
        saveRenderPassNode(*element, child);
    parent.addChild(element);
}

} // namespace

// [SECTION] MeshObjekt

void MeshObjekt::save(XMLNode& element)
{
    BaseObjekt::save(element);
    if (XMLAttribute* type = element.getAttribute(L"TYPE"))
        type->setValue(L"MESH");
    else
        addText(element, L"TYPE", L"MESH");

    auto* meshData = new XMLNode(L"MESH_DATA");
    if (m_mesh)
        addText(*meshData, L"NAME", m_mesh->getName());
    addFloat(*meshData, L"REFLECTION_AMOUNT", m_reflectionAmount);
    addFloat(*meshData, L"BUMP_AMOUNT", m_bumpAmount);
    addInt(*meshData, L"PARALLAX_LOD", m_parallaxLod);
    addFloat(*meshData, L"SPECULAR_AMOUNT", m_specularAmount);
    addFloat(*meshData, L"SPECULAR_POWER", m_specularPower);
    addFloat(*meshData, L"EMISSIVE_AMOUNT", m_emissive);
    addBool(*meshData, L"SWITCH_EMISSIVE_OFF", m_switchEmissiveOff);
    addBool(*meshData, L"OVERRIDE_DIFFUSE", m_overrideDiffuse);
    addFloat(*meshData, L"SHADOW_RECEIVE", 1.0f - m_shadow);
    addBool(*meshData, L"TAKE_EMISSIVE_PARAMS", m_takeEmissiveParams);
    addBool(*meshData, L"TAKE_SPECULAR_PARAMS", m_takeSpecularParams);
    addText(*meshData, L"PARALLAX_AMOUNT",
            formatFloatRoundTrip(m_parallaxAmount[0]) + L" " + formatFloatRoundTrip(m_parallaxAmount[1]));
    addText(*meshData, L"PARALLAX_SAMPLES",
            std::to_wstring(m_parallaxMinSamples) + L" " + std::to_wstring(m_parallaxMaxSamples));
    element.addChild(meshData);

    XMLNode* textures = element.getChild(L"TEXTURES");
    if (!textures) {
        textures = new XMLNode(L"TEXTURES");
        element.addChild(textures);
    }
    if (m_reflectionTexture)
        addText(*textures, L"TEX_REFLECTION", nameOf(m_reflectionTexture));
    if (m_bumpTexture)
        addText(*textures, L"TEX_BUMP", nameOf(m_bumpTexture));
    if (m_diffuseTexture)
        addText(*textures, L"TEX_DIFFUSE", nameOf(m_diffuseTexture));
}

// [SECTION] Transform record

void ObjektManager::writeTransform(XMLNode* element, BaseObjekt* object)
{
    if (!element || !object)
        return;
    addText(*element, L"NAME", object->getName());
    addVectorChild(*element, L"POSITION", object->getPosition());
    addQuaternionChild(*element, object->getRotation());
    addVectorChild(*element, L"SCALE", object->getScale());
}

} // namespace Lanthorn
