#pragma once
// Volume textures: named, reference-counted engine objects that own one volume device texture
// (slices of 2D pictures, sampled with three coordinates).
//
// A `Texture3D` loads from a volume DDS file (or a 2D picture, as one slice), from a
// "TEXTUR3D" element of a texture list, or is created empty; it remembers which so that it
// rebuilds itself after the device was lost and reset. Unlike 2D textures it never gives up
// its pixels while suspended. The texture manager (TextureManager.h) lists them by name; the
// 3D pipeline and effects bind them through `getVolumeTexture`.

#include "engine/graphics/Texture.h"

#include <string>

namespace Lanthorn {

// A volume texture with its size and creation parameters (3D form).
class Texture3D : public BaseTexture {
public:
    Texture3D() = default;
    // A copy sharing the device texture; not connected to the device signals.
    Texture3D(const Texture3D& other);
    // Releases the device texture.
    ~Texture3D() override;

    // Loads a volume from a file through the archive order "DEFAULT" with the default creation
    // parameters; the texture takes the file's name. True on success.
    bool loadFromFile(const std::wstring& fileName);
    // Creates an empty volume (texels 0); with D3DUSAGE_AUTOGENMIPMAP every edge is raised to
    // a power of two. True on success.
    bool createEmpty(unsigned width, unsigned height, unsigned depth, unsigned mipLevels, DWORD usage,
                     D3DFORMAT format, D3DPOOL pool);
    // Loads a texture-list definition ("TEXTUR3D": "NAME", filter policy, "FILE_INFO" with
    // "Width", "Height", "DEpth", "FILE"). True on success.
    bool loadFromXML(const XMLNode& node);
    // Releases the device texture and empties the filter lists.
    void unload();

    // Size of the volume (the image's, as loaded or created).
    unsigned getWidth() const { return m_width; }
    unsigned getHeight() const { return m_height; }
    unsigned getDepth() const { return m_depth; }
    const TextureCreateParams& getCreateParams() const { return m_params; }

    // BaseTexture
    BaseTexture* clone(DeviceBaseTexture* replacement = nullptr) override;
    void onLostDevice() override;
    void onResetDevice() override;
    DeviceBaseTexture* getBaseTexture() override { return m_texture; }
    DeviceCubeTexture* getCubeTexture() override { return nullptr; }
    DeviceVolumeTexture* getVolumeTexture() override { return m_texture; }
    DeviceTexture2D* get2DTexture() override { return nullptr; }

private:
    // Decodes the file's bytes and makes the device texture from them with the parameters.
    bool createFromBytes(const std::uint8_t* bytes, std::size_t size);
    // Connects to the device signals for the default pool (not while rebuilding).
    void applyPoolRules();

    unsigned m_width = 0;
    unsigned m_height = 0;
    unsigned m_depth = 0;
    DeviceVolumeTexture* m_texture = nullptr;
    TextureCreateParams m_params;
};

} // namespace Lanthorn
