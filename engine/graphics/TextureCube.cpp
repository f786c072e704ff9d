/*
 * Builds cube device textures and brings them back after a device loss. DeviceCubeTexture puts
 * Direct3D style locking in front of a GLTexture. Each loader of TextureCube drops the old
 * texture, makes a new one, notes its origin in m_sourceKind and calls applyPoolRules. When the
 * device is lost the texture is released, and on reset the noted origin picks the loader that runs
 * again. m_texture is one counted reference, which copies share by adding their own.
 */
#include "engine/graphics/TextureCube.h"

#include "engine/core/Logger.h"

#include <memory>

namespace Lanthorn {

// [SECTION] DeviceCubeTexture

DeviceCubeTexture* DeviceCubeTexture::create(unsigned size, unsigned levels, DWORD usage, D3DFORMAT format,
                                             D3DPOOL pool)
{
    std::string error;
    std::unique_ptr<GLTexture> texture = GLTexture::createCube(size, levels, usage, format, pool, &error);
    if (!texture) {
        logMessage(LOG_KIND_WARNING, 100, L"cube texture of " + std::to_wstring(size) + L" in " +
                                              formatToName(format) + L" not created: " +
                                              std::wstring(error.begin(), error.end()));
        return nullptr;
    }
    // The caller owns the first reference: TextureCube stores the pointer without AddRef and calls
    // Release when filling it fails.
    auto* result = new DeviceCubeTexture();
    result->m_texture = std::move(texture);
    return result;
}

HRESULT DeviceCubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                    DWORD flags)
{
    return m_texture->LockRect(face, level, locked, rect, flags);
}

HRESULT DeviceCubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level)
{
    return m_texture->UnlockRect(face, level);
}

// [SECTION] Life

TextureCube::TextureCube(const TextureCube& other)
    : BaseTexture(other)
    , m_texture(other.m_texture)
    , m_params(other.m_params)
{
    if (m_texture)
        m_texture->AddRef();
}

TextureCube::~TextureCube()
{
    if (m_texture)
        m_texture->Release();
}

BaseTexture* TextureCube::clone(DeviceBaseTexture* replacementOfAnyKind)
{
    // The copy constructor has already added a reference to the shared cube, so that one must be
    // given back before a replacement takes its place.
    auto* copy = new TextureCube(*this);
    // A replacement of another kind is ignored: the copy keeps the shared cube.
    if (auto* replacement = dynamic_cast<DeviceCubeTexture*>(replacementOfAnyKind)) {
        if (copy->m_texture)
            copy->m_texture->Release();
        // The copy takes a reference of its own; the caller keeps the one it came with.
        replacement->AddRef();
        copy->m_texture = replacement;
    }
    return copy;
}

// Leaves m_params and the noted origin alone. A loader that must not inherit old parameters resets
// them itself, as loadFromFile does.
void TextureCube::unload()
{
    if (m_texture) {
        m_texture->Release();
        m_texture = nullptr;
    }
    m_loaded = false;
    m_applyFilter.clear();
    m_noFilter.clear();
}

void TextureCube::applyPoolRules()
{
    // During a rebuild the texture is still connected from its first load, so connecting again
    // would add a second connection with each reset.
    if (m_params.Pool == D3DPOOL_DEFAULT && !m_resuming)
        connectDeviceSignals();
}

// [SECTION] Loading

bool TextureCube::createFromBytes(const std::uint8_t* bytes, std::size_t size)
{
    DecodedCube cube;
    ImageInfo info;
    if (!decodeCubeFromMemory(bytes, size, cube, &info, m_sourceFileName))
        return false;
    // Without a requested size the faces keep the file's edge; otherwise each face is resized
    // below.
    const unsigned edge = m_params.Size == D3DX_DEFAULT || m_params.Size == 0 ? cube.size : unsigned(m_params.Size);
    D3DFORMAT format = m_params.Format;
    if (format == D3DFMT_UNKNOWN || bytesPerPixel(format) == 0)
        format = cube.format; // the file's own format; DXTn cubes are kept uncompressed
    const unsigned levels = m_params.MipLevels == D3DX_DEFAULT ? 0 : unsigned(m_params.MipLevels);
    DeviceCubeTexture* texture = DeviceCubeTexture::create(edge, levels, m_params.Usage, format, m_params.Pool);
    if (!texture)
        return false;

    // Each face is converted to ARGB, resized once to the edge of level 0 and then halved from
    // level to level.
    for (unsigned face = 0; face < 6; ++face) {
        ArgbPicture picture;
        picture.width = picture.height = cube.size;
        picture.texels.resize(std::size_t(cube.size) * cube.size);
        for (std::size_t i = 0; i < picture.texels.size(); ++i) {
            const std::uint8_t* p = &cube.faces[face][i * 4];
            // The bytes lie in the order blue, green, red, alpha: 33 22 11 FF in hexadecimal
            // becomes 0xFF112233.
            std::uint32_t argb = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                 std::uint32_t(p[3]) << 24;
            // The colour key must match all four channels, alpha included. It is applied before
            // resizing and halving, while the texels still have the file's exact values; a key of
            // 0 turns it off.
            picture.texels[i] = m_params.ColorKey != 0 && argb == m_params.ColorKey ? 0 : argb;
        }
        picture = resizeArgbNearest(picture, edge, edge, 1);
        for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
            // The picture carries over from the level before, so levels must be filled in rising
            // order. A 256 texel face with Size 64 is written as 64, 32, 16 and so on, for as many
            // levels as the texture has.
            if (level > 0)
                picture = halveArgb(picture);
            D3DLOCKED_RECT locked;
            if (FAILED(texture->LockRect(D3DCUBEMAP_FACES(face), level, &locked, nullptr, 0))) {
                // The new texture is not in m_texture yet, so it has to be released here.
                texture->Release();
                return false;
            }
            writeArgbSlice(picture, 0, format, static_cast<std::uint8_t*>(locked.pBits), unsigned(locked.Pitch));
            texture->UnlockRect(D3DCUBEMAP_FACES(face), level);
        }
    }

    if (m_texture)
        m_texture->Release();
    // Takes over the reference from create, after all six faces were written; a failure above
    // leaves the members unchanged.
    m_texture = texture;
    m_params.imageInfo = info; // the image as the file gives it
    m_loaded = true;
    return true;
}

bool TextureCube::loadFromFile(const std::wstring& fileName)
{
    unload();
    m_params = TextureCreateParams();
    std::vector<std::uint8_t> bytes;
    if (!readSourceFile(fileName, L"cube texture", bytes) || !createFromBytes(bytes.data(), bytes.size()))
        return false;
    m_sourceKind = SOURCE_FILE;
    applyPoolRules();
    return m_loaded;
}

bool TextureCube::loadFromXML(const XMLNode& node)
{
    unload();
    readFilterPolicy(node);
    if (XMLAttribute* name = node.getAttribute(L"NAME"))
        setName(name->getValue());
    if (XMLNode* info = node.getChild(L"FILE_INFO"))
        m_params.readCube(*info);
    std::vector<std::uint8_t> bytes;
    if (!readDefinitionFile(node, L"cube texture", bytes) || !createFromBytes(bytes.data(), bytes.size()))
        return false;
    m_sourceKind = SOURCE_DEFINITION;
    // Guards against assigning the description to itself when the caller passes m_description.
    if (&node != &m_description)
        m_description = node;
    applyPoolRules();
    return m_loaded;
}

bool TextureCube::createEmpty(unsigned size, unsigned mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
{
    unload();
    m_params.MipLevels = mipLevels;
    m_params.Usage = usage;
    m_params.Format = format;
    m_params.Pool = pool;
    m_params.Size = size; // the requested size, also when the texture is larger
    // With automatic mipmaps a size of 100 gives an edge of 128. m_params.Size stays 100 while
    // imageInfo reports 128, and a rebuild starts from 100 and rounds to the same edge.
    const unsigned edge = (usage & D3DUSAGE_AUTOGENMIPMAP) ? nextPowerOfTwo(size) : size;
    DeviceCubeTexture* texture = DeviceCubeTexture::create(edge, mipLevels, usage, format, pool);
    if (!texture)
        return false;
    m_texture = texture;
    m_loaded = true;
    m_sourceKind = SOURCE_EMPTY;
    m_params.imageInfo = ImageInfo();
    m_params.imageInfo.Width = edge;
    m_params.imageInfo.Height = edge;
    m_params.imageInfo.Depth = 1;
    m_params.imageInfo.MipLevels = mipLevels;
    m_params.imageInfo.Format = format;
    m_params.imageInfo.ResourceType = D3DRTYPE_CUBETEXTURE;
    applyPoolRules();
    return true;
}

// [SECTION] Device loss

void TextureCube::onLostDevice()
{
    // Direct3D cannot reset a device while default pool resources are still held. Unlike unload,
    // this keeps m_loaded and the filter lists.
    if (m_texture) {
        m_texture->Release();
        m_texture = nullptr;
    }
    m_lost = true;
    onLost.emit(this);
}

void TextureCube::onResetDevice()
{
    // A reset without a loss before it finds the texture intact, so nothing is rebuilt.
    if (!m_lost)
        return;
    m_lost = false;
    // Must be set before the loader runs, since the loader ends in applyPoolRules, which reads it.
    m_resuming = true;
    switch (m_sourceKind) {
    case SOURCE_DEFINITION: {
        // The loaders get copies, because they overwrite the members these values come from.
        const XMLNode description = m_description;
        loadFromXML(description);
        break;
    }
    case SOURCE_EMPTY: {
        const TextureCreateParams p = m_params;
        createEmpty(p.Size, p.MipLevels, p.Usage, p.Format, p.Pool);
        break;
    }
    case SOURCE_FILE: {
        const std::wstring fileName = m_sourceFileName;
        loadFromFile(fileName);
        break;
    }
    default:
        break;
    }
    m_resuming = false;
    onReset.emit(this);
}

} // namespace Lanthorn
