#pragma once
// An animated mesh of the mesh cache: a hierarchy of frames, each with its transform and its
// mesh containers, and the animation template that animated objects clone.
//
// Animated mesh objects find it in the cache (engine/world/MeshCache.h) by name, clone its
// animation controller, and before drawing call `updateFrameMatrices` with their world matrix,
// so that every frame's combined matrix ends in world space; then they draw each container
// of each frame. A container is a mesh with its materials and, for a skinned one, its skin:
// the bones that move its vertices, with pointers to the combined matrices of the frames that
// drive them and each bone's offset matrix.
//
// The mesh owns its frames, containers and controller and frees them with itself. The mesh
// loader (engine/world/MeshLoader.h) builds it from an animated mesh file; the animation
// controller is engine/world/AnimationController.h.
//
// [SECTION] Skin, containers and frames
// [SECTION] AnimatedMesh

#include "engine/core/NamedObject.h"
#include "engine/render3d/BoundingVolumes.h"
#include "engine/world/AnimationController.h"
#include "platform/D3DMeshTypes.h"
#include "platform/D3DXMath.h"

#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {

class BaseTexture;
class StaticMesh;

// [SECTION] Skin, containers and frames

// The skin of a mesh container: for each bone its name and the vertices it moves, with their
// weights.
struct SkinInfo {
    struct Bone {
        std::wstring name;
        std::vector<DWORD> vertices;
        std::vector<float> weights;
    };
    std::vector<Bone> bones;
};

// One material of a container as its file gives it: the colours and the texture's file name.
struct MeshMaterial {
    D3DMATERIAL9 material;
    std::wstring textureFileName;
};

// A mesh of a frame, with its materials and, when skinned, its skin and bones.
struct MeshContainer {
    // Releases the meshes' and textures' references, the skin and the next containers.
    ~MeshContainer();

    std::wstring name;
    StaticMesh* mesh = nullptr;              // one reference; drawn (and written by skinning)
    std::vector<MeshMaterial> materials;     // by material
    std::vector<DWORD> adjacency;            // three neighbouring faces per face
    std::unique_ptr<SkinInfo> skinInfo;      // null for a container without skin
    MeshContainer* next = nullptr;           // owned: the next container of the frame
    std::vector<BaseTexture*> diffuseTextures;    // by material; one reference each
    std::vector<BaseTexture*> bumpTextures;       // by material
    std::vector<BaseTexture*> reflectionTextures; // by material
    StaticMesh* sourceMesh = nullptr;        // one reference: the unskinned mesh skinning reads
    std::vector<D3DXATTRIBUTERANGE> attributeTable;
    DWORD maxVertexInfluences = 0;           // kept for the loader; the drawing does not read it
    DWORD boneCombinationCount = 0;          // kept for the loader; the drawing does not read it
    std::vector<D3DXMATRIX*> boneMatrixPointers; // per bone: the combined matrix of its frame
    std::vector<D3DXMATRIX> boneOffsetMatrices;  // per bone

    // The number of materials.
    DWORD getMaterialCount() const { return DWORD(materials.size()); }
};

// One node of the frame hierarchy: its transform relative to its parent, its containers, its
// next sibling and its first child, and the combined matrix `updateFrameMatrices` computes.
struct MeshFrame {
    std::wstring name;
    D3DXMATRIX transformationMatrix; // identity at creation
    MeshContainer* meshContainer = nullptr; // owned: the first container
    MeshFrame* sibling = nullptr;           // owned
    MeshFrame* firstChild = nullptr;        // owned
    D3DXMATRIX combinedMatrix;              // identity at creation

    MeshFrame();
};

// [SECTION] AnimatedMesh

class AnimatedMesh : public NamedObject {
public:
    // A mesh of that name without frames or controller.
    explicit AnimatedMesh(const std::wstring& name);
    // Frees the frame hierarchy with its containers, and the controller.
    ~AnimatedMesh() override;
    AnimatedMesh(const AnimatedMesh&) = delete;
    AnimatedMesh& operator=(const AnimatedMesh&) = delete;

    AABB localBox;                 // bounds in mesh space
    BoundingSphere localSphere;    // bounds in mesh space
    // 0: skinned containers are skinned on the processor each draw; any other value: skinned
    // containers are not drawn.
    int skinningMethod = 0;
    std::vector<D3DXMATRIX> boneMatrices; // scratch for the bone matrices of one container
    std::unique_ptr<AnimationController> animationController; // the template; null for none

    // The root of the hierarchy; null for none.
    MeshFrame* getRootFrame() const { return m_rootFrame; }
    // Takes over a hierarchy (null for none), freeing the one held before.
    void setRootFrame(MeshFrame* root);

    // Computes the combined matrices: starting at `frame` (null: the root; nothing without
    // one), combined = the frame's transform x `parent` (or the transform alone without a
    // parent); the frame's next siblings get the same parent, its children the frame's
    // combined matrix.
    void updateFrameMatrices(MeshFrame* frame, const D3DXMATRIX* parent);

private:
    MeshFrame* m_rootFrame = nullptr;
};

// Frees a frame, its siblings and children and their containers (without recursion, so a
// long chain cannot exhaust the stack).
void freeFrames(MeshFrame* frame);

} // namespace Lanthorn
