/*
 * Keeps the bytes of each buffer on the CPU and brings the GL buffer up to date from them at
 * unlock. Lock records the range and the flags, and Unlock uses them to choose between making the
 * storage, orphaning it and sending a part. Beside that, two process-wide records live in function
 * statics: the set of live buffers, which constructors fill and destructors empty, and the one
 * destroy listener.
 */
#include "engine/devices/D3DBuffers.h"

#include "engine/devices/D3DTypes.h"
#include "engine/devices/GLTexture.h"
#include "platform/GLContext.h"

#include <epoxy/gl.h>

#include <unordered_set>

namespace Lanthorn {

namespace {

// Holds addresses only, so isAlive can be asked about a destroyed buffer without touching its
// memory.
std::unordered_set<const void*>& liveBuffers()
{
    static std::unordered_set<const void*> live;
    return live;
}

struct VertexInputListener {
    VertexInputDestroyListener function = nullptr;
    void* context = nullptr;
};

VertexInputListener& vertexInputListener()
{
    static VertexInputListener listener;
    return listener;
}

} // namespace

void setVertexInputDestroyListener(VertexInputDestroyListener listener, void* context)
{
    vertexInputListener() = VertexInputListener{listener, context};
}

void removeVertexInputDestroyListener(void* context)
{
    // A newer device may have taken the listener over; its entry must survive the end of the older
    // one.
    if (vertexInputListener().context == context)
        vertexInputListener() = VertexInputListener{};
}

void notifyVertexInputDestroyed(const void* resource)
{
    // The copy keeps function and context a matching pair even if the call changes the listener.
    const VertexInputListener listener = vertexInputListener();
    if (listener.function)
        listener.function(listener.context, resource);
}

// [SECTION] Locking

D3DBuffer::D3DBuffer(UINT size, DWORD usage) : m_bytes(size), m_usage(usage) {}

D3DBuffer::~D3DBuffer()
{
    // At process exit the context may already be gone; its buffers went with it.
    if (m_name && Platform::GLContext::anyCurrent())
        glDeleteBuffers(1, &m_name);
}

HRESULT D3DBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    if (!data || m_locked || offset > m_bytes.size())
        return D3DERR_INVALIDCALL;
    if (size == 0)
        size = UINT(m_bytes.size()) - offset;
    // Comparing with the rest avoids a sum that could wrap. With 100 bytes and offset 60, size 0
    // locks 40 bytes and size 50 is refused.
    if (size > m_bytes.size() - offset)
        return D3DERR_INVALIDCALL;
    m_locked = true;
    m_discard = (flags & D3DLOCK_DISCARD) != 0;
    m_readOnly = (flags & D3DLOCK_READONLY) != 0 && !m_discard;
    m_lockOffset = offset;
    m_lockSize = size;
    *data = m_bytes.data() + offset;
    return D3D_OK;
}

HRESULT D3DBuffer::Unlock()
{
    if (!m_locked)
        return D3DERR_INVALIDCALL;
    m_locked = false;
    if (m_readOnly)
        return D3D_OK;
    // Index buffers go through GL_ARRAY_BUFFER too: GL_ELEMENT_ARRAY_BUFFER belongs to the
    // bound vertex array, which this must not change.
    GLint previous = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
    const GLsizeiptr total = GLsizeiptr(m_bytes.size());
    const GLenum hint = (m_usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // The first upload sends the whole copy, whatever range was locked, since the storage does not
    // exist yet; bytes not written are zeros.
    if (m_name == 0) {
        glGenBuffers(1, &m_name);
        glBindBuffer(GL_ARRAY_BUFFER, m_name);
        glBufferData(GL_ARRAY_BUFFER, total, m_bytes.data(), hint);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, m_name);
        if (m_discard)
            glBufferData(GL_ARRAY_BUFFER, total, nullptr, hint);
        if (m_lockSize)
            glBufferSubData(GL_ARRAY_BUFFER, GLintptr(m_lockOffset), GLsizeiptr(m_lockSize), m_bytes.data() + m_lockOffset);
    }
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(previous));
    return D3D_OK;
}

// [SECTION] Vertex buffers

D3DVertexBuffer::D3DVertexBuffer(UINT size, DWORD usage, DWORD fvf) : D3DBuffer(size, usage), m_fvf(fvf)
{
    liveBuffers().insert(this);
}

D3DVertexBuffer::~D3DVertexBuffer()
{
    // The listener is told while the buffer still counts as alive and its GL name still exists.
    notifyVertexInputDestroyed(this);
    liveBuffers().erase(this);
}

std::unique_ptr<D3DVertexBuffer> D3DVertexBuffer::create(UINT size, DWORD usage, DWORD fvf)
{
    if (size == 0)
        return nullptr;
    return std::unique_ptr<D3DVertexBuffer>(new D3DVertexBuffer(size, usage, fvf));
}

bool D3DVertexBuffer::isAlive(const D3DVertexBuffer* buffer)
{
    return buffer && liveBuffers().count(buffer) != 0;
}

// [SECTION] Index buffers

D3DIndexBuffer::D3DIndexBuffer(UINT size, DWORD usage, D3DFORMAT format)
    : D3DBuffer(size, usage), m_format(format)
{
    liveBuffers().insert(this);
}

D3DIndexBuffer::~D3DIndexBuffer()
{
    notifyVertexInputDestroyed(this);
    liveBuffers().erase(this);
}

std::unique_ptr<D3DIndexBuffer> D3DIndexBuffer::create(UINT size, DWORD usage, D3DFORMAT format)
{
    // getIndexSize takes every format but D3DFMT_INDEX32 as 2 bytes wide, so others must not get
    // in.
    if (size == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return nullptr;
    return std::unique_ptr<D3DIndexBuffer>(new D3DIndexBuffer(size, usage, format));
}

bool D3DIndexBuffer::isAlive(const D3DIndexBuffer* buffer)
{
    return buffer && liveBuffers().count(buffer) != 0;
}

} // namespace Lanthorn
