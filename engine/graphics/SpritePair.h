#pragma once
// The device's two sprites: the plain `D3DXSprite` and the engine's batched `Sprite`.
//
// The device interface (engine/devices/D3DInterface.h) creates the pair with itself, runs
// `init` right after the device exists and destroys the pair before the device. Users take
// the plain sprite by default (the pair stands for it); at load the game makes the batched
// one (`getSprite`) the sprite of the GUI and the card table.

#include "engine/graphics/D3DXSprite.h"
#include "engine/graphics/Sprite.h"

namespace Lanthorn {

// See the file comment.
class SpritePair : public D3DXSprite {
public:
    // Both sprites without device objects; `owner` as for the sprites.
    explicit SpritePair(D3DInterface* owner = nullptr) : D3DXSprite(owner), m_sprite(owner) {}

    // Initialises the plain sprite, then the batched one; the plain sprite's result.
    bool init() override
    {
        bool plain = D3DXSprite::init();
        m_sprite.init();
        return plain;
    }

    // The batched sprite.
    Sprite* getSprite() { return &m_sprite; }
    // The plain sprite.
    D3DXSprite* getD3DXSprite() { return this; }

private:
    Sprite m_sprite;
};

} // namespace Lanthorn
