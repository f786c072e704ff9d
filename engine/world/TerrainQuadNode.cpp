#include "engine/world/TerrainQuadNode.h"

#include "engine/render3d/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// [SECTION] Building
// [SECTION] Refining
// [SECTION] Balancing and geomorphing
// [SECTION] Emitting triangles
// [SECTION] Camera box

namespace Lanthorn {

namespace {

// Ring slots: midpoints 0, 2, 4, 6, corners 1, 3, 5, 7, the centre 8.
constexpr int CENTRE = 8;
// The two corners of the edge through each midpoint slot 0, 2, 4, 6.
constexpr int EDGE_CORNERS[4][2] = {{7, 1}, {1, 3}, {5, 3}, {7, 5}};
// Row and column step towards the same-size neighbour across slot 0, 2, 4 and 6.
constexpr int NEIGHBOUR_ROW[4] = {0, -1, 0, 1};
constexpr int NEIGHBOUR_COLUMN[4] = {-1, 0, 1, 0};

// Grows `box` by the node box: an empty box (minimum equal to maximum) becomes a copy of it.
void mergeBox(AABB& box, const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax)
{
    if (box.minCorner == box.maxCorner)
        box = AABB(boxMin, boxMax);
    else
        box.merge(AABB(boxMin, boxMax));
}

// Whether a node with the distance factor f is subdivided: f below 1. A factor that is no
// number or negative (an eye or constants that make no sense) leaves the node coarse.
bool isNearEnough(double f)
{
    return f >= 0.0 && f < 1.0;
}

} // namespace

// [SECTION] Building

TerrainQuadNode::TerrainQuadNode(int r, int c, int W, int h, uint8_t* flags, TerrainVertex* vertices,
                                 D3DXVECTOR3* finePositions, D3DXVECTOR3* morphTargets, bool orientation)
    : m_halfSize(h)
    , m_row(r)
    , m_column(c)
    , m_width(W)
    , m_flags(flags)
    , m_vertices(vertices)
    , m_finePositions(finePositions)
    , m_morphTargets(morphTargets)
    , m_orientation(orientation)
    , m_morphing(finePositions && morphTargets)
{
    build();
    linkChildren();
}

TerrainQuadNode::TerrainQuadNode(TerrainQuadNode* parent, int childIndex, int r, int c, int h, bool orientation)
    : m_halfSize(h)
    , m_row(r)
    , m_column(c)
    , m_width(parent->m_width)
    , m_flags(parent->m_flags)
    , m_vertices(parent->m_vertices)
    , m_finePositions(parent->m_finePositions)
    , m_morphTargets(parent->m_morphTargets)
    , m_orientation(orientation)
    , m_morphing(parent->m_morphing)
    , m_childIndex(static_cast<int8_t>(childIndex))
    , m_parent(parent)
{
    build();
}

TerrainQuadNode::~TerrainQuadNode()
{
    for (TerrainQuadNode* child : m_children)
        delete child;
}

void TerrainQuadNode::build()
{
    // A node without extent (a grid of fewer than three vertices a side) stays empty.
    if (m_halfSize < 1 || !m_flags || !m_vertices)
        return;
    computeRing();
    m_flags[m_ring[CENTRE]] = 0;
    if (m_halfSize > 1) {
        const int q = m_halfSize / 2;
        m_children[0] = new TerrainQuadNode(this, 0, m_row - q, m_column - q, q, false);
        m_children[1] = new TerrainQuadNode(this, 1, m_row - q, m_column + q, q, true);
        m_children[2] = new TerrainQuadNode(this, 2, m_row + q, m_column + q, q, false);
        m_children[3] = new TerrainQuadNode(this, 3, m_row + q, m_column - q, q, true);
        double largest = 0.0;
        for (TerrainQuadNode* child : m_children)
            largest = std::max(largest, child->m_roughness);
        for (TerrainQuadNode* child : m_children)
            child->m_roughness = largest;
    }
    computeRoughness();
    computeBox();
}

void TerrainQuadNode::computeRing()
{
    const int h = m_halfSize;
    const int rows[9] = {m_row, m_row - h, m_row - h, m_row - h, m_row, m_row + h, m_row + h, m_row + h, m_row};
    const int columns[9] = {m_column - h, m_column - h, m_column, m_column + h, m_column + h,
                            m_column + h, m_column, m_column - h, m_column};
    for (int slot = 0; slot < 9; ++slot)
        m_ring[slot] = static_cast<uint32_t>(rows[slot]) * static_cast<uint32_t>(m_width) +
                       static_cast<uint32_t>(columns[slot]);
}

void TerrainQuadNode::computeRoughness()
{
    float y[9];
    for (int slot = 0; slot < 9; ++slot)
        y[slot] = m_vertices[m_ring[slot]].position.y;
    float roughness = 0.0f;
    for (int edge = 0; edge < 4; ++edge) {
        const float corners = y[EDGE_CORNERS[edge][0]] + y[EDGE_CORNERS[edge][1]];
        roughness = std::max(roughness, std::fabs(y[2 * edge] - corners / 2.0f));
    }
    roughness = std::max(roughness, std::fabs(y[CENTRE] - (y[1] + y[5]) / 2.0f));
    roughness = std::max(roughness, std::fabs(y[CENTRE] - (y[3] + y[7]) / 2.0f));
    m_roughness = roughness;
}

void TerrainQuadNode::computeBox()
{
    // x and z from the corners; y from the children, which together hold every vertex of the
    // node. A node of half size 1 takes y from all nine vertices: its centre and midpoints may
    // stand above or below its corners, and culling must not drop a peak that is in view.
    const TerrainVertex& first = m_vertices[m_ring[1]];
    m_boxMin = first.position;
    m_boxMax = first.position;
    for (int slot = 3; slot < 8; slot += 2) {
        D3DXVec3Minimize(&m_boxMin, &m_boxMin, &m_vertices[m_ring[slot]].position);
        D3DXVec3Maximize(&m_boxMax, &m_boxMax, &m_vertices[m_ring[slot]].position);
    }
    if (m_children[0]) {
        m_boxMin.y = m_children[0]->m_boxMin.y;
        m_boxMax.y = m_children[0]->m_boxMax.y;
        for (TerrainQuadNode* child : m_children) {
            m_boxMin.y = std::min(m_boxMin.y, child->m_boxMin.y);
            m_boxMax.y = std::max(m_boxMax.y, child->m_boxMax.y);
        }
    } else {
        for (uint32_t index : m_ring) {
            m_boxMin.y = std::min(m_boxMin.y, m_vertices[index].position.y);
            m_boxMax.y = std::max(m_boxMax.y, m_vertices[index].position.y);
        }
    }
}

void TerrainQuadNode::linkChildren()
{
    if (!m_children[0])
        return;
    // A child's neighbour is a sibling, or a child of this node's neighbour on that side.
    auto childAt = [](const TerrainQuadNode* node, int row, int column) -> TerrainQuadNode* {
        if (!node)
            return nullptr;
        for (TerrainQuadNode* child : node->m_children)
            if (child && child->m_row == row && child->m_column == column)
                return child;
        return nullptr;
    };
    for (TerrainQuadNode* child : m_children) {
        for (int side = 0; side < 4; ++side) {
            const int row = child->m_row + NEIGHBOUR_ROW[side] * 2 * child->m_halfSize;
            const int column = child->m_column + NEIGHBOUR_COLUMN[side] * 2 * child->m_halfSize;
            TerrainQuadNode* neighbour = childAt(this, row, column);
            child->m_neighbours[side] = neighbour ? neighbour : childAt(m_neighbours[side], row, column);
        }
    }
    for (TerrainQuadNode* child : m_children)
        child->linkChildren();
}

// [SECTION] Refining

double TerrainQuadNode::distanceFactor(const D3DXVECTOR3& eye, double C, double c) const
{
    const D3DXVECTOR3& centre = m_vertices[m_ring[CENTRE]].position;
    const double dx = static_cast<double>(centre.x) - eye.x;
    const double dy = static_cast<double>(centre.y) - eye.y;
    const double dz = static_cast<double>(centre.z) - eye.z;
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    return distance / (m_halfSize * C * std::max(c * m_roughness, 1.0));
}

void TerrainQuadNode::refine(const Camera& camera, const D3DXVECTOR3& eye, double C, double c, bool testFrustum)
{
    if (m_halfSize < 1 || !m_flags)
        return;
    refineNode(camera, eye, C, c, testFrustum, m_parent ? m_parent->m_blend : 0.0f);
    if (!m_visible)
        return;
    balance();
    if (m_morphing)
        morph();
}

void TerrainQuadNode::refineNode(const Camera& camera, const D3DXVECTOR3& eye, double C, double c,
                                 bool testFrustum, float parentBlend)
{
    int inFrustum = 2;
    if (testFrustum) {
        inFrustum = camera.classifyBoxMinMax(m_boxMin, m_boxMax);
        if (inFrustum == 0) {
            // Out of view: counted as subdivided, so the parent's fan leaves its area out.
            m_visible = false;
            m_flags[m_ring[CENTRE]] = 1;
            m_blend = 1.0f;
            clearBelow();
            return;
        }
    }
    m_visible = true;
    const double f = distanceFactor(eye, C, c);
    if (!isNearEnough(f)) {
        // Far enough (or no usable factor): coarse, and so is everything below.
        m_flags[m_ring[CENTRE]] = 0;
        m_blend = 1.0f;
        clearBelow();
        return;
    }
    // A node never shows finer than its parent, so the whole subtree reaches the coarse
    // shape together as the parent's factor approaches 1.
    m_blend = std::min(std::max(static_cast<float>(f), parentBlend), 1.0f);
    m_blend = std::max(m_blend, 0.0f);
    m_flags[m_ring[CENTRE]] = 1;
    if (m_halfSize >= 2)
        for (TerrainQuadNode* child : m_children)
            child->refineNode(camera, eye, C, c, testFrustum && inFrustum == 1, m_blend);
}

void TerrainQuadNode::clearBelow()
{
    // Below a node whose flag is clear every flag is clear, so only set flags lead down.
    for (TerrainQuadNode* child : m_children) {
        if (child && child->isSubdivided()) {
            m_flags[child->m_ring[CENTRE]] = 0;
            child->clearBelow();
        }
    }
}

// [SECTION] Balancing and geomorphing

void TerrainQuadNode::balance()
{
    // A subdivided child draws vertices on its parent's edge; the parent's neighbour across
    // that edge must then be subdivided too, or its coarser edge leaves a crack. A child
    // skipped outside the view counts as subdivided: the parent's fan leaves out its half of
    // each quarter and splits the quarter at the edge midpoint beside it, which the neighbour
    // across must draw as well, so it is balanced like a drawn one (nothing below it is set).
    if (m_parent && isSubdivided())
        subdivideParentNeighbours();
    for (TerrainQuadNode* child : m_children)
        if (child && child->isSubdivided())
            child->balance();
}

void TerrainQuadNode::subdivideParentNeighbours()
{
    for (int side : {static_cast<int>(m_childIndex), (m_childIndex + 1) % 4})
        if (m_parent->m_neighbours[side])
            m_parent->m_neighbours[side]->forceSubdivided();
}

void TerrainQuadNode::forceSubdivided()
{
    if (isSubdivided())
        return;
    if (m_parent) {
        m_parent->forceSubdivided();
        if (!m_parent->isSubdivided() || !m_parent->m_visible)
            return;
    }
    m_flags[m_ring[CENTRE]] = 1;
    m_visible = true;
    m_blend = 1.0f;
    if (m_parent)
        subdivideParentNeighbours();
}

void TerrainQuadNode::morph()
{
    float y[9];
    for (int slot = 0; slot < 9; ++slot)
        y[slot] = m_vertices[m_ring[slot]].position.y;
    // The centre blends towards the diagonal along which the parent's fan splits this node.
    const float target = m_orientation ? (y[7] + y[3]) / 2.0f : (y[5] + y[1]) / 2.0f;
    m_morphTargets[m_ring[CENTRE]].y = target;
    morphVertex(m_ring[CENTRE], m_blend);
    // A midpoint is drawn only while both nodes beside it are subdivided, so it takes the
    // coarser of their two blends and is back on its edge when either lets it go.
    for (int side = 0; side < 4; ++side) {
        float blend = m_blend;
        const TerrainQuadNode* neighbour = m_neighbours[side];
        if (neighbour && neighbour->m_visible && neighbour->isSubdivided())
            blend = std::max(blend, neighbour->m_blend);
        const uint32_t midpoint = m_ring[2 * side];
        m_morphTargets[midpoint].y = (y[EDGE_CORNERS[side][0]] + y[EDGE_CORNERS[side][1]]) / 2.0f;
        morphVertex(midpoint, blend);
    }
    for (TerrainQuadNode* child : m_children)
        if (child && child->m_visible && child->isSubdivided())
            child->morph();
}

void TerrainQuadNode::morphVertex(uint32_t index, float blend)
{
    const D3DXVECTOR3& fine = m_finePositions[index];
    m_vertices[index].position = fine + (m_morphTargets[index] - fine) * blend;
}

// [SECTION] Emitting triangles

void TerrainQuadNode::updateChildFlags()
{
    for (int k = 0; k < 4; ++k)
        m_childSubdivided[k] = m_halfSize > 1 && m_children[k] && m_flags[m_children[k]->m_ring[CENTRE]] != 0;
}

void TerrainQuadNode::updateNeighbourFlags()
{
    for (int side = 0; side < 4; ++side) {
        const int row = m_row + NEIGHBOUR_ROW[side] * 2 * m_halfSize;
        const int column = m_column + NEIGHBOUR_COLUMN[side] * 2 * m_halfSize;
        const bool outside = row < 0 || column < 0 || row >= m_width || column >= m_width;
        m_neighbourSubdivided[side] =
            outside || m_flags[static_cast<uint32_t>(row) * static_cast<uint32_t>(m_width) + static_cast<uint32_t>(column)] != 0;
    }
}

void TerrainQuadNode::emitTriangles(uint32_t* indices, uint32_t& count)
{
    if (m_halfSize < 1 || !m_flags || !m_visible)
        return;
    updateChildFlags();
    updateNeighbourFlags();
    for (int k = 0; k < 4; ++k)
        if (m_childSubdivided[k])
            m_children[k]->emitTriangles(indices, count);
    if (m_childSubdivided[0] && m_childSubdivided[1] && m_childSubdivided[2] && m_childSubdivided[3])
        return;

    // The fan, quarter by quarter: corner a, edge midpoint m, corner b around the centre; the
    // midpoint is left out where the neighbour across it is coarser.
    uint32_t fan[8 * 3];
    int used = 0;
    auto add = [&fan, &used](uint32_t first, uint32_t second, uint32_t third) {
        fan[used++] = first;
        fan[used++] = second;
        fan[used++] = third;
    };
    const uint32_t centre = m_ring[CENTRE];
    for (int k = 0; k < 4; ++k) {
        const uint32_t a = m_ring[2 * k + 1];
        const uint32_t m = m_ring[(2 * k + 2) % 8];
        const uint32_t b = m_ring[(2 * k + 3) % 8];
        const bool here = m_childSubdivided[k];
        const bool next = m_childSubdivided[(k + 1) % 4];
        if (!here && !next) {
            if (m_neighbourSubdivided[(k + 1) % 4]) {
                add(a, centre, m);
                add(m, centre, b);
            } else {
                add(a, centre, b);
            }
        } else if (!here) {
            add(a, centre, m);
        } else if (!next) {
            add(m, centre, b);
        }
    }
    std::memcpy(indices + count, fan, sizeof(uint32_t) * static_cast<size_t>(used));
    count += static_cast<uint32_t>(used);
}

// [SECTION] Camera box

void TerrainQuadNode::collectVisibleBox(const Camera& camera, const D3DXVECTOR3& eye, double C, double c, AABB& box)
{
    if (m_halfSize < 1 || !m_flags)
        return;
    const int h = m_halfSize;
    const bool border = m_column - h <= 0 || m_row - h <= 0 || m_column + h >= m_width - 1 || m_row + h >= m_width - 1;
    if (border) {
        for (TerrainQuadNode* child : m_children)
            if (child)
                child->collectVisibleBox(camera, eye, C, c, box);
        return;
    }
    const int inFrustum = camera.classifyBoxMinMax(m_boxMin, m_boxMax);
    if (inFrustum == 0)
        return;
    if (inFrustum == 2)
        mergeBox(box, m_boxMin, m_boxMax);
    const double f = distanceFactor(eye, C, c);
    if (!isNearEnough(f) || h < 2) {
        mergeBox(box, m_boxMin, m_boxMax);
        return;
    }
    for (TerrainQuadNode* child : m_children)
        child->collectVisibleBox(camera, eye, C, c, box);
}

} // namespace Lanthorn
