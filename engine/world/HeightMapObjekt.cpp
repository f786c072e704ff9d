/*
 * Keeps a square grid of terrain vertices read from an XML element, answers height and normal
 * queries on it, lets callers edit it and draws it with Direct3D 9. Edits change the arrays in
 * memory and set bits in m_dirty; endEdit turns these into new normals, a vertex upload and new
 * bounds, and drops the quadtree, which is rebuilt at its next use. For a camera, calcCameraParams
 * refines that tree, and render then writes the tree's triangles into the index buffer. The device
 * buffers are made at the first draw, given up before a device reset and refilled after it from
 * the arrays in memory.
 */
#include "engine/world/HeightMapObjekt.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/Logger.h"
#include "engine/core/Spline.h"
#include "engine/core/SplineManager.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/D3DVertexDeclaration.h"
#include "engine/devices/PerfEvents.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/Texture.h"
#include "engine/render3d/Camera.h"
#include "engine/render3d/RenderPass.h"
#include "engine/world/ObjektConstants.h"
#include "engine/world/ObjektFactory.h"
#include "engine/world/Parameter.h"
#include "engine/world/TerrainQuadNode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

// [SECTION] Construction
// [SECTION] Reading the object's blocks
// [SECTION] Queries
// [SECTION] Edits
// [SECTION] Rebuild
// [SECTION] Drawing
// [SECTION] Device storage

namespace Lanthorn {

namespace {

// The vertex layout of the buffer: position, normal, colour, one texture coordinate.
constexpr DWORD kTerrainFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Direct3D's write-only usage bit; the buffers are only ever written.
constexpr DWORD kWriteOnly = 0x00000008;
// The colour of the performance event around the draw.
constexpr D3DCOLOR kDrawEventColour = 0xFF80C040u;

// Reads up to `count` numbers separated by blanks into `values`; missing ones keep theirs.
void readNumbers(const XMLNode& node, const wchar_t* key, float* values, int count)
{
    // A missing attribute leaves the whole array alone, so the defaults the caller put there
    // stand.
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return;
    std::wstring piece;
    int at = 0;
    // The blank added at the end closes the last number: in "1 2 3" the 3 is still pending when
    // the text runs out. Runs of blanks leave an empty piece, which is skipped and not counted.
    for (wchar_t c : attribute->getValue() + L" ") {
        if (c != L' ' && c != L'\t') {
            piece += c;
            continue;
        }
        if (piece.empty())
            continue;
        // Numbers past `count` are counted but not stored, which keeps the writes inside the
        // caller's array: with a count of 2, "1 2 3" fills only values[0] and values[1].
        if (at < count)
            readObjektFloat(node, XMLProperty(piece), key, values[at]);
        ++at;
        piece.clear();
    }
}

} // namespace

// One limit shared by all height maps; setGridSizeLimit keeps it between 2, the smallest grid with
// a cell, and MAX_GRID_SIZE.
unsigned HeightMapObjekt::s_gridSizeLimit = HeightMapObjekt::MAX_GRID_SIZE;

// [SECTION] Construction

namespace {

// Marks read in `to` what was read in `from`, a copy of it that may have more attributes and
// children after the ones they share.
void copyReadMarks(const XMLNode& from, const XMLNode& to)
{
    if (from.wasRead())
        to.markRead();
    // Attributes are paired by index, up to the shorter of the two lists. An EFFECT that
    // baseElement appended to the copy therefore has no partner and is passed over.
    for (unsigned i = 0; i < to.getAttributeCount() && i < from.getAttributeCount(); ++i)
        if (from.getAttributeAt(i)->wasRead())
            to.getAttributeAt(i)->markRead();
    // The two child lists are walked in step, so the pairing holds only while both keep the same
    // order. A BASE_DATA node that exists only in the copy comes last and is left out.
    auto fromChild = from.children().begin();
    for (XMLNode* child : to.children()) {
        if (fromChild == from.children().end())
            break;
        if (child && *fromChild)
            copyReadMarks(**fromChild, *child);
        ++fromChild;
    }
}

} // namespace

// Both settings are needed: with the flag on but no effect name, the element goes to the base
// class unchanged.
bool HeightMapObjekt::isConvertedClipmap()
{
    return heightMapFromClipmap && !heightMapEffectName.empty();
}

// Returns either the caller's element or `converted`, filled with a copy whose BASE_DATA names the
// height map effect. The element itself is not changed. The result refers to one of the two
// arguments, so `converted` must live as long as the result is used.
const XMLNode& HeightMapObjekt::baseElement(const XMLNode& element, XMLNode& converted)
{
    if (!isConvertedClipmap())
        return element;
    converted = element;
    XMLNode* baseData = converted.getChild(L"BASE_DATA");
    if (!baseData) {
        baseData = new XMLNode(L"BASE_DATA");
        converted.addChild(baseData);
    }
    if (XMLAttribute* effect = baseData->getAttribute(L"EFFECT"))
        effect->setValue(heightMapEffectName);
    else
        baseData->addAttribute(new XMLAttribute(L"EFFECT", heightMapEffectName));
    return converted;
}

// The empty node is scratch space for baseElement. As a temporary it lives until the constructor
// called here has finished, so the reference the base class reads from stays valid.
HeightMapObjekt::HeightMapObjekt(const XMLNode& element, ObjektManager* owner)
    : HeightMapObjekt(element, owner, XMLNode())
{
}

// The base class is built before the members of this class exist, so the converted copy comes in
// as a parameter and not as a member. HEIGHTMAP_DATA and TEXTURES are read from the original
// element further down.
HeightMapObjekt::HeightMapObjekt(const XMLNode& element, ObjektManager* owner, XMLNode&& converted)
    : BaseObjekt(baseElement(element, converted), owner)
{
    if (isConvertedClipmap())
        copyReadMarks(converted, element); // the base read the converted copy
    D3DXMatrixIdentity(&m_inverseRotation);
    m_cameraBox = getStoredBoundingBox();
    if (heightMapFromClipmap) {
        // A clip map's base position is its corner, a height map's its centre.
        const D3DXVECTOR3& scale = getScale();
        // With a scale of 200 by 100, a corner at (0, 0, 0) becomes the centre (100, 0, 50). getUV
        // counts on the centre, as it adds 0.5 to the scaled offset from the base position.
        setPosition(getBasePosition() + D3DXVECTOR3(scale.x / 2.0f, 0.0f, scale.z / 2.0f));
    }
    if (D3DInterface* d3d = D3DInterface::getInstance()) {
        // Connected although no buffer exists yet; onAfterReset does nothing until createBuffers
        // has run once.
        d3d->deviceLost.connect(this, &HeightMapObjekt::onBeforeReset);
        d3d->deviceReset.connect(this, &HeightMapObjekt::onAfterReset);
    }
    // Default texture scales follow the size of the terrain: a scale of 200 by 100 gives 150 for
    // near and 15 for far. A SCALE node in TEX_PARAMETER replaces them for its layer.
    const float average = (getScale().x + getScale().z) / 2.0f;
    for (unsigned layer = 0; layer < LAYER_COUNT; ++layer) {
        m_physicsMaterials[layer] = L"DEFAULT";
        m_nearScales[layer] = average;
        m_farScales[layer] = average / 10.0f;
    }
    // Gives postLoad a list to pass on even when the element has no TEX_PARAMETER;
    // readTexParameter replaces it otherwise.
    m_layerParameters = new LayerParameter();
    if (const XMLNode* data = element.getChild(L"HEIGHTMAP_DATA"))
        readHeightMapData(*data);
    if (const XMLNode* textures = element.getChild(L"TEXTURES"))
        readTerrainTextures(*textures);
    selectTechnique(T_DIFFUSE, 0);
}

HeightMapObjekt::~HeightMapObjekt()
{
    // Frees the device buffers, the quadtree and the arrays. The two textures are given back with
    // release() and not deleted, unlike the layer list, which this object owns outright.
    releaseTerrain();
    delete m_layerParameters;
    m_layerParameters = nullptr;
    if (m_blendTexture)
        m_blendTexture->release();
    if (m_whiteTexture)
        m_whiteTexture->release();
    m_blendTexture = nullptr;
    m_whiteTexture = nullptr;
}

void HeightMapObjekt::setGridSizeLimit(unsigned size)
{
    s_gridSizeLimit = std::clamp(size, 2u, MAX_GRID_SIZE);
}

unsigned HeightMapObjekt::getGridSizeLimit()
{
    return s_gridSizeLimit;
}

// The work is done in phase 0; phases from 1 on return at once. endEdit comes last because it
// clears the dirty bits and tells the listeners of terrainChanged.
void HeightMapObjekt::postLoad(int phase)
{
    if (phase >= 1)
        return;
    computeNormals();
    applyLayerParameters(m_layerParameters, true);
    normalizeLayerWeights();
    endEdit();
}

// [SECTION] Reading the object's blocks

void HeightMapObjekt::readHeightMapData(const XMLNode& data)
{
    // The order matters: the border factor is read before generate makes the grid, and the
    // smoothing and flattening blocks come after it because they work on heights that must already
    // be there.
    readObjektFloat(data, L"RAND_FAKTOR", m_borderFactor);
    generate(data);
    float shadowReceive = 0.0f;
    // The file gives how much shadow is received, the member holds the rest: 0.3 is stored as 0.7.
    // Without the attribute the member keeps its value.
    if (readObjektFloat(data, L"SHADOW_RECEIVE", shadowReceive))
        m_shadowFactor = 1.0f - shadowReceive;
    readObjektFloat(data, L"BUMP", m_bump);
    readBool(data, L"CREATE_PHYSX_GRENZEN", m_physicsBorders);
    if (const XMLNode* forceField = data.getChild(L"FORCE_FIELD"))
        readForceField(*forceField);
    if (const XMLNode* smoothing = data.getChild(L"SMOOTH_TERRAIN_PARAMETER"))
        readSmoothing(*smoothing);
    if (const XMLNode* flattening = data.getChild(L"FLATTEN_AT_SPLINE"))
        readFlattening(*flattening);
    if (const XMLNode* texParameter = data.getChild(L"TEX_PARAMETER"))
        readTexParameter(*texParameter);
}

void HeightMapObjekt::readForceField(const XMLNode& node)
{
    readBool(node, L"CREATE", m_forceFieldCreate);
    if (const XMLAttribute* group = node.getAttribute(L"COLL_GROUP"))
        m_collisionGroup = group->getValue();
    readNumbers(node, L"CONST_FORCE", m_constForce, 3);
    readNumbers(node, L"NOISE_FORCE", m_noiseForce, 3);
    readNumbers(node, L"TARGET_VELOCITY_FORCE", m_targetVelocityForce, 3);
}

void HeightMapObjekt::readSmoothing(const XMLNode& node)
{
    // The PARAMETER child is required: without it nothing is smoothed, whatever RADIUS and ANZAHL
    // say.
    const XMLNode* expressionNode = node.getChild(L"PARAMETER");
    if (!expressionNode)
        return;
    int radius = 0;
    float factor = 0.0f;
    int count = 1;
    readInt(node, L"RADIUS", radius);
    readObjektFloat(node, L"FAKTOR", factor);
    readInt(node, L"ANZAHL", count);
    if (radius > MAX_SMOOTH_RADIUS) {
        logObjektData(node, L"RADIUS " + std::to_wstring(radius) + L" held to " + std::to_wstring(MAX_SMOOTH_RADIUS));
        radius = MAX_SMOOTH_RADIUS;
    } else if (radius < 0) {
        logObjektData(node, L"RADIUS " + std::to_wstring(radius) + L" is below 0; nothing is smoothed");
    }
    if (count < 1 || count > MAX_SMOOTH_COUNT) {
        // A missing ANZAHL means one pass. Zero or a negative number is held to 0, so the loop
        // below does not run, and a large number is held to MAX_SMOOTH_COUNT to bound the loading
        // time.
        const int held = std::clamp(count, 0, MAX_SMOOTH_COUNT);
        logObjektData(node, L"ANZAHL " + std::to_wstring(count) + L" held to " + std::to_wstring(held));
        count = held;
    }
    // The expression is owned here and only lent to smooth, which gets the same pointer in each
    // pass.
    std::unique_ptr<Parameter> expression(createParameter(*expressionNode));
    if (radius <= 0)
        return;
    for (int step = 0; step < count; ++step)
        smooth(radius, factor, expression.get());
}

void HeightMapObjekt::readFlattening(const XMLNode& node)
{
    float radius = 0.0f;
    float falloff = 0.0f;
    float factor[2] = {1.0f, 1.0f};
    bool setOnTerrain = true;
    readObjektFloat(node, L"RADIUS", radius);
    readObjektFloat(node, L"FALLOFF", falloff);
    readNumbers(node, L"FAKTOR", factor, 2);
    readBool(node, L"SET_ON_TERRAIN", setOnTerrain);
    // Negative distances become 0 and fractions are dropped, so 3.7 counts as 3.
    radius = std::floor(std::max(radius, 0.0f));
    falloff = std::floor(std::max(falloff, 0.0f));
    const Spline* spline = nullptr;
    // Only a name that can't be resolved is logged. With no SPLINE attribute the pointer stays
    // null silently, and flattenAtSpline is called with null in both cases.
    if (const XMLAttribute* name = node.getAttribute(L"SPLINE")) {
        LanthornEngine* engine = LanthornEngine::getInstance();
        SplineManager* splines = engine ? engine->getSplineManager() : nullptr;
        spline = splines ? splines->getSpline(name->getValue()) : nullptr;
        if (!spline)
            logObjektData(node, L"SPLINE: no spline named \"" + name->getValue() + L"\"; nothing is flattened");
    }
    flattenAtSpline(radius, spline, factor, setOnTerrain, falloff);
}

void HeightMapObjekt::readTexParameter(const XMLNode& node)
{
    if (const XMLNode* blending = node.getChild(L"NEAR_FAR_BLENDING")) {
        readObjektFloat(*blending, L"START_BLEND", m_nearFarBlend[0]);
        readObjektFloat(*blending, L"END_BLEND", m_nearFarBlend[1]);
    }
    const float average = (getScale().x + getScale().z) / 2.0f;
    // The nodes are taken in file order, so when two of them name the same layer the later one
    // wins. A node without LAYER_ID sets layer 0.
    for (unsigned i = 0; i < node.getChildCount(L"SCALE"); ++i) {
        const XMLNode* scale = node.getChild(L"SCALE", int(i));
        int layer = 0;
        float nearScale = 1.0f;
        float farScale = 1.0f;
        readInt(*scale, L"LAYER_ID", layer);
        readObjektFloat(*scale, L"NEAR", nearScale);
        readObjektFloat(*scale, L"FAR", farScale);
        if (layer < 0 || layer >= int(LAYER_COUNT)) {
            logObjektData(*scale, L"LAYER_ID " + std::to_wstring(layer) + L" is not a layer 0 to 3; ignored");
            continue;
        }
        // The values in the file are multiples of the average terrain scale: NEAR 0.5 on a terrain
        // of 200 by 100 gives 75. A missing FAR counts as 1 and gives 150 here, not the tenth that
        // the constructor sets.
        setLayerTextureScale(unsigned(layer), nearScale * average, farScale * average);
        if (const XMLAttribute* material = scale->getAttribute(L"PHYSX_MATERIAL"))
            m_physicsMaterials[layer] = material->getValue();
    }
    // The member owns its list, so the one from the constructor is deleted before the new one
    // takes its place.
    delete m_layerParameters;
    // The layer list only reads the node (its constructor takes the named objects' form).
    m_layerParameters = new LayerParameter(const_cast<XMLNode&>(node));
}

void HeightMapObjekt::readTerrainTextures(const XMLNode& textures)
{
    const wchar_t* const layerKeys[LAYER_COUNT] = {L"TEX_TERRAIN0", L"TEX_TERRAIN1", L"TEX_TERRAIN2", L"TEX_TERRAIN3"};
    const wchar_t* const bumpKeys[LAYER_COUNT] = {L"TEX_BUMP0", L"TEX_BUMP1", L"TEX_BUMP2", L"TEX_BUMP3"};
    for (unsigned layer = 0; layer < LAYER_COUNT; ++layer) {
        if (const XMLAttribute* name = textures.getAttribute(layerKeys[layer]))
            m_layerTextures[layer] = findObjektTexture2D(textures, *name);
        if (const XMLAttribute* name = textures.getAttribute(bumpKeys[layer]))
            m_bumpTextures[layer] = findObjektTexture2D(textures, *name);
    }
    if (const XMLAttribute* name = textures.getAttribute(L"TEX_COLORMAP")) {
        m_colourMap = findObjektTexture2D(textures, *name);
        // Set as soon as the attribute exists, whatever the lookup gave. render goes by this flag,
        // and not by the pointer, when it chooses between the colour map and the white texture.
        m_colourMapNamed = true;
    }
}

// [SECTION] Queries

bool HeightMapObjekt::isInside(const D3DXVECTOR2& uv) const
{
    // A grid of fewer than 2 vertices per side has no cell, and m_size - 2 in gridCoordinate would
    // wrap around, so such a grid contains nothing. A NaN coordinate fails the comparisons and is
    // outside too.
    return m_size >= 2 && uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f;
}

// The u at which vertex i lies. Interior vertices sit at i / SIZE, while the first and last are
// moved away from the middle by the border factor. With 5 vertices and a factor of 1 they lie at
// 0, 0.2, 0.4, 0.6 and 0.8; with a factor of 2 the outer two move to -0.5 and 1.1. The same rule
// serves for v.
double HeightMapObjekt::vertexU(unsigned i) const
{
    const double n = double(m_size);
    const double k = double(m_borderFactor);
    if (i == 0)
        return 0.5 - 0.5 * k;
    if (i == m_size - 1)
        return 0.5 + ((n - 1.0) / n - 0.5) * k;
    return double(i) / n;
}

// The inverse of vertexU: a whole part that names the cell and a fraction inside it. With 5
// vertices and a border factor of 2, u = 0.9 lies in cell 3, between 0.6 and 1.1, and gives 3.6.
// The caller must have checked isInside first.
double HeightMapObjekt::gridCoordinate(float u) const
{
    // The cell whose two vertices enclose u: the first (widened by the border stretch), the
    // last, or an interior one where vertex i lies at i / SIZE.
    unsigned cell = 0;
    if (double(u) > vertexU(1))
        cell = double(u) >= vertexU(m_size - 2) ? m_size - 2
                                                   : std::min(unsigned(double(u) * double(m_size)), m_size - 2);
    const double from = vertexU(cell), to = vertexU(cell + 1);
    // A border factor can bring the two vertices together or swap them; the fraction is then 0 or
    // 1, and nothing is divided by zero.
    double fraction = to > from ? (double(u) - from) / (to - from) : (double(u) >= to ? 1.0 : 0.0);
    if (!std::isfinite(fraction))
        fraction = 0.0;
    // Beyond the first or last vertex (a border factor below 1 leaves that strip undrawn) the
    // outer vertex answers.
    return std::clamp(double(cell) + fraction, 0.0, double(m_size - 1));
}

// Expects coordinates that are not negative. On the far edge both indices of an axis are the last
// vertex and the fraction is 0, so interpolation reads inside the array without a special case.
HeightMapObjekt::Cell HeightMapObjekt::cellFor(double x, double z) const
{
    Cell cell;
    cell.i0 = std::min(unsigned(x), m_size - 1);
    cell.j0 = std::min(unsigned(z), m_size - 1);
    cell.i1 = std::min(cell.i0 + 1, m_size - 1);
    cell.j1 = std::min(cell.j0 + 1, m_size - 1);
    cell.fx = float(x - double(cell.i0));
    cell.fz = float(z - double(cell.j0));
    return cell;
}

HeightMapObjekt::Cell HeightMapObjekt::cellAt(const D3DXVECTOR2& uv) const
{
    return cellFor(gridCoordinate(uv.x), gridCoordinate(uv.y));
}

// Treats the vertices as evenly spread from 0 to 1 and ignores the border stretch. With 5
// vertices, u = 0.5 gives 2.0 here, where gridCoordinate gives 2.5; the two kinds of UV must not
// be mixed.
HeightMapObjekt::Cell HeightMapObjekt::evenCellAt(const D3DXVECTOR2& uv) const
{
    const float x = uv.x * float(m_size - 1);
    const float z = uv.y * float(m_size - 1);
    return cellFor(x, z);
}

// Interpolates along i on both sides of the cell, then along j between the results. With heights 0
// and 10 on the near side, 20 and 30 on the far side, fx = 0.5 and fz = 0.25, the sides give 5 and
// 25 and the answer is 10.
float HeightMapObjekt::heightIn(const Cell& c) const
{
    const float y00 = m_vertices[index(c.i0, c.j0)].position.y;
    const float y10 = m_vertices[index(c.i1, c.j0)].position.y;
    const float y01 = m_vertices[index(c.i0, c.j1)].position.y;
    const float y11 = m_vertices[index(c.i1, c.j1)].position.y;
    const float h0 = y00 + (y10 - y00) * c.fx;
    const float h1 = y01 + (y11 - y01) * c.fx;
    return h0 + (h1 - h0) * c.fz;
}

float HeightMapObjekt::heightAtEvenUV(const D3DXVECTOR2& uv) const
{
    return isInside(uv) ? heightIn(evenCellAt(uv)) : 0.0f;
}

// Maps the base position to (0.5, 0.5): with a base x of 100 and a scale of 200, x = 150 gives u =
// 0.75. The result is not clamped, so points off the terrain fall outside 0 to 1 and the callers
// test them with isInside.
void HeightMapObjekt::getUV(D3DXVECTOR2& uv, const D3DXVECTOR3& point) const
{
    D3DXVECTOR3 local;
    D3DXVec3TransformCoord(&local, &point, &m_inverseRotation);
    const D3DXVECTOR3& base = getBasePosition();
    const D3DXVECTOR3& scale = getScale();
    uv.x = (local.x - base.x) / scale.x + 0.5f;
    uv.y = (local.z - base.z) / scale.z + 0.5f;
}

// Returns 0 outside the grid, which a caller can't tell from a real height of 0; check the UV
// first where that matters.
float HeightMapObjekt::getHeightAtUV(const D3DXVECTOR2& uv) const
{
    return isInside(uv) ? heightIn(cellAt(uv)) : 0.0f;
}

float HeightMapObjekt::getHeight(const D3DXVECTOR3& point) const
{
    D3DXVECTOR2 uv;
    getUV(uv, point);
    return getHeightAtUV(uv);
}

float HeightMapObjekt::getHeightAtXZ(const D3DXVECTOR2& xz) const
{
    return getHeight(D3DXVECTOR3(xz.x, 0.0f, xz.y));
}

// Interpolates the whole vertex positions, so x and z follow the stretched border as well as y.
// Outside the grid the base position is returned.
D3DXVECTOR3& HeightMapObjekt::getPositionAtUV(D3DXVECTOR3& out, const D3DXVECTOR2& uv) const
{
    if (!isInside(uv)) {
        out = getBasePosition();
        return out;
    }
    const Cell c = cellAt(uv);
    const D3DXVECTOR3& p00 = m_vertices[index(c.i0, c.j0)].position;
    const D3DXVECTOR3& p10 = m_vertices[index(c.i1, c.j0)].position;
    const D3DXVECTOR3& p01 = m_vertices[index(c.i0, c.j1)].position;
    const D3DXVECTOR3& p11 = m_vertices[index(c.i1, c.j1)].position;
    const D3DXVECTOR3 a = p00 + (p10 - p00) * c.fx;
    const D3DXVECTOR3 b = p01 + (p11 - p01) * c.fx;
    out = a + (b - a) * c.fz;
    return out;
}

// Gives the blended vertex normals when `smooth` is set, else the direction of the triangle under
// the point. Outside the grid the answer is straight up.
void HeightMapObjekt::getNormalAtUV(D3DXVECTOR3& normal, const D3DXVECTOR2& uv, bool smooth) const
{
    if (!isInside(uv)) {
        normal = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        return;
    }
    Cell c = cellAt(uv);
    // On the far edges (u or v = 1) the corners would coincide and the triangle have no area:
    // the last cell answers there, at its far side.
    if (c.i0 == c.i1)
        c.i0 = m_size - 2, c.fx = 1.0f;
    if (c.j0 == c.j1)
        c.j0 = m_size - 2, c.fz = 1.0f;
    const TerrainVertex& v00 = m_vertices[index(c.i0, c.j0)];
    const TerrainVertex& v10 = m_vertices[index(c.i1, c.j0)];
    const TerrainVertex& v01 = m_vertices[index(c.i0, c.j1)];
    const TerrainVertex& v11 = m_vertices[index(c.i1, c.j1)];
    if (smooth) {
        // Blended like the height in heightIn. The blend of unit vectors pointing different ways
        // is shorter than 1, hence the normalising.
        const D3DXVECTOR3 a = v00.normal + (v10.normal - v00.normal) * c.fx;
        const D3DXVECTOR3 b = v01.normal + (v11.normal - v01.normal) * c.fx;
        const D3DXVECTOR3 blended = a + (b - a) * c.fz;
        D3DXVec3Normalize(&normal, &blended);
        return;
    }
    // The triangle under the point, its corners in the order the cell's diagonal gives; the
    // cross product is taken so that it points up on a flat grid (first edge x second edge
    // where the corners run one way round, second x first where they run the other).
    const D3DXVECTOR3 *first, *second, *third;
    bool secondCrossFirst = true;
    // The diagonals alternate like a chessboard: where i0 + j0 is even the cell is split from
    // corner 00 to 11, else from 10 to 01. In cell (0, 0) a point with fx = 0.7 and fz = 0.2 lies
    // in the triangle of 10, 11 and 00. A change to the pattern must be made in the drawn
    // triangles too.
    if ((c.i0 + c.j0) % 2 == 0) {
        if (c.fz <= c.fx) {
            first = &v10.position, second = &v11.position, third = &v00.position;
        } else {
            first = &v01.position, second = &v00.position, third = &v11.position;
        }
    } else if (c.fx + c.fz > 1.0f) {
        first = &v11.position, second = &v10.position, third = &v01.position;
        secondCrossFirst = false;
    } else {
        first = &v00.position, second = &v10.position, third = &v01.position;
    }
    D3DXVECTOR3 edge1 = *second - *first;
    D3DXVECTOR3 edge2 = *third - *first;
    D3DXVec3Normalize(&edge1, &edge1);
    D3DXVec3Normalize(&edge2, &edge2);
    if (secondCrossFirst)
        D3DXVec3Cross(&normal, &edge2, &edge1);
    else
        D3DXVec3Cross(&normal, &edge1, &edge2);
}

void HeightMapObjekt::getNormal(D3DXVECTOR3& normal, const D3DXVECTOR3& point, bool smooth) const
{
    D3DXVECTOR2 uv;
    getUV(uv, point);
    getNormalAtUV(normal, uv, smooth);
}

void HeightMapObjekt::getNormalAtXZ(D3DXVECTOR3& normal, const D3DXVECTOR2& xz, bool smooth) const
{
    getNormal(normal, D3DXVECTOR3(xz.x, 0.0f, xz.y), smooth);
}

// [SECTION] Edits

void HeightMapObjekt::writeHeight(std::size_t at, float height)
{
    // One height goes into three copies: the vertex that is uploaded, the fine position that
    // computeBounds reads, and the morph target that the quadtree is given while morphing.
    m_vertices[at].position.y = height;
    m_finePositions[at].y = height;
    m_morphTargets[at].y = height;
}

void HeightMapObjekt::setHeight(const D3DXVECTOR3& point)
{
    if (m_heightLocked)
        return;
    D3DXVECTOR2 uv;
    getUV(uv, point);
    setHeightAtUV(uv, point.y);
}

// Sets all four corners of the cell, so the surface is flat at `height` across it. Infinite and
// NaN heights are refused.
void HeightMapObjekt::setHeightAtUV(const D3DXVECTOR2& uv, double height)
{
    if (m_heightLocked || !isInside(uv) || !std::isfinite(height))
        return;
    const Cell c = cellAt(uv);
    const std::size_t corners[4] = {index(c.i0, c.j0), index(c.i1, c.j0), index(c.i0, c.j1), index(c.i1, c.j1)};
    for (std::size_t at : corners)
        writeHeight(at, float(height));
    // Sent only after all four corners are written, so a listener never sees a half-changed cell.
    // On a far edge corners coincide and the same vertex is reported more than once.
    for (std::size_t at : corners)
        vertexChanged.emit(*this, m_vertices[at].position);
    m_dirty.applyMask(DIRTY_EDIT | DIRTY_HEIGHT, true);
}

// Changes one vertex only, the corner of the cell with the lower indices, even when another corner
// is nearer to the point.
void HeightMapObjekt::addHeightAtUV(const D3DXVECTOR2& uv, double delta)
{
    if (m_heightLocked || !isInside(uv) || !std::isfinite(delta))
        return;
    const std::size_t at = index(cellAt(uv).i0, cellAt(uv).j0);
    writeHeight(at, m_vertices[at].position.y + float(delta));
    vertexChanged.emit(*this, m_vertices[at].position);
    m_dirty.applyMask(DIRTY_EDIT | DIRTY_HEIGHT, true);
}

void HeightMapObjekt::levelAround(const D3DXVECTOR3& centre, double radius, float strength)
{
    // Written as !(radius > 0.0) so that a NaN radius is refused as well as zero and negative
    // ones.
    if (m_heightLocked || !(radius > 0.0) || !std::isfinite(radius) || !std::isfinite(strength))
        return;
    D3DXVECTOR2 uv;
    getUV(uv, centre);
    if (!isInside(uv))
        return;
    const Cell c = cellAt(uv);
    // The square of cells that covers the circle, in grid steps along each axis (an interior
    // cell is 1 / SIZE of the scale wide, the border cells wider).
    const double cells = double(m_size - 1);
    // For a radius of 10 on a scale of 100 with 65 vertices this is 6.5 steps, rounded up to 7,
    // plus 2 of margin. The square may be too large, as the distance test in the loop sorts out
    // the rest.
    const double reachI = std::ceil(radius / std::fabs(double(getScale().x)) * double(m_size)) + 2.0;
    const double reachJ = std::ceil(radius / std::fabs(double(getScale().z)) * double(m_size)) + 2.0;
    // The limits are clamped as doubles before the conversion, because a huge radius or a negative
    // index would not fit in an unsigned.
    const unsigned iFirst = unsigned(std::max(0.0, double(c.i0) - reachI));
    const unsigned jFirst = unsigned(std::max(0.0, double(c.j0) - reachJ));
    const unsigned iLast = unsigned(std::min(cells, double(c.i0) + reachI));
    const unsigned jLast = unsigned(std::min(cells, double(c.j0) + reachJ));
    for (unsigned j = jFirst; j <= jLast; ++j) {
        for (unsigned i = iFirst; i <= iLast; ++i) {
            D3DXVECTOR3& p = m_vertices[index(i, j)].position;
            const double dx = double(p.x) - centre.x;
            const double dz = double(p.z) - centre.z;
            const double d = std::sqrt(dx * dx + dz * dz);
            // The distance is taken in x and z only, so steep ground doesn't shrink the circle. A
            // vertex exactly on the rim is left alone.
            if (d >= radius)
                continue;
            const double dy = double(centre.y) - p.y;
            const double s = dy * strength;
            p.y = float(p.y + s + (dy - s) * d / radius);
            m_dirty.applyMask(DIRTY_EDIT | DIRTY_HEIGHT, true);
        }
    }
}

void HeightMapObjekt::beginEdit()
{
    // Raises the blend lock count that closeBlendLock deals with when endEdit is called; call
    // endEdit after the last change, as the new heights reach the normals and the bounds there.
    ++m_blendLockCount;
    m_dirty.applyMask(DIRTY_EDIT, true);
}

// [SECTION] Rebuild

void HeightMapObjekt::endEdit()
{
    // The heavy work runs only if bit 2 is set. The dirty bits are cleared and terrainChanged is
    // sent in any case, so listeners also hear of calls that rebuilt nothing.
    closeBlendLock();
    if (m_dirty.isSet(2)) {
        // The normals come first because the upload copies whole vertices, normals included. This
        // call also clears bit 2, and with no other bit set uploadVertices would return without
        // copying.
        computeNormals();
        m_dirty.applyMask(DIRTY_REBUILD, true); // uploadVertices runs on any bit
        uploadVertices();
        computeBounds();
        dropQuadTree();
        ++m_rebuildCount;
    }
    m_dirty.clear();
    terrainChanged.emit(*this);
}

namespace {

// The vector scaled to length 1; the zero vector stays zero (as D3DXVec3Normalize keeps it).
inline D3DXVECTOR3 unit(const D3DXVECTOR3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? D3DXVECTOR3(v.x / length, v.y / length, v.z / length) : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

inline D3DXVECTOR3 cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

} // namespace

// Recomputes each vertex normal from its neighbours, but only while bit 2 is set, and clears the
// bit at the end. Whoever moves vertices must set it, or the old normals remain.
void HeightMapObjekt::computeNormals()
{
    if (!m_dirty.isSet(2))
        return;
    const unsigned n = m_size;
    auto edge = [this](unsigned i, unsigned j, const D3DXVECTOR3& from) {
        return unit(m_vertices[index(i, j)].position - from);
    };
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = 0; i < n; ++i) {
            const D3DXVECTOR3 p = m_vertices[index(i, j)].position;
            D3DXVECTOR3 sum(0.0f, 0.0f, 0.0f);
            // Each of the four quadrants around the vertex adds the cross product of its two
            // edges, ordered so that it points up on flat ground. A corner of the grid has one
            // quadrant, an edge two, an interior vertex four: there a flat grid sums to (0, 4, 0),
            // which unit makes (0, 1, 0).
            if (i > 0 && j > 0)
                sum += cross(edge(i, j - 1, p), edge(i - 1, j, p));
            if (i > 0 && j < n - 1)
                sum += cross(edge(i - 1, j, p), edge(i, j + 1, p));
            if (i < n - 1 && j > 0)
                sum += cross(edge(i + 1, j, p), edge(i, j - 1, p));
            if (i < n - 1 && j < n - 1)
                sum += cross(edge(i, j + 1, p), edge(i + 1, j, p));
            m_vertices[index(i, j)].setNormal(unit(sum));
        }
    }
    m_dirty.setBit(2, false);
}

// Works from m_finePositions and not from the vertices that are drawn. With no positions the old
// bounds stay.
void HeightMapObjekt::computeBounds()
{
    if (m_finePositions.empty())
        return;
    AABB box(m_finePositions.front(), m_finePositions.front());
    D3DXVECTOR3 sum(0.0f, 0.0f, 0.0f);
    // Summed as doubles, since a float would lose the small parts over a large grid. The sphere is
    // centred on the average position and reaches the farthest vertex, so it holds them all but
    // need not be the smallest.
    double sx = 0.0, sy = 0.0, sz = 0.0;
    for (const D3DXVECTOR3& p : m_finePositions) {
        box.addPoint(p);
        sx += p.x, sy += p.y, sz += p.z;
    }
    const double count = double(m_finePositions.size());
    const D3DXVECTOR3 centre(float(sx / count), float(sy / count), float(sz / count));
    float radiusSquared = 0.0f;
    for (const D3DXVECTOR3& p : m_finePositions) {
        const D3DXVECTOR3 d = p - centre;
        radiusSquared = std::max(radiusSquared, D3DXVec3Dot(&d, &d));
    }
    setBoundingBox(box);
    setBoundingSphere(BoundingSphere(centre, std::sqrt(radiusSquared)));
    setBoundingSphereCurrent();
}

void HeightMapObjekt::dropQuadTree()
{
    // Only marks the tree as stale; ensureQuadTree builds a new one when next asked, so several
    // edits in a row cost one rebuild.
    delete m_quadTree;
    m_quadTree = nullptr;
    m_quadTreeStale = true;
}

// Returns whether there is a tree, building it if it is stale. The flag is cleared before the size
// check, so a grid too small for a tree is not tried again until dropQuadTree is called.
bool HeightMapObjekt::ensureQuadTree()
{
    if (!m_quadTreeStale)
        return m_quadTree != nullptr;
    m_quadTreeStale = false;
    if (m_size < 3 || m_vertices.empty())
        return false;
    // The root sits on the middle vertex and reaches half the grid each way: with 65 vertices per
    // side both numbers are 32. Below 3 vertices there is no middle vertex.
    const int half = int((m_size - 1) / 2);
    D3DXVECTOR3* fine = m_morphing ? m_finePositions.data() : nullptr;
    D3DXVECTOR3* morph = m_morphing ? m_morphTargets.data() : nullptr;
    // The tree is handed raw pointers into the vectors. Drop it before any of them is resized or
    // freed, as releaseTerrain does.
    m_quadTree = new TerrainQuadNode(half, half, int(m_size), half, m_subdivisionFlags.data(), m_vertices.data(), fine,
                                     morph, false);
    return true;
}

// [SECTION] Drawing

void HeightMapObjekt::calcCameraParams(Camera* camera, const D3DXVECTOR3* positionOverride)
{
    BaseObjekt::calcCameraParams(camera, positionOverride);
    if (!camera || !ensureQuadTree())
        return;
    D3DXVECTOR3 eye;
    // The override replaces only the eye position; the camera itself is still passed to refine.
    if (positionOverride)
        eye = *positionOverride;
    else
        camera->getWorldPosition(eye);
    m_quadTree->refine(*camera, eye, m_lodC, m_lodSmallC, true);
}

const AABB& HeightMapObjekt::getBoundingBoxForCamera(Camera* camera)
{
    // Without a camera or a tree the box of the whole terrain is the answer.
    if (!camera || !ensureQuadTree())
        return getBoundingBox();
    const D3DXVECTOR3& centre = getBoundingSphere().center;
    // Starts as a box of no size at the centre of the sphere, which collectVisibleBox then works
    // on. The returned reference is to this member, so the next call, for whatever camera,
    // overwrites it.
    m_cameraBox = AABB(centre, centre);
    D3DXVECTOR3 eye;
    camera->getWorldPosition(eye);
    m_quadTree->collectVisibleBox(*camera, eye, m_lodC, m_lodSmallC, m_cameraBox);
    return m_cameraBox;
}

void HeightMapObjekt::render(Camera* camera)
{
    Effect* effect = getEffect();
    if (!effect || !camera || m_vertices.empty())
        return;
    D3DInterface* d3d = D3DInterface::getInstance();
    D3DDevice* device = d3d ? d3d->getDevice() : nullptr;
    if (!device || !createBuffers())
        return;
    // The result is not needed: a missing tree leads to the two fixed triangles below. Refining is
    // done in calcCameraParams, not here.
    ensureQuadTree();
    // Must be matched by the D3DPERF_EndEvent at the end, so no return may be added in between.
    D3DPERF_BeginEvent(kDrawEventColour, L"HeightMapObjekt::render");

    void* bytes = nullptr;
    // The discard flag gives up the old contents, so the full list of triangles is written at each
    // draw.
    if (SUCCEEDED(m_indexBuffer->Lock(0, 0, &bytes, D3DLOCK_DISCARD))) {
        uint32_t count = 0;
        uint32_t* indices = static_cast<uint32_t*>(bytes);
        if (m_quadTree) {
            m_quadTree->emitTriangles(indices, count);
        } else {
            // A grid of one cell (no quadtree): its two triangles.
            const uint32_t cell[6] = {0, 2, 1, 1, 2, 3};
            std::memcpy(indices, cell, sizeof(cell));
            count = 6;
        }
        m_indexCount = count;
        m_indexBuffer->Unlock();
    }
    // While morphing, the vertices are copied at each draw and not only after an edit, because the
    // tree was given the arrays to work on.
    if (m_morphing && SUCCEEDED(m_vertexBuffer->Lock(0, 0, &bytes, 0))) {
        std::memcpy(bytes, m_vertices.data(), m_vertices.size() * sizeof(TerrainVertex));
        m_vertexBuffer->Unlock();
    }
    uploadBlendTexture();

    D3DXMATRIX identity, viewProjection, inverse;
    D3DXMatrixIdentity(&identity);
    const D3DXMATRIX& view = camera->getViewMatrix();
    // The vertices are already placed in the world, so the world matrix is the identity and the
    // view matrix alone serves as world-view.
    effect->setMatrix(effect->getParameter(L"g_World"), identity);
    effect->setMatrix(effect->getParameter(L"g_WorldView"), view);
    D3DXMatrixInverse(&inverse, nullptr, &view);
    effect->setMatrix(effect->getParameter(L"g_WorldViewInv"), inverse);
    effect->setMatrixTranspose(effect->getParameter(L"g_WorldTransposeInv"), identity);
    D3DXMatrixMultiply(&viewProjection, &view, &camera->getProjectionMatrix());
    effect->setMatrix(effect->getParameter(L"g_WorldViewProjection"), viewProjection);
    setFloatNamed(*effect, L"g_Shadow", m_shadowFactor);
    setFloatNamed(*effect, L"g_Bump", m_bump);
    setRawNamed(*effect, L"g_texscale03", m_nearScales, sizeof(m_nearScales));
    setRawNamed(*effect, L"g_texscale03_far", m_farScales, sizeof(m_farScales));
    setRawNamed(*effect, L"g_MaskColor", static_cast<const float*>(getMaskColor()), 16);
    const float* fade = getFadeDistances();
    // With the far distance off, the last two values are the largest float, beyond any distance in
    // a scene.
    const D3DXVECTOR4 farDist = isFarDistEnabled() ? D3DXVECTOR4(fade[0], fade[1], fade[2], fade[3])
                                                   : D3DXVECTOR4(0.0f, 0.0f, FLT_MAX, FLT_MAX);
    effect->setVector(effect->getParameter(L"g_fardist"), farDist);
    setRawNamed(*effect, L"g_nearfarblend", m_nearFarBlend, sizeof(m_nearFarBlend));
    const wchar_t* const layerNames[LAYER_COUNT] = {L"g_Textur0", L"g_Textur1", L"g_Textur2", L"g_Textur3"};
    const wchar_t* const bumpNames[LAYER_COUNT] = {L"g_BumpTextur0", L"g_BumpTextur1", L"g_BumpTextur2",
                                                   L"g_BumpTextur3"};
    for (unsigned layer = 0; layer < LAYER_COUNT; ++layer) {
        setTextureNamed(*effect, layerNames[layer], m_layerTextures[layer]);
        if (m_bump != 0.0f)
            setTextureNamed(*effect, bumpNames[layer], m_bumpTextures[layer]);
    }
    // The white texture stands in when no colour map was named; createBuffers has made it before
    // this point.
    setTextureNamed(*effect, L"g_TexturLM", m_colourMapNamed ? m_colourMap : m_whiteTexture);
    closeBlendLock();
    setTextureNamed(*effect, L"g_TexturBlend03", m_blendTexture);

    // Parameters set while a pass is active reach the device only through this call, so it comes
    // after the last of them and before the draw.
    effect->commitChanges();
    // SetFVF replaces the vertex declaration on the device. The remembered one is cleared so that
    // a later draw doesn't take its own for still being set.
    RenderPass::currentVertexDeclaration() = nullptr;
    device->SetFVF(kTerrainFVF);
    device->SetStreamSource(0, m_vertexBuffer.get(), 0, sizeof(TerrainVertex));
    device->SetIndices(m_indexBuffer.get());
    // The count is in indices, three to a triangle. When the tree emitted nothing the draw is
    // skipped.
    if (m_indexCount >= 3)
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, UINT(m_vertexCount), 0, m_indexCount / 3);
    D3DPERF_EndEvent();
}

// [SECTION] Device storage

bool HeightMapObjekt::createBuffers()
{
    // Does nothing if both buffers exist, so render can call it each time.
    if (m_vertexBuffer && m_indexBuffer)
        return true;
    D3DInterface* d3d = D3DInterface::getInstance();
    D3DDevice* device = d3d ? d3d->getDevice() : nullptr;
    const std::uint64_t vertexBytes = m_vertexCount * sizeof(TerrainVertex);
    // m_indexCapacity counts triangles: 8192 of them need 8192 * 3 * 4 = 98304 bytes. Sizes that
    // don't fit in the 32 bits Direct3D takes are refused below.
    const std::uint64_t indexBytes = m_indexCapacity * 3 * sizeof(uint32_t);
    if (!device || m_vertexCount == 0 || m_indexCapacity == 0 || vertexBytes > 0xFFFFFFFFu || indexBytes > 0xFFFFFFFFu)
        return false;
    m_vertexBuffer.reset();
    m_indexBuffer.reset();
    // Dynamic usage is what allows the discard locks in render and uploadVertices. Such buffers
    // can't be in the managed pool, which is why they are released before a device reset.
    if (FAILED(device->CreateVertexBuffer(UINT(vertexBytes), D3DUSAGE_DYNAMIC | kWriteOnly, kTerrainFVF,
                                          m_vertexBuffer)) ||
        FAILED(device->CreateIndexBuffer(UINT(indexBytes), D3DUSAGE_DYNAMIC | kWriteOnly, D3DFMT_INDEX32,
                                         m_indexBuffer))) {
        releaseBuffers();
        return false;
    }
    m_storageMade = true;
    m_vertexBufferStale = true;
    // uploadVertices copies nothing when no bit is set, so one is set just for this call.
    m_dirty.applyMask(DIRTY_RESET, true);
    const bool filled = uploadVertices();
    m_dirty.setBit(3, false);
    // Buffers that couldn't be filled are released, so the next draw starts over instead of using
    // undefined vertices.
    if (!filled)
        releaseBuffers();
    if (!m_whiteTexture) {
        m_whiteTexture = new Texture2D();
        m_whiteTexture->setName(getName() + L"_WHITE");
        D3DLOCKED_RECT locked;
        const RECT all = {0, 0, 1, 1};
        // A single opaque white texel. In the managed pool it survives a device reset, so it is
        // made only once.
        if (m_whiteTexture->createEmpty(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED) &&
            m_whiteTexture->lockRect(0, locked, &all, 0)) {
            *static_cast<DWORD*>(locked.pBits) = 0xFFFFFFFFu;
            m_whiteTexture->unlockRect(0);
        }
    }
    return filled;
}

void HeightMapObjekt::releaseBuffers()
{
    m_vertexBuffer.reset();
    m_indexBuffer.reset();
}

bool HeightMapObjekt::uploadVertices()
{
    // Returns true when nothing needs copying or there is no buffer to copy to, and false only
    // when a lock or unlock fails.
    if (m_dirty.bits == 0)
        return true;
    if (!m_vertexBuffer) {
        m_vertexBufferStale = true; // filled when the buffer is made
        return true;
    }
    void* bytes = nullptr;
    if (FAILED(m_vertexBuffer->Lock(0, 0, &bytes, D3DLOCK_DISCARD)))
        return false;
    // The lock discarded the old contents, so the whole array is copied and not just the changed
    // vertices. The array must not hold more than the m_vertexCount vertices the buffer was made
    // for.
    std::memcpy(bytes, m_vertices.data(), m_vertices.size() * sizeof(TerrainVertex));
    if (FAILED(m_vertexBuffer->Unlock()))
        return false;
    m_vertexBufferStale = false;
    return true;
}

void HeightMapObjekt::uploadBlendTexture()
{
    if (m_blendSize == 0 || m_blendTexels.empty())
        return;
    // A change of size needs a new texture. It starts without contents, hence the stale flag,
    // which makes the copy below run.
    if (!m_blendTexture || m_blendTexture->getWidth() != m_blendSize) {
        if (m_blendTexture)
            m_blendTexture->release();
        m_blendTexture = new Texture2D();
        m_blendTexture->setName(getName() + L"_BLEND");
        if (!m_blendTexture->createEmpty(m_blendSize, m_blendSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED)) {
            m_blendTexture->release();
            // Set to null so that the next draw tries again.
            m_blendTexture = nullptr;
            return;
        }
        m_blendStale = true;
    }
    if (!m_blendStale)
        return;
    D3DLOCKED_RECT locked;
    const RECT all = {0, 0, LONG(m_blendSize), LONG(m_blendSize)};
    // On failure the stale flag stays set and the copy is tried again at the next draw.
    if (!m_blendTexture->lockRect(0, locked, &all, 0))
        return;
    // Copied row by row because the texture's rows may be longer than the data: 256 texels take
    // 1024 bytes, but Pitch may be more.
    for (unsigned y = 0; y < m_blendSize; ++y)
        std::memcpy(static_cast<BYTE*>(locked.pBits) + std::size_t(y) * locked.Pitch,
                    m_blendTexels.data() + std::size_t(y) * m_blendSize, m_blendSize * sizeof(std::uint32_t));
    m_blendTexture->unlockRect(0);
    m_blendStale = false;
}

void HeightMapObjekt::onBeforeReset()
{
    // Direct3D 9 refuses a reset while buffers outside the managed pool exist. m_storageMade stays
    // true, which tells onAfterReset to make them again.
    releaseBuffers();
}

void HeightMapObjekt::onAfterReset()
{
    // Storage that was never made stays lazy: the first draw makes it.
    if (!m_storageMade || m_vertexCount == 0 || m_indexCapacity == 0 || !createBuffers())
        return;
    m_dirty.applyMask(DIRTY_RESET | DIRTY_REBUILD, true);
    endEdit();
}

// Brings the object back to having no grid; the vertex and index buffers, the tree and the four
// arrays all go. The textures and the layer list stay, and the destructor frees them.
void HeightMapObjekt::releaseTerrain()
{
    releaseBuffers();
    // Before the arrays are emptied, because the tree was built on pointers into them.
    dropQuadTree();
    m_vertices.clear();
    m_vertices.shrink_to_fit();
    m_finePositions.clear();
    m_finePositions.shrink_to_fit();
    m_morphTargets.clear();
    m_morphTargets.shrink_to_fit();
    m_subdivisionFlags.clear();
    m_subdivisionFlags.shrink_to_fit();
    m_vertexCount = 0;
    m_indexCapacity = 0;
    m_indexCount = 0;
    // With a size of 0 isInside is false for every UV, so queries return their fallback values and
    // edits by UV do nothing.
    m_size = 0;
}

} // namespace Lanthorn
