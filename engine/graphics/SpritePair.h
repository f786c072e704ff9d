#pragma once
// The device's two sprite drawers: a plain one and the engine's batched one.
//
// Minimal until the sprite renderer is built: the device interface creates the pair, calls
// `init` once the device exists, and deletes it.

namespace Lanthorn {

// The pair of sprite drawers; minimal until the sprite renderer exists (see the file comment).
class SpritePair {
public:
    SpritePair() = default;
    SpritePair(const SpritePair&) = delete;
    SpritePair& operator=(const SpritePair&) = delete;

    // Creates the drawers' device objects; nothing to create yet.
    bool init() { return true; }
};

} // namespace Lanthorn
