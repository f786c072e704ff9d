#pragma once
// Vertex and index buffers on the OpenGL device, locked and unlocked as Direct3D's.
//
// Each buffer is a GL buffer object with a CPU copy of its bytes: `Lock` hands out a pointer
// into the copy, `Unlock` gives GL the locked bytes. D3DLOCK_DISCARD orphans the GL storage
// first (the driver gives a fresh one, so a frame still drawing from the old bytes is never
// waited for); the bytes outside the locked range are then undefined, as in Direct3D. The GL
// storage is made at the first unlock, so a buffer that is never filled costs no GPU memory.
// Made by `D3DDevice::CreateVertexBuffer` and `CreateIndexBuffer`, drawn from through
// `SetStreamSource` and `SetIndices`; the device keeps plain pointers while they are set and
// unsets them when they are destroyed.

#include "engine/graphics/D3DFormat.h"
#include "platform/WinTypes.h"

#include <memory>
#include <vector>

namespace Lanthorn {

// Told of every vertex buffer, index buffer and vertex declaration about to be destroyed;
// the device uses it to unset them, so that nothing freed is drawn from, nor a new object that
// happens to get the freed one's address. One listener at a time (null for none).
using VertexInputDestroyListener = void (*)(void* context, const void* resource);
void setVertexInputDestroyListener(VertexInputDestroyListener listener, void* context);
// Removes the listener when it was set with this context.
void removeVertexInputDestroyListener(void* context);
// Tells the listener that `resource` is being destroyed (the resources' destructors call it).
void notifyVertexInputDestroyed(const void* resource);

// The GL buffer and CPU copy under both kinds of buffer; see the file comment.
class D3DBuffer {
public:
    virtual ~D3DBuffer();
    D3DBuffer(const D3DBuffer&) = delete;
    D3DBuffer& operator=(const D3DBuffer&) = delete;

    // Locks `size` bytes from `offset` (size 0: to the end) and gives their address.
    // D3DERR_INVALIDCALL for a null out pointer, a buffer locked already or a range past the
    // end. Flags: D3DLOCK_DISCARD, D3DLOCK_READONLY (nothing goes to GL at unlock),
    // D3DLOCK_NOOVERWRITE (the caller promises not to touch bytes being drawn).
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    // Gives GL the locked bytes. D3DERR_INVALIDCALL when the buffer is not locked.
    HRESULT Unlock();
    // Whether it is locked.
    bool isLocked() const { return m_locked; }
    // Size in bytes, usage flags and the GL buffer name (0 until the first unlock).
    UINT getSize() const { return UINT(m_bytes.size()); }
    DWORD getUsage() const { return m_usage; }
    unsigned getGLName() const { return m_name; }
    // The CPU copy (for tests and readers).
    const std::vector<BYTE>& getBytes() const { return m_bytes; }

protected:
    D3DBuffer(UINT size, DWORD usage);

private:
    std::vector<BYTE> m_bytes;
    DWORD m_usage = 0;
    unsigned m_name = 0;
    bool m_locked = false;
    bool m_discard = false;
    bool m_readOnly = false;
    UINT m_lockOffset = 0;
    UINT m_lockSize = 0;
};

// A vertex buffer; `getFVF` is the code it was created with (0 for declarations).
class D3DVertexBuffer : public D3DBuffer {
public:
    ~D3DVertexBuffer() override;
    // Null for a size of 0.
    static std::unique_ptr<D3DVertexBuffer> create(UINT size, DWORD usage, DWORD fvf);
    DWORD getFVF() const { return m_fvf; }
    // Whether the buffer still exists (state blocks check what they captured).
    static bool isAlive(const D3DVertexBuffer* buffer);

private:
    D3DVertexBuffer(UINT size, DWORD usage, DWORD fvf);
    DWORD m_fvf = 0;
};

// An index buffer of 16-bit (D3DFMT_INDEX16) or 32-bit (D3DFMT_INDEX32) indices.
class D3DIndexBuffer : public D3DBuffer {
public:
    ~D3DIndexBuffer() override;
    // Null for a size of 0 or another format.
    static std::unique_ptr<D3DIndexBuffer> create(UINT size, DWORD usage, D3DFORMAT format);
    D3DFORMAT getFormat() const { return m_format; }
    // Bytes per index (2 or 4).
    UINT getIndexSize() const { return m_format == D3DFMT_INDEX32 ? 4 : 2; }
    // Whether the buffer still exists (state blocks check what they captured).
    static bool isAlive(const D3DIndexBuffer* buffer);

private:
    D3DIndexBuffer(UINT size, DWORD usage, D3DFORMAT format);
    D3DFORMAT m_format = D3DFMT_INDEX16;
};

} // namespace Lanthorn
