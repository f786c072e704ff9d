/*
 * Forwards sprite draws to the ID3DXSprite it holds and counts nested batches, so that code
 * already inside a batch can open another. init has to run first: Begin, End and both draw calls
 * return false while m_sprite is null. A draw turns its placement into a matrix, sets it on the
 * drawer and queues one quad. The device's lost and reset signals are passed on so that the drawer
 * can drop and rebuild its GL objects.
 */
#include "engine/graphics/D3DXSprite.h"

#include "engine/devices/D3DInterface.h"

namespace Lanthorn {

// [SECTION] Life cycle

D3DXSprite::D3DXSprite(D3DInterface* owner) : m_owner(owner) {}

D3DXSprite::~D3DXSprite()
{
    if (m_sprite)
        m_sprite->Release();
}

D3DInterface* D3DXSprite::owner() const { return m_owner ? m_owner : D3DInterface::getInstance(); }

bool D3DXSprite::init()
{
    if (m_sprite) {
        m_sprite->Release();
        m_sprite = nullptr;
    }
    D3DInterface* device = owner();
    // init may run again, and the handlers must not be connected a second time.
    if (!m_connected) {
        device->deviceLost.connect(this, &D3DXSprite::onLostDevice);
        device->deviceReset.connect(this, &D3DXSprite::onResetDevice);
        m_connected = true;
    }
    m_depth = 0;
    return D3DXCreateSprite(device->getDevice(), &m_sprite) == D3D_OK;
}

void D3DXSprite::onLostDevice()
{
    if (m_sprite)
        m_sprite->OnLostDevice();
}

void D3DXSprite::onResetDevice()
{
    if (m_sprite)
        m_sprite->OnResetDevice();
}

// [SECTION] Batches

bool D3DXSprite::Begin(DWORD flags, Effect*)
{
    if (!m_sprite)
        return false;
    if (m_depth == 0) {
        if (m_sprite->Begin(flags | D3DXSPRITE_DO_NOT_ADDREF_TEXTURE) != D3D_OK)
            return false;
        m_flags = flags;
    }
    ++m_depth;
    return true;
}

bool D3DXSprite::End()
{
    if (!m_sprite)
        return false;
    if (m_depth > 0)
        --m_depth;
    if (m_depth != 0)
        return false;
    return m_sprite->End() == D3D_OK;
}

void D3DXSprite::pauseBatch()
{
    m_pausedDepth = m_depth;
    if (m_depth != 0) {
        // With the depth at 1, End takes this for the outermost level, so a batch nested three
        // deep ends in one call while m_pausedDepth keeps the 3.
        m_depth = 1;
        End();
    }
}

void D3DXSprite::resumeBatch()
{
    if (m_pausedDepth == 0)
        return;
    Begin(m_flags, nullptr);
    // Begin has just counted from 0 to 1; this puts the remembered nesting back.
    m_depth = m_pausedDepth;
}

// [SECTION] Drawing

bool D3DXSprite::DrawSprite2D(DeviceTexture2D* const& texture, const RECT* sourceRect, const D3DXVECTOR2* scaling,
                              const D3DXVECTOR2* rotationCentre, float rotation, const D3DXVECTOR2* translation,
                              D3DCOLOR colour)
{
    if (!m_sprite)
        return false;
    D3DXMATRIX transform;
    D3DXMatrixTransformation2D(&transform, nullptr, 0.0f, scaling, rotationCentre, rotation, translation);
    m_sprite->SetTransform(&transform);
    return m_sprite->Draw(texture, sourceRect, nullptr, nullptr, colour) == D3D_OK;
}

bool D3DXSprite::drawD3D3D(DeviceTexture2D* const& texture, const RECT* sourceRect, const D3DXVECTOR3* scaling,
                           const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation, const D3DXVECTOR3* centre,
                           D3DCOLOR colour)
{
    if (!m_sprite)
        return false;
    D3DXMATRIX transform;
    // No rotation centre goes into the matrix, because Draw subtracts `centre` from the corners
    // before the matrix applies. A 16x16 source with centre (8, 8) and scaling 2 reaches from -16
    // to 16 around the translation.
    D3DXMatrixTransformation(&transform, nullptr, nullptr, scaling, nullptr, rotation, translation);
    m_sprite->SetTransform(&transform);
    return m_sprite->Draw(texture, sourceRect, centre, nullptr, colour) == D3D_OK;
}

} // namespace Lanthorn
