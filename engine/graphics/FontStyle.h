#pragma once
// Text styles: how a text is coloured, and whether it gets a shadow or a halo.
//
// `FontStyle` is one named style of the font file's FONTSTYLE elements; the font manager
// (engine/graphics/FontManager.h) keeps them by name, and every text draw takes one. Labels
// blend between two styles with `interpolate`. With the halo flag set, the text is first
// drawn in the halo colour: once moved by the shadow offset when SAMPLES is below 1, and
// around circles (SAMPLES directions, RINGS rings up to RADIUS pixels, plus the shadow
// offset) when SAMPLES is above 0; then in the foreground colour.

#include "engine/core/NamedObject.h"
#include "platform/D3DXMath.h"
#include "platform/WinTypes.h"

#include <string>
#include <vector>

namespace Lanthorn {

class XMLNode;

// A colour as 0xAARRGGBB: each channel 255 at 1 or more, 0 at 0 or less (and for NaN),
// else trunc(c x 255 + 0.5).
D3DCOLOR colourToD3D(const D3DXCOLOR& colour);

// Converts a float offset to whole pixels (toward zero), kept inside +-1,000,000 so that any
// value, infinite or NaN included, converts safely (NaN gives 0).
int truncToPixels(double value);

// See the file comment.
class FontStyle : public NamedObject {
public:
    // The colours a style has when it names none: opaque white text, opaque black halo.
    static constexpr D3DCOLOR DEFAULT_FOREGROUND = 0xFFFFFFFF;
    static constexpr D3DCOLOR DEFAULT_HALO = 0xFF000000;

    // A style with the default colours, no halo and every number 0.
    FontStyle();
    // A style read from a FONTSTYLE element; missing keys keep the defaults.
    explicit FontStyle(XMLNode& node);
    // Copies the name and every field.
    FontStyle(const FontStyle& other);
    FontStyle& operator=(const FontStyle& other);

    // Reads the keys of a FONTSTYLE element that are present (NAME, COLOR_VG, COLOR_HG,
    // DRAW_HG, RADIUS, SAMPLES, RINGS, SHADOW and the SHADOW child's X and Y).
    void load(XMLNode& node) override;

    // out = from + (to - from) x t for the colours, radius, samples, rings and shadow; the halo
    // flag is set when either side has it. `out` may be `from` or `to`.
    static void interpolate(FontStyle& out, const FontStyle& from, const FontStyle& to, float t);

    const D3DXCOLOR& getForeground() const { return m_foreground; }
    void setForeground(const D3DXCOLOR& colour) { m_foreground = colour; }
    const D3DXCOLOR& getHalo() const { return m_halo; }
    void setHalo(const D3DXCOLOR& colour) { m_halo = colour; }
    bool getDrawHalo() const { return m_drawHalo; }
    void setDrawHalo(bool draw) { m_drawHalo = draw; }
    float getRadius() const { return m_radius; }
    void setRadius(float radius) { m_radius = radius; }
    float getSamples() const { return m_samples; }
    void setSamples(float samples) { m_samples = samples; }
    float getRings() const { return m_rings; }
    void setRings(float rings) { m_rings = rings; }
    const D3DXVECTOR2& getShadow() const { return m_shadow; }
    void setShadow(const D3DXVECTOR2& shadow) { m_shadow = shadow; }

    // The pixel offsets at which the halo colour is drawn, in drawing order: the shadow copy
    // when SAMPLES < 1, then SAMPLES directions x RINGS rings when SAMPLES > 0. Empty without
    // the halo flag. At most MAX_HALO_SAMPLES directions and MAX_HALO_RINGS rings are used.
    void haloOffsets(std::vector<POINT>& out) const;

    // Bounds of the halo loops, so that no style can make a draw endless.
    static constexpr int MAX_HALO_SAMPLES = 64;
    static constexpr int MAX_HALO_RINGS = 16;

private:
    D3DXCOLOR m_foreground{DEFAULT_FOREGROUND};
    D3DXCOLOR m_halo{DEFAULT_HALO};
    bool m_drawHalo = false;
    float m_radius = 0.0f;
    float m_samples = 0.0f;
    float m_rings = 0.0f;
    D3DXVECTOR2 m_shadow{0.0f, 0.0f};
};

} // namespace Lanthorn
