#pragma once
// Small textures of each kind with known texels, for the effect tests that sample 2D, volume
// and cube textures (EffectTest.cpp on a bare GL context, EffectVolumeCubeTest.cpp through the
// device). They need a current GL context; a failure shows on the test's output and gives null.

#include "engine/devices/D3DTypes.h"
#include "engine/devices/GLTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace EffectTextureKinds {

// The texel (0xAARRGGBB) at x, y, z of the 2 x 2 x 2 volume: every one different.
inline DWORD volumeTexel(unsigned x, unsigned y, unsigned z)
{
    return 0xFF000000u | (x * 200 + 20) << 16 | (y * 200 + 30) << 8 | (z * 200 + 40);
}

// The colour of each face of the cube, in Direct3D's order +X, -X, +Y, -Y, +Z, -Z.
constexpr DWORD FACE_COLOURS[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu};

// The one texel of the 2D texture.
constexpr DWORD FLAT_COLOUR = 0xFF123456u;

// A 2 x 2 x 2 volume of `volumeTexel`s.
inline std::unique_ptr<Lanthorn::GLTexture> makeVolume()
{
    std::string error;
    auto volume = Lanthorn::GLTexture::createVolume(2, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &error);
    D3DLOCKED_BOX box{};
    if (!volume || volume->LockBox(0, &box, nullptr, 0) != D3D_OK) {
        ADD_FAILURE() << "no volume: " << error;
        return nullptr;
    }
    for (unsigned z = 0; z < 2; ++z)
        for (unsigned y = 0; y < 2; ++y)
            for (unsigned x = 0; x < 2; ++x) {
                const DWORD value = volumeTexel(x, y, z);
                std::memcpy(static_cast<BYTE*>(box.pBits) + z * box.SlicePitch + y * box.RowPitch + x * 4, &value, 4);
            }
    EXPECT_EQ(volume->UnlockBox(0), D3D_OK);
    return volume;
}

// A cube of 2 x 2 faces, each face all in its `FACE_COLOURS` entry.
inline std::unique_ptr<Lanthorn::GLTexture> makeCube()
{
    std::string error;
    auto cube = Lanthorn::GLTexture::createCube(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &error);
    if (!cube) {
        ADD_FAILURE() << "no cube: " << error;
        return nullptr;
    }
    for (unsigned face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked{};
        if (cube->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, 0) != D3D_OK) {
            ADD_FAILURE() << "cube face " << face << " does not lock";
            return nullptr;
        }
        for (unsigned y = 0; y < 2; ++y)
            for (unsigned x = 0; x < 2; ++x)
                std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &FACE_COLOURS[face], 4);
        EXPECT_EQ(cube->UnlockRect(D3DCUBEMAP_FACES(face), 0), D3D_OK);
    }
    return cube;
}

// A 1 x 1 2D texture of FLAT_COLOUR.
inline std::unique_ptr<Lanthorn::GLTexture> makeFlat()
{
    std::string error;
    auto flat = Lanthorn::GLTexture::create(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &error);
    D3DLOCKED_RECT locked{};
    if (!flat || flat->LockRect(0, &locked, nullptr, 0) != D3D_OK) {
        ADD_FAILURE() << "no 2D texture: " << error;
        return nullptr;
    }
    std::memcpy(locked.pBits, &FLAT_COLOUR, 4);
    EXPECT_EQ(flat->UnlockRect(0), D3D_OK);
    return flat;
}

// Directions along the six axes, in the order of the faces they hit.
constexpr float AXES[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

} // namespace EffectTextureKinds
