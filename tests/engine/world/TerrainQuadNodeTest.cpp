// Tests of the terrain quadtree on plain arrays (no device): a grid of terrain vertices with its
// flag array, run with a real look-at camera. The fan table, the single-node and root-only
// fans, cracks for near, far and mixed levels and along the frustum's edge, roughness and
// boxes, the distance rule, frustum skipping, coarsening again after the eye moves away,
// geomorphing and the camera box.

#include "engine/render3d/LookAtCamera.h"
#include "engine/world/TerrainQuadNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace TerrainQuadNodeTests {

using Lanthorn::AABB;
using Lanthorn::LookAtCamera;
using Lanthorn::TerrainQuadNode;
using Lanthorn::TerrainVertex;

// Grid spacing: columns along x, rows along z (different, so a mix-up shows).
constexpr float SPACING_X = 2.0f;
constexpr float SPACING_Z = 3.0f;

// A square grid of vertices with its flag array and, for geomorphing, both position copies.
struct Grid {
    int size = 0;
    std::vector<TerrainVertex> vertices;
    std::vector<uint8_t> flags;
    std::vector<D3DXVECTOR3> fine;
    std::vector<D3DXVECTOR3> targets;

    Grid(int gridSize, const std::function<float(int row, int column)>& height)
        : size(gridSize), vertices(static_cast<size_t>(gridSize * gridSize)), flags(vertices.size(), 0)
    {
        for (int row = 0; row < size; ++row)
            for (int column = 0; column < size; ++column)
                vertices[index(row, column)].position =
                    D3DXVECTOR3(column * SPACING_X, height(row, column), row * SPACING_Z);
        for (const TerrainVertex& vertex : vertices) {
            fine.push_back(vertex.position);
            targets.push_back(vertex.position);
        }
    }

    uint32_t index(int row, int column) const { return static_cast<uint32_t>(row * size + column); }
    D3DXVECTOR3 at(int row, int column) const { return vertices[index(row, column)].position; }

    // The root node, with the position copies when `morphing`.
    std::unique_ptr<TerrainQuadNode> root(bool morphing = false)
    {
        const int h = (size - 1) / 2;
        return std::make_unique<TerrainQuadNode>(h, h, size, h, flags.data(), vertices.data(),
                                                 morphing ? fine.data() : nullptr,
                                                 morphing ? targets.data() : nullptr, false);
    }

    std::vector<uint32_t> emit(TerrainQuadNode& node) const
    {
        std::vector<uint32_t> indices(static_cast<size_t>((size - 1) * (size - 1) * 6), 0xFFFFFFFFu);
        uint32_t count = 0;
        node.emitTriangles(indices.data(), count);
        EXPECT_LE(count, indices.size());
        indices.resize(std::min<size_t>(count, indices.size()));
        return indices;
    }

    int setFlagCount() const { return static_cast<int>(std::count(flags.begin(), flags.end(), 1)); }
};

float flat(int, int) { return 0.0f; }

// Hills of several wavelengths, so roughness differs from node to node.
float hills(int row, int column)
{
    return 3.0f * std::sin(row * 0.45f) * std::cos(column * 0.3f) + 1.5f * std::sin(row * 1.3f + column * 2.1f);
}

// Flat except for a rough patch in the quarter of low rows and columns: fine levels beside
// coarse ones.
float roughPatch(int row, int column)
{
    if (row > 12 || column > 12)
        return 0.0f;
    return ((row * 7 + column * 13) % 5) * 1.5f;
}

// A camera at `eye` looking at `target`, matrices up to date.
std::unique_ptr<LookAtCamera> cameraAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& target)
{
    auto camera = std::make_unique<LookAtCamera>(L"Terrain");
    camera->setNearFar(0.1, 20000.0);
    camera->setEyePosition(eye);
    camera->setLookAt(target);
    camera->updateMatrices();
    return camera;
}

// The grid's (row, column) of a vertex index.
std::pair<int, int> cell(const Grid& grid, uint32_t index)
{
    return {static_cast<int>(index) / grid.size, static_cast<int>(index) % grid.size};
}

// Twice the signed area of a triangle in grid cells; positive when it faces up (+y) in the
// engine's clockwise convention.
long long doubleArea(const Grid& grid, uint32_t a, uint32_t b, uint32_t c)
{
    const auto [ra, ca] = cell(grid, a);
    const auto [rb, cb] = cell(grid, b);
    const auto [rc, cc] = cell(grid, c);
    return static_cast<long long>(rb - ra) * (cc - ca) - static_cast<long long>(cb - ca) * (rc - ra);
}

// Checks that the triangles tile the whole grid without a crack: every triangle faces up, the
// areas add up to the grid, and every edge that is not on the grid's border is shared by
// exactly two triangles (a T-junction leaves a long edge and its two halves once each).
void expectWatertight(const Grid& grid, const std::vector<uint32_t>& indices, const char* what)
{
    ASSERT_EQ(indices.size() % 3, 0u) << what;
    const int last = grid.size - 1;
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    long long area = 0;
    for (size_t t = 0; t < indices.size(); t += 3) {
        const long long twice = doubleArea(grid, indices[t], indices[t + 1], indices[t + 2]);
        EXPECT_GT(twice, 0) << what << ": triangle " << t / 3 << " is degenerate or faces down";
        area += twice;
        for (int e = 0; e < 3; ++e) {
            const uint32_t a = indices[t + e];
            const uint32_t b = indices[t + (e + 1) % 3];
            edges[{std::min(a, b), std::max(a, b)}]++;
        }
    }
    EXPECT_EQ(area, 2LL * last * last) << what;
    int cracks = 0;
    for (const auto& [edge, uses] : edges) {
        const auto [ra, ca] = cell(grid, edge.first);
        const auto [rb, cb] = cell(grid, edge.second);
        const bool onBorder = (ra == rb && (ra == 0 || ra == last)) || (ca == cb && (ca == 0 || ca == last));
        if (uses != (onBorder ? 1 : 2))
            ++cracks;
    }
    EXPECT_EQ(cracks, 0) << what;
}

// [SECTION] Fans

TEST(TerrainQuadNodeTest, FanQuarterFollowsTheTable)
{
    // Child 0 of a 9 x 9 root (centre (2, 2), half size 2); its quarter 1 runs from corner
    // (0, 4) over the midpoint (2, 4) to corner (4, 4), between its children 1 and 2, with the
    // root's child 1 (centre (2, 6)) across the midpoint.
    struct Row {
        bool child1, child2, neighbour;
        std::vector<std::vector<int>> expected; // triangles as ring slots a 3, m 4, b 5, centre 8
        const char* why;
    };
    const Row table[] = {
        {false, false, true, {{3, 8, 4}, {4, 8, 5}}, "finer neighbour: the midpoint splits the quarter"},
        {false, false, false, {{3, 8, 5}}, "coarser neighbour: the midpoint is left out"},
        {false, true, true, {{3, 8, 4}}, "the next child draws its half"},
        {false, true, false, {{3, 8, 4}}, "the next child draws its half whatever the neighbour"},
        {true, false, true, {{4, 8, 5}}, "this child draws its half"},
        {true, false, false, {{4, 8, 5}}, "this child draws its half whatever the neighbour"},
        {true, true, true, {}, "both children draw the quarter"},
        {true, true, false, {}, "both children draw the quarter whatever the neighbour"},
    };
    for (const Row& row : table) {
        Grid grid(9, flat);
        auto root = grid.root();
        TerrainQuadNode* node = root->getChild(0);
        grid.flags[grid.index(4, 4)] = 1;
        grid.flags[grid.index(2, 2)] = 1;
        grid.flags[grid.index(1, 3)] = row.child1;
        grid.flags[grid.index(3, 3)] = row.child2;
        grid.flags[grid.index(2, 6)] = row.neighbour;
        const uint32_t slots[9] = {grid.index(2, 0), grid.index(0, 0), grid.index(0, 2), grid.index(0, 4),
                                   grid.index(2, 4), grid.index(4, 4), grid.index(4, 2), grid.index(4, 0),
                                   grid.index(2, 2)};
        std::vector<std::vector<int>> quarter;
        const std::vector<uint32_t> indices = grid.emit(*node);
        for (size_t t = 0; t < indices.size(); t += 3) {
            if (indices[t + 1] != slots[8])
                continue;
            std::vector<int> triangle;
            for (int k = 0; k < 3; ++k)
                triangle.push_back(static_cast<int>(std::find(slots, slots + 9, indices[t + k]) - slots));
            if (triangle[0] >= 3 && triangle[0] <= 5 && triangle[2] >= 3 && triangle[2] <= 5)
                quarter.push_back(triangle);
        }
        EXPECT_EQ(quarter, row.expected) << row.why;
    }
}

TEST(TerrainQuadNodeTest, AnUnsubdividedRootDrawsItsWholeFan)
{
    // A grid of size 3 is a single node; a larger one with no flag set (as after generation)
    // is drawn as the root's fan. The neighbours lie outside, so all eight triangles are there.
    for (int size : {3, 17}) {
        Grid grid(size, hills);
        auto root = grid.root();
        const int h = (size - 1) / 2;
        const std::vector<uint32_t> expected = {
            grid.index(0, 0), grid.index(h, h), grid.index(0, h), grid.index(0, h), grid.index(h, h),
            grid.index(0, 2 * h), grid.index(0, 2 * h), grid.index(h, h), grid.index(h, 2 * h),
            grid.index(h, 2 * h), grid.index(h, h), grid.index(2 * h, 2 * h), grid.index(2 * h, 2 * h),
            grid.index(h, h), grid.index(2 * h, h), grid.index(2 * h, h), grid.index(h, h),
            grid.index(2 * h, 0), grid.index(2 * h, 0), grid.index(h, h), grid.index(h, 0),
            grid.index(h, 0), grid.index(h, h), grid.index(0, 0)};
        EXPECT_EQ(grid.emit(*root), expected) << "size " << size;

        // The same after a refine from far away, and for the single node also from close by.
        const D3DXVECTOR3 middle = grid.at(h, h);
        auto camera = cameraAt(middle + D3DXVECTOR3(0, 4000, -1), middle);
        root->refine(*camera, middle + D3DXVECTOR3(0, 4000, -1), 4.0, 10.0, true);
        EXPECT_EQ(grid.emit(*root), expected) << "size " << size << ", far eye";
    }
    Grid single(3, hills);
    auto node = single.root();
    auto camera = cameraAt(single.at(1, 1) + D3DXVECTOR3(0, 2, -1), single.at(1, 1));
    node->refine(*camera, single.at(1, 1) + D3DXVECTOR3(0, 2, -1), 4.0, 10.0, true);
    EXPECT_EQ(single.flags[single.index(1, 1)], 1);
    EXPECT_EQ(single.emit(*node).size(), 24u);
    EXPECT_EQ(node->getChild(0), nullptr);
}

// [SECTION] Cracks

TEST(TerrainQuadNodeTest, RefinedTerrainHasNoCracks)
{
    struct Case {
        const char* what;
        float (*height)(int, int);
        D3DXVECTOR3 eye;
        double C, c;
        bool refines;
    };
    const Case cases[] = {
        {"near eye over a corner", hills, {1, 6, 1}, 4.0, 10.0, true},
        {"near eye over the middle", hills, {32, 5, 48}, 4.0, 10.0, true},
        {"near eye, fine constants", hills, {20, 3, 70}, 12.0, 10.0, true},
        {"far eye", hills, {-4000, 3000, -5000}, 4.0, 10.0, false},
        {"rough patch beside flat ground", roughPatch, {30, 2, 40}, 4.0, 10.0, true},
        {"rough patch, eye inside it", roughPatch, {8, 4, 12}, 6.0, 10.0, true},
    };
    for (const Case& c : cases) {
        Grid grid(33, c.height);
        auto root = grid.root();
        auto camera = cameraAt(c.eye, grid.at(16, 16));
        root->refine(*camera, c.eye, c.C, c.c, false);
        const std::vector<uint32_t> indices = grid.emit(*root);
        expectWatertight(grid, indices, c.what);
        if (c.refines) {
            EXPECT_GT(indices.size(), 300u) << c.what << ": the near eye refines";
        }
    }
}

TEST(TerrainQuadNodeTest, MixedLevelsSideBySideHaveNoCracks)
{
    // Flags set by hand on a 17 x 17 grid, levels 8 to 1 side by side: the root and its four
    // children subdivided, then the three grandchildren around the grid's middle, and one
    // node of half size 1 inside the first of them (its coarser neighbours subdivided, as
    // refine keeps them).
    Grid grid(17, flat);
    auto root = grid.root();
    const std::pair<int, int> subdivided[] = {{8, 8}, {4, 4}, {4, 12}, {12, 12}, {12, 4}, {6, 6}, {6, 10}, {10, 6}, {7, 7}};
    for (auto [row, column] : subdivided)
        grid.flags[grid.index(row, column)] = 1;
    const std::vector<uint32_t> indices = grid.emit(*root);
    expectWatertight(grid, indices, "hand-set levels 1 to 4");
}

TEST(TerrainQuadNodeTest, NeighbouringLevelsNeverDifferByMoreThanOne)
{
    // On the rough patch the distance rule alone would put fine nodes beside much coarser
    // ones; eyes all over the grid, each followed by a crack check.
    Grid grid(33, roughPatch);
    auto root = grid.root();
    auto camera = cameraAt(D3DXVECTOR3(0, 50, 0), grid.at(16, 16));
    for (int step = 0; step < 40; ++step) {
        const D3DXVECTOR3 eye(static_cast<float>(step % 8) * 9.0f, 2.0f + step % 3, static_cast<float>(step / 8) * 20.0f);
        root->refine(*camera, eye, 5.0, 10.0, false);
        expectWatertight(grid, grid.emit(*root), "eye sweep");
    }
}

// [SECTION] Cracks at the frustum's edge

// A grid laid out as the demo valley: `size` vertices a side over 200 x 200 units centred on
// the origin, low in the middle and hilly towards the rim, so that the level of detail falls
// off unevenly as the view sweeps across it.
void layOutAsValley(Grid& grid)
{
    const float spacing = 200.0f / static_cast<float>(grid.size - 1);
    for (int row = 0; row < grid.size; ++row) {
        for (int column = 0; column < grid.size; ++column) {
            const float x = -100.0f + column * spacing;
            const float z = -100.0f + row * spacing;
            const float rim = std::min(1.0f, std::sqrt(x * x + z * z) / 90.0f);
            const float y = -2.0f + rim * rim * (24.0f + 12.0f * std::sin(x * 0.11f) * std::cos(z * 0.07f)) +
                            0.8f * std::sin(x * 1.7f + z * 2.3f);
            const uint32_t index = grid.index(row, column);
            grid.vertices[index].position = D3DXVECTOR3(x, y, z);
            grid.fine[index] = grid.vertices[index].position;
            grid.targets[index] = grid.vertices[index].position;
        }
    }
}

// A node's square in grid cells: rows and columns from `first` to `last`.
struct Square {
    int firstRow, firstColumn, lastRow, lastColumn;

    // Whether the segment between two grid points lies on one of the square's sides.
    bool hasOnBorder(std::pair<int, int> a, std::pair<int, int> b) const
    {
        auto within = [](int v, int low, int high) { return v >= low && v <= high; };
        for (int row : {firstRow, lastRow})
            if (a.first == row && b.first == row && within(a.second, firstColumn, lastColumn) &&
                within(b.second, firstColumn, lastColumn))
                return true;
        for (int column : {firstColumn, lastColumn})
            if (a.second == column && b.second == column && within(a.first, firstRow, lastRow) &&
                within(b.first, firstRow, lastRow))
                return true;
        return false;
    }
};

// The squares of the nodes the last refine found outside the view below visible parents:
// nothing is drawn over them, so the drawn surface may end at their border.
void collectCulled(const TerrainQuadNode& node, int row, int column, std::vector<Square>& culled)
{
    const int h = node.getHalfSize();
    if (!node.isVisible()) {
        culled.push_back({row - h, column - h, row + h, column + h});
        return;
    }
    const int q = h / 2;
    const int rows[4] = {row - q, row - q, row + q, row + q};
    const int columns[4] = {column - q, column + q, column + q, column - q};
    for (int k = 0; k < 4; ++k)
        if (node.getChild(k))
            collectCulled(*node.getChild(k), rows[k], columns[k], culled);
}

// Checks that the drawn triangles form a closed surface inside the visible region: every edge
// is shared by exactly two triangles unless it lies on the grid's border or on the border of a
// node outside the view, and no drawn vertex lies inside an edge (a T-junction, the crack
// between levels of detail).
void expectWatertightInView(const Grid& grid, const TerrainQuadNode& root, const std::vector<uint32_t>& indices,
                            const std::string& what)
{
    ASSERT_EQ(indices.size() % 3, 0u) << what;
    const int last = grid.size - 1;
    const int h = last / 2;
    std::vector<Square> culled;
    collectCulled(root, h, h, culled);
    std::vector<bool> drawn(grid.vertices.size(), false);
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (size_t t = 0; t < indices.size(); t += 3) {
        EXPECT_GT(doubleArea(grid, indices[t], indices[t + 1], indices[t + 2]), 0)
            << what << ": triangle " << t / 3 << " is degenerate or faces down";
        for (int e = 0; e < 3; ++e) {
            const uint32_t a = indices[t + e];
            const uint32_t b = indices[t + (e + 1) % 3];
            drawn[a] = true;
            edges[{std::min(a, b), std::max(a, b)}]++;
        }
    }
    int open = 0, junctions = 0;
    for (const auto& [edge, uses] : edges) {
        const auto a = cell(grid, edge.first);
        const auto b = cell(grid, edge.second);
        const bool onBorder = (a.first == b.first && (a.first == 0 || a.first == last)) ||
                              (a.second == b.second && (a.second == 0 || a.second == last));
        const bool besideCulled = std::any_of(culled.begin(), culled.end(),
                                              [&](const Square& square) { return square.hasOnBorder(a, b); });
        if (uses > 2 || (uses == 1 && !onBorder && !besideCulled)) {
            if (++open <= 3)
                ADD_FAILURE() << what << ": edge (" << a.first << ", " << a.second << ") - (" << b.first << ", "
                              << b.second << ") is used by " << uses << " triangle(s)";
        }
        // The grid points strictly inside the edge.
        const int dr = b.first - a.first, dc = b.second - a.second;
        const int steps = std::max(std::abs(dr), std::abs(dc));
        for (int s = 1; s < steps; ++s) {
            if (dr % steps != 0 || dc % steps != 0)
                break;
            const uint32_t inside = grid.index(a.first + dr / steps * s, a.second + dc / steps * s);
            if (drawn[inside] && ++junctions <= 3)
                ADD_FAILURE() << what << ": vertex (" << cell(grid, inside).first << ", " << cell(grid, inside).second
                              << ") lies inside edge (" << a.first << ", " << a.second << ") - (" << b.first << ", "
                              << b.second << ")";
        }
    }
    EXPECT_EQ(open, 0) << what << ": open edges inside the view";
    EXPECT_EQ(junctions, 0) << what << ": T-junctions";
}

TEST(TerrainQuadNodeTest, ACameraWhoseFrustumCutsTheTerrainSeesNoCracks)
{
    // A node skipped outside the view counts as subdivided, so its parent's fan splits the
    // quarter beside it at the parent's edge midpoint; a coarser neighbour across that edge
    // left a T-junction there, seen as a dotted row of sky pixels near the view's edge.
    struct Case {
        const char* what;
        D3DXVECTOR3 eye, target;
        double fov;
        bool morphing;
    };
    const Case cases[] = {
        {"the lake view over the valley", {0, 7, -26}, {1.2f, 0, -9}, 60.0, false},
        {"the lake view, geomorphing", {0, 7, -26}, {1.2f, 0, -9}, 60.0, true},
        {"low and near the western edge, looking along it", {-92, 1, -60}, {-95, 0, 40}, 60.0, false},
        {"low near a corner, looking inwards", {-96, 0.5f, -96}, {0, 0, 0}, 45.0, true},
        {"high and steep, the view cut on all sides", {10, 40, 10}, {14, 0, 22}, 40.0, false},
        {"narrow view across the middle", {-60, 6, 5}, {60, 0, -5}, 20.0, false},
    };
    for (const Case& c : cases) {
        Grid grid(129, flat);
        layOutAsValley(grid);
        auto root = grid.root(c.morphing);
        auto camera = std::make_unique<LookAtCamera>(L"Terrain");
        camera->setNearFar(0.1, 1000.0);
        camera->setAspectRatio(640.0f / 480.0f);
        camera->setFov(c.fov);
        camera->setEyePosition(c.eye);
        camera->setLookAt(c.target);
        camera->updateMatrices();
        // Twice, as frames follow each other: the second refine starts from the first one's flags.
        for (int frame = 0; frame < 2; ++frame) {
            root->refine(*camera, c.eye, 4.0, 10.0, true);
            std::vector<Square> culled;
            collectCulled(*root, 64, 64, culled);
            EXPECT_FALSE(culled.empty()) << c.what << ": the view cuts the terrain";
            const std::vector<uint32_t> indices = grid.emit(*root);
            EXPECT_GT(indices.size(), 300u) << c.what;
            expectWatertightInView(grid, *root, indices, std::string(c.what) + ", frame " + std::to_string(frame));
        }
    }

    // The lake view turning round on the spot, one frame per step, each refine starting from
    // the flags and visible marks the last one left.
    Grid grid(129, flat);
    layOutAsValley(grid);
    auto root = grid.root();
    auto camera = std::make_unique<LookAtCamera>(L"Terrain");
    camera->setNearFar(0.1, 1000.0);
    camera->setAspectRatio(640.0f / 480.0f);
    camera->setFov(60.0);
    const D3DXVECTOR3 eye(0, 7, -26);
    camera->setEyePosition(eye);
    for (int step = 0; step < 24; ++step) {
        const float angle = step * 0.27f;
        camera->setLookAt(eye + D3DXVECTOR3(std::sin(angle) * 17.0f, -7.0f, std::cos(angle) * 17.0f));
        camera->updateMatrices();
        root->refine(*camera, eye, 4.0, 10.0, true);
        expectWatertightInView(grid, *root, grid.emit(*root), "turning, step " + std::to_string(step));
    }
}

// [SECTION] Roughness, boxes and the distance rule

// A 5 x 5 grid, flat but for a spike at the centre of child 0, a raised root midpoint and a
// raised root centre.
float knownHeights(int row, int column)
{
    if (row == 1 && column == 1)
        return 2.0f;
    if (row == 0 && column == 2)
        return 1.0f;
    if (row == 2 && column == 2)
        return 0.5f;
    return 0.0f;
}

TEST(TerrainQuadNodeTest, RoughnessAndBoxesOfASmallGrid)
{
    Grid grid(5, knownHeights);
    auto root = grid.root();
    // The root: the midpoint (0, 2) stands 1 above its corners, the centre 0.5 above both
    // diagonals; the children's roughness does not enter.
    EXPECT_DOUBLE_EQ(root->getRoughness(), 1.0);
    // Child 0's centre stands 2 - (0 + 0.5) / 2 = 1.75 above its diagonal; all four children
    // take the largest of the four.
    for (int k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(root->getChild(k)->getRoughness(), 1.75) << "child " << k;

    struct BoxCase {
        const TerrainQuadNode* node;
        D3DXVECTOR3 min, max;
        const char* why;
    };
    const BoxCase boxes[] = {
        {root.get(), {0, 0, 0}, {8, 2, 12}, "the root: y from the children"},
        {root->getChild(0), {0, 0, 0}, {4, 2, 6}, "child 0 holds the spike at its centre"},
        {root->getChild(1), {4, 0, 0}, {8, 1, 6}, "child 1: its corner (0, 2) is the highest"},
        {root->getChild(2), {4, 0, 6}, {8, 0.5f, 12}, "child 2: its corner (2, 2)"},
        {root->getChild(3), {0, 0, 6}, {4, 0.5f, 12}, "child 3: its corner (2, 2)"},
    };
    for (const BoxCase& b : boxes) {
        const AABB box = b.node->getBox();
        EXPECT_EQ(box.minCorner, b.min) << b.why;
        EXPECT_EQ(box.maxCorner, b.max) << b.why;
    }
}

TEST(TerrainQuadNodeTest, RefineSubdividesWhileTheEyeIsNearerThanTheRule)
{
    // f = L / (h C max(c d2, 1)) with h = 2 for the root of a 5 x 5 grid; subdivided below 1.
    struct Case {
        float (*height)(int, int);
        double C, c;
        double limit; // the distance at which f reaches 1
        const char* why;
    };
    const Case cases[] = {
        {knownHeights, 4.0, 10.0, 2 * 4.0 * 10.0, "rough: c d2 = 10 widens the range"},
        {knownHeights, 4.0, 0.5, 2 * 4.0 * 1.0, "c d2 below 1 counts as 1"},
        {flat, 3.0, 10.0, 2 * 3.0, "flat: only h C"},
    };
    for (const Case& c : cases) {
        for (double factor : {0.9, 1.1}) {
            Grid grid(5, c.height);
            auto root = grid.root();
            const D3DXVECTOR3 centre = grid.at(2, 2);
            const D3DXVECTOR3 eye = centre + D3DXVECTOR3(0, static_cast<float>(c.limit * factor), 0);
            auto camera = cameraAt(eye, centre + D3DXVECTOR3(0, 0, 1));
            root->refine(*camera, eye, c.C, c.c, false);
            EXPECT_EQ(grid.flags[grid.index(2, 2)], factor < 1.0 ? 1 : 0) << c.why << ", at " << factor;
        }
    }
}

TEST(TerrainQuadNodeTest, HostileEyesAndConstantsLeaveTheTerrainCoarse)
{
    const float nan = std::nanf("");
    const float huge = 3e38f;
    struct Case {
        D3DXVECTOR3 eye;
        double C, c;
        const char* why;
    };
    const Case cases[] = {
        {{nan, 5, 5}, 4.0, 10.0, "an eye that is no number"},
        {{huge, huge, huge}, 4.0, 10.0, "an eye at the end of the float range"},
        {{10, 2, 10}, 0.0, 10.0, "C of 0"},
        {{10, 2, 10}, -4.0, 10.0, "a negative C"},
        {{10, 2, 10}, std::nan(""), 10.0, "C that is no number"},
        {{10, 2, 10}, 4.0, std::nan(""), "c that is no number"},
    };
    for (const Case& c : cases) {
        Grid grid(17, hills);
        auto root = grid.root(true);
        auto camera = cameraAt(D3DXVECTOR3(10, 30, -20), grid.at(8, 8));
        root->refine(*camera, c.eye, c.C, c.c, false);
        EXPECT_EQ(grid.setFlagCount(), 0) << c.why;
        EXPECT_EQ(grid.emit(*root).size(), 24u) << c.why;
        AABB box(D3DXVECTOR3(1, 1, 1), D3DXVECTOR3(1, 1, 1));
        root->collectVisibleBox(*camera, c.eye, c.C, c.c, box);
        EXPECT_TRUE(std::isfinite(box.maxCorner.y)) << c.why;
    }
}

TEST(TerrainQuadNodeTest, NodesOutsideTheFrustumAreSkipped)
{
    Grid grid(17, hills);
    auto root = grid.root();

    // Looking away from the terrain: nothing is visible and nothing is drawn.
    const D3DXVECTOR3 away(-40, 5, -40);
    auto camera = cameraAt(away, away + D3DXVECTOR3(-1, 0, -1));
    root->refine(*camera, away, 4.0, 10.0, true);
    EXPECT_FALSE(root->isVisible());
    EXPECT_TRUE(grid.emit(*root).empty());

    // Close to the corner of child 0, looking away from the others: they are skipped and no
    // triangle is drawn over them.
    const D3DXVECTOR3 corner = grid.at(2, 2) + D3DXVECTOR3(0, 6, 0);
    camera = cameraAt(corner, grid.at(0, 0));
    root->refine(*camera, corner, 8.0, 10.0, true);
    EXPECT_TRUE(root->isVisible());
    EXPECT_TRUE(root->getChild(0)->isVisible());
    EXPECT_FALSE(root->getChild(2)->isVisible());
    const std::vector<uint32_t> indices = grid.emit(*root);
    ASSERT_FALSE(indices.empty());
    for (size_t t = 0; t < indices.size(); t += 3) {
        int rows = 0, columns = 0;
        for (int k = 0; k < 3; ++k) {
            rows += cell(grid, indices[t + k]).first;
            columns += cell(grid, indices[t + k]).second;
        }
        EXPECT_FALSE(rows > 3 * 8 && columns > 3 * 8) << "a triangle over child 2, " << t / 3;
    }

    // With the test off every node counts, whatever the camera sees.
    root->refine(*camera, corner, 8.0, 10.0, false);
    EXPECT_TRUE(root->getChild(2)->isVisible());
}

TEST(TerrainQuadNodeTest, FarRegionsCoarsenAgainWhenTheEyeMovesAway)
{
    Grid grid(33, hills);
    auto root = grid.root();
    const D3DXVECTOR3 near(-10, 4, -10);
    auto camera = cameraAt(near, grid.at(16, 16));
    root->refine(*camera, near, 6.0, 10.0, true);
    const size_t nearCount = grid.emit(*root).size();
    EXPECT_GT(grid.setFlagCount(), 20);
    EXPECT_GT(nearCount, 24u * 10);

    // Far away every node is coarse: the flags below the root are cleared, so the old fine
    // regions are not drawn any more.
    const D3DXVECTOR3 far(-6000, 4000, -6000);
    camera = cameraAt(far, grid.at(16, 16));
    root->refine(*camera, far, 6.0, 10.0, true);
    EXPECT_EQ(grid.setFlagCount(), 0);
    EXPECT_EQ(grid.emit(*root).size(), 24u);

    // Near again: the same as the first time.
    camera = cameraAt(near, grid.at(16, 16));
    root->refine(*camera, near, 6.0, 10.0, true);
    EXPECT_EQ(grid.emit(*root).size(), nearCount);

    // Turning away clears the flags below the skipped root as well; the root's own flag
    // marks it as drawn by nobody.
    camera = cameraAt(near, near + D3DXVECTOR3(-1, 0, -1));
    root->refine(*camera, near, 6.0, 10.0, true);
    EXPECT_TRUE(grid.emit(*root).empty());
    EXPECT_EQ(grid.setFlagCount(), 1);
}

// [SECTION] Geomorphing

TEST(TerrainQuadNodeTest, GeomorphingBlendsCentreAndMidpointsWithTheFactor)
{
    // The root of the 5 x 5 grid has roughness 1, so with C 4 and c 10 the factor is L / 80.
    for (double f : {0.0, 0.25, 0.5, 0.75, 1.5}) {
        Grid grid(5, knownHeights);
        auto root = grid.root(true);
        const D3DXVECTOR3 centre = grid.at(2, 2);
        const D3DXVECTOR3 eye = centre + D3DXVECTOR3(0, static_cast<float>(80.0 * f), 0);
        auto camera = cameraAt(eye, centre + D3DXVECTOR3(0, 0, 1));
        root->refine(*camera, eye, 4.0, 10.0, false);
        const float blend = static_cast<float>(std::min(f, 1.0));
        auto expectBlended = [&](int row, int column, float coarse, const char* what) {
            const float fine = knownHeights(row, column);
            EXPECT_NEAR(grid.at(row, column).y, fine + (coarse - fine) * blend, 1e-5f) << what << " at f " << f;
            EXPECT_FLOAT_EQ(grid.targets[grid.index(row, column)].y, coarse) << what;
            EXPECT_EQ(grid.at(row, column).x, column * SPACING_X) << what;
        };
        // Coarse: the centre on the diagonal through corners (4, 4) and (0, 0), each midpoint
        // on its edge.
        expectBlended(2, 2, 0.0f, "centre");
        expectBlended(0, 2, 0.0f, "midpoint towards -row");
        expectBlended(2, 0, 0.0f, "midpoint towards -column");
    }
}

// The surface height of the drawn triangles at grid position (row, column), or NAN outside.
float surfaceHeight(const Grid& grid, const std::vector<uint32_t>& indices, float row, float column)
{
    for (size_t t = 0; t < indices.size(); t += 3) {
        float r[3], c[3], y[3];
        for (int k = 0; k < 3; ++k) {
            r[k] = static_cast<float>(cell(grid, indices[t + k]).first);
            c[k] = static_cast<float>(cell(grid, indices[t + k]).second);
            y[k] = grid.vertices[indices[t + k]].position.y;
        }
        const float det = (c[1] - c[0]) * (r[2] - r[0]) - (r[1] - r[0]) * (c[2] - c[0]);
        const float u = ((column - c[0]) * (r[2] - r[0]) - (row - r[0]) * (c[2] - c[0])) / det;
        const float v = ((c[1] - c[0]) * (row - r[0]) - (r[1] - r[0]) * (column - c[0])) / det;
        if (u >= -1e-6f && v >= -1e-6f && u + v <= 1.0f + 1e-6f)
            return y[0] + u * (y[1] - y[0]) + v * (y[2] - y[0]);
    }
    return NAN;
}

TEST(TerrainQuadNodeTest, GeomorphingMovesTheSurfaceWithoutJumps)
{
    // The eye flies low across the hills in small steps; at points all over the grid the
    // drawn surface moves only a little from one step to the next, also where nodes are
    // subdivided or joined.
    Grid grid(33, hills);
    auto root = grid.root(true);
    auto camera = cameraAt(D3DXVECTOR3(0, 50, 0), grid.at(16, 16));
    std::vector<std::pair<float, float>> samples;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            samples.push_back({0.37f + i * 2.67f, 0.61f + j * 2.63f});
    std::vector<float> previous;
    float largest = 0.0f;
    int subdivisionChanges = 0;
    int previousFlags = -1;
    for (int step = 0; step <= 300; ++step) {
        const D3DXVECTOR3 eye(-20.0f + step * 0.3f, 4.0f, -10.0f + step * 0.4f);
        root->refine(*camera, eye, 4.0, 3.0, false);
        const std::vector<uint32_t> indices = grid.emit(*root);
        std::vector<float> heights;
        for (auto [row, column] : samples) {
            heights.push_back(surfaceHeight(grid, indices, row, column));
            ASSERT_FALSE(std::isnan(heights.back())) << "a hole at " << row << " " << column << ", step " << step;
        }
        for (size_t s = 0; s < previous.size(); ++s)
            largest = std::max(largest, std::fabs(heights[s] - previous[s]));
        previous = heights;
        if (previousFlags >= 0 && grid.setFlagCount() != previousFlags)
            ++subdivisionChanges;
        previousFlags = grid.setFlagCount();
    }
    EXPECT_GT(subdivisionChanges, 20) << "the flight changes the subdivision often";
    EXPECT_LT(largest, 0.2f) << "the hills are 9 high; a pop moves the surface by about 0.5";
}

TEST(TerrainQuadNodeTest, WithoutMorphingRefineLeavesTheVerticesAlone)
{
    Grid grid(33, hills);
    const std::vector<TerrainVertex> before = grid.vertices;
    auto root = grid.root(false);
    for (const D3DXVECTOR3& eye : {D3DXVECTOR3(3, 3, 3), D3DXVECTOR3(40, 2, 60), D3DXVECTOR3(-900, 900, 0)}) {
        auto camera = cameraAt(eye, grid.at(16, 16));
        root->refine(*camera, eye, 4.0, 10.0, true);
        grid.emit(*root);
    }
    EXPECT_EQ(std::memcmp(before.data(), grid.vertices.data(), before.size() * sizeof(TerrainVertex)), 0);
}

// [SECTION] Camera box

TEST(TerrainQuadNodeTest, CameraBoxLeavesOutTheBorderAndMergesTheRest)
{
    // Heights column + 10 row on a 9 x 9 grid: the only nodes off the border are the four of
    // half size 1 centred at rows and columns 3 and 5, which cover rows and columns 2 to 6.
    auto byPosition = [](int row, int column) { return static_cast<float>(column + 10 * row); };
    Grid grid(9, byPosition);
    auto root = grid.root();
    const D3DXVECTOR3 above = grid.at(4, 4) + D3DXVECTOR3(0, 400, 1);
    auto camera = cameraAt(above, grid.at(4, 4));
    const AABB inner(D3DXVECTOR3(2 * SPACING_X, 22, 2 * SPACING_Z), D3DXVECTOR3(6 * SPACING_X, 66, 6 * SPACING_Z));

    struct Case {
        AABB start;
        AABB expected;
        const char* why;
    };
    const D3DXVECTOR3 far(500, 500, 500);
    const D3DXVECTOR3 origin(0, 0, 0), one(1, 1, 1);
    const Case cases[] = {
        {AABB(far, far), inner, "an empty box becomes a copy: the start point is not kept"},
        {AABB(origin, one), AABB(origin, inner.maxCorner), "a box with extent grows to the union"},
    };
    for (const Case& c : cases) {
        AABB box = c.start;
        root->collectVisibleBox(*camera, above, 4.0, 10.0, box);
        EXPECT_EQ(box.minCorner, c.expected.minCorner) << c.why;
        EXPECT_EQ(box.maxCorner, c.expected.maxCorner) << c.why;
    }

    // Out of view nothing is added; on a grid of size 5 every node touches the border.
    AABB box(far, far);
    auto away = cameraAt(above, above + D3DXVECTOR3(0, 1, 1));
    root->collectVisibleBox(*away, above, 4.0, 10.0, box);
    EXPECT_EQ(box.minCorner, far);
    Grid small(5, byPosition);
    auto smallRoot = small.root();
    smallRoot->collectVisibleBox(*camera, above, 4.0, 10.0, box);
    EXPECT_EQ(box.maxCorner, far);
}

} // namespace TerrainQuadNodeTests
} // namespace
