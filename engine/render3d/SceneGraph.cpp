#include "engine/render3d/SceneGraph.h"

#include "engine/render3d/Camera.h"
#include "engine/world/BaseObjekt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Lanthorn {

// [SECTION] OctreeNode

OctreeNode::~OctreeNode()
{
    for (OctreeNode*& child : children) {
        delete child;
        child = nullptr;
    }
}

// An object that moves with the camera is taken wherever it is offered: its box says nothing
// about where it will be drawn.
static bool movesWithCamera(const BaseObjekt* object) { return object->getMoveWithCameraMode() != 0; }

bool OctreeNode::insert(BaseObjekt* object)
{
    const bool moving = movesWithCamera(object);
    if (parent && !moving && !box.containsBox(object->getBoundingBox()))
        return false;
    if (hasChildren && ownCount >= capacity && !moving)
        for (OctreeNode* child : children)
            if (child && child->insert(object))
                return true;
    objects.push_back(object);
    object->setOctreeNode(this);
    ++ownCount;
    countInAncestors(1);
    return true;
}

void OctreeNode::countInAncestors(int delta)
{
    for (OctreeNode* node = parent; node; node = node->parent)
        node->subtreeCount += delta;
}

void OctreeNode::eraseAt(size_t index)
{
    objects.erase(objects.begin() + std::ptrdiff_t(index));
    --ownCount;
    countInAncestors(-1);
}

bool OctreeNode::remove(BaseObjekt* object)
{
    if (!takeOut(object))
        return false;
    object->setOctreeNode(nullptr);
    return true;
}

bool OctreeNode::forget(const void* object) { return takeOut(object); }

bool OctreeNode::takeOut(const void* object)
{
    for (size_t i = objects.size(); i-- > 0;) {
        if (objects[i] == object) {
            eraseAt(i);
            return true;
        }
    }
    if (hasChildren && subtreeCount > 0)
        for (OctreeNode* child : children)
            if (child && child->takeOut(object))
                return true;
    return false;
}

void OctreeNode::collectAll(std::vector<BaseObjekt*>& list) const
{
    list.insert(list.end(), objects.begin(), objects.end());
    if (hasChildren && subtreeCount > 0)
        for (const OctreeNode* child : children)
            if (child)
                child->collectAll(list);
}

// classification: 0 outside the camera's frustum, 1 crossing it, 2 inside. A box that lies
// wholly inside passes its subtree on untested. The root never returns early: objects that
// move with the camera sit there, outside any box.
void OctreeNode::collectVisible(std::vector<BaseObjekt*>& list, const Camera& camera, bool test) const
{
    int classification = 1;
    if (test) {
        classification = camera.classifyBox(box);
        if (classification == 0) {
            if (!parent)
                list.insert(list.end(), objects.begin(), objects.end());
            return;
        }
    }
    if (hasChildren && subtreeCount > 0)
        for (const OctreeNode* child : children)
            if (child && child->ownCount + child->subtreeCount != 0)
                child->collectVisible(list, camera, test && classification == 1);
    if (test && classification == 1) {
        for (size_t i = objects.size(); i-- > 0;) {
            BaseObjekt* object = objects[i];
            if (movesWithCamera(object) || camera.classifyBox(object->getBoundingBox()) != 0)
                list.push_back(object);
        }
        return;
    }
    list.insert(list.end(), objects.begin(), objects.end());
}

void OctreeNode::clearLists()
{
    if (hasChildren && subtreeCount > 0)
        for (OctreeNode* child : children)
            if (child)
                child->clearLists();
    objects.clear();
    ownCount = 0;
    subtreeCount = 0;
}

void OctreeNode::collapse()
{
    hasChildren = false;
    for (OctreeNode*& child : children) {
        if (!child)
            continue;
        child->collapse();
        delete child;
        child = nullptr;
    }
    for (size_t i = objects.size(); i-- > 0;) {
        BaseObjekt* object = objects[i];
        if (parent) {
            // The parent takes the object back; the count it gains is not its descendants'.
            parent->insert(object);
            parent->subtreeCount -= 1;
            parent->countInAncestors(-1);
        } else {
            object->setOctreeNode(nullptr);
        }
    }
    objects.clear();
    ownCount = 0;
    subtreeCount = 0;
}

// [SECTION] SceneGraph: objects

SceneGraph::SceneGraph()
{
    m_sun.changed.connect(this, &SceneGraph::onSunChanged);
    registerCommands();
}

SceneGraph::~SceneGraph()
{
    // The sun's cloud records may hold the last references of their cloud layers: they go
    // while the graph can still follow those objects' deaths.
    for (const std::unique_ptr<CloudParam>& cloud : m_sun.getClouds())
        cloud->setTarget(nullptr);
    m_root.clearLists();
    m_root.collapse();
}

void SceneGraph::addObject(BaseObjekt* object, bool connect)
{
    if (!object || object->getOctreeNode())
        return;
    m_root.insert(object);
    object->setSceneGraph(this);
    if (connect) {
        object->onDestroyed.connect(this, &SceneGraph::onObjectDestroyed);
        object->transformChanged.connect(this, &SceneGraph::onObjectMoved);
    }
}

void SceneGraph::removeObject(BaseObjekt* object, bool disconnect)
{
    if (!object)
        return;
    OctreeNode* node = object->getOctreeNode();
    (node ? node : &m_root)->remove(object);
    if (disconnect) {
        object->onDestroyed.disconnect(this);
        object->transformChanged.disconnect(this);
    }
    object->setSceneGraph(nullptr);
}

void SceneGraph::getAllObjects(std::vector<BaseObjekt*>& list) const { m_root.collectAll(list); }

void SceneGraph::onObjectDestroyed(NamedObject* object) { m_root.forget(object); }

void SceneGraph::onObjectMoved(BaseObjekt& object)
{
    if (OctreeNode* node = object.getOctreeNode()) {
        const bool stays = !node->parent || movesWithCamera(&object) ||
                           node->box.containsBox(object.getBoundingBox());
        node->remove(&object);
        if (stays) {
            node->insert(&object);
            return;
        }
    } else {
        removeObject(&object, false);
    }
    addObject(&object, false);
}

// [SECTION] SceneGraph: render lists

void SceneGraph::getVisibleObjects(const Camera* camera, std::vector<BaseObjekt*>& list) const
{
    if (camera)
        m_root.collectVisible(list, *camera, true);
    else
        m_root.collectAll(list);
}

void SceneGraph::getRenderList(const Camera* camera, std::vector<BaseObjekt*>& list,
                               const std::vector<std::wstring>* passNames, bool sortList) const
{
    getVisibleObjects(camera, list);
    if (passNames)
        for (size_t i = list.size(); i-- > 0;)
            if (!list[i]->isInRenderPass(*passNames))
                list.erase(list.begin() + std::ptrdiff_t(i));
    if (sortList)
        sort(list);
}

void SceneGraph::calcCameraParams(Camera* camera, std::vector<BaseObjekt*>& list, const D3DXVECTOR3* eye)
{
    for (BaseObjekt* object : list)
        object->calcCameraParams(camera, eye);
}

void SceneGraph::createInstanceList(std::vector<BaseObjekt*>& list)
{
    // The objects that stay close up in place (one pass, so a list of many copies costs no
    // more than a short one); the masters go in front of them.
    std::vector<BaseObjekt*> masters;
    size_t kept = 0;
    for (BaseObjekt* object : list) {
        BaseObjekt* master = object->getInstanceMaster();
        if (!master || !master->usesInstancing()) {
            list[kept++] = object;
            continue;
        }
        if (master->getCollectStamp() != m_instancingFrame) {
            master->setCollectStamp(m_instancingFrame);
            masters.push_back(master);
            master->clearInstances();
        }
        // A master beyond its far cut-off stays in the list by the instances an earlier list
        // gave it; it draws only the others then, not itself.
        if (object->isWithinFarDistance())
            master->addInstance(object);
    }
    list.resize(kept);
    list.insert(list.begin(), masters.begin(), masters.end());
    ++m_instancingFrame;
}

// A camera distance for ordering: a distance that is no number counts as 0, so that the
// comparison stays a strict order whatever an object computed.
static double orderedDistance(const BaseObjekt* object)
{
    const double distance = object->getCameraDistanceSq();
    return std::isnan(distance) ? 0.0 : distance;
}

bool SceneGraph::compareRenderOrder(const BaseObjekt* a, const BaseObjekt* b)
{
    const int pa = a->getPriority(), pb = b->getPriority();
    if (pa != 0)
        return pb == 0 || uint32_t(pa) < uint32_t(pb);
    if (pb != 0)
        return false;
    const bool ta = a->isTransparent(), tb = b->isTransparent();
    if (ta && tb)
        return orderedDistance(a) > orderedDistance(b);
    if (ta != tb)
        return tb;
    return reinterpret_cast<uintptr_t>(a->getEffect()) < reinterpret_cast<uintptr_t>(b->getEffect());
}

bool SceneGraph::compareFarFirst(const BaseObjekt* a, const BaseObjekt* b)
{
    return orderedDistance(a) > orderedDistance(b);
}

void SceneGraph::sort(std::vector<BaseObjekt*>& list) const
{
    std::sort(list.begin(), list.end(), compareRenderOrder);
}

void SceneGraph::setLightParams(std::vector<BaseObjekt*>& list)
{
    const D3DXVECTOR3 direction = m_sun.getLightDirection();
    const D3DXVECTOR4& diffuse = m_sun.getLightDiffuse();
    const D3DXVECTOR4& ambient = m_sun.getLightAmbient();
    BaseObjekt::setSkyTexture(m_sun.getSkyTexture());
    BaseObjekt::setBackgroundTexture(m_sun.getBackgroundTexture());
    BaseObjekt::setEnvironmentTexture(m_sun.getEnvironmentTexture() ? m_sun.getEnvironmentTexture()
                                                                    : m_sun.getSkyTexture());
    if (list.empty())
        return;
    BaseObjekt* first = list.front();
    if (first->getLightStamp() == m_lightVersion)
        return;
    first->setLightStamp(m_lightVersion);
    first->setLightParams(direction, D3DXCOLOR(diffuse.x, diffuse.y, diffuse.z, diffuse.w),
                          D3DXCOLOR(ambient.x, ambient.y, ambient.z, ambient.w));
}

} // namespace Lanthorn
