#pragma once
// The device's registry of textures by name.
//
// Minimal until the graphics resources are built: the device interface creates one, hands it
// out and deletes it, and nothing can be registered yet.

namespace Lanthorn {

// Named registry of textures; minimal until the texture system exists (see the file comment).
class TextureManager {
public:
    TextureManager() = default;
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;
};

} // namespace Lanthorn
