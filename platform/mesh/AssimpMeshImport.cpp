// The mesh importer module (libquindle_meshimport.so): Assimp behind `importMesh` of
// platform/MeshImport.h, which loads this module the first time a mesh file is read. It links
// Assimp and the standard library only, and hands out two C functions, `MESH_IMPORT_FUNCTION`
// and `ANIMATED_MESH_IMPORT_FUNCTION`.
//
// [SECTION] Names
// [SECTION] glTF checks before the import
// [SECTION] Assimp's files
// [SECTION] The importer's warnings
// [SECTION] Checks after the import
// [SECTION] Building the result
// [SECTION] Building an animated result
// [SECTION] The module's functions

#include "platform/MeshImport.h"

#include <assimp/BaseImporter.h>
#include <assimp/DefaultLogger.hpp>
#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <assimp/LogStream.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace Platform {

namespace {

// [SECTION] Names

// The name's pieces between backslashes, empty ones dropped.
std::vector<std::string> segmentsOf(const std::string& name)
{
    std::vector<std::string> segments;
    size_t begin = 0;
    while (begin <= name.size()) {
        const size_t end = std::min(name.find('\\', begin), name.size());
        if (end > begin)
            segments.push_back(name.substr(begin, end - begin));
        begin = end + 1;
    }
    return segments;
}

// The name with "/" as "\", runs of "\" and "." segments removed (a leading "\" stays).
std::string normalizeName(std::string name)
{
    std::replace(name.begin(), name.end(), '/', '\\');
    std::string out = !name.empty() && name[0] == '\\' ? "\\" : "";
    for (const std::string& segment : segmentsOf(name)) {
        if (segment == ".")
            continue;
        if (!out.empty() && out.back() != '\\')
            out += '\\';
        out += segment;
    }
    return out;
}

bool hasParentSegment(const std::string& normalized)
{
    for (const std::string& segment : segmentsOf(normalized))
        if (segment == "..")
            return true;
    return false;
}

std::string folderOf(const std::string& normalized)
{
    const size_t slash = normalized.rfind('\\');
    return slash == std::string::npos ? std::string() : normalized.substr(0, slash);
}

// Drops what an MTL material library says before its first "newmtl": those statements belong
// to no material, and the importer's library reader writes through an empty material when
// one of them is a picture followed by a number (it crashes on "norm x.png" then "aniso 1").
void dropStatementsBeforeFirstMaterial(std::vector<std::uint8_t>& bytes)
{
    size_t line = 0;
    while (line < bytes.size()) {
        size_t word = line;
        while (word < bytes.size() && (bytes[word] == ' ' || bytes[word] == '\t'))
            ++word;
        static const char kNew[] = "newmtl";
        if (bytes.size() - word >= 6 && std::memcmp(&bytes[word], kNew, 6) == 0)
            break;
        while (line < bytes.size() && bytes[line] != '\n' && bytes[line] != '\r')
            ++line;
        while (line < bytes.size() && (bytes[line] == '\n' || bytes[line] == '\r'))
            ++line;
    }
    bytes.erase(bytes.begin(), bytes.begin() + std::ptrdiff_t(line));
}

bool endsWithNoCase(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i])
            return false;
    return true;
}

// [SECTION] glTF checks before the import

// A strict reader of a glTF file's JSON that checks what the importer relies on without
// checking it itself: every skin names its inverse bind matrices (the importer reads through
// a null accessor otherwise), and nothing nests deeper than the importer's recursive reader
// can follow. Keys are compared after their escapes are decoded, as the importer reads them.
class GltfJsonCheck {
public:
    static constexpr int MAX_DEPTH = 64;

    GltfJsonCheck(const std::uint8_t* data, size_t size)
        : m_at(reinterpret_cast<const char*>(data)), m_end(reinterpret_cast<const char*>(data) + size)
    {
    }

    // Empty when the JSON passes; else why not (a phrase after the file's name).
    std::string run()
    {
        if (m_end - m_at >= 3 && std::memcmp(m_at, "\xEF\xBB\xBF", 3) == 0)
            m_at += 3;
        blanks();
        const bool object = m_at < m_end && *m_at == '{';
        const bool read = object && value(0, Role::Root);
        blanks();
        if ((!read || m_at != m_end) && m_problem.empty())
            m_problem = "holds no valid JSON object";
        return m_problem;
    }

private:
    enum class Role { Root, Other, Skins, Skin };

    void blanks()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
    }

    bool take(char c)
    {
        blanks();
        if (m_at < m_end && *m_at == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    // A string, its escapes decoded into `out` (characters past ASCII as '?').
    bool string(std::string& out)
    {
        if (!take('"'))
            return false;
        while (m_at < m_end && *m_at != '"') {
            char c = *m_at++;
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c == '\\') {
                if (m_at >= m_end)
                    return false;
                const char e = *m_at++;
                if (e == 'u') {
                    if (m_end - m_at < 4)
                        return false;
                    unsigned code = 0;
                    for (int i = 0; i < 4; ++i) {
                        const char h = *m_at++;
                        if (!std::isxdigit(static_cast<unsigned char>(h)))
                            return false;
                        code = code * 16 + unsigned(std::isdigit(static_cast<unsigned char>(h)) ? h - '0'
                                                                                               : (h | 0x20) - 'a' + 10);
                    }
                    c = code < 0x80 ? char(code) : '?';
                } else {
                    const char* plain = "\"\\/bfnrt";
                    const char* decoded = "\"\\/\b\f\n\r\t";
                    const char* found = std::strchr(plain, e);
                    if (!found || !e)
                        return false;
                    c = decoded[found - plain];
                }
            }
            if (out.size() < 256)
                out += c;
        }
        return take('"');
    }

    bool literal()
    {
        for (const char* word : {"true", "false", "null"}) {
            const size_t n = std::strlen(word);
            if (size_t(m_end - m_at) >= n && std::memcmp(m_at, word, n) == 0) {
                m_at += n;
                return true;
            }
        }
        if (m_at >= m_end || (*m_at != '-' && !std::isdigit(static_cast<unsigned char>(*m_at))))
            return false;
        ++m_at;
        while (m_at < m_end && (std::isdigit(static_cast<unsigned char>(*m_at)) || std::strchr("+-.eE", *m_at)))
            ++m_at;
        return true;
    }

    bool value(int depth, Role role)
    {
        if (depth > MAX_DEPTH) {
            m_problem = "nests deeper than " + std::to_string(MAX_DEPTH) + " levels";
            return false;
        }
        blanks();
        if (m_at >= m_end)
            return false;
        if (*m_at == '{')
            return object(depth, role);
        if (*m_at == '[')
            return array(depth, role);
        if (role == Role::Skin) {
            m_problem = "has a skin that is no object";
            return false;
        }
        std::string ignored;
        return *m_at == '"' ? string(ignored) : literal();
    }

    bool object(int depth, Role role)
    {
        take('{');
        bool inverseBindMatrices = false;
        if (!take('}')) {
            do {
                std::string key;
                if (!string(key) || !take(':'))
                    return false;
                Role inner = Role::Other;
                if (role == Role::Root && key == "skins")
                    inner = Role::Skins;
                else if (role == Role::Skins)
                    inner = Role::Skin; // glTF 1.0 keeps its skins by name
                if (role == Role::Skin && key == "inverseBindMatrices")
                    inverseBindMatrices = true;
                if (!value(depth + 1, inner))
                    return false;
            } while (take(','));
            if (!take('}'))
                return false;
        }
        if (role == Role::Skin && !inverseBindMatrices) {
            m_problem = "has a skin without inverse bind matrices";
            return false;
        }
        return true;
    }

    bool array(int depth, Role role)
    {
        take('[');
        if (role == Role::Skin) {
            m_problem = "has a skin that is no object";
            return false;
        }
        if (take(']'))
            return true;
        do {
            if (!value(depth + 1, role == Role::Skins ? Role::Skin : Role::Other))
                return false;
        } while (take(','));
        return take(']');
    }

    const char* m_at;
    const char* m_end;
    std::string m_problem;
};

std::uint32_t word32(const std::vector<std::uint8_t>& bytes, size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Why the glTF file (".gltf" JSON, or ".glb" with its JSON chunk) must not reach the importer;
// empty when it may. The importer allocates what a binary file's header and chunks claim before
// it compares that with the file, so every length must lie within the file.
std::string gltfProblem(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    if (endsWithNoCase(name, ".gltf"))
        return GltfJsonCheck(bytes.data(), bytes.size()).run();
    if (!endsWithNoCase(name, ".glb"))
        return std::string();
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0)
        return "is no binary glTF file";
    // Header: "glTF", version, length; then the first chunk's (or, in version 1, the
    // content's) length and kind, and from byte 20 the JSON.
    const std::string longer = "has a binary header or chunk longer than the file";
    if (word32(bytes, 8) > bytes.size())
        return longer;
    const std::uint32_t json = word32(bytes, 12);
    if (json > bytes.size() - 20)
        return longer;
    if (word32(bytes, 4) != 1) {
        size_t at = 12;
        while (bytes.size() - at >= 8) {
            const std::uint64_t chunk = word32(bytes, at);
            if (chunk > bytes.size() - at - 8)
                return longer;
            at += 8 + size_t(chunk);
        }
    }
    return GltfJsonCheck(bytes.data() + 20, json).run();
}

// The importer tries every reader it has on a file its glTF readers turn down, and some of
// those readers overrun their buffers on such content: for a glTF file, only the glTF readers
// stay registered (the ones taken out are the caller's to free, and freed here).
void keepOnlyGltfReaders(Assimp::Importer& importer, const std::string& file)
{
    if (!endsWithNoCase(file, ".gltf") && !endsWithNoCase(file, ".glb"))
        return;
    std::vector<Assimp::BaseImporter*> others;
    for (size_t i = 0; i < importer.GetImporterCount(); ++i) {
        const aiImporterDesc* info = importer.GetImporterInfo(i);
        const std::string extensions = info && info->mFileExtensions ? info->mFileExtensions : "";
        bool gltf = false;
        for (const std::string& word : {std::string("gltf"), std::string("glb")}) {
            size_t at = extensions.find(word);
            while (at != std::string::npos && !gltf) {
                const size_t after = at + word.size();
                gltf = (at == 0 || extensions[at - 1] == ' ') && (after == extensions.size() || extensions[after] == ' ');
                at = extensions.find(word, at + 1);
            }
        }
        if (!gltf)
            others.push_back(importer.GetImporter(i));
    }
    for (Assimp::BaseImporter* other : others)
        if (other && importer.UnregisterLoader(other) == AI_SUCCESS)
            delete other;
}

// [SECTION] Assimp's files

// One file handed to the importer, read from memory. While it lives it is listed in `live`,
// the set of its file system, which frees the streams the importer leaves open (some of its
// error paths do).
class ByteStream : public Assimp::IOStream {
public:
    ByteStream(const std::vector<std::uint8_t>& bytes, std::set<ByteStream*>& live) : m_bytes(bytes), m_live(live)
    {
        m_live.insert(this);
    }
    ~ByteStream() override { m_live.erase(this); }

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
    std::set<ByteStream*>& m_live;
    size_t m_position = 0;
};

// The importer's view of our files: every name goes through the loader's reader, side files
// only from the mesh file's folder (or below it), each read once.
class ReaderIOSystem : public Assimp::IOSystem {
public:
    ReaderIOSystem(const MeshImportReader& reader, const std::string& meshFile, std::uint64_t maxBytes)
        : m_reader(reader)
        , m_meshFile(normalizeName(meshFile))
        , m_folder(folderOf(m_meshFile))
        , m_maxBytes(maxBytes)
    {
    }
    // Frees the streams the importer did not close.
    ~ReaderIOSystem() override
    {
        while (!m_streams.empty())
            delete *m_streams.begin();
    }

    bool Exists(const char* file) const override { return file && fetch(file) != nullptr; }
    char getOsSeparator() const override { return '/'; }
    Assimp::IOStream* Open(const char* file, const char* mode) override
    {
        if (!file || (mode && (std::strchr(mode, 'w') || std::strchr(mode, 'a') || std::strchr(mode, '+'))))
            return nullptr;
        const std::vector<std::uint8_t>* bytes = fetch(file);
        return bytes ? new ByteStream(*bytes, m_streams) : nullptr;
    }
    void Close(Assimp::IOStream* stream) override { delete stream; }

    // Why files could not be read, one sentence each, for the log line of a failed import.
    const std::string& problems() const { return m_problems; }

private:
    struct Entry {
        bool read = false;
        std::vector<std::uint8_t> bytes;
    };

    const std::vector<std::uint8_t>* fetch(const char* file) const
    {
        const std::string name = normalizeName(file);
        auto found = m_files.find(name);
        if (found == m_files.end()) {
            Entry entry;
            std::string error;
            if (name != m_meshFile && !mayReadSideFile(name))
                error = "lies outside the mesh file's folder";
            else if (m_reader(name, m_maxBytes, entry.bytes, error) && entry.bytes.size() <= m_maxBytes) {
                entry.read = true;
                if (endsWithNoCase(name, ".mtl"))
                    dropStatementsBeforeFirstMaterial(entry.bytes);
                if (name == m_meshFile) {
                    error = gltfProblem(name, entry.bytes);
                    entry.read = error.empty();
                }
            } else if (error.empty())
                error = "is larger than " + std::to_string(m_maxBytes) + " bytes";
            if (!entry.read) {
                entry.bytes.clear();
                m_problems += " \"" + name + "\" " + error + ".";
            }
            found = m_files.emplace(name, std::move(entry)).first;
        }
        return found->second.read ? &found->second.bytes : nullptr;
    }

    bool mayReadSideFile(const std::string& name) const
    {
        if (name.empty() || hasParentSegment(name) || name.find(':') != std::string::npos)
            return false;
        if (m_folder.empty())
            return name[0] != '\\';
        return name.size() > m_folder.size() && name.compare(0, m_folder.size(), m_folder) == 0 &&
               name[m_folder.size()] == '\\';
    }

    const MeshImportReader& m_reader;
    std::string m_meshFile;
    std::string m_folder;
    std::uint64_t m_maxBytes;
    mutable std::map<std::string, Entry> m_files;
    std::set<ByteStream*> m_streams; // the streams open now
    mutable std::string m_problems;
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
    std::string indexDamage() const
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
            return line;
        }
        return std::string();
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
bool checkScene(const aiScene& scene, const MeshLimits& limits, std::string& error)
{
    if (!scene.mRootNode || scene.mNumMeshes == 0 || !scene.mMeshes) {
        error = "holds no mesh";
        return false;
    }
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        const aiMesh* mesh = scene.mMeshes[m];
        if (!mesh || !mesh->mVertices || (mesh->mNumFaces && !mesh->mFaces)) {
            error = "holds a mesh without vertices";
            return false;
        }
        if (mesh->mNumFaces > limits.maxFaces || mesh->mNumVertices > limits.maxVertices) {
            error = "holds a mesh of " + std::to_string(mesh->mNumVertices) + " vertices and " +
                    std::to_string(mesh->mNumFaces) + " faces, more than " + std::to_string(limits.maxVertices) +
                    " and " + std::to_string(limits.maxFaces) + " are allowed";
            return false;
        }
        std::uint64_t indices = 0;
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices && !face.mIndices) {
                error = "holds a face without indices";
                return false;
            }
            // Polygons become triangles: their corners bound the triangles they give.
            indices += face.mNumIndices;
            if (indices > 3ull * limits.maxFaces) {
                error = "holds faces of more than " + std::to_string(3ull * limits.maxFaces) +
                        " corners in one mesh";
                return false;
            }
            for (unsigned i = 0; i < face.mNumIndices; ++i)
                if (face.mIndices[i] >= mesh->mNumVertices) {
                    error = "has an index (" + std::to_string(face.mIndices[i]) + ") past the " +
                            std::to_string(mesh->mNumVertices) + " vertices of its mesh";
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
            error = "has more nodes than " + std::to_string(limits.maxVertices);
            return false;
        }
        for (unsigned i = 0; i < node->mNumMeshes; ++i) {
            if (!node->mMeshes || node->mMeshes[i] >= scene.mNumMeshes) {
                error = "has a node naming a mesh it does not hold";
                return false;
            }
            vertices += scene.mMeshes[node->mMeshes[i]]->mNumVertices;
            faces += scene.mMeshes[node->mMeshes[i]]->mNumFaces;
        }
        if (vertices > limits.maxVertices || faces > limits.maxFaces) {
            error = "places more than " + std::to_string(limits.maxVertices) + " vertices or " +
                    std::to_string(limits.maxFaces) + " faces";
            return false;
        }
        for (unsigned i = 0; i < node->mNumChildren; ++i)
            if (node->mChildren && node->mChildren[i])
                pending.push_back(node->mChildren[i]);
    }
    return true;
}

// [SECTION] Building the result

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

// The picture's file name for the first of the kinds the material names one for; empty when
// it names none, or only a picture inside the file ("*0").
std::string pictureOf(const aiMaterial& material, std::initializer_list<aiTextureType> kinds)
{
    for (aiTextureType kind : kinds) {
        aiString path;
        if (material.GetTextureCount(kind) == 0 || material.GetTexture(kind, 0, &path) != AI_SUCCESS)
            continue;
        const std::string name(path.C_Str(), path.length);
        return !name.empty() && name[0] == '*' ? std::string() : name;
    }
    return std::string();
}

void copy3(float* out, const aiVector3D& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Fills the result from the processed scene: one subset per material used, in the order the
// materials are first used. False when the scene holds no triangle.
bool buildResult(const aiScene& scene, ImportedMesh& out)
{
    std::vector<unsigned> materialOrder;
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        const aiMesh* part = scene.mMeshes[m];
        if (part && part->mNumFaces && (part->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) &&
            std::find(materialOrder.begin(), materialOrder.end(), part->mMaterialIndex) == materialOrder.end())
            materialOrder.push_back(part->mMaterialIndex);
    }
    for (unsigned material : materialOrder) {
        D3DXATTRIBUTERANGE range;
        range.FaceStart = DWORD(out.indices.size() / 3);
        range.VertexStart = DWORD(out.vertices.size());
        for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
            const aiMesh* part = scene.mMeshes[m];
            if (!part || part->mMaterialIndex != material || !(part->mPrimitiveTypes & aiPrimitiveType_TRIANGLE))
                continue;
            const std::uint32_t base = std::uint32_t(out.vertices.size());
            for (unsigned v = 0; v < part->mNumVertices; ++v) {
                ImportedVertex vertex{};
                copy3(vertex.position, part->mVertices[v]);
                if (part->mNormals)
                    copy3(vertex.normal, part->mNormals[v]);
                if (part->mTextureCoords[0]) {
                    vertex.uv[0] = part->mTextureCoords[0][v].x;
                    vertex.uv[1] = part->mTextureCoords[0][v].y;
                }
                if (part->mTangents)
                    copy3(vertex.tangent, part->mTangents[v]);
                if (part->mBitangents)
                    copy3(vertex.binormal, part->mBitangents[v]);
                out.vertices.push_back(vertex);
            }
            for (unsigned f = 0; f < part->mNumFaces; ++f) {
                const aiFace& face = part->mFaces[f];
                if (face.mNumIndices != 3)
                    continue;
                for (unsigned i = 0; i < 3; ++i)
                    out.indices.push_back(base + face.mIndices[i]);
            }
        }
        range.FaceCount = DWORD(out.indices.size() / 3) - range.FaceStart;
        range.VertexCount = DWORD(out.vertices.size()) - range.VertexStart;
        if (range.FaceCount == 0)
            continue;
        range.AttribId = DWORD(out.materials.size());
        ImportedMaterial imported;
        const aiMaterial* source =
            material < scene.mNumMaterials && scene.mMaterials ? scene.mMaterials[material] : nullptr;
        if (source) {
            imported.material = materialOf(*source);
            imported.diffuseMap = pictureOf(*source, {aiTextureType_DIFFUSE, aiTextureType_BASE_COLOR});
            imported.bumpMap = pictureOf(*source, {aiTextureType_NORMALS, aiTextureType_HEIGHT});
            imported.reflectionMap = pictureOf(*source, {aiTextureType_REFLECTION});
        }
        out.materials.push_back(imported);
        out.subsets.push_back(range);
    }
    return !out.indices.empty();
}

// [SECTION] Building an animated result

// Assimp's column-vector matrix as Direct3D's row-vector one (the transpose).
void copyMatrix(float* out, const aiMatrix4x4& m)
{
    const float rows[16] = {m.a1, m.b1, m.c1, m.d1, m.a2, m.b2, m.c2, m.d2,
                            m.a3, m.b3, m.c3, m.d3, m.a4, m.b4, m.c4, m.d4};
    std::memcpy(out, rows, sizeof rows);
}

// One mesh of the scene as a container: its vertices, its triangles as one subset of its
// material, and its bones.
ImportedContainer containerOf(const aiScene& scene, const aiMesh& part)
{
    ImportedContainer container;
    container.name = part.mName.C_Str();
    ImportedMesh& out = container.mesh;
    for (unsigned v = 0; v < part.mNumVertices; ++v) {
        ImportedVertex vertex{};
        copy3(vertex.position, part.mVertices[v]);
        if (part.mNormals)
            copy3(vertex.normal, part.mNormals[v]);
        if (part.mTextureCoords[0]) {
            vertex.uv[0] = part.mTextureCoords[0][v].x;
            vertex.uv[1] = part.mTextureCoords[0][v].y;
        }
        if (part.mTangents)
            copy3(vertex.tangent, part.mTangents[v]);
        if (part.mBitangents)
            copy3(vertex.binormal, part.mBitangents[v]);
        out.vertices.push_back(vertex);
    }
    for (unsigned f = 0; f < part.mNumFaces; ++f) {
        const aiFace& face = part.mFaces[f];
        if (face.mNumIndices != 3)
            continue;
        for (unsigned i = 0; i < 3; ++i)
            out.indices.push_back(face.mIndices[i]);
    }
    if (out.indices.empty())
        return container;
    D3DXATTRIBUTERANGE range{};
    range.FaceCount = DWORD(out.indices.size() / 3);
    range.VertexCount = DWORD(out.vertices.size());
    out.subsets.push_back(range);
    ImportedMaterial material;
    const aiMaterial* source =
        part.mMaterialIndex < scene.mNumMaterials && scene.mMaterials ? scene.mMaterials[part.mMaterialIndex] : nullptr;
    if (source) {
        material.material = materialOf(*source);
        material.diffuseMap = pictureOf(*source, {aiTextureType_DIFFUSE, aiTextureType_BASE_COLOR});
        material.bumpMap = pictureOf(*source, {aiTextureType_NORMALS, aiTextureType_HEIGHT});
        material.reflectionMap = pictureOf(*source, {aiTextureType_REFLECTION});
    }
    out.materials.push_back(material);
    for (unsigned b = 0; b < part.mNumBones && part.mBones; ++b) {
        const aiBone* source = part.mBones[b];
        if (!source)
            continue;
        ImportedBone bone;
        bone.frameName = source->mName.C_Str();
        copyMatrix(bone.offset, source->mOffsetMatrix);
        for (unsigned w = 0; w < source->mNumWeights && source->mWeights; ++w) {
            bone.vertices.push_back(source->mWeights[w].mVertexId);
            bone.weights.push_back(source->mWeights[w].mWeight);
        }
        container.bones.push_back(std::move(bone));
    }
    return container;
}

// The frames, parents first, with their containers.
void buildFrames(const aiScene& scene, ImportedAnimatedMesh& out)
{
    struct Pending {
        const aiNode* node;
        int parent;
    };
    std::vector<Pending> pending{{scene.mRootNode, -1}};
    while (!pending.empty()) {
        const Pending step = pending.back();
        pending.pop_back();
        ImportedFrame frame;
        frame.name = step.node->mName.C_Str();
        frame.parent = step.parent;
        copyMatrix(frame.transform, step.node->mTransformation);
        for (unsigned i = 0; i < step.node->mNumMeshes; ++i) {
            const aiMesh* part = scene.mMeshes[step.node->mMeshes[i]];
            if (part && part->mNumFaces && (part->mPrimitiveTypes & aiPrimitiveType_TRIANGLE))
                frame.containers.push_back(containerOf(scene, *part));
        }
        const int index = int(out.frames.size());
        out.frames.push_back(std::move(frame));
        for (unsigned i = step.node->mNumChildren; i-- > 0;)
            if (step.node->mChildren && step.node->mChildren[i])
                pending.push_back({step.node->mChildren[i], index});
    }
}

// The animations with their times in seconds; keys stay in the file's order (the engine
// refuses keys out of order). False when they hold more keys than the limits allow.
bool buildAnimations(const aiScene& scene, const MeshLimits& limits, ImportedAnimatedMesh& out, std::string& error)
{
    std::uint64_t keys = 0;
    for (unsigned a = 0; a < scene.mNumAnimations && scene.mAnimations; ++a) {
        const aiAnimation* source = scene.mAnimations[a];
        if (!source)
            continue;
        const double ticks = source->mTicksPerSecond > 0.0 ? source->mTicksPerSecond : 25.0;
        ImportedAnimation animation;
        animation.name = source->mName.C_Str();
        animation.period = source->mDuration / ticks;
        for (unsigned c = 0; c < source->mNumChannels && source->mChannels; ++c) {
            const aiNodeAnim* channel = source->mChannels[c];
            if (!channel)
                continue;
            keys += std::uint64_t(channel->mNumPositionKeys) + channel->mNumRotationKeys + channel->mNumScalingKeys;
            if (keys > limits.maxFaces) {
                error = "holds animations of more than " + std::to_string(limits.maxFaces) + " keys";
                return false;
            }
            ImportedChannel imported;
            imported.frameName = channel->mNodeName.C_Str();
            for (unsigned k = 0; k < channel->mNumPositionKeys && channel->mPositionKeys; ++k) {
                const aiVectorKey& key = channel->mPositionKeys[k];
                imported.positions.push_back({key.mTime / ticks, {key.mValue.x, key.mValue.y, key.mValue.z, 0.0f}});
            }
            for (unsigned k = 0; k < channel->mNumRotationKeys && channel->mRotationKeys; ++k) {
                const aiQuatKey& key = channel->mRotationKeys[k];
                imported.rotations.push_back(
                    {key.mTime / ticks, {key.mValue.x, key.mValue.y, key.mValue.z, key.mValue.w}});
            }
            for (unsigned k = 0; k < channel->mNumScalingKeys && channel->mScalingKeys; ++k) {
                const aiVectorKey& key = channel->mScalingKeys[k];
                imported.scales.push_back({key.mTime / ticks, {key.mValue.x, key.mValue.y, key.mValue.z, 0.0f}});
            }
            animation.channels.push_back(std::move(imported));
        }
        out.animations.push_back(std::move(animation));
    }
    return true;
}

// [SECTION] The module's functions

bool importWithAssimp(const std::string& file, const MeshImportReader& reader, const MeshLimits& limits,
                      ImportedMesh& out, std::string& error)
{
    out = ImportedMesh();
    const std::string fileName = normalizeName(file);
    auto* files = new ReaderIOSystem(reader, fileName, limits.maxFileBytes);
    Assimp::Importer importer;
    importer.SetIOHandler(files); // the importer owns it from here
    keepOnlyGltfReaders(importer, fileName);
    // Points and lines are dropped; only triangles are drawn.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    ImportWarnings warnings;
    const aiScene* scene = nullptr;
    try {
        scene = importer.ReadFile(fileName, 0);
        if (!scene) {
            error = "cannot be imported: " + std::string(importer.GetErrorString()) + files->problems();
            return false;
        }
        if (!warnings.indexDamage().empty()) {
            error = "has indices past its vertices: " + warnings.indexDamage();
            return false;
        }
        if (!checkScene(*scene, limits, error))
            return false;
        scene = importer.ApplyPostProcessing(
            aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_PreTransformVertices | aiProcess_GenSmoothNormals |
            aiProcess_CalcTangentSpace | aiProcess_JoinIdenticalVertices | aiProcess_ConvertToLeftHanded |
            aiProcess_ValidateDataStructure);
        if (!scene) {
            error = "cannot be processed: " + std::string(importer.GetErrorString());
            return false;
        }
        if (!buildResult(*scene, out)) {
            out = ImportedMesh();
            error = "holds no triangle";
            return false;
        }
    } catch (const std::exception& failure) {
        out = ImportedMesh();
        error = "cannot be imported: " + std::string(failure.what());
        return false;
    }
    return true;
}

bool importAnimatedWithAssimp(const std::string& file, const MeshImportReader& reader, const MeshLimits& limits,
                              ImportedAnimatedMesh& out, std::string& error)
{
    out = ImportedAnimatedMesh();
    const std::string fileName = normalizeName(file);
    auto* files = new ReaderIOSystem(reader, fileName, limits.maxFileBytes);
    Assimp::Importer importer;
    importer.SetIOHandler(files); // the importer owns it from here
    keepOnlyGltfReaders(importer, fileName);
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    ImportWarnings warnings;
    try {
        const aiScene* scene = importer.ReadFile(fileName, 0);
        if (!scene) {
            error = "cannot be imported: " + std::string(importer.GetErrorString()) + files->problems();
            return false;
        }
        if (!warnings.indexDamage().empty()) {
            error = "has indices past its vertices: " + warnings.indexDamage();
            return false;
        }
        if (!checkScene(*scene, limits, error))
            return false;
        // The hierarchy stays as the file has it: vertices remain in their frames' spaces.
        scene = importer.ApplyPostProcessing(aiProcess_Triangulate | aiProcess_SortByPType |
                                             aiProcess_GenSmoothNormals | aiProcess_CalcTangentSpace |
                                             aiProcess_JoinIdenticalVertices | aiProcess_ConvertToLeftHanded |
                                             aiProcess_ValidateDataStructure);
        if (!scene || !scene->mRootNode) {
            error = "cannot be processed: " + std::string(importer.GetErrorString());
            return false;
        }
        buildFrames(*scene, out);
        if (!buildAnimations(*scene, limits, out, error)) {
            out = ImportedAnimatedMesh();
            return false;
        }
    } catch (const std::exception& failure) {
        out = ImportedAnimatedMesh();
        error = "cannot be imported: " + std::string(failure.what());
        return false;
    }
    return true;
}

} // namespace

} // namespace Platform

extern "C" __attribute__((visibility("default"))) bool quindle_import_animated_mesh(
    const std::string& file, const Platform::MeshImportReader& reader, const Platform::MeshLimits& limits,
    Platform::ImportedAnimatedMesh& out, std::string& error)
{
    return Platform::importAnimatedWithAssimp(file, reader, limits, out, error);
}

extern "C" __attribute__((visibility("default"))) bool quindle_import_mesh(const std::string& file,
                                                                           const Platform::MeshImportReader& reader,
                                                                           const Platform::MeshLimits& limits,
                                                                           Platform::ImportedMesh& out,
                                                                           std::string& error)
{
    return Platform::importWithAssimp(file, reader, limits, out, error);
}
