#pragma once
// A sprite that draws nothing, for tests that look at what is handed to a sprite: every
// operation succeeds and does nothing. A test derives from it and overrides the operations it
// records.

#include "engine/graphics/BaseSprite.h"

class SpriteStub : public Lanthorn::BaseSprite {
public:
    bool init() override { return true; }
    bool Begin(DWORD, Lanthorn::Effect*) override { return true; }
    bool End() override { return true; }
    void resumeBatch() override {}
    void pauseBatch() override {}
    bool isInBatch() const override { return true; }
    void onLostDevice() override {}
    void onResetDevice() override {}
    bool DrawSprite2D(Lanthorn::DeviceTexture2D* const&, const RECT*, const D3DXVECTOR2*, const D3DXVECTOR2*, float,
                      const D3DXVECTOR2*, D3DCOLOR) override
    {
        return true;
    }
    bool drawD3D3D(Lanthorn::DeviceTexture2D* const&, const RECT*, const D3DXVECTOR3*, const D3DXQUATERNION*,
                   const D3DXVECTOR3*, const D3DXVECTOR3*, D3DCOLOR) override
    {
        return true;
    }
};
