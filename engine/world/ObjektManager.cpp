/*
 * Keeps the last loaded list and the edit object in step with the registry as objects leave it,
 * and draws bounding boxes through two device buffers. The list holds plain pointers, so an object
 * must come off it when it is removed or destroyed. The buffers follow the device: drawBox makes
 * them on demand, the lost signal frees them, and the reset signal makes them again if they were
 * ever complete.
 */
#include "engine/world/ObjektManager.h"

#include "engine/devices/D3DBuffers.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/GLTexture.h"
#include "engine/world/BaseObjekt.h"

#include <algorithm>
#include <cstring>

namespace Lanthorn {

namespace {

// The 12 triangles of a box, two per face, over the corners `drawBox` writes: 0 to 3 go round
// the face at min z from (min x, min y), 4 to 7 round the face at max z in the same way.
const DWORD kBoxIndices[36] = {
    0, 1, 3, 1, 2, 3, 0, 3, 7, 0, 7, 4, 7, 3, 2, 7, 2, 6,
    5, 6, 1, 6, 2, 1, 0, 4, 1, 1, 4, 5, 4, 7, 6, 4, 6, 5,
};

// Must match BoxVertex: 12 bytes of position, then the 4-byte colour, 16 in all.
constexpr DWORD kBoxFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// Takes the object out of the last loaded ones (all of them for null).
void forgetLastLoaded(const NamedObject* object)
{
    if (!object) {
        lastLoadedObjekte.clear();
        return;
    }
    lastLoadedObjekte.erase(std::remove(lastLoadedObjekte.begin(), lastLoadedObjekte.end(), object),
                            lastLoadedObjekte.end());
}

} // namespace

// [SECTION] Life

ObjektManager::ObjektManager() : m_device(D3DInterface::getInstance())
{
    static_assert(sizeof(BoxVertex) == 16, "a box vertex is three floats and a colour");
    m_device->deviceReset.connect(this, &ObjektManager::onDeviceReset);
    m_device->deviceLost.connect(this, &ObjektManager::onDeviceLost);
    connectEditorInput();
    registerCommands();
}

ObjektManager::~ObjektManager()
{
    // Emptied here because, once the base destructor runs, virtual calls no longer reach this
    // class's onObjektDestroyed.
    forgetLastLoaded(nullptr);
    releaseBoxBuffers();
    clearEditObject();
}

// [SECTION] Registry

bool ObjektManager::removeByName(const std::wstring& name)
{
    // Looked up before the removal, as the name finds nothing afterwards. The edit reference is
    // dropped only after the registry is done, so an edit object stays alive throughout the
    // removal.
    BaseObjekt* object = find(name);
    const bool editObjectGoes = m_editObject && object == m_editObject;
    if (object)
        forgetLastLoaded(object);
    const bool removed = MySingleObjektManager::removeByName(name);
    if (editObjectGoes)
        clearEditObject();
    return removed;
}

bool ObjektManager::remove(BaseObjekt* object)
{
    const bool removed = MySingleObjektManager::remove(object);
    if (removed)
        forgetLastLoaded(object);
    if (object && object == m_editObject)
        clearEditObject();
    return removed;
}

void ObjektManager::deleteAll()
{
    clearEditObject();
    m_editMode = 0;
    m_editOperation = 0;
    m_planeKind = 0;
    m_axisMask = 7;
    m_mouseEditing = false;
    forgetLastLoaded(nullptr);
    MySingleObjektManager::deleteAll();
}

void ObjektManager::onObjektDestroyed(NamedObject* object)
{
    forgetLastLoaded(object);
    MySingleObjektManager::onObjektDestroyed(object);
}

// [SECTION] Object editor state

void ObjektManager::setEditObject(BaseObjekt* object)
{
    // The new reference comes first so that setting the current edit object again cannot destroy
    // it: a count of 1 goes to 2 and back to 1, not through 0.
    if (object)
        object->addRef();
    clearEditObject();
    m_editObject = object;
}

void ObjektManager::clearEditObject()
{
    BaseObjekt* object = m_editObject;
    // Cleared before the release, so code that runs while the object is destroyed already sees no
    // edit object.
    m_editObject = nullptr;
    if (object)
        object->release();
}

// [SECTION] Bounding boxes

void ObjektManager::createBoxBuffers()
{
    m_boxBuffersAllowed = true;
}

void ObjektManager::makeBoxBuffers()
{
    if (m_buffersReady)
        return;
    // Drops what an earlier attempt left behind if it failed halfway; m_buffersReady is set only
    // once both buffers exist and the indices are written, so the next drawBox tries again.
    releaseBoxBuffers();
    D3DDevice* device = m_device->getDevice();
    if (!device)
        return;
    if (device->CreateVertexBuffer(sizeof m_boxVertices, D3DUSAGE_DYNAMIC, kBoxFVF, m_boxVertexBuffer) != D3D_OK)
        return;
    if (device->CreateIndexBuffer(sizeof kBoxIndices, D3DUSAGE_DYNAMIC, D3DFMT_INDEX32, m_boxIndexBuffer) != D3D_OK)
        return;
    void* data = nullptr;
    if (m_boxIndexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD) != D3D_OK)
        return;
    std::memcpy(data, kBoxIndices, sizeof kBoxIndices);
    m_boxIndexBuffer->Unlock();
    m_buffersReady = true;
    m_boxBuffersMade = true;
}

void ObjektManager::releaseBoxBuffers()
{
    m_boxVertexBuffer.reset();
    m_boxIndexBuffer.reset();
    // m_boxBuffersMade stays set, which is how onDeviceReset knows to make the buffers again.
    m_buffersReady = false;
}

void ObjektManager::onDeviceLost()
{
    // Keeps drawBox from making new buffers between the two signals, when the device must hold
    // none.
    m_deviceLost = true;
    releaseBoxBuffers();
}

void ObjektManager::onDeviceReset()
{
    m_deviceLost = false;
    if (m_boxBuffersMade)
        makeBoxBuffers();
}

void ObjektManager::drawBox(const AABB& box, D3DCOLOR colour, bool solid)
{
    if (!m_boxBuffersAllowed || m_deviceLost || !m_device->isDeviceReady())
        return;
    makeBoxBuffers();
    D3DDevice* device = m_device->getDevice();
    if (!m_buffersReady || !device)
        return;

    const D3DXVECTOR3& lo = box.minCorner;
    const D3DXVECTOR3& hi = box.maxCorner;
    // The order must fit kBoxIndices: its first triangle 0, 1, 3 joins (lo.x, lo.y), (hi.x, lo.y)
    // and (lo.x, hi.y) at lo.z.
    const BoxVertex corners[8] = {
        {lo.x, lo.y, lo.z, colour}, {hi.x, lo.y, lo.z, colour}, {hi.x, hi.y, lo.z, colour},
        {lo.x, hi.y, lo.z, colour}, {lo.x, lo.y, hi.z, colour}, {hi.x, lo.y, hi.z, colour},
        {hi.x, hi.y, hi.z, colour}, {lo.x, hi.y, hi.z, colour},
    };
    std::memcpy(m_boxVertices, corners, sizeof corners);
    void* data = nullptr;
    // Discarding gives fresh memory, so boxes drawn earlier but still queued keep their own
    // corners.
    if (m_boxVertexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD) != D3D_OK)
        return;
    std::memcpy(data, m_boxVertices, sizeof m_boxVertices);
    m_boxVertexBuffer->Unlock();

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTexture(0, nullptr);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetFVF(kBoxFVF);
    device->SetStreamSource(0, m_boxVertexBuffer.get(), 0, sizeof(BoxVertex));
    device->SetIndices(m_boxIndexBuffer.get());
    if (solid) {
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 12);
    } else {
        // The solid default is what gets restored if the query fails and leaves the variable
        // untouched.
        DWORD fill = D3DFILL_SOLID;
        device->GetRenderState(D3DRS_FILLMODE, &fill);
        if (fill != D3DFILL_WIREFRAME)
            device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 12);
        device->SetRenderState(D3DRS_FILLMODE, fill);
    }
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
}

} // namespace Lanthorn
