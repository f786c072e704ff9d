/*
 * Decodes volume image files, or takes bare sizes, and turns them into a device texture that the
 * object shares by reference counting. loadFromFile and loadFromXML both read bytes and hand them
 * to createFromBytes, which picks size and format, makes the device texture and fills its mip
 * levels; createEmpty goes straight to the device. After a success the three record in
 * m_sourceKind where the volume came from. On device loss the texture reference is dropped, and on
 * reset the recorded kind decides which of the three runs again. m_resuming keeps that rebuild
 * from connecting the device signals twice.
 */
#include "engine/graphics/Texture3D.h"

#include "engine/core/Logger.h"

#include <memory>

namespace Lanthorn {

// [SECTION] DeviceVolumeTexture

DeviceVolumeTexture* DeviceVolumeTexture::create(unsigned width, unsigned height, unsigned depth, unsigned levels,
                                                 DWORD usage, D3DFORMAT format, D3DPOOL pool)
{
    std::string error;
    std::unique_ptr<GLTexture> texture =
        GLTexture::createVolume(width, height, depth, levels, usage, format, pool, &error);
    // The failure is logged here with size and format, so createFromBytes and createEmpty just
    // return false.
    if (!texture) {
        logMessage(LOG_KIND_WARNING, 100, L"volume texture of " + std::to_wstring(width) + L" x " +
                                              std::to_wstring(height) + L" x " + std::to_wstring(depth) + L" in " +
                                              formatToName(format) + L" not created: " +
                                              std::wstring(error.begin(), error.end()));
        return nullptr;
    }
    auto* result = new DeviceVolumeTexture();
    result->m_texture = std::move(texture);
    return result;
}

HRESULT DeviceVolumeTexture::LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags)
{
    return m_texture->LockBox(level, locked, box, flags);
}

HRESULT DeviceVolumeTexture::UnlockBox(UINT level)
{
    return m_texture->UnlockBox(level);
}

// [SECTION] Life

Texture3D::Texture3D(const Texture3D& other)
    : BaseTexture(other)
    , m_width(other.m_width)
    , m_height(other.m_height)
    , m_depth(other.m_depth)
    , m_texture(other.m_texture)
    , m_params(other.m_params)
{
    // The copy and the original hold one reference each, so either may be destroyed first.
    if (m_texture)
        m_texture->AddRef();
}

Texture3D::~Texture3D()
{
    if (m_texture)
        m_texture->Release();
}

// Copies the object and, when given a volume texture, swaps it in. The copy takes a reference of
// its own; the caller keeps the one it passed.
BaseTexture* Texture3D::clone(DeviceBaseTexture* replacementOfAnyKind)
{
    auto* copy = new Texture3D(*this);
    // A replacement of another kind is ignored: the copy keeps the shared volume.
    if (auto* replacement = dynamic_cast<DeviceVolumeTexture*>(replacementOfAnyKind)) {
        // This cannot destroy the volume, even when the replacement is the same object, because
        // the original still holds its reference.
        if (copy->m_texture)
            copy->m_texture->Release();
        replacement->AddRef();
        copy->m_texture = replacement;
    }
    return copy;
}

void Texture3D::unload()
{
    if (m_texture) {
        m_texture->Release();
        m_texture = nullptr;
    }
    m_loaded = false;
    m_applyFilter.clear();
    m_noFilter.clear();
}

void Texture3D::applyPoolRules()
{
    // Direct3D resources in the default pool do not survive a device reset, so these textures
    // listen for loss and reset. During a rebuild the connection already exists.
    if (m_params.Pool == D3DPOOL_DEFAULT && !m_resuming)
        connectDeviceSignals();
}

// [SECTION] Loading

bool Texture3D::createFromBytes(const std::uint8_t* bytes, std::size_t size)
{
    DecodedVolume volume;
    ImageInfo info;
    if (!decodeVolumeFromMemory(bytes, size, volume, &info, m_sourceFileName))
        return false;
    // A size of 0 or D3DX_DEFAULT takes the file's: Width 0 for a volume 64 texels wide gives 64,
    // while Width 32 gives 32 and the picture is resized.
    auto chosen = [](DWORD wanted, unsigned fromFile) {
        return wanted == D3DX_DEFAULT || wanted == 0 ? fromFile : unsigned(wanted);
    };
    const unsigned w = chosen(m_params.Width, volume.width);
    const unsigned h = chosen(m_params.Height, volume.height);
    const unsigned d = chosen(m_params.Depth, volume.depth);
    D3DFORMAT format = m_params.Format;
    if (format == D3DFMT_UNKNOWN || bytesPerPixel(format) == 0)
        format = volume.format; // the file's own format; DXTn volumes are kept uncompressed
    // The product is formed in 64 bits: 2048 x 2048 x 2048 texels of 4 bytes are 2^35, which would
    // wrap to 0 in 32 bits and pass the check.
    if (std::uint64_t(w) * h * d * 4 > MAX_DECODED_BYTES) {
        logDataError(m_sourceFileName, 0, L"volume texture \"" + getName() + L"\": size " + std::to_wstring(w) + L" x " +
                                              std::to_wstring(h) + L" x " + std::to_wstring(d) + L" is too large");
        return false;
    }
    // In Direct3D a level count of 0 asks for the full mip chain; the loop below fills as many
    // levels as the texture reports.
    const unsigned levels = m_params.MipLevels == D3DX_DEFAULT ? 0 : unsigned(m_params.MipLevels);
    DeviceVolumeTexture* texture = DeviceVolumeTexture::create(w, h, d, levels, m_params.Usage, format, m_params.Pool);
    if (!texture)
        return false;

    ArgbPicture picture;
    picture.width = volume.width;
    picture.height = volume.height;
    picture.depth = volume.depth;
    picture.texels.resize(std::size_t(volume.width) * volume.height * volume.depth);
    for (std::size_t i = 0; i < picture.texels.size(); ++i) {
        const std::uint8_t* p = &volume.pixels[i * 4];
        // The first byte becomes the lowest: hex 10 20 30 FF gives 0xFF302010. The colour key has
        // to match all four channels, alpha included, and a match turns into 0; a key of 0 means
        // no key.
        std::uint32_t argb = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                             std::uint32_t(p[3]) << 24;
        picture.texels[i] = m_params.ColorKey != 0 && argb == m_params.ColorKey ? 0 : argb;
    }
    // Level 0 needs the size of the device texture, not the file's. Further levels are halved from
    // the one before, so they have to be filled in rising order.
    picture = resizeArgbNearest(picture, w, h, d);
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
        if (level > 0)
            picture = halveArgb(picture);
        D3DLOCKED_BOX box;
        if (FAILED(texture->LockBox(level, &box, nullptr, 0))) {
            texture->Release();
            return false;
        }
        for (unsigned z = 0; z < picture.depth; ++z)
            writeArgbSlice(picture, z, format, static_cast<std::uint8_t*>(box.pBits) + std::size_t(z) * unsigned(box.SlicePitch),
                           unsigned(box.RowPitch));
        texture->UnlockBox(level);
    }

    if (m_texture)
        m_texture->Release();
    m_texture = texture;
    // The size is the image's, as the file gives it; the format is what the texture holds.
    m_params.imageInfo = info;
    m_params.Format = format;
    m_params.Width = m_width = info.Width;
    m_params.Height = m_height = info.Height;
    m_params.Depth = m_depth = info.Depth;
    m_loaded = true;
    return true;
}

bool Texture3D::loadFromFile(const std::wstring& fileName)
{
    unload();
    // unload keeps m_params, and createFromBytes takes size, format and colour key from them, so
    // the values of an earlier load have to go first.
    m_params = TextureCreateParams();
    std::vector<std::uint8_t> bytes;
    if (!readSourceFile(fileName, L"volume texture", bytes) || !createFromBytes(bytes.data(), bytes.size()))
        return false;
    m_sourceKind = SOURCE_FILE;
    applyPoolRules();
    return m_loaded;
}

bool Texture3D::loadFromXML(const XMLNode& node)
{
    unload();
    // Has to follow unload, which empties the filter lists.
    readFilterPolicy(node);
    if (XMLAttribute* name = node.getAttribute(L"NAME"))
        setName(name->getValue());
    if (XMLNode* info = node.getChild(L"FILE_INFO"))
        m_params.read3D(*info);
    std::vector<std::uint8_t> bytes;
    if (!readDefinitionFile(node, L"volume texture", bytes) || !createFromBytes(bytes.data(), bytes.size()))
        return false;
    m_sourceKind = SOURCE_DEFINITION;
    if (&node != &m_description)
        m_description = node;
    applyPoolRules();
    return m_loaded;
}

bool Texture3D::createEmpty(unsigned width, unsigned height, unsigned depth, unsigned mipLevels, DWORD usage,
                            D3DFORMAT format, D3DPOOL pool)
{
    unload();
    // Stored before applyPoolRules runs, because it reads the pool from here.
    m_params.MipLevels = mipLevels;
    m_params.Usage = usage;
    m_params.Format = format;
    m_params.Pool = pool;
    // The raised sizes are also the ones stored below, so a rebuild asks for the same volume: a
    // width of 100 becomes 128 and stays 128.
    if (usage & D3DUSAGE_AUTOGENMIPMAP) {
        width = nextPowerOfTwo(width);
        height = nextPowerOfTwo(height);
        depth = nextPowerOfTwo(depth);
    }
    DeviceVolumeTexture* texture = DeviceVolumeTexture::create(width, height, depth, mipLevels, usage, format, pool);
    if (!texture)
        return false;
    m_texture = texture;
    m_loaded = true;
    m_sourceKind = SOURCE_EMPTY;
    applyPoolRules();
    m_params.Width = m_width = width;
    m_params.Height = m_height = height;
    m_params.Depth = m_depth = depth;
    m_params.imageInfo = ImageInfo();
    m_params.imageInfo.Width = width;
    m_params.imageInfo.Height = height;
    m_params.imageInfo.Depth = depth;
    m_params.imageInfo.MipLevels = texture->GetLevelCount();
    m_params.imageInfo.Format = format;
    m_params.imageInfo.ResourceType = D3DRTYPE_VOLUMETEXTURE;
    return true;
}

// [SECTION] Device loss

void Texture3D::onLostDevice()
{
    // Unlike unload, this leaves m_loaded and the filter lists alone; the parameters and the
    // source kind stay too, for onResetDevice.
    if (m_texture) {
        m_texture->Release();
        m_texture = nullptr;
    }
    m_lost = true;
    onLost.emit(this);
}

void Texture3D::onResetDevice()
{
    if (!m_lost)
        return;
    m_lost = false;
    m_resuming = true;
    switch (m_sourceKind) {
    case SOURCE_DEFINITION: {
        // The loader works from a local copy, so it may rewrite the member without changing its
        // own argument.
        const XMLNode description = m_description;
        loadFromXML(description);
        break;
    }
    case SOURCE_EMPTY: {
        const TextureCreateParams p = m_params;
        createEmpty(p.Width, p.Height, p.Depth, p.MipLevels, p.Usage, p.Format, p.Pool);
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
    // Cleared before the signal, so a listener that loads anew connects normally. The signal goes
    // out whatever the load returned; after a failed one getVolumeTexture gives null.
    m_resuming = false;
    onReset.emit(this);
}

} // namespace Lanthorn
