#pragma once
// Skinning on the processor: the bone matrices of a skinned mesh container and the vertices
// they move.
//
// A bone's matrix is its offset matrix (mesh space to the bone's space) times the combined
// matrix of the frame that drives it, so the skinned vertices come out in the space of the
// combined matrices (world space for an animated object). A vertex takes the weighted sum of
// its position through each bone that moves it; weights that do not add up to 1 are scaled so
// that they do, and a vertex no bone moves is placed by the container's own frame. Normals,
// tangents and binormals turn with the bones and are normalised again.

#include "engine/world/StaticMesh.h"
#include "platform/D3DXMath.h"

#include <vector>

namespace Lanthorn {

struct MeshContainer;
struct SkinInfo;

// Fills `matrices` with one matrix per bone of the container's skin: offset x the combined
// matrix of the bone's frame (the identity for a bone without a frame).
void computeBoneMatrices(const MeshContainer& container, std::vector<D3DXMATRIX>& matrices);

// Writes the skinned `source` vertices into `out` (resized to match). `unmoved` places the
// vertices no bone moves; `weightSums` is scratch space the caller keeps between calls.
// Bone entries naming vertices past `source` are passed over.
void skinVertices(const SkinInfo& skin, const std::vector<D3DXMATRIX>& boneMatrices, const D3DXMATRIX& unmoved,
                  const std::vector<MeshVertex>& source, std::vector<MeshVertex>& out,
                  std::vector<float>& weightSums);

} // namespace Lanthorn
