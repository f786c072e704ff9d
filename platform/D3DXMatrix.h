#pragma once
// Matrices, quaternions and planes of the math layer, and the functions that transform
// vectors with them.
//
// Conventions, as in the Direct3D math library the engine was designed around: vectors are
// rows and are multiplied on the left (v' = v * M), so in a product A * B the transform A
// happens first; the translation sits in row 4 (_41, _42, _43); the frame is left-handed
// (x right, y up, z into the screen), and a positive angle about an axis turns y towards z,
// z towards x and x towards y. Every function takes its result pointer first and returns it;
// the result may be one of the inputs. Include "platform/D3DXMath.h" rather than this file.
//
// [SECTION] D3DXMATRIX
// [SECTION] D3DXQUATERNION
// [SECTION] D3DXPLANE
// [SECTION] Transforming vectors
// [SECTION] Matrix functions
// [SECTION] Quaternion functions
// [SECTION] Plane functions and ray tests

#include "platform/D3DXVector.h"
#include "platform/WinTypes.h"

#include <type_traits>

// [SECTION] D3DXMATRIX

// A 4x4 float matrix stored row by row: _11 _12 _13 _14, _21 ... _44, also reachable as
// m[row][column] with rows and columns counted from 0. The world, view and projection
// transforms, sprite placements and bone matrices are of this type. A default-constructed
// matrix is all zeros; D3DXMatrixIdentity makes the identity.
struct D3DXMATRIX {
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };

    D3DXMATRIX() : m{} {}
    // The sixteen entries row by row.
    D3DXMATRIX(float m11, float m12, float m13, float m14,
               float m21, float m22, float m23, float m24,
               float m31, float m32, float m33, float m34,
               float m41, float m42, float m43, float m44);
    // Reads sixteen floats row by row.
    explicit D3DXMATRIX(const float* values);

    // Entry at a row and a column, each counted from 0.
    float& operator()(UINT row, UINT column) { return m[row][column]; }
    float operator()(UINT row, UINT column) const { return m[row][column]; }

    // The sixteen entries as an array, row by row.
    operator float*() { return &_11; }
    operator const float*() const { return &_11; }

    // Matrix product: the transform of this matrix first, then that of `other`.
    D3DXMATRIX operator*(const D3DXMATRIX& other) const;
    D3DXMATRIX& operator*=(const D3DXMATRIX& other);

    // Entry-by-entry sum, difference and scaling.
    D3DXMATRIX operator+(const D3DXMATRIX& other) const;
    D3DXMATRIX operator-(const D3DXMATRIX& other) const;
    D3DXMATRIX operator*(float f) const;

    // Exact comparison of every entry.
    bool operator==(const D3DXMATRIX& other) const;
    bool operator!=(const D3DXMATRIX& other) const { return !(*this == other); }
};

// [SECTION] D3DXQUATERNION

// A rotation as a quaternion (x, y, z, w): (x, y, z) = axis * sin(angle / 2), w =
// cos(angle / 2) for a unit quaternion. World objects keep their orientation in one.
// Components start at 0; D3DXQuaternionIdentity makes the rotation by nothing.
struct D3DXQUATERNION {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    D3DXQUATERNION() = default;
    D3DXQUATERNION(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    // The components as an array of four floats.
    operator float*() { return &x; }
    operator const float*() const { return &x; }

    // Product in the order of D3DXQuaternionMultiply: rotate by this, then by `q`.
    D3DXQUATERNION operator*(const D3DXQUATERNION& q) const;
    D3DXQUATERNION& operator*=(const D3DXQUATERNION& q) { return *this = *this * q; }

    D3DXQUATERNION operator-() const { return D3DXQUATERNION(-x, -y, -z, -w); }
    D3DXQUATERNION operator+(const D3DXQUATERNION& q) const { return D3DXQUATERNION(x + q.x, y + q.y, z + q.z, w + q.w); }
    D3DXQUATERNION operator-(const D3DXQUATERNION& q) const { return D3DXQUATERNION(x - q.x, y - q.y, z - q.z, w - q.w); }
    D3DXQUATERNION operator*(float f) const { return D3DXQUATERNION(x * f, y * f, z * f, w * f); }
    D3DXQUATERNION operator/(float f) const { return D3DXQUATERNION(x / f, y / f, z / f, w / f); }

    // Exact comparison of every component.
    bool operator==(const D3DXQUATERNION& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const D3DXQUATERNION& q) const { return !(*this == q); }
};

// [SECTION] D3DXPLANE

// A plane a x + b y + c z + d = 0; (a, b, c) is its normal, and for a normalised plane d is
// minus the distance of the plane from the origin along the normal. Reflections, clipping
// and frustum tests use it.
struct D3DXPLANE {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    D3DXPLANE() = default;
    D3DXPLANE(float a_, float b_, float c_, float d_) : a(a_), b(b_), c(c_), d(d_) {}

    // The coefficients as an array of four floats.
    operator float*() { return &a; }
    operator const float*() const { return &a; }

    D3DXPLANE operator-() const { return D3DXPLANE(-a, -b, -c, -d); }
    D3DXPLANE operator*(float f) const { return D3DXPLANE(a * f, b * f, c * f, d * f); }

    // Exact comparison of every coefficient.
    bool operator==(const D3DXPLANE& p) const { return a == p.a && b == p.b && c == p.c && d == p.d; }
    bool operator!=(const D3DXPLANE& p) const { return !(*this == p); }
};

static_assert(sizeof(D3DXMATRIX) == 64 && sizeof(D3DXQUATERNION) == 16 && sizeof(D3DXPLANE) == 16,
              "matrices, quaternions and planes are packed floats");
static_assert(std::is_standard_layout_v<D3DXMATRIX> && std::is_trivially_copyable_v<D3DXMATRIX>,
              "matrices can be copied into constant buffers as bytes");

// [SECTION] Transforming vectors

// The point (x, y, 0, 1) * m, divided by its w: a 2D position through a full transform.
D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);

// The direction (x, y, 0, 0) * m: a 2D offset turned and scaled, never translated.
D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);

// The point (x, y, z, 1) * m, divided by its w: positions through world, view and
// projection transforms.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);

// The direction (x, y, z, 0) * m: normals and directions, never translated. Normals of a
// non-uniformly scaled object need the inverse transpose of the matrix.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);

// The point (x, y, z, 1) * m, not divided: homogeneous clip-space positions.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);

// The 4D vector v * m.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m);

// [SECTION] Matrix functions

// The identity matrix.
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);

// TRUE when m is exactly the identity.
BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* m);

// The product a * b: transform by a first, then by b.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);

// The determinant of m.
float D3DXMatrixDeterminant(const D3DXMATRIX* m);

// The inverse of m, and its determinant in *determinant when that pointer is not null.
// Returns null, leaving *out untouched, when m has no inverse (determinant 0 or not finite).
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);

// Rows become columns.
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);

// A move by (x, y, z).
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);

// A scaling along the axes.
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz);

// A rotation about the x, y or z axis by an angle in radians (y towards z, z towards x,
// x towards y for positive angles).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);

// A rotation about an axis through the origin (need not be of length 1) by an angle in
// radians; a zero axis gives the identity.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle);

// The rotation of a unit quaternion.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q);

// Roll about z first, then pitch about x, then yaw about y (radians).
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll);

// A 2D placement in the xy plane: scaling by `scaling` about `scalingCentre` along axes
// turned by `scalingRotation`, then rotation by `rotation` about `rotationCentre`, then the
// move by `translation`. Angles in radians; a null pointer means none of that step (centres
// at the origin, scaling 1, no move).
D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scalingCentre,
                                       float scalingRotation, const D3DXVECTOR2* scaling,
                                       const D3DXVECTOR2* rotationCentre, float rotation,
                                       const D3DXVECTOR2* translation);

// The same placement in 3D, with the rotations given as quaternions; null pointers mean
// none of that step.
D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scalingCentre,
                                     const D3DXQUATERNION* scalingRotation, const D3DXVECTOR3* scaling,
                                     const D3DXVECTOR3* rotationCentre, const D3DXQUATERNION* rotation,
                                     const D3DXVECTOR3* translation);

// A left-handed view matrix for a camera at `eye` looking at `at`, with `up` roughly up:
// the eye goes to the origin and the line of sight to +z.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up);

// A left-handed perspective projection: vertical field of view in radians, width / height,
// near and far distances; depth maps from 0 at the near plane to 1 at the far plane.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar);

// A left-handed orthographic projection of a view volume width x height centred on the
// z axis; depth 0 at zNear and 1 at zFar.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zNear, float zFar);

// A left-handed orthographic projection of the box left..right, bottom..top, zNear..zFar
// onto x and y from -1 to 1 and depth from 0 to 1.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom,
                                       float top, float zNear, float zFar);

// The mirror image through a plane (normalised first).
D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* out, const D3DXPLANE* plane);

// Splits m = scaling * rotation * translation. The scale of each axis is the length of its
// row; a mirrored matrix (negative determinant) gets a negative x scale, so that putting
// the three parts back together gives m again. Returns E_FAIL, leaving the outputs
// untouched, when an axis has zero length.
HRESULT D3DXMatrixDecompose(D3DXVECTOR3* outScale, D3DXQUATERNION* outRotation,
                            D3DXVECTOR3* outTranslation, const D3DXMATRIX* m);

// [SECTION] Quaternion functions

// The rotation by nothing, (0, 0, 0, 1).
D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out);

// The four-component dot product.
float D3DXQuaternionDot(const D3DXQUATERNION* a, const D3DXQUATERNION* b);

// Length of the quaternion as a 4D vector.
float D3DXQuaternionLength(const D3DXQUATERNION* q);

// A rotation about an axis (need not be of length 1) by an angle in radians; a zero axis
// gives the identity.
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, float angle);

// Roll about z first, then pitch about x, then yaw about y (radians); the same rotation as
// D3DXMatrixRotationYawPitchRoll.
D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch, float roll);

// The rotation part (upper 3x3, assumed unscaled) of a matrix as a unit quaternion.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m);

// The rotation by a followed by the rotation by b, so that its matrix is the matrix of a
// times the matrix of b.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b);

// The quaternion scaled to length 1; a zero quaternion stays zero.
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q);

// (-x, -y, -z, w): the inverse rotation of a unit quaternion.
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q);

// The inverse: conjugate divided by the squared length; a zero quaternion stays zero.
D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q);

// Spherical interpolation between two unit quaternions along the shorter arc: a at t = 0,
// b (or -b, the same rotation) at t = 1.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a,
                                    const D3DXQUATERNION* b, float t);

// [SECTION] Plane functions and ray tests

// The plane through three points, normal of length 1 along (p2 - p1) x (p3 - p1); points
// on one line give the zero plane.
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                               const D3DXVECTOR3* p3);

// The plane through a point with a normal (used as given).
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal);

// The plane scaled so that its normal has length 1; a plane with a zero normal stays as is.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* plane);

// The plane (a, b, c, d) * m. To move a plane with a transform T, pass the inverse
// transpose of T.
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* out, const D3DXPLANE* plane, const D3DXMATRIX* m);

// a x + b y + c z + d: the signed distance of a point from a normalised plane.
float D3DXPlaneDotCoord(const D3DXPLANE* plane, const D3DXVECTOR3* v);

// a x + b y + c z: the plane's normal dotted with a direction.
float D3DXPlaneDotNormal(const D3DXPLANE* plane, const D3DXVECTOR3* v);

// Whether the ray from `rayPos` along `rayDir` meets the triangle p0 p1 p2 (either side) at
// or in front of its start. On a hit, when the pointers are not null: *u and *v are the
// weights of p1 and p2 (the point is p0 + u (p1 - p0) + v (p2 - p0)) and *dist the distance
// in lengths of rayDir. A ray in the triangle's plane never hits.
BOOL D3DXIntersectTri(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                      const D3DXVECTOR3* rayPos, const D3DXVECTOR3* rayDir, float* u, float* v,
                      float* dist);
