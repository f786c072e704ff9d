// The height-map terrain without a device: grid sizes and their caps, the height sources and
// the border stretch, bilinear queries and both diagonals of the flat normals, the height
// edits with their locks and signals, what an edit changes at once and what only at the next
// rebuild, smoothing (kernel, mirrored borders, caps), flattening along a spline, layer
// weights and texture scales, the saved terrain file, and an object file loaded through the
// object manager.

#include "engine/core/File.h"
#include "engine/core/Spline.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/GLTexture.h"
#include "engine/graphics/ImageFile.h"
#include "engine/world/HeightMapObjekt.h"
#include "engine/world/ObjektFactory.h"
#include "engine/world/ObjektManager.h"
#include "engine/world/Parameter.h"
#include "engine/world/ValueNoise.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Lanthorn;
namespace fs = std::filesystem;

// Named, so that the unity build keeps these helpers apart from other files' ones.
namespace HeightMapObjektTest {

// The object file log lines must name.
const wchar_t* const kFile = L"tests/valley.wld";
// Base data: centred at the origin, 3 x 1 x 3 (a grid of SIZE 2 then has vertices 1 apart).
const wchar_t* const kBase = L"<BASE_DATA><POSITION X=\"0\" Y=\"0\" Z=\"0\"/><SCALE X=\"3\" Y=\"1\" Z=\"3\"/></BASE_DATA>";

// Parses `text` as one XML element. A parse failure is recorded and the element is still returned:
// gtest's fatal ASSERT macros can't be used in a function that returns a value, so the test goes
// on with whatever was read.
XMLNode elementFrom(const std::wstring& text)
{
    XMLNode element;
    EXPECT_TRUE(readXML(element, text, 1)) << toNarrow(text);
    return element;
}

// Lets `TerrainPtr` own a terrain by calling its `release()` where the default deleter would use
// `delete`. `std::unique_ptr` doesn't call its deleter for null, so the null check matters just
// for direct calls.
struct Release {
    void operator()(HeightMapObjekt* object) const
    {
        if (object)
            object->release();
    }
};
using TerrainPtr = std::unique_ptr<HeightMapObjekt, Release>;

// A height map named `name` whose "HEIGHTMAP_DATA" (on line 2) has these attributes and children.
TerrainPtr terrain(const std::wstring& attributes, const std::wstring& children = L"",
                   const std::wstring& base = kBase, const std::wstring& name = L"Valley")
{
    const XMLNode element = elementFrom(L"<OBJEKT NAME=\"" + name + L"\" TYPE=\"HEIGHTMAP\">" + base +
                                        L"\n<HEIGHTMAP_DATA " + attributes + L">" + children +
                                        L"</HEIGHTMAP_DATA></OBJEKT>");
    // The scope must be open while the constructor runs, because that is when the attributes are
    // read and problems logged. It is what ties those log lines to `kFile`, which `loggedWithFile`
    // looks for.
    ObjektReadScope scope(kFile);
    return TerrainPtr(new HeightMapObjekt(element, nullptr));
}

// True once the path occurs anywhere in the captured text, whatever the message says. The
// `LogCapture` has to exist before the terrain is made, as the constructor does the logging.
bool loggedWithFile(const LogCapture& log)
{
    return log.text.find(toNarrow(kFile)) != std::string::npos;
}

// A uv whose cell has grid vertex (i, j) as its first corner (the one `addHeightAtUV`
// raises): the middle of the part within [0, 1] of the cell the vertex begins, taken from the
// drawn vertices; for the last vertex u (or v) = 1, which reaches it only while the border
// factor keeps it inside.
D3DXVECTOR2 cornerUV(const HeightMapObjekt& map, unsigned i, unsigned j)
{
    // Needs a grid that isn't empty: with a grid size of 0 this unsigned subtraction would wrap
    // round.
    const unsigned last = map.getGridSize() - 1;
    D3DXVECTOR2 from, to;
    map.getUV(from, map.getVertex(i, j).position);
    map.getUV(to, map.getVertex(std::min(i + 1, last), std::min(j + 1, last)).position);
    // Cuts the cell's span to [0, 1] before halving it, since a stretched border vertex lies
    // outside, where edits do nothing. On a 3 x 3 grid with border factor 2, column 0 lies at u =
    // -0.5 and column 1 at 1/3, so the result is (0 + 1/3) / 2 = 1/6.
    auto middle = [](float start, float end) { return (std::max(start, 0.0f) + std::min(end, 1.0f)) / 2; };
    return D3DXVECTOR2(i == last ? 1.0f : middle(from.x, to.x), j == last ? 1.0f : middle(from.y, to.y));
}

// Compares component by component with an absolute tolerance. A tolerance of 0 asks for exactly
// equal values, which several callers use for normals and positions that must come back untouched.
void expectVector(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// [SECTION] Sizes and sources

TEST(HeightMapGenerationTest, GridSizesBlendSizesAndTheirCaps)
{
    // One row gives the attributes and the two limits in force, then the expected vertices per
    // side, the expected blend texture side, and whether a line naming the file is logged.
    struct Case {
        const wchar_t* attributes;
        unsigned gridLimit;   // 0: the default
        unsigned textureLimit; // 0: the device's own
        unsigned size;
        unsigned blendSize;
        bool logged;
    };
    // The expected side is the largest power of two not above SIZE, plus one: 300 gives 256 + 1 =
    // 257, and 257 stays 257. Above the grid limit it is held to the limit and logged. The blend
    // side is the grid side less one unless BLEND_SIZE gives it. A BLEND_SIZE above the texture
    // limit is logged and falls back to that default, while a default above the limit is lowered
    // silently, as 256 to 64 in the last row.
    const Case cases[] = {
        {L"", 0, 0, 0, 0, false},
        {L"SIZE=\"0\"", 0, 0, 0, 0, false},
        {L"SIZE=\"-5\"", 0, 0, 0, 0, true},
        {L"SIZE=\"1\"", 0, 0, 2, 1, false},
        {L"SIZE=\"2\"", 0, 0, 3, 2, false},
        {L"SIZE=\"256\"", 0, 0, 257, 256, false},
        {L"SIZE=\"257\"", 0, 0, 257, 256, false},
        {L"SIZE=\"300\"", 0, 0, 257, 256, false},
        {L"SIZE=\"65537\"", 65, 0, 65, 64, true},
        {L"SIZE=\"2000000000\"", 33, 0, 33, 32, true},
        {L"SIZE=\"9\" BLEND_SIZE=\"32\"", 0, 0, 9, 32, false},
        {L"SIZE=\"9\" BLEND_SIZE=\"-1\"", 0, 0, 9, 8, true},
        {L"SIZE=\"9\" BLEND_SIZE=\"0\"", 0, 0, 9, 8, true},
        {L"SIZE=\"9\" BLEND_SIZE=\"128\"", 0, 64, 9, 8, true},
        {L"SIZE=\"257\"", 0, 64, 257, 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toNarrow(c.attributes));
        // Both limits are static, so they outlive a terrain. Setting them anew for every row,
        // before the terrain is built, keeps one row's limits out of the next.
        HeightMapObjekt::setGridSizeLimit(c.gridLimit ? c.gridLimit : HeightMapObjekt::MAX_GRID_SIZE);
        GLTexture::setMaxSizeForTests(c.textureLimit);
        LogCapture log;
        TerrainPtr map = terrain(c.attributes);
        EXPECT_EQ(map->getGridSize(), c.size);
        EXPECT_EQ(map->getVertexCount(), std::uint64_t(c.size) * c.size);
        EXPECT_EQ(map->getVertices().size(), std::size_t(c.size) * c.size);
        // Two triangles of three indices per cell: 257 vertices a side give 256 * 256 * 6 =
        // 393216. The empty grid is handled apart because 0 - 1 would wrap round in unsigned
        // arithmetic.
        EXPECT_EQ(map->getIndexCapacity(), c.size ? std::uint64_t(c.size - 1) * (c.size - 1) * 6 : 0u);
        EXPECT_EQ(map->getBlendSize(), c.blendSize);
        EXPECT_EQ(loggedWithFile(log), c.logged) << log.text;
        if (c.logged) {
            EXPECT_NE(log.text.find(":2"), std::string::npos) << "names the line of HEIGHTMAP_DATA: " << log.text;
        }
    }
    // Puts the static limits back for the tests that run after this one. The checks in the loop
    // are non-fatal, so a failing row still gets here.
    HeightMapObjekt::setGridSizeLimit(HeightMapObjekt::MAX_GRID_SIZE);
    GLTexture::setMaxSizeForTests(0);
    HeightMapObjekt::setGridSizeLimit(100000);
    EXPECT_EQ(HeightMapObjekt::getGridSizeLimit(), 4097u) << "the limit never passes the cap";
}

TEST(HeightMapGenerationTest, AllSourcesOffGiveAFlatGridAtTheBaseHeightWithStretchedBorders)
{
    // Position and scale differ on every axis, so an x and z mix-up or a scale applied to the
    // wrong axis changes the expected numbers below.
    const std::wstring base = L"<BASE_DATA><POSITION X=\"10\" Y=\"3\" Z=\"-4\"/><SCALE X=\"8\" Y=\"5\" Z=\"6\"/></BASE_DATA>";
    for (float k : {2.0f, 1.0f, 1.5f}) {
        SCOPED_TRACE(k);
        TerrainPtr map = terrain(L"SIZE=\"4\" RAND_FAKTOR=\"" + std::to_wstring(k) + L"\"",
                                 L"<PERLIN_NOISE ENABLE=\"0\"/><HEIGHT_PARAMETER ENABLE=\"0\">"
                                 L"<PARAMETER TYPE=\"STATIC\" VALUE=\"1\"/></HEIGHT_PARAMETER>",
                                 base);
        // Fatal on purpose: the checks below read vertices up to index 4, which exist just on a
        // grid of 5 a side.
        ASSERT_EQ(map->getGridSize(), 5u);
        for (const TerrainVertex& v : map->getVertices()) {
            EXPECT_EQ(v.position.y, 3.0f);
            // Tolerance 0: a flat grid's stored normals must be exactly straight up, while the
            // interpolated ones queried further down are allowed a rounding error.
            expectVector(v.normal, D3DXVECTOR3(0, 1, 0), 0.0f);
            EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
        }
        // Interior vertices at the generation coordinates i / SIZE; the outer rows stretched by k.
        EXPECT_FLOAT_EQ(map->getVertex(2, 2).position.x, 10.0f + 8.0f * (0.4f - 0.5f));
        // The 0.4 is vertex 2 over the 5 vertices per side, not over the attribute's SIZE of 4.
        // Vertex 2 thus lies a little before the centre: z = -4 + 6 * (0.4 - 0.5) = -4.6.
        EXPECT_FLOAT_EQ(map->getVertex(2, 2).position.z, -4.0f + 6.0f * (0.4f - 0.5f));
        EXPECT_FLOAT_EQ(map->getVertex(2, 2).u, 0.4f);
        EXPECT_FLOAT_EQ(map->getVertex(0, 2).position.x, 10.0f - 8.0f * 0.5f * k);
        // The texture coordinate of a border vertex follows its own rule and isn't what `getUV`
        // gives for its position. With k = 1 the vertex stands on the terrain's edge, where
        // `getUV` gives 0, yet its stored `u` is -0.25. The two agree at k = 2, both being -0.5.
        EXPECT_FLOAT_EQ(map->getVertex(0, 2).u, -0.25f * k);
        // The last column starts from 4 / 5 = 0.8, so its reach differs from the first column's.
        // With k = 2 it stands at 10 + 8 * 0.3 * 2 = 14.8, that is 4.8 from the centre, while
        // column 0 stands 8 from it.
        EXPECT_FLOAT_EQ(map->getVertex(4, 2).position.x, 10.0f + 8.0f * (0.8f - 0.5f) * k);
        EXPECT_FLOAT_EQ(map->getVertex(4, 2).u, 1.0f + 0.25f * k);
        EXPECT_FLOAT_EQ(map->getVertex(2, 0).position.z, -4.0f - 6.0f * 0.5f * k);
        EXPECT_FLOAT_EQ(map->getVertex(2, 4).v, 1.0f + 0.25f * k);
        for (const D3DXVECTOR2 uv : {D3DXVECTOR2(0.1f, 0.2f), D3DXVECTOR2(0.7f, 0.3f), D3DXVECTOR2(1, 1)}) {
            for (bool smooth : {false, true}) {
                D3DXVECTOR3 normal;
                map->getNormalAtUV(normal, uv, smooth);
                expectVector(normal, D3DXVECTOR3(0, 1, 0));
            }
        }
    }
}

TEST(HeightMapGenerationTest, NoiseAndExpressionAddUpAtTheGenerationCoordinates)
{
    const std::wstring base = L"<BASE_DATA><SCALE X=\"4\" Y=\"2\" Z=\"4\"/></BASE_DATA>";
    const wchar_t* const noise = L"<PERLIN_NOISE ENABLE=\"1\" FAKTOR=\"3\" SCALE=\"5\" PERSITANCE=\"0.4\" ANZAHL=\"2\" SEED=\"7\"/>";
    // A cone around the centre: 1 there, 0 from 0.5 away.
    const wchar_t* const cone = L"<HEIGHT_PARAMETER ENABLE=\"1\" FAKTOR=\"2\"><PARAMETER TYPE=\"DIST\" "
                                L"FALLOFF=\"0 0.5\" VALUE=\"1 0\"/></HEIGHT_PARAMETER>";
    // Works out the DIST expression independently of the parameter code: linear from 1 at the
    // centre to 0 at distance 0.5, and 0 beyond. At (0.5, 0.75) the distance is 0.25, so it gives
    // 0.5; FAKTOR 2 and the Y scale 2 make that a height of 2.
    auto coneAt = [](float u, float v) {
        const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
        return std::max(0.0f, 1.0f - d / 0.5f);
    };
    struct Case {
        std::wstring children;
        bool withNoise, withCone;
    };
    // The last row has a HEIGHT_PARAMETER without ENABLE. It must add nothing, so the grid is
    // expected flat although the expression's value is 1.
    const Case cases[] = {
        {noise, true, false},
        {cone, false, true},
        {std::wstring(noise) + cone, true, true},
        {L"<HEIGHT_PARAMETER FAKTOR=\"2\"><PARAMETER TYPE=\"STATIC\" VALUE=\"1\"/></HEIGHT_PARAMETER>", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toNarrow(c.children));
        TerrainPtr map = terrain(L"SIZE=\"8\"", c.children, base);
        for (unsigned j = 0; j < 9; ++j) {
            for (unsigned i = 0; i < 9; ++i) {
                // SIZE 8 gives 9 vertices a side, hence the division by 9. Border vertices are
                // included: their heights are sampled at these coordinates although the border
                // factor moves them elsewhere.
                const float u = float(i) / 9.0f, v = float(j) / 9.0f;
                float h = 0.0f;
                if (c.withNoise)
                    h += 3.0f * float(valueNoise2D(double(u) * 5.0, double(v) * 5.0, 0.4f, 2, 7));
                if (c.withCone)
                    h += 2.0f * coneAt(u, v);
                EXPECT_NEAR(map->getVertex(i, j).position.y, 2.0f * h, 1e-4f) << i << "," << j;
            }
        }
    }

    // Made after the loop, so that nothing from the terrains above can satisfy the check for the
    // octave message.
    LogCapture log;
    TerrainPtr many = terrain(L"SIZE=\"4\"", L"<PERLIN_NOISE ENABLE=\"1\" ANZAHL=\"1000000000\"/>", base);
    EXPECT_TRUE(loggedWithFile(log)) << log.text;
    // With SIZE 4, vertex (1, 2) is sampled at (1 / 5, 2 / 5) = (0.2, 0.4). The other arguments
    // also pin the defaults of the attributes left out: coordinate scale 1, factor 1, persistence
    // 0.5 and seed 0. The leading 2 is the Y scale.
    EXPECT_NEAR(many->getVertex(1, 2).position.y, 2.0f * float(valueNoise2D(0.2, 0.4, 0.5, MAX_NOISE_OCTAVES, 0)),
                1e-5f)
        << "the octaves are held to " << MAX_NOISE_OCTAVES;
}

// [SECTION] Queries

// A 3 x 3 grid with vertices 1 apart (x = i - 1.5 when generated) whose heights are h(i, j).
// The border factor 1 leaves the border vertices unmoved: vertex i lies at u = i / 3, the last
// at 2 / 3, and from there to u = 1 the last vertex answers.
TerrainPtr shapedGrid(float (*h)(unsigned, unsigned))
{
    // Border factor 1 is needed here: it keeps the last vertex inside [0, 1], so that `cornerUV`
    // can reach it with u = 1.
    TerrainPtr map = terrain(L"SIZE=\"2\" RAND_FAKTOR=\"1\"");
    // Heights are built with `addHeightAtUV` because it raises one vertex; from a flat 0, each
    // vertex ends at exactly h(i, j). `setHeightAtUV` writes up to four corners and would
    // overwrite vertices set a step earlier.
    map->beginEdit();
    for (unsigned j = 0; j < 3; ++j)
        for (unsigned i = 0; i < 3; ++i)
            map->addHeightAtUV(cornerUV(*map, i, j), h(i, j));
    // Height edits alone don't ask for a rebuild, so the stored vertex normals still point up
    // after this. The tests using this grid therefore ask for heights and flat normals, not smooth
    // ones.
    map->endEdit();
    return map;
}

// Heights i * j + i aren't symmetric in i and j, so swapped axes show: (2, 0) has height 2 and (0,
// 2) has 0. Within a cell the function is itself bilinear, which makes the interpolated values
// exact.
float saddle(unsigned i, unsigned j)
{
    return float(i * j + i);
}

TEST(HeightMapQueryTest, HeightsAreBilinearInsideAndZeroOutside)
{
    TerrainPtr map = shapedGrid(saddle);
    struct Case {
        D3DXVECTOR2 uv;
        float height;
    };
    // The heights of the ground as drawn: at (u, v) the grid coordinates are (x, z) = (3u, 3v),
    // each at most 2 (the last vertex), and the bilinear saddle there is x z + x.
    const Case cases[] = {
        {{0.0f, 0.0f}, 0.0f},    {{0.5f, 0.0f}, 1.5f},  {{1.0f, 1.0f}, 6.0f},     {{0.25f, 0.75f}, 2.25f},
        {{0.75f, 0.25f}, 3.5f},  {{1.0f, 0.5f}, 5.0f},  {{0.5f, 1.0f}, 4.5f},     {{-0.01f, 0.5f}, 0.0f},
        {{1.01f, 0.5f}, 0.0f},   {{0.5f, -1.0f}, 0.0f}, {{0.5f, 1.0001f}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uv.x << "," << c.uv.y);
        // For (0.75, 0.25) the grid coordinates are (2.25, 0.75). The first is held to 2, the last
        // vertex, so the height is 2 * 0.75 + 2 = 3.5.
        EXPECT_NEAR(map->getHeightAtUV(c.uv), c.height, 1e-5f);
        D3DXVECTOR3 position;
        map->getPositionAtUV(position, c.uv);
        // The edges count as inside: u = 1 still answers with the last vertex, while 1.0001 is
        // already outside. Outside, the height is 0 and the position is the terrain's base
        // position.
        const bool inside = c.uv.x >= 0 && c.uv.x <= 1 && c.uv.y >= 0 && c.uv.y <= 1;
        if (inside)
            EXPECT_NEAR(position.y, c.height, 1e-5f) << "the surface point lies at the height";
        else
            expectVector(position, map->getBasePosition(), 0.0f);
    }
    // World points: u = x / scale.x + 0.5.
    EXPECT_NEAR(map->getHeight(D3DXVECTOR3(0.75f, 100.0f, 0.75f)), map->getHeightAtUV(D3DXVECTOR2(0.75f, 0.75f)), 1e-6f);
    // The second component of the XZ vector is the world's z. With a scale of 3, x = -0.75 becomes
    // -0.75 / 3 + 0.5 = 0.25 and z = 0.75 becomes 0.75.
    EXPECT_NEAR(map->getHeightAtXZ(D3DXVECTOR2(-0.75f, 0.75f)), map->getHeightAtUV(D3DXVECTOR2(0.25f, 0.75f)), 1e-6f);
    D3DXVECTOR3 normal;
    map->getNormalAtUV(normal, D3DXVECTOR2(2.0f, 0.5f), false);
    expectVector(normal, D3DXVECTOR3(0, 1, 0), 0.0f);
}

TEST(HeightMapQueryTest, TerrainCoordinatesFollowTheRotationAtGeneration)
{
    // The quaternion turns the terrain 45 degrees about y (0.38268343 is the sine of 22.5
    // degrees). The offset position makes sure `getUV` takes the translation off before it undoes
    // the rotation.
    const std::wstring base = L"<BASE_DATA><POSITION X=\"5\" Y=\"0\" Z=\"1\"/><SCALE X=\"9\" Y=\"1\" Z=\"9\"/>"
                              L"<ROTATION_QUAT X=\"0\" Y=\"0.38268343\" Z=\"0\" W=\"0.9238795\"/></BASE_DATA>";
    TerrainPtr map = terrain(L"SIZE=\"8\"", L"", base);
    ASSERT_EQ(map->getGridSize(), 9u);
    // Inner columns, and the inner row 3, because border vertices are moved by the default border
    // factor and don't lie at i / 9.
    for (unsigned i : {1u, 4u, 7u}) {
        D3DXVECTOR2 uv;
        map->getUV(uv, map->getVertex(i, 3).position);
        EXPECT_NEAR(uv.x, float(i) / 9.0f, 1e-5f);
        EXPECT_NEAR(uv.y, 3.0f / 9.0f, 1e-5f);
    }
    D3DXVECTOR2 far;
    // `getUV` has to return coordinates beyond [0, 1] as they are. Clamping them would make a
    // distant point look like one on the edge, and height queries could no longer answer 0 for it.
    map->getUV(far, D3DXVECTOR3(1000.0f, 0.0f, 0.0f));
    EXPECT_FALSE(far.x >= 0.0f && far.x <= 1.0f && far.y >= 0.0f && far.y <= 1.0f) << "not clamped";
}

TEST(HeightMapQueryTest, QueriesAnswerForTheGroundAsDrawnUpToTheStretchedBorders)
{
    // Rough terrains of several sizes and border factors, scaled, moved and turned about y.
    struct Case {
        const wchar_t* size;
        const wchar_t* borderFactor;
        D3DXVECTOR3 position, scale;
        D3DXQUATERNION rotation;
    };
    const D3DXQUATERNION none(0.0f, 0.0f, 0.0f, 1.0f);
    // The sizes and factors are mixed so that inside, edge and outside border vertices all occur:
    // factor 2 throws the first row and column outside, factor 1 leaves them on the edge. SIZE 40
    // isn't a power of two.
    const Case cases[] = {
        {L"128", L"2", {0.0f, -5.0f, 0.0f}, {200.0f, 30.0f, 200.0f}, none}, // a valley 129 over 200
        {L"2", L"2", {0.0f, 0.0f, 0.0f}, {3.0f, 1.0f, 3.0f}, none},         // the smallest grid
        {L"16", L"1", {10.0f, 3.0f, -4.0f}, {8.0f, 3.0f, 12.0f}, {0.0f, 0.38268343f, 0.0f, 0.9238795f}},
        {L"40", L"1.5", {-7.0f, 2.0f, 5.0f}, {50.0f, 10.0f, 20.0f}, {0.0f, -0.5f, 0.0f, 0.8660254f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << toNarrow(c.size) << " k " << toNarrow(c.borderFactor));
        // `std::to_wstring` writes six decimals, so 0.38268343 is read back as 0.382683. That does
        // no harm, as the expected places and normals below are taken from the map itself and not
        // from the case's rotation.
        const std::wstring base =
            L"<BASE_DATA><POSITION X=\"" + std::to_wstring(c.position.x) + L"\" Y=\"" + std::to_wstring(c.position.y) +
            L"\" Z=\"" + std::to_wstring(c.position.z) + L"\"/><SCALE X=\"" + std::to_wstring(c.scale.x) + L"\" Y=\"" +
            std::to_wstring(c.scale.y) + L"\" Z=\"" + std::to_wstring(c.scale.z) + L"\"/><ROTATION_QUAT X=\"0\" Y=\"" +
            std::to_wstring(c.rotation.y) + L"\" Z=\"0\" W=\"" + std::to_wstring(c.rotation.w) + L"\"/></BASE_DATA>";
        TerrainPtr map = terrain(std::wstring(L"SIZE=\"") + c.size + L"\" RAND_FAKTOR=\"" + c.borderFactor + L"\"",
                                 L"<PERLIN_NOISE ENABLE=\"1\" SCALE=\"9\" ANZAHL=\"3\" SEED=\"5\"/>", base);
        const unsigned n = map->getGridSize();
        // The vertices at n - 2 and n - 1 are read below, and the counts after the loop are set
        // for at least 3 x 3 vertices.
        ASSERT_GE(n, 3u);
        // Height errors grow with the vertical scale, so the tolerance does too: 0.003 for the
        // terrain with Y scale 30.
        const float tolerance = 1e-4f * c.scale.y;

        // At every vertex's own (x, z), border rows and columns included, the queries answer
        // with that vertex: its height, its place and its normal. Border vertices stretched
        // beyond [0, 1] (factor above 1) lie outside, where the height answered is 0.
        const unsigned picks[] = {0, 1, n / 2, n - 2, n - 1};
        unsigned checked = 0, inside = 0;
        for (unsigned j = 0; j < n; ++j) {
            for (unsigned i = 0; i < n; ++i) {
                // Keeps a vertex when its row or its column is one of the five picks, which covers
                // the borders and a cross through the middle without visiting the whole grid. For
                // 129 a side that is 129 * 129 - 124 * 124 = 1265 vertices. On a 3 x 3 grid the
                // picks repeat, which is harmless, and cover all 9.
                if (std::find(std::begin(picks), std::end(picks), i) == std::end(picks) &&
                    std::find(std::begin(picks), std::end(picks), j) == std::end(picks))
                    continue;
                const TerrainVertex& vertex = map->getVertex(i, j);
                const D3DXVECTOR3& p = vertex.position;
                D3DXVECTOR2 uv;
                map->getUV(uv, p);
                ++checked;
                // The small margin sorts vertices on the edge, which may be off by a rounding
                // error, with the inside ones. Just those clearly stretched beyond the terrain are
                // expected to answer 0.
                if (uv.x < -1e-5f || uv.x > 1.0f + 1e-5f || uv.y < -1e-5f || uv.y > 1.0f + 1e-5f) {
                    EXPECT_EQ(map->getHeightAtXZ(D3DXVECTOR2(p.x, p.z)), 0.0f) << i << "," << j;
                    continue;
                }
                // A vertex on the edge (factor 1) may come back a rounding error outside.
                const bool onEdge = uv.x < 0.0f || uv.x > 1.0f || uv.y < 0.0f || uv.y > 1.0f;
                uv = D3DXVECTOR2(std::clamp(uv.x, 0.0f, 1.0f), std::clamp(uv.y, 0.0f, 1.0f));
                // For an edge vertex the query by world point would work out the same slightly
                // outside uv again and answer 0. The clamped uv is used there instead.
                const float height = onEdge ? map->getHeightAtUV(uv) : map->getHeightAtXZ(D3DXVECTOR2(p.x, p.z));
                EXPECT_NEAR(height, p.y, tolerance) << i << "," << j;
                D3DXVECTOR3 at;
                map->getPositionAtUV(at, uv);
                expectVector(at, p, 1e-4f * std::max(c.scale.x, c.scale.z));
                D3DXVECTOR3 normal, own;
                map->getNormalAtUV(normal, uv, true);
                // The stored normal is normalised into a copy before the comparison, so the check
                // is on direction and doesn't depend on the stored normal's length.
                D3DXVec3Normalize(&own, &vertex.normal);
                expectVector(normal, own, 1e-3f);
                ++inside;
            }
        }
        // Both bounds are met exactly by the smallest grid: 9 vertices are checked, and with
        // border factor 2 its rows lie at -0.5, 1/3 and 5/6, which leaves 2 x 2 = 4 inside.
        EXPECT_GT(checked, 8u);
        EXPECT_GE(inside, 4u);

        // Between vertices the surface point lies where it is asked for, and a height set at
        // a world point is the height found there.
        for (const D3DXVECTOR2 uv : {D3DXVECTOR2(0.01f, 0.02f), D3DXVECTOR2(0.05f, 0.6f), D3DXVECTOR2(0.37f, 0.21f),
                                     D3DXVECTOR2(0.6f, 0.45f)}) {
            SCOPED_TRACE(testing::Message() << uv.x << "," << uv.y);
            D3DXVECTOR3 point;
            map->getPositionAtUV(point, uv);
            D3DXVECTOR2 back;
            map->getUV(back, point);
            EXPECT_NEAR(back.x, uv.x, 1e-5f);
            EXPECT_NEAR(back.y, uv.y, 1e-5f);
            EXPECT_NEAR(map->getHeight(point), point.y, tolerance);
            // The new height is a quarter of the Y scale above the ground, far more than the
            // tolerance, so an edit that did nothing would fail. `setHeight` gives the corners of
            // the cell one height, hence interpolation at the point returns that height.
            point.y += 0.25f * c.scale.y;
            map->setHeight(point);
            EXPECT_NEAR(map->getHeight(point), point.y, tolerance);
        }
    }
}

TEST(HeightMapQueryTest, AFoldedOrHugeBorderFactorKeepsQueriesWithinTheGrid)
{
    // Border factors that fold the outer rows inwards or throw them far away: the queries
    // answer with heights of the grid's own vertices, and edits stay on the grid.
    for (const wchar_t* k : {L"0", L"-3", L"0.2", L"1e30"}) {
        SCOPED_TRACE(toNarrow(k));
        // The border factor scales the first column's distance from the centre, so with SIZE 8 it
        // moves to u = 0.5 - 0.5 * k: 0.5 for k = 0, 0.4 for 0.2 and 2 for -3. Column 1 stays at
        // 1/9, so the columns are no longer in ascending order, and a cell search that relies on
        // that order must still end on a valid cell.
        TerrainPtr map = terrain(std::wstring(L"SIZE=\"8\" RAND_FAKTOR=\"") + k + L"\"",
                                 L"<PERLIN_NOISE ENABLE=\"1\" SCALE=\"5\"/>");
        // Blending with weights between 0 and 1 can't leave the range of the vertex heights. A
        // result below `low` or above `high` would mean a weight out of range or a read outside
        // the grid.
        float low = 1e30f, high = -1e30f;
        for (const TerrainVertex& v : map->getVertices())
            low = std::min(low, v.position.y), high = std::max(high, v.position.y);
        for (float u : {0.0f, 0.05f, 0.3f, 0.5f, 0.95f, 1.0f}) {
            const D3DXVECTOR2 uv(u, 1.0f - u);
            const float height = map->getHeightAtUV(uv);
            EXPECT_TRUE(height >= low - 1e-5f && height <= high + 1e-5f) << u << ": " << height;
            D3DXVECTOR3 normal;
            map->getNormalAtUV(normal, uv, false);
            // With factor 1e30 the cell edges are so long that products of them overflow a float.
            // The normal must still come out as finite numbers.
            EXPECT_TRUE(std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z)) << u;
        }
        // The edits run for their effect on the grid's bounds, not for particular heights: no
        // resulting height is checked, just the number of vertices afterwards, 9 * 9 = 81.
        for (float u : {0.0f, 0.05f, 0.5f, 1.0f}) {
            map->setHeightAtUV(D3DXVECTOR2(u, u), 2.0);
            map->addHeightAtUV(D3DXVECTOR2(1.0f - u, u), 1.0);
        }
        map->levelAround(D3DXVECTOR3(0.0f, 1.0f, 0.0f), 1.0, 0.5f);
        EXPECT_EQ(map->getVertices().size(), 81u);
    }
}

TEST(HeightMapQueryTest, FlatNormalsFollowTheAlternatingDiagonals)
{
    // Only vertex (1, 0) raised by 1: it is corner P10 of the even cell (0, 0), whose diagonal
    // runs P00-P11, and corner P00 of the odd cell (1, 0), whose diagonal runs P10-P01.
    TerrainPtr map = shapedGrid([](unsigned i, unsigned j) { return i == 1 && j == 0 ? 1.0f : 0.0f; });
    const D3DXVECTOR3 up(0, 1, 0);
    // The vertices are 1 apart and one is raised by 1, so a tilted triangle has slope 1 along both
    // axes. In the even cell it is the plane y = x - z with normal (-1, 1, 1), in the odd cell y =
    // 1 - x - z with normal (1, 1, 1). Each has length sqrt(3), hence this component.
    const float third = 1.0f / std::sqrt(3.0f);
    struct Case {
        D3DXVECTOR2 grid; // grid coordinates (vertex i at i), fractions (fx, fz) in the comment's cell
        D3DXVECTOR3 direction;
    };
    const Case cases[] = {
        {{0.75f, 0.25f}, {-third, third, third}}, // even cell, fz <= fx: (P10, P11, P00), tilted
        {{0.5f, 0.5f}, {-third, third, third}},   // even cell on the diagonal: the same triangle
        {{0.25f, 0.75f}, up},                     // even cell, fz > fx: (P01, P00, P11), flat
        {{1.25f, 0.25f}, {third, third, third}},  // odd cell, fx + fz < 1: (P00, P10, P01), tilted
        {{1.75f, 0.75f}, up},                     // odd cell, fx + fz > 1: (P11, P10, P01), flat
        {{0.25f, 1.75f}, up},                     // odd cell (0, 1), away from the raised vertex
        {{1.75f, 1.75f}, up},                     // even cell (1, 1)
        {{1.0f, 0.0f}, {third, third, third}},    // on the raised vertex: the odd cell it begins
        {{3.0f, 3.0f}, up},                       // the far corner (1, 1): the last cell's
    };
    for (const Case& c : cases) {
        // The drawn vertices lie at u = i / 3 (see `shapedGrid`).
        const D3DXVECTOR2 uv(c.grid.x / 3.0f, c.grid.y / 3.0f);
        SCOPED_TRACE(testing::Message() << uv.x << "," << uv.y);
        D3DXVECTOR3 normal;
        map->getNormalAtUV(normal, uv, false);
        // The sign is checked before normalising, as a triangle taken in the wrong winding order
        // would give the same line pointing down.
        EXPECT_GT(normal.y, 0.0f) << "points up";
        D3DXVECTOR3 direction;
        D3DXVec3Normalize(&direction, &normal);
        expectVector(direction, c.direction, 1e-5f);
        // The length isn't checked for tilted triangles, whose normals are compared by direction.
        // For the flat ones the returned normal must itself be (0, 1, 0).
        if (c.direction == up)
            expectVector(normal, up, 1e-6f);
    }
}

// [SECTION] Edits

TEST(HeightMapEditTest, SetHeightWritesTheCellCornersOnceEachAndSignalsFourTimes)
{
    struct Case {
        D3DXVECTOR2 uv;
        std::vector<std::pair<unsigned, unsigned>> written;
    };
    // The default border factor puts the three columns at u = -0.5, 1/3 and 5/6. So 0.5 lies
    // between columns 1 and 2, 0.2 between 0 and 1, and 1.0 beyond the last, where both corners on
    // that axis fall on column 2. A uv outside [0, 1] writes nothing.
    const Case cases[] = {
        {{1.0f, 1.0f}, {{2, 2}}},
        {{1.0f, 0.5f}, {{2, 1}, {2, 2}}},
        {{0.5f, 0.5f}, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
        {{0.2f, 0.0f}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {{1.5f, 0.5f}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uv.x << "," << c.uv.y);
        TerrainPtr map = terrain(L"SIZE=\"2\"");
        struct Listener : has_slots {
            int calls = 0;
            // A call with the right height counts 1 and one with a wrong height 100, so a total of
            // 4 proves both the number of signals and the height they carry.
            void heard(HeightMapObjekt&, const D3DXVECTOR3& p) { calls += p.y == 7.0f ? 1 : 100; }
        } listener;
        map->vertexChanged.connect(&listener, &Listener::heard);
        map->setHeightAtUV(c.uv, 7.0);
        unsigned changed = 0;
        for (unsigned j = 0; j < 3; ++j) {
            for (unsigned i = 0; i < 3; ++i) {
                const bool listed =
                    std::find(c.written.begin(), c.written.end(), std::make_pair(i, j)) != c.written.end();
                // Vertices are stored row by row: index = column + vertices per row * row.
                const std::size_t at = i + 3 * j;
                EXPECT_EQ(map->getVertex(i, j).position.y, listed ? 7.0f : 0.0f) << i << "," << j;
                EXPECT_EQ(map->getFinePositions()[at].y, listed ? 7.0f : 0.0f) << "the copies too";
                changed += listed;
            }
        }
        EXPECT_EQ(changed, c.written.size());
        // The signal comes once per cell corner, not per vertex written. At (1, 1) the four
        // corners are the same vertex, yet four calls are expected.
        EXPECT_EQ(listener.calls, c.written.empty() ? 0 : 4);
        // A height edit sets the flags 1 and 2 and leaves out 4, the bit that a weight edit adds
        // to ask for a rebuild. An edit that wrote nothing leaves the flags at 0.
        EXPECT_EQ(map->getDirtyFlags(), c.written.empty() ? 0u : 3u);
    }
}

TEST(HeightMapEditTest, AddHeightRaisesTheFirstCornerOnly)
{
    TerrainPtr map = terrain(L"SIZE=\"2\"");
    map->addHeightAtUV(D3DXVECTOR2(0.6f, 0.9f), 2.0);
    // A second call at the same place adds to the first, giving 2 + 0.5 = 2.5, where
    // `setHeightAtUV` would replace the height.
    map->addHeightAtUV(D3DXVECTOR2(0.6f, 0.9f), 0.5);
    // On this 3 x 3 grid the drawn rows lie at v = -0.5, 1/3 and 5/6 (the border factor 2
    // stretches the first and last): v 0.9 lies beyond the last row, whose vertex answers.
    for (unsigned j = 0; j < 3; ++j)
        for (unsigned i = 0; i < 3; ++i)
            EXPECT_EQ(map->getVertex(i, j).position.y, i == 1 && j == 2 ? 2.5f : 0.0f) << i << "," << j;
    // NaN is refused before it reaches the vertex. Once stored it would spread, since sums and
    // blends with NaN are NaN too.
    map->addHeightAtUV(D3DXVECTOR2(0.6f, 0.9f), std::nan(""));
    EXPECT_EQ(map->getVertex(1, 2).position.y, 2.5f) << "no finite number: refused";
}

TEST(HeightMapEditTest, LevelAroundPullsTheCircleTowardsTheCentreHeight)
{
    const std::wstring base = L"<BASE_DATA><SCALE X=\"16\" Y=\"1\" Z=\"16\"/></BASE_DATA>";
    const D3DXVECTOR3 centre(0.5f, 5.0f, -1.0f);
    const double radius = 4.0;
    for (float strength : {1.0f, 0.0f, 0.5f}) {
        SCOPED_TRACE(strength);
        TerrainPtr map = terrain(L"SIZE=\"16\" RAND_FAKTOR=\"1\"", L"", base);
        map->levelAround(centre, radius, strength);
        unsigned inside = 0;
        for (unsigned j = 0; j < map->getGridSize(); ++j) {
            for (unsigned i = 0; i < map->getGridSize(); ++i) {
                const D3DXVECTOR3& p = map->getVertex(i, j).position;
                const float d = std::hypot(p.x - centre.x, p.z - centre.z);
                // Inside the circle the result depends on the centre height 5, the strength and
                // the distance. With strength 0.5 and d = 2 it is 2.5 + 2.5 * 2 / 4 = 3.75.
                // Strength 1 gives a level disc at 5; strength 0 gives a bowl from 0 in the middle
                // up to 5 at the rim. A vertex exactly on the rim is left alone.
                const float expected = d < radius ? 5.0f * strength + 5.0f * (1.0f - strength) * d / float(radius) : 0.0f;
                EXPECT_NEAR(p.y, expected, 1e-4f) << i << "," << j;
                // Unlike `setHeightAtUV` and `smooth`, which change the fine positions together
                // with the vertices, this edit leaves them at their old height.
                EXPECT_EQ(map->getFinePositions()[i + map->getGridSize() * j].y, 0.0f) << "the copies stay";
                inside += d < radius;
            }
        }
        // Guards against a circle that misses the grid, in which case the loop would pass by
        // comparing zeros.
        EXPECT_GT(inside, 20u);
    }
}

TEST(HeightMapEditTest, LockedHeightsAndAMissingGridIgnoreEveryEdit)
{
    // The two cases reach "no effect" differently: the first has a grid whose heights are locked,
    // the second has no vertices, so the edits and queries must also cope with an empty grid.
    for (const wchar_t* attributes : {L"SIZE=\"2\" LOCK_HEIGHT=\"1\"", L"SIZE=\"0\""}) {
        SCOPED_TRACE(toNarrow(attributes));
        TerrainPtr map = terrain(attributes);
        int signals = 0;
        struct Listener : has_slots {
            int* count;
            void heard(HeightMapObjekt&, const D3DXVECTOR3&) { ++*count; }
        } listener;
        listener.count = &signals;
        map->vertexChanged.connect(&listener, &Listener::heard);
        map->setHeight(D3DXVECTOR3(0, 4, 0));
        map->setHeightAtUV(D3DXVECTOR2(0.5f, 0.5f), 4.0);
        map->addHeightAtUV(D3DXVECTOR2(0.5f, 0.5f), 4.0);
        map->levelAround(D3DXVECTOR3(0, 4, 0), 10.0, 1.0f);
        map->smooth(2, 1.0, nullptr);
        for (const TerrainVertex& v : map->getVertices())
            EXPECT_EQ(v.position.y, 0.0f);
        EXPECT_EQ(signals, 0);
        EXPECT_EQ(map->getHeightAtUV(D3DXVECTOR2(0.5f, 0.5f)), 0.0f) << "queries still answer";
        D3DXVECTOR3 normal;
        // A smooth normal has nothing to interpolate on the empty grid, and straight up is
        // expected there too.
        map->getNormal(normal, D3DXVECTOR3(0, 0, 0), true);
        expectVector(normal, D3DXVECTOR3(0, 1, 0));
    }
}

TEST(HeightMapEditTest, AnEditShowsInQueriesAtOnceAndInTheDrawnGridOnlyAfterARebuild)
{
    TerrainPtr map = terrain(L"SIZE=\"8\"");
    struct Listener : has_slots {
        int ends = 0;
        void heard(HeightMapObjekt&) { ++ends; }
    } listener;
    map->terrainChanged.connect(&listener, &Listener::heard);
    // Kept as a starting value, because building the terrain may have counted rebuilds of its own.
    // The checks below look at the difference.
    const unsigned rebuilds = map->getRebuildCount();
    const AABB box = map->getBoundingBox();

    // Opened twice to show that edits are counted on the way in but not paired on the way out: a
    // single `endEdit` takes the count from 2 to 0 and signals once.
    map->beginEdit();
    map->beginEdit();
    EXPECT_EQ(map->getBlendLockCount(), 2u);
    map->setHeightAtUV(D3DXVECTOR2(0.5f, 0.5f), 3.0);
    map->endEdit();
    EXPECT_EQ(map->getBlendLockCount(), 0u) << "one endEdit closes every open edit";
    EXPECT_EQ(listener.ends, 1);
    // `endEdit` clears the flags of a pure height edit without rebuilding. The stored normals and
    // the bounding box stay out of date until something sets the rebuild bit, so callers that need
    // them fresh after a height edit must ask for more than this.
    EXPECT_EQ(map->getDirtyFlags(), 0u);
    EXPECT_EQ(map->getHeightAtUV(D3DXVECTOR2(0.5f, 0.5f)), 3.0f) << "queries show the edit at once";
    // u = v = 0.5 falls between vertices 4 and 5 on the grid of 9, so (5, 4) is one of the four
    // raised corners. Its normal would lean if it had been rebuilt.
    expectVector(map->getVertex(5, 4).normal, D3DXVECTOR3(0, 1, 0), 0.0f);
    EXPECT_EQ(map->getRebuildCount(), rebuilds) << "no rebuild";
    EXPECT_EQ(map->getBoundingBox().maxCorner.y, box.maxCorner.y);

    map->setLayerWeight(0, 0, 1, 0.5f); // a weight edit sets the rebuild bit
    // 5 is 1 + 4, where a height edit gives 1 + 2. The 4 is the bit that makes the next `endEdit`
    // rebuild.
    EXPECT_EQ(map->getDirtyFlags(), 5u);
    // No edit is open at this point; `endEdit` still handles the pending flags, rebuilds and
    // signals.
    map->endEdit();
    EXPECT_EQ(listener.ends, 2);
    // Column 5 is the right side of the raised block and column 6 is still at 0, so the rebuilt
    // normal leans along x.
    EXPECT_NE(map->getVertex(5, 4).normal.x, 0.0f) << "normals rebuilt";
    EXPECT_EQ(map->getBoundingBox().maxCorner.y, 3.0f) << "bounds rebuilt";
    EXPECT_EQ(map->getRebuildCount(), rebuilds + 1);
}

// [SECTION] Smoothing and flattening

TEST(HeightMapShapingTest, SmoothingBlendsTowardsTheKernelAverageWithMirroredBorders)
{
    struct Case {
        unsigned spikeI, spikeJ;
        int radius;
        double factor;
        const wchar_t* gain; // an expression for the factor, or none
        std::vector<std::pair<std::pair<unsigned, unsigned>, float>> expected;
    };
    // Heights start at 0 with one spike of 16, so each expected value is 16 times the kernel
    // weights of the two passes. For radius 1 that is 16 * 1/2 * 1/2 = 4 at the spike, 16 * 1/2 *
    // 1/4 = 2 beside it and 16 * 1/4 * 1/4 = 1 diagonally. Radius 0 or less changes nothing.
    const Case cases[] = {
        {4, 4, 0, 1.0, nullptr, {{{4, 4}, 16.0f}, {{5, 4}, 0.0f}}},
        {4, 4, -3, 1.0, nullptr, {{{4, 4}, 16.0f}}},
        // Kernel (1 2 1) / 4 along z, then along x.
        {4, 4, 1, 1.0, nullptr, {{{4, 4}, 4.0f}, {{5, 4}, 2.0f}, {{4, 3}, 2.0f}, {{5, 5}, 1.0f}, {{6, 4}, 0.0f}}},
        // Kernel (1 2 4 2 1) / 10.
        {4, 4, 2, 1.0, nullptr, {{{4, 4}, 16.0f * 0.16f}, {{6, 4}, 16.0f * 0.04f}, {{6, 6}, 16.0f * 0.01f}}},
        // Half way in each pass: 16 -> 12 along z, then 12 + (6 - 12) / 2 along x.
        {4, 4, 1, 0.5, nullptr, {{{4, 4}, 9.0f}, {{4, 5}, 1.5f}, {{5, 5}, 0.25f}}},
        {4, 4, 1, 1.0, L"<PARAMETER TYPE=\"STATIC\" VALUE=\"0.5\"/>", {{{4, 4}, 9.0f}, {{5, 5}, 0.25f}}},
        // Index -1 reads index 1 and index SIZE reads SIZE - 2: the border gets both halves.
        {1, 1, 1, 1.0, nullptr, {{{0, 0}, 4.0f}, {{1, 0}, 4.0f}, {{1, 1}, 4.0f}, {{2, 2}, 1.0f}}},
        {7, 7, 1, 1.0, nullptr, {{{8, 8}, 4.0f}, {{7, 8}, 4.0f}, {{6, 6}, 1.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spikeI << "," << c.spikeJ << " R " << c.radius << " f " << c.factor);
        TerrainPtr map = terrain(L"SIZE=\"8\"");
        map->addHeightAtUV(cornerUV(*map, c.spikeI, c.spikeJ), 16.0);
        // Owned here and passed as a plain pointer, so it must outlive the `smooth` call. Null
        // means that the factor applies alone; otherwise the expression's value multiplies it, so
        // that 1.0 with a gain of 0.5 gives the same heights as a factor of 0.5.
        std::unique_ptr<Parameter> gain(c.gain ? createParameter(elementFrom(c.gain)) : nullptr);
        map->smooth(c.radius, c.factor, gain.get());
        for (const auto& [vertex, height] : c.expected) {
            // The second pass works on the first one's result, which shows with factor 0.5. Vertex
            // (4, 5) goes from 0 half way to 4, which is 2, along z. Along x its average is then
            // 1, so it ends at 2 + (1 - 2) / 2 = 1.5.
            EXPECT_NEAR(map->getVertex(vertex.first, vertex.second).position.y, height, 1e-5f)
                << vertex.first << "," << vertex.second;
            EXPECT_NEAR(map->getFinePositions()[vertex.first + 9 * vertex.second].y, height, 1e-5f);
        }
    }
}

TEST(HeightMapShapingTest, TheSmoothingBlockHoldsItsRadiusAndCount)
{
    const std::wstring noise = L"<PERLIN_NOISE ENABLE=\"1\" SCALE=\"6\" ANZAHL=\"1\"/>";
    // The same noise without a smoothing block serves as the reference. Noise with the same seed
    // gives the same heights, so exact comparison in `changed` is enough to tell whether smoothing
    // ran.
    TerrainPtr rough = terrain(L"SIZE=\"8\"", noise);
    auto changed = [&](const HeightMapObjekt& map) {
        for (std::size_t at = 0; at < map.getVertices().size(); ++at)
            if (map.getVertices()[at].position.y != rough->getVertices()[at].position.y)
                return true;
        return false;
    };
    struct Case {
        const wchar_t* block;
        bool logged, smoothed;
    };
    // Values out of range are treated in two ways. A negative radius, a count of 0 or a factor
    // that is no number is logged and switches the smoothing off; a radius or count that is too
    // large is logged, held to a maximum and still smooths. Radius 0 is a valid request to do
    // nothing and isn't logged.
    const Case cases[] = {
        {L"RADIUS=\"1\" FAKTOR=\"1\" ANZAHL=\"2\"", false, true},
        {L"RADIUS=\"-5\" FAKTOR=\"1\"", true, false},
        {L"RADIUS=\"0\" FAKTOR=\"1\"", false, false},
        {L"RADIUS=\"40\" FAKTOR=\"1\"", true, true},
        {L"RADIUS=\"1\" FAKTOR=\"1\" ANZAHL=\"0\"", true, false},
        {L"RADIUS=\"1\" FAKTOR=\"1\" ANZAHL=\"1000000000\"", true, true},
        {L"RADIUS=\"1\" FAKTOR=\"nan\"", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toNarrow(c.block));
        LogCapture log;
        TerrainPtr map = terrain(L"SIZE=\"8\"", noise + L"<SMOOTH_TERRAIN_PARAMETER " + c.block +
                                                    L"><PARAMETER TYPE=\"STATIC\" VALUE=\"1\"/></SMOOTH_TERRAIN_PARAMETER>");
        EXPECT_EQ(loggedWithFile(log), c.logged) << log.text;
        EXPECT_EQ(changed(*map), c.smoothed);
    }
    // Without a PARAMETER child the block has no expression for the gain, and that switches the
    // smoothing off even with a valid radius and factor.
    TerrainPtr without = terrain(L"SIZE=\"8\"", noise + L"<SMOOTH_TERRAIN_PARAMETER RADIUS=\"2\" FAKTOR=\"1\"/>");
    EXPECT_FALSE(changed(*without)) << "no PARAMETER: nothing runs";
    // Held to 8: the same as asking for 8.
    LogCapture quiet;
    TerrainPtr eight = terrain(L"SIZE=\"8\"", noise + L"<SMOOTH_TERRAIN_PARAMETER RADIUS=\"8\" FAKTOR=\"1\">"
                                                      L"<PARAMETER TYPE=\"STATIC\"/></SMOOTH_TERRAIN_PARAMETER>");
    TerrainPtr forty = terrain(L"SIZE=\"8\"", noise + L"<SMOOTH_TERRAIN_PARAMETER RADIUS=\"40\" FAKTOR=\"1\">"
                                                      L"<PARAMETER TYPE=\"STATIC\"/></SMOOTH_TERRAIN_PARAMETER>");
    // Compared exactly: once 40 is held to 8, both terrains go through the same arithmetic, so not
    // even a rounding difference is expected.
    for (std::size_t at = 0; at < eight->getVertices().size(); ++at)
        EXPECT_EQ(eight->getVertices()[at].position.y, forty->getVertices()[at].position.y);
}

TEST(HeightMapShapingTest, FlatteningSetsTheSplineHeightWithinTheRadiusAndBlendsTheFalloff)
{
    // A straight path across the terrain at v = 0.5, height 2; the terrain is 8 wide, so a
    // world radius of 2 is 0.25 in terrain units.
    Spline path;
    for (float u : {0.0f, 1.0f}) {
        SplinePoint point;
        // A control point holds terrain coordinates in x and z, from 0 to 1, and a height in y.
        point.position = D3DXVECTOR3(u, 2.0f, 0.5f);
        path.getControlPoints().push_back(point);
    }
    path.rebuild();
    const std::wstring base = L"<BASE_DATA><SCALE X=\"8\" Y=\"1\" Z=\"8\"/></BASE_DATA>";
    const float factor[2] = {1.0f, 1.0f};
    for (double falloff : {0.0, 2.0}) {
        SCOPED_TRACE(falloff);
        TerrainPtr map = terrain(L"SIZE=\"16\"", L"", base);
        // The falloff is a world length like the radius: 2 on a terrain 8 wide is 0.25, so the
        // blend runs from distance 0.25 to 0.5.
        map->flattenAtSpline(2.0, &path, factor, false, falloff);
        unsigned within = 0, blended = 0;
        for (unsigned j = 0; j <= 16; ++j) {
            // Distance to the path is measured with row j at j / 16, not at the j / 17 used for
            // generating heights. Row 8 is thus exactly on the path and rows 4 and 12 exactly at
            // the radius, where the margins of 1e-4 leave them unchecked.
            const float d = std::fabs(float(j) / 16.0f - 0.5f);
            for (unsigned i = 0; i <= 16; ++i) {
                const float y = map->getVertex(i, j).position.y;
                if (d < 0.25f - 1e-4f) {
                    EXPECT_NEAR(y, 2.0f, 1e-4f) << i << "," << j;
                    ++within;
                } else if (falloff > 0 && d < 0.5f - 1e-4f && d > 0.25f + 1e-4f) {
                    // Fades linearly from the path's height to the ground's 0: row 2 has d =
                    // 0.375, half way through the falloff, and gets 2 * (1 - 0.125 / 0.25) = 1.
                    EXPECT_NEAR(y, 2.0f * (1.0f - (d - 0.25f) / 0.25f), 1e-3f) << i << "," << j;
                    ++blended;
                } else if (d > 0.5f + 1e-4f || (falloff == 0 && d > 0.25f + 1e-4f)) {
                    EXPECT_EQ(y, 0.0f) << i << "," << j;
                }
            }
        }
        // The rows nearer than 0.25 are 5 to 11, seven rows of 17 vertices, so 119 vertices should
        // be counted.
        EXPECT_GT(within, 100u);
        EXPECT_EQ(blended > 0, falloff > 0);
    }
    // Set on the terrain: the control points take the ground's height first. The border
    // factor 1 keeps the last column inside, so that u = 1 raises it.
    TerrainPtr raised = terrain(L"SIZE=\"16\" RAND_FAKTOR=\"1\"", L"", base);
    // Raises the ground by 1 at both ends of the path. With the path set on the terrain, the
    // centre must then come out at 1 and not at the path's own height of 2.
    raised->addHeightAtUV(D3DXVECTOR2(0.0f, 0.5f), 1.0);
    raised->addHeightAtUV(D3DXVECTOR2(1.0f, 0.5f), 1.0);
    raised->flattenAtSpline(2.0, &path, factor, true, 0.0);
    EXPECT_NEAR(raised->getVertex(8, 8).position.y, 1.0f, 1e-4f);

    LogCapture log;
    // A spline name that isn't registered is logged and the flattening skipped; the terrain is
    // still built, with its ground at 0.
    TerrainPtr missing = terrain(L"SIZE=\"4\"", L"<FLATTEN_AT_SPLINE RADIUS=\"2\" SPLINE=\"Nowhere\"/>");
    EXPECT_TRUE(loggedWithFile(log)) << log.text;
    for (const TerrainVertex& v : missing->getVertices())
        EXPECT_EQ(v.position.y, 0.0f);
}

// [SECTION] Layer weights

TEST(HeightMapLayerTest, WeightsScaleOthersNormaliseAndLeaveEmptyTexelsAlone)
{
    TerrainPtr map = terrain(L"SIZE=\"4\"");
    ASSERT_EQ(map->getBlendSize(), 4u);
    struct Step {
        unsigned x, y, layer;
        float weight;
        D3DXVECTOR4 texel; // of (x, y) afterwards
    };
    // The steps run in order on one texel and build on each other. Setting a layer to w multiplies
    // the others by 1 - w: a weight of 0.2 on (0.5, 0.5, 0, 0) leaves 0.5 * 0.8 = 0.4 in each of
    // the first two.
    const Step steps[] = {
        {1, 2, 0, 1.0f, {1, 0, 0, 0}},
        {1, 2, 1, 0.5f, {0.5f, 0.5f, 0, 0}},
        {1, 2, 3, 0.2f, {0.4f, 0.4f, 0, 0.2f}},
        {1, 2, 2, 2.0f, {0, 0, 1, 0}}, // held to 1
        {4, 2, 0, 1.0f, {0, 0, 0, 0}}, // outside: nothing
        {1, 2, 4, 1.0f, {0, 0, 1, 0}}, // layer 4: nothing
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.x << "," << s.y << " layer " << s.layer);
        map->setLayerWeight(s.x, s.y, s.layer, s.weight);
        const D3DXVECTOR4 w = map->getLayerWeights(s.x, s.y);
        // Tolerances here are one step of an 8-bit channel, the precision a weight has in the
        // blend texture.
        EXPECT_NEAR(w.x, s.texel.x, 1.0f / 255);
        EXPECT_NEAR(w.y, s.texel.y, 1.0f / 255);
        EXPECT_NEAR(w.z, s.texel.z, 1.0f / 255);
        EXPECT_NEAR(w.w, s.texel.w, 1.0f / 255);
    }
    map->setLayerWeight(0, 0, 0, 0.2f);
    // On an empty texel nothing fills the weights up to 1. This leaves 0.2 * 0.8 = 0.16 and 0.2, a
    // sum of 0.36, so normalising gives the first layer 0.16 / 0.36, about 0.44.
    map->setLayerWeight(0, 0, 1, 0.2f);
    map->normalizeLayerWeights();
    const D3DXVECTOR4 normalised = map->getLayerWeights(0, 0);
    EXPECT_NEAR(normalised.x, 0.8f * 0.2f / (0.8f * 0.2f + 0.2f), 1.0f / 255);
    // The channels are rounded separately, so their sum may miss 1 by more than a single step.
    EXPECT_NEAR(normalised.x + normalised.y + normalised.z + normalised.w, 1.0f, 2.0f / 255);
    const D3DXVECTOR4 empty = map->getLayerWeights(3, 3);
    EXPECT_EQ(empty, D3DXVECTOR4(0, 0, 0, 0)) << "weights summing to 0 stay as they are";

    TerrainPtr locked = terrain(L"SIZE=\"4\" LOCK_TEXTUR=\"1\"");
    locked->setLayerWeight(1, 1, 0, 1.0f);
    EXPECT_EQ(locked->getLayerWeights(1, 1), D3DXVECTOR4(0, 0, 0, 0));
}

TEST(HeightMapLayerTest, TexParameterSetsScalesBlendingAndPaintsTheLayersAtLoad)
{
    const std::wstring base = L"<BASE_DATA><SCALE X=\"8\" Y=\"1\" Z=\"4\"/></BASE_DATA>";
    LogCapture log;
    TerrainPtr map = terrain(L"SIZE=\"4\"",
                             L"<TEX_PARAMETER><NEAR_FAR_BLENDING START_BLEND=\"1\" END_BLEND=\"9\"/>"
                             L"<SCALE LAYER_ID=\"2\" NEAR=\"2\" FAR=\"3\" PHYSX_MATERIAL=\"ROCK\"/>"
                             L"<SCALE LAYER_ID=\"7\" NEAR=\"5\"/><SCALE LAYER_ID=\"-1\" NEAR=\"5\"/>"
                             L"<PARAMETER LAYER_ID=\"1\" TYPE=\"STATIC\" VALUE=\"0.5\"/>"
                             L"<PARAMETER LAYER_ID=\"3\" TYPE=\"DIST\" CENTER=\"0 0\" FALLOFF=\"0 0.3\" VALUE=\"0.5 0\"/>"
                             L"</TEX_PARAMETER>",
                             base);
    EXPECT_TRUE(loggedWithFile(log)) << "layers 7 and -1: " << log.text;
    for (unsigned layer = 0; layer < 4; ++layer) {
        // The attributes are multiplied by 6, which is the mean of the X scale 8 and the Z scale
        // 4: NEAR 2 gives 12 and FAR 3 gives 18. Layers without a SCALE element show the defaults,
        // 1 for near and 0.1 for far.
        EXPECT_FLOAT_EQ(map->getNearTextureScales()[layer], layer == 2 ? 12.0f : 6.0f) << layer;
        EXPECT_FLOAT_EQ(map->getFarTextureScales()[layer], layer == 2 ? 18.0f : 0.6f) << layer;
        EXPECT_EQ(map->getPhysicsMaterial(layer), layer == 2 ? L"ROCK" : L"DEFAULT");
    }
    EXPECT_EQ(map->getNearFarBlend()[0], 1.0f);
    EXPECT_EQ(map->getNearFarBlend()[1], 9.0f);

    // The layers are painted here and not in the constructor, so the weights are read after this
    // call.
    map->postLoad(0);
    // Texel (0, 0) lies at the DIST centre: layer 1 at 0.5, then layer 3 at 0.5 halves it;
    // normalised, 1/3 and 2/3.
    const D3DXVECTOR4 corner = map->getLayerWeights(0, 0);
    EXPECT_NEAR(corner.y, 1.0f / 3.0f, 2.0f / 255);
    EXPECT_NEAR(corner.w, 2.0f / 3.0f, 2.0f / 255);
    // Texel (3, 3) lies beyond the 0.3 falloff, so layer 3 gets 0 there. Layer 1 stands alone at
    // 0.5, and normalising lifts it to 1.
    const D3DXVECTOR4 far = map->getLayerWeights(3, 3);
    EXPECT_NEAR(far.y, 1.0f, 1.0f / 255) << "layer 1 alone, normalised";
    EXPECT_NEAR(far.w, 0.0f, 1.0f / 255);
    EXPECT_EQ(map->getDirtyFlags(), 0u);
    // Layer 4 is one past the last of the four. The call must neither store anything nor wrap
    // round to layer 0, whose scale is checked next.
    map->setLayerTextureScale(4, 100.0f, 100.0f);
    EXPECT_FLOAT_EQ(map->getNearTextureScales()[0], 6.0f) << "layer 4 is ignored";
}

// [SECTION] The saved terrain file

struct SavedTerrainTest : ::testing::Test {
    fs::path folder;

    SavedTerrainTest()
    {
        // Named after the running test, so the fixture's tests don't find each other's saved
        // files. The constructor clears the folder first, in case an earlier run ended before its
        // clean-up.
        folder = fs::path(::testing::TempDir()) /
                 (std::string("heightmap_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Saved terrain files are looked up by name through the search folders, so the folder must
        // be registered before a test builds its terrain.
        searchFolders().push_back(fromOsPath(folder.string()));
    }
    ~SavedTerrainTest() override
    {
        // Takes off the last entry, which is this fixture's own as long as a test leaves the list
        // as it found it.
        searchFolders().pop_back();
        fs::remove_all(folder);
    }

    void write(const char* name, const std::string& bytes) const
    {
        // Binary mode keeps PNG bytes from being altered by line-end translation. The stream is a
        // temporary, so the file is closed and complete when this statement ends, before a terrain
        // reads it.
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    // A PNG of one colour; with `claimed` the header says that size instead.
    void writePng(const char* name, unsigned width, unsigned height, std::uint32_t colour, unsigned claimed = 0) const
    {
        std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
        for (std::size_t at = 0; at < pixels.size(); at += 4) {
            // Splits a colour written as 0xAARRGGBB into bytes in the order blue, green, red,
            // alpha: 0xFF800000 becomes 0, 0, 128, 255.
            pixels[at] = colour & 0xFF, pixels[at + 1] = (colour >> 8) & 0xFF;
            pixels[at + 2] = (colour >> 16) & 0xFF, pixels[at + 3] = colour >> 24;
        }
        std::vector<std::uint8_t> png;
        ASSERT_TRUE(encodePngToMemory(pixels.data(), width, height, png));
        // In a PNG the width is stored at byte 16 and the height at byte 20, both with the highest
        // byte first: 5000 is written as 00 00 13 88. The pixel data stays that of the small
        // picture, so a size limit can be tested without a large file.
        if (claimed)
            for (int at : {16, 20})
                for (int b = 0; b < 4; ++b)
                    png[std::size_t(at + b)] = std::uint8_t(claimed >> (24 - 8 * b));
        write(name, std::string(png.begin(), png.end()));
    }
};

TEST_F(SavedTerrainTest, TheSavedFileReplacesTheSourcesAndLocksHeightsAndLayers)
{
    writePng("height.png", 8, 8, 0xFF800000u); // red 128
    writePng("weights.png", 2, 2, 0x40302010u);
    // The file is found by the object's name, "Saved" plus ".data", so it has to match the name
    // given to `terrain` below.
    write("Saved.data", "<TERRAIN TEXTUR=\"height.png\" MIN=\"3\" HEIGHT=\"2\" BLENDSIZE=\"4\" TBLEND_03=\"weights.png\"/>");
    LogCapture log;
    // Noise with factor 5 is switched on in the object itself, so the uniform height checked below
    // also shows that the saved picture replaced it.
    TerrainPtr map = terrain(L"SIZE=\"8\"", L"<PERLIN_NOISE ENABLE=\"1\" FAKTOR=\"5\"/>", kBase, L"Saved");
    EXPECT_EQ(log.text, "");
    EXPECT_TRUE(map->hasSavedTerrain());
    EXPECT_TRUE(map->isHeightLocked());
    EXPECT_TRUE(map->isLayersLocked());
    EXPECT_EQ(map->getBasePosition().y, 3.0f);
    EXPECT_EQ(map->getScale().y, 2.0f);
    // MIN is the ground level and HEIGHT the range that the picture's red channel spans: 3 + 2 *
    // 128 / 255, about 4.004.
    for (const TerrainVertex& v : map->getVertices())
        EXPECT_NEAR(v.position.y, 3.0f + 2.0f * 128.0f / 255.0f, 1e-5f) << "the image alone, factor 1";
    EXPECT_EQ(map->getBlendSize(), 4u);
    const D3DXVECTOR4 w = map->getLayerWeights(3, 3);
    // The colour 0x40302010 has red 0x30 and alpha 0x40, so red holds layer 0 and alpha layer 3.
    // The 2 x 2 picture has one colour, so stretching it to a side of 4 doesn't change the
    // weights.
    EXPECT_NEAR(w.x, 0x30 / 255.0f, 1e-6f);
    EXPECT_NEAR(w.w, 0x40 / 255.0f, 1e-6f);
    // The edits and `postLoad` come after the first checks: none of the three may change heights
    // or weights that the saved file has locked.
    map->setHeight(D3DXVECTOR3(0, 50, 0));
    map->setLayerWeight(0, 0, 0, 1.0f);
    map->postLoad(0);
    EXPECT_NEAR(map->getHeightAtUV(D3DXVECTOR2(0.5f, 0.5f)), 3.0f + 2.0f * 128.0f / 255.0f, 1e-5f);
    EXPECT_NEAR(map->getLayerWeights(0, 0).x, 0x30 / 255.0f, 1e-6f) << "the saved weights stay";
}

TEST_F(SavedTerrainTest, BrokenSavedFilesAreLoggedAndLeaveTheirPartOff)
{
    writePng("small.png", 4, 4, 0xFFFF0000u);
    writePng("huge.png", 4, 4, 0xFFFF0000u, 5000);   // 25 million pixels
    writePng("vast.png", 4, 4, 0xFFFF0000u, 100000); // beyond any image edge
    write("junk.png", "no picture at all");
    struct Case {
        const char* text; // of the saved file; null: none
        bool logged, heightLocked, layersLocked;
        unsigned blendSize;
    };
    // A part is locked when its picture was loaded. A MIN that is no number is logged, yet the
    // height picture still counts. BLENDSIZE 16 is kept although the weights picture is missing,
    // and the layers then stay open to edits.
    const Case cases[] = {
        {nullptr, false, false, false, 8},
        {"<TERRAIN", true, false, false, 8},
        {"<TERRAIN TEXTUR=\"missing.png\"/>", true, false, false, 8},
        {"<TERRAIN TEXTUR=\"junk.png\"/>", true, false, false, 8},
        {"<TERRAIN TEXTUR=\"huge.png\"/>", true, false, false, 8},
        {"<TERRAIN TEXTUR=\"vast.png\"/>", true, false, false, 8},
        {"<TERRAIN TEXTUR=\"small.png\" MIN=\"nan\"/>", true, true, false, 8},
        {"<TERRAIN BLENDSIZE=\"-1\"/>", true, false, false, 8},
        {"<TERRAIN BLENDSIZE=\"16\" TBLEND_03=\"missing.png\"/>", true, false, false, 16},
        {"<TERRAIN TBLEND_03=\"huge.png\"/>", true, false, false, 8},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "no file");
        // A fresh name per row keeps a row from finding the file written for an earlier one, above
        // all the row that expects no file.
        const std::wstring name = L"Broken" + std::to_wstring(serial++);
        if (c.text)
            write((toNarrow(name) + ".data").c_str(), c.text);
        LogCapture log;
        TerrainPtr map = terrain(L"SIZE=\"8\"", L"<PERLIN_NOISE ENABLE=\"1\"/>", kBase, name);
        EXPECT_EQ(log.text.find(toNarrow(name) + ".data") != std::string::npos, c.logged) << log.text;
        EXPECT_EQ(map->isHeightLocked(), c.heightLocked);
        EXPECT_EQ(map->isLayersLocked(), c.layersLocked);
        EXPECT_EQ(map->getBlendSize(), c.blendSize);
        EXPECT_EQ(map->getGridSize(), 9u);
        if (!c.heightLocked) {
            // While the heights aren't locked, the object's own noise must still apply. The
            // arguments are the defaults of its attributes: persistence 0.5, 3 octaves and seed 0,
            // with vertex (3, 5) of the 9 x 9 grid at (3 / 9, 5 / 9).
            EXPECT_NEAR(map->getVertex(3, 5).position.y, float(valueNoise2D(3.0 / 9, 5.0 / 9, 0.5, 3, 0)), 1e-5f)
                << "the noise source stays on";
        }
    }
}

// [SECTION] Loading through the object manager

TEST(HeightMapLoadTest, AnObjectFileBuildsATerrainThatUsersFindAsAHeightMap)
{
    // The switch is a global that loading this file can change through its
    // MAKE_CLIPMAP_2_HEIGHTMAP attribute. It is saved here and put back at the end, so later tests
    // see the old value.
    const bool request = clipmapToHeightMap;
    ObjektManager manager;
    XMLNode root = elementFrom(
        L"<OBJEKTE MAKE_CLIPMAP_2_HEIGHTMAP=\"1\" HEIGHTMAP_EFFECT=\"NoSuchBundle\">"
        L"<OBJEKT NAME=\"Valley\" TYPE=\"HEIGHTMAP\"><BASE_DATA><SCALE X=\"4\" Y=\"1\" Z=\"4\"/></BASE_DATA>"
        L"<HEIGHTMAP_DATA SIZE=\"16\"><TEX_PARAMETER><PARAMETER LAYER_ID=\"2\" TYPE=\"STATIC\" VALUE=\"1\"/>"
        L"</TEX_PARAMETER></HEIGHTMAP_DATA><TEXTURES TEX_COLORMAP=\"NoSuchTexture\"/></OBJEKT>"
        L"<OBJEKT NAME=\"Hills\" TYPE=\"CLIPMAP\"><BASE_DATA><POSITION X=\"1\" Y=\"2\" Z=\"3\"/>"
        L"<SCALE X=\"4\" Y=\"1\" Z=\"6\"/></BASE_DATA><HEIGHTMAP_DATA SIZE=\"4\"/></OBJEKT></OBJEKTE>");
    LogCapture log;
    std::vector<BaseObjekt*> loaded;
    {
        ObjektReadScope scope(kFile);
        loaded = manager.loadObjects(root);
    }
    ASSERT_EQ(loaded.size(), 2u);
    auto* valley = dynamic_cast<HeightMapObjekt*>(manager.find(L"Valley"));
    ASSERT_NE(valley, nullptr);
    // Looks the object up again through the manager and casts to the base type `HeightMap`, the
    // way code that doesn't know the concrete class would reach it.
    EXPECT_NE(dynamic_cast<HeightMap*>(manager.find(L"Valley")), nullptr);
    EXPECT_EQ(valley->getGridSize(), 17u);
    EXPECT_NEAR(valley->getLayerWeights(5, 5).z, 1.0f, 1e-6f) << "postLoad painted the layers";
    EXPECT_EQ(valley->getColourMap(), nullptr) << "a colour map not found stays null";
    EXPECT_EQ(valley->clone(), nullptr);

    auto* hills = dynamic_cast<HeightMapObjekt*>(manager.find(L"Hills"));
    ASSERT_NE(hills, nullptr) << "a converted clip map is a height map";
    // The clip map's position is its corner, while a height map's is its centre, so the conversion
    // adds half the scale in x and z: 1 + 4 / 2 = 3 and 3 + 6 / 2 = 6. The height stays 2.
    expectVector(hills->getBasePosition(), D3DXVECTOR3(3, 2, 6), 0.0f);
    EXPECT_EQ(hills->getGridSize(), 5u);
    EXPECT_NE(log.text.find("NoSuchBundle"), std::string::npos) << "the conversion's effect is asked for";

    // Every key was read from the file's own elements (data checks list unread keys).
    for (const XMLNode* objekt : root.children()) {
        // Takes the first child, which is BASE_DATA in both objects of the text above. Another
        // element placed before it there would make this loop check the wrong keys.
        const XMLNode* base = objekt->children().begin() != objekt->children().end() ? *objekt->children().begin() : nullptr;
        ASSERT_NE(base, nullptr);
        for (const XMLNode* vector : base->children())
            for (unsigned i = 0; i < vector->getAttributeCount(); ++i)
                EXPECT_TRUE(vector->getAttributeAt(i)->wasRead()) << toNarrow(vector->getName());
    }
    // `getChild` with "OBJEKT" is meant to give the first object, "Valley", which is the one with
    // a TEX_PARAMETER. LAYER_ID, TYPE and VALUE must have been read from this very element, as
    // reads on a copy wouldn't mark them.
    const XMLNode* layers = root.getChild(L"OBJEKT")->getChild(L"HEIGHTMAP_DATA")->getChild(L"TEX_PARAMETER");
    const XMLNode* layer = layers->getChild(L"PARAMETER");
    for (unsigned i = 0; i < layer->getAttributeCount(); ++i)
        EXPECT_TRUE(layer->getAttributeAt(i)->wasRead()) << toNarrow(layer->getAttributeAt(i)->getName());
    clipmapToHeightMap = request;
}

} // namespace HeightMapObjektTest
