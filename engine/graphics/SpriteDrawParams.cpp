/*
 * Turns a placement or a target rectangle, a source rectangle and one mode per axis into a list of
 * quads that together fill the target. The builders set up a Fitter with the source and the target
 * lengths, tell it where local offsets land (along rotated axes or straight from a corner), and
 * then let runFittingRules choose which of its rules append pieces. A placement's centre and
 * position are settled in one helper, so the tiling and the hit-test quad share the same matrix.
 * Pieces are appended to the caller's vector, and what it already holds stays.
 */
#include "engine/graphics/SpriteDrawParams.h"

#include <cmath>
#include <cwctype>

namespace Lanthorn {

// [SECTION] Modes

SpriteDrawPartMode parseSpriteDrawPartMode(const std::wstring& word)
{
    struct Entry {
        const wchar_t* name;
        SpriteDrawPartMode mode;
    };
    static const Entry entries[] = {
        {L"SCALE", SDP_SCALE},           {L"REPEAT", SDP_REPEAT},
        {L"STRETCH", SDP_STRETCH},       {L"ALIGN_FRONT", SDP_ALIGN_FRONT},
        {L"ALIGN_BACK", SDP_ALIGN_BACK}, {L"CLAMP", SDP_CLAMP},
        {L"STRETCH_NUMBER", SDP_STRETCH_NUMBER}, {L"REPEAT_INT", SDP_REPEAT_INT},
    };
    // The whole word is upper-cased before comparing, so "sdp_Repeat" and "repeat" both find
    // SDP_REPEAT. Matching is exact otherwise: a word with surrounding spaces or two modes joined
    // together falls through to SDP_NONE.
    std::wstring upper = word;
    for (wchar_t& c : upper)
        c = static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(c)));
    for (const Entry& entry : entries) {
        if (upper == entry.name || upper == std::wstring(L"SDP_") + entry.name)
            return entry.mode;
    }
    return SDP_NONE;
}

// [SECTION] Records

SpriteDrawParams::SpriteDrawParams(const D3DXVECTOR2& position, const D3DXVECTOR2& size, float rotationDegrees,
                                   const D3DXVECTOR2& centre, int flags_)
    : x(position.x), y(position.y), width(size.x), height(size.y), centreX(centre.x), centreY(centre.y),
      rotation(rotationDegrees), flags(flags_)
{
}

// A rectangle whose right is less than its left gives a negative width, which the fitting rules
// treat as a mirrored axis; the same goes for top and bottom.
SpriteDrawParams::SpriteDrawParams(const RectF& rect, float rotationDegrees, const D3DXVECTOR2& centre, int flags_)
    : x(rect.left), y(rect.top), width(rect.right - rect.left), height(rect.bottom - rect.top), centreX(centre.x),
      centreY(centre.y), rotation(rotationDegrees), flags(flags_)
{
}

// Converts the piece's radians back to degrees (57.295776 is 180 / pi) and bakes the scaling into
// the size: a source 32 pixels wide at scaling 1.5 gives width 48. The flags must be 0 because the
// piece's centre is already a local offset and its translation a final position.
SpriteDrawParams::SpriteDrawParams(const SpriteDrawPiece& piece)
    : x(piece.translation.x), y(piece.translation.y),
      width(float(piece.sourceRect.right - piece.sourceRect.left) * piece.scaling.x),
      height(float(piece.sourceRect.bottom - piece.sourceRect.top) * piece.scaling.y),
      centreX(piece.rotationCentre.x), centreY(piece.rotationCentre.y), rotation(piece.rotation * 57.295776f),
      flags(0)
{
}

// [SECTION] Placement

namespace {

// Centre and position after the placement's flags, in the order 1, 2, 4.
void resolveCentre(const SpriteDrawParams& placement, D3DXVECTOR2& centre, D3DXVECTOR2& position)
{
    centre = D3DXVECTOR2(placement.centreX, placement.centreY);
    position = D3DXVECTOR2(placement.x, placement.y);
    // Flags can be combined, and each step works on the result of the one before. With flags 1 and
    // 4, position (100, 100), size (40, 20) and centre (0.5, 0.5), the centre becomes (20, 10) and
    // the position (80, 90).
    if (placement.flags & SpriteDrawParams::CENTRE_RELATIVE) {
        centre.x *= placement.width;
        centre.y *= placement.height;
    }
    // Must run before the position is shifted below: the centre is made local by subtracting the
    // position as the caller gave it.
    if (placement.flags & SpriteDrawParams::CENTRE_ABSOLUTE) {
        centre.x -= position.x;
        centre.y -= position.y;
    }
    if (placement.flags & SpriteDrawParams::POSITION_IS_CENTRE) {
        position.x -= centre.x;
        position.y -= centre.y;
    }
}

} // namespace

void makeSpriteTransform(D3DXMATRIX& out, const SpriteDrawParams& placement)
{
    D3DXVECTOR2 centre;
    D3DXVECTOR2 position;
    resolveCentre(placement, centre, position);
    // The null arguments leave out scaling, so width and height are not in this matrix; callers
    // bring the size in through the corners or the piece scaling. 0.017453292 is pi / 180.
    D3DXMatrixTransformation2D(&out, nullptr, 0.0f, nullptr, &centre, placement.rotation * 0.017453292f, &position);
}

void makeSpriteQuad(Lanthorn2DQuad& out, const SpriteDrawParams& placement)
{
    D3DXMATRIX matrix;
    makeSpriteTransform(matrix, placement);
    // The corners run around the outline, not row by row, so neighbouring entries share an edge of
    // the quad. A negative width or height simply puts them on the other side of the origin.
    const D3DXVECTOR2 corners[4] = {{0.0f, 0.0f},
                                    {placement.width, 0.0f},
                                    {placement.width, placement.height},
                                    {0.0f, placement.height}};
    D3DXVECTOR2 placed[4];
    for (int i = 0; i < 4; ++i)
        D3DXVec2TransformCoord(&placed[i], &corners[i], &matrix);
    out = Lanthorn2DQuad(placed[0], placed[1], placed[2], placed[3]);
}

// [SECTION] Fitting

namespace {

// A count from a float, truncated toward zero; non-finite values count 0 and huge ones are
// held to a bound the piece cap reaches long before.
long long truncCount(float value)
{
    // Converting a NaN, an infinity or an out-of-range float to an integer is undefined in C++, so
    // these cases are settled before the cast at the end.
    if (!std::isfinite(value))
        return 0;
    const float bound = 1.0e9f;
    if (value > bound)
        return static_cast<long long>(bound);
    if (value < -bound)
        return -static_cast<long long>(bound);
    return static_cast<long long>(value);
}

// One partial tile of a remainder (target pixels): the source pixels it takes and its scale.
struct Remainder {
    float length;   // the remainder in target pixels (after the under-0.5 rule)
    LONG pixels;    // source pixels taken from the start
    float scale;    // length / pixels
};

Remainder remainderOf(float r)
{
    Remainder result{};
    // A remainder under half a pixel is drawn as one full pixel, so the tile is never empty.
    // Otherwise the pixel count is rounded and the scale makes up the difference: 10.3 takes 10
    // source pixels at scale 1.03, and 10.6 takes 11 at about 0.964.
    result.length = r < 0.5f ? 1.0f : r;
    result.pixels = static_cast<LONG>(truncCount(result.length + 0.5f));
    if (result.pixels < 1)
        result.pixels = 1;
    result.scale = result.length / float(result.pixels);
    return result;
}

// Collects the pieces of one draw: the source, the target length per axis, and where a
// quad's offset (a, c) lands.
class Fitter {
public:
    // Remembers the vector's size on entry, so that the piece cap counts this draw alone and not
    // what the caller collected earlier. The vector is held by reference and must outlive the
    // fitter.
    Fitter(std::vector<SpriteDrawPiece>& out, const RECT& source, float dw, float dh)
        : m_out(out), m_start(out.size()), sl(source.left), st(source.top), sr(source.right), sb(source.bottom),
          W(float(source.right - source.left)), H(float(source.bottom - source.top)), dw(dw), dh(dh)
    {
    }

    // Pieces of a placed sprite: offsets go along the rotated axes from the placed origin.
    void placeRotated(const SpriteDrawParams& placement)
    {
        D3DXMATRIX matrix;
        makeSpriteTransform(matrix, placement);
        const D3DXVECTOR2 zero(0.0f, 0.0f);
        // The image of local (0, 0) already contains the turn about the placement's centre, which
        // is why each piece can then rotate about its own top-left corner. With 90 degrees, centre
        // (10, 10) and position (100, 100) the origin lands at (120, 100), and an offset of 50
        // along x goes to (120, 150).
        D3DXVec2TransformCoord(&m_origin, &zero, &matrix);
        m_rotation = placement.rotation * 0.017453292f;
        m_u = D3DXVECTOR2(std::cos(m_rotation), std::sin(m_rotation));
        m_v = D3DXVECTOR2(-std::sin(m_rotation), std::cos(m_rotation));
    }
    // Pieces fitted into a rectangle: offsets from its top-left corner.
    void placeInRect(const RectF& destination) { m_origin = D3DXVECTOR2(destination.left, destination.top); }

    // The tiling loops test this as well as add(), because a tile count can reach a thousand
    // million; dropping pieces in add() alone would leave the loop spinning through all of them.
    bool full() const { return m_out.size() - m_start >= kMaxSpriteDrawPieces; }

    void add(LONG left, LONG top, LONG right, LONG bottom, float scaleX, float scaleY, float a, float c)
    {
        if (full())
            return;
        SpriteDrawPiece piece;
        piece.sourceRect = RECT{left, top, right, bottom};
        piece.rotation = m_rotation;
        piece.rotationCentre = D3DXVECTOR2(0.0f, 0.0f);
        piece.scaling = D3DXVECTOR2(scaleX, scaleY);
        // Moves the offset along the unit axes of the rotated sprite. For a rectangle fit the axes
        // keep their defaults (1, 0) and (0, 1), so this is plain addition to the corner.
        piece.translation = D3DXVECTOR2(m_origin.x + a * m_u.x + c * m_v.x, m_origin.y + a * m_u.y + c * m_v.y);
        m_out.push_back(piece);
    }
    void addWhole(float scaleX, float scaleY, float a, float c) { add(sl, st, sr, sb, scaleX, scaleY, a, c); }

    // [SECTION] The fitting rules

    void clamp(int h, int v)
    {
        // Nothing is cut off: a source 100 wide in a target of 60 gets offset -20 when centred and
        // hangs over by 20 on both sides. Without the back bit an axis is centred; the front bit
        // is not looked at here.
        const float a = (dw - W) * ((h & SDP_ALIGN_BACK) ? 1.0f : 0.5f);
        const float c = (dh - H) * ((v & SDP_ALIGN_BACK) ? 1.0f : 0.5f);
        addWhole(1.0f, 1.0f, a, c);
    }

    // Stretch-number along x with tiles along y (`tilesAlongY`), or the axes exchanged.
    void stretchNumber(bool tilesAlongY)
    {
        if (tilesAlongY) {
            const float sx = dw / W;
            const float sy = sx;
            // The number of tiles, fraction included, at the shared scale. A 32 x 16 source in a
            // 64 x 80 target has scale 2 and f = 2.5, so two whole tiles go at 0 and 32.
            const float f = (dh / H) / sy;
            const long long n = truncCount(f);
            const float step = H * sy;
            for (long long j = 0; j < n && !full(); ++j)
                addWhole(sx, sy, 0.0f, float(j) * step);
            // The scale cancels out, leaving the tile fraction times H, a count of source pixels.
            // In the example above, 0.5 of 16 gives 8 source pixels, drawn 16 high at 64 to end at
            // 80.
            const LONG cut = static_cast<LONG>(truncCount(((f - float(n)) / sy) * step));
            add(sl, st, sr, st + cut, sx, sy, 0.0f, float(n) * step);
        } else {
            const float sy = dh / H;
            const float sx = sy;
            const float f = (dw / W) / sx;
            const long long n = truncCount(f);
            const float step = W * sx;
            for (long long i = 0; i < n && !full(); ++i)
                addWhole(sx, sy, float(i) * step, 0.0f);
            const LONG cut = static_cast<LONG>(truncCount(((f - float(n)) / sx) * step));
            add(sl, st, sl + cut, sb, sx, sy, float(n) * step, 0.0f);
        }
    }

    void stretch(int h, int v)
    {
        // Magnitudes are compared so that a mirrored axis doesn't win merely by being negative;
        // the signs return in scaleX and scaleY. A 100 x 50 source in a 200 x 200 target gets
        // scale 2 and leaves 100 free along y, so c is 0 at the front, 50 centred and 100 at the
        // back.
        const float sx = std::fabs(dw / W);
        const float sy = std::fabs(dh / H);
        const float s = sy < sx ? sy : sx;
        const float scaleX = dw < 0.0f ? -s : s;
        const float scaleY = dh < 0.0f ? -s : s;
        float a = 0.0f;
        float c = 0.0f;
        if (sy < sx)
            a = alignedOffset(h, dw, W * scaleX);
        else
            c = alignedOffset(v, dh, H * scaleY);
        addWhole(scaleX, scaleY, a, c);
    }

    void scaleBoth() { addWhole(dw / W, dh / H, 0.0f, 0.0f); }

    void repeatBoth()
    {
        const long long nx = truncCount(dw / W);
        const long long ny = truncCount(dh / H);
        for (long long i = 0; i < nx && ny > 0 && !full(); ++i)
            for (long long j = 0; j < ny && !full(); ++j)
                addWhole(1.0f, 1.0f, float(i) * W, float(j) * H);
        // What the whole tiles leave is filled in three parts: a strip down the right, a strip
        // along the bottom and one corner piece. A 32 x 32 source in an 80 x 40 target gives two
        // whole tiles, a 16-pixel strip at x 64, two 8-pixel strips at y 32 and the corner, six
        // pieces in all.
        const Remainder rx = remainderOf((dw / W - float(nx)) * W);
        for (long long j = 0; j < ny && !full(); ++j)
            add(sl, st, sl + rx.pixels, sb, rx.scale, 1.0f, float(nx) * W, float(j) * H);
        const Remainder ry = remainderOf((dh / H - float(ny)) * H);
        for (long long i = 0; i < nx && !full(); ++i)
            add(sl, st, sr, st + ry.pixels, 1.0f, ry.scale, float(i) * W, float(ny) * H);
        add(sl, st, sl + rx.pixels, st + ry.pixels, rx.scale, ry.scale, float(nx) * W, float(ny) * H);
    }

    // Scaled along one axis, repeated along the other (`repeatY`: y repeats).
    void scaleRepeat(bool repeatY)
    {
        if (repeatY) {
            const float sx = dw / W;
            const long long ny = truncCount(dh / H);
            for (long long j = 0; j < ny && !full(); ++j)
                addWhole(sx, 1.0f, 0.0f, float(j) * H);
            // Only the repeated axis has a remainder; the other keeps its full scale, so the last
            // tile lines up with the ones before it.
            const Remainder ry = remainderOf((dh / H - float(ny)) * H);
            add(sl, st, sr, st + ry.pixels, sx, ry.scale, 0.0f, float(ny) * H);
        } else {
            const float sy = dh / H;
            const long long nx = truncCount(dw / W);
            for (long long i = 0; i < nx && !full(); ++i)
                addWhole(1.0f, sy, float(i) * W, 0.0f);
            const Remainder rx = remainderOf((dw / W - float(nx)) * W);
            add(sl, st, sl + rx.pixels, sb, rx.scale, sy, float(nx) * W, 0.0f);
        }
    }

    void repeatIntBoth()
    {
        // Rounds to the nearest whole number of tiles, then stretches them to fill: 100 over a
        // 32-pixel source is 3 tiles at scale about 1.042, each 33.3 long. A target under half a
        // tile rounds to 0 and draws nothing, and the return below also avoids dividing by that 0.
        const long long nx = truncCount(dw / W + 0.5f);
        const long long ny = truncCount(dh / H + 0.5f);
        if (nx == 0 || ny == 0)
            return;
        const float sx = (dw / float(nx)) / W;
        const float sy = (dh / float(ny)) / H;
        for (long long i = 0; i < nx && !full(); ++i)
            for (long long j = 0; j < ny && !full(); ++j)
                addWhole(sx, sy, float(i) * sx * W, float(j) * sy * H);
    }

    // Scaled along one axis, a whole number of tiles along the other (`tilesY`: along y).
    void scaleRepeatInt(bool tilesY)
    {
        if (tilesY) {
            const float sx = dw / W;
            const long long ny = truncCount(dh / H + 0.5f);
            if (ny == 0)
                return;
            const float sy = (dh / float(ny)) / H;
            for (long long j = 0; j < ny && !full(); ++j)
                addWhole(sx, sy, 0.0f, float(j) * sy * H);
        } else {
            const float sy = dh / H;
            const long long nx = truncCount(dw / W + 0.5f);
            if (nx == 0)
                return;
            const float sx = (dw / float(nx)) / W;
            for (long long i = 0; i < nx && !full(); ++i)
                addWhole(sx, sy, float(i) * sx * W, 0.0f);
        }
    }

    // The rules divide by W and H, so this has to hold before one of them runs. An inverted source
    // rectangle is refused too; mirroring comes from a negative target size instead.
    bool sourceUsable() const { return W > 0.0f && H > 0.0f; }

private:
    // Where a stretched quad starts in free room along one axis: front is always the smaller
    // coordinate and back the larger, mirrored or not.
    static float alignedOffset(int mode, float length, float drawn)
    {
        // With a negative length the target runs from length up to 0, so the ends swap. For length
        // -200 and drawn -100, front starts at -100 and covers -200 to -100, while back starts at
        // 0 and covers -100 to 0.
        if (mode & SDP_ALIGN_FRONT)
            return length < 0.0f ? length - drawn : 0.0f;
        if (mode & SDP_ALIGN_BACK)
            return length < 0.0f ? 0.0f : length - drawn;
        return (length - drawn) * 0.5f;
    }

    std::vector<SpriteDrawPiece>& m_out;
    std::size_t m_start;
    LONG sl, st, sr, sb;
    float W, H, dw, dh;
    D3DXVECTOR2 m_origin{0.0f, 0.0f};
    D3DXVECTOR2 m_u{1.0f, 0.0f};
    D3DXVECTOR2 m_v{0.0f, 1.0f};
    float m_rotation = 0.0f;
};

// Runs the rules in their order. Clamp, the stretch-number rules and stretch add their pieces
// and let later rules run too (unless `stopAtFirst`); the first of the others ends the run.
// Returns the number of the first rule that applied, 0 for none.
int runFittingRules(Fitter& fitter, int h, int v, bool placed, bool stopAtFirst)
{
    if (!fitter.sourceUsable())
        return 0;
    int first = 0;
    // Keeps the earliest rule number when several rules add pieces in one run.
    auto applied = [&first](int rule) {
        if (first == 0)
            first = rule;
    };
    // One axis with the clamp bit is enough, and both axes are then drawn at 1:1. A scale or
    // repeat pair in the same modes still adds its own pieces afterwards unless the caller stops
    // at the first rule.
    if ((h | v) & SDP_CLAMP) {
        fitter.clamp(h, v);
        applied(1);
        if (stopAtFirst)
            return first;
    }
    if (placed && (h & SDP_STRETCH_NUMBER) && (v & SDP_REPEAT)) {
        fitter.stretchNumber(true);
        applied(2);
        if (stopAtFirst)
            return first;
    }
    bool stretchNumberAlongX = false;
    if (placed && (h & SDP_REPEAT) && (v & SDP_STRETCH_NUMBER)) {
        fitter.stretchNumber(false);
        applied(3);
        stretchNumberAlongX = true;
        if (stopAtFirst)
            return first;
    }
    // Again either axis is enough, since the uniform scale covers both. Rule 3 having run
    // suppresses this one; rule 2 does not.
    if (!stretchNumberAlongX && ((h | v) & SDP_STRETCH)) {
        fitter.stretch(h, v);
        applied(4);
        if (stopAtFirst)
            return first;
    }
    // At most one branch of this chain runs, so it needs no early return. With combined bits the
    // order decides: scale and repeat set on both axes count as scale.
    if ((h & SDP_SCALE) && (v & SDP_SCALE)) {
        fitter.scaleBoth();
        applied(5);
    } else if ((h & SDP_REPEAT) && (v & SDP_REPEAT)) {
        fitter.repeatBoth();
        applied(6);
    } else if ((h & SDP_SCALE) && (v & SDP_REPEAT)) {
        fitter.scaleRepeat(true);
        applied(7);
    } else if ((h & SDP_REPEAT) && (v & SDP_SCALE)) {
        fitter.scaleRepeat(false);
        applied(8);
    } else if ((h & SDP_REPEAT_INT) && (v & SDP_REPEAT_INT)) {
        // The rule number is reported even when the target is too small for a single tile, so a
        // nonzero result doesn't promise that pieces were added.
        fitter.repeatIntBoth();
        applied(9);
    } else if ((h & SDP_SCALE) && (v & SDP_REPEAT_INT)) {
        fitter.scaleRepeatInt(true);
        applied(10);
    } else if ((h & SDP_REPEAT_INT) && (v & SDP_SCALE)) {
        fitter.scaleRepeatInt(false);
        applied(11);
    }
    return first;
}

} // namespace

void buildSpriteDrawPieces(std::vector<SpriteDrawPiece>& out, const SpriteDrawParams& placement,
                           const RECT& sourceRect, SpriteDrawPartMode horizontal, SpriteDrawPartMode vertical)
{
    Fitter fitter(out, sourceRect, placement.width, placement.height);
    fitter.placeRotated(placement);
    // The stretch-number rules are open only to placed sprites, hence the first true; the false
    // lets later rules add to earlier ones.
    runFittingRules(fitter, horizontal, vertical, true, false);
}

void buildSpriteDrawPiecesInRect(std::vector<SpriteDrawPiece>& out, const RECT& sourceRect,
                                 const RectF& destination, SpriteDrawPartMode horizontal,
                                 SpriteDrawPartMode vertical)
{
    Fitter fitter(out, sourceRect, destination.right - destination.left, destination.bottom - destination.top);
    fitter.placeInRect(destination);
    runFittingRules(fitter, horizontal, vertical, false, false);
}

int fitSpriteDrawPiecesInRect(std::vector<SpriteDrawPiece>& out, const RECT& sourceRect,
                              const RectF& destination, SpriteDrawPartMode horizontal,
                              SpriteDrawPartMode vertical)
{
    Fitter fitter(out, sourceRect, destination.right - destination.left, destination.bottom - destination.top);
    fitter.placeInRect(destination);
    // Passing true for stopAtFirst makes a clamp or stretch final, so pieces of a second rule are
    // not laid over the first.
    return runFittingRules(fitter, horizontal, vertical, false, true);
}

} // namespace Lanthorn
