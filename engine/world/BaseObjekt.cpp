/*
 * Fills a world object from its XML node, copies it and tears it down. Construction sets starting
 * values, lets the "BASE_DATA" and "TEXTURES" children override them, and builds the world matrix
 * last from the result. Numbers pass through one checked reader that leaves the field alone on a
 * bad value and logs it under the file name of the current ObjektReadScope. An object owns its
 * attach points and holds counted references to its effect bundle and sky texture, taken on
 * reading or copying and given back in the destructor. A copy also registers itself with its
 * source as an instance.
 */
#include "engine/world/BaseObjekt.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/EffectManager.h"
#include "engine/graphics/TextureCube.h"
#include "engine/graphics/TextureManager.h"

#include <cfloat>
#include <cmath>

// The object's data: reading the "BASE_DATA" block and the "TEXTURES" child, construction,
// copying and destruction, and the light attach points. Transforms and camera placement are
// in BaseObjektTransform.cpp, render passes and shader constants in BaseObjektRendering.cpp,
// the links between copies and their master in BaseObjektInstancing.cpp.
//
// [SECTION] Reading values
// [SECTION] ObjektReadScope
// [SECTION] LightAttachPoint
// [SECTION] Construction
// [SECTION] BASE_DATA
// [SECTION] Lights

namespace Lanthorn {

TextureCube* BaseObjekt::s_skyTexture = nullptr;
TextureCube* BaseObjekt::s_backgroundTexture = nullptr;
TextureCube* BaseObjekt::s_environmentTexture = nullptr;

// [SECTION] Reading values

// Logs a problem with a node of an object's data, naming the file and the node's line.
void logObjektData(const XMLNode& node, const std::wstring& what)
{
    logDataError(ObjektReadScope::currentFile(), node.getLine(), node.getName() + L" " + what);
}

// Reads a number (through the double getter) into `field` when it is a finite float; `what`
// names it in the log line when it is not.
bool readObjektFloat(const XMLNode& node, const XMLProperty& value, const std::wstring& what, float& field)
{
    const double number = value.getDouble();
    const float narrowed = float(number);
    // Both forms are tested because a number can be finite as a double and still overflow a float,
    // as 1e39 does. On refusal the field keeps its earlier value.
    if (!std::isfinite(number) || !std::isfinite(narrowed)) {
        logObjektData(node, what + L" \"" + value.getValueCopy() + L"\" is no finite number; ignored");
        return false;
    }
    field = narrowed;
    return true;
}

// The same for the node's attribute `key`, when it has one.
bool readObjektFloat(const XMLNode& node, const wchar_t* key, float& field)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    // A missing attribute returns false without a log line; only a value that is present but
    // unusable is reported.
    return attribute && readObjektFloat(node, *attribute, key, field);
}

namespace {

// The attributes X, Y and Z of the node; a missing or refused one is 0.
D3DXVECTOR3 readVectorOrZero(const XMLNode& node)
{
    D3DXVECTOR3 v(0.0f, 0.0f, 0.0f);
    readObjektFloat(node, L"X", v.x);
    readObjektFloat(node, L"Y", v.y);
    readObjektFloat(node, L"Z", v.z);
    return v;
}

// The text split at blanks, empty pieces dropped.
std::vector<std::wstring> splitObjektList(const std::wstring& text)
{
    std::vector<std::wstring> pieces;
    std::wstring piece;
    // The added blank closes the last piece; without it "10 2" would yield only "10".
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

// Reads "time [spread]" into the time and, when given, the spread.
void readSwitchTimes(const XMLNode& node, const wchar_t* key, float& time, float& spread)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return;
    const std::vector<std::wstring> pieces = splitObjektList(attribute->getValue());
    const std::wstring what = key;
    // "10 2" sets the time to 10 and the spread to 2, while "10" leaves the spread as it was.
    // Pieces after the second are ignored.
    if (!pieces.empty())
        readObjektFloat(node, XMLProperty(pieces[0]), what, time);
    if (pieces.size() > 1)
        readObjektFloat(node, XMLProperty(pieces[1]), what + L" spread", spread);
}

} // namespace

// [SECTION] ObjektReadScope

namespace {
std::wstring& innermostObjektFile()
{
    // One string serves the whole program and is not kept per thread. Outside any scope it holds
    // this general name, so log lines still have something to show.
    static std::wstring file = L"object file";
    return file;
}
} // namespace

ObjektReadScope::ObjektReadScope(const std::wstring& file) : m_outer(innermostObjektFile())
{
    // The outer name was saved before this line replaces it, and the destructor puts it back.
    // Nested scopes must therefore end in the reverse of the order they began.
    innermostObjektFile() = file;
}

ObjektReadScope::~ObjektReadScope()
{
    innermostObjektFile() = m_outer;
}

const std::wstring& ObjektReadScope::currentFile()
{
    return innermostObjektFile();
}

// [SECTION] LightAttachPoint

BaseObjekt::LightAttachPoint::LightAttachPoint(XMLNode& element) : AttachPoint(element)
{
    if (const XMLAttribute* name = element.getAttribute(L"LIGHT_NAME"))
        m_lightName = name->getValue();
    readSwitchTimes(element, L"LIGHT_ON", m_baseOnTime, m_onSpread);
    readSwitchTimes(element, L"LIGHT_OFF", m_baseOffTime, m_offSpread);
    // The working times start at the base times; the spreads are stored but not applied here.
    m_onTime = m_baseOnTime;
    m_offTime = m_baseOffTime;
}

// Takes the source's working times as well as its base times and spreads, so a copy starts with
// the times in force in the source and not with those first read.
BaseObjekt::LightAttachPoint::LightAttachPoint(const LightAttachPoint& other)
    : AttachPoint(other)
    , m_lightName(other.m_lightName)
    , m_offTime(other.m_offTime)
    , m_baseOffTime(other.m_baseOffTime)
    , m_offSpread(other.m_offSpread)
    , m_onTime(other.m_onTime)
    , m_baseOnTime(other.m_baseOnTime)
    , m_onSpread(other.m_onSpread)
{
}

// [SECTION] Construction

BaseObjekt::BaseObjekt(const XMLNode& element, ObjektManager* owner)
    // The named-object part only reads the node's "NAME".
    : NamedObject(const_cast<XMLNode&>(element))
    , m_device(D3DInterface::getInstance())
    , m_owner(owner)
    , m_fadeDistances{0.0f, 0.0f, FLT_MAX, FLT_MAX}
{
    D3DXMatrixIdentity(&m_world);
    D3DXMatrixIdentity(&m_preTransform);
    // Gives the object a camera attach point even when its data names none; readBaseData replaces
    // it when there are "CAMERA_ATTACH" children.
    m_cameraAttachPoints.push_back(new AttachPoint(L"DEFAULT"));

    if (const XMLNode* baseData = element.getChild(L"BASE_DATA"))
        readBaseData(*baseData);
    if (const XMLNode* textures = element.getChild(L"TEXTURES"))
        readTextures(*textures);
    // Without a far distance there is nothing to be beyond, so the object counts as within it from
    // the start.
    if (!m_farDistEnabled)
        m_withinFarDistance = true;
    // Must follow the reading, which sets the position, rotation and scale.
    buildWorldMatrix();
}

BaseObjekt::BaseObjekt(const BaseObjekt& other)
    : NamedObject(other)
    , m_device(other.m_device)
    , m_owner(other.m_owner)
    , m_position(other.m_position)
    , m_positionOffset(other.m_positionOffset)
    , m_basePosition(other.m_basePosition)
    , m_rotation(other.m_rotation)
    , m_scale(other.m_scale)
    , m_world(other.m_world)
    , m_box(other.m_box)
    , m_sphere(other.m_sphere)
    , m_lightsManaged(other.m_lightsManaged)
    , m_lightsOn(other.m_lightsOn)
    , m_lightType(other.m_lightType)
    , m_transparent(other.m_transparent)
    , m_alpha(other.m_alpha)
    , m_fadeDistances{other.m_fadeDistances[0], other.m_fadeDistances[1], other.m_fadeDistances[2],
                      other.m_fadeDistances[3]}
    , m_farDistEnabled(other.m_farDistEnabled)
    , m_effect(other.m_effect)
    , m_effectBundle(other.m_effectBundle)
    , m_renderPassNodes(other.m_renderPassNodes)
    , m_renderPassDefault(other.m_renderPassDefault)
    , m_skyTexture(other.m_skyTexture)
    , m_useStandardEnvironment(other.m_useStandardEnvironment)
    , m_billboardMode(other.m_billboardMode)
    , m_moveWithCameraMode(other.m_moveWithCameraMode)
    , m_preTransform(other.m_preTransform)
    , m_priority(other.m_priority)
    , m_maskColor(other.m_maskColor)
    , m_insertInSceneGraph(other.m_insertInSceneGraph)
    , m_techniqueType(other.m_techniqueType)
{
    // The signals are default-constructed: a copy hears nobody the source talks to.
    if (m_effectBundle)
        m_effectBundle->addRef();
    // As with the bundle, the copy shares the pointer and takes its own reference, because both
    // destructors release it.
    if (m_skyTexture)
        m_skyTexture->addRef();
    // Attach points are duplicated, not shared, since each object releases its own lists. The
    // source's list already contains its default or replacement points, so none is added here.
    for (const AttachPoint* point : other.m_cameraAttachPoints)
        m_cameraAttachPoints.push_back(new AttachPoint(*point));
    for (const LightAttachPoint* point : other.m_lightAttachPoints)
        m_lightAttachPoints.push_back(new LightAttachPoint(*point));
    buildWorldMatrix();
    // A copy is drawn through its source's root master. Copying does not change the source,
    // only the map of its root.
    const_cast<BaseObjekt&>(other).addInstanceObject(this);
}

BaseObjekt::~BaseObjekt()
{
    releaseAll(m_cameraAttachPoints);
    releaseAll(m_lightAttachPoints);
    // Runs before the effect bundle and sky texture are released, so this object still holds both
    // during the call.
    handOverInstances();
    if (m_effectBundle)
        m_effectBundle->release();
    if (m_skyTexture)
        m_skyTexture->release();
}

// [SECTION] BASE_DATA

void BaseObjekt::readBaseData(const XMLNode& baseData)
{
    readFarDistances(baseData);
    readBool(baseData, L"TRANSPARENT", m_transparent);
    readObjektFloat(baseData, L"ALPHA", m_alpha);
    if (const XMLAttribute* mask = baseData.getAttribute(L"MASK_COLOR")) {
        // The value is hexadecimal with alpha in the top byte, and the factor is 1/255. "80FF0000"
        // gives red 1, green 0, blue 0 and alpha 128/255, about 0.5; alpha goes last because
        // D3DXCOLOR takes red, green, blue, alpha.
        const unsigned argb = mask->getUnsignedBase(16);
        const float perByte = 0.003921569f;
        m_maskColor = D3DXCOLOR(perByte * float((argb >> 16) & 0xFF), perByte * float((argb >> 8) & 0xFF),
                                perByte * float(argb & 0xFF), perByte * float((argb >> 24) & 0xFF));
    }
    readInt(baseData, L"BILLBOARD", m_billboardMode);
    readInt(baseData, L"MOVE_WITH_CAMERA", m_moveWithCameraMode);
    if (const XMLAttribute* effect = baseData.getAttribute(L"EFFECT")) {
        EffectManager* effects = m_device->getEffectManager();
        // A missing manager and an unknown name both end as a null bundle, which is logged and
        // leaves the object usable. A found bundle gets a reference to match the release in the
        // destructor.
        m_effectBundle = effects ? effects->getEffectBundle(effect->getValue()) : nullptr;
        if (m_effectBundle)
            m_effectBundle->addRef();
        else
            logObjektData(baseData, L"EFFECT: no effect bundle named \"" + effect->getValue() + L"\"; drawn with none");
    }
    readInt(baseData, L"PRIORITY", m_priority);
    readBool(baseData, L"INSERT_IN_SCENEGRAPH", m_insertInSceneGraph);
    if (const XMLNode* passes = baseData.getChild(L"RENDERPASSES")) {
        readBool(*passes, L"DEFAULT", m_renderPassDefault);
        for (const XMLNode* child : passes->children()) {
            if (!child)
                continue;
            child->markRead();
            // The node is added first and filled in place. The reference stays valid during the
            // recursion because nested passes grow the node's own child list, not this one.
            m_renderPassNodes.emplace_back();
            readRenderPassNode(*child, m_renderPassNodes.back());
        }
    }
    if (const XMLNode* position = baseData.getChild(L"POSITION")) {
        // The base position keeps the value as read, while the current position merely starts
        // there.
        m_basePosition = readVectorOrZero(*position);
        m_position = m_basePosition;
    }
    // An axis left out becomes 0, not 1: a node with only X="2" gives the scale (2, 0, 0), so
    // uniform scaling needs all three attributes.
    if (const XMLNode* scale = baseData.getChild(L"SCALE"))
        m_scale = readVectorOrZero(*scale);
    readRotations(baseData);
    if (const XMLNode* lightParams = baseData.getChild(L"LIGHT_PARAMS"))
        readLightParams(*lightParams);
    if (baseData.getChildCount(L"CAMERA_ATTACH") > 0) {
        // The default point goes as soon as the data names one of its own, so that the list holds
        // just the points from the file.
        releaseAll(m_cameraAttachPoints);
        for (XMLNode* child : baseData.children())
            if (child && child->getName() == L"CAMERA_ATTACH") {
                child->markRead();
                m_cameraAttachPoints.push_back(new AttachPoint(*child));
            }
    }
}

void BaseObjekt::readFarDistances(const XMLNode& baseData)
{
    const XMLAttribute* farDist = baseData.getAttribute(L"FAR_DIST");
    if (!farDist)
        return;
    const std::vector<std::wstring> pieces = splitObjektList(farDist->getValue());
    if (pieces.empty())
        return;
    m_farDistEnabled = XMLProperty(pieces[0]).getBool();
    // Three pieces are a short form: a flag followed by 200 and 250 gives the distances 0, 0, 200,
    // 250. A refused number leaves its distance at the earlier value.
    if (pieces.size() == 3) {
        // Flag, fade-out start and cut-off: the first two distances are 0.
        m_fadeDistances[0] = 0.0f;
        m_fadeDistances[1] = 0.0f;
        readObjektFloat(baseData, XMLProperty(pieces[1]), L"FAR_DIST", m_fadeDistances[2]);
        readObjektFloat(baseData, XMLProperty(pieces[2]), L"FAR_DIST", m_fadeDistances[3]);
        return;
    }
    // Other lengths fill the distances from the front, and pieces after the fifth are ignored. A
    // flag followed by 10 alone sets the first distance and leaves the rest at 0, FLT_MAX and
    // FLT_MAX from construction.
    for (size_t i = 1; i < pieces.size() && i <= 4; ++i)
        readObjektFloat(baseData, XMLProperty(pieces[i]), L"FAR_DIST", m_fadeDistances[i - 1]);
}

void BaseObjekt::readRotations(const XMLNode& baseData)
{
    // The three notations are read in a fixed order and each overwrites the rotation, so a usable
    // "ROTATION_QUAT" wins over "ROTATION_EULER", which wins over "ROTATION".
    if (const XMLNode* rotation = baseData.getChild(L"ROTATION")) {
        float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
        readObjektFloat(*rotation, L"YAW", yaw);
        readObjektFloat(*rotation, L"PITCH", pitch);
        readObjektFloat(*rotation, L"ROLL", roll);
        // The data is in degrees and D3DX expects radians, so a YAW of 90 is passed as about
        // 1.571. Angles left out count as 0.
        D3DXQuaternionRotationYawPitchRoll(&m_rotation, yaw * kDegreesToRadians, pitch * kDegreesToRadians,
                                           roll * kDegreesToRadians);
    }
    if (const XMLNode* euler = baseData.getChild(L"ROTATION_EULER")) {
        float heading = 0.0f, attitude = 0.0f, bank = 0.0f;
        readObjektFloat(*euler, L"HEADING", heading);
        readObjektFloat(*euler, L"ATTITUDE", attitude);
        readObjektFloat(*euler, L"BANK", bank);
        // The angles are passed on as read, without the conversion to radians made for "ROTATION"
        // above.
        m_rotation = eulerRotation(D3DXVECTOR3(heading, attitude, bank));
    }
    if (const XMLNode* quat = baseData.getChild(L"ROTATION_QUAT")) {
        // Starting at the identity makes a missing W count as 1. A node with only Y="1" gives (0,
        // 1, 0, 1), which normalizes to about (0, 0.707, 0, 0.707), a quarter turn about Y.
        D3DXQUATERNION q(0.0f, 0.0f, 0.0f, 1.0f);
        readObjektFloat(*quat, L"X", q.x);
        readObjektFloat(*quat, L"Y", q.y);
        readObjektFloat(*quat, L"Z", q.z);
        readObjektFloat(*quat, L"W", q.w);
        const float length = D3DXQuaternionLength(&q);
        // Normalizing divides by the length, so a zero quaternion or one whose length overflows is
        // refused.
        if (length > 0.0f && std::isfinite(length))
            D3DXQuaternionNormalize(&m_rotation, &q);
        else
            logObjektData(*quat, L"has no direction (length 0); the rotation before it stays");
    }
}

void BaseObjekt::readRenderPassNode(const XMLNode& element, RenderPassNode& node)
{
    // The element's own name is the fallback; a "PASS" attribute replaces it.
    node.passName = element.getName();
    if (const XMLAttribute* pass = element.getAttribute(L"PASS"))
        node.passName = pass->getValue();
    readBool(element, L"ENABLED", node.enabled);
    for (const XMLNode* child : element.children()) {
        if (!child)
            continue;
        child->markRead();
        // Children are read by recursion, so passes can nest as deeply as the elements do. As
        // above, the entry is added before it is filled.
        node.children.emplace_back();
        readRenderPassNode(*child, node.children.back());
    }
}

void BaseObjekt::readLightParams(const XMLNode& lightParams)
{
    readBool(lightParams, L"LIGHTS_ON", m_lightsOn);
    readBool(lightParams, L"AUTO_SWITCH_LIGHTS", m_lightsManaged);
    // Decimal, as the object's save writes it.
    readUnsigned(lightParams, L"LIGHT_TYPE", m_lightType);
    // Points are appended in file order. Unlike the camera list there is no default entry to
    // remove first, so an object without "LIGHT_ATTACH" children has no light points.
    for (XMLNode* child : lightParams.children())
        if (child && child->getName() == L"LIGHT_ATTACH") {
            child->markRead();
            m_lightAttachPoints.push_back(new LightAttachPoint(*child));
        }
}

void BaseObjekt::readTextures(const XMLNode& textures)
{
    if (const XMLAttribute* sky = textures.getAttribute(L"TEX_SKY")) {
        TextureManager* manager = m_device->getTextureManager();
        m_skyTexture = manager ? manager->getTextureCube(sky->getValue()) : nullptr;
        if (m_skyTexture)
            m_skyTexture->addRef();
        else
            logObjektData(textures, L"TEX_SKY: no cube texture named \"" + sky->getValue() + L"\"");
        // Naming a sky texture is enough to turn the standard environment off, even when the
        // texture was not found. USE_STANDARD_ENV is not read in that case.
        m_useStandardEnvironment = false;
        return;
    }
    readBool(textures, L"USE_STANDARD_ENV", m_useStandardEnvironment);
}

// [SECTION] Lights

void BaseObjekt::setLightsOn(bool on, int manage)
{
    // A nonzero `manage` marks the lights as managed; 0 leaves that flag as it is, so this method
    // cannot clear it.
    if (manage != 0)
        m_lightsManaged = true;
    m_lightsOn = on;
}

} // namespace Lanthorn
