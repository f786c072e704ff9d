/*
 * Reads mesh list files and turns the models they name into static and animated meshes for the
 * cache. For each entry the file name is normalised, the platform importer parses the model
 * through the loader's file reader, and the result is copied into engine objects with its pictures
 * matched to textures already loaded. An animated mesh is built in a fixed order, frames,
 * containers with skins, animations, then bounds, because bones and channels look frames up by
 * name and the bounds need the containers. A bad entry is logged and skipped, and the rest of the
 * list still loads.
 */
#include "engine/world/MeshLoader.h"

#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/world/AnimatedMesh.h"
#include "engine/world/MeshCache.h"
#include "engine/world/StaticMesh.h"

#include <algorithm>
#include <cmath>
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
    // For example "./maps//bricks.obj" becomes "maps\bricks.obj"; ".." segments are not resolved
    // and stay in the name.
    const std::wstring slashed = withBackslashes(name);
    std::wstring out = !slashed.empty() && slashed[0] == L'\\' ? L"\\" : L"";
    for (const std::wstring& segment : splitWords(withBackslashes(name), L"\\")) {
        if (segment == L".")
            continue;
        // A separator is added only after a segment, so a name that starts with "\" does not get a
        // second one.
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
    // Searched after the folder is cut off, so a dot in a folder name does not count. Only the
    // last extension goes: "a.b.png" gives "a.b". A name that starts with its only dot, such as
    // ".png", is kept whole rather than becoming empty.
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
    // For "maps/bricks.png" the names tried are "maps/bricks.png", "maps\bricks.png" and "bricks",
    // in that order, so a full path wins over the bare name, which pictures in different folders
    // can share.
    for (const std::wstring& candidate : {name, withBackslashes(name), stemOf(name)})
        if (BaseTexture* texture = textures->getTexture(candidate))
            return texture;
    return nullptr;
}

// Fills the mesh from the importer's result.
void buildMesh(Platform::ImportedMesh& imported, StaticMesh& mesh, const TextureManager* textures)
{
    // Subset m uses material m and the textures set at index m, so the subset-to-material table is
    // simply 0, 1, 2 and so on; all these lists must grow together.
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
    // The importer's result is used up here: its vertices are dropped once copied and its indices
    // are moved out. Whatever still needs the vertex count, as readSkin does, has to run before
    // buildMesh.
    imported.vertices.clear();
    mesh.setGeometry(std::move(vertices), std::move(imported.indices));
}

// [SECTION] Building the animated mesh

D3DXMATRIX matrixOf(const float* values)
{
    D3DXMATRIX m;
    // The values come row by row: value 7 lands in row 1, column 3, and values 12 to 14 in the row
    // where D3DX matrices keep the translation.
    for (int i = 0; i < 16; ++i)
        m.m[i / 4][i % 4] = values[i];
    return m;
}

// One NaN or infinity would spread through the matrix products into the frames below and the
// bounds, so matrices from a file are tested before they are used.
bool isFinite(const D3DXMATRIX& m)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m.m[i / 4][i % 4]))
            return false;
    return true;
}

// The first frame of each name.
using FrameMap = std::map<std::wstring, MeshFrame*>;

// Why the container's skin cannot be used (empty when it can); fills the container's skin,
// offsets and bone pointers.
std::wstring readSkin(const Platform::ImportedContainer& imported, const FrameMap& frames, MeshContainer& container)
{
    // Taken from the importer's mesh, which still has its vertices only because the caller builds
    // the static mesh afterwards.
    const size_t vertexCount = imported.mesh.vertices.size();
    if (imported.bones.size() > MeshLoader::MAX_BONES)
        return L"has " + std::to_wstring(imported.bones.size()) + L" bones, more than " +
               std::to_wstring(MeshLoader::MAX_BONES);
    auto skin = std::make_unique<SkinInfo>();
    // Each bone adds one entry to the skin, the offset matrices and the matrix pointers, so the
    // same index addresses one bone in all three. A failure part way leaves the container half
    // filled, and the caller then throws it away.
    for (size_t b = 0; b < imported.bones.size(); ++b) {
        const Platform::ImportedBone& bone = imported.bones[b];
        const std::wstring boneName = fromUtf8(bone.frameName);
        const auto frame = frames.find(boneName);
        if (frame == frames.end())
            return L"bone " + std::to_wstring(b) + L" (\"" + boneName + L"\") names no frame of the skeleton";
        // Weights pair with vertices by position, and the loop below indexes both lists with the
        // same i, so unequal lengths must be refused first.
        if (bone.vertices.size() != bone.weights.size())
            return L"bone \"" + boneName + L"\" gives " + std::to_wstring(bone.weights.size()) + L" weights for " +
                   std::to_wstring(bone.vertices.size()) + L" vertices";
        for (size_t i = 0; i < bone.vertices.size(); ++i) {
            // With 100 vertices the valid indices are 0 to 99; index 100 is already refused, since
            // skinning would reach past the end of the vertex list.
            if (bone.vertices[i] >= vertexCount)
                return L"bone \"" + boneName + L"\" moves vertex " + std::to_wstring(bone.vertices[i]) +
                       L", past the " + std::to_wstring(vertexCount) + L" vertices of its mesh";
            // The finite test is needed besides the sign test, because a NaN compares false with 0
            // and would pass the second one.
            if (!std::isfinite(bone.weights[i]) || bone.weights[i] < 0.0f)
                return L"bone \"" + boneName + L"\" has a weight that is no finite number of 0 or more";
        }
        const D3DXMATRIX offset = matrixOf(bone.offset);
        if (!isFinite(offset))
            return L"bone \"" + boneName + L"\" has an offset matrix that is no finite number";
        skin->bones.push_back({boneName, std::vector<DWORD>(bone.vertices.begin(), bone.vertices.end()), bone.weights});
        container.boneOffsetMatrices.push_back(offset);
        // Points into the frame itself, so the skin sees each new combined matrix without copying.
        // The frame must therefore stay at its address for as long as the container is used.
        container.boneMatrixPointers.push_back(&frame->second->combinedMatrix);
    }
    // A container without bones keeps a null skin, which is how buildAnimatedMesh tells rigid
    // parts from skinned ones.
    if (!skin->bones.empty())
        container.skinInfo = std::move(skin);
    return std::wstring();
}

// Why the animation cannot be played (empty when it can); else the set in `set`.
std::wstring readAnimation(const Platform::ImportedAnimation& imported, const FrameMap& frames,
                           std::shared_ptr<const AnimationSet>& set)
{
    std::vector<AnimationChannel> channels;
    const std::wstring name = fromUtf8(imported.name);
    for (const Platform::ImportedChannel& source : imported.channels) {
        AnimationChannel channel;
        channel.frameName = fromUtf8(source.frameName);
        // A channel for an unknown frame would have no matrix to drive, so it fails the whole
        // animation instead of being dropped silently.
        if (!frames.count(channel.frameName))
            return L"animation \"" + name + L"\" moves frame \"" + channel.frameName + L"\", which the mesh lacks";
        for (const Platform::ImportedKey& key : source.positions)
            channel.positions.push_back({key.time, D3DXVECTOR3(key.value[0], key.value[1], key.value[2])});
        // The four values go to the quaternion in the order x, y, z, w.
        for (const Platform::ImportedKey& key : source.rotations)
            channel.rotations.push_back(
                {key.time, D3DXQUATERNION(key.value[0], key.value[1], key.value[2], key.value[3])});
        for (const Platform::ImportedKey& key : source.scales)
            channel.scales.push_back({key.time, D3DXVECTOR3(key.value[0], key.value[1], key.value[2])});
        channels.push_back(std::move(channel));
    }
    auto made = std::make_shared<AnimationSet>(name, imported.period, std::move(channels));
    // The set judges its own keys and period; the output pointer is filled only when it reports no
    // problem, so on failure the caller's pointer is unchanged.
    std::wstring problem = made->check();
    if (problem.empty())
        set = std::move(made);
    return problem;
}

// The bounds of the containers' vertices placed by their frames' combined matrices (the pose
// the file gives).
void computeBounds(AnimatedMesh& mesh)
{
    // The combined matrices must be current before any vertex is placed with them; until now only
    // the frames' own transforms have been filled in.
    mesh.updateFrameMatrices(nullptr, nullptr);
    bool any = false;
    AABB box;
    std::vector<D3DXVECTOR3> points;
    std::vector<MeshFrame*> pending;
    if (mesh.getRootFrame())
        pending.push_back(mesh.getRootFrame());
    // Walks the frame tree with a list of its own instead of recursion, so a very deep skeleton in
    // a file cannot exhaust the call stack. Each frame is pushed once, by its parent or by the
    // sibling before it.
    while (!pending.empty()) {
        MeshFrame* frame = pending.back();
        pending.pop_back();
        for (MeshContainer* c = frame->meshContainer; c; c = c->next)
            for (const MeshVertex& vertex : c->mesh->getVertices()) {
                D3DXVECTOR3 p;
                D3DXVec3TransformCoord(&p, &vertex.position, &frame->combinedMatrix);
                // The box starts at the first point. Growing a default box instead could pull in a
                // corner that belongs to no vertex.
                if (!any)
                    box = AABB(p, p);
                box.addPoint(p);
                points.push_back(p);
                any = true;
            }
        if (frame->sibling)
            pending.push_back(frame->sibling);
        if (frame->firstChild)
            pending.push_back(frame->firstChild);
    }
    // Without a single vertex the mesh keeps the box and sphere it was constructed with.
    if (!any)
        return;
    mesh.localBox = box;
    // The sphere sits at the middle of the box and reaches the farthest vertex. With points
    // (0,0,0) and (2,2,0) the centre is (1,1,0), the largest squared distance is 2 and the radius
    // about 1.41. This is why the points were kept: the centre is known only after the whole walk.
    const D3DXVECTOR3 centre = (box.minCorner + box.maxCorner) * 0.5f;
    float radiusSquared = 0.0f;
    for (const D3DXVECTOR3& p : points) {
        const D3DXVECTOR3 d = p - centre;
        radiusSquared = std::max(radiusSquared, D3DXVec3LengthSq(&d));
    }
    mesh.localSphere = BoundingSphere(centre, std::sqrt(radiusSquared));
}

} // namespace

// [SECTION] Limits and file reading

bool readMeshFileFromFileLayer(const std::wstring& name, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes,
                               std::wstring& error)
{
    GOBOrder& order = GOBManager::getInstance()->getDefaultOrder();
    File file(L"mesh file");
    if (!file.open(name, order)) {
        // Must be asked for while the name and search order are at hand; when no particular reason
        // is found, a general one is used so that the caller's log line is not left without a
        // cause.
        error = openFailureReason(name, order);
        if (error.empty())
            error = L"cannot be opened";
        return false;
    }
    // The size is checked before reading, so an oversized file is refused without allocating
    // memory for it.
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
    // The file layer hands over an array the caller must delete; it is copied into the vector
    // first, and the output is written only once the whole read has succeeded.
    bytes.assign(data, data + read);
    delete[] data;
    return true;
}

bool isMeshFileName(const std::wstring& name)
{
    // Lower-casing makes "BRICKS.OBJ" match too. Only the ending is looked at, not the content.
    const std::wstring lower = lowerAscii(name);
    return endsWith(lower, L".obj") || endsWith(lower, L".gltf") || endsWith(lower, L".glb");
}

// [SECTION] MeshLoader

MeshLoader::MeshLoader(TextureManager* textures) : m_textures(textures), m_reader(readMeshFileFromFileLayer) {}

unsigned MeshLoader::loadList(const std::wstring& listFile, MeshCache& cache)
{
    std::vector<std::uint8_t> bytes;
    std::wstring error;
    // The size is tested again on the bytes received, so the limit holds even if the reader
    // ignores the maximum it was given.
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

// Returns the number of static and animated meshes added together. All MESH entries are handled
// before the ANIMESH ones, whatever their order in the file.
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
        const XMLAttribute* name = nullptr;
        const XMLAttribute* file = nullptr;
        if (!readListEntry(*entry, listFile, name, file))
            continue;
        // Looks in the cache rather than in this list alone, so a name repeated within the list
        // and one loaded by an earlier list are both caught. The check comes before loading, which
        // spares importing a file whose mesh could never be found by name.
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
        // The mesh was created with one reference, which passes to the cache here; the loader must
        // not release it.
        cache.addMesh(mesh);
        ++added;
    }
    return added + loadAnimatedList(root, listFile, cache);
}

bool MeshLoader::readListEntry(const XMLNode& entry, const std::wstring& listFile, const XMLAttribute*& name,
                               const XMLAttribute*& file)
{
    // The two pointers lead into the entry and stay valid only while the XML tree does. After a
    // false result either may be null, so callers skip the entry without touching them.
    name = entry.getAttribute(L"NAME");
    file = entry.getAttribute(L"FILE");
    if (!name || name->getValue().empty()) {
        logDataError(listFile, entry.getLine(), entry.getName() + L" without NAME; skipped");
        return false;
    }
    if (!file || file->getValue().empty()) {
        logDataError(listFile, entry.getLine(),
                     entry.getName() + L" \"" + name->getValue() + L"\" without FILE; skipped");
        return false;
    }
    return true;
}

unsigned MeshLoader::loadAnimatedList(const XMLNode& root, const std::wstring& listFile, MeshCache& cache)
{
    unsigned added = 0;
    const unsigned count = root.getChildCount(L"ANIMESH");
    for (unsigned i = 0; i < count; ++i) {
        const XMLNode* entry = root.getChild(L"ANIMESH", int(i));
        const XMLAttribute* name = nullptr;
        const XMLAttribute* file = nullptr;
        if (!readListEntry(*entry, listFile, name, file))
            continue;
        // Only the animated list is searched, so an ANIMESH may carry the name of a static MESH.
        if (cache.findAnimatedMesh(name->getValue())) {
            logDataError(listFile, entry->getLine(),
                         L"ANIMESH \"" + name->getValue() + L"\" is loaded already; the first one stays");
            continue;
        }
        int skinning = 0;
        if (const XMLAttribute* method = entry->getAttribute(L"SKINNING"))
            skinning = method->getInt();
        // Another method is only reported, not refused: the mesh still loads, and
        // buildAnimatedMesh sets method 0 whatever the entry asked for.
        if (skinning != 0)
            logDataError(listFile, entry->getLine(),
                         L"ANIMESH \"" + name->getValue() + L"\": SKINNING " + std::to_wstring(skinning) +
                             L" is not available; skinned on the processor (0)");
        AnimatedMesh* mesh = loadAnimatedMesh(name->getValue(), file->getValue(), skinning);
        if (!mesh) {
            logDataError(listFile, entry->getLine(), L"ANIMESH \"" + name->getValue() + L"\" not loaded (file \"" +
                                                         file->getValue() + L"\")");
            continue;
        }
        cache.addAnimatedMesh(mesh);
        ++added;
    }
    return added;
}

AnimatedMesh* MeshLoader::loadAnimatedMesh(const std::wstring& name, const std::wstring& file, int)
{
    const std::wstring fileName = normalizeName(file);
    const std::wstring lower = lowerAscii(fileName);
    // Narrower than isMeshFileName: .obj is left out because that format has neither skeleton nor
    // animation.
    if (!endsWith(lower, L".gltf") && !endsWith(lower, L".glb")) {
        logDataError(fileName, 0, L"is no animated mesh file this program reads (.gltf, .glb)");
        return nullptr;
    }
    const MeshFileReader& reader = m_reader;
    // The importer works with UTF-8 names and messages while the engine's reader uses wide
    // strings, so this adapter converts both ways. The importer can call it again for further
    // files a model refers to. It holds a reference to the loader's reader and so must not outlive
    // this call.
    Platform::MeshImportReader narrowReader = [&reader](const std::string& part, std::uint64_t maxBytes,
                                                        std::vector<std::uint8_t>& bytes, std::string& error) {
        std::wstring reason;
        const bool read = reader(fromUtf8(part), maxBytes, bytes, reason);
        error = toUtf8(reason);
        return read;
    };
    Platform::ImportedAnimatedMesh imported;
    std::string error;
    if (!Platform::importAnimatedMesh(toUtf8(fileName), narrowReader, m_limits, imported, error)) {
        logDataError(fileName, 0, fromUtf8(error));
        return nullptr;
    }
    // Skinning on the processor is the one way this program has (see the file comment).
    return buildAnimatedMesh(name, fileName, imported);
}

AnimatedMesh* MeshLoader::buildAnimatedMesh(const std::wstring& name, const std::wstring& file,
                                            Platform::ImportedAnimatedMesh& imported)
{
    // The first frame becomes the root that everything else hangs from, so a file without frames
    // cannot give a mesh.
    if (imported.frames.empty()) {
        logDataError(file, 0, L"holds no frame");
        return nullptr;
    }
    auto refuse = [&file](const std::wstring& why) {
        logDataError(file, 0, why + L"; the animated mesh is not loaded");
    };
    // The frames first, linked parents first, so that bones and channels can name them.
    std::vector<MeshFrame*> frames;
    // Remembers the newest child of each frame, so that a further child is appended in one step
    // and siblings keep the order of the file.
    std::vector<MeshFrame*> lastChild(imported.frames.size(), nullptr);
    FrameMap byName;
    // The mesh is reference counted, so the guard releases it instead of deleting it. Each early
    // return below then frees the mesh together with the frames and containers linked to it so
    // far.
    auto mesh = std::unique_ptr<AnimatedMesh, void (*)(AnimatedMesh*)>(new AnimatedMesh(name),
                                                                        [](AnimatedMesh* m) { m->release(); });
    for (size_t f = 0; f < imported.frames.size(); ++f) {
        const Platform::ImportedFrame& source = imported.frames[f];
        auto* frame = new MeshFrame();
        frame->name = fromUtf8(source.name);
        frame->transformationMatrix = matrixOf(source.transform);
        // Frame 0 is the root whatever parent it states. Any later frame needs a parent with a
        // smaller index: frame 3 may hang from frame 1, but parent 3, 5 or -1 is refused. That
        // keeps the parent lookup within the frames already made and rules out cycles, on which
        // the tree walks would never end.
        if (f == 0) {
            mesh->setRootFrame(frame);
        } else if (source.parent < 0 || size_t(source.parent) >= f) {
            // This frame is not linked to the mesh yet, so releasing the mesh would not free it.
            delete frame;
            refuse(L"frame " + std::to_wstring(f) + L" has no parent before it");
            return nullptr;
        } else {
            // A reference to the slot, so that the assignment below updates the list. If frames 1,
            // 2 and 4 have parent 0, frame 1 becomes its first child, 2 the sibling of 1, and 4
            // the sibling of 2.
            MeshFrame*& last = lastChild[size_t(source.parent)];
            (last ? last->sibling : frames[size_t(source.parent)]->firstChild) = frame;
            last = frame;
        }
        frames.push_back(frame);
        // When names repeat, emplace keeps the first frame, and bones and channels that use the
        // name refer to that one.
        byName.emplace(frame->name, frame);
        // Tested only after linking, so that the mesh's release also frees this frame on the way
        // out.
        if (!isFinite(frame->transformationMatrix)) {
            refuse(L"frame \"" + frame->name + L"\" has a transform that is no finite number");
            return nullptr;
        }
    }
    // A second pass, because a bone may name a frame that comes later in the file than the mesh it
    // moves.
    for (size_t f = 0; f < imported.frames.size(); ++f) {
        MeshContainer* last = nullptr;
        for (Platform::ImportedContainer& source : imported.frames[f].containers) {
            // A container without triangles has nothing to draw and is left out; its skin and
            // materials are not checked either.
            if (source.mesh.indices.empty())
                continue;
            auto container = std::make_unique<MeshContainer>();
            container->name = fromUtf8(source.name);
            // Has to come before buildMesh, which empties the vertex list that the bones' indices
            // are checked against.
            const std::wstring problem = readSkin(source, byName, *container);
            if (!problem.empty()) {
                refuse(L"mesh \"" + container->name + L"\" of frame \"" + frames[f]->name + L"\": " + problem);
                return nullptr;
            }
            for (const Platform::ImportedMaterial& material : source.mesh.materials)
                container->materials.push_back({material.material, fromUtf8(material.diffuseMap)});
            auto* staticMesh = new StaticMesh(container->name);
            buildMesh(source.mesh, *staticMesh, m_textures);
            container->attributeTable = staticMesh->attributeTable;
            // The container and its static mesh list the same textures, so the container adds a
            // reference of its own to each. Null entries are copied as well, since dropping them
            // would shift the later textures to the wrong material.
            for (auto [from, to] : {std::pair{&staticMesh->diffuseTextures, &container->diffuseTextures},
                                    std::pair{&staticMesh->bumpTextures, &container->bumpTextures},
                                    std::pair{&staticMesh->reflectionTextures, &container->reflectionTextures}})
                for (BaseTexture* texture : *from) {
                    if (texture)
                        texture->addRef();
                    to->push_back(texture);
                }
            container->mesh = staticMesh;
            // The reference from creation belongs to the container's mesh pointer; a skinned
            // container holds the same mesh a second time as its source and needs a second
            // reference for it.
            if (container->skinInfo) {
                // Skinning reads the mesh's own (unskinned) vertices and writes its device buffer.
                staticMesh->addRef();
                container->sourceMesh = staticMesh;
            }
            // Ownership leaves the guard only when the container is complete, and passes to the
            // frame's list. The containers of a frame are chained in file order.
            MeshContainer* made = container.release();
            (last ? last->next : frames[f]->meshContainer) = made;
            last = made;
        }
    }
    // A file without animations gets no controller, and its frames keep the transforms from the
    // file.
    if (!imported.animations.empty()) {
        auto controller = std::make_unique<AnimationController>(unsigned(frames.size()),
                                                                 unsigned(imported.animations.size()),
                                                                 AnimationController::TRACK_COUNT, 0);
        // The controller is given the address of each frame's own transform, so playing an
        // animation writes straight into the frames; the combined matrices follow at the next
        // updateFrameMatrices.
        for (MeshFrame* frame : frames)
            controller->registerOutput(frame->name, &frame->transformationMatrix);
        for (const Platform::ImportedAnimation& animation : imported.animations) {
            std::shared_ptr<const AnimationSet> set;
            const std::wstring problem = readAnimation(animation, byName, set);
            // One unusable animation refuses the whole mesh, not just that animation.
            if (!problem.empty()) {
                refuse(problem);
                return nullptr;
            }
            controller->registerAnimationSet(set);
        }
        // The first animation of the file starts on track 0. Set 0 exists here, because the list
        // is not empty and each of its animations was registered.
        controller->setTrackAnimationSet(0, controller->getAnimationSet(0));
        controller->setTrackEnable(0, true);
        mesh->animationController = std::move(controller);
    }
    mesh->skinningMethod = 0;
    // Must run before the controller advances: advancing can overwrite the frames' transforms with
    // the first animation's pose, while the bounds are meant for the pose in the file.
    computeBounds(*mesh);
    if (mesh->animationController)
        mesh->animationController->advanceTime(0.0);
    // Hands the creation reference to the caller, which passes it on to the cache.
    return mesh.release();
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
    // Holds the importer's data only during this call; the mesh is created after the import has
    // succeeded, so a failed file leaves nothing to release.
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
