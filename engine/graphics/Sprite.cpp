/*
 * Queues textured quads between Begin and End and draws them through OpenGL in as few draw calls
 * as the effect's texture slots allow. Each queued quad becomes a record holding four finished
 * corners, its texture and a colour, kept in one list for 2D and one for 3D. Flushing picks a
 * technique, optionally sorts a list, cuts it into batches and copies each batch into a shared
 * vertex buffer used as a ring. The write position carries on from batch to batch and across
 * flushes. The buffers come from init or a device reset and go when the device is lost, and Begin
 * refuses to start without them.
 */
#include "engine/graphics/Sprite.h"

#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/RenderStates.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/Texture.h"
#include "platform/GLContext.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

namespace Lanthorn {

namespace {

// One queued quad takes this many bytes in the ring, so a quad position times this value is its
// byte offset in the vertex buffer.
constexpr std::size_t kQuadBytes = 4 * sizeof(SpriteVertex); // 192
// Quads left free after every batch in the vertex ring.
constexpr unsigned kBatchGap = 4;

D3DXMATRIX identityMatrix()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

// The texture parameters' names, slot by slot.
const std::wstring kTextureParameters[Sprite::kMaxTexturesPerBatch] = {
    L"g_Textur0", L"g_Textur1", L"g_Textur2", L"g_Textur3", L"g_Textur4", L"g_Textur5", L"g_Textur6", L"g_Textur7",
};

} // namespace

// [SECTION] Life cycle

Sprite::Sprite(D3DInterface* owner) : m_owner(owner) {}

// Buffers go first, then the counted reference on the default effect is given back.
Sprite::~Sprite()
{
    releaseBuffers();
    setEffect(nullptr);
}

// Without an owner the shared instance is looked up on each call, so the result is not cached
// here. The device taken from it can be null, which is why many callers test it.
D3DInterface* Sprite::owner() const { return m_owner ? m_owner : D3DInterface::getInstance(); }

D3DDevice* Sprite::device() const { return owner()->getDevice(); }

void Sprite::setEffect(Effect* effect)
{
    // The new effect is referenced before the old one is released. In the other order, setting the
    // same effect again could drop its last reference and leave a dangling pointer.
    if (effect)
        effect->addRef();
    if (m_defaultEffect)
        m_defaultEffect->release();
    m_defaultEffect = effect;
}

// May be called again: the state block and buffers are rebuilt, while m_connected keeps the signal
// handlers from being connected twice, which would run them twice per event.
bool Sprite::init()
{
    m_stateBlock.reset();
    if (D3DDevice* d = device())
        d->CreateStateBlock(D3DSBT_ALL, m_stateBlock);
    releaseBuffers();
    D3DInterface* devices = owner();
    if (!m_connected) {
        devices->deviceLost.connect(this, &Sprite::onLostDevice);
        devices->deviceReset.connect(this, &Sprite::onResetDevice);
    }
    m_depth = 0;
    // With a ready device the buffers are built at once through the reset handler. Otherwise the
    // same handler waits for the device to be created, and until then Begin returns false.
    if (devices->isDeviceReady() && device())
        onResetDevice();
    else if (!m_connected)
        devices->deviceCreated.connect(this, &Sprite::onResetDevice);
    m_connected = true;
    return true;
}

// Drops what depends on the device. The buffer names become 0, which makes Begin refuse in the
// meantime and tells onResetDevice to build new ones.
void Sprite::onLostDevice()
{
    releaseBuffers();
    m_stateBlock.reset();
}

void Sprite::onResetDevice()
{
    D3DDevice* d = device();
    if (!d)
        return;
    m_stateBlock.reset();
    d->CreateStateBlock(D3DSBT_ALL, m_stateBlock);
    // Writing restarts at the front of the ring. Buffers that still exist are kept, and only
    // missing ones are created.
    m_writePosition = 0;
    if (!m_vertexBuffer)
        createBuffers();
}

// [SECTION] Buffers

bool Sprite::createBuffers()
{
    releaseBuffers();
    // Empties the queue of older GL errors, so that the check at the end of this method reports
    // only errors raised by the calls in between.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenVertexArrays(1, &m_vertexArray);
    // The vertex array records the attribute layout, the vertex buffer each attribute reads from
    // and the index buffer binding. It must therefore stay bound until the index data is uploaded.
    glBindVertexArray(m_vertexArray);
    glGenBuffers(1, &m_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    // Only storage is reserved here; drawBatch fills it piece by piece.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kQuadCapacity * kQuadBytes), nullptr, GL_STREAM_DRAW);
    const GLsizei stride = sizeof(SpriteVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SpriteVertex, x)));
    glEnableVertexAttribArray(1);
    // A D3DCOLOR is 0xAARRGGBB, which lies in little-endian memory as blue, green, red, alpha.
    // GL_BGRA puts the channels back in order, and normalizing turns 0 to 255 into 0.0 to 1.0.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, colour)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SpriteVertex, u)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SpriteVertex, slot)));
    glEnableVertexAttribArray(4);
    // Four floats are read from centreX on, the quad's centre and the value after it. 2D quads
    // leave them at 0.
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, centreX)));

    // Quad q uses the vertices 4q .. 4q+3 as two triangles.
    std::vector<GLushort> indices(std::size_t(kQuadCapacity) * 6);
    // The corners run top left, top right, bottom left, bottom right, so quad 1 gets 4, 5, 6 and
    // 5, 7, 6, both wound the same way. The indices are 16 bits wide, so kQuadCapacity must not
    // exceed 16384 (4 * 16384 = 65536 vertices).
    for (unsigned q = 0; q < kQuadCapacity; ++q) {
        const unsigned base = q * 4;
        GLushort* out = &indices[std::size_t(q) * 6];
        out[0] = GLushort(base);
        out[1] = GLushort(base + 1);
        out[2] = GLushort(base + 2);
        out[3] = GLushort(base + 1);
        out[4] = GLushort(base + 3);
        out[5] = GLushort(base + 2);
    }
    glGenBuffers(1, &m_indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
    // Unbound before anything else, so that later buffer or attribute calls elsewhere do not alter
    // this vertex array.
    glBindVertexArray(0);
    // After a failure no half-built set remains: the names return to 0 and Begin keeps refusing.
    if (glGetError() != GL_NO_ERROR) {
        releaseBuffers();
        return false;
    }
    return true;
}

void Sprite::releaseBuffers()
{
    // Without a context (the program's end, after the window) the buffers are gone already.
    if (!Platform::GLContext::anyCurrent()) {
        m_vertexArray = m_vertexBuffer = m_indexBuffer = 0;
        return;
    }
    if (m_vertexArray)
        glDeleteVertexArrays(1, &m_vertexArray);
    if (m_vertexBuffer)
        glDeleteBuffers(1, &m_vertexBuffer);
    if (m_indexBuffer)
        glDeleteBuffers(1, &m_indexBuffer);
    // Zeroed names mark the buffers as absent, so a second call deletes nothing.
    m_vertexArray = m_vertexBuffer = m_indexBuffer = 0;
}

// [SECTION] Batches

bool Sprite::Begin(DWORD flags, Effect* effect)
{
    // Batches do not nest: a Begin inside an open batch fails and leaves that batch untouched.
    if (m_depth != 0 || !m_vertexBuffer)
        return false;
    // The effect passed in replaces the default for this batch only. No reference is added here,
    // so the caller must keep it alive until End has drawn the quads.
    m_currentEffect = effect ? effect : m_defaultEffect;
    // Drawing needs an effect whose programs were built.
    if (!m_currentEffect || !m_currentEffect->getD3DXEffect())
        return false;
    m_depth = 1;
    m_flags = flags;
    // The default holds unless the effect's annotation overrides it when the quads are drawn.
    m_texturesPerBatch = kDefaultTexturesPerBatch;
    m_records2D.clear();
    m_records3D.clear();
    // The capture has to come before setSpriteRenderStates, or the block would hold the sprite
    // states instead of the caller's.
    if (!(flags & SPRITE_DONOTSAVESTATE) && m_stateBlock)
        m_stateBlock->Capture();
    if (!(flags & SPRITE_DONOTMODIFY_RENDERSTATE))
        setSpriteRenderStates();
    return true;
}

bool Sprite::End()
{
    if (m_depth == 0)
        return false;
    m_depth = 0;
    // The queued quads are drawn while the batch's render states are still in force, before the
    // state block is applied.
    flush();
    if (m_stateBlock)
        m_stateBlock->Apply();
    return false;
}

// The render states every batch starts with (alpha testing is left as it is).
void Sprite::setSpriteRenderStates()
{
    D3DDevice* d = device();
    if (!d)
        return;
    // Source alpha weighs the quad against the target: at alpha 0.25 a pixel is a quarter quad
    // colour and three quarters background. Culling is off because a negative scale mirrors a quad
    // and reverses its winding.
    static const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {
        {D3DRS_ALPHABLENDENABLE, TRUE},
        {D3DRS_ALPHAFUNC, D3DCMP_GREATER},
        {D3DRS_ALPHAREF, 0},
        {D3DRS_BLENDOP, D3DBLENDOP_ADD},
        {D3DRS_CLIPPING, TRUE},
        {D3DRS_CLIPPLANEENABLE, 0},
        {D3DRS_COLORWRITEENABLE, 15},
        {D3DRS_CULLMODE, D3DCULL_NONE},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
        {D3DRS_ENABLEADAPTIVETESSELLATION, FALSE},
        {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_FOGENABLE, FALSE},
        {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
        {D3DRS_LIGHTING, FALSE},
        {D3DRS_RANGEFOGENABLE, FALSE},
        {D3DRS_SEPARATEALPHABLENDENABLE, FALSE},
        {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_SPECULARENABLE, FALSE},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_SRGBWRITEENABLE, FALSE},
        {D3DRS_STENCILENABLE, FALSE},
        {D3DRS_VERTEXBLEND, 0},
        {D3DRS_WRAP0, 0},
    };
    for (const auto& state : states)
        d->SetRenderState(state.first, state.second);
}

// [SECTION] Queuing quads

void Sprite::fillTexCoords(SpriteRecord& record, DeviceTexture2D* texture, const RECT& source) const
{
    // Turns the source rectangle from texels into texture coordinates: left 64 and right 128 in a
    // texture 256 wide give 0.25 and 0.5. A texture with no width or height gets 0 instead of a
    // division by zero.
    const float width = float(texture->getWidth());
    const float height = float(texture->getHeight());
    const float u0 = width > 0.0f ? float(source.left) / width : 0.0f;
    const float u1 = width > 0.0f ? float(source.right) / width : 0.0f;
    const float v0 = height > 0.0f ? float(source.top) / height : 0.0f;
    const float v1 = height > 0.0f ? float(source.bottom) / height : 0.0f;
    // Same corner order as the placed vertices and the index pattern; changing one without the
    // others twists the image.
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
    for (int i = 0; i < 4; ++i) {
        record.vertices[i].u = uv[i][0];
        record.vertices[i].v = uv[i][1];
    }
}

bool Sprite::DrawSprite2D(DeviceTexture2D* const& texture, const RECT* sourceRect, const D3DXVECTOR2* scaling,
                          const D3DXVECTOR2* rotationCentre, float rotation, const D3DXVECTOR2* translation,
                          D3DCOLOR colour)
{
    if (!texture || !sourceRect || m_depth == 0)
        return false;
    // The corners placed as D3DXMatrixTransformation2D would (scaling, then the rotation about
    // the centre, then the move), written out: this runs for every queued quad.
    const float sx = scaling ? scaling->x : 1.0f;
    const float sy = scaling ? scaling->y : 1.0f;
    const float cx = rotationCentre ? rotationCentre->x : 0.0f;
    const float cy = rotationCentre ? rotationCentre->y : 0.0f;
    const float tx = translation ? translation->x : 0.0f;
    const float ty = translation ? translation->y : 0.0f;
    // An unrotated quad skips the trigonometry and gets exact values, so its edges pick up no
    // rounding from sin and cos.
    const float cs = rotation == 0.0f ? 1.0f : std::cos(rotation);
    const float sn = rotation == 0.0f ? 0.0f : std::sin(rotation);
    // The size on the target is the source size times the scaling, in pixels.
    const float w = float(sourceRect->right - sourceRect->left) * sx;
    const float h = float(sourceRect->bottom - sourceRect->top) * sy;
    const float local[4][2] = {{0.0f, 0.0f}, {w, 0.0f}, {0.0f, h}, {w, h}};
    float placed[4][2];
    for (int i = 0; i < 4; ++i) {
        // The centre counts from the quad's top left corner after scaling. A 32 by 16 source
        // scaled by 2 is 64 by 32; turned by a quarter about (32, 16) and moved by (100, 50), its
        // first corner goes from (-32, -16) to (16, -32) and ends at (148, 34).
        const float x = local[i][0] - cx;
        const float y = local[i][1] - cy;
        placed[i][0] = x * cs - y * sn + cx + tx;
        placed[i][1] = x * sn + y * cs + cy + ty;
    }

    if (m_flags & SPRITE_CULL_OUTSIDE) {
        if (D3DDevice* d = device()) {
            // The test uses the upright box around the turned corners, so a rotated quad may be
            // kept although only its box touches the target. A culled quad returns false just like
            // a refused one.
            RectF bounds(placed[0][0], placed[0][1], placed[0][0], placed[0][1]);
            for (int i = 1; i < 4; ++i)
                bounds.unite(RectF(placed[i][0], placed[i][1], placed[i][0], placed[i][1]));
            const RectF target(0.0f, 0.0f, float(d->getTargetWidth()), float(d->getTargetHeight()));
            if (!bounds.intersects(target))
                return false;
        }
    }

    SpriteRecord& record = m_records2D.emplace_back();
    for (int i = 0; i < 4; ++i) {
        // Depth is 0 and w is 1. The texture coordinates are filled in next, and the slot is
        // written only when the batch is copied to the vertex buffer.
        record.vertices[i] =
            SpriteVertex{placed[i][0], placed[i][1], 0.0f, 1.0f, colour, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    }
    fillTexCoords(record, texture, *sourceRect);
    record.texture = texture;

    if (m_flags & SPRITE_DRAW_AT_ONCE) {
        // Only the 2D list: 3D quads are drawn once, at End.
        renderQueued(false);
        // The quad has been handed on for drawing; left in the list it would be drawn again by the
        // next call and by End.
        m_records2D.clear();
    }
    return true;
}

bool Sprite::drawD3D3D(DeviceTexture2D* const& texture, const RECT* sourceRect, const D3DXVECTOR3* scaling,
                       const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation, const D3DXVECTOR3* centre,
                       D3DCOLOR colour)
{
    if (!texture || !sourceRect)
        return false;
    D3DXMATRIX matrix;
    // The same centre serves scaling and rotation. As the quad being transformed is one unit wide
    // and high, scaling alone sets its size, and the source rectangle affects only the texture
    // coordinates.
    D3DXMatrixTransformation(&matrix, centre, nullptr, scaling, centre, rotation, translation);
    static const D3DXVECTOR3 unitQuad[4] = {
        {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};
    D3DXVECTOR3 placed[4];
    D3DXVECTOR3 middle(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 4; ++i) {
        D3DXVec3TransformCoord(&placed[i], &unitQuad[i], &matrix);
        // A quarter of each corner adds up to the quad's middle. It is stored in all four
        // vertices, and render3D measures its sorting distance from there.
        middle.x += placed[i].x * 0.25f;
        middle.y += placed[i].y * 0.25f;
        middle.z += placed[i].z * 0.25f;
    }
    SpriteRecord record;
    for (int i = 0; i < 4; ++i) {
        record.vertices[i] = SpriteVertex{placed[i].x, placed[i].y, placed[i].z, 1.0f, colour, 0.0f,
                                          0.0f, 0.0f, middle.x, middle.y, middle.z, 0.0f};
    }
    fillTexCoords(record, texture, *sourceRect);
    record.texture = texture;
    m_records3D.push_back(record);
    return true;
}

// [SECTION] Rendering

void Sprite::flush() { renderQueued(true); }

void Sprite::renderQueued(bool with3D)
{
    // The 3D list takes part only when flushing at End; an immediate 2D draw leaves it queued.
    // Neither list is cleared here.
    const bool any3D = with3D && !m_records3D.empty();
    if (!m_vertexBuffer || !m_currentEffect || !m_currentEffect->getD3DXEffect() || (!any3D && m_records2D.empty()))
        return;
    Effect& effect = *m_currentEffect;
    // The slots the shaders read, from "TEX_COUNT" on "Render2D" (1 to 8); it holds for the
    // 3D techniques too, which share the shaders.
    if (const EffectAnnotation* count = effect.getAnnotation(effect.getTechniqueByName(L"Render2D"), "TEX_COUNT"))
        m_texturesPerBatch = unsigned(std::clamp(count->intValue, 1, int(kMaxTexturesPerBatch)));
    glBindVertexArray(m_vertexArray);
    // 3D quads go first, so 2D quads are painted after them.
    if (any3D)
        render3D();
    if (!m_records2D.empty())
        render2D();
    glBindVertexArray(0);
}

void Sprite::render3D()
{
    Effect& effect = *m_currentEffect;
    const wchar_t* technique = L"Render3D";
    // Alpha testing counts only together with blending; SPRITE_ALPHATEST alone still selects the
    // plain technique.
    if (m_flags & SPRITE_ALPHABLEND)
        technique = (m_flags & SPRITE_ALPHATEST) ? L"Render3DAlphaTest" : L"Render3DAlpha";
    if (!effect.setTechnique(std::wstring(technique)))
        return;

    // The camera is the device's: its view and projection transforms.
    D3DXMATRIX view, projection;
    device()->GetTransform(D3DTS_VIEW, &view);
    device()->GetTransform(D3DTS_PROJECTION, &projection);
    D3DXMATRIX fullInverse;
    // A view matrix that cannot be inverted falls back to identity, which puts the camera at the
    // origin for sorting.
    if (!D3DXMatrixInverse(&fullInverse, nullptr, &view))
        D3DXMatrixIdentity(&fullInverse);
    // For billboards the shader gets the camera's orientation, otherwise identity. The translation
    // is cleared because only the turning is wanted; the camera position stays available in
    // fullInverse.
    D3DXMATRIX viewInverse = (m_flags & SPRITE_BILLBOARD) ? fullInverse : identityMatrix();
    viewInverse._41 = viewInverse._42 = viewInverse._43 = 0.0f;

    const bool backToFront = (m_flags & SPRITE_SORT_BACKTOFRONT) != 0;
    const bool frontToBack = (m_flags & SPRITE_SORT_FRONTTOBACK) != 0;
    // Back-to-front sorting is skipped when alpha testing is requested, and it wins when both sort
    // flags are set. Without sorting the quads keep the order in which they were queued.
    if ((backToFront || frontToBack) && !(backToFront && (m_flags & SPRITE_ALPHATEST))) {
        const float cx = fullInverse._41, cy = fullInverse._42, cz = fullInverse._43;
        for (SpriteRecord& record : m_records3D) {
            const SpriteVertex& v = record.vertices[0];
            const float dx = v.centreX - cx, dy = v.centreY - cy, dz = v.centreZ - cz;
            // The squared distance orders quads just as the distance would, without a square root:
            // an offset of (3, 4, 0) gives 25. Any corner would do for the centre, as all four
            // hold the same one.
            record.sortKey = dx * dx + dy * dy + dz * dz;
        }
        if (backToFront)
            std::sort(m_records3D.begin(), m_records3D.end(),
                      [](const SpriteRecord& a, const SpriteRecord& b) { return a.sortKey > b.sortKey; });
        else
            std::sort(m_records3D.begin(), m_records3D.end(),
                      [](const SpriteRecord& a, const SpriteRecord& b) { return a.sortKey < b.sortKey; });
    }
    effect.setMatrix(std::string("g_ViewInv"), viewInverse);
    effect.setMatrix(std::string("g_View"), view);
    effect.setMatrix(std::string("g_Projection"), projection);
    renderRecords(m_records3D);
}

void Sprite::render2D()
{
    Effect& effect = *m_currentEffect;
    // Grouping quads by texture lets more of them share a draw call. The queued order is lost,
    // even among quads of one texture since std::sort is not stable, so overlapping quads may be
    // painted in a different order.
    if (m_flags & SPRITE_SORT_TEXTURE)
        std::sort(m_records2D.begin(), m_records2D.end(),
                  [](const SpriteRecord& a, const SpriteRecord& b) { return a.texture < b.texture; });
    const wchar_t* technique = (m_flags & SPRITE_ALPHABLEND) ? L"Render2DAlpha" : L"Render2D";
    if (!effect.setTechnique(std::wstring(technique)))
        return;
    renderRecords(m_records2D);
}

// Draws the records in list order, as many as fit the texture slots per draw call.
void Sprite::renderRecords(std::vector<SpriteRecord>& records)
{
    Effect& effect = *m_currentEffect;
    unsigned passes = 0;
    if (records.empty() || !effect.begin(&passes))
        return;
    EffectHandle textureParameters[kMaxTexturesPerBatch] = {};
    // The handles are looked up once per list and reused by each of its batches.
    for (unsigned slot = 0; slot < kMaxTexturesPerBatch; ++slot)
        textureParameters[slot] = effect.getParameter(kTextureParameters[slot]);
    bool discard = false;
    const std::size_t total = records.size();
    std::size_t first = 0;
    // Each round takes the longest run that fits. With two slots and textures A, B, A, C, the
    // first batch holds three quads in slots 0, 1, 0, and C opens the next batch in slot 0.
    while (first < total) {
        DeviceTexture2D* slots[kMaxTexturesPerBatch] = {};
        unsigned slotCount = 1;
        slots[0] = records[first].texture;
        records[first].slot = 0;
        std::size_t count = 1;
        for (;;) {
            const std::size_t next = first + count;
            // A batch also ends where the ring does, as its vertices must lie in one piece. The
            // first quad needs no test because the write position is always below the capacity.
            if (next >= total || m_writePosition + count >= kQuadCapacity)
                break;
            DeviceTexture2D* texture = records[next].texture;
            unsigned slot = 0;
            // Searches the textures already in the batch; reaching slotCount means this one is new
            // and needs a free slot.
            while (slot < slotCount && slots[slot] != texture)
                ++slot;
            if (slot == slotCount) {
                if (slotCount >= m_texturesPerBatch)
                    break;
                slots[slotCount++] = texture;
            }
            records[next].slot = std::uint8_t(slot);
            ++count;
        }
        drawBatch(records, first, count, slots, slotCount, textureParameters, passes, discard);
        // The count is at least 1, so the loop advances even when a batch could not be written.
        first += count;
    }
    effect.end();
    // The effect keeps no texture once drawn: the textures may be gone by the next batch.
    for (EffectHandle parameter : textureParameters)
        effect.setTexture(parameter, nullptr);
}

void Sprite::drawBatch(std::vector<SpriteRecord>& records, std::size_t first, std::size_t count,
                       DeviceTexture2D* const* slots, unsigned slotCount, const EffectHandle* textureParameters,
                       unsigned passes, bool& discardNext)
{
    Effect& effect = *m_currentEffect;
    // The vertex array does not remember the GL_ARRAY_BUFFER binding, so it has to be set here for
    // the mapping.
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    // Discarding lets the driver supply fresh storage while earlier draws finish with the old. The
    // other mode does not wait for the GPU, so it relies on the mapped range not being read by a
    // pending draw. Both leave the mapped range undefined, so all of it must be written.
    const GLbitfield access = GL_MAP_WRITE_BIT
                              | (discardNext ? GL_MAP_INVALIDATE_BUFFER_BIT
                                             : GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, GLintptr(m_writePosition * kQuadBytes),
                                    GLsizeiptr(count * kQuadBytes), access);
    const bool locked = mapped != nullptr;
    if (locked) {
        auto* out = static_cast<SpriteVertex*>(mapped);
        for (std::size_t i = 0; i < count; ++i) {
            const SpriteRecord& record = records[first + i];
            for (int corner = 0; corner < 4; ++corner) {
                *out = record.vertices[corner];
                // The slot is known only now, after batching; all four corners carry it so the
                // shader can choose the texture.
                out->slot = float(record.slot);
                ++out;
            }
        }
        glUnmapBuffer(GL_ARRAY_BUFFER);
    }
    // A batch whose vertices could not be written is not drawn (it would show stale quads).
    if (locked) {
        // Slots the batch does not use are emptied rather than left with an earlier batch's
        // texture, which may have been deleted since.
        for (unsigned slot = 0; slot < kMaxTexturesPerBatch; ++slot)
            effect.setTexture(textureParameters[slot], slot < slotCount ? slots[slot]->getGLTexture() : nullptr);
        effect.commitChanges();
        D3DDevice* d = device();
        // Byte offset of the first index: at write position 10 it is 10 * 6 * 2 = 120, where the
        // indices of vertices 40 to 43 begin.
        const void* startIndex = reinterpret_cast<const void*>(std::size_t(m_writePosition) * 6 * sizeof(GLushort));
        for (unsigned pass = 0; pass < passes; ++pass) {
            effect.beginPass(pass);
            // Bound again in each pass, so the draw does not depend on what beginPass leaves
            // bound.
            glBindVertexArray(m_vertexArray);
            glDrawElements(GL_TRIANGLES, GLsizei(count * 6), GL_UNSIGNED_SHORT, startIndex);
            if (d)
                d->countDrawCall();
            effect.endPass();
        }
    }
    // At position 10 a batch of 3 moves on to 17, gap included. A batch ending exactly at the
    // capacity wraps to 4, and reaching or passing the end makes the next batch of this list
    // discard the buffer. The position moves even if mapping failed.
    const unsigned advanced = m_writePosition + unsigned(count) + kBatchGap;
    discardNext = advanced >= kQuadCapacity;
    m_writePosition = advanced % kQuadCapacity;
}

} // namespace Lanthorn
