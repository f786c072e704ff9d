/*
 * Turns XML elements into a tree of functions over a 2D position, then answers a position with one
 * float or a four-component vector. Constructors read the keys into fields that already hold
 * defaults, so an absent or unusable key leaves the default standing, bar a few cases handled on
 * the spot. Evaluation hands the same position down the tree and combines the answers on the way
 * up. Each node applies its own inversion: combinators to the finished result, RANGE and the
 * vector of a map before mapping to the target range. Parents own their children and copy them
 * deeply, while copies of a map share one locked image.
 */
#include "engine/world/ParameterKinds.h"

#include "engine/core/XMLNode.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/world/BaseObjekt.h"
#include "engine/world/HeightMap.h"
#include "engine/world/ValueNoise.h"
#include "platform/Clock.h"

#include <cmath>
#include <sstream>

// The node kinds of terrain parameters: reading their keys and evaluating them. The factory,
// the base and the layer list are in Parameter.cpp.
//
// [SECTION] Reading keys
// [SECTION] Leaves
// [SECTION] Image channels
// [SECTION] Combinators
// [SECTION] Range

namespace Lanthorn {

namespace {

// [SECTION] Reading keys

// The text split at blanks, empty pieces dropped.
std::vector<std::wstring> splitParameterList(const std::wstring& text)
{
    std::vector<std::wstring> pieces;
    std::wistringstream stream(text);
    std::wstring piece;
    // Extraction skips any run of whitespace, so an empty or all-blank text gives an empty list.
    while (stream >> piece)
        pieces.push_back(piece);
    return pieces;
}

// Reads up to `count` numbers of the list attribute `key` into `fields`; a number that is no
// finite float is logged and leaves its field. With `fillRest` the k-th number is written to
// fields k to count - 1, so one number fills them all.
void readFloatList(const XMLNode& node, const wchar_t* key, float* fields, size_t count, bool fillRest)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return;
    // With `fillRest` and four fields, "0 5" first writes 0 to all four, then 5 to the last three:
    // 0 5 5 5. An unreadable piece still uses up its place, so "1 x 3" gives 1 1 3 3. Pieces
    // beyond `count` are ignored.
    const std::vector<std::wstring> pieces = splitParameterList(attribute->getValue());
    for (size_t k = 0; k < pieces.size() && k < count; ++k) {
        float value = 0.0f;
        if (!readObjektFloat(node, XMLProperty(pieces[k]), key, value))
            continue;
        for (size_t i = k; i < (fillRest ? count : k + 1); ++i)
            fields[i] = value;
    }
}

void readVector2(const XMLNode& node, const wchar_t* key, D3DXVECTOR2& field)
{
    // Seeded from the field, so a list with one number changes x and keeps the y that was there.
    float values[2] = {field.x, field.y};
    readFloatList(node, key, values, 2, false);
    field = D3DXVECTOR2(values[0], values[1]);
}

// Reads the attribute `key` into a double when it is a finite number; logs it otherwise.
void readDouble(const XMLNode& node, const wchar_t* key, double& field)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return;
    const double value = attribute->getDouble();
    // The field is written only after this test, so an infinity or NaN never replaces the default.
    if (!std::isfinite(value)) {
        logObjektData(node, std::wstring(key) + L" \"" + attribute->getValueCopy() + L"\" is no finite number; ignored");
        return;
    }
    field = value;
}

// The vector with each component turned into 1 - c when `invert` is set.
D3DXVECTOR4 inverted(const D3DXVECTOR4& v, bool invert)
{
    return invert ? D3DXVECTOR4(1.0f - v.x, 1.0f - v.y, 1.0f - v.z, 1.0f - v.w) : v;
}

// The value held to low .. high (low wins when the two cross).
float clampTo(float value, float low, float high)
{
    // NaN fails both comparisons and comes back unchanged, so callers that can produce it must
    // catch it first. The low test runs last: 0.5 held to 1 .. 0 becomes 0, then 1.
    if (value > high)
        value = high;
    if (value < low)
        value = low;
    return value;
}

} // namespace

// [SECTION] Leaves

ParameterStatic::ParameterStatic(const XMLNode& node) : Parameter(node)
{
    readObjektFloat(node, L"VALUE", m_value);
    // D3DXVECTOR4 converts to a pointer to its four floats, which lets the list reader fill it in
    // place. "VALUE" and "VECTOR" are independent: setting one does not change the other's result.
    readFloatList(node, L"VECTOR", m_vector, 4, false);
}

float ParameterStatic::evaluate(const D3DXVECTOR2&) const
{
    return inv(m_value);
}

D3DXVECTOR4 ParameterStatic::evaluateVector(const D3DXVECTOR2&) const
{
    return inverted(m_vector, m_invert);
}

ParameterDist::ParameterDist(const XMLNode& node) : Parameter(node)
{
    readVector2(node, L"CENTER", m_centre);
    readVector2(node, L"FALLOFF", m_falloff);
    readVector2(node, L"VALUE", m_value);
}

ParameterDist::ParameterDist(const D3DXVECTOR2& centre, const D3DXVECTOR2& falloff, const D3DXVECTOR2& value)
    : m_centre(centre), m_falloff(falloff), m_value(value)
{
}

// Computes t as 1 at the inner distance and 0 at the outer one, then blends from the outer value
// towards the inner. With falloff (0, 0.5) and value (1, 0), a distance of 0.25 gives t = -0.25 /
// -0.5 = 0.5 and the result 0.5; at 0.8 t is -0.6, held to 0, so the outer value applies.
float ParameterDist::evaluate(const D3DXVECTOR2& position) const
{
    const float dx = position.x - m_centre.x;
    const float dy = position.y - m_centre.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // Equal distances divide by zero on purpose: a hard edge (0 / 0 counts as the inner side).
    float t = (distance - m_falloff.y) / (m_falloff.x - m_falloff.y);
    if (std::isnan(t))
        t = 1.0f;
    t = clampTo(t, 0.0f, 1.0f);
    return inv(m_value.y + (m_value.x - m_value.y) * t);
}

ParameterHeight::ParameterHeight(const XMLNode& node) : Parameter(node)
{
    readObjektFloat(node, L"MIN", m_min);
    readObjektFloat(node, L"MAX", m_max);
    readObjektFloat(node, L"TRANSITION", m_transition);
    if (const XMLAttribute* name = node.getAttribute(L"HEIGHTMAP"))
        m_heightMap = name->getValue();
}

float ParameterHeight::band(float value) const
{
    // The limits themselves lie outside the band: with "MIN" 0 a value of exactly 0 gives 0. Past
    // this test both differences below are positive.
    if (value <= m_min || value >= m_max)
        return 0.0f;
    // With "MIN" 0, "MAX" 90 and "TRANSITION" 10, a value of 4 gives 0.4, 45 gives 1 and 85 gives
    // 0.5. A transition of 0 is never greater than a positive difference, so neither division runs
    // with a zero divisor.
    if (m_transition > value - m_min)
        return (value - m_min) / m_transition;
    if (m_transition > m_max - value)
        return (m_max - value) / m_transition;
    return 1.0f;
}

bool ParameterHeight::measure(const D3DXVECTOR2& position, float& value) const
{
    // Looked up by name at each call, so the node keeps no pointer to a terrain that might be gone
    // by the next evaluation.
    const HeightMap* heightMap = findHeightMap(m_heightMap);
    if (!heightMap)
        return false;
    value = heightMap->getHeightAtUV(position);
    return true;
}

float ParameterHeight::evaluate(const D3DXVECTOR2& position) const
{
    float value = 0.0f;
    // `measure` is virtual: the slope kind replaces only the measured quantity and reuses this
    // band and inversion. A missing terrain counts as 0 before inversion, so `inv` still applies
    // to it.
    return inv(measure(position, value) ? band(value) : 0.0f);
}

bool ParameterNormal::measure(const D3DXVECTOR2& position, float& value) const
{
    const HeightMap* heightMap = findHeightMap(m_heightMap);
    if (!heightMap)
        return false;
    D3DXVECTOR3 normal(0.0f, 1.0f, 0.0f);
    heightMap->getNormalAtUV(normal, position, true);
    // The absolute value makes a normal pointing down count like one pointing up. The clamp
    // matters because rounding can leave a unit normal's y just above 1, where acos gives NaN.
    const float up = clampTo(std::fabs(normal.y), 0.0f, 1.0f);
    // The factor turns radians into degrees, the unit of the limits: y = 1 gives 0, y = 0.5 gives
    // 60 and y = 0 gives 90.
    value = std::acos(up) * 57.295776f;
    return true;
}

ParameterPerlin::ParameterPerlin(const XMLNode& node) : Parameter(node)
{
    readDouble(node, L"PERSISTANCE", m_persistence);
    readInt(node, L"ANZAHL", m_octaves);
    // Only the upper side is corrected. A count of 0 or less is kept as read and merely logged, so
    // `getOctaves` can return it.
    if (m_octaves > MAX_NOISE_OCTAVES) {
        logObjektData(node, L"ANZAHL " + std::to_wstring(m_octaves) + L" is more octaves than " +
                                std::to_wstring(MAX_NOISE_OCTAVES) + L"; held to " + std::to_wstring(MAX_NOISE_OCTAVES));
        m_octaves = MAX_NOISE_OCTAVES;
    } else if (m_octaves <= 0) {
        logObjektData(node, L"ANZAHL " + std::to_wstring(m_octaves) + L" gives no octave; the noise is 0");
    }
    // Without a seed the pattern varies from one load to the next. Clones copy the chosen seed and
    // so show the same noise as their source; a fixed pattern needs "SEED" in the data.
    if (!readInt(node, L"SEED", m_seed))
        m_seed = int(Platform::tickCount32());
    readVector2(node, L"SCALE", m_scale);
}

float ParameterPerlin::evaluate(const D3DXVECTOR2& position) const
{
    // Widened before multiplying, so a large scale does not round the product to float precision.
    const double x = double(m_scale.x) * double(position.x);
    const double y = double(m_scale.y) * double(position.y);
    return inv(float(valueNoise2D(x, y, m_persistence, m_octaves, m_seed)));
}

// [SECTION] Image channels

// The texture of a map node and its clones, locked over its rectangle of use: the one copy of
// the image they all read. The last of them to go unlocks and releases it.
class ParameterMap::LockedImage {
public:
    explicit LockedImage(Texture2D* texture) : m_texture(texture) {}
    ~LockedImage()
    {
        // Unlocking comes first because the release may drop the last reference and destroy the
        // texture.
        m_texture->unlockRect(0);
        m_texture->release();
    }
    // A copy would unlock and release the same texture a second time; sharing goes through the
    // shared_ptr instead.
    LockedImage(const LockedImage&) = delete;
    LockedImage& operator=(const LockedImage&) = delete;

    Texture2D* texture() const { return m_texture; }

private:
    Texture2D* m_texture;
};

ParameterMap::ParameterMap(const XMLNode& node) : Parameter(node)
{
    const XMLNode* list = node.getChild(L"TEXTUREN");
    const XMLAttribute* name = node.getAttribute(L"TEXTUR");
    if (list && name) {
        // The list's textures live in a manager of this node alone; the one it uses keeps a
        // reference of its own when the manager goes.
        TextureManager textures;
        textures.loadTextures(*list, TextureSizeLimits());
        // Having only one of the two keys, or a name not in the list, leaves the node unloaded yet
        // usable; the remaining keys are still read.
        Texture2D* texture = textures.getTexture2D(name->getValue());
        if (texture) {
            texture->addRef();
            adopt(texture);
        } else {
            logObjektData(node, L"TEXTUR \"" + name->getValue() + L"\" is not in its TEXTUREN list; the map gives 0");
        }
    } else if (list || name) {
        logObjektData(node, L"needs both TEXTUR and TEXTUREN; the map gives 0");
    }

    if (const XMLAttribute* channels = node.getAttribute(L"CHANNEL")) {
        // Cleared because the list replaces the default of all four channels. A "CHANNEL" without
        // a usable letter therefore selects nothing.
        m_channelMask = 0;
        m_channelCount = 0;
        addChannels(splitParameterList(channels->getValue()));
    }
    if (const XMLNode* channels = node.getChild(L"CHANNEL")) {
        // Cleared again, so a child element replaces the attribute instead of adding to it:
        // attribute "R G" with a child holding A selects A alone.
        m_channelMask = 0;
        m_channelCount = 0;
        std::vector<std::wstring> letters;
        for (const XMLProperty* value : channels->properties())
            letters.push_back(value->getValue());
        addChannels(letters);
    }
    if (m_channelCount == 0)
        logObjektData(node, L"CHANNEL selects none of A, R, G and B; the map's value is 0");

    if (const XMLAttribute* interpolation = node.getAttribute(L"INTERPOLATION")) {
        const std::wstring& word = interpolation->getValue();
        if (word == L"LINEAR")
            m_interpolation = 1;
        else if (word == L"CATMULL")
            m_interpolation = 2;
        else if (word != L"POINT")
            logObjektData(node, L"INTERPOLATION \"" + word + L"\" is none of POINT, LINEAR and CATMULL; POINT taken");
    }
    readObjektFloat(node, L"VEC_FAKTOR", m_vectorFactor);
    readObjektFloat(node, L"VEC_OFFSET", m_vectorOffset);
}

ParameterMap::ParameterMap(const std::wstring& fileName)
{
    // The new texture's reference passes to `adopt` on success and is released here on failure,
    // leaving the node unloaded.
    Texture2D* texture = new Texture2D();
    if (texture->loadFromFile(fileName, TextureSizeLimits(), TextureCreateParams()))
        adopt(texture);
    else
        texture->release();
}

void ParameterMap::adopt(Texture2D* texture)
{
    const RECT whole = texture->getRect();
    D3DLOCKED_RECT locked{};
    // On failure the reference is released directly and no LockedImage is made, since its
    // destructor would unlock a texture that was never locked.
    if (!texture->lockRect(0, locked, &whole, 0)) {
        texture->release();
        return;
    }
    // From here the lock and the reference last as long as the shared image. Cloning the node
    // copies only the shared_ptr, so the texture is neither loaded nor locked again.
    m_image = std::make_shared<LockedImage>(texture);
}

Texture2D* ParameterMap::getTexture() const
{
    return m_image ? m_image->texture() : nullptr;
}

void ParameterMap::addChannels(const std::vector<std::wstring>& letters)
{
    for (const std::wstring& letter : letters) {
        unsigned bit = 0;
        if (letter == L"A")
            bit = CHANNEL_A;
        else if (letter == L"R")
            bit = CHANNEL_R;
        else if (letter == L"G")
            bit = CHANNEL_G;
        else if (letter == L"B")
            bit = CHANNEL_B;
        // Letters are matched in upper case only; any other text adds neither a bit nor a count.
        if (bit != 0) {
            m_channelMask |= bit;
            ++m_channelCount;
        }
    }
}

void ParameterMap::setChannels(unsigned mask)
{
    m_channelMask = mask;
    m_channelCount = 0;
    // Counts only the four known bits, so a stray higher bit in the mask cannot distort the
    // divisor of the mean.
    for (unsigned bit : {CHANNEL_A, CHANNEL_R, CHANNEL_G, CHANNEL_B})
        if (mask & bit)
            ++m_channelCount;
}

bool ParameterMap::sample(const D3DXVECTOR2& position, D3DXCOLOR& colour) const
{
    // The null test must come first; it keeps an unloaded node from dereferencing its image.
    return m_image && m_image->texture()->samplePixel(colour, position.x, position.y, m_interpolation);
}

float ParameterMap::evaluate(const D3DXVECTOR2& position) const
{
    D3DXCOLOR colour;
    // A map that selects no channel gives 0 rather than 0 / 0.
    if (m_channelCount == 0 || !sample(position, colour))
        return inv(0.0f);
    float sum = 0.0f;
    if (m_channelMask & CHANNEL_A)
        sum += colour.a;
    if (m_channelMask & CHANNEL_R)
        sum += colour.r;
    if (m_channelMask & CHANNEL_G)
        sum += colour.g;
    if (m_channelMask & CHANNEL_B)
        sum += colour.b;
    // With R and G selected and values 0.2 and 0.6, the mean is 0.8 / 2 = 0.4, taken before
    // inversion.
    return inv(sum / float(m_channelCount));
}

D3DXVECTOR4 ParameterMap::evaluateVector(const D3DXVECTOR2& position) const
{
    D3DXCOLOR colour;
    if (!sample(position, colour))
        return Parameter::evaluateVector(position);
    // Inversion acts on the raw colour, before factor and offset. With factor 2 and offset -1, a
    // channel of 0.25 maps to -0.5, and inverted, as 0.75, to 0.5. The channel mask plays no part:
    // red, green, blue and alpha always go to x, y, z and w.
    const D3DXVECTOR4 channels = inverted(D3DXVECTOR4(colour.r, colour.g, colour.b, colour.a), m_invert);
    return D3DXVECTOR4(m_vectorOffset + m_vectorFactor * channels.x, m_vectorOffset + m_vectorFactor * channels.y,
                       m_vectorOffset + m_vectorFactor * channels.z, m_vectorOffset + m_vectorFactor * channels.w);
}

// [SECTION] Combinators

ParameterGroup::ParameterGroup(const XMLNode& node, int depth) : Parameter(node)
{
    for (const XMLNode* child : node.children())
        if (child->getNameView() == L"PARAMETER")
            addChild(createParameterAt(*child, depth + 1));
}

ParameterGroup::ParameterGroup(const ParameterGroup& other) : Parameter(other)
{
    m_children.reserve(other.m_children.size());
    // Each child is cloned, since both groups delete their children in their destructors; sharing
    // the pointers would delete them twice. The derived kinds get this through their implicit copy
    // constructors.
    for (const Parameter* child : other.m_children)
        m_children.push_back(child->clone());
}

ParameterGroup::~ParameterGroup()
{
    for (Parameter* child : m_children)
        delete child;
}

void ParameterGroup::addChild(Parameter* child)
{
    if (child)
        m_children.push_back(child);
}

float ParameterMAX::evaluate(const D3DXVECTOR2& position) const
{
    if (m_children.empty())
        return inv(0.0f);
    // Starts from the first child and not from 0, so children that are all negative still give
    // their true maximum: -2 and -1 give -1.
    float result = m_children[0]->evaluate(position);
    for (size_t i = 1; i < m_children.size(); ++i) {
        const float value = m_children[i]->evaluate(position);
        if (value > result)
            result = value;
    }
    return inv(result);
}

D3DXVECTOR4 ParameterMAX::evaluateVector(const D3DXVECTOR2& position) const
{
    if (m_children.empty())
        return Parameter::evaluateVector(position);
    D3DXVECTOR4 result = m_children[0]->evaluateVector(position);
    for (size_t i = 1; i < m_children.size(); ++i) {
        const D3DXVECTOR4 value = m_children[i]->evaluateVector(position);
        // Components are compared separately, so the result can mix children: (1, 0, 0, 0) and (0,
        // 1, 0, 0) give (1, 1, 0, 0).
        for (int k = 0; k < 4; ++k)
            if (value[k] > result[k])
                result[k] = value[k];
    }
    return inverted(result, m_invert);
}

float ParameterMIN::evaluate(const D3DXVECTOR2& position) const
{
    // For values in 0 .. 1 the empty result 1 is neutral; it is inverted like any other.
    if (m_children.empty())
        return inv(1.0f);
    // Starts from the first child, so children that are all above 1 are not cut down to 1.
    float result = m_children[0]->evaluate(position);
    for (size_t i = 1; i < m_children.size(); ++i) {
        const float value = m_children[i]->evaluate(position);
        if (value < result)
            result = value;
    }
    return inv(result);
}

D3DXVECTOR4 ParameterMIN::evaluateVector(const D3DXVECTOR2& position) const
{
    if (m_children.empty())
        return Parameter::evaluateVector(position);
    D3DXVECTOR4 result = m_children[0]->evaluateVector(position);
    for (size_t i = 1; i < m_children.size(); ++i) {
        const D3DXVECTOR4 value = m_children[i]->evaluateVector(position);
        for (int k = 0; k < 4; ++k)
            if (value[k] < result[k])
                result[k] = value[k];
    }
    return inverted(result, m_invert);
}

ParameterSUM::ParameterSUM(const XMLNode& node, int depth) : ParameterGroup(node, depth)
{
    readBool(node, L"CLAMP", m_clamp);
}

float ParameterSUM::evaluate(const D3DXVECTOR2& position) const
{
    float sum = 0.0f;
    for (const Parameter* child : m_children)
        sum += child->evaluate(position);
    // Clamped after adding and before inverting: 0.7 and 0.6 add to 1.3, which is held to 1 and
    // then inverted. Clamping each child instead would give other sums once negative values occur.
    if (m_clamp)
        sum = clampTo(sum, 0.0f, 1.0f);
    return inv(sum);
}

D3DXVECTOR4 ParameterSUM::evaluateVector(const D3DXVECTOR2& position) const
{
    // An empty group answers with the base's vector, not with the zeros the loop would leave.
    if (m_children.empty())
        return Parameter::evaluateVector(position);
    D3DXVECTOR4 sum(0.0f, 0.0f, 0.0f, 0.0f);
    for (const Parameter* child : m_children)
        sum += child->evaluateVector(position);
    return inverted(sum, m_invert);
}

float ParameterMUL::evaluate(const D3DXVECTOR2& position) const
{
    // Starting at 1 leaves the first child's value unchanged and serves as the result without
    // children. A child at 0 masks out all the finite values of the others.
    float product = 1.0f;
    for (const Parameter* child : m_children)
        product *= child->evaluate(position);
    return inv(product);
}

D3DXVECTOR4 ParameterMUL::evaluateVector(const D3DXVECTOR2& position) const
{
    if (m_children.empty())
        return Parameter::evaluateVector(position);
    D3DXVECTOR4 product(1.0f, 1.0f, 1.0f, 1.0f);
    for (const Parameter* child : m_children) {
        const D3DXVECTOR4 value = child->evaluateVector(position);
        for (int k = 0; k < 4; ++k)
            product[k] *= value[k];
    }
    return inverted(product, m_invert);
}

// [SECTION] Range

ParameterRANGE::ParameterRANGE(const XMLNode& node, int depth) : Parameter(node)
{
    // One number sets the limit for all four components. The scalar result uses x alone, that is
    // the first number.
    readFloatList(node, L"MIN", m_min, 4, true);
    readFloatList(node, L"MAX", m_max, 4, true);
    readBool(node, L"CLAMP", m_clamp);
    if (const XMLNode* child = node.getChild(L"PARAMETER"))
        m_child = createParameterAt(*child, depth + 1);
}

ParameterRANGE::ParameterRANGE(const ParameterRANGE& other)
    : Parameter(other), m_child(other.m_child ? other.m_child->clone() : nullptr), m_min(other.m_min),
      m_max(other.m_max), m_clamp(other.m_clamp)
{
}

ParameterRANGE::~ParameterRANGE()
{
    delete m_child;
}

float ParameterRANGE::evaluate(const D3DXVECTOR2& position) const
{
    // Matches a child whose value is 0: uninverted it maps to the minimum, inverted to the
    // maximum.
    if (!m_child)
        return m_invert ? m_max.x : m_min.x;
    // Inversion precedes the mapping. With "MIN" 10 and "MAX" 20, a child value of 0.25 gives
    // 12.5, or 17.5 when inverted. With "CLAMP" the value is not scaled, so 0.25 becomes 10.
    // Without it nothing is cut off: 1.5 gives 25.
    const float value = inv(m_child->evaluate(position));
    if (m_clamp)
        return clampTo(value, m_min.x, m_max.x);
    return m_min.x + (m_max.x - m_min.x) * value;
}

D3DXVECTOR4 ParameterRANGE::evaluateVector(const D3DXVECTOR2& position) const
{
    if (!m_child)
        return m_invert ? m_max : m_min;
    D3DXVECTOR4 value = inverted(m_child->evaluateVector(position), m_invert);
    // Each component uses its own pair of limits, unlike the scalar form.
    for (int k = 0; k < 4; ++k)
        value[k] = m_clamp ? clampTo(value[k], m_min[k], m_max[k]) : m_min[k] + (m_max[k] - m_min[k]) * value[k];
    return value;
}

} // namespace Lanthorn
