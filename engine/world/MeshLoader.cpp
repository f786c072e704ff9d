#include "engine/world/MeshLoader.h"

#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/world/MeshCache.h"
#include "engine/world/StaticMesh.h"

#include <algorithm>
#include <utility>

namespace Lanthorn {

namespace {

// [SECTION] Names

std::wstring withBackslashes(std::wstring name)
{
    std::replace(name.begin(), name.end(), L'/', L'\\');
    return name;
}

// The name with "/" as "\", runs of "\" and "." segments removed (a leading "\" stays).
std::wstring normalizeName(const std::wstring& name)
{
    const std::wstring slashed = withBackslashes(name);
    std::wstring out = !slashed.empty() && slashed[0] == L'\\' ? L"\\" : L"";
    for (const std::wstring& segment : splitWords(withBackslashes(name), L"\\")) {
        if (segment == L".")
            continue;
        if (!out.empty() && out.back() != L'\\')
            out += L'\\';
        out += segment;
    }
    return out;
}

// The file name without folder and extension: "maps\bricks.png" gives "bricks".
std::wstring stemOf(const std::wstring& name)
{
    std::wstring file = withBackslashes(name);
    const size_t slash = file.rfind(L'\\');
    if (slash != std::wstring::npos)
        file.erase(0, slash + 1);
    const size_t dot = file.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0)
        file.erase(dot);
    return file;
}

// [SECTION] Building the static mesh

// The texture of a picture the file names: the manager's texture of that name as written,
// else with "\" for "/", else of the file name without folder and extension; null when the
// file names none or the manager holds none of those names.
BaseTexture* textureOf(const std::string& picture, const TextureManager* textures)
{
    if (!textures || picture.empty())
        return nullptr;
    const std::wstring name = fromUtf8(picture);
    for (const std::wstring& candidate : {name, withBackslashes(name), stemOf(name)})
        if (BaseTexture* texture = textures->getTexture(candidate))
            return texture;
    return nullptr;
}

// Fills the mesh from the importer's result.
void buildMesh(Platform::ImportedMesh& imported, StaticMesh& mesh, const TextureManager* textures)
{
    for (unsigned m = 0; m < imported.materials.size(); ++m) {
        const Platform::ImportedMaterial& material = imported.materials[m];
        mesh.materials.push_back(material.material);
        mesh.setTextures(m, textureOf(material.diffuseMap, textures), textureOf(material.bumpMap, textures),
                         textureOf(material.reflectionMap, textures));
        mesh.subsetMaterials.push_back(std::int32_t(m));
    }
    mesh.attributeTable = imported.subsets;
    mesh.subsetCount = UINT(mesh.subsetMaterials.size());
    std::vector<MeshVertex> vertices;
    vertices.reserve(imported.vertices.size());
    for (const Platform::ImportedVertex& v : imported.vertices)
        vertices.push_back({D3DXVECTOR3(v.position[0], v.position[1], v.position[2]),
                            D3DXVECTOR3(v.normal[0], v.normal[1], v.normal[2]), D3DXVECTOR2(v.uv[0], v.uv[1]),
                            D3DXVECTOR3(v.tangent[0], v.tangent[1], v.tangent[2]),
                            D3DXVECTOR3(v.binormal[0], v.binormal[1], v.binormal[2])});
    imported.vertices.clear();
    mesh.setGeometry(std::move(vertices), std::move(imported.indices));
}

} // namespace

// [SECTION] Limits and file reading

bool readMeshFileFromFileLayer(const std::wstring& name, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes,
                               std::wstring& error)
{
    GOBOrder& order = GOBManager::getInstance()->getDefaultOrder();
    File file(L"mesh file");
    if (!file.open(name, order)) {
        error = openFailureReason(name, order);
        if (error.empty())
            error = L"cannot be opened";
        return false;
    }
    const std::int64_t size = file.getEnd() - file.getBegin();
    if (size < 0 || std::uint64_t(size) > maxBytes) {
        error = L"is larger than " + std::to_wstring(maxBytes) + L" bytes";
        return false;
    }
    unsigned char* data = nullptr;
    unsigned read = 0;
    if (!file.readAll(data, read)) {
        error = L"cannot be read";
        return false;
    }
    bytes.assign(data, data + read);
    delete[] data;
    return true;
}

bool isMeshFileName(const std::wstring& name)
{
    const std::wstring lower = lowerAscii(name);
    return endsWith(lower, L".obj") || endsWith(lower, L".gltf") || endsWith(lower, L".glb");
}

// [SECTION] MeshLoader

MeshLoader::MeshLoader(TextureManager* textures) : m_textures(textures), m_reader(readMeshFileFromFileLayer) {}

unsigned MeshLoader::loadList(const std::wstring& listFile, MeshCache& cache)
{
    std::vector<std::uint8_t> bytes;
    std::wstring error;
    if (!m_reader(listFile, m_limits.maxFileBytes, bytes, error) || bytes.size() > m_limits.maxFileBytes) {
        logDataError(listFile, 0, L"mesh list " + (error.empty() ? L"cannot be read" : error) + L"; no mesh loaded");
        return 0;
    }
    XMLNode root;
    if (!readXML(root, decodeFileText(bytes.data(), bytes.size()), 1)) {
        logDataError(listFile, 0, L"mesh list holds no element; no mesh loaded");
        return 0;
    }
    return loadList(root, listFile, cache);
}

unsigned MeshLoader::loadList(const XMLNode& root, const std::wstring& listFile, MeshCache& cache)
{
    if (root.getName() != L"MESHES") {
        logDataError(listFile, root.getLine(),
                     L"mesh list starts with <" + root.getName() + L">, not <MESHES>; no mesh loaded");
        return 0;
    }
    unsigned added = 0;
    const unsigned count = root.getChildCount(L"MESH");
    for (unsigned i = 0; i < count; ++i) {
        const XMLNode* entry = root.getChild(L"MESH", int(i));
        const XMLAttribute* name = entry->getAttribute(L"NAME");
        const XMLAttribute* file = entry->getAttribute(L"FILE");
        if (!name || name->getValue().empty()) {
            logDataError(listFile, entry->getLine(), L"MESH without NAME; skipped");
            continue;
        }
        if (!file || file->getValue().empty()) {
            logDataError(listFile, entry->getLine(), L"MESH \"" + name->getValue() + L"\" without FILE; skipped");
            continue;
        }
        if (cache.findMesh(name->getValue())) {
            logDataError(listFile, entry->getLine(),
                         L"MESH \"" + name->getValue() + L"\" is loaded already; the first one stays");
            continue;
        }
        StaticMesh* mesh = loadMesh(name->getValue(), file->getValue());
        if (!mesh) {
            logDataError(listFile, entry->getLine(), L"MESH \"" + name->getValue() + L"\" not loaded (file \"" +
                                                         file->getValue() + L"\")");
            continue;
        }
        cache.addMesh(mesh);
        ++added;
    }
    return added;
}

StaticMesh* MeshLoader::loadMesh(const std::wstring& name, const std::wstring& file)
{
    const std::wstring fileName = normalizeName(file);
    if (!isMeshFileName(fileName)) {
        logDataError(fileName, 0, L"is no mesh file this program reads (.obj, .gltf, .glb)");
        return nullptr;
    }
    const MeshFileReader& reader = m_reader;
    Platform::MeshImportReader narrowReader = [&reader](const std::string& part, std::uint64_t maxBytes,
                                                        std::vector<std::uint8_t>& bytes, std::string& error) {
        std::wstring reason;
        const bool read = reader(fromUtf8(part), maxBytes, bytes, reason);
        error = toUtf8(reason);
        return read;
    };
    Platform::ImportedMesh imported;
    std::string error;
    if (!Platform::importMesh(toUtf8(fileName), narrowReader, m_limits, imported, error)) {
        logDataError(fileName, 0, fromUtf8(error));
        return nullptr;
    }
    auto* mesh = new StaticMesh(name);
    buildMesh(imported, *mesh, m_textures);
    return mesh;
}

} // namespace Lanthorn
