// Pixel access of 2D textures: single pixels in the Direct3D formats the engine uses,
// sampling of a locked region, and the list of opaque pixels from which random pixels are
// drawn (particles, hit tests). `getPixel`, `setPixel` and `samplePixel` work on the
// caller's lock; `readPixel`, `readPixelAtUV` and `writePixel` lock one texel themselves.

#include "engine/graphics/Texture.h"

#include "engine/core/CRandom.h"
#include "platform/D3DXMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Lanthorn {

namespace {

// [SECTION] Channel helpers

float clamp01(float c)
{
    return c < 0.0f ? 0.0f : (c > 1.0f ? 1.0f : c);
}

// trunc(c' * max) with c' the channel clamped to [0, 1].
unsigned scaled(float c, unsigned max)
{
    // The conversion cuts off the fraction: 0.5 with a maximum of 255 is 127.5 and gives 127,
    // where `rounded255` gives 128. Only 1 and above reach the maximum itself.
    return unsigned(clamp01(c) * float(max));
}

// A8R8G8B8 channel: rounded, with the ends exact.
std::uint32_t rounded255(float c)
{
    if (c >= 1.0f)
        return 255;
    // Written as a negation so that NaN, for which every comparison is false, also ends as 0 and
    // never reaches the integer conversion.
    if (!(c > 0.0f))
        return 0;
    return std::uint32_t(c * 255.0f + 0.5f);
}

// `i` counts 16-bit words, not bytes. Copying with `memcpy` avoids reading through a cast pointer,
// so `p` needs no particular alignment; the other three helpers do the same.
std::uint16_t word(const std::uint8_t* p, int i)
{
    std::uint16_t w;
    std::memcpy(&w, p + 2 * i, 2);
    return w;
}

void putWord(std::uint8_t* p, int i, std::uint16_t w)
{
    std::memcpy(p + 2 * i, &w, 2);
}

float floatAt(const std::uint8_t* p, int i)
{
    float f;
    std::memcpy(&f, p + 4 * i, 4);
    return f;
}

void putFloat(std::uint8_t* p, int i, float f)
{
    std::memcpy(p + 4 * i, &f, 4);
}

// A signed 16-bit word from (c - 0.5) * 65535, clamped to the word's range.
std::uint16_t signedWord(float c)
{
    // The middle of the channel range maps to zero: 0.5 gives 0, 1.0 gives 32767.5 cut to 32767,
    // and 0.0 gives -32767.
    float v = std::trunc((c - 0.5f) * 65535.0f);
    // The negated test sends NaN to the lower limit too. Both limits must be applied before the
    // cast, because converting a float outside the range of the integer type is undefined.
    if (!(v >= -32768.0f))
        v = -32768.0f;
    if (v > 32767.0f)
        v = 32767.0f;
    return std::uint16_t(std::int16_t(v));
}

} // namespace

// [SECTION] Half floats

std::uint16_t floatToHalf(float value)
{
    // Takes the float apart by its bits and puts sign, exponent and mantissa together again in the
    // narrower layout. For 1.0 the exponent field is 127, so `e` becomes 15 and the result is 15
    // << 10 = 0x3C00. Mantissa bits that do not fit are cut off, not rounded.
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const std::uint16_t sign = std::uint16_t((bits >> 16) & 0x8000);
    const std::uint32_t exponent = (bits >> 23) & 0xFF;
    const std::uint32_t mantissa = bits & 0x7FFFFF;
    // The bit 0x200 keeps a NaN a NaN: its mantissa could have only low bits set, which the shift
    // by 13 would drop, leaving the pattern of infinity.
    if (exponent == 0xFF) // infinity or NaN
        return std::uint16_t(sign | 0x7C00 | (mantissa ? 0x200 | (mantissa >> 13) : 0));
    const int e = int(exponent) - 127 + 15;
    if (e >= 31) // above 65504 (truncated) becomes infinity
        return std::uint16_t(sign | 0x7C00);
    if (e <= 0) { // subnormal half, truncated
        // Values this small have no bit left in a half and become a zero of the same sign. The
        // early return also bounds the shift below to 24; for a float zero `e` is -112, and a
        // shift by 126 would be undefined.
        if (e < -10)
            return sign;
        // Adds the leading 1 that a normal float leaves implicit, because a subnormal half must
        // store it. For 2^-24, `e` is -9 and 0x800000 >> 23 gives 1, the smallest subnormal.
        const std::uint32_t m = mantissa | 0x800000;
        return std::uint16_t(sign | (m >> (14 - e)));
    }
    return std::uint16_t(sign | (e << 10) | (mantissa >> 13));
}

float halfToFloat(std::uint16_t half)
{
    const std::uint32_t sign = std::uint32_t(half & 0x8000) << 16;
    const std::uint32_t exponent = (half >> 10) & 0x1F;
    const std::uint32_t mantissa = half & 0x3FF;
    float result;
    // Zero and subnormal halves have no implicit leading 1, so the value is simply the mantissa
    // times 2^-24. Negating the result at the end also preserves negative zero.
    if (exponent == 0) {
        result = std::ldexp(float(mantissa), -24);
        return sign ? -result : result;
    }
    std::uint32_t bits;
    // Infinity and NaN need the float's own top exponent, 255; the rebiasing in the other branch
    // would turn 31 into 143, an ordinary number. For 0x3C00 that branch gives 15 - 15 + 127 =
    // 127, which is 1.0.
    if (exponent == 31)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else
        bits = sign | ((exponent - 15 + 127) << 23) | (mantissa << 13);
    std::memcpy(&result, &bits, 4);
    return result;
}

// [SECTION] Formats

bool readPixelValue(D3DFORMAT format, const std::uint8_t* p, D3DXCOLOR& out)
{
    // Collected in a local first, so that `out` keeps its old value when the format is not
    // handled.
    D3DXCOLOR c;
    // Switching on the `int` value lets the plain number 64 stand as a case beside the named
    // formats.
    switch (int(format)) {
    case D3DFMT_R8G8B8:
        // The bytes lie in memory as blue, green, red, hence the reversed indices. A format
        // without alpha reads as opaque.
        c = D3DXCOLOR(p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, 1.0f);
        break;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        const float k = 1.0f / 255.0f;
        c = D3DXCOLOR(float((v >> 16) & 255) * k, float((v >> 8) & 255) * k, float(v & 255) * k, float(v >> 24) * k);
        // The top byte of this format carries no meaning, so the alpha computed from it is
        // replaced.
        if (format == D3DFMT_X8R8G8B8)
            c.a = 1.0f;
        break;
    }
    case D3DFMT_R5G6B5: {
        const std::uint16_t v = word(p, 0);
        // Green has six bits and is divided by 63, the others by 31, so that a full field gives
        // exactly 1 in each channel.
        c = D3DXCOLOR((v >> 11) / 31.0f, ((v >> 5) & 63) / 63.0f, (v & 31) / 31.0f, 1.0f);
        break;
    }
    case D3DFMT_X1R5G5B5: {
        const std::uint16_t v = word(p, 0);
        c = D3DXCOLOR(((v >> 10) & 31) / 31.0f, ((v >> 5) & 31) / 31.0f, (v & 31) / 31.0f, 1.0f);
        break;
    }
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        // The low byte holds green above blue, the high byte alpha above red, four bits each.
        c = D3DXCOLOR((p[1] & 15) / 15.0f, (p[0] >> 4) / 15.0f, (p[0] & 15) / 15.0f,
                      format == D3DFMT_X4R4G4B4 ? 1.0f : (p[1] >> 4) / 15.0f);
        break;
    case D3DFMT_G16R16:
        c = D3DXCOLOR(word(p, 0) / 65535.0f, word(p, 1) / 65535.0f, 0.0f, 1.0f);
        break;
    case D3DFMT_A16B16G16R16:
        c = D3DXCOLOR(word(p, 0) / 65535.0f, word(p, 1) / 65535.0f, word(p, 2) / 65535.0f, word(p, 3) / 65535.0f);
        break;
    case D3DFMT_A8L8:
        c = D3DXCOLOR(p[0] / 255.0f, p[0] / 255.0f, p[0] / 255.0f, p[1] / 255.0f);
        break;
    case 64: // V16U16
        // The inverse of `signedWord`: a stored 0 reads as 0.5, and 32767 as just under 1.
        c = D3DXCOLOR(std::int16_t(word(p, 0)) / 65535.0f + 0.5f, std::int16_t(word(p, 1)) / 65535.0f + 0.5f, 0.0f, 1.0f);
        break;
    case D3DFMT_L16: {
        // Luminance alone: alpha is 1, as the device samples it.
        const float l = word(p, 0) / 65535.0f;
        c = D3DXCOLOR(l, l, l, 1.0f);
        break;
    }
    case D3DFMT_R16F: {
        const float r = halfToFloat(word(p, 0));
        // The single value fills all four channels, alpha included, so an alpha threshold applied
        // to such a texture tests the red value. `D3DFMT_R32F` below behaves alike, unlike
        // `D3DFMT_L16` with its fixed alpha of 1.
        c = D3DXCOLOR(r, r, r, r);
        break;
    }
    case D3DFMT_G16R16F:
        c = D3DXCOLOR(halfToFloat(word(p, 0)), halfToFloat(word(p, 1)), 0.0f, 1.0f);
        break;
    case D3DFMT_A16B16G16R16F:
        c = D3DXCOLOR(halfToFloat(word(p, 0)), halfToFloat(word(p, 1)), halfToFloat(word(p, 2)), halfToFloat(word(p, 3)));
        break;
    case D3DFMT_R32F: {
        const float r = floatAt(p, 0);
        c = D3DXCOLOR(r, r, r, r);
        break;
    }
    case D3DFMT_A32B32G32R32F:
        c = D3DXCOLOR(floatAt(p, 0), floatAt(p, 1), floatAt(p, 2), floatAt(p, 3));
        break;
    default:
        return false;
    }
    out = c;
    return true;
}

// Stores what the format has room for and drops the other channels, so a colour read back may
// differ. Integer formats clamp to their range; the float formats take values outside 0 to 1 as
// well. Cases must keep the same layout as those in `readPixelValue`.
bool writePixelValue(D3DFORMAT format, std::uint8_t* p, const D3DXCOLOR& c)
{
    switch (int(format)) {
    case D3DFMT_R8G8B8:
        p[2] = std::uint8_t(scaled(c.r, 255));
        p[1] = std::uint8_t(scaled(c.g, 255));
        p[0] = std::uint8_t(scaled(c.b, 255));
        return true;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: {
        const std::uint32_t v = rounded255(c.a) << 24 | rounded255(c.r) << 16 | rounded255(c.g) << 8 | rounded255(c.b);
        std::memcpy(p, &v, 4);
        return true;
    }
    case D3DFMT_R5G6B5:
        // Each field is cut to its own maximum before shifting, so none can spill into its
        // neighbour. Mid grey of 0.5 gives 15, 31 and 15, together 0x7BEF.
        putWord(p, 0, std::uint16_t(scaled(c.r, 31) << 11 | scaled(c.g, 63) << 5 | scaled(c.b, 31)));
        return true;
    case D3DFMT_X1R5G5B5:
        putWord(p, 0, std::uint16_t(scaled(c.r, 31) << 10 | scaled(c.g, 31) << 5 | scaled(c.b, 31)));
        return true;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        p[0] = std::uint8_t(scaled(c.g, 15) << 4 | scaled(c.b, 15));
        p[1] = std::uint8_t(scaled(c.a, 15) << 4 | scaled(c.r, 15));
        return true;
    case D3DFMT_G16R16:
        putWord(p, 0, std::uint16_t(scaled(c.r, 65535)));
        putWord(p, 1, std::uint16_t(scaled(c.g, 65535)));
        return true;
    case D3DFMT_A16B16G16R16:
        putWord(p, 0, std::uint16_t(scaled(c.r, 65535)));
        putWord(p, 1, std::uint16_t(scaled(c.g, 65535)));
        putWord(p, 2, std::uint16_t(scaled(c.b, 65535)));
        putWord(p, 3, std::uint16_t(scaled(c.a, 65535)));
        return true;
    case D3DFMT_A8L8:
        // Luminance is taken from red alone; green and blue are not averaged in. Reading returns
        // it in all three channels.
        p[0] = std::uint8_t(scaled(c.r, 255));
        p[1] = std::uint8_t(scaled(c.a, 255));
        return true;
    case 64: // V16U16: u from red, v from green (the channel it is read back into)
        putWord(p, 0, signedWord(c.r));
        putWord(p, 1, signedWord(c.g));
        return true;
    case D3DFMT_L16:
        putWord(p, 0, std::uint16_t(scaled(c.r, 65535)));
        return true;
    case D3DFMT_R16F:
        putWord(p, 0, floatToHalf(c.r));
        return true;
    case D3DFMT_G16R16F:
        putWord(p, 0, floatToHalf(c.r));
        putWord(p, 1, floatToHalf(c.g));
        return true;
    case D3DFMT_A16B16G16R16F:
        putWord(p, 0, floatToHalf(c.r));
        putWord(p, 1, floatToHalf(c.g));
        putWord(p, 2, floatToHalf(c.b));
        putWord(p, 3, floatToHalf(c.a));
        return true;
    case D3DFMT_R32F:
        putFloat(p, 0, c.r);
        return true;
    case D3DFMT_A32B32G32R32F:
        putFloat(p, 0, c.r);
        putFloat(p, 1, c.g);
        putFloat(p, 2, c.b);
        putFloat(p, 3, c.a);
        return true;
    default:
        return false;
    }
}

// [SECTION] Single pixels

bool Texture2D::getPixel(D3DXCOLOR& out, unsigned x, unsigned y)
{
    // `x` and `y` count from the corner of the locked region, not of the texture, and are checked
    // against the size of that region.
    if (!m_loaded || !m_locked || x >= m_lockedWidth || y >= m_lockedHeight)
        return false;
    const unsigned size = bytesPerPixel(m_params.Format);
    if (size == 0)
        return false;
    // Rows are `Pitch` bytes apart, which can be more than width times pixel size. With a pitch of
    // 256 and 4 bytes per pixel, x = 3 and y = 2 lie 2 * 256 + 12 = 524 bytes from the start.
    const auto* p = static_cast<const std::uint8_t*>(m_lockedRect.pBits) + std::size_t(y) * m_lockedRect.Pitch + std::size_t(x) * size;
    return readPixelValue(m_params.Format, p, out);
}

bool Texture2D::setPixel(const D3DXCOLOR& colour, unsigned x, unsigned y)
{
    if (!m_loaded || !m_locked || x >= m_lockedWidth || y >= m_lockedHeight)
        return false;
    m_canSuspend = false; // written pixels cannot be rebuilt from the source
    const unsigned size = bytesPerPixel(m_params.Format);
    if (size == 0)
        return false;
    auto* p = static_cast<std::uint8_t*>(m_lockedRect.pBits) + std::size_t(y) * m_lockedRect.Pitch + std::size_t(x) * size;
    return writePixelValue(m_params.Format, p, colour);
}

bool Texture2D::readPixel(D3DXCOLOR& out, unsigned x, unsigned y)
{
    // Refuses while a lock is held, since this method takes and ends a lock of its own. A
    // suspended texture gives false as well; it is not loaded for the sake of one pixel.
    if (!m_loaded || m_locked || m_suspended || !m_texture)
        return false;
    if (x >= m_texture->getWidth() || y >= m_texture->getHeight())
        return false;
    // Here `x` and `y` are texels of the whole underlying texture, without the offset of `m_rect`;
    // `readPixelAtUV` adds that before calling. With just this texel locked, it is pixel (0, 0)
    // for `getPixel`.
    const RECT one{LONG(x), LONG(y), LONG(x + 1), LONG(y + 1)};
    D3DLOCKED_RECT locked;
    if (!lockRect(0, locked, &one, D3DLOCK_READONLY))
        return false;
    const bool ok = getPixel(out, 0, 0);
    unlockRect(0);
    return ok;
}

bool Texture2D::readAlpha(float& alpha, unsigned x, unsigned y)
{
    if (!m_loaded || m_locked || m_suspended || !m_texture)
        return false;
    BYTE byte = 0;
    // Asks the GL texture for the alpha byte first, which spares a lock; only when that declines
    // is the whole pixel read through `readPixel`. `alpha` is written only on success.
    if (m_texture->getGLTexture()->readAlpha(x, y, byte)) {
        alpha = float(byte) * (1.0f / 255.0f); // as readPixelValue scales it
        return true;
    }
    D3DXCOLOR texel;
    if (!readPixel(texel, x, y))
        return false;
    alpha = texel.a;
    return true;
}

bool Texture2D::readPixelAtUV(D3DXCOLOR& out, float u, float v)
{
    if (!m_loaded || m_locked || m_suspended)
        return false;
    // The upper bound is exclusive, so coordinates do not wrap or clamp here as they do not in
    // `readPixel`; NaN fails the negated test too.
    if (!(u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f))
        return false;
    // Coordinates of the rectangle of use, which for an atlas part lies inside the
    // parent's texture: the texel read is offset by the rectangle's corner.
    const unsigned x = unsigned(float(m_width) * u);
    // For a part 64 pixels high whose rectangle starts at 128, v = 0.5 gives y = 32 and reads row
    // 160 of the parent's texture.
    const unsigned y = unsigned(float(m_height) * v);
    return readPixel(out, unsigned(m_rect.left) + x, unsigned(m_rect.top) + y);
}

bool Texture2D::writePixel(const D3DXCOLOR& colour, unsigned x, unsigned y)
{
    if (!m_loaded || m_locked || x >= m_width || y >= m_height)
        return false;
    // The same offset as readPixelAtUV: x and y count inside the rectangle of use. The lock
    // covers the one texel only; the rest of the texture keeps its pixels.
    const LONG tx = m_rect.left + LONG(x), ty = m_rect.top + LONG(y);
    const RECT one{tx, ty, tx + 1, ty + 1};
    D3DLOCKED_RECT locked;
    if (!lockRect(0, locked, &one, 0))
        return false;
    // `setPixel` also clears `m_canSuspend`, so one successful lock here is enough to keep the
    // texture from being suspended later.
    const bool ok = setPixel(colour, 0, 0);
    unlockRect(0);
    return ok;
}

// [SECTION] Sampling

bool Texture2D::samplePixel(D3DXCOLOR& out, float u, float v, int mode)
{
    // Coordinates run over the locked region, so 0 to 1 spans the lock, not the texture. Mode 0
    // takes the texel hit, mode 1 blends 2 by 2 texels, and any other value fits Catmull-Rom
    // curves through 4 by 4.
    if (!m_loaded || !m_locked || m_lockedWidth == 0 || m_lockedHeight == 0)
        return false;
    const int w = int(m_lockedWidth), h = int(m_lockedHeight);
    float x = float(w) * u, y = float(h) * v;
    if (!(x >= 0.0f)) // below 0 (or NaN): the first column
        x = 0.0f;
    if (!(y >= 0.0f))
        y = 0.0f;
    // The comparison is made in floats before converting, so a very large coordinate cannot
    // overflow the `int`. u = 1 lands on the last column.
    const int i = x >= float(w) ? w - 1 : std::min(int(x), w - 1);
    const int j = y >= float(h) ? h - 1 : std::min(int(y), h - 1);
    // Neighbours beyond the border are clamped to it, so edge texels repeat and the filters below
    // need no special cases.
    auto pixel = [&](int px, int py) {
        D3DXCOLOR c;
        getPixel(c, unsigned(std::clamp(px, 0, w - 1)), unsigned(std::clamp(py, 0, h - 1)));
        return c;
    };
    if (mode == 0) {
        out = pixel(i, j);
        return true;
    }
    // The fraction is measured from the texel's left and top edge, not its centre: at width 4 and
    // u = 0.375, x is 1.5, so the result lies halfway between columns 1 and 2.
    const float fx = std::fmod(x, 1.0f), fy = std::fmod(y, 1.0f);
    if (mode == 1) {
        const D3DXCOLOR c00 = pixel(i, j), c10 = pixel(i + 1, j), c01 = pixel(i, j + 1), c11 = pixel(i + 1, j + 1);
        const D3DXCOLOR top = c00 + (c10 - c00) * fx;
        const D3DXCOLOR bottom = c01 + (c11 - c01) * fx;
        out = top + (bottom - top) * fy;
        return true;
    }
    D3DXVECTOR4 rows[4];
    for (int r = 0; r < 4; ++r) {
        D3DXVECTOR4 p[4];
        for (int k = 0; k < 4; ++k) {
            // The 4 by 4 block starts one texel before the one hit, because the curve runs between
            // its second and third points. The rows are blended first, then their four results
            // down the column; the outcome can overshoot the range of the texels.
            const D3DXCOLOR c = pixel(i - 1 + k, j - 1 + r);
            p[k] = D3DXVECTOR4(c.r, c.g, c.b, c.a);
        }
        D3DXVec4CatmullRom(&rows[r], &p[0], &p[1], &p[2], &p[3], fx);
    }
    D3DXVECTOR4 result;
    D3DXVec4CatmullRom(&result, &rows[0], &rows[1], &rows[2], &rows[3], fy);
    out = D3DXCOLOR(result.x, result.y, result.z, result.w);
    return true;
}

// [SECTION] Opaque pixels

void Texture2D::buildOpaquePixelList(short minimumAlpha)
{
    m_opaquePixels.clear();
    // The list counts as valid only after a full scan; if the lock fails, it stays empty and
    // invalid.
    m_opaqueValid = false;
    const RECT whole = m_rect;
    D3DLOCKED_RECT locked;
    if (!lockRect(0, locked, &whole, D3DLOCK_READONLY))
        return;
    const unsigned width = m_width, height = m_height;
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            D3DXCOLOR c;
            // The threshold is on the scale 0 to 255, so a minimum of 0 lists fully transparent
            // pixels too. Indices are row by row inside the rectangle of use, the form
            // `pixelIndexToXY` takes apart.
            if (getPixel(c, x, y) && c.a * 255.0f >= float(minimumAlpha))
                m_opaquePixels.push_back(y * width + x);
        }
    }
    m_opaqueValid = true;
    unlockRect(0);
}

namespace {

// One draw is taken to reach 32767 at most, so longer lists add further draws until the sum can
// reach every entry: 100000 entries take four, with a largest sum of 131068. `entries` must not be
// empty, because of the remainder by `n`; both callers check this.
unsigned pickRandom(const std::vector<unsigned>& entries)
{
    const std::size_t n = entries.size();
    std::uint64_t sum = unsigned(crtRand());
    for (std::size_t covered = 32767; covered < n; covered += 32767)
        sum += unsigned(crtRand());
    return entries[std::size_t(sum % n)];
}

} // namespace

// The 0 returned for an empty list is also the index of the top left pixel, so the result alone
// does not tell the two apart.
unsigned Texture2D::getRandomOpaquePixel()
{
    if (m_opaquePixels.empty())
        return 0;
    return pickRandom(m_opaquePixels);
}

unsigned Texture2D::getRandomOpaquePixelIn(const RECT& rect)
{
    if (m_opaquePixels.empty())
        return 0;
    if (rect.left == m_rect.left && rect.top == m_rect.top && rect.right == m_rect.right && rect.bottom == m_rect.bottom)
        return getRandomOpaquePixel();
    if (m_width == 0)
        return 0;
    std::vector<unsigned> inside;
    for (unsigned index : m_opaquePixels) {
        const LONG x = LONG(index % m_width), y = LONG(index / m_width);
        // All four comparisons are strict: with left 10 and right 20, columns 11 to 19 qualify.
        if (rect.left < x && x < rect.right && rect.top < y && y < rect.bottom)
            inside.push_back(index);
    }
    if (inside.empty())
        return 0;
    return pickRandom(inside);
}

void Texture2D::pixelIndexToXY(unsigned index, unsigned& x, unsigned& y) const
{
    // With no width there is no row length to divide by, and `x` and `y` keep their values.
    // Otherwise index 130 at width 64 gives x = 2, y = 2.
    if (m_width == 0)
        return;
    x = index % m_width;
    y = index / m_width;
}

} // namespace Lanthorn
