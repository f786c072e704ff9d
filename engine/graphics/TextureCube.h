#pragma once
// Cube textures: named, reference-counted engine objects that own one cube device texture
// (six square faces, sampled by a direction).
//
// A `TextureCube` loads from a cube DDS file (faces +X, -X, +Y, -Y, +Z, -Z), from a
// "TEXTURCUBE" element of a texture list, or is created empty; it remembers which so that it
// rebuilds itself after the device was lost and reset. Unlike 2D textures it never gives up
// its pixels while suspended. The texture manager (TextureManager.h) lists them by name;
// environment maps of the 3D pipeline bind them through `getCubeTexture`.

#include "engine/graphics/Texture.h"

#include <string>

namespace Lanthorn {

// A cube texture with its creation parameters (cube form).
class TextureCube : public BaseTexture {
public:
    TextureCube() = default;
    // A copy sharing the device texture; not connected to the device signals.
    TextureCube(const TextureCube& other);
    // Releases the device texture.
    ~TextureCube() override;

    // Loads a cube DDS file through the archive order "DEFAULT" with the default creation
    // parameters; the texture takes the file's name. True on success.
    bool loadFromFile(const std::wstring& fileName);
    // Creates an empty cube (texels 0) with faces of `size`; with D3DUSAGE_AUTOGENMIPMAP the
    // size is raised to a power of two. True on success.
    bool createEmpty(unsigned size, unsigned mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    // Loads a texture-list definition ("TEXTURCUBE": "NAME", filter policy, "FILE_INFO" with
    // "Size", "FILE"). True on success.
    bool loadFromXML(const XMLNode& node);
    // Releases the device texture and empties the filter lists.
    void unload();

    // The format of the image it was made from (a file's own format, e.g. DXT1).
    D3DFORMAT getFormat() const { return m_params.imageInfo.Format; }
    // The edge of a face of the image it was made from.
    unsigned getSize() const { return m_params.imageInfo.Width; }
    const TextureCreateParams& getCreateParams() const { return m_params; }

    // BaseTexture
    BaseTexture* clone(DeviceBaseTexture* replacement = nullptr) override;
    void onLostDevice() override;
    void onResetDevice() override;
    DeviceBaseTexture* getBaseTexture() override { return m_texture; }
    DeviceCubeTexture* getCubeTexture() override { return m_texture; }
    DeviceVolumeTexture* getVolumeTexture() override { return nullptr; }
    DeviceTexture2D* get2DTexture() override { return nullptr; }

private:
    // Decodes the file's bytes and makes the device texture from them with the parameters.
    bool createFromBytes(const std::uint8_t* bytes, std::size_t size);
    // Connects to the device signals for the default pool (not while rebuilding).
    void applyPoolRules();

    DeviceCubeTexture* m_texture = nullptr;
    TextureCreateParams m_params;
};

} // namespace Lanthorn
