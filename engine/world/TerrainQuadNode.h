#pragma once
// A node of the height-map terrain's level-of-detail quadtree. Every frame each node decides
// from the camera distance and its own roughness whether it is subdivided, and writes that
// decision into a flag at its centre vertex (one byte per vertex, shared by all nodes); the
// drawing pass then emits triangle fans around node centres and leaves out an edge midpoint
// where the neighbour across it is coarser, so adjacent fans meet without cracks. With
// geomorphing the vertices of subdivided nodes blend between their coarse and fine heights.
// The same tree answers a camera-dependent bounding box.
//
// Grid coordinates: a vertex is addressed by (row, column) and stored at index
// row * W + column (W = the grid width); the column runs along the grid's x direction, the row
// along z.

#include "engine/render3d/BoundingVolumes.h"
#include "engine/world/TerrainVertex.h"

#include <cstdint>

namespace Lanthorn {

class Camera;

class TerrainQuadNode {
public:
    // Builds the node centred at (r, c) with half size h in grid cells, and its whole
    // subtree; `finePositions` and `morphTargets` are both given for geomorphing, else null.
    // `orientation` is false for the root and children 0 and 2, true for children 1 and 3.
    TerrainQuadNode(int r, int c, int W, int h, uint8_t* flags, TerrainVertex* vertices,
                    D3DXVECTOR3* finePositions, D3DXVECTOR3* morphTargets, bool orientation);
    // Deletes the subtree.
    ~TerrainQuadNode();
    TerrainQuadNode(const TerrainQuadNode&) = delete;
    TerrainQuadNode& operator=(const TerrainQuadNode&) = delete;

    // This frame's subdivision from the eye position with the level-of-detail constants C and
    // c; with `testFrustum` nodes outside the camera's frustum are skipped (they count as
    // subdivided, so their parent's fan leaves their area out). Flags below a coarse or
    // skipped node are cleared, so regions the eye left coarsen again; a coarser neighbour
    // that a finer or a skipped node needs is subdivided too, so neighbouring levels differ by
    // at most one and the fans meet without cracks, also along the frustum's edge. With geomorphing a node never shows finer than its
    // parent and a midpoint takes the coarser blend of its two nodes, so nothing jumps.
    void refine(const Camera& camera, const D3DXVECTOR3& eye, double C, double c, bool testFrustum);
    // Appends the triangles of the visible tree to `indices` from `count` on (3 per triangle);
    // `count` grows. The list must hold (W - 1)^2 * 6 more indices.
    void emitTriangles(uint32_t* indices, uint32_t& count);
    // Grows `box` by the visible parts of the tree away from the grid's border.
    void collectVisibleBox(const Camera& camera, const D3DXVECTOR3& eye, double C, double c, AABB& box);

    // Reads which children are subdivided (from the flags).
    void updateChildFlags();
    // Reads which same-size neighbours are subdivided (from the flags; outside the grid counts
    // as subdivided).
    void updateNeighbourFlags();

    // The node's roughness.
    double getRoughness() const { return m_roughness; }
    // Half size in grid cells.
    int getHalfSize() const { return m_halfSize; }
    // Child 0 to 3, or null for a node of half size 1.
    TerrainQuadNode* getChild(int index) const { return m_children[index]; }
    // The node's world box.
    AABB getBox() const { return AABB(m_boxMin, m_boxMax); }
    // Whether the last `refine` found the node in the frustum (true before the first).
    bool isVisible() const { return m_visible; }

private:
    // A child node: the shared arrays and the grid width come from the parent.
    TerrainQuadNode(TerrainQuadNode* parent, int childIndex, int r, int c, int h, bool orientation);

    // Ring, children, roughness and box of a node whose fields are set.
    void build();
    void computeRing();
    void computeRoughness();
    void computeBox();
    // Sets the same-size neighbours of every node below this one (this node's own are set).
    void linkChildren();
    // L / (h C max(c d2, 1)) for the eye.
    double distanceFactor(const D3DXVECTOR3& eye, double C, double c) const;
    // The recursive decision of `refine`; `parentBlend` is the parent's geomorphing blend.
    void refineNode(const Camera& camera, const D3DXVECTOR3& eye, double C, double c, bool testFrustum,
                    float parentBlend);
    // Clears the flags of every node below this one.
    void clearBelow();
    // Subdivides the coarser neighbours the subdivided nodes from here down need, so that
    // neighbouring levels differ by at most one.
    void balance();
    // Subdivides this node (and what that needs in turn) unless its parent lies outside the view.
    void forceSubdivided();
    // Subdivides the parent's neighbours across the two parent edges this child lies on.
    void subdivideParentNeighbours();
    // Writes the geomorphed centre and midpoints of the subdivided nodes from here down.
    void morph();
    void morphVertex(uint32_t index, float blend);
    bool isSubdivided() const { return m_flags[m_ring[8]] != 0; }

    double m_roughness = 0.0;
    int32_t m_halfSize;
    int32_t m_row;
    int32_t m_column;
    int32_t m_width;
    uint8_t* m_flags;
    TerrainVertex* m_vertices;
    D3DXVECTOR3* m_finePositions;
    D3DXVECTOR3* m_morphTargets;
    bool m_childSubdivided[4] = {false, false, false, false};
    bool m_neighbourSubdivided[4] = {false, false, false, false};
    uint32_t m_ring[9] = {};
    TerrainQuadNode* m_children[4] = {nullptr, nullptr, nullptr, nullptr};
    D3DXVECTOR3 m_boxMin{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_boxMax{0.0f, 0.0f, 0.0f};
    bool m_visible = true;
    bool m_orientation;
    bool m_morphing;
    int8_t m_childIndex = -1;
    // This frame's geomorphing blend: 0 fine, 1 coarse.
    float m_blend = 1.0f;
    TerrainQuadNode* m_parent = nullptr;
    // The same-size neighbours across ring slots 0, 2, 4 and 6; null outside the grid.
    TerrainQuadNode* m_neighbours[4] = {nullptr, nullptr, nullptr, nullptr};
};

} // namespace Lanthorn
