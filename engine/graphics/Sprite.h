#pragma once
// The engine's batched sprite renderer.
//
// `Sprite` collects the quads drawn between `Begin` and `End` and renders them at `End` with
// a shader effect in as few draw calls as it can: one draw call covers up to eight different
// textures, because every vertex carries the slot of its texture and the effect samples the
// slot's texture. 2D quads are in render-target pixels, transformed on the CPU; 3D quads are
// in world space, optionally facing the camera and sorted by distance. The game gives it the
// effect "Sprite" at load (`setEffect`); the GUI and the card table draw through it. It is the
// second sprite of the device interface's `SpritePair`.
//
// [SECTION] Records
// [SECTION] Sprite

#include "engine/graphics/BaseSprite.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Lanthorn {

class D3DInterface;
class D3DDevice;
class D3DStateBlock;

// [SECTION] Records

// One vertex as it goes to the vertex buffer (48 bytes).
struct SpriteVertex {
    float x, y, z, w;   // 2D: target pixels, z 0, rhw 1; 3D: world position, w 1
    D3DCOLOR colour;    // 0xAARRGGBB
    float u, v;         // texture coordinates
    float slot;         // the slot (0 to 7) of the quad's texture in its draw call
    float centreX, centreY, centreZ, centreW; // 3D: the quad's centre; 2D: 0
};
static_assert(sizeof(SpriteVertex) == 48, "the sprite effect reads 48-byte vertices");

// One queued quad: corners top-left, top-right, bottom-left, bottom-right of the source
// rectangle before transformation; its texture and, while batching, its slot; for 3D quads
// the squared distance of the centre from the camera.
struct SpriteRecord {
    SpriteVertex vertices[4];
    DeviceTexture2D* texture = nullptr;
    std::uint8_t slot = 0;
    float sortKey = 0.0f;
};

// [SECTION] Sprite

// See the file comment.
class Sprite : public BaseSprite {
public:
    // Quads the vertex buffer holds (768 KiB); batches are written around it as a ring. A
    // frame of the table is well below it; a larger ring costs resident memory the whole
    // time (the driver fills the buffer when it is made and again at each wrap), not speed.
    static constexpr unsigned kQuadCapacity = 4096;
    // Texture slots per draw call: the default, and the most an effect can ask for.
    static constexpr unsigned kDefaultTexturesPerBatch = 4;
    static constexpr unsigned kMaxTexturesPerBatch = 8;

    // No effects, no buffers. `owner` is the device interface whose device and signals it
    // uses (null: the program's one, looked up at `init`).
    explicit Sprite(D3DInterface* owner = nullptr);
    // Releases the buffers, the default effect and the state block.
    ~Sprite() override;

    // Holds a reference to the effect batches use when Begin names none; releases the
    // previous one. Null clears it.
    void setEffect(Effect* effect);
    Effect* getEffect() const { return m_defaultEffect; }

    // Connects to the device signals and creates the device objects now or, without a device
    // yet, when it is created. Always true.
    bool init() override;
    // Starts a batch with the flags, drawing with `effect` (null: the default effect). False
    // inside a running batch, without buffers or without a loaded effect.
    bool Begin(DWORD flags, Effect* effect = nullptr) override;
    // Renders what was queued and puts back the device states captured at Begin. Always false.
    bool End() override;
    // The batched sprite does not pause: these do nothing.
    void resumeBatch() override {}
    void pauseBatch() override {}
    bool isInBatch() const override { return m_depth != 0; }
    // Releases the buffers and the state block.
    void onLostDevice() override;
    // Creates the state block and the buffers; the write position starts again at 0.
    void onResetDevice() override;

    // Queues one 2D quad. False for a null texture or source rectangle, outside a batch, or
    // when culled (flag SPRITE_CULL_OUTSIDE).
    bool DrawSprite2D(DeviceTexture2D* const& texture, const RECT* sourceRect, const D3DXVECTOR2* scaling,
                      const D3DXVECTOR2* rotationCentre, float rotation, const D3DXVECTOR2* translation,
                      D3DCOLOR colour) override;
    // Queues one 3D quad: the unit square scaled (so the scaling is its size in world units),
    // rotated about `centre` and moved. Drawn at the next End even outside a batch. False for
    // a null texture or source rectangle.
    bool drawD3D3D(DeviceTexture2D* const& texture, const RECT* sourceRect, const D3DXVECTOR3* scaling,
                   const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation, const D3DXVECTOR3* centre,
                   D3DCOLOR colour) override;


    // Renders the queued quads now, 3D first, then 2D (End does this itself).
    void flush();

    // -- For tests and diagnostics --
    unsigned getWritePosition() const { return m_writePosition; }
    unsigned getTexturesPerBatch() const { return m_texturesPerBatch; }
    std::size_t getQueued2D() const { return m_records2D.size(); }
    std::size_t getQueued3D() const { return m_records3D.size(); }
    bool hasBuffers() const { return m_vertexBuffer != 0; }

private:
    D3DInterface* owner() const;
    D3DDevice* device() const;
    bool createBuffers();
    void releaseBuffers();
    void setSpriteRenderStates();
    void fillTexCoords(SpriteRecord& record, DeviceTexture2D* texture, const RECT& source) const;
    void renderQueued(bool with3D);
    void render3D();
    void render2D();
    void renderRecords(std::vector<SpriteRecord>& records);
    void drawBatch(std::vector<SpriteRecord>& records, std::size_t first, std::size_t count,
                   DeviceTexture2D* const* slots, unsigned slotCount, const unsigned* textureParameters,
                   unsigned passes, bool& discardNext);

    D3DInterface* m_owner = nullptr;
    unsigned m_depth = 0;
    Effect* m_currentEffect = nullptr;
    Effect* m_defaultEffect = nullptr;
    unsigned m_vertexBuffer = 0;  // GL buffer names
    unsigned m_indexBuffer = 0;
    unsigned m_vertexArray = 0;
    DWORD m_flags = 0;
    std::vector<SpriteRecord> m_records2D;
    std::vector<SpriteRecord> m_records3D;
    unsigned m_writePosition = 0;
    unsigned m_texturesPerBatch = kDefaultTexturesPerBatch;
    std::unique_ptr<D3DStateBlock> m_stateBlock;
    bool m_connected = false;
};

} // namespace Lanthorn
