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

#include <assimp/DefaultLogger.hpp>
#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <assimp/LogStream.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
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

bool hasParentSegment(const std::wstring& normalized)
{
    for (const std::wstring& segment : splitWords(normalized, L"\\"))
        if (segment == L"..")
            return true;
    return false;
}

std::wstring folderOf(const std::wstring& normalized)
{
    const size_t slash = normalized.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : normalized.substr(0, slash);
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

std::wstring fromAiString(const aiString& text)
{
    return fromUtf8(std::string(text.C_Str(), text.length));
}

// [SECTION] Assimp's files

// One file handed to the importer, read from memory.
class ByteStream : public Assimp::IOStream {
public:
    explicit ByteStream(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}

    size_t Read(void* buffer, size_t size, size_t count) override
    {
        if (size == 0 || count == 0 || !buffer)
            return 0;
        const size_t available = (m_bytes.size() - m_position) / size;
        const size_t whole = std::min(count, available);
        if (whole)
            std::memcpy(buffer, m_bytes.data() + m_position, whole * size);
        m_position += whole * size;
        return whole;
    }
    size_t Write(const void*, size_t, size_t) override { return 0; }
    aiReturn Seek(size_t offset, aiOrigin origin) override
    {
        size_t target = 0;
        if (origin == aiOrigin_SET)
            target = offset;
        else if (origin == aiOrigin_CUR)
            target = m_position + offset;
        else if (origin == aiOrigin_END)
            target = m_bytes.size() - std::min(offset, m_bytes.size());
        else
            return aiReturn_FAILURE;
        if (target > m_bytes.size() || target < (origin == aiOrigin_CUR ? m_position : 0))
            return aiReturn_FAILURE;
        m_position = target;
        return aiReturn_SUCCESS;
    }
    size_t Tell() const override { return m_position; }
    size_t FileSize() const override { return m_bytes.size(); }
    void Flush() override {}

private:
    const std::vector<std::uint8_t>& m_bytes;
    size_t m_position = 0;
};

// The importer's view of our files: every name goes through the loader's reader, side files
// only from the mesh file's folder (or below it), each read once.
class ReaderIOSystem : public Assimp::IOSystem {
public:
    ReaderIOSystem(const MeshFileReader& reader, const std::wstring& meshFile, std::uint64_t maxBytes)
        : m_reader(reader)
        , m_meshFile(normalizeName(meshFile))
        , m_folder(folderOf(m_meshFile))
        , m_maxBytes(maxBytes)
    {
    }

    bool Exists(const char* file) const override { return file && fetch(file) != nullptr; }
    char getOsSeparator() const override { return '/'; }
    Assimp::IOStream* Open(const char* file, const char* mode) override
    {
        if (!file || (mode && (std::strchr(mode, 'w') || std::strchr(mode, 'a') || std::strchr(mode, '+'))))
            return nullptr;
        const std::vector<std::uint8_t>* bytes = fetch(file);
        return bytes ? new ByteStream(*bytes) : nullptr;
    }
    void Close(Assimp::IOStream* stream) override { delete stream; }

    // Why files could not be read, one sentence each, for the log line of a failed import.
    const std::wstring& problems() const { return m_problems; }

private:
    struct Entry {
        bool read = false;
        std::vector<std::uint8_t> bytes;
    };

    const std::vector<std::uint8_t>* fetch(const char* file) const
    {
        const std::wstring name = normalizeName(fromUtf8(file));
        auto found = m_files.find(name);
        if (found == m_files.end()) {
            Entry entry;
            std::wstring error;
            if (name != m_meshFile && !mayReadSideFile(name))
                error = L"lies outside the mesh file's folder";
            else if (m_reader(name, m_maxBytes, entry.bytes, error) && entry.bytes.size() <= m_maxBytes)
                entry.read = true;
            else if (error.empty())
                error = L"is larger than " + std::to_wstring(m_maxBytes) + L" bytes";
            if (!entry.read) {
                entry.bytes.clear();
                m_problems += L" \"" + name + L"\" " + error + L".";
            }
            found = m_files.emplace(name, std::move(entry)).first;
        }
        return found->second.read ? &found->second.bytes : nullptr;
    }

    bool mayReadSideFile(const std::wstring& name) const
    {
        if (name.empty() || hasParentSegment(name) || name.find(L':') != std::wstring::npos)
            return false;
        if (m_folder.empty())
            return name[0] != L'\\';
        return (name.size() > m_folder.size() && name.compare(0, m_folder.size(), m_folder) == 0 &&
                                    name[m_folder.size()] == L'\\');
    }

    const MeshFileReader& m_reader;
    std::wstring m_meshFile;
    std::wstring m_folder;
    std::uint64_t m_maxBytes;
    mutable std::map<std::wstring, Entry> m_files;
    mutable std::wstring m_problems;
};

// [SECTION] The importer's warnings

// Collects the importer's warnings and errors while it lives. Some damage the importer
// repairs with only a warning (faces whose indices lie past the vertices are dropped); the
// loader refuses such files instead of drawing what is left of them.
class ImportWarnings {
public:
    ImportWarnings()
    {
        Assimp::DefaultLogger::create("", Assimp::Logger::NORMAL, 0);
        Assimp::DefaultLogger::get()->attachStream(new Stream(m_text), Assimp::Logger::Warn | Assimp::Logger::Err);
    }
    ~ImportWarnings() { Assimp::DefaultLogger::kill(); } // frees the stream
    ImportWarnings(const ImportWarnings&) = delete;
    ImportWarnings& operator=(const ImportWarnings&) = delete;

    // The first warning that tells of indices past the vertices; empty when none did.
    std::wstring indexDamage() const
    {
        for (const char* sign : {"out-of-range", "out of range"}) {
            const size_t at = m_text->find(sign);
            if (at == std::string::npos)
                continue;
            const size_t begin = m_text->rfind('\n', at);
            const size_t end = m_text->find('\n', at);
            std::string line = m_text->substr(begin == std::string::npos ? 0 : begin + 1,
                                              end == std::string::npos ? std::string::npos : end - begin - 1);
            const size_t prefix = line.find(": "); // "Warn,  T0: "
            if (prefix != std::string::npos && prefix < at)
                line.erase(0, prefix + 2);
            return fromUtf8(line);
        }
        return std::wstring();
    }

private:
    class Stream : public Assimp::LogStream {
    public:
        explicit Stream(std::shared_ptr<std::string> text) : m_text(std::move(text)) {}
        void write(const char* message) override
        {
            if (message && m_text->size() < 65536)
                *m_text += message;
        }

    private:
        std::shared_ptr<std::string> m_text;
    };

    std::shared_ptr<std::string> m_text = std::make_shared<std::string>();
};

// [SECTION] Checks after the import

// Checks what the importer read before anything is computed from it: every index names a
// vertex of its mesh, every node names existing meshes, and the vertices and faces the node
// transforms will produce stay within the limits. False with the reason in `error`.
bool checkScene(const aiScene& scene, const MeshLimits& limits, std::wstring& error)
{
    if (!scene.mRootNode || scene.mNumMeshes == 0 || !scene.mMeshes) {
        error = L"holds no mesh";
        return false;
    }
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        const aiMesh* mesh = scene.mMeshes[m];
        if (!mesh || !mesh->mVertices || (mesh->mNumFaces && !mesh->mFaces)) {
            error = L"holds a mesh without vertices";
            return false;
        }
        if (mesh->mNumFaces > limits.maxFaces || mesh->mNumVertices > limits.maxVertices) {
            error = L"holds a mesh of " + std::to_wstring(mesh->mNumVertices) + L" vertices and " +
                    std::to_wstring(mesh->mNumFaces) + L" faces, more than " + std::to_wstring(limits.maxVertices) +
                    L" and " + std::to_wstring(limits.maxFaces) + L" are allowed";
            return false;
        }
        std::uint64_t indices = 0;
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices && !face.mIndices) {
                error = L"holds a face without indices";
                return false;
            }
            // Polygons become triangles: their corners bound the triangles they give.
            indices += face.mNumIndices;
            if (indices > 3ull * limits.maxFaces) {
                error = L"holds faces of more than " + std::to_wstring(3ull * limits.maxFaces) +
                        L" corners in one mesh";
                return false;
            }
            for (unsigned i = 0; i < face.mNumIndices; ++i)
                if (face.mIndices[i] >= mesh->mNumVertices) {
                    error = L"has an index (" + std::to_wstring(face.mIndices[i]) + L") past the " +
                            std::to_wstring(mesh->mNumVertices) + L" vertices of its mesh";
                    return false;
                }
        }
    }
    // The meshes as the nodes place them (a mesh placed twice counts twice).
    std::uint64_t vertices = 0, faces = 0, nodes = 0;
    std::vector<const aiNode*> pending{scene.mRootNode};
    while (!pending.empty()) {
        const aiNode* node = pending.back();
        pending.pop_back();
        if (++nodes > limits.maxVertices) {
            error = L"has more nodes than " + std::to_wstring(limits.maxVertices);
            return false;
        }
        for (unsigned i = 0; i < node->mNumMeshes; ++i) {
            if (!node->mMeshes || node->mMeshes[i] >= scene.mNumMeshes) {
                error = L"has a node naming a mesh it does not hold";
                return false;
            }
            vertices += scene.mMeshes[node->mMeshes[i]]->mNumVertices;
            faces += scene.mMeshes[node->mMeshes[i]]->mNumFaces;
        }
        if (vertices > limits.maxVertices || faces > limits.maxFaces) {
            error = L"places more than " + std::to_wstring(limits.maxVertices) + L" vertices or " +
                    std::to_wstring(limits.maxFaces) + L" faces";
            return false;
        }
        for (unsigned i = 0; i < node->mNumChildren; ++i)
            if (node->mChildren && node->mChildren[i])
                pending.push_back(node->mChildren[i]);
    }
    return true;
}

// [SECTION] Building the static mesh

D3DCOLORVALUE colourOf(const aiMaterial& material, const char* key, unsigned type, unsigned index,
                       const D3DCOLORVALUE& fallback)
{
    aiColor4D colour;
    if (aiGetMaterialColor(&material, key, type, index, &colour) != AI_SUCCESS)
        return fallback;
    return D3DCOLORVALUE{colour.r, colour.g, colour.b, colour.a};
}

D3DMATERIAL9 materialOf(const aiMaterial& material)
{
    D3DMATERIAL9 out;
    const D3DCOLORVALUE white{1.0f, 1.0f, 1.0f, 1.0f};
    const D3DCOLORVALUE black{0.0f, 0.0f, 0.0f, 1.0f};
    out.Diffuse = colourOf(material, AI_MATKEY_COLOR_DIFFUSE, colourOf(material, AI_MATKEY_BASE_COLOR, white));
    out.Ambient = colourOf(material, AI_MATKEY_COLOR_AMBIENT, black);
    out.Specular = colourOf(material, AI_MATKEY_COLOR_SPECULAR, black);
    out.Emissive = colourOf(material, AI_MATKEY_COLOR_EMISSIVE, black);
    float opacity = 1.0f;
    if (aiGetMaterialFloat(&material, AI_MATKEY_OPACITY, &opacity) == AI_SUCCESS)
        out.Diffuse.a = opacity;
    float power = 0.0f;
    if (aiGetMaterialFloat(&material, AI_MATKEY_SHININESS, &power) == AI_SUCCESS)
        out.Power = power;
    return out;
}

// The texture the file names for the first of the kinds that has one; null when the file
// names none or the manager holds no texture of that name.
BaseTexture* textureOf(const aiMaterial& material, std::initializer_list<aiTextureType> kinds,
                       const TextureManager* textures)
{
    if (!textures)
        return nullptr;
    for (aiTextureType kind : kinds) {
        aiString path;
        if (material.GetTextureCount(kind) == 0 || material.GetTexture(kind, 0, &path) != AI_SUCCESS)
            continue;
        const std::wstring name = fromAiString(path);
        if (name.empty() || name[0] == L'*') // a picture inside the file: no name to look up
            continue;
        for (const std::wstring& candidate : {name, withBackslashes(name), stemOf(name)})
            if (BaseTexture* texture = textures->getTexture(candidate))
                return texture;
        return nullptr;
    }
    return nullptr;
}

D3DXVECTOR3 vectorOf(const aiVector3D& v)
{
    return D3DXVECTOR3(v.x, v.y, v.z);
}

// Fills the mesh from the processed scene: one subset per material used, in the order the
// materials are first used. False when the scene holds no triangle.
bool buildMesh(const aiScene& scene, StaticMesh& mesh, const TextureManager* textures)
{
    std::vector<unsigned> materialOrder;
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        const aiMesh* part = scene.mMeshes[m];
        if (part && part->mNumFaces && (part->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) &&
            std::find(materialOrder.begin(), materialOrder.end(), part->mMaterialIndex) == materialOrder.end())
            materialOrder.push_back(part->mMaterialIndex);
    }

    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    for (unsigned material : materialOrder) {
        D3DXATTRIBUTERANGE range;
        range.AttribId = DWORD(mesh.attributeTable.size());
        range.FaceStart = DWORD(indices.size() / 3);
        range.VertexStart = DWORD(vertices.size());
        for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
            const aiMesh* part = scene.mMeshes[m];
            if (!part || part->mMaterialIndex != material || !(part->mPrimitiveTypes & aiPrimitiveType_TRIANGLE))
                continue;
            const std::uint32_t base = std::uint32_t(vertices.size());
            for (unsigned v = 0; v < part->mNumVertices; ++v) {
                MeshVertex vertex{};
                vertex.position = vectorOf(part->mVertices[v]);
                if (part->mNormals)
                    vertex.normal = vectorOf(part->mNormals[v]);
                if (part->mTextureCoords[0])
                    vertex.uv = D3DXVECTOR2(part->mTextureCoords[0][v].x, part->mTextureCoords[0][v].y);
                if (part->mTangents)
                    vertex.tangent = vectorOf(part->mTangents[v]);
                if (part->mBitangents)
                    vertex.binormal = vectorOf(part->mBitangents[v]);
                vertices.push_back(vertex);
            }
            for (unsigned f = 0; f < part->mNumFaces; ++f) {
                const aiFace& face = part->mFaces[f];
                if (face.mNumIndices != 3)
                    continue;
                for (unsigned i = 0; i < 3; ++i)
                    indices.push_back(base + face.mIndices[i]);
            }
        }
        range.FaceCount = DWORD(indices.size() / 3) - range.FaceStart;
        range.VertexCount = DWORD(vertices.size()) - range.VertexStart;
        if (range.FaceCount == 0)
            continue;
        const unsigned index = unsigned(mesh.materials.size());
        const aiMaterial* source =
            material < scene.mNumMaterials && scene.mMaterials ? scene.mMaterials[material] : nullptr;
        mesh.materials.push_back(source ? materialOf(*source) : D3DMATERIAL9{});
        if (source)
            mesh.setTextures(index, textureOf(*source, {aiTextureType_DIFFUSE, aiTextureType_BASE_COLOR}, textures),
                             textureOf(*source, {aiTextureType_NORMALS, aiTextureType_HEIGHT}, textures),
                             textureOf(*source, {aiTextureType_REFLECTION}, textures));
        else
            mesh.setTextures(index, nullptr, nullptr, nullptr);
        mesh.subsetMaterials.push_back(std::int32_t(index));
        range.AttribId = index;
        mesh.attributeTable.push_back(range);
    }
    if (indices.empty())
        return false;
    mesh.subsetCount = UINT(mesh.subsetMaterials.size());
    mesh.setGeometry(std::move(vertices), std::move(indices));
    return true;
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
    auto* files = new ReaderIOSystem(m_reader, fileName, m_limits.maxFileBytes);
    Assimp::Importer importer;
    importer.SetIOHandler(files); // the importer owns it from here
    // Points and lines are dropped; only triangles are drawn.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    const aiScene* scene = nullptr;
    std::wstring error;
    ImportWarnings warnings;
    try {
        scene = importer.ReadFile(toUtf8(fileName), 0);
        if (!scene)
            error = L"cannot be imported: " + fromUtf8(importer.GetErrorString()) + files->problems();
        else if (!warnings.indexDamage().empty()) {
            error = L"has indices past its vertices: " + warnings.indexDamage();
            scene = nullptr;
        } else if (!checkScene(*scene, m_limits, error))
            scene = nullptr;
        else {
            scene = importer.ApplyPostProcessing(
                aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_PreTransformVertices |
                aiProcess_GenSmoothNormals | aiProcess_CalcTangentSpace | aiProcess_JoinIdenticalVertices |
                aiProcess_ConvertToLeftHanded | aiProcess_ValidateDataStructure);
            if (!scene)
                error = L"cannot be processed: " + fromUtf8(importer.GetErrorString());
        }
    } catch (const std::exception& failure) {
        scene = nullptr;
        error = L"cannot be imported: " + fromUtf8(failure.what());
    }
    if (!scene) {
        logDataError(fileName, 0, error);
        return nullptr;
    }
    auto* mesh = new StaticMesh(name);
    if (!buildMesh(*scene, *mesh, m_textures)) {
        logDataError(fileName, 0, L"holds no triangle");
        mesh->release();
        return nullptr;
    }
    return mesh;
}

} // namespace Lanthorn
