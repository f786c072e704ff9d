// The camera base's part of the camera file: writing and reading the entries every camera
// kind shares (fields of view, distances, user values, focus settings, keys and key speeds),
// and the readers the kinds use for their own entries.
//
// [SECTION] Names and conversions
// [SECTION] Writing
// [SECTION] Reading
// [SECTION] Reading helpers

#include "engine/render3d/Camera.h"

#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/TastaturLayout.h"

#include <cmath>
#include <string>
#include <vector>

namespace Lanthorn {

namespace {

// [SECTION] Names and conversions

// The keys of the KEYS and SPEED_KEYS elements, in the order they are written, with the
// motion each names.
struct CameraKeyEntry {
    const wchar_t* name;
    // Index into m_keyCodes and m_keySpeeds. It has to be carried along because the position in
    // the table is not the enum value: ROT_X_M stands before ROT_X_P here, while CameraKey has
    // them the other way round.
    CameraKey motion;
};
// The names serve as attribute names in both KEYS and SPEED_KEYS, for writing and reading alike,
// so a renamed entry no longer finds its value in camera files already saved. A new motion needs a
// row here as well: with too few rows the array still compiles, but its last entries have a null
// name.
const CameraKeyEntry kCameraKeyEntries[CK_COUNT] = {
    {L"FORWARD", CK_FORWARD}, {L"BACKWARD", CK_BACKWARD}, {L"LEFT", CK_LEFT},       {L"RIGHT", CK_RIGHT},
    {L"UP", CK_UP},           {L"DOWN", CK_DOWN},         {L"ROT_X_M", CK_ROT_X_M}, {L"ROT_X_P", CK_ROT_X_P},
    {L"ROT_Y_M", CK_ROT_Y_M}, {L"ROT_Y_P", CK_ROT_Y_P},   {L"ROT_Z_M", CK_ROT_Z_M}, {L"ROT_Z_P", CK_ROT_Z_P},
};

// The nearest a near plane may lie: nearer, the depth range can no longer be inverted.
constexpr float kMinNearDistance = 1e-6f;
// The aspect ratio at which the file states its angles.
constexpr double kFileAspect = 1.3333333333333333;
// The most samples per ring and rings a file may ask of the depth probe of the focus; more
// would read the depth image tens of thousands of times a frame.
constexpr unsigned kMaxFocalSamples = 64;
constexpr unsigned kMaxFocalRings = 16;

// The angle a field of view gives at a 4:3 aspect.
double angleAtFileAspect(const FOV& fov)
{
    // Scales the angle itself in proportion to the aspect ratio, not its tangent: 90 degrees at a
    // reference aspect of 1.0 give 90 * 1.3333 / 1.0 = 120. An angle that came from a file has the
    // reference 4:3 and so comes out as it went in.
    return fov.absolute ? fov.degrees : fov.degrees * kFileAspect / fov.referenceAspect;
}

// True for an angle a perspective projection can use.
bool isViewAngle(double degrees)
{
    // Both ends are excluded, since half the angle goes through a tangent: at 0 the tangent is 0,
    // and at 180 it has no finite value.
    return std::isfinite(degrees) && degrees > 0.0 && degrees < 180.0;
}

const wchar_t* focalTypeWord(int type)
{
    // These words must stay the ones readElement compares CALC_TYPE with; a word it does not know
    // reads back as no calculation.
    if (type == FDCT_ZBUFFER)
        return L"ZBUFFER";
    if (type == FDCT_OTHER)
        return L"OTHER";
    return L"FDCT_NULL";
}

// The name a key is saved under: the active layout's name for it, or DirectInput's name where
// the layout's name would not read back (a key that types nothing is named by a control
// character); empty for no key.
std::wstring savedKeyName(const TastaturLayout& layout, unsigned char code)
{
    // readElement takes an empty name as "no key" without logging it, so a motion without a key
    // survives saving and reading.
    if (code == 0)
        return std::wstring();
    const std::wstring shown = layout.getKeyName(code);
    bool readable = !shown.empty();
    for (wchar_t c : shown)
        if (c < L' ')
            readable = false;
    // Either name can be read back, because readElement asks the active layout first and then
    // nameToScanCode.
    return readable ? shown : scanCodeToName(code);
}

// The pieces of a value separated by blanks, empty pieces dropped.
std::vector<std::wstring> splitAtBlanks(const std::wstring& text)
{
    // Only the blank separates; a tab stays part of its piece. "  60  90 " gives the two pieces
    // "60" and "90".
    std::vector<std::wstring> pieces;
    std::wstring piece;
    for (wchar_t c : text) {
        if (c == L' ') {
            if (!piece.empty())
                pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    // The last piece has no blank after it when the text ends in a character, so the loop has not
    // stored it yet.
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

} // namespace

// [SECTION] Writing

void Camera::save(XMLNode& element)
{
    // The attributes and child nodes below are created with new and handed to their parent node;
    // nothing here deletes them.
    NamedObject::save(element);
    element.addAttribute(new XMLAttribute(L"FOV", angleAtFileAspect(m_fov)));
    // Minimum first, then maximum, in one attribute with a blank between them, such as "30 120";
    // readElement relies on this order.
    element.addAttribute(new XMLAttribute(
        L"FOV_EXTREMA", formatG(angleAtFileAspect(m_minFov)) + L" " + formatG(angleAtFileAspect(m_maxFov))));
    element.addAttribute(new XMLAttribute(L"ZNEAR", m_near));
    element.addAttribute(new XMLAttribute(L"ZFAR", m_far));
    element.addAttribute(new XMLAttribute(L"USER_STRING", m_userString));
    element.addAttribute(new XMLAttribute(L"USER_ID", m_userId));

    auto* focus = new XMLNode(L"FOCAL_PARAMS");
    focus->addAttribute(new XMLAttribute(L"FOCAL_SAMPLES", m_focus.samples));
    focus->addAttribute(new XMLAttribute(L"FOCAL_RINGS", m_focus.rings));
    focus->addAttribute(new XMLAttribute(L"FOCAL_WINKEL", m_focus.angle));
    focus->addAttribute(new XMLAttribute(L"FOCAL_CHANGE_SPEED", m_focus.changeSpeed));
    focus->addAttribute(new XMLAttribute(L"FOCAL_LENGTH_MIN", m_focus.lengthMin));
    focus->addAttribute(new XMLAttribute(L"FOCAL_LENGTH_MAX", m_focus.lengthMax));
    focus->addAttribute(new XMLAttribute(L"CALC_FOCAL_LENGTH", m_focus.calcLength));
    focus->addAttribute(new XMLAttribute(L"CALC_FOCAL_DIST", m_focus.calcDistance));
    focus->addAttribute(new XMLAttribute(L"CALC_TYPE", focalTypeWord(m_focus.calcType)));
    element.addChild(focus);

    auto* keys = new XMLNode(L"KEYS");
    keys->addAttribute(new XMLAttribute(L"DISABLE_KEYS", m_keysDisabled));
    // Without a layout the key attributes are left out rather than written empty. The difference
    // matters on reading: a missing attribute keeps the camera's present key, an empty one takes
    // it away.
    if (const TastaturLayout* layout = TastaturLayoutManager::getInstance()->getActiveLayout())
        for (const CameraKeyEntry& entry : kCameraKeyEntries)
            keys->addAttribute(new XMLAttribute(entry.name, savedKeyName(*layout, m_keyCodes[entry.motion])));
    element.addChild(keys);

    // Speeds are plain numbers and need no layout, so they are written in every case.
    auto* speeds = new XMLNode(L"SPEED_KEYS");
    for (const CameraKeyEntry& entry : kCameraKeyEntries)
        speeds->addAttribute(new XMLAttribute(entry.name, m_keySpeeds[entry.motion]));
    element.addChild(speeds);
}

void Camera::writePoint(XMLNode& element, const wchar_t* name, const D3DXVECTOR3& point)
{
    auto* child = new XMLNode(name);
    child->addAttribute(new XMLAttribute(L"X", point.x));
    child->addAttribute(new XMLAttribute(L"Y", point.y));
    child->addAttribute(new XMLAttribute(L"Z", point.z));
    element.addChild(child);
}

// [SECTION] Reading

void Camera::readElement(const XMLNode& element, const std::wstring& file)
{
    // Starts as the present angle because readFiniteNumber names the field's value as the one kept
    // when it logs a bad number. Being a local, it also keeps an angle outside the range away from
    // m_fov.
    double degrees = angleAtFileAspect(m_fov);
    if (readFiniteNumber(element, L"FOV", degrees, file)) {
        // A file states no `absolute` flag: an accepted angle becomes relative to 4:3, so the
        // angle in effect follows the aspect ratio from then on.
        if (isViewAngle(degrees))
            m_fov = FOV{degrees, kFileAspect, false};
        else
            logFileProblem(element, file, L"FOV " + formatG(degrees) + L" is no angle between 0 and 180 degrees; keeping "
                                              + formatG(angleAtFileAspect(m_fov)));
    }
    if (const XMLAttribute* extrema = element.getAttribute(L"FOV_EXTREMA")) {
        const std::vector<std::wstring> pieces = splitAtBlanks(extrema->getValueCopy());
        FOV* records[2] = {&m_minFov, &m_maxFov};
        if (pieces.size() < 2)
            logFileProblem(element, file, L"FOV_EXTREMA \"" + extrema->getValueCopy() + L"\" holds no two angles");
        // Each angle is judged by itself, and pieces after the second are ignored. "60 200" sets
        // the minimum to 60, logs 200 and leaves the maximum; a lone "60" is logged as incomplete
        // but still sets the minimum.
        for (size_t i = 0; i < 2 && i < pieces.size(); ++i) {
            const double angle = parseDouble(pieces[i]);
            if (isViewAngle(angle))
                *records[i] = FOV{angle, kFileAspect, false};
            else
                logFileProblem(element, file, L"FOV_EXTREMA \"" + pieces[i] + L"\" is no angle between 0 and 180 degrees");
        }
    }

    double nearDistance = m_near, farDistance = m_far;
    const bool hasNear = readFiniteNumber(element, L"ZNEAR", nearDistance, file);
    const bool hasFar = readFiniteNumber(element, L"ZFAR", farDistance, file);
    // The distances are accepted or refused as a pair, a missing one being represented by the
    // present value. With the defaults 0.1 and 100, a file with only ZNEAR 200 fails against the
    // far distance of 100, and both stay as they were.
    if (hasNear || hasFar) {
        // Compared as floats because the matrices hold floats: 1.0 and 1.00000001 differ as
        // doubles but are the same float, which would leave no depth range. A far distance beyond
        // the float range becomes infinite and fails the finite test.
        const float nearFloat = float(nearDistance), farFloat = float(farDistance);
        if (nearFloat >= kMinNearDistance && std::isfinite(farFloat) && farFloat > nearFloat) {
            // Stored directly, like the field of view above, where setNearFar would also rebuild
            // the projection. The stored matrices keep the old values until buildProjectionMatrix
            // runs.
            m_near = nearDistance;
            m_far = farDistance;
        } else {
            logFileProblem(element, file, L"ZNEAR " + formatG(nearDistance) + L" and ZFAR " + formatG(farDistance)
                                              + L" are no distances with " + formatG(kMinNearDistance)
                                              + L" <= near < far; keeping " + formatG(m_near)
                                              + L" and " + formatG(m_far));
        }
    }
    if (const XMLAttribute* text = element.getAttribute(L"USER_STRING"))
        m_userString = text->getValueCopy();
    readUnsigned(element, L"USER_ID", m_userId);

    if (const XMLNode* focus = element.getChild(L"FOCAL_PARAMS")) {
        // Read into locals so that m_focus receives only capped counts from a file. Too large a
        // count is lowered rather than refused: 200 samples become 64. The caps hold for files
        // only, as getFocusParams hands out the settings themselves.
        unsigned samples = m_focus.samples, rings = m_focus.rings;
        if (readUnsigned(*focus, L"FOCAL_SAMPLES", samples) && samples > kMaxFocalSamples) {
            logFileProblem(*focus, file, L"FOCAL_SAMPLES " + formatUnsigned(samples) + L" is more than "
                                             + formatUnsigned(kMaxFocalSamples) + L"; using that");
            samples = kMaxFocalSamples;
        }
        if (readUnsigned(*focus, L"FOCAL_RINGS", rings) && rings > kMaxFocalRings) {
            logFileProblem(*focus, file, L"FOCAL_RINGS " + formatUnsigned(rings) + L" is more than "
                                             + formatUnsigned(kMaxFocalRings) + L"; using that");
            rings = kMaxFocalRings;
        }
        m_focus.samples = samples;
        m_focus.rings = rings;
        readFiniteNumber(*focus, L"FOCAL_WINKEL", m_focus.angle, file);
        // Goes through a local because a negative rate is finite and would pass readFiniteNumber
        // straight into the settings. Zero is accepted.
        float speed = m_focus.changeSpeed;
        if (readFiniteNumber(*focus, L"FOCAL_CHANGE_SPEED", speed, file)) {
            if (speed >= 0.0f)
                m_focus.changeSpeed = speed;
            else
                logFileProblem(*focus, file, L"FOCAL_CHANGE_SPEED " + formatG(speed) + L" is negative; keeping "
                                                 + formatG(m_focus.changeSpeed));
        }
        readFiniteNumber(*focus, L"FOCAL_LENGTH_MIN", m_focus.lengthMin, file);
        readFiniteNumber(*focus, L"FOCAL_LENGTH_MAX", m_focus.lengthMax, file);
        readBool(*focus, L"CALC_FOCAL_LENGTH", m_focus.calcLength);
        readBool(*focus, L"CALC_FOCAL_DIST", m_focus.calcDistance);
        // A missing attribute keeps the present type, but an unknown word switches the calculation
        // off instead of keeping it. The comparison is case-sensitive, so "zbuffer" ends as
        // FDCT_NULL.
        if (const XMLAttribute* type = focus->getAttribute(L"CALC_TYPE")) {
            const std::wstring word = type->getValueCopy();
            if (word == L"ZBUFFER")
                m_focus.calcType = FDCT_ZBUFFER;
            else if (word == L"OTHER")
                m_focus.calcType = FDCT_OTHER;
            else
                m_focus.calcType = FDCT_NULL;
            // FDCT_NULL reaches the same branch as an unknown word, so this second test keeps the
            // valid word out of the log.
            if (word != L"ZBUFFER" && word != L"OTHER" && word != L"FDCT_NULL")
                logFileProblem(*focus, file, L"CALC_TYPE \"" + word + L"\" is no focus calculation; using FDCT_NULL");
        }
    }

    // Working copies of the present keys and speeds. They come from two separate elements, either
    // of which may be missing or incomplete, while setKey takes code and speed together; entries
    // the file lacks therefore pass through unchanged.
    unsigned char codes[CK_COUNT];
    float speeds[CK_COUNT];
    for (int i = 0; i < CK_COUNT; ++i) {
        codes[i] = m_keyCodes[i];
        speeds[i] = m_keySpeeds[i];
    }
    if (const XMLNode* keys = element.getChild(L"KEYS")) {
        readBool(*keys, L"DISABLE_KEYS", m_keysDisabled);
        const TastaturLayout* layout = TastaturLayoutManager::getInstance()->getActiveLayout();
        for (const CameraKeyEntry& entry : kCameraKeyEntries) {
            const XMLAttribute* name = keys->getAttribute(entry.name);
            if (!name)
                continue;
            const std::wstring text = name->getValueCopy();
            unsigned char code = 0;
            // The active layout's names take precedence; DirectInput names are tried when it has
            // no match or there is no layout. Whatever a failed lookup left in `code` is
            // overwritten by nameToScanCode.
            if (!text.empty() && !(layout && layout->findKeyByName(text, code)))
                code = nameToScanCode(text);
            // Code 0 for a text that is not empty means the name was not found. Unlike a bad
            // number, it does not keep the old value: the motion loses its key.
            if (!text.empty() && code == 0)
                logFileProblem(*keys, file, std::wstring(entry.name) + L" \"" + text + L"\" names no key; the motion has none");
            codes[entry.motion] = code;
        }
    }
    if (const XMLNode* keySpeeds = element.getChild(L"SPEED_KEYS"))
        for (const CameraKeyEntry& entry : kCameraKeyEntries)
            readFiniteNumber(*keySpeeds, entry.name, speeds[entry.motion], file);
    for (int i = 0; i < CK_COUNT; ++i)
        setKey(CameraKey(i), codes[i], speeds[i]);
}

// [SECTION] Reading helpers

void Camera::logFileProblem(const XMLNode& node, const std::wstring& file, const std::wstring& message) const
{
    // The line is that of the node passed in, so callers pass the child element when the problem
    // lies there. The name is the one the camera already has, since readElement does not read it.
    logDataError(file, node.getLine(), L"camera \"" + getName() + L"\": " + message);
}

// Returns false both for a missing attribute and for a bad one, but logs only the bad one. The
// field is untouched in both cases, so callers preset it with the value to keep.
bool Camera::readFiniteNumber(const XMLNode& node, const wchar_t* key, double& field, const std::wstring& file) const
{
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return false;
    const double value = attribute->getDouble();
    if (!std::isfinite(value)) {
        logFileProblem(node, file, node.getName() + L" " + key + L" \"" + attribute->getValueCopy()
                                       + L"\" is no finite number; keeping " + formatG(field));
        return false;
    }
    field = value;
    return true;
}

// Tests the value at the width it is stored in. A number such as 1e300 is finite as a double but
// not as a float, so passing through the double version and narrowing afterwards could store an
// infinity.
bool Camera::readFiniteNumber(const XMLNode& node, const wchar_t* key, float& field, const std::wstring& file) const
{
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return false;
    const float value = attribute->getFloat();
    if (!std::isfinite(value)) {
        logFileProblem(node, file, node.getName() + L" " + key + L" \"" + attribute->getValueCopy()
                                       + L"\" is no finite number; keeping " + formatG(field));
        return false;
    }
    field = value;
    return true;
}

// True says only that the child exists, not that a coordinate was taken. With `point` at (0, 5,
// 0), a child holding just X="3" gives (3, 5, 0). No range is checked here; isUsableView does that
// for finished points.
bool Camera::readPoint(const XMLNode& element, const wchar_t* name, D3DXVECTOR3& point, const std::wstring& file) const
{
    const XMLNode* child = element.getChild(name);
    if (!child)
        return false;
    readFiniteNumber(*child, L"X", point.x, file);
    readFiniteNumber(*child, L"Y", point.y, file);
    readFiniteNumber(*child, L"Z", point.z, file);
    return true;
}

bool Camera::isUsableView(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const D3DXVECTOR3& up)
{
    // Written as a negated "<=" so that NaN is refused too, as each comparison with it is false.
    // Exactly 1e7 still passes. The up vector has no such limit and is judged only through the
    // matrix below.
    for (const D3DXVECTOR3* point : {&eye, &target})
        if (!(std::fabs(point->x) <= MAX_FILE_COORDINATE && std::fabs(point->y) <= MAX_FILE_COORDINATE
              && std::fabs(point->z) <= MAX_FILE_COORDINATE))
            return false;
    D3DXMATRIX view;
    // Builds a trial view and judges the result instead of testing the vectors. Eye (0, 0, 0),
    // target (0, 0, 5) and up (0, 1, 0) give the identity, determinant 1, and pass; with up (0, 0,
    // 1) the sideways axis, the cross product of up and line of sight, vanishes, the determinant
    // is 0 and the view is refused.
    D3DXMatrixLookAtLH(&view, &eye, &target, &up);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (!std::isfinite(view.m[row][column]))
                return false;
    // A proper view turns without scaling: its determinant is 1. Eye on the target, an up
    // vector of no length or one along the line of sight leave an axis of no length.
    return std::fabs(D3DXMatrixDeterminant(&view) - 1.0f) < 1e-3f;
}

} // namespace Lanthorn
