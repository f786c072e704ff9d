// Text styles (see the header).

#include "engine/graphics/FontStyle.h"

#include "engine/core/XMLNode.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Lanthorn {

namespace {

// Reads text styles from XML, blends two of them and turns halo settings into pixel offsets at
// which copies of a text are drawn. Loading overwrites only the values whose keys are present.
// `haloOffsets` works in floating point and passes each result through `truncToPixels`, while
// colours stay as float channels until `colourToD3D` packs them. The constant turns a sample's
// share of the circle into radians.
constexpr double kPi = 3.14159265358979323846;

// Reads a hexadecimal AARRGGBB colour attribute into `colour` when it is present.
void readColour(XMLNode& node, const wchar_t* key, D3DXCOLOR& colour)
{
    // Without the key the colour keeps its value. With 80FF0000, red becomes 1 and alpha 128/255,
    // about 0.5.
    if (const XMLAttribute* attribute = node.getAttribute(key))
        colour = D3DXCOLOR(DWORD(attribute->getHex()));
}

// Reads a decimal attribute into `value` when it is present.
void readFloat(XMLNode& node, const wchar_t* key, float& value)
{
    if (const XMLAttribute* attribute = node.getAttribute(key))
        value = float(attribute->getDouble());
}

// `t` is not clamped: 0 gives `from`, 1 gives `to`, and values outside that range extrapolate.
D3DXCOLOR lerp(const D3DXCOLOR& from, const D3DXCOLOR& to, float t)
{
    return D3DXCOLOR(from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                     from.a + (to.a - from.a) * t);
}

float lerp(float from, float to, float t)
{
    return from + (to - from) * t;
}

// Rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128. The negated test also sends NaN to 0.
DWORD channel(float c)
{
    if (c >= 1.0f)
        return 255;
    if (!(c > 0.0f))
        return 0;
    return DWORD(std::trunc(double(c) * 255.0 + 0.5));
}

} // namespace

// Opaque red 1, green 0.5, blue 0 packs to 0xFFFF8000. Since `channel` stays within 0 to 255, no
// channel spills into its neighbour.
D3DCOLOR colourToD3D(const D3DXCOLOR& colour)
{
    return (channel(colour.a) << 24) | (channel(colour.r) << 16) | (channel(colour.g) << 8) | channel(colour.b);
}

int truncToPixels(double value)
{
    // Only NaN differs from itself. This test and the limits below keep the cast defined, as
    // converting a double outside the range of int is not. Truncation goes towards zero: -2.7
    // becomes -2.
    if (!(value == value))
        return 0;
    value = std::trunc(value);
    if (value > 1.0e6)
        return 1000000;
    if (value < -1.0e6)
        return -1000000;
    return int(value);
}

FontStyle::FontStyle() = default;

FontStyle::FontStyle(XMLNode& node) : NamedObject(node)
{
    load(node);
}

// Fields are listed by hand, so a new one has to be added here, in `operator=` and in
// `interpolate`.
FontStyle::FontStyle(const FontStyle& other)
    : NamedObject(other),
      m_foreground(other.m_foreground),
      m_halo(other.m_halo),
      m_drawHalo(other.m_drawHalo),
      m_radius(other.m_radius),
      m_samples(other.m_samples),
      m_rings(other.m_rings),
      m_shadow(other.m_shadow)
{
}

FontStyle& FontStyle::operator=(const FontStyle& other)
{
    if (this == &other)
        return *this;
    NamedObject::operator=(other);
    m_foreground = other.m_foreground;
    m_halo = other.m_halo;
    m_drawHalo = other.m_drawHalo;
    m_radius = other.m_radius;
    m_samples = other.m_samples;
    m_rings = other.m_rings;
    m_shadow = other.m_shadow;
    return *this;
}

void FontStyle::load(XMLNode& node)
{
    NamedObject::load(node);
    readColour(node, L"COLOR_VG", m_foreground);
    readColour(node, L"COLOR_HG", m_halo);
    if (const XMLAttribute* attribute = node.getAttribute(L"DRAW_HG"))
        m_drawHalo = attribute->getBool();
    readFloat(node, L"RADIUS", m_radius);
    readFloat(node, L"RINGS", m_rings);
    readFloat(node, L"SAMPLES", m_samples);
    // SHADOW="x [y]": one number sets both, a second sets y.
    if (XMLAttribute* attribute = node.getAttribute(L"SHADOW")) {
        // The caller owns the list. "3 5" gives x 3 and y 5; "2" gives 2 for both.
        std::unique_ptr<XMLValueList> values(attribute->getValueList(L' '));
        if (const XMLProperty* x = values->get(0)) {
            m_shadow.x = float(x->getDouble());
            m_shadow.y = m_shadow.x;
        }
        if (const XMLProperty* y = values->get(1))
            m_shadow.y = float(y->getDouble());
    }
    // Read after the attribute, so a child element wins over it. Here X alone leaves y as it was.
    if (XMLNode* shadow = node.getChild(L"SHADOW")) {
        readFloat(*shadow, L"X", m_shadow.x);
        readFloat(*shadow, L"Y", m_shadow.y);
        shadow->markRead();
    }
}

void FontStyle::interpolate(FontStyle& out, const FontStyle& from, const FontStyle& to, float t)
{
    // The flag cannot be blended, so the halo is on for the whole transition if either end has it.
    // `out` may be one of the inputs, because each field is computed before it is stored; its name
    // is left alone.
    const bool drawHalo = from.m_drawHalo || to.m_drawHalo;
    out.m_foreground = lerp(from.m_foreground, to.m_foreground, t);
    out.m_halo = lerp(from.m_halo, to.m_halo, t);
    out.m_radius = lerp(from.m_radius, to.m_radius, t);
    out.m_samples = lerp(from.m_samples, to.m_samples, t);
    out.m_rings = lerp(from.m_rings, to.m_rings, t);
    out.m_shadow = D3DXVECTOR2(lerp(from.m_shadow.x, to.m_shadow.x, t), lerp(from.m_shadow.y, to.m_shadow.y, t));
    out.m_drawHalo = drawHalo;
}

void FontStyle::haloOffsets(std::vector<POINT>& out) const
{
    out.clear();
    if (!m_drawHalo)
        return;
    // A shadow copy below one sample; circles above none (both for 0 < SAMPLES < 1).
    if (m_samples < 1.0f)
        out.push_back(POINT{truncToPixels(m_shadow.x), truncToPixels(m_shadow.y)});
    // Written as negations so that NaN also ends here.
    if (!(m_samples > 0.0f) || !(m_rings > 0.0f))
        return;
    // A divisor that truncates to 0 (SAMPLES or RINGS between 0 and 1) counts as 1.
    const double sampleDivisor = std::max(1.0, std::trunc(double(m_samples)));
    const double ringDivisor = std::max(1.0, std::trunc(double(m_rings)));
    // The loop compares with the untruncated value: SAMPLES 2.5 allows s = 0, 1 and 2 with divisor
    // 2, so the third angle is a full turn and falls on the first.
    for (int s = 0; s < m_samples && s < MAX_HALO_SAMPLES; ++s) {
        const double angle = double(s) / sampleDivisor * 2.0 * kPi;
        const double cosine = std::cos(angle);
        const double sine = std::sin(angle);
        for (int j = 1; j <= MAX_HALO_RINGS; ++j) {
            // With RINGS 2, RADIUS 4 and no shadow, sample 0 gives x = 1/2 * 4 = 2, then 2/2 * 4 =
            // 4. The shadow shifts the whole circle.
            out.push_back(POINT{truncToPixels(j * cosine / ringDivisor * m_radius + m_shadow.x),
                                truncToPixels(j * sine / ringDivisor * m_radius + m_shadow.y)});
            // Tested after the push, so each sample gets at least one ring. RINGS 2.5 goes on to j
            // = 3 with divisor 2, which lies at 1.5 times the radius.
            if (!(float(j) < m_rings))
                break;
        }
    }
}

} // namespace Lanthorn
