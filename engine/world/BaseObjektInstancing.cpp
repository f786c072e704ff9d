#include "engine/world/BaseObjekt.h"

#include <algorithm>

// The links between copies and their master. The links form a tree of depth one: a root
// master keeps its instances in its map, each instance's master link names that root, and no
// instance has instances of its own. The root listens to each instance's destroyed signal;
// when the root itself dies, its newest instance takes over the others. The newest, so that
// releasing a master and its copies in the order they were made (as the object manager
// empties itself) hands them over once, not once per copy.
//
// [SECTION] Linking
// [SECTION] Deaths

namespace Lanthorn {

// [SECTION] Linking

bool BaseObjekt::addInstanceObject(BaseObjekt* object)
{
    if (!object)
        return false;
    BaseObjekt* root = this;
    while (true) {
        if (object == root)
            return false; // this object, or a member of its master chain
        BaseObjekt* master = root->m_instanceMaster;
        if (!master || master == root)
            break;
        root = master;
    }
    if (root->m_instances.count(object->getId()))
        return false;
    // An instance of another root leaves it: one root per instance.
    BaseObjekt* previous = object->m_instanceMaster;
    if (previous && previous != object && previous != root)
        previous->dropInstance(object);
    object->onDestroyed.connect(root, &BaseObjekt::onInstanceDestroyed);
    object->setInstanceMaster(root);
    root->m_instances[object->getId()] = object;
    return true;
}

void BaseObjekt::setInstanceMaster(BaseObjekt* master)
{
    m_instanceMaster = master;
    if (!master || master == this)
        return;
    // Only roots draw for others: what this object gathered as a master is stale now.
    m_instanceList.clear();
    InstanceMap instances;
    instances.swap(m_instances);
    for (const auto& entry : instances) {
        BaseObjekt* instance = entry.second;
        instance->onDestroyed.disconnect(this);
        master->addInstanceObject(instance);
    }
}

BaseObjekt* BaseObjekt::getInstanceMaster() const
{
    return m_instances.empty() ? m_instanceMaster : const_cast<BaseObjekt*>(this);
}

void BaseObjekt::dropInstance(BaseObjekt* object)
{
    m_instances.erase(object->getId());
    object->onDestroyed.disconnect(this);
    m_instanceList.erase(std::remove(m_instanceList.begin(), m_instanceList.end(), object), m_instanceList.end());
}

// [SECTION] Deaths

void BaseObjekt::onInstanceDestroyed(NamedObject* object)
{
    if (!object)
        return;
    // Only the named-object part is left: the id and the pointer are all that may be used.
    m_instances.erase(object->getId());
    m_instanceList.erase(std::remove(m_instanceList.begin(), m_instanceList.end(), object), m_instanceList.end());
}

void BaseObjekt::handOverInstances()
{
    if (m_instances.empty())
        return;
    InstanceMap instances;
    instances.swap(m_instances);
    BaseObjekt* heir = instances.rbegin()->second;
    heir->m_instanceMaster = nullptr;
    for (const auto& entry : instances) {
        BaseObjekt* instance = entry.second;
        instance->onDestroyed.disconnect(this);
        heir->addInstanceObject(instance); // refuses the heir itself
    }
}

} // namespace Lanthorn
