// The functions of the math layer (see D3DXMath.h): vectors, colours, matrices,
// quaternions and planes in the row-vector, left-handed conventions.
//
// Every function reads all of its inputs before it writes its result, so the result may be
// one of the inputs (D3DXMatrixMultiply(&m, &m, &n) is fine).
//
// [SECTION] Colours
// [SECTION] Vectors
// [SECTION] Transforming vectors
// [SECTION] Matrix members
// [SECTION] Basic matrices
// [SECTION] Determinant and inverse
// [SECTION] Placements
// [SECTION] Views and projections
// [SECTION] Decomposition
// [SECTION] Quaternions
// [SECTION] Planes and ray tests

#include "platform/D3DXMath.h"

#include <cmath>

// [SECTION] Colours

namespace {

// One channel packed to a byte: clamped to 0..1 (NaN counts as 0), times 255, rounded.
DWORD packChannel(float value)
{
    // The negated test also catches NaN, for which `value > 0` is false; NaN must not reach the
    // integer cast below, where its result would be undefined.
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= 1.0f) {
        return 255;
    }
    // The cast truncates, so adding a half first rounds to the nearest byte: 0.5 becomes 127.5 +
    // 0.5 = 128.
    return static_cast<DWORD>(value * 255.0f + 0.5f);
}

// One byte of a packed colour as a channel from 0 to 1.
float unpackChannel(DWORD argb, int shift)
{
    return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f;
}

} // namespace

// The packed order from the top byte down is alpha, red, green, blue. 0x80FF0000 therefore gives r
// = 1, g = b = 0 and a = 128 / 255, about 0.502.
D3DXCOLOR::D3DXCOLOR(DWORD argb)
    : r(unpackChannel(argb, 16)), g(unpackChannel(argb, 8)), b(unpackChannel(argb, 0)),
      a(unpackChannel(argb, 24))
{
}

// Channels outside 0 to 1 are clamped here, so packing can lose range that the float colour held.
// A colour unpacked from bytes packs back to the same bytes, because the rounding absorbs the
// small error of dividing by 255.
D3DXCOLOR::operator DWORD() const
{
    return (packChannel(a) << 24) | (packChannel(r) << 16) | (packChannel(g) << 8) | packChannel(b);
}

// Alpha is blended like the other channels. `s` is not clamped: 0.25 between 0.2 and 0.6 gives
// 0.3, while a value above 1 runs past `b`.
D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b, float s)
{
    *out = *a + (*b - *a) * s;
    return out;
}

// Alpha is multiplied too, so two half-transparent colours give an alpha of 0.25.
D3DXCOLOR* D3DXColorModulate(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b)
{
    *out = D3DXCOLOR(a->r * b->r, a->g * b->g, a->b * b->b, a->a * b->a);
    return out;
}

// Alpha is carried over unchanged: (0.2, 0.5, 1, 0.7) becomes (0.8, 0.5, 0, 0.7).
D3DXCOLOR* D3DXColorNegative(D3DXCOLOR* out, const D3DXCOLOR* c)
{
    *out = D3DXCOLOR(1.0f - c->r, 1.0f - c->g, 1.0f - c->b, c->a);
    return out;
}

// [SECTION] Vectors

float D3DXVec2Length(const D3DXVECTOR2* v) { return std::sqrt(D3DXVec2LengthSq(v)); }
float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(D3DXVec3LengthSq(v)); }
float D3DXVec4Length(const D3DXVECTOR4* v) { return std::sqrt(D3DXVec4LengthSq(v)); }

// The order of the operands decides the sign: x cross y is (0, 0, 1), while y cross x is (0, 0,
// -1). Parallel inputs give a zero vector.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = D3DXVECTOR3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
    return out;
}

// A length of zero, or a NaN length, fails the test and gives a default-constructed vector instead
// of a division by zero.
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v)
{
    float length = D3DXVec2Length(v);
    *out = length > 0.0f ? *v / length : D3DXVECTOR2();
    return out;
}

// (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). The axis-angle functions below compare the
// result with a default-constructed vector to recognise an axis without a direction, so the
// fallback value here matters to them.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v)
{
    float length = D3DXVec3Length(v);
    *out = length > 0.0f ? *v / length : D3DXVECTOR3();
    return out;
}

// w counts towards the length like the other components; this is not the division by w that turns
// a homogeneous vector into a point.
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v)
{
    float length = D3DXVec4Length(v);
    *out = length > 0.0f ? *v / length : D3DXVECTOR4();
    return out;
}

D3DXVECTOR2* D3DXVec2Add(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b) { *out = *a + *b; return out; }
D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) { *out = *a + *b; return out; }
D3DXVECTOR4* D3DXVec4Add(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b) { *out = *a + *b; return out; }
D3DXVECTOR2* D3DXVec2Subtract(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b) { *out = *a - *b; return out; }
D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) { *out = *a - *b; return out; }
D3DXVECTOR4* D3DXVec4Subtract(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b) { *out = *a - *b; return out; }
D3DXVECTOR2* D3DXVec2Scale(D3DXVECTOR2* out, const D3DXVECTOR2* v, float s) { *out = *v * s; return out; }
D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, float s) { *out = *v * s; return out; }
D3DXVECTOR4* D3DXVec4Scale(D3DXVECTOR4* out, const D3DXVECTOR4* v, float s) { *out = *v * s; return out; }

// Works component by component, so the result need not be one of the inputs: (1, 5, 3) and (2, 4,
// 3) give (1, 4, 3). Where just one component is NaN, fmin returns the other number.
D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = D3DXVECTOR3(std::fmin(a->x, b->x), std::fmin(a->y, b->y), std::fmin(a->z, b->z));
    return out;
}

// The counterpart of D3DXVec3Minimize, with the same treatment of NaN; run together over a set of
// points, the two give the corners of its bounding box.
D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = D3DXVECTOR3(std::fmax(a->x, b->x), std::fmax(a->y, b->y), std::fmax(a->z, b->z));
    return out;
}

// `s` is not clamped, so values outside 0 to 1 extrapolate along the line. At 1 the result is a +
// (b - a), which rounding may leave slightly off `b`.
D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b, float s)
{
    *out = *a + (*b - *a) * s;
    return out;
}

D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, float s)
{
    *out = *a + (*b - *a) * s;
    return out;
}

// w is interpolated as well, and nothing is divided by it.
D3DXVECTOR4* D3DXVec4Lerp(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b, float s)
{
    *out = *a + (*b - *a) * s;
    return out;
}

namespace {

// The Catmull-Rom polynomial of one component.
float catmullRom(float p0, float p1, float p2, float p3, float s)
{
    // At s = 0 the polynomial gives p1 and at s = 1 it gives p2, with slopes (p2 - p0) / 2 and (p3
    // - p1) / 2 there. For the values 0, 0, 1, 1 and s = 0.5 the bracket is 0.5 + 0.75 - 0.25 = 1,
    // so the result is 0.5.
    float s2 = s * s;
    float s3 = s2 * s;
    return 0.5f * (2.0f * p1 + (p2 - p0) * s + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * s2
                   + (3.0f * p1 - p0 - 3.0f * p2 + p3) * s3);
}

} // namespace

// The curve runs from p1 to p2; p0 and p3 just shape the slopes at the ends. A following segment
// that takes p1, p2, p3 and a new point starts with the slope this one ended with, so the joint is
// smooth.
D3DXVECTOR2* D3DXVec2CatmullRom(D3DXVECTOR2* out, const D3DXVECTOR2* p0, const D3DXVECTOR2* p1,
                                const D3DXVECTOR2* p2, const D3DXVECTOR2* p3, float s)
{
    *out = D3DXVECTOR2(catmullRom(p0->x, p1->x, p2->x, p3->x, s), catmullRom(p0->y, p1->y, p2->y, p3->y, s));
    return out;
}

D3DXVECTOR3* D3DXVec3CatmullRom(D3DXVECTOR3* out, const D3DXVECTOR3* p0, const D3DXVECTOR3* p1,
                                const D3DXVECTOR3* p2, const D3DXVECTOR3* p3, float s)
{
    *out = D3DXVECTOR3(catmullRom(p0->x, p1->x, p2->x, p3->x, s), catmullRom(p0->y, p1->y, p2->y, p3->y, s),
                       catmullRom(p0->z, p1->z, p2->z, p3->z, s));
    return out;
}

D3DXVECTOR4* D3DXVec4CatmullRom(D3DXVECTOR4* out, const D3DXVECTOR4* p0, const D3DXVECTOR4* p1,
                                const D3DXVECTOR4* p2, const D3DXVECTOR4* p3, float s)
{
    *out = D3DXVECTOR4(catmullRom(p0->x, p1->x, p2->x, p3->x, s), catmullRom(p0->y, p1->y, p2->y, p3->y, s),
                       catmullRom(p0->z, p1->z, p2->z, p3->z, s), catmullRom(p0->w, p1->w, p2->w, p3->w, s));
    return out;
}

// [SECTION] Transforming vectors

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m)
{
    // Every output component needs all four inputs, so the sums are gathered aside; writing
    // straight to `out` would spoil `v` when both are the same vector.
    D3DXVECTOR4 result;
    float* r = result;
    for (int column = 0; column < 4; ++column) {
        // The row vector is multiplied with one matrix column. The fourth row is weighted by w, so
        // a translation of 10 along x moves (1, 2, 3, 1) to x = 11 and leaves (1, 2, 3, 0) at x =
        // 1.
        r[column] = v->x * m->m[0][column] + v->y * m->m[1][column] + v->z * m->m[2][column]
                    + v->w * m->m[3][column];
    }
    *out = result;
    return out;
}

// Setting w to 1 makes the matrix's translation count. The resulting w is handed back undivided,
// which a caller needs with a projection matrix.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    D3DXVECTOR4 point(*v, 1.0f);
    return D3DXVec4Transform(out, &point, m);
}

// Dividing by w finishes a projection. With an affine matrix w stays 1 and the division changes
// nothing; with a perspective matrix w is the view depth, so the point must not lie at depth 0.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    D3DXVECTOR4 h;
    D3DXVec3Transform(&h, v, m);
    *out = D3DXVECTOR3(h.x / h.w, h.y / h.w, h.z / h.w);
    return out;
}

// Setting w to 0 drops the translation: (1, 0, 0) stays (1, 0, 0) under a pure move. The result is
// not normalised, so a scaling matrix changes its length. Under uneven scaling a surface normal
// stays perpendicular only if the inverse transpose is passed.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    D3DXVECTOR4 direction(*v, 0.0f);
    D3DXVECTOR4 h;
    D3DXVec4Transform(&h, &direction, m);
    *out = D3DXVECTOR3(h.x, h.y, h.z);
    return out;
}

// The point is taken to lie at z = 0, so the matrix's third row has no effect.
D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m)
{
    D3DXVECTOR4 point(v->x, v->y, 0.0f, 1.0f);
    D3DXVECTOR4 h;
    D3DXVec4Transform(&h, &point, m);
    *out = D3DXVECTOR2(h.x / h.w, h.y / h.w);
    return out;
}

// With z and w both 0, just the first two matrix rows contribute, and the translation is ignored.
D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m)
{
    D3DXVECTOR4 direction(v->x, v->y, 0.0f, 0.0f);
    D3DXVECTOR4 h;
    D3DXVec4Transform(&h, &direction, m);
    *out = D3DXVECTOR2(h.x, h.y);
    return out;
}

// [SECTION] Matrix members

D3DXMATRIX::D3DXMATRIX(float m11, float m12, float m13, float m14,
                       float m21, float m22, float m23, float m24,
                       float m31, float m32, float m33, float m34,
                       float m41, float m42, float m43, float m44)
    : m{{m11, m12, m13, m14}, {m21, m22, m23, m24}, {m31, m32, m33, m34}, {m41, m42, m43, m44}}
{
}

// Reads sixteen floats row by row: index 6 lands in m[1][2]. The pointer must lead to at least
// that many.
D3DXMATRIX::D3DXMATRIX(const float* values) : m{}
{
    for (int i = 0; i < 16; ++i) {
        m[i / 4][i % 4] = values[i];
    }
}

// The left matrix acts first on a row vector, so `world * view` applies world and then view.
D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& other) const
{
    D3DXMATRIX result;
    D3DXMatrixMultiply(&result, this, &other);
    return result;
}

// Passing `this` as both output and input relies on D3DXMatrixMultiply building the product in a
// matrix of its own.
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& other)
{
    D3DXMatrixMultiply(this, this, &other);
    return *this;
}

D3DXMATRIX D3DXMATRIX::operator+(const D3DXMATRIX& other) const
{
    D3DXMATRIX result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            result.m[row][column] = m[row][column] + other.m[row][column];
        }
    }
    return result;
}

D3DXMATRIX D3DXMATRIX::operator-(const D3DXMATRIX& other) const
{
    return *this + other * -1.0f;
}

D3DXMATRIX D3DXMATRIX::operator*(float f) const
{
    D3DXMATRIX result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            result.m[row][column] = m[row][column] * f;
        }
    }
    return result;
}

// The comparison is exact, with no tolerance. A matrix holding a NaN is not even equal to itself,
// whereas 0 and -0 count as equal.
bool D3DXMATRIX::operator==(const D3DXMATRIX& other) const
{
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            if (m[row][column] != other.m[row][column]) {
                return false;
            }
        }
    }
    return true;
}

// [SECTION] Basic matrices

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

// Inherits the exact comparison: a rotation by the float nearest to two pi has a sine of about
// 1.7e-7 and is not reported as identity.
BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* m)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    return *m == identity ? TRUE : FALSE;
}

// The order matters, since `a` acts first. Scaling by 2 and then moving by 5 takes x = 1 to 7;
// with the operands swapped it goes to 12.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    D3DXMATRIX result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            result.m[row][column] = a->m[row][0] * b->m[0][column] + a->m[row][1] * b->m[1][column]
                                    + a->m[row][2] * b->m[2][column] + a->m[row][3] * b->m[3][column];
        }
    }
    *out = result;
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m)
{
    // Needed for transposing in place: writing m[0][1] directly would destroy the value still to
    // be read for m[1][0].
    D3DXMATRIX result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            result.m[row][column] = m->m[column][row];
        }
    }
    *out = result;
    return out;
}

// The move sits in the fourth row, where a row vector multiplies it by its w.
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z)
{
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
    return out;
}

// A factor of 0 flattens that axis and leaves a matrix that D3DXMatrixInverse refuses.
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz)
{
    *out = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
    return out;
}

// Angles are in radians. A quarter turn takes +y to +z, as the second row becomes (0, 0, 1).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    *out = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
    return out;
}

// A quarter turn takes +z to +x and +x to -z. The minus sign sits in the first row, unlike in the
// X and Z rotations, because the cycle x, y, z wraps round here.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    *out = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
    return out;
}

// A quarter turn takes +x to +y.
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    *out = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle)
{
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, axis);
    // An axis without a direction defines no turn, so the result is the identity and the angle is
    // ignored.
    if (n == D3DXVECTOR3()) {
        return D3DXMatrixIdentity(out);
    }
    float c = std::cos(angle);
    float s = std::sin(angle);
    // What follows is the axis-angle formula laid out for row vectors; it holds only for a unit
    // axis, hence the normalising above. With n = (0, 0, 1) the terms in `t` vanish except in the
    // last diagonal entry, t + c = 1, and the matrix equals that of D3DXMatrixRotationZ.
    float t = 1.0f - c;
    *out = D3DXMATRIX(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0,
                      t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0,
                      t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0,
                      0, 0, 0, 1);
    return out;
}

// Expects a unit quaternion, because the formula does not divide by the squared length; another
// length gives a matrix that is no pure rotation. For (0, 0, 0.7071, 0.7071) the first row is (0,
// 1, 0), a quarter turn about z.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q)
{
    float x = q->x, y = q->y, z = q->z, w = q->w;
    *out = D3DXMATRIX(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
                      2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
                      2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,
                      0, 0, 0, 1);
    return out;
}

// Roll acts first, then pitch, then yaw. D3DXQuaternionRotationYawPitchRoll multiplies in the same
// order, so a change to one must be made in the other.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll)
{
    D3DXMATRIX rollMatrix, pitchMatrix, yawMatrix;
    D3DXMatrixRotationZ(&rollMatrix, roll);
    D3DXMatrixRotationX(&pitchMatrix, pitch);
    D3DXMatrixRotationY(&yawMatrix, yaw);
    *out = rollMatrix * pitchMatrix * yawMatrix;
    return out;
}

// The formula holds for a unit normal, so the plane is normalised first. For the plane x = 3,
// stored as (1, 0, 0, -3), the point x = 5 goes to -5 + 6 = 1. A reflection reverses the winding
// of triangles.
D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* out, const D3DXPLANE* plane)
{
    D3DXPLANE p;
    D3DXPlaneNormalize(&p, plane);
    *out = D3DXMATRIX(1 - 2 * p.a * p.a, -2 * p.b * p.a, -2 * p.c * p.a, 0,
                      -2 * p.a * p.b, 1 - 2 * p.b * p.b, -2 * p.c * p.b, 0,
                      -2 * p.a * p.c, -2 * p.b * p.c, 1 - 2 * p.c * p.c, 0,
                      -2 * p.a * p.d, -2 * p.b * p.d, -2 * p.c * p.d, 1);
    return out;
}

// [SECTION] Determinant and inverse

namespace {

// The 2x2 minors a 4x4 determinant and inverse are built from (rows 0-1 and rows 2-3),
// in double precision.
struct Minors {
    // Both arrays list the column pairs in the order 01, 02, 03, 12, 13, 23. s[i] therefore
    // belongs with c[5 - i], which covers the two columns that s[i] leaves out.
    double s[6];
    double c[6];
};

Minors computeMinors(const D3DXMATRIX& m)
{
    // Widening before multiplying keeps the product of two floats exact in a double, barring
    // extreme exponents; rounding then comes in only with the subtraction.
    auto a = [&m](int row, int column) { return static_cast<double>(m.m[row][column]); };
    Minors k;
    k.s[0] = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    k.s[1] = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    k.s[2] = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    k.s[3] = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    k.s[4] = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    k.s[5] = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    k.c[5] = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    k.c[4] = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    k.c[3] = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    k.c[2] = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    k.c[1] = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    k.c[0] = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    return k;
}

// Expands the determinant along the first two rows, pairing each s[i] with c[5 - i]. The signs + -
// + + - + follow from the order of the column pairs. For the identity only s[0] and c[5] are
// nonzero, giving 1.
double determinantOf(const Minors& k)
{
    return k.s[0] * k.c[5] - k.s[1] * k.c[4] + k.s[2] * k.c[3] + k.s[3] * k.c[2] - k.s[4] * k.c[1]
           + k.s[5] * k.c[0];
}

} // namespace

float D3DXMatrixDeterminant(const D3DXMATRIX* m)
{
    return static_cast<float>(determinantOf(computeMinors(*m)));
}

// Divides the adjugate matrix by the determinant. When there is no usable inverse it returns null
// and leaves `out` untouched, but `determinant`, if given, is written either way, so callers must
// check the returned pointer before using `out`.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m)
{
    Minors k = computeMinors(*m);
    double det = determinantOf(k);
    if (determinant != nullptr) {
        *determinant = static_cast<float>(det);
    }
    // The test is against exact zero, not a small threshold: a uniform scaling by 0.001 has a
    // determinant near 1e-9 and is still inverted properly.
    if (det == 0.0 || !std::isfinite(det)) {
        return nullptr;
    }
    auto a = [m](int row, int column) { return static_cast<double>(m->m[row][column]); };
    const double* s = k.s;
    const double* c = k.c;
    // This is the adjugate, not yet divided. The first two columns combine elements of rows 1 and
    // 0 with the minors `c`, the last two combine elements of rows 3 and 2 with the minors `s`.
    // The signs alternate like a chessboard.
    double inverse[4][4] = {
        {a(1, 1) * c[5] - a(1, 2) * c[4] + a(1, 3) * c[3], -a(0, 1) * c[5] + a(0, 2) * c[4] - a(0, 3) * c[3],
         a(3, 1) * s[5] - a(3, 2) * s[4] + a(3, 3) * s[3], -a(2, 1) * s[5] + a(2, 2) * s[4] - a(2, 3) * s[3]},
        {-a(1, 0) * c[5] + a(1, 2) * c[2] - a(1, 3) * c[1], a(0, 0) * c[5] - a(0, 2) * c[2] + a(0, 3) * c[1],
         -a(3, 0) * s[5] + a(3, 2) * s[2] - a(3, 3) * s[1], a(2, 0) * s[5] - a(2, 2) * s[2] + a(2, 3) * s[1]},
        {a(1, 0) * c[4] - a(1, 1) * c[2] + a(1, 3) * c[0], -a(0, 0) * c[4] + a(0, 1) * c[2] - a(0, 3) * c[0],
         a(3, 0) * s[4] - a(3, 1) * s[2] + a(3, 3) * s[0], -a(2, 0) * s[4] + a(2, 1) * s[2] - a(2, 3) * s[0]},
        {-a(1, 0) * c[3] + a(1, 1) * c[1] - a(1, 2) * c[0], a(0, 0) * c[3] - a(0, 1) * c[1] + a(0, 2) * c[0],
         -a(3, 0) * s[3] + a(3, 1) * s[1] - a(3, 2) * s[0], a(2, 0) * s[3] - a(2, 1) * s[1] + a(2, 2) * s[0]},
    };
    // Filled completely before it is copied to `out`, so a failure halfway through leaves the
    // caller's matrix whole.
    D3DXMATRIX result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float value = static_cast<float>(inverse[row][column] / det);
            if (!std::isfinite(value)) {
                return nullptr; // so nearly singular that the inverse does not fit a float
            }
            result.m[row][column] = value;
        }
    }
    *out = result;
    return out;
}

// [SECTION] Placements

namespace {

// Scaling about a centre along turned axes, then rotation about a centre, then a move; a
// null pointer leaves out that part. The scaling rotation is a pure rotation, so its
// inverse is its transpose.
D3DXMATRIX composePlacement(const D3DXVECTOR3* scalingCentre, const D3DXMATRIX* scalingRotation,
                            const D3DXVECTOR3* scaling, const D3DXVECTOR3* rotationCentre,
                            const D3DXMATRIX* rotation, const D3DXVECTOR3* translation)
{
    // Each factor is multiplied on the right and so acts after those already in `result`. `step`
    // can be reused because each product is finished before the next factor is built.
    D3DXMATRIX result, step;
    D3DXMatrixIdentity(&result);
    if (scaling != nullptr) {
        if (scalingCentre != nullptr) {
            // Moves the centre to the origin, and the matching move below puts it back. Scaling by
            // 2 about x = 3 takes x = 5 to 2, then 4, then 7.
            result *= *D3DXMatrixTranslation(&step, -scalingCentre->x, -scalingCentre->y, -scalingCentre->z);
        }
        if (scalingRotation != nullptr) {
            // The transpose turns the scaling axes onto x, y and z, where a diagonal scaling can
            // act; the rotation after it turns them back. With equal factors the two turns cancel.
            result *= *D3DXMatrixTranspose(&step, scalingRotation);
        }
        result *= *D3DXMatrixScaling(&step, scaling->x, scaling->y, scaling->z);
        if (scalingRotation != nullptr) {
            result *= *scalingRotation;
        }
        if (scalingCentre != nullptr) {
            result *= *D3DXMatrixTranslation(&step, scalingCentre->x, scalingCentre->y, scalingCentre->z);
        }
    }
    if (rotation != nullptr) {
        // The same bracketing applies to the rotation. A quarter turn about z around (1, 0, 0)
        // takes (2, 0, 0) to (1, 0, 0), then (0, 1, 0), then (1, 1, 0).
        if (rotationCentre != nullptr) {
            result *= *D3DXMatrixTranslation(&step, -rotationCentre->x, -rotationCentre->y, -rotationCentre->z);
        }
        result *= *rotation;
        if (rotationCentre != nullptr) {
            result *= *D3DXMatrixTranslation(&step, rotationCentre->x, rotationCentre->y, rotationCentre->z);
        }
    }
    // Coming last, the translation is neither scaled nor rotated.
    if (translation != nullptr) {
        result *= *D3DXMatrixTranslation(&step, translation->x, translation->y, translation->z);
    }
    return result;
}

// A 2D vector in the xy plane, or null when there is none.
const D3DXVECTOR3* toPlane(const D3DXVECTOR2* v, D3DXVECTOR3& storage, float z)
{
    // Null is passed on, since composePlacement takes it as the sign to leave a part out.
    // Otherwise the result points into `storage`, which must outlive its use.
    if (v == nullptr) {
        return nullptr;
    }
    storage = D3DXVECTOR3(v->x, v->y, z);
    return &storage;
}

} // namespace

D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scalingCentre,
                                       float scalingRotation, const D3DXVECTOR2* scaling,
                                       const D3DXVECTOR2* rotationCentre, float rotation,
                                       const D3DXVECTOR2* translation)
{
    // These hold the widened vectors until composePlacement has returned. Scaling gets z = 1,
    // because 0 would flatten the z axis and make the matrix singular; centres and translation get
    // z = 0.
    D3DXVECTOR3 scalingCentre3, scaling3, rotationCentre3, translation3;
    D3DXMATRIX scalingRotationMatrix, rotationMatrix;
    D3DXMatrixRotationZ(&scalingRotationMatrix, scalingRotation);
    D3DXMatrixRotationZ(&rotationMatrix, rotation);
    *out = composePlacement(toPlane(scalingCentre, scalingCentre3, 0.0f), &scalingRotationMatrix,
                            toPlane(scaling, scaling3, 1.0f), toPlane(rotationCentre, rotationCentre3, 0.0f),
                            &rotationMatrix, toPlane(translation, translation3, 0.0f));
    return out;
}

D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scalingCentre,
                                     const D3DXQUATERNION* scalingRotation, const D3DXVECTOR3* scaling,
                                     const D3DXVECTOR3* rotationCentre, const D3DXQUATERNION* rotation,
                                     const D3DXVECTOR3* translation)
{
    // A matrix is filled only when its quaternion is given, and the call below passes null in the
    // other case, so an unfilled matrix is not read. The quaternions must have unit length, as the
    // transpose used for the scaling axes is an inverse only for a pure rotation.
    D3DXMATRIX scalingRotationMatrix, rotationMatrix;
    if (scalingRotation != nullptr) {
        D3DXMatrixRotationQuaternion(&scalingRotationMatrix, scalingRotation);
    }
    if (rotation != nullptr) {
        D3DXMatrixRotationQuaternion(&rotationMatrix, rotation);
    }
    *out = composePlacement(scalingCentre, scalingRotation != nullptr ? &scalingRotationMatrix : nullptr,
                            scaling, rotationCentre, rotation != nullptr ? &rotationMatrix : nullptr,
                            translation);
    return out;
}

// [SECTION] Views and projections

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up)
{
    // The view's z axis points from the eye to the target, so the two points must differ. `up`
    // need not be a unit vector or perpendicular to that axis, but it must not be parallel to it,
    // or the cross product below yields no x axis.
    D3DXVECTOR3 zAxis = *at - *eye;
    D3DXVec3Normalize(&zAxis, &zAxis);
    D3DXVECTOR3 xAxis;
    D3DXVec3Cross(&xAxis, up, &zAxis);
    D3DXVec3Normalize(&xAxis, &xAxis);
    D3DXVECTOR3 yAxis;
    // This needs no normalising, since zAxis and xAxis are perpendicular unit vectors. The axes
    // become the matrix's columns, and the dot products in the last row bring the eye to the
    // origin: from (0, 0, -5) looking along +z, the world origin gets depth 5.
    D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
    *out = D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0,
                      xAxis.y, yAxis.y, zAxis.y, 0,
                      xAxis.z, yAxis.z, zAxis.z, 0,
                      -D3DXVec3Dot(&xAxis, eye), -D3DXVec3Dot(&yAxis, eye), -D3DXVec3Dot(&zAxis, eye), 1);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar)
{
    // A field of view of 90 degrees gives a scale of 1, because the tangent of 45 degrees is 1.
    // With an aspect of 16 / 9, xScale is then 0.5625.
    float yScale = 1.0f / std::tan(fovY * 0.5f);
    float xScale = yScale / aspect;
    // The matrix copies the view depth into w, and after the division by w depth runs from 0 at
    // zNear to 1 at zFar. With 1 and 101, `depth` is 1.01: z = 1 gives 1.01 - 1.01 = 0, and z =
    // 101 gives (102.01 - 1.01) / 101 = 1.
    float depth = zFar / (zFar - zNear);
    *out = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, depth, 1, 0, 0, -zNear * depth, 0);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zNear, float zFar)
{
    // Depth is linear here and w stays 1: zNear maps to 0 and zFar to 1, so the two must differ.
    // For a width of 800, x = 400 lands on 1.
    float depth = 1.0f / (zFar - zNear);
    *out = D3DXMATRIX(2.0f / width, 0, 0, 0, 0, 2.0f / height, 0, 0, 0, 0, depth, 0, 0, 0, -zNear * depth, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom,
                                       float top, float zNear, float zFar)
{
    // The last row of the matrix shifts the middle of the box to 0. With left 0 and right 800, x =
    // 0 gives -1 and x = 800 gives 1. Passing a bottom of 600 and a top of 0 turns y over, which
    // suits pixel coordinates that grow downwards.
    float depth = 1.0f / (zFar - zNear);
    *out = D3DXMATRIX(2.0f / (right - left), 0, 0, 0,
                      0, 2.0f / (top - bottom), 0, 0,
                      0, 0, depth, 0,
                      (left + right) / (left - right), (top + bottom) / (bottom - top), -zNear * depth, 1);
    return out;
}

// [SECTION] Decomposition

HRESULT D3DXMatrixDecompose(D3DXVECTOR3* outScale, D3DXQUATERNION* outRotation,
                            D3DXVECTOR3* outTranslation, const D3DXMATRIX* m)
{
    // In a scaling followed by a rotation, the rows are the rotated axes times their factors, so
    // their lengths are the scale. A sheared matrix has rows that are not perpendicular and cannot
    // be rebuilt from the three results.
    D3DXVECTOR3 rows[3] = {D3DXVECTOR3(m->_11, m->_12, m->_13), D3DXVECTOR3(m->_21, m->_22, m->_23),
                           D3DXVECTOR3(m->_31, m->_32, m->_33)};
    D3DXVECTOR3 scale(D3DXVec3Length(&rows[0]), D3DXVec3Length(&rows[1]), D3DXVec3Length(&rows[2]));
    // A row of length 0 has no direction to recover and would be divided by below. The function
    // returns before any of the outputs is written.
    if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) {
        return E_FAIL;
    }
    D3DXVECTOR3 cross;
    // A negative triple product means that the axes are mirrored. Lengths cannot tell which axis
    // was flipped, so the sign goes to x: a matrix that mirrors y comes back as scale (-1, 1, 1)
    // with a half turn about z, which multiplies out to the same matrix.
    D3DXVec3Cross(&cross, &rows[0], &rows[1]);
    if (D3DXVec3Dot(&cross, &rows[2]) < 0.0f) {
        scale.x = -scale.x; // mirrored: keep the rotation a true rotation
    }
    D3DXMATRIX rotation;
    D3DXMatrixIdentity(&rotation);
    for (int row = 0; row < 3; ++row) {
        float s = scale[row];
        rotation.m[row][0] = rows[row].x / s;
        rotation.m[row][1] = rows[row].y / s;
        rotation.m[row][2] = rows[row].z / s;
    }
    *outScale = scale;
    D3DXQuaternionRotationMatrix(outRotation, &rotation);
    *outTranslation = D3DXVECTOR3(m->_41, m->_42, m->_43);
    return S_OK;
}

// [SECTION] Quaternions

D3DXQUATERNION D3DXQUATERNION::operator*(const D3DXQUATERNION& q) const
{
    // The left operand is applied first, the same reading order as for matrices.
    D3DXQUATERNION result;
    D3DXQuaternionMultiply(&result, this, &q);
    return result;
}

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out)
{
    *out = D3DXQUATERNION(0, 0, 0, 1);
    return out;
}

// For unit quaternions this is the cosine of half the angle between the two rotations, up to sign,
// since q and -q stand for the same rotation.
float D3DXQuaternionDot(const D3DXQUATERNION* a, const D3DXQUATERNION* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

float D3DXQuaternionLength(const D3DXQUATERNION* q)
{
    return std::sqrt(D3DXQuaternionDot(q, q));
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, float angle)
{
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, axis);
    // As in D3DXMatrixRotationAxis, an axis without a direction means no rotation.
    if (n == D3DXVECTOR3()) {
        return D3DXQuaternionIdentity(out);
    }
    // A quaternion stores half the angle: a quarter turn about z uses the sine and cosine of 45
    // degrees and gives (0, 0, 0.7071, 0.7071).
    float s = std::sin(angle * 0.5f);
    *out = D3DXQUATERNION(n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f));
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch, float roll)
{
    // Each of the three is a rotation about one axis, written out with half angles. Their product
    // applies roll, then pitch, then yaw.
    D3DXQUATERNION rollQuaternion(0, 0, std::sin(roll * 0.5f), std::cos(roll * 0.5f));
    D3DXQUATERNION pitchQuaternion(std::sin(pitch * 0.5f), 0, 0, std::cos(pitch * 0.5f));
    D3DXQUATERNION yawQuaternion(0, std::sin(yaw * 0.5f), 0, std::cos(yaw * 0.5f));
    *out = rollQuaternion * pitchQuaternion * yawQuaternion;
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m)
{
    // The matrix must be a pure rotation, for which the trace is 4 w * w - 1. A positive trace
    // means that w is larger than 0.5 in size. Otherwise the largest diagonal entry marks the
    // largest of x, y and z, which is then at least 0.5, so no branch divides by a small number.
    float trace = m->_11 + m->_22 + m->_33;
    D3DXQUATERNION q;
    if (trace > 0.0f) {
        float s = 2.0f * std::sqrt(trace + 1.0f); // 4 w
        // For a rotation, _23 - _32 equals 4 x w, so dividing by 4 w leaves x; y and z follow in
        // the same way.
        q = D3DXQUATERNION((m->_23 - m->_32) / s, (m->_31 - m->_13) / s, (m->_12 - m->_21) / s, 0.25f * s);
    } else if (m->_11 >= m->_22 && m->_11 >= m->_33) {
        float s = 2.0f * std::sqrt(1.0f + m->_11 - m->_22 - m->_33); // 4 x
        // Here the sums of mirrored entries give products with x: _12 + _21 is 4 x y. A half turn
        // about x has the diagonal 1, -1, -1, so s = 4 and the result is (1, 0, 0, 0).
        q = D3DXQUATERNION(0.25f * s, (m->_12 + m->_21) / s, (m->_13 + m->_31) / s, (m->_23 - m->_32) / s);
    } else if (m->_22 >= m->_33) {
        float s = 2.0f * std::sqrt(1.0f + m->_22 - m->_11 - m->_33); // 4 y
        q = D3DXQUATERNION((m->_12 + m->_21) / s, 0.25f * s, (m->_23 + m->_32) / s, (m->_31 - m->_13) / s);
    } else {
        float s = 2.0f * std::sqrt(1.0f + m->_33 - m->_11 - m->_22); // 4 z
        q = D3DXQUATERNION((m->_13 + m->_31) / s, (m->_23 + m->_32) / s, 0.25f * s, (m->_12 - m->_21) / s);
    }
    *out = q;
    return out;
}

// The length of the product is the product of the lengths, so unit inputs give a unit result up to
// rounding. Long chains of products drift and need D3DXQuaternionNormalize.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b)
{
    // The Hamilton product b a: applying a first, then b.
    *out = D3DXQUATERNION(b->w * a->x + b->x * a->w + b->y * a->z - b->z * a->y,
                          b->w * a->y - b->x * a->z + b->y * a->w + b->z * a->x,
                          b->w * a->z + b->x * a->y - b->y * a->x + b->z * a->w,
                          b->w * a->w - b->x * a->x - b->y * a->y - b->z * a->z);
    return out;
}

// Without a usable length the result is a default-constructed quaternion, not the output of
// D3DXQuaternionIdentity.
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q)
{
    float length = D3DXQuaternionLength(q);
    *out = length > 0.0f ? *q / length : D3DXQUATERNION();
    return out;
}

// For a unit quaternion this is already the opposite rotation; for other lengths use
// D3DXQuaternionInverse.
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q)
{
    *out = D3DXQUATERNION(-q->x, -q->y, -q->z, q->w);
    return out;
}

D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q)
{
    // Dividing the conjugate by the squared length makes the inverse right for lengths other than
    // 1 too: (0, 0, 0, 2) gives 2 / 4 = 0.5 for w, and 2 times 0.5 is 1.
    float lengthSq = D3DXQuaternionDot(q, q);
    // Written as a negated test so that a NaN length is caught together with zero.
    if (!(lengthSq > 0.0f)) {
        *out = D3DXQUATERNION();
        return out;
    }
    D3DXQUATERNION conjugate;
    D3DXQuaternionConjugate(&conjugate, q);
    *out = conjugate / lengthSq;
    return out;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a,
                                    const D3DXQUATERNION* b, float t)
{
    // Both inputs should be unit quaternions, as the dot product is used as the cosine of the
    // angle between them. `t` is not clamped.
    float cosine = D3DXQuaternionDot(a, b);
    float sign = 1.0f;
    if (cosine < 0.0f) { // -b is the same rotation, reached along the shorter arc
        cosine = -cosine;
        sign = -1.0f;
    }
    // Plain linear weights serve as the fallback for nearly equal rotations, where the sine would
    // approach 0 and the division would break down. The switch comes at a cosine of 0.999, an
    // angle of about 2.6 degrees; there the blend is at most about 0.00025 shorter than a unit
    // quaternion.
    float weightA = 1.0f - t;
    float weightB = t;
    if (1.0f - cosine > 0.001f) { // far enough apart for the sine formula to be exact
        float angle = std::acos(cosine);
        float sine = std::sin(angle);
        // At a cosine of 0 and t = 0.5 both weights are sin(45 degrees) / 1 = 0.7071, which keeps
        // the result at unit length; linear weights of 0.5 would shorten it.
        weightA = std::sin((1.0f - t) * angle) / sine;
        weightB = std::sin(t * angle) / sine;
    }
    *out = *a * weightA + *b * (sign * weightB);
    return out;
}

// [SECTION] Planes and ray tests

D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal)
{
    *out = D3DXPLANE(normal->x, normal->y, normal->z, -D3DXVec3Dot(point, normal));
    return out;
}

D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                               const D3DXVECTOR3* p3)
{
    // The order of the points sets the side the normal faces. (0, 0, 2), (1, 0, 2), (0, 1, 2) give
    // edges along +x and +y, so the plane is (0, 0, 1, -2); swapping two points negates it. Points
    // on one line define no normal.
    D3DXVECTOR3 edge1 = *p2 - *p1;
    D3DXVECTOR3 edge2 = *p3 - *p1;
    D3DXVECTOR3 normal;
    D3DXVec3Cross(&normal, &edge1, &edge2);
    D3DXVec3Normalize(&normal, &normal);
    D3DXVECTOR3 point = *p1;
    return D3DXPlaneFromPointNormal(out, &point, &normal);
}

// `d` is scaled together with the normal, so the plane keeps the same points: (0, 0, 2, -6)
// becomes (0, 0, 1, -3). A plane with a zero normal is returned unchanged, unlike in the vector
// versions.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* plane)
{
    float length = std::sqrt(plane->a * plane->a + plane->b * plane->b + plane->c * plane->c);
    *out = length > 0.0f ? *plane * (1.0f / length) : *plane;
    return out;
}

// To move a plane the way a matrix moves points, pass the inverse transpose of that matrix. For a
// move of 5 along z, this holds -5 in the third row's last column, and the plane z = 3, (0, 0, 1,
// -3), becomes (0, 0, 1, -8).
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* out, const D3DXPLANE* plane, const D3DXMATRIX* m)
{
    D3DXVECTOR4 coefficients(plane->a, plane->b, plane->c, plane->d);
    D3DXVec4Transform(&coefficients, &coefficients, m);
    *out = D3DXPLANE(coefficients.x, coefficients.y, coefficients.z, coefficients.w);
    return out;
}

// With a unit normal this is the signed distance, positive on the side the normal faces: the plane
// (0, 0, 1, -3) and the point (0, 0, 5) give 2.
float D3DXPlaneDotCoord(const D3DXPLANE* plane, const D3DXVECTOR3* v)
{
    return plane->a * v->x + plane->b * v->y + plane->c * v->z + plane->d;
}

// `d` is left out because a direction has no position; 0 means that it runs parallel to the plane.
float D3DXPlaneDotNormal(const D3DXPLANE* plane, const D3DXVECTOR3* v)
{
    return plane->a * v->x + plane->b * v->y + plane->c * v->z;
}

BOOL D3DXIntersectTri(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                      const D3DXVECTOR3* rayPos, const D3DXVECTOR3* rayDir, float* u, float* v,
                      float* dist)
{
    // Solve rayPos + t rayDir = p0 + u e1 + v e2 with Cramer's rule.
    D3DXVECTOR3 edge1 = *p1 - *p0;
    D3DXVECTOR3 edge2 = *p2 - *p0;
    D3DXVECTOR3 p;
    D3DXVec3Cross(&p, rayDir, &edge2);
    // The sign of `det` tells which face the ray meets. It is not tested, so hits from both sides
    // count.
    float det = D3DXVec3Dot(&edge1, &p);
    if (det == 0.0f || !std::isfinite(det)) {
        return FALSE; // the ray runs in the triangle's plane
    }
    float inverseDet = 1.0f / det;
    D3DXVECTOR3 fromP0 = *rayPos - *p0;
    // For the triangle (0, 0, 0), (1, 0, 0), (0, 1, 0) and a ray from (0.25, 0.25, -2) along +z,
    // `det` is -1, u and v come out as 0.25 and the distance as 2.
    float hitU = D3DXVec3Dot(&fromP0, &p) * inverseDet;
    if (hitU < 0.0f || hitU > 1.0f) {
        return FALSE;
    }
    D3DXVECTOR3 q;
    D3DXVec3Cross(&q, &fromP0, &edge1);
    float hitV = D3DXVec3Dot(rayDir, &q) * inverseDet;
    // The sum is limited as well, because u and v up to 1 on their own would cover the whole
    // parallelogram. Points exactly on an edge count as hits.
    if (hitV < 0.0f || hitU + hitV > 1.0f) {
        return FALSE;
    }
    // Measured in lengths of rayDir, so it is a true distance only for a unit direction. Negative
    // values are hits behind the ray's start.
    float hitDist = D3DXVec3Dot(&edge2, &q) * inverseDet;
    if (hitDist < 0.0f) {
        return FALSE;
    }
    // The outputs are optional and are written only once the hit is certain; a miss leaves the
    // caller's values as they were.
    if (u != nullptr) {
        *u = hitU;
    }
    if (v != nullptr) {
        *v = hitV;
    }
    if (dist != nullptr) {
        *dist = hitDist;
    }
    return TRUE;
}
