// The height map's generation and shaping: the grid built from a height image, value noise
// and a parameter expression (or from the saved terrain file), smoothing, levelling along a
// spline, and the layer weights of the blend texture.

#include "engine/world/HeightMapObjekt.h"

#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/core/Logger.h"
#include "engine/core/Spline.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/GLTexture.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/Texture.h"
#include "engine/world/ObjektConstants.h"
#include "engine/world/Parameter.h"
#include "engine/world/ValueNoise.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

// [SECTION] Height sources
// [SECTION] The saved terrain file
// [SECTION] Generation
// [SECTION] Smoothing
// [SECTION] Levelling along a spline
// [SECTION] Layer weights

namespace Lanthorn {

namespace {

// [SECTION] Height sources

// Where the byte of layer 0 to 3 sits in a blend texel 0xAARRGGBB: red, green, blue, alpha.
constexpr unsigned kLayerShift[HeightMapObjekt::LAYER_COUNT] = {16, 8, 0, 24};

// The three height sources of a generation: an image (a texture of the texture manager, or
// a picture of the saved terrain file), value noise and an expression.
struct HeightSources {
    bool imageEnabled = false;
    float imageFactor = 1.0f;
    Texture2D* texture = nullptr; // not owned
    // Set once generate has locked the texture's top level: sampleImage reads pixels only then,
    // and generate unlocks only then.
    bool textureLocked = false;
    DecodedImage picture; // the saved file's height image

    bool noiseEnabled = false;
    float persistence = 0.5f;
    float noiseScale = 1.0f;
    int octaves = 3;
    int seed = 0;
    float noiseFactor = 1.0f;

    bool expressionEnabled = false;
    float expressionFactor = 1.0f;
    // Built whenever the data has one, even while the expression is disabled; generate decides
    // later whether it is evaluated.
    std::unique_ptr<Parameter> expression;

    // The red of the image at (u, v), bilinear, 0 .. 1; false without an image.
    bool sampleImage(float u, float v, float& red)
    {
        // A decoded picture wins over the texture, and its size above 0 is the sign that there is
        // one.
        if (picture.width > 0 && picture.height > 0) {
            red = samplePicture(u, v);
            return true;
        }
        D3DXCOLOR colour;
        if (!texture || !textureLocked || !texture->samplePixel(colour, u, v, 1))
            return false;
        red = colour.r;
        return true;
    }

    // Blends the four texels around the point, with texel centres at half steps: for a width of 4,
    // u = 0.5 gives x = 1.5, halfway between texels 1 and 2. Clamping x and y repeats the
    // outermost texels at the borders, so u = 0 reads texel 0 alone. The picture must not be
    // empty, which sampleImage checks.
    float samplePicture(float u, float v) const
    {
        const float x = std::clamp(u * float(picture.width) - 0.5f, 0.0f, float(picture.width - 1));
        const float y = std::clamp(v * float(picture.height) - 0.5f, 0.0f, float(picture.height - 1));
        const unsigned x0 = unsigned(x), y0 = unsigned(y);
        const unsigned x1 = std::min(x0 + 1, picture.width - 1), y1 = std::min(y0 + 1, picture.height - 1);
        auto red = [this](unsigned px, unsigned py) { return float((picture.at(px, py) >> 16) & 0xFFu) / 255.0f; };
        const float fx = x - float(x0), fy = y - float(y0);
        const float top = red(x0, y0) + (red(x1, y0) - red(x0, y0)) * fx;
        const float bottom = red(x0, y1) + (red(x1, y1) - red(x0, y1)) * fx;
        return top + (bottom - top) * fy;
    }
};

// A number of a node read through the double getter; false, with a log line naming `file`
// and the node's line, for a value that is no finite number.
bool readFiniteNumber(const XMLNode& node, const wchar_t* key, const std::wstring& file, double& field)
{
    // A missing attribute is silent, unlike a bad value. In both cases the field keeps what it
    // had, so a caller can reuse one variable for several keys.
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return false;
    const double value = attribute->getDouble();
    if (!std::isfinite(value)) {
        logDataError(file, node.getLine(),
                     std::wstring(key) + L" \"" + attribute->getValue() + L"\" is no finite number; ignored");
        return false;
    }
    field = value;
    return true;
}

// The side a blend texture may have: at least 1, at most the device's texture limit.
bool isBlendSizeAllowed(int size)
{
    return size >= 1 && unsigned(size) <= GLTexture::getMaxSize();
}

// Reads a whole file through the engine's search order; false when it cannot be opened or read.
bool readFileBytes(const std::wstring& name, std::vector<std::uint8_t>& bytes)
{
    File file(name);
    if (!file.open(name, GOBManager::getInstance()->getDefaultOrder()))
        return false;
    unsigned char* raw = nullptr;
    unsigned size = 0;
    if (!file.readAll(raw, size))
        return false;
    // The array from readAll is owned from here on, so it is freed even if the copy into the
    // vector throws.
    std::unique_ptr<unsigned char[]> owned(raw);
    bytes.assign(owned.get(), owned.get() + size);
    return true;
}

// Decodes an image file of at most `maxPixels` pixels; false, with a log line naming the saved
// file and its line, when it is missing, broken or too large.
bool loadPicture(const std::wstring& imageName, std::uint64_t maxPixels, const std::wstring& file, int line,
                 const wchar_t* key, DecodedImage& picture)
{
    std::vector<std::uint8_t> bytes;
    if (!readFileBytes(imageName, bytes)) {
        logDataError(file, line, std::wstring(key) + L": the image \"" + imageName + L"\" cannot be read; not used");
        return false;
    }
    // The size is taken from the image's header first, so that an oversized image is turned down
    // before memory is spent on decoding it.
    ImageInfo info;
    if (!getImageInfoFromMemory(bytes.data(), bytes.size(), info, imageName)) {
        logDataError(file, line, std::wstring(key) + L": \"" + imageName + L"\" is no image we read; not used");
        return false;
    }
    // The product is formed in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the
    // limit.
    if (std::uint64_t(info.Width) * info.Height > maxPixels) {
        logDataError(file, line,
                     std::wstring(key) + L": the image \"" + imageName + L"\" of " + std::to_wstring(info.Width) +
                         L" x " + std::to_wstring(info.Height) + L" pixels is too large; not used");
        return false;
    }
    if (!decodeImageFromMemory(bytes.data(), bytes.size(), picture, nullptr, imageName) || picture.width == 0 ||
        picture.height == 0) {
        logDataError(file, line, std::wstring(key) + L": the image \"" + imageName + L"\" cannot be decoded; not used");
        // A failed decode may leave something behind; the picture is emptied because generate and
        // sampleImage take a width above 0 as a usable image.
        picture = DecodedImage();
        return false;
    }
    return true;
}

} // namespace

// [SECTION] The saved terrain file

void HeightMapObjekt::createBlendWeights()
{
    // Needs the final m_blendSize, since it sets the texel count. Each texel starts at 0, which is
    // weight 0 in all four layers, and earlier weights are lost.
    m_blendLockCount = 0;
    m_blendTexels.assign(std::size_t(m_blendSize) * m_blendSize, 0u);
    m_blendStale = true;
}

// The root must have "TBLEND_03", as its value is read without a test; readSavedTerrainFile checks
// that first. On failure the weights are not touched, so the caller still has to create them.
bool HeightMapObjekt::loadSavedBlendImage(const std::wstring& fileName, const XMLNode& root)
{
    const std::wstring imageName = root.getAttribute(L"TBLEND_03")->getValue();
    const std::uint64_t limit = std::uint64_t(GLTexture::getMaxSize()) * GLTexture::getMaxSize();
    DecodedImage picture;
    if (!loadPicture(imageName, std::min(limit, MAX_HEIGHT_IMAGE_PIXELS), fileName, root.getLine(), L"TBLEND_03",
                     picture))
        return false;
    // The weights keep the blend texture's side; the picture is taken texel by nearest texel.
    createBlendWeights();
    // Scales each texel index by the ratio of the sides, rounding down: with a picture 512 wide
    // and a blend side of 256, x = 3 reads column 6. The largest x stays below the picture's
    // width, so no clamp is needed.
    for (unsigned y = 0; y < m_blendSize; ++y)
        for (unsigned x = 0; x < m_blendSize; ++x)
            m_blendTexels[std::size_t(y) * m_blendSize + x] =
                picture.at(unsigned(std::uint64_t(x) * picture.width / m_blendSize),
                           unsigned(std::uint64_t(y) * picture.height / m_blendSize));
    return true;
}

// Reads "<NAME>.data" when it exists (a missing file is silent): a height image that replaces
// every height source and locks the heights, the base height and height scale, the blend
// size and a weight image that locks the layers.
void HeightMapObjekt::readSavedTerrainFile()
{
    const std::wstring fileName = getName() + L".data";
    if (getName().empty() || !fileExists(fileName, GOBManager::getInstance()->getDefaultOrder()))
        return;
    XMLNode root;
    bool repaired = false;
    // A file that could be read only after a repair counts as a failure too: nothing of it is
    // applied, and the object's own data stays in force.
    if (!readXML(root, fileName, 0, repaired) || repaired) {
        logDataError(fileName, 0, (repaired ? std::wstring(L"damaged") : describeReadFailure(fileName)) +
                                      L"; the saved terrain is not used");
        return;
    }
    m_savedFileRead = true;
    if (const XMLAttribute* image = root.getAttribute(L"TEXTUR")) {
        // The heights are locked only when the picture really loaded. From then on smooth and
        // flattenAtSpline return without changing anything.
        if (loadPicture(image->getValue(), MAX_HEIGHT_IMAGE_PIXELS, fileName, root.getLine(), L"TEXTUR",
                        m_savedHeightImage)) {
            m_heightLocked = true;
        }
    }
    double value = 0.0;
    // MIN replaces only the y of the base position. It has to be set before generate reads the
    // base position for the vertices, as the grid is built from it.
    if (readFiniteNumber(root, L"MIN", fileName, value)) {
        const D3DXVECTOR3& base = getBasePosition();
        setPosition(D3DXVECTOR3(base.x, float(value), base.z));
    }
    // HEIGHT likewise replaces only the y scale, the factor by which generate multiplies the
    // source heights.
    if (readFiniteNumber(root, L"HEIGHT", fileName, value)) {
        const D3DXVECTOR3& scale = getScale();
        setScale(D3DXVECTOR3(scale.x, float(value), scale.z));
    }
    // The side is settled before the weight image is read, because loadSavedBlendImage resamples
    // the picture to m_blendSize.
    if (const XMLAttribute* blendSize = root.getAttribute(L"BLENDSIZE")) {
        const int size = blendSize->getInt();
        if (isBlendSizeAllowed(size))
            m_blendSize = unsigned(size);
        else
            logDataError(fileName, root.getLine(),
                         L"BLENDSIZE " + std::to_wstring(size) + L" is not 1 to " +
                             std::to_wstring(GLTexture::getMaxSize()) + L"; kept " + std::to_wstring(m_blendSize));
    }
    // The attribute test must stay on the left: it keeps loadSavedBlendImage from reading a
    // missing attribute. The layers end up locked exactly when the saved weights were taken over.
    m_layersLocked = root.getAttribute(L"TBLEND_03") && loadSavedBlendImage(fileName, root);
    // Without a saved image the weights are created anew, since BLENDSIZE may have changed the
    // side after generate sized them.
    if (!m_layersLocked)
        createBlendWeights();
}

// [SECTION] Generation

void HeightMapObjekt::generate(const XMLNode& node)
{
    // The old terrain goes first, so each early return below leaves the object without a grid.
    // After that the order matters: settings, blend weights, saved file (which may override both),
    // memory, then vertices.
    releaseTerrain();
    m_savedFileRead = false;
    m_savedHeightImage = DecodedImage();
    int requested = 0;
    int physicsSize = 0;
    readInt(node, L"SIZE", requested);
    const bool hasPhysicsSize = readInt(node, L"PHYSXSIZE", physicsSize);
    if (requested < 0)
        logObjektData(node, L"SIZE " + std::to_wstring(requested) + L" is below 0; no grid is built");
    // A SIZE that is absent leaves 0 and ends here without a log line; the tests below can rely on
    // a value of at least 1.
    if (requested <= 0)
        return;
    if (unsigned(requested) > s_gridSizeLimit) {
        logObjektData(node, L"SIZE " + std::to_wstring(requested) + L" held to " + std::to_wstring(s_gridSizeLimit));
        requested = int(s_gridSizeLimit);
    }
    // The step is the number of grid cells to one physics cell: SIZE 257 with PHYSXSIZE 65 gives
    // 256 / 64 = 4. A PHYSXSIZE below 2 would divide by 0 or less and leaves the step at 1. The
    // inner max keeps the clamp's upper bound from falling below its lower one when SIZE is 1.
    m_physicsStep = 1;
    if (hasPhysicsSize && physicsSize >= 2)
        m_physicsStep = unsigned(std::clamp((requested - 1) / (physicsSize - 1), 1, std::max(requested - 1, 1)));

    // Finds the largest power of two that is not above the request, and the grid gets one vertex
    // more than that on a side. A request of 300 gives power 8 and 257 vertices, 257 stays 257,
    // and 1 gives 2.
    unsigned power = 0;
    while ((2u << power) <= unsigned(requested))
        ++power;
    const unsigned size = (1u << power) + 1;
    // By default there is one blend texel for each grid cell, up to the texture limit; BLEND_SIZE
    // below and the saved file's BLENDSIZE can replace it.
    m_blendSize = std::min(1u << power, GLTexture::getMaxSize());

    float value = 0.0f;
    if (readObjektFloat(node, L"C", value))
        m_lodC = value;
    if (readObjektFloat(node, L"c", value))
        m_lodSmallC = value;
    readBool(node, L"MORPHING", m_morphing);
    readBool(node, L"LOCK_HEIGHT", m_heightLocked);
    readBool(node, L"LOCK_TEXTUR", m_layersLocked);
    int blendSize = 0;
    if (readInt(node, L"BLEND_SIZE", blendSize)) {
        if (isBlendSizeAllowed(blendSize))
            m_blendSize = unsigned(blendSize);
        else
            logObjektData(node, L"BLEND_SIZE " + std::to_wstring(blendSize) + L" is not 1 to " +
                                    std::to_wstring(GLTexture::getMaxSize()) + L"; kept " +
                                    std::to_wstring(m_blendSize));
    }

    // The sources are only collected here. Nothing is sampled until the saved file had its chance
    // to replace them.
    HeightSources sources;
    if (const XMLNode* height = node.getChild(L"HEIGHT_PARAMETER")) {
        readObjektFloat(*height, L"FAKTOR", sources.expressionFactor);
        readBool(*height, L"ENABLE", sources.expressionEnabled);
        if (const XMLNode* expression = height->getChild(L"PARAMETER"))
            sources.expression.reset(createParameter(*expression));
    }
    if (const XMLNode* texture = node.getChild(L"TEXTURE")) {
        if (const XMLAttribute* name = texture->getAttribute(L"TEXTURE"))
            sources.texture = findObjektTexture2D(*texture, *name);
        readObjektFloat(*texture, L"FAKTOR", sources.imageFactor);
        readBool(*texture, L"ENABLE", sources.imageEnabled);
    }
    if (const XMLNode* noise = node.getChild(L"PERLIN_NOISE")) {
        readObjektFloat(*noise, L"PERSITANCE", sources.persistence);
        readObjektFloat(*noise, L"SCALE", sources.noiseScale);
        readInt(*noise, L"ANZAHL", sources.octaves);
        readInt(*noise, L"SEED", sources.seed);
        readObjektFloat(*noise, L"FAKTOR", sources.noiseFactor);
        readBool(*noise, L"ENABLE", sources.noiseEnabled);
        // The octave count is capped because the noise is evaluated with it for each vertex of the
        // grid.
        if (sources.octaves > MAX_NOISE_OCTAVES) {
            logObjektData(*noise, L"ANZAHL " + std::to_wstring(sources.octaves) + L" octaves held to " +
                                      std::to_wstring(MAX_NOISE_OCTAVES));
            sources.octaves = MAX_NOISE_OCTAVES;
        }
    }

    // The weights are created before the saved file is read, because readSavedTerrainFile returns
    // early when there is no file and they must exist then too.
    createBlendWeights();
    readSavedTerrainFile();
    if (m_savedHeightImage.width > 0) {
        // The saved height image replaces every other source.
        sources.picture = std::move(m_savedHeightImage);
        // Moving empties the pixel storage but need not reset the width and height, so the member
        // is cleared explicitly to stop it from passing as a loaded image.
        m_savedHeightImage = DecodedImage();
        sources.imageEnabled = true;
        sources.imageFactor = 1.0f;
        sources.noiseEnabled = false;
        sources.expressionEnabled = false;
    }

    const std::uint64_t vertexCount = std::uint64_t(size) * size;
    // The four arrays are allocated together before m_size is set. If one fails, releaseTerrain
    // drops those already made, so the grid exists whole or not at all.
    try {
        m_vertices.assign(std::size_t(vertexCount), TerrainVertex());
        m_finePositions.assign(std::size_t(vertexCount), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        m_morphTargets.assign(std::size_t(vertexCount), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        m_subdivisionFlags.assign(std::size_t(vertexCount), 0);
    } catch (const std::bad_alloc&) {
        logObjektData(node, L"SIZE " + std::to_wstring(size) + L": no memory for the grid; no grid is built");
        releaseTerrain();
        return;
    }
    m_size = size;
    m_vertexCount = vertexCount;
    // Room for two triangles, six indices, in each cell at full detail: 257 vertices on a side
    // give 256 x 256 x 6 = 393216.
    m_indexCapacity = std::uint64_t(size - 1) * (size - 1) * 6;

    // Paired with the endEdit after the vertex loop; there must be no return between the two, or
    // the edit and the texture lock would stay open.
    beginEdit();
    // The texture is locked once for the whole loop, and only when no saved picture takes its
    // place. If the lock fails, the image source is switched off and the other sources still
    // count.
    if (sources.imageEnabled && sources.texture && sources.picture.width == 0) {
        D3DLOCKED_RECT locked;
        const RECT whole = sources.texture->getRect();
        sources.textureLocked = sources.texture->lockRect(0, locked, &whole, 0);
        if (!sources.textureLocked)
            sources.imageEnabled = false;
    }

    D3DXMATRIX rotation;
    // The inverse is stored to turn world points back into the terrain's unrotated frame; identity
    // stands in when the matrix cannot be inverted.
    D3DXMatrixRotationQuaternion(&rotation, &getRotation());
    if (!D3DXMatrixInverse(&m_inverseRotation, nullptr, &rotation))
        D3DXMatrixIdentity(&m_inverseRotation);
    const D3DXVECTOR3 base = getBasePosition();
    const D3DXVECTOR3 scale = getScale();
    const float k = m_borderFactor;
    const Parameter* expression = sources.expressionEnabled ? sources.expression.get() : nullptr;
    for (unsigned i = 0; i < size; ++i) {
        // The divisor is the vertex count, not the count minus 1, so u stays below 1: with 257
        // vertices the last one has 256 / 257, about 0.996.
        const float u = float(i) / float(size);
        for (unsigned j = 0; j < size; ++j) {
            const float v = float(j) / float(size);
            float h = 0.0f;
            float red = 0.0f;
            // The sources add up: the image sets the height, then noise and expression are added,
            // each times its own factor. An image that cannot be sampled contributes 0.
            if (sources.imageEnabled && sources.sampleImage(u, v, red))
                h = sources.imageFactor * red;
            if (sources.noiseEnabled)
                h += sources.noiseFactor * float(valueNoise2D(double(u) * sources.noiseScale,
                                                              double(v) * sources.noiseScale, sources.persistence,
                                                              sources.octaves, sources.seed));
            if (expression)
                h = sources.expressionFactor * expression->evaluate(D3DXVECTOR2(u, v)) + h;
            // An expression or factor can yield infinity or NaN; such a vertex is put at height 0
            // so that the value does not spread into positions and bounds.
            if (!std::isfinite(h))
                h = 0.0f;
            // The terrain is centred on the base position: u and v of 0.5 lie on it, and 0 lies
            // half a scale to the negative side. The y scale acts on the height only.
            D3DXVECTOR3 position(base.x + scale.x * (u - 0.5f), base.y + scale.y * h, base.z + scale.z * (v - 0.5f));
            float texU = u, texV = v;
            // The outermost ring is moved by the border factor. With k = 2, scale 100 and base 0,
            // the first column lies at x = -100 instead of -50, and its texture coordinate becomes
            // -0.5. Rows and columns are handled apart, so a corner moves both ways.
            if (i == 0 || i == size - 1) {
                position.x = base.x + scale.x * (u - 0.5f) * k;
                texU = i == 0 ? -0.25f * k : 1.0f + 0.25f * k;
            }
            if (j == 0 || j == size - 1) {
                position.z = base.z + scale.z * (v - 0.5f) * k;
                texV = j == 0 ? -0.25f * k : 1.0f + 0.25f * k;
            }
            D3DXVECTOR3 world;
            // The rotation is applied to the whole position, base included, so m_inverseRotation
            // alone leads back to the unrotated one.
            D3DXVec3TransformCoord(&world, &position, &rotation);
            TerrainVertex& vertex = m_vertices[index(i, j)];
            vertex.setPosition(world);
            vertex.setNormal(D3DXVECTOR3(0.0f, 1.0f, 0.0f));
            vertex.setTexCoord(texU, texV);
            vertex.diffuse = 0xFFFFFFFFu;
            // Fine positions and morph targets start equal to the drawn vertex, so there is no
            // difference to morph over yet.
            m_finePositions[index(i, j)] = world;
            m_morphTargets[index(i, j)] = world;
        }
    }
    if (sources.textureLocked)
        sources.texture->unlockRect(0);
    // The flag has to be set before endEdit, which does the rebuilding; the upward normals written
    // above are placeholders until then.
    m_dirty.applyMask(DIRTY_REBUILD, true);
    endEdit();
}

// [SECTION] Smoothing

std::vector<float> HeightMapObjekt::smoothPass(const std::vector<float>& heights, int radius,
                                               const std::vector<float>& gains, bool alongI) const
{
    // The weights halve with each step from the centre and are then divided by their total: radius
    // 2 gives 1, 2, 4, 2, 1 and so 0.1, 0.2, 0.4, 0.2, 0.1.
    std::vector<double> weights(std::size_t(2 * radius + 1));
    double total = 0.0;
    for (int k = -radius; k <= radius; ++k) {
        weights[std::size_t(k + radius)] = std::ldexp(1.0, radius - std::abs(k));
        total += weights[std::size_t(k + radius)];
    }
    for (double& w : weights)
        w /= total;
    const int last = int(m_size) - 1;
    // Results go to a separate array, so that each vertex is averaged from the heights before the
    // pass and not from neighbours already smoothed.
    std::vector<float> result(heights.size());
    for (unsigned j = 0; j < m_size; ++j) {
        for (unsigned i = 0; i < m_size; ++i) {
            const int centre = alongI ? int(i) : int(j);
            double sum = 0.0;
            for (int k = -radius; k <= radius; ++k) {
                int at = centre + k;
                // Samples beyond an edge are mirrored at it: -1 reads 1, and last + 1 reads last -
                // 1.
                if (at < 0)
                    at = -at;
                if (at > last)
                    at = 2 * last - at;
                if (at < 0 || at > last)
                    continue; // still outside a small grid: left out
                const std::size_t sample = alongI ? index(unsigned(at), j) : index(i, unsigned(at));
                sum += weights[std::size_t(k + radius)] * heights[sample];
            }
            const std::size_t here = index(i, j);
            // The gain blends between the old height and the average: 0 keeps the vertex, 1 takes
            // the average in full. With height 10, average 14 and gain 0.5 the result is 12.
            const double smoothed = heights[here] + (sum - heights[here]) * gains[here];
            result[here] = std::isfinite(smoothed) ? float(smoothed) : heights[here];
        }
    }
    return result;
}

// Smooths in two passes, first along j and then along i on the first result, which needs far fewer
// samples than a full square around each vertex. The gains apply in both passes.
void HeightMapObjekt::smooth(int radius, double factor, const Parameter* expression)
{
    if (m_heightLocked || radius <= 0 || m_size < 2 || !std::isfinite(factor))
        return;
    radius = std::min(radius, MAX_SMOOTH_RADIUS);
    std::vector<float> heights(m_vertices.size());
    std::vector<float> gains(m_vertices.size(), float(factor));
    for (unsigned j = 0; j < m_size; ++j) {
        for (unsigned i = 0; i < m_size; ++i) {
            heights[index(i, j)] = m_vertices[index(i, j)].position.y;
            // The expression varies the strength over the terrain, at the same coordinates
            // generate uses, so both kinds of expression line up.
            if (expression)
                gains[index(i, j)] = float(factor) * expression->evaluate(
                                                         D3DXVECTOR2(float(i) / float(m_size), float(j) / float(m_size)));
        }
    }
    heights = smoothPass(heights, radius, gains, false);
    heights = smoothPass(heights, radius, gains, true);
    for (std::size_t at = 0; at < heights.size(); ++at)
        writeHeight(at, heights[at]);
    // The next endEdit (postLoad's) rebuilds normals, bounds and buffers from the new heights.
    m_dirty.applyMask(DIRTY_EDIT | DIRTY_HEIGHT | DIRTY_REBUILD, true);
}

// [SECTION] Levelling along a spline

void HeightMapObjekt::flattenAtSpline(double radius, const Spline* spline, const float factor[2], bool setOnTerrain,
                                      double falloff)
{
    const double scaleX = getScale().x;
    // A scale of 0 would make the division below fail, and a path without control points has no
    // nearest point.
    if (m_heightLocked || !spline || m_size < 2 || spline->getControlPoints().empty() || !std::isfinite(radius) ||
        !std::isfinite(falloff) || !std::isfinite(scaleX) || scaleX == 0.0)
        return;
    // The path and the vertices meet on the evenly spaced grid (vertex i at i / (SIZE - 1)),
    // heights read included, so a path keeps the ground it was laid out on.
    Spline path(*spline);
    // Only the copy is changed. The two factors bring the control points' x and z into terrain
    // coordinates; with setOnTerrain their heights are read here, before the first vertex is
    // written, so the levelling does not feed on itself.
    for (SplinePoint& point : path.getControlPoints()) {
        point.position.x *= factor[0];
        point.position.z *= factor[1];
        if (setOnTerrain)
            point.position.y = heightAtEvenUV(D3DXVECTOR2(point.position.x, point.position.z));
    }
    // The control points were edited directly, so the curve must be rebuilt before it is searched
    // for nearest points.
    path.rebuild();
    // Both distances are turned into terrain coordinates by the x scale: radius 10 and falloff 5
    // at scale 100 give 0.1 and 0.15.
    const double inner = radius / scaleX;
    const double outer = (falloff + radius) / scaleX;
    const float step = 0.1f;
    for (unsigned j = 0; j < m_size; ++j) {
        for (unsigned i = 0; i < m_size; ++i) {
            const D3DXVECTOR2 uv(float(i) / float(m_size - 1), float(j) / float(m_size - 1));
            float t = 0.0f, distance = 0.0f;
            if (!path.getNearestParameter(uv, t, distance, step))
                return;
            const double d = distance;
            // Vertices outside the band keep their height. The larger of the two is used so that a
            // negative falloff still levels the inner part; with a falloff of 0 or less no vertex
            // reaches the division below.
            if (d >= std::max(inner, outer))
                continue;
            const float target = path.getPoint(t).position.y;
            float height = target;
            if (d >= inner) {
                // Between the distances the height goes linearly from the path to the ground: at d
                // = 0.125 between 0.1 and 0.15, a is 0.5, so a path at 20 and ground at 30 give
                // 25.
                const double a = (d - inner) / (outer - inner);
                height = float(target + (heightAtEvenUV(uv) - target) * a);
            }
            if (std::isfinite(height))
                writeHeight(index(i, j), height);
        }
    }
    m_dirty.applyMask(DIRTY_EDIT | DIRTY_HEIGHT | DIRTY_REBUILD, true);
}

// [SECTION] Layer weights

D3DXVECTOR4 HeightMapObjekt::getLayerWeights(unsigned x, unsigned y) const
{
    // Texels outside the texture, or a terrain without weights, read as no layer at all instead of
    // failing.
    if (x >= m_blendSize || y >= m_blendSize || m_blendTexels.empty())
        return D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
    // Returned in layer order, not byte order: the texel 0x80FF0000 gives 1 for layer 0 and 128 /
    // 255, about 0.5, for layer 3.
    const std::uint32_t texel = m_blendTexels[std::size_t(y) * m_blendSize + x];
    float w[LAYER_COUNT];
    for (unsigned layer = 0; layer < LAYER_COUNT; ++layer)
        w[layer] = float((texel >> kLayerShift[layer]) & 0xFFu) / 255.0f;
    return D3DXVECTOR4(w[0], w[1], w[2], w[3]);
}

namespace {

// A weight 0 .. 1 as a byte.
std::uint32_t weightByte(double weight)
{
    // Adding 0.5 rounds to the nearest byte, so 0.5 becomes 128. The clamp matters to the callers,
    // which shift the result into a texel: a value above 255 would spill into the next layer's
    // bits.
    return std::uint32_t(std::clamp(weight, 0.0, 1.0) * 255.0 + 0.5);
}

} // namespace

// Works like painting over: the layer gets the weight and the others fade by what is left. Setting
// layer 1 to 0.25 on a texel full of layer 0 gives the bytes 64 and 191. Weight 1 wipes out the
// others, and weight 0 clears only this layer.
void HeightMapObjekt::setLayerWeight(unsigned x, unsigned y, unsigned layer, float weight)
{
    if (m_layersLocked || x >= m_blendSize || y >= m_blendSize || layer >= LAYER_COUNT || m_blendTexels.empty())
        return;
    // A weight that is not finite, as an expression may return, counts as 0.
    const double w = std::isfinite(weight) ? std::clamp(double(weight), 0.0, 1.0) : 0.0;
    std::uint32_t& texel = m_blendTexels[std::size_t(y) * m_blendSize + x];
    std::uint32_t result = 0;
    for (unsigned l = 0; l < LAYER_COUNT; ++l) {
        const double old = double((texel >> kLayerShift[l]) & 0xFFu) / 255.0;
        result |= weightByte(l == layer ? w : old * (1.0 - w)) << kLayerShift[l];
    }
    texel = result;
    m_blendStale = true;
    m_dirty.applyMask(DIRTY_EDIT | DIRTY_REBUILD, true);
}

// Scales the four weights of each texel so that they sum to 1, up to byte rounding: the bytes 100,
// 50, 50, 0 have the sum 200 and become 128, 64, 64, 0.
void HeightMapObjekt::normalizeLayerWeights()
{
    if (m_layersLocked || m_blendTexels.empty())
        return;
    for (std::uint32_t& texel : m_blendTexels) {
        unsigned sum = 0;
        for (unsigned layer = 0; layer < LAYER_COUNT; ++layer)
            sum += (texel >> kLayerShift[layer]) & 0xFFu;
        if (sum == 0)
            continue; // no layer at all: left as it is rather than divided by 0
        std::uint32_t result = 0;
        for (unsigned layer = 0; layer < LAYER_COUNT; ++layer)
            result |= weightByte(double((texel >> kLayerShift[layer]) & 0xFFu) / sum) << kLayerShift[layer];
        texel = result;
    }
    m_blendStale = true;
    m_dirty.applyMask(DIRTY_EDIT | DIRTY_REBUILD, true);
}

// Fills the weights from one expression for each layer, the object's own set when null is passed.
// Layers are applied in ascending order through setLayerWeight, so a later layer covers the
// earlier ones, and changing the order changes the result.
void HeightMapObjekt::applyLayerParameters(const LayerParameter* layers, bool clear)
{
    if (!layers)
        layers = m_layerParameters;
    if (m_layersLocked || m_blendTexels.empty())
        return;
    // Weight 0 leaves the other layers as they are, so each texel takes four calls to become
    // empty.
    if (clear)
        for (unsigned y = 0; y < m_blendSize; ++y)
            for (unsigned x = 0; x < m_blendSize; ++x)
                for (unsigned layer = 0; layer < LAYER_COUNT; ++layer)
                    setLayerWeight(x, y, layer, 0.0f);
    if (!layers)
        return;
    for (unsigned layer = 0; layer < LAYER_COUNT; ++layer) {
        // A layer without an expression is not set, but the layers that have one still fade it.
        const Parameter* expression = layers->getParameter(layer);
        if (!expression)
            continue;
        // Coordinates are divided by the side, so they start at 0 and stay below 1: at most 255 /
        // 256 for a side of 256.
        for (unsigned y = 0; y < m_blendSize; ++y)
            for (unsigned x = 0; x < m_blendSize; ++x)
                setLayerWeight(x, y, layer,
                               expression->evaluate(D3DXVECTOR2(float(x) / float(m_blendSize),
                                                                float(y) / float(m_blendSize))));
    }
}

// Stores the two scales only. The blend weights are unaffected, so the layer lock is not asked and
// nothing is marked for a rebuild.
void HeightMapObjekt::setLayerTextureScale(unsigned layer, float nearScale, float farScale)
{
    if (layer >= LAYER_COUNT)
        return;
    m_nearScales[layer] = nearScale;
    m_farScales[layer] = farScale;
}

} // namespace Lanthorn
