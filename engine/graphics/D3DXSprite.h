#pragma once
// The plain sprite of the sprite pair: every draw goes at once to a simple sprite drawer
// (engine/graphics/D3DXSpriteStandIn.h) inside a batch that nests.
//
// Users take it by default from the device interface's sprite pair; the system fonts draw
// their text through its drawer (`getD3DXSpriteRef`). Only the outermost Begin/End pair
// starts and ends the drawer's batch; inner pairs only count. `pauseBatch`/`resumeBatch` end
// and restart the batch around something else drawn in between, keeping depth and flags.

#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/D3DXSpriteStandIn.h"

namespace Lanthorn {

class D3DInterface;

// See the file comment.
class D3DXSprite : public BaseSprite {
public:
    // A sprite without a drawer; `init` makes it. `owner` is the device interface whose
    // device and signals it uses (null: the program's one, looked up at `init`).
    explicit D3DXSprite(D3DInterface* owner = nullptr);
    // Releases the drawer.
    ~D3DXSprite() override;

    // Releases a previous drawer, connects to the device signals, sets the depth to 0 and
    // creates the drawer on the device; false when that fails.
    bool init() override;
    // False without a drawer. The outermost Begin starts the drawer's batch with the flags
    // (plus D3DXSPRITE_DO_NOT_ADDREF_TEXTURE) and fails when the drawer refuses; nested ones
    // only count. The effect is not used.
    bool Begin(DWORD flags, Effect* effect = nullptr) override;
    // Counts one level down; the outermost End ends the drawer's batch and returns whether
    // that succeeded, an inner End returns false.
    bool End() override;
    // Restarts a batch ended by `pauseBatch` with the remembered flags and depth.
    void resumeBatch() override;
    // Ends the running batch (whatever its depth) and remembers the depth.
    void pauseBatch() override;
    bool isInBatch() const override { return m_depth != 0; }
    void onLostDevice() override;
    void onResetDevice() override;

    bool DrawSprite2D(DeviceTexture2D* const& texture, const RECT* sourceRect, const D3DXVECTOR2* scaling,
                      const D3DXVECTOR2* rotationCentre, float rotation, const D3DXVECTOR2* translation,
                      D3DCOLOR colour) override;
    // Draws the quad of the source rectangle's size (in pixels, scaled), with `centre` as the
    // drawer's centre, placed by scaling, rotation and translation.
    bool drawD3D3D(DeviceTexture2D* const& texture, const RECT* sourceRect, const D3DXVECTOR3* scaling,
                   const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation, const D3DXVECTOR3* centre,
                   D3DCOLOR colour) override;

    // The drawer; the system fonts draw their text through it. Null before `init`.
    ID3DXSprite*& getD3DXSpriteRef() { return m_sprite; }
    // The nesting depth (for tests).
    unsigned getDepth() const { return m_depth; }

private:
    D3DInterface* owner() const;

    D3DInterface* m_owner = nullptr;
    DWORD m_flags = 0;             // flags of the last outermost Begin
    ID3DXSprite* m_sprite = nullptr;
    unsigned m_depth = 0;
    unsigned m_pausedDepth = 0;
    bool m_connected = false;
};

} // namespace Lanthorn
