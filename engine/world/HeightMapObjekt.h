#pragma once
// The world object that draws a terrain from a square grid of vertices kept in memory: the
// object file's "HEIGHTMAP" (and "CLIPMAP" while the file asks for clip maps to be built as
// height maps).
//
// The grid is built once when the object is read (HeightMapGeneration.cpp): from a height
// image, value noise and a parameter expression, or from the saved terrain file
// "<NAME>.data"; then smoothed, levelled along a spline and painted with four texture layers
// whose weights sit in the red, green, blue and alpha of a blend texture. Vertex positions
// are world positions (position, scale and rotation are applied when the grid is made), so
// the grid is drawn with an identity world matrix and moving the object afterwards does not
// move it. A level-of-detail quadtree (TerrainQuadNode), built when first needed, picks the
// triangles drawn each frame.
// Other objects query and edit the grid through the `HeightMap` interface.
//
// Edits work on the arrays in memory at once (every query shows them); what is drawn follows
// at the next rebuild: an `endEdit` after an operation that sets dirty bit 2 (generation,
// weight edits, a device reset, loading) recomputes the normals, fills the vertex buffer and
// builds a new quadtree. Weights are kept in memory too and reach the blend texture when the
// object is next drawn. Device storage (vertex and index buffer, blend and white texture) is
// made at the first draw, so an object that is never drawn costs no GPU memory.
//
// Bad data (sizes beyond the caps, values that are no finite number, broken saved files) is
// logged naming the object file and line and replaced by safe values.
//
// [SECTION] HeightMapObjekt: construction
// [SECTION] HeightMapObjekt: the HeightMap interface
// [SECTION] HeightMapObjekt: generation and shaping (HeightMapGeneration.cpp)
// [SECTION] HeightMapObjekt: layer weights (HeightMapGeneration.cpp)
// [SECTION] HeightMapObjekt: drawing and device storage
// [SECTION] HeightMapObjekt: what it holds

#include "engine/core/FlagSet.h"
#include "engine/core/Signals.h"
#include "engine/graphics/ImageFile.h"
#include "engine/world/BaseObjekt.h"
#include "engine/world/HeightMap.h"
#include "engine/world/TerrainVertex.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {

class D3DIndexBuffer;
class D3DVertexBuffer;
class LayerParameter;
class Parameter;
class Spline;
class TerrainQuadNode;
class Texture2D;

class HeightMapObjekt : public BaseObjekt, public HeightMap {
public:
    // The largest grid side; a larger "SIZE" is logged and held to it.
    static constexpr unsigned MAX_GRID_SIZE = 4097;
    // The largest smoothing radius (the kernel has 2 x RADIUS + 1 weights up to 2^RADIUS) and
    // the most smoothing steps of one block.
    static constexpr int MAX_SMOOTH_RADIUS = 8;
    static constexpr int MAX_SMOOTH_COUNT = 64;
    // The largest height image decoded from a saved terrain file, in pixels.
    static constexpr std::uint64_t MAX_HEIGHT_IMAGE_PIXELS = std::uint64_t(4096) * 4096;
    // Layers painted into the blend texture.
    static constexpr unsigned LAYER_COUNT = 4;

    // Dirty bits: 0 any edit, 1 a height edit, 2 rebuild at the next `endEdit`, 3 device reset.
    static constexpr unsigned DIRTY_EDIT = 1u;
    static constexpr unsigned DIRTY_HEIGHT = 2u;
    static constexpr unsigned DIRTY_REBUILD = 4u;
    static constexpr unsigned DIRTY_RESET = 8u;

    // Emitted with a vertex's position by `setHeightAtUV` (once per cell corner) and
    // `addHeightAtUV`.
    signal2<HeightMapObjekt&, const D3DXVECTOR3&> vertexChanged;
    // Emitted at the end of every `endEdit`.
    signal1<HeightMapObjekt&> terrainChanged;

    // [SECTION] HeightMapObjekt: construction

    // Reads the base data, then "HEIGHTMAP_DATA" (the grid is generated, smoothed, flattened
    // and its layer settings read) and the object's "TEXTURES".
    HeightMapObjekt(const XMLNode& element, ObjektManager* owner);
    HeightMapObjekt(const HeightMapObjekt&) = delete;
    HeightMapObjekt& operator=(const HeightMapObjekt&) = delete;
    // Frees the grid, the device storage and the layer parameters.
    ~HeightMapObjekt() override;

    // A height map is never copied: null.
    BaseObjekt* clone() const override { return nullptr; }
    // Phase 0: normals, the layers painted from the layer parameters, weights normalised,
    // then `endEdit`.
    void postLoad(int phase) override;
    // Box and sphere are computed by `endEdit`: nothing here.
    void calcBoundingBox() override {}
    void calcBoundingSphere() override {}

    // The grid side the next generation may use at most (MAX_GRID_SIZE by default; lower for
    // fuzzing, so that runs stay fast). Held to 2 .. MAX_GRID_SIZE.
    static void setGridSizeLimit(unsigned size);
    static unsigned getGridSizeLimit();

    // [SECTION] HeightMapObjekt: the HeightMap interface

    void setHeight(const D3DXVECTOR3& point) override;
    void setHeightAtUV(const D3DXVECTOR2& uv, double height) override;
    void levelAround(const D3DXVECTOR3& centre, double radius, float strength) override;
    // Nothing: the grid has no height expression.
    void addDistanceTerm(const D3DXVECTOR2& centre, const D3DXVECTOR2& value, double radius) override {}
    void addHeightAtUV(const D3DXVECTOR2& uv, double delta) override;
    float getHeightAtUV(const D3DXVECTOR2& uv) const override;
    float getHeight(const D3DXVECTOR3& point) const override;
    float getHeightAtXZ(const D3DXVECTOR2& xz) const override;
    D3DXVECTOR3& getPositionAtUV(D3DXVECTOR3& out, const D3DXVECTOR2& uv) const override;
    void getUV(D3DXVECTOR2& uv, const D3DXVECTOR3& point) const override;
    void getNormalAtUV(D3DXVECTOR3& normal, const D3DXVECTOR2& uv, bool smooth) const override;
    void getNormal(D3DXVECTOR3& normal, const D3DXVECTOR3& point, bool smooth) const override;
    void getNormalAtXZ(D3DXVECTOR3& normal, const D3DXVECTOR2& xz, bool smooth) const override;
    // Opens an edit: the blend lock count goes up; sets dirty bit 0.
    void beginEdit() override;
    // Closes every open edit; with dirty bit 2 set rebuilds normals, vertex buffer, bounds and
    // quadtree. Clears the dirty bits and emits `terrainChanged`.
    void endEdit() override;

    // [SECTION] HeightMapObjekt: generation and shaping (HeightMapGeneration.cpp)

    // Builds the grid from a "HEIGHTMAP_DATA" node and the saved terrain file.
    void generate(const XMLNode& node);
    // One smoothing step (two passes, along z then x) with the kernel 2^(R - |k|); `factor`
    // blends towards the smoothed heights, times the expression's value when one is given.
    // Nothing while heights are locked or for a radius of 0 or less; the radius is held to
    // MAX_SMOOTH_RADIUS.
    void smooth(int radius, double factor, const Parameter* expression);
    // Levels the grid along the spline (control points in terrain coordinates, x for u and z
    // for v, scaled by `factor`): heights within `radius` take the spline's height, those in
    // the falloff ring beyond blend towards it. Nothing while heights are locked or without a
    // spline.
    void flattenAtSpline(double radius, const Spline* spline, const float factor[2], bool setOnTerrain,
                         double falloff);
    // Recomputes the vertex normals from the neighbouring faces (only with dirty bit 2 set;
    // clears it).
    void computeNormals();

    // [SECTION] HeightMapObjekt: layer weights (HeightMapGeneration.cpp)

    // Paints the layers that have an expression (the object's own layer parameters for null),
    // after setting every weight to 0 when `clear`.
    void applyLayerParameters(const LayerParameter* layers, bool clear);
    // Scales the texel's four weights by 1 - weight, then sets the layer's to `weight` (held
    // to 0 .. 1). Nothing outside the blend texture, for a layer from 4 on, or while layers
    // are locked.
    void setLayerWeight(unsigned x, unsigned y, unsigned layer, float weight);
    // Divides every texel's weights by their sum; texels whose weights sum to 0 stay as they are.
    void normalizeLayerWeights();
    // The near and far texture scale of layer 0 to 3; other layers are ignored.
    void setLayerTextureScale(unsigned layer, float nearScale, float farScale);
    // The weights of a texel (layers 0 to 3, each 0 .. 1); zeros outside the blend texture.
    D3DXVECTOR4 getLayerWeights(unsigned x, unsigned y) const;

    // [SECTION] HeightMapObjekt: drawing and device storage

    // The level of detail for the camera: the base's step, then the quadtree's refinement
    // from the eye (the camera's position when null).
    void calcCameraParams(Camera* camera, const D3DXVECTOR3* positionOverride) override;
    // The visible parts of the quadtree's boxes for the camera.
    const AABB& getBoundingBoxForCamera(Camera* camera) override;
    // Draws the triangles the quadtree picks with the current effect; makes the device storage
    // at the first draw. Nothing without an effect, a camera or a grid.
    void render(Camera* camera) override;
    // Device reset: drop the buffers; after it, make them again and rebuild at once.
    void onBeforeReset();
    void onAfterReset();

    // [SECTION] HeightMapObjekt: what it holds

    unsigned getGridSize() const { return m_size; }
    std::uint64_t getVertexCount() const { return m_vertexCount; }
    std::uint64_t getIndexCapacity() const { return m_indexCapacity; }
    // Vertex (i, j) of the grid (index i + SIZE * j); no bounds check.
    const TerrainVertex& getVertex(unsigned i, unsigned j) const { return m_vertices[i + std::size_t(m_size) * j]; }
    const std::vector<TerrainVertex>& getVertices() const { return m_vertices; }
    const std::vector<D3DXVECTOR3>& getFinePositions() const { return m_finePositions; }
    unsigned getBlendSize() const { return m_blendSize; }
    unsigned getBlendLockCount() const { return m_blendLockCount; }
    unsigned getDirtyFlags() const { return m_dirty.bits; }
    unsigned getPhysicsStep() const { return m_physicsStep; }
    bool isHeightLocked() const { return m_heightLocked; }
    bool isLayersLocked() const { return m_layersLocked; }
    // Whether the last generation read the saved terrain file "<NAME>.data".
    bool hasSavedTerrain() const { return m_savedFileRead; }
    bool isMorphing() const { return m_morphing; }
    double getLodC() const { return m_lodC; }
    double getLodSmallC() const { return m_lodSmallC; }
    float getBorderFactor() const { return m_borderFactor; }
    float getShadowFactor() const { return m_shadowFactor; }
    float getBumpStrength() const { return m_bump; }
    const float* getNearTextureScales() const { return m_nearScales; }
    const float* getFarTextureScales() const { return m_farScales; }
    const float* getNearFarBlend() const { return m_nearFarBlend; }
    const std::wstring& getPhysicsMaterial(unsigned layer) const { return m_physicsMaterials[layer % LAYER_COUNT]; }
    Texture2D* getLayerTexture(unsigned layer) const { return m_layerTextures[layer % LAYER_COUNT]; }
    Texture2D* getBumpTexture(unsigned layer) const { return m_bumpTextures[layer % LAYER_COUNT]; }
    // The colour map: null until the first draw makes the white texture when none was named.
    Texture2D* getColourMap() const { return m_colourMap; }
    const LayerParameter* getLayerParameters() const { return m_layerParameters; }
    // The quadtree as it is: null until first needed after a rebuild.
    TerrainQuadNode* getQuadTree() const { return m_quadTree; }
    // How many rebuilds (normals, vertex buffer, bounds, quadtree) `endEdit` has made.
    unsigned getRebuildCount() const { return m_rebuildCount; }
    const D3DXMATRIX& getInverseRotation() const { return m_inverseRotation; }
    // The device storage, null until the first draw (and between a reset's two halves).
    D3DVertexBuffer* getVertexBuffer() const { return m_vertexBuffer.get(); }
    D3DIndexBuffer* getIndexBuffer() const { return m_indexBuffer.get(); }
    Texture2D* getBlendTexture() const { return m_blendTexture; }
    // Indices the last draw emitted.
    std::uint32_t getIndexCount() const { return m_indexCount; }

private:
    // Construction steps. A converted clip map's base reads a copy of its element that names
    // the conversion's effect (its read marks are copied back), any other the element itself.
    HeightMapObjekt(const XMLNode& element, ObjektManager* owner, XMLNode&& converted);
    static bool isConvertedClipmap();
    static const XMLNode& baseElement(const XMLNode& element, XMLNode& converted);
    void readHeightMapData(const XMLNode& data);
    void readForceField(const XMLNode& node);
    void readSmoothing(const XMLNode& node);
    void readFlattening(const XMLNode& node);
    void readTexParameter(const XMLNode& node);
    void readTerrainTextures(const XMLNode& textures);

    // Generation steps (HeightMapGeneration.cpp).
    void readSavedTerrainFile();
    bool loadSavedBlendImage(const std::wstring& fileName, const XMLNode& root);
    void createBlendWeights();
    // The grid cell of (u, v): corners and fractions.
    struct Cell {
        unsigned i0, j0, i1, j1;
        float fx, fz;
    };
    // Whether (u, v) lies in [0, 1] x [0, 1] on a grid that exists.
    bool isInside(const D3DXVECTOR2& uv) const;
    // The terrain coordinate along one axis where generation put vertex i: i / SIZE inside,
    // the first and last vertex moved outwards by the border factor.
    double vertexU(unsigned i) const;
    // The grid coordinate (vertex i at i) of terrain coordinate u on the ground as it is drawn:
    // the inverse of `vertexU`, linear within each cell, held to 0 .. SIZE - 1.
    double gridCoordinate(float u) const;
    // The cell at grid coordinates (x, z), both 0 .. SIZE - 1.
    Cell cellFor(double x, double z) const;
    // The cell of the drawn ground under (u, v): what every query and edit addresses.
    Cell cellAt(const D3DXVECTOR2& uv) const;
    // The cell of (u, v) on the evenly spaced grid (vertex i at i / (SIZE - 1)) that spline
    // flattening works in.
    Cell evenCellAt(const D3DXVECTOR2& uv) const;
    // The bilinear height of a cell's corners at its fractions.
    float heightIn(const Cell& cell) const;
    // `getHeightAtUV` on the evenly spaced grid of the flattening; 0 outside [0, 1].
    float heightAtEvenUV(const D3DXVECTOR2& uv) const;
    std::size_t index(unsigned i, unsigned j) const { return i + std::size_t(m_size) * j; }
    // Writes a height to the vertex and both position copies.
    void writeHeight(std::size_t at, float height);
    // One smoothing pass along i (`alongI`) or j.
    std::vector<float> smoothPass(const std::vector<float>& heights, int radius, const std::vector<float>& gains,
                                  bool alongI) const;

    // Device storage.
    void releaseTerrain();
    void releaseBuffers();
    bool createBuffers();
    bool uploadVertices();
    void uploadBlendTexture();
    // The quadtree is built when it is first needed after a rebuild (the level of detail, the
    // camera box or a draw): a terrain rebuilt twice while it loads builds it once, and one
    // never drawn not at all. False without a grid large enough for one.
    void dropQuadTree();
    bool ensureQuadTree();
    void computeBounds();
    void closeBlendLock() { m_blendLockCount = 0; }

    // The grid.
    std::vector<TerrainVertex> m_vertices;
    std::vector<D3DXVECTOR3> m_finePositions;
    std::vector<D3DXVECTOR3> m_morphTargets;
    std::vector<std::uint8_t> m_subdivisionFlags;
    std::uint64_t m_vertexCount = 0;
    unsigned m_size = 0;
    std::uint64_t m_indexCapacity = 0;
    unsigned m_physicsStep = 1;
    TerrainQuadNode* m_quadTree = nullptr; // owned
    bool m_quadTreeStale = false;          // rebuilt since the tree was built
    unsigned m_rebuildCount = 0;
    std::unique_ptr<D3DIndexBuffer> m_indexBuffer;
    std::unique_ptr<D3DVertexBuffer> m_vertexBuffer;
    std::uint32_t m_indexCount = 0;
    bool m_vertexBufferStale = true; // the buffer lacks the last rebuild's vertices
    bool m_storageMade = false;      // a draw made the buffers once (a reset makes them again)

    // Level of detail.
    double m_lodC = 4.0;
    double m_lodSmallC = 10.0;
    bool m_morphing = false;
    AABB m_cameraBox;

    // Textures (not referenced; the texture manager owns them) and shading values.
    Texture2D* m_layerTextures[LAYER_COUNT] = {nullptr, nullptr, nullptr, nullptr};
    Texture2D* m_colourMap = nullptr;
    bool m_colourMapNamed = false;
    Texture2D* m_bumpTextures[LAYER_COUNT] = {nullptr, nullptr, nullptr, nullptr};
    Texture2D* m_whiteTexture = nullptr; // owned, made at the first draw
    float m_nearScales[LAYER_COUNT];
    float m_farScales[LAYER_COUNT];
    float m_nearFarBlend[2] = {5.0f, 20.0f};
    float m_shadowFactor = 0.0f;
    float m_bump = 0.0f;
    float m_borderFactor = 2.0f;

    // Physics values: read and kept for a physics layer; nothing in this system reads them.
    std::wstring m_physicsMaterials[LAYER_COUNT];
    bool m_physicsBorders = false;
    bool m_forceFieldCreate = false;
    float m_constForce[3] = {0.0f, 0.0f, 0.0f};
    float m_noiseForce[3] = {0.0f, 0.0f, 0.0f};
    float m_targetVelocityForce[3] = {0.0f, 0.0f, 0.0f};
    std::wstring m_collisionGroup;

    // Edits.
    FlagSet m_dirty;
    LayerParameter* m_layerParameters = nullptr; // owned
    D3DXMATRIX m_inverseRotation;
    bool m_heightLocked = false;
    bool m_layersLocked = false;
    bool m_savedFileRead = false;     // the last generation read "<NAME>.data"
    DecodedImage m_savedHeightImage;  // its height image while the grid is generated

    // Layer weights: BLEND_SIZE x BLEND_SIZE texels 0xAARRGGBB (red layer 0 .. alpha layer 3),
    // copied into the blend texture when it is drawn after a change.
    std::vector<std::uint32_t> m_blendTexels;
    unsigned m_blendSize = 0;
    unsigned m_blendLockCount = 0;
    bool m_blendStale = true;
    Texture2D* m_blendTexture = nullptr; // owned, made at the first draw

    static unsigned s_gridSizeLimit;
};

} // namespace Lanthorn
