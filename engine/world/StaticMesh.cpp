/*
 * Keeps a mesh's geometry in processor memory and builds its bounds, picking copy and Direct3D 9
 * buffers from it. `setGeometry` replaces the arrays and drops the old vertex and index buffers;
 * `prepareBuffers` later makes whichever device objects are missing, so it can run again after
 * `releaseBuffers`. The texture lists own counted references, taken through `setTextures` and
 * given back by the destructor.
 */
#include "engine/world/StaticMesh.h"

#include "engine/devices/D3DDevice.h"
#include "engine/graphics/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

namespace Lanthorn {

namespace {

// Fourteen floats (3 + 3 + 2 + 3 + 3) of 4 bytes each; padding or a new field would shift the
// offsets below.
static_assert(sizeof(MeshVertex) == 56, "MeshVertex must match its vertex declaration");

// Each offset is the sum of the sizes before it: the tangent starts at 12 + 12 + 8 = 32, and the
// binormal ends at 44 + 12 = 56, the stride.
const D3DVERTEXELEMENT9 kMeshVertexElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
    {0, 44, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BINORMAL, 0},
    D3DDECL_END(),
};

void releaseTexture(BaseTexture* texture)
{
    if (texture)
        texture->release();
}

// Puts `texture` (with a reference) into slot `index`, releasing what stood there.
void setSlot(std::vector<BaseTexture*>& slots, unsigned index, BaseTexture* texture)
{
    if (slots.size() <= index)
        slots.resize(size_t(index) + 1, nullptr);
    // The new reference comes before the old one is released: when the same texture is set again,
    // releasing first could destroy it.
    if (texture)
        texture->addRef();
    releaseTexture(slots[index]);
    slots[index] = texture;
}

// Fills the buffer with `size` bytes from `data`; false when it cannot be locked.
bool fill(D3DBuffer& buffer, const void* data, size_t size)
{
    void* target = nullptr;
    // Offset 0 and size 0 lock the whole buffer, so the caller must have created it with at least
    // `size` bytes.
    if (buffer.Lock(0, 0, &target, 0) != D3D_OK || !target)
        return false;
    std::memcpy(target, data, size);
    return buffer.Unlock() == D3D_OK;
}

} // namespace

StaticMesh::StaticMesh(const std::wstring& name) : NamedObject(name) {}

StaticMesh::~StaticMesh()
{
    for (auto* list : {&diffuseTextures, &bumpTextures, &reflectionTextures}) {
        for (BaseTexture* texture : *list)
            releaseTexture(texture);
        list->clear();
    }
}

const D3DVERTEXELEMENT9* StaticMesh::vertexElements()
{
    return kMeshVertexElements;
}

// [SECTION] Geometry

void StaticMesh::setGeometry(std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices)
{
    // `prepareBuffers` skips buffers that exist, so keeping them here would leave the old geometry
    // on the device.
    releaseBuffers();
    m_vertices = std::move(vertices);
    m_indices = std::move(indices);
    // Drops an incomplete last triangle: 8 indices become 8 / 3 * 3 = 6.
    m_indices.resize(m_indices.size() / 3 * 3);
    vertexStride = sizeof(MeshVertex);

    localBox.clear();
    localSphere = BoundingSphere();
    if (!m_vertices.empty()) {
        localBox = AABB(m_vertices[0].position, m_vertices[0].position);
        // Summed in double, since a float total loses small coordinates once many vertices have
        // been added.
        double sum[3] = {0.0, 0.0, 0.0};
        for (const MeshVertex& vertex : m_vertices) {
            localBox.addPoint(vertex.position);
            sum[0] += vertex.position.x;
            sum[1] += vertex.position.y;
            sum[2] += vertex.position.z;
        }
        const double count = double(m_vertices.size());
        const D3DXVECTOR3 centre(float(sum[0] / count), float(sum[1] / count), float(sum[2] / count));
        // Squared distances are compared, so one root is enough at the end. Vertices at x = 0, 0
        // and 3 give centre 1 and radius 2, the root of 4.
        float radiusSquared = 0.0f;
        for (const MeshVertex& vertex : m_vertices) {
            const D3DXVECTOR3 d = vertex.position - centre;
            radiusSquared = std::max(radiusSquared, d.x * d.x + d.y * d.y + d.z * d.z);
        }
        localSphere = BoundingSphere(centre, std::sqrt(radiusSquared));
    }

    m_pickMesh.reset();
    if (!m_indices.empty()) {
        std::vector<D3DXVECTOR3> positions;
        positions.reserve(m_vertices.size());
        for (const MeshVertex& vertex : m_vertices)
            positions.push_back(vertex.position);
        // The positions are moved but the indices are not: `prepareBuffers` still needs
        // `m_indices`.
        m_pickMesh = std::make_unique<PickMesh>(std::move(positions), m_indices);
    }
}

// All three lists are set even for null textures, so they cover the same materials: material 2 on
// empty lists makes each three long.
void StaticMesh::setTextures(unsigned material, BaseTexture* diffuse, BaseTexture* bump, BaseTexture* reflection)
{
    setSlot(diffuseTextures, material, diffuse);
    setSlot(bumpTextures, material, bump);
    setSlot(reflectionTextures, material, reflection);
}

// [SECTION] Device objects

bool StaticMesh::prepareBuffers(D3DDevice& device)
{
    if (m_vertices.empty() || m_indices.empty())
        return false;
    // `releaseBuffers` leaves the declaration alone, so this normally succeeds once and is skipped
    // afterwards.
    if (!m_declaration && device.CreateVertexDeclaration(kMeshVertexElements, m_declaration) != D3D_OK)
        m_declaration.reset();
    if (!m_vertexBuffer) {
        const size_t bytes = m_vertices.size() * sizeof(MeshVertex);
        // A buffer that was created but not filled is dropped too, otherwise the next call would
        // take it for a finished one.
        if (device.CreateVertexBuffer(UINT(bytes), 0, 0, m_vertexBuffer) != D3D_OK || !m_vertexBuffer ||
            !fill(*m_vertexBuffer, m_vertices.data(), bytes))
            m_vertexBuffer.reset();
    }
    if (!m_indexBuffer) {
        // With 65536 vertices the highest index is 65535, the largest 16-bit value; one vertex
        // more needs 32 bits.
        const bool shortIndices = m_vertices.size() <= 65536;
        // Declared outside the branch because `data` may point into it until `fill` has copied it.
        std::vector<std::uint16_t> narrow;
        const void* data = m_indices.data();
        size_t bytes = m_indices.size() * sizeof(std::uint32_t);
        if (shortIndices) {
            narrow.assign(m_indices.begin(), m_indices.end());
            data = narrow.data();
            bytes = narrow.size() * sizeof(std::uint16_t);
        }
        if (device.CreateIndexBuffer(UINT(bytes), 0, shortIndices ? D3DFMT_INDEX16 : D3DFMT_INDEX32, m_indexBuffer) !=
                D3D_OK ||
            !m_indexBuffer || !fill(*m_indexBuffer, data, bytes))
            m_indexBuffer.reset();
    }
    return m_declaration && m_vertexBuffer && m_indexBuffer;
}

void StaticMesh::releaseBuffers()
{
    m_vertexBuffer.reset();
    m_indexBuffer.reset();
}

} // namespace Lanthorn
