/*
 * Moves mesh vertices with their bones on the processor. computeBoneMatrices makes the matrix list
 * and skinVertices reads it by the same bone index, so both must be given the same skin. Because
 * the skin lists its vertices per bone, skinVertices clears the sums, adds up one bone after
 * another, and can finish a vertex only after the last bone, when its weight sum is known.
 */
#include "engine/world/MeshSkinning.h"

#include "engine/world/AnimatedMesh.h"

#include <algorithm>

namespace Lanthorn {

namespace {

// v x m for a point (with the translation) and for a direction (without it).
void addPoint(D3DXVECTOR3& sum, const D3DXVECTOR3& v, const D3DXMATRIX& m, float w)
{
    sum.x += w * (v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41);
    sum.y += w * (v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42);
    sum.z += w * (v.x * m._13 + v.y * m._23 + v.z * m._33 + m._43);
}

void addDirection(D3DXVECTOR3& sum, const D3DXVECTOR3& v, const D3DXMATRIX& m, float w)
{
    sum.x += w * (v.x * m._11 + v.y * m._21 + v.z * m._31);
    sum.y += w * (v.x * m._12 + v.y * m._22 + v.z * m._32);
    sum.z += w * (v.x * m._13 + v.y * m._23 + v.z * m._33);
}

// A vector of length zero stays zero, which avoids a division by zero.
void normalise(D3DXVECTOR3& v)
{
    const float length = D3DXVec3Length(&v);
    if (length > 0.0f)
        v /= length;
}

} // namespace

void computeBoneMatrices(const MeshContainer& container, std::vector<D3DXMATRIX>& matrices)
{
    // A container without a skin gives an empty list.
    const size_t count = container.skinInfo ? container.skinInfo->bones.size() : 0;
    matrices.resize(count);
    for (size_t b = 0; b < count; ++b) {
        const D3DXMATRIX* frame =
            b < container.boneMatrixPointers.size() ? container.boneMatrixPointers[b] : nullptr;
        if (b < container.boneOffsetMatrices.size() && frame)
            D3DXMatrixMultiply(&matrices[b], &container.boneOffsetMatrices[b], frame);
        else
            D3DXMatrixIdentity(&matrices[b]);
    }
}

void skinVertices(const SkinInfo& skin, const std::vector<D3DXMATRIX>& boneMatrices, const D3DXMATRIX& unmoved,
                  const std::vector<MeshVertex>& source, std::vector<MeshVertex>& out,
                  std::vector<float>& weightSums)
{
    const size_t count = source.size();
    out.resize(count);
    weightSums.assign(count, 0.0f);
    const D3DXVECTOR3 zero(0.0f, 0.0f, 0.0f);
    for (size_t v = 0; v < count; ++v) {
        // The copy carries over the members that skinning leaves alone. Since the sums start from
        // zero here, `out` must not be the same vector as `source`.
        out[v] = source[v];
        out[v].position = out[v].normal = out[v].tangent = out[v].binormal = zero;
    }
    for (size_t b = 0; b < skin.bones.size() && b < boneMatrices.size(); ++b) {
        const SkinInfo::Bone& bone = skin.bones[b];
        const D3DXMATRIX& m = boneMatrices[b];
        const size_t entries = std::min(bone.vertices.size(), bone.weights.size());
        for (size_t i = 0; i < entries; ++i) {
            const DWORD v = bone.vertices[i];
            const float w = bone.weights[i];
            // The negated test also drops a weight that is NaN, which `w <= 0.0f` would let
            // through.
            if (v >= count || !(w > 0.0f))
                continue;
            const MeshVertex& in = source[v];
            MeshVertex& target = out[v];
            addPoint(target.position, in.position, m, w);
            addDirection(target.normal, in.normal, m, w);
            addDirection(target.tangent, in.tangent, m, w);
            addDirection(target.binormal, in.binormal, m, w);
            weightSums[v] += w;
        }
    }
    for (size_t v = 0; v < count; ++v) {
        MeshVertex& target = out[v];
        const float sum = weightSums[v];
        if (sum <= 0.0f) {
            const MeshVertex& in = source[v];
            addPoint(target.position, in.position, unmoved, 1.0f);
            addDirection(target.normal, in.normal, unmoved, 1.0f);
            addDirection(target.tangent, in.tangent, unmoved, 1.0f);
            addDirection(target.binormal, in.binormal, unmoved, 1.0f);
        } else if (sum != 1.0f) {
            // Weights 0.5 and 0.3 sum to 0.8, so the position is divided by 0.8. The directions
            // need no division, as normalising removes the factor.
            target.position /= sum;
        }
        normalise(target.normal);
        normalise(target.tangent);
        normalise(target.binormal);
    }
}

} // namespace Lanthorn
