#include "engine/render3d/SunLightSystem.h"

#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/TextureCube.h"
#include "engine/graphics/TextureManager.h"

#include <algorithm>
#include <cmath>

// [SECTION] Reading values
// [SECTION] Blending
// [SECTION] Cloud records
// [SECTION] Construction
// [SECTION] Update and clock
// [SECTION] Loading
// [SECTION] Console commands

namespace Lanthorn {

namespace {

const wchar_t* const kPhaseNames[4] = {L"NACHT", L"MORGEN", L"MITTAG", L"ABEND"};
const wchar_t* const kNoSource = L"sun definition";

// [SECTION] Reading values

// Logs a value of the node that is no finite number and is left out.
void logNotFinite(const XMLNode& node, const std::wstring& what, const std::wstring& text, const std::wstring& file)
{
    logDataError(file, node.getLine(), node.getName() + L" " + what + L" \"" + text + L"\" is no finite number; ignored");
}

// Reads the attribute as a double into `field` when it is there and a finite number.
bool readFiniteDouble(const XMLNode& node, const wchar_t* key, double& field, const std::wstring& file)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return false;
    const double value = attribute->getDouble();
    if (!std::isfinite(value)) {
        logNotFinite(node, key, attribute->getValueCopy(), file);
        return false;
    }
    field = value;
    return true;
}

// Reads a value (an attribute or a piece of a list) as a float into `field` when it is a
// finite number; `what` names it in the log line.
bool readFiniteFloat(const XMLNode& node, const XMLProperty& value, const std::wstring& what, float& field,
                     const std::wstring& file)
{
    const float number = value.getFloat();
    if (!std::isfinite(number)) {
        logNotFinite(node, what, value.getValueCopy(), file);
        return false;
    }
    field = number;
    return true;
}

// The same for the attribute `key` of the node, when it is there.
bool readFiniteFloat(const XMLNode& node, const wchar_t* key, float& field, const std::wstring& file)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    return attribute && readFiniteFloat(node, *attribute, key, field, file);
}

// Reads a hexadecimal AARRGGBB colour into (r, g, b, a), each byte divided by 255.
void readColour(const XMLNode& node, const wchar_t* key, D3DXVECTOR4& colour)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return;
    const unsigned argb = attribute->getHex();
    const float perByte = 0.003921569f;
    colour = D3DXVECTOR4(perByte * float((argb >> 16) & 0xFF), perByte * float((argb >> 8) & 0xFF),
                         perByte * float(argb & 0xFF), perByte * float((argb >> 24) & 0xFF));
}

// [SECTION] Blending

// a + (b - a) x f in single precision. Should the difference of two huge values overflow,
// the blend is made in double precision instead, so no infinity times 0 makes a NaN.
float blend(float a, float b, float f)
{
    const float difference = b - a;
    if (std::isfinite(difference))
        return a + difference * f;
    return float(double(a) + (double(b) - double(a)) * double(f));
}

D3DXVECTOR4 blend(const D3DXVECTOR4& a, const D3DXVECTOR4& b, float f)
{
    return D3DXVECTOR4(blend(a.x, b.x, f), blend(a.y, b.y, f), blend(a.z, b.z, f), blend(a.w, b.w, f));
}

// Wraps a clock value into 0 .. range - 1; negative values wrap upwards (-1 hour is 23).
int wrap(int value, int range)
{
    const int rest = value % range;
    return rest < 0 ? rest + range : rest;
}

} // namespace

// [SECTION] Cloud records

CloudParam::~CloudParam()
{
    if (m_heldTarget)
        m_heldTarget->release();
}

void CloudParam::setTarget(CloudTarget* target)
{
    NamedObject* held = dynamic_cast<NamedObject*>(target);
    if (held)
        held->addRef();
    if (m_heldTarget)
        m_heldTarget->release();
    m_target = target;
    m_heldTarget = held;
}

// [SECTION] Construction

SunLightSystem::SunLightSystem()
    : m_lightDir{D3DXVECTOR3(0, -1, 0), D3DXVECTOR3(-1, 0, -1), D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(1, 0, 1)},
      m_diffuse{D3DXVECTOR4(0, 0, 0, 1), D3DXVECTOR4(1, 213.0f / 255.0f, 112.0f / 255.0f, 1),
                D3DXVECTOR4(1, 242.0f / 255.0f, 199.0f / 255.0f, 1), D3DXVECTOR4(1, 97.0f / 255.0f, 97.0f / 255.0f, 1)},
      m_ambient{D3DXVECTOR4(0, 0, 0, 1), D3DXVECTOR4(0.4f, 0.4f, 0.4f, 1), D3DXVECTOR4(0.4f, 0.4f, 0.4f, 1),
                D3DXVECTOR4(0.4f, 0.4f, 0.4f, 1)},
      m_intensity{1, 1, 1, 1},
      m_phaseStart{0, 0.25, 0.5, 0.75},
      m_colorExponent{4, 4, 4, 4}
{
    addCommand(new ConsoleCommand(L"SUN_SetTime", 3, L"SUN_SetTime hour min sec;  Zum Ändern der Tageszeit!"));
    addCommand(new ConsoleCommand(L"SUN_SetDayDuration", 1, L"SUN_SetDayDuration sec;  Zum Ändern der Tagesdauer!"));
    update();
}

SunLightSystem::~SunLightSystem()
{
    for (TextureCube** slot : {&m_skyMap, &m_backgroundMap, &m_environmentMap})
        if (*slot) {
            (*slot)->release();
            *slot = nullptr;
        }
    m_clouds.clear();
}

// [SECTION] Update and clock

void SunLightSystem::update()
{
    if (m_dayDuration != 0)
        m_dayFraction = m_timeOfDay / m_dayDuration;

    m_phase = ABEND;
    for (int i = 0; i < 4; ++i)
        if (m_phaseStart[i] <= m_dayFraction && m_dayFraction <= m_phaseStart[(i + 1) % 4]) {
            m_phase = i;
            break;
        }
    m_nextPhase = (m_phase + 1) % 4;

    const double start = m_phaseStart[m_phase];
    double end = m_phaseStart[m_nextPhase];
    if (start > end)
        end += 1; // the evening ends at the next day's night start
    // Two phases that start at the same moment leave no time between them: the later one has
    // just begun. A day fraction outside the phase (odd starts, a day length changed under a
    // set time) stays at its border rather than blending past it.
    double progress = end > start ? (m_dayFraction - start) / (end - start) : 0;
    if (!(progress >= 0))
        progress = 0;
    else if (progress > 1)
        progress = 1;
    m_phaseProgress = progress;

    const int p = m_phase;
    const int n = m_nextPhase;
    const float linear = float(progress);
    D3DXVECTOR3 direction(blend(m_lightDir[p].x, m_lightDir[n].x, linear), blend(m_lightDir[p].y, m_lightDir[n].y, linear),
                          blend(m_lightDir[p].z, m_lightDir[n].z, linear));
    D3DXVec3Normalize(&m_currentLightDir, &direction);

    // From night to morning and from noon to evening the colours hold back and change late;
    // from morning to noon and from evening to night they change early.
    const bool odd = (p % 2) == 1;
    double shaped = odd ? 1 - progress : progress;
    shaped = std::pow(shaped, m_colorExponent[p]);
    m_colorBlend = odd ? 1 - shaped : shaped;

    const float b = float(m_colorBlend);
    m_currentDiffuse = blend(m_diffuse[p], m_diffuse[n], b);
    m_currentAmbient = blend(m_ambient[p], m_ambient[n], b);
    m_currentIntensity = blend(m_intensity[p], m_intensity[n], b);
    m_currentUserParams = blend(m_userParams[p], m_userParams[n], b);

    for (const std::unique_ptr<CloudParam>& cloud : m_clouds) {
        CloudTarget* target = cloud->getTarget();
        if (!target)
            continue;
        cloud->currentColour = blend(cloud->colour[p], cloud->colour[n], b);
        cloud->currentDensity = D3DXVECTOR2(blend(cloud->density[p].x, cloud->density[n].x, b),
                                            blend(cloud->density[p].y, cloud->density[n].y, b));
        cloud->currentSpeed = float(double(cloud->speed[p]) + (double(cloud->speed[n]) - double(cloud->speed[p])) * m_colorBlend);
        target->setCloudColor(cloud->currentColour);
        target->setCloudDensityOffset(cloud->currentDensity);
        target->setCloudSpeed(cloud->currentSpeed);
    }

    changed.emit();
}

void SunLightSystem::setTime(int hour, int minute, int second)
{
    const int seconds = wrap(hour, 24) * 3600 + wrap(minute, 60) * 60 + wrap(second, 60);
    m_timeOfDay = m_dayDuration * (seconds / 86400.0);
    if (m_dayDuration == 0) {
        m_dayFraction = seconds / 86400.0;
        m_timeOfDay = m_dayFraction;
    }
    update();
}

bool SunLightSystem::setDayDuration(double seconds)
{
    if (!std::isfinite(seconds))
        return false;
    const double fraction = m_dayDuration != 0 ? m_timeOfDay / m_dayDuration : 0;
    m_timeOfDay = fraction * seconds;
    m_dayDuration = seconds;
    update();
    return true;
}

float SunLightSystem::interpolate(const float values[4], bool linear) const
{
    const float f = float(linear ? m_phaseProgress : m_colorBlend);
    return blend(values[m_phase], values[m_nextPhase], f);
}

D3DXVECTOR4& SunLightSystem::interpolate(D3DXVECTOR4& out, const D3DXVECTOR4 values[4], bool linear) const
{
    const float f = float(linear ? m_phaseProgress : m_colorBlend);
    out = blend(values[m_phase], values[m_nextPhase], f);
    return out;
}

// [SECTION] Loading

void SunLightSystem::load(XMLNode& node)
{
    load(node, kNoSource);
}

void SunLightSystem::load(XMLNode& node, const std::wstring& file)
{
    loadCubeMap(node, L"SKY_MAP", m_skyMap, file);
    loadCubeMap(node, L"BACKGROUND_MAP", m_backgroundMap, file);
    loadCubeMap(node, L"ENVIRONMENT_MAP", m_environmentMap, file);
    readFiniteDouble(node, L"TAGES_DAUER", m_dayDuration, file);

    for (int phase = 0; phase < 4; ++phase)
        if (XMLNode* child = node.getChild(kPhaseNames[phase]))
            loadPhase(*child, phase, file);

    const unsigned clouds = node.getChildCount(L"CLOUD_PARAM");
    if (clouds > 0) {
        m_clouds.clear();
        const unsigned kept = std::min(clouds, MAX_CLOUDS);
        for (unsigned i = 0; i < kept; ++i)
            loadCloud(*node.getChild(L"CLOUD_PARAM", int(i)), file);
        if (clouds > kept)
            logDataError(file, node.getChild(L"CLOUD_PARAM", int(kept))->getLine(),
                         node.getName() + L" has " + formatUnsigned(clouds) + L" CLOUD_PARAM entries; only the first " +
                             formatUnsigned(kept) + L" are read");
    }

    // The clock goes last, so the update it sets off already shows the phases just read.
    if (XMLNode* clock = node.getChild(L"UHRZEIT")) {
        int hour = 0;
        int minute = 0;
        int second = 0;
        readInt(*clock, L"STUNDE", hour);
        readInt(*clock, L"MINUTE", minute);
        readInt(*clock, L"SEKUNDE", second);
        setTime(hour, minute, second);
    }
}

void SunLightSystem::loadCubeMap(XMLNode& node, const wchar_t* key, TextureCube*& slot, const std::wstring& file)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return;
    if (slot) {
        slot->release();
        slot = nullptr;
    }
    TextureManager* textures = D3DInterface::getInstance()->getTextureManager();
    TextureCube* cube = textures ? textures->getTextureCube(attribute->getValue()) : nullptr;
    if (!cube) {
        logDataError(file, node.getLine(), node.getName() + L" " + key + L": no cube texture named \"" +
                                               attribute->getValue() + L"\"; none used");
        return;
    }
    cube->addRef();
    slot = cube;
}

void SunLightSystem::loadPhase(XMLNode& node, int phase, const std::wstring& file)
{
    if (const XMLNode* colours = node.getChild(L"COLORS")) {
        readColour(*colours, L"DIFFUSE", m_diffuse[phase]);
        readColour(*colours, L"AMBIENT", m_ambient[phase]);
    }
    if (const XMLNode* direction = node.getChild(L"LIGHTDIR")) {
        readFiniteFloat(*direction, L"X", m_lightDir[phase].x, file);
        readFiniteFloat(*direction, L"Y", m_lightDir[phase].y, file);
        readFiniteFloat(*direction, L"Z", m_lightDir[phase].z, file);
    }
    if (const XMLNode* user = node.getChild(L"USERPARAMS")) {
        readFiniteFloat(*user, L"X", m_userParams[phase].x, file);
        readFiniteFloat(*user, L"Y", m_userParams[phase].y, file);
        readFiniteFloat(*user, L"Z", m_userParams[phase].z, file);
        readFiniteFloat(*user, L"W", m_userParams[phase].w, file);
    }
    readFiniteDouble(node, L"TAG_PARAM", m_phaseStart[phase], file);
    readFiniteFloat(node, L"INTENSITY", m_intensity[phase], file);
    // A negative exponent would raise a blend of 0 to an infinity.
    double exponent = m_colorExponent[phase];
    if (readFiniteDouble(node, L"EXP_COLOR_LERP", exponent, file)) {
        if (exponent >= 0)
            m_colorExponent[phase] = exponent;
        else
            logDataError(file, node.getLine(), node.getName() + L" EXP_COLOR_LERP " + formatG(exponent) +
                                                   L" is negative; keeping " + formatG(m_colorExponent[phase]));
    }
}

void SunLightSystem::loadCloud(XMLNode& node, const std::wstring& file)
{
    auto cloud = std::make_unique<CloudParam>();
    for (int phase = 0; phase < 4; ++phase) {
        const XMLNode* child = node.getChild(kPhaseNames[phase]);
        if (!child)
            continue;
        readColour(*child, L"COLOR", cloud->colour[phase]);
        readFiniteFloat(*child, L"SPEED", cloud->speed[phase], file);
        if (XMLAttribute* density = child->getAttribute(L"DENSITY")) {
            std::unique_ptr<XMLValueList> pieces(density->getValueList(L' '));
            if (const XMLProperty* x = pieces->get(0))
                readFiniteFloat(*child, *x, L"DENSITY x", cloud->density[phase].x, file);
            if (const XMLProperty* y = pieces->get(1))
                readFiniteFloat(*child, *y, L"DENSITY y", cloud->density[phase].y, file);
        }
    }
    m_clouds.push_back(std::move(cloud));
}

// [SECTION] Console commands

void SunLightSystem::handleCommand(ConsoleCommand& command, TypedConsoleCommand& typed)
{
    if (command.is(L"SUN_SetTime")) {
        const int hour = typed.getInt(0);
        const int minute = typed.getInt(1);
        const int second = typed.getInt(2);
        setTime(hour, minute, second);
        typed.answer = L"Tageszeit geändert auf:" + formatInt(hour) + L":" + formatInt(minute) + L":" + formatInt(second);
    } else if (command.is(L"SUN_SetDayDuration")) {
        const double seconds = typed.getDouble(0);
        if (setDayDuration(seconds))
            typed.answer = L"Tagesdauer geändert auf:" + formatG(seconds) + L" sek";
        else
            typed.answer = L"Tagesdauer nicht geändert: \"" + typed.getArgumentOriginalCase(0) +
                           L"\" ist keine endliche Zahl";
    }
}

} // namespace Lanthorn
