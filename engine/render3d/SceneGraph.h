#pragma once
// The 3D scene graph.
//
// Minimal for now: the engine object creates one, hands it to the render manager during
// initialisation and deletes it at exit; it holds no scene yet. Nodes and culling come with
// the 3D rendering work and replace its insides, not its place. It already owns the sun
// light system, the scene's time of day, and counts the sun's changes so that render lists
// relight their objects only when the sun has moved on.
//
// Render list: until nodes and culling exist, the graph draws from a plain list of objects
// that tests fill (`addRenderObject`); the render passes ask it through the operations they
// will keep (`getRenderList`, `createInstanceList`, `sort`, `setLightParams`).

#include "engine/core/Signals.h"
#include "engine/render3d/SunLightSystem.h"
#include "engine/world/BaseObjekt.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Lanthorn {

class Camera;

class SceneGraph : public has_slots {
public:
    // A graph with the default sun, whose changes it counts from now on.
    SceneGraph() { m_sun.changed.connect(this, &SceneGraph::onSunChanged); }
    ~SceneGraph() override = default;
    SceneGraph(const SceneGraph&) = delete;
    SceneGraph& operator=(const SceneGraph&) = delete;

    // [SECTION] Sun

    // The sun of the scene, which the graph owns.
    SunLightSystem& getSunLightSystem() { return m_sun; }

    // Slot on the sun's `changed`: the light version moves on.
    void onSunChanged() { ++m_lightVersion; }
    // Counts the sun's changes since the graph was made; objects keep the version they were
    // lit with and compare it for inequality only.
    int getLightVersion() const { return m_lightVersion; }

    // [SECTION] Render list

    // Adds an object to the render list (not owned; remove it before it goes).
    void addRenderObject(BaseObjekt* object) { m_renderObjects.push_back(object); }
    // Takes an object out of the render list.
    void removeRenderObject(BaseObjekt* object)
    {
        m_renderObjects.erase(std::remove(m_renderObjects.begin(), m_renderObjects.end(), object), m_renderObjects.end());
    }

    // Fills `out` with the listed objects that belong to one of the pass names.
    void getRenderList(Camera* camera, const std::vector<std::wstring>& passNames, std::vector<BaseObjekt*>& out,
                       bool distanceSort)
    {
        out.clear();
        for (BaseObjekt* object : m_renderObjects)
            if (object->isInRenderPass(passNames))
                out.push_back(object);
    }
    // Folds instanced objects into their masters (none yet).
    void createInstanceList(std::vector<BaseObjekt*>& list) {}
    // Orders the list for drawing: opaque objects first, transparent ones last, each group
    // in list order.
    void sort(std::vector<BaseObjekt*>& list, Camera* camera)
    {
        std::stable_sort(list.begin(), list.end(), [](const BaseObjekt* a, const BaseObjekt* b) {
            return !a->isTransparent() && b->isTransparent();
        });
    }
    // Gives every listed object the sun's light (not yet: the objects take no light yet).
    void setLightParams(std::vector<BaseObjekt*>& list) {}

private:
    SunLightSystem m_sun;
    int m_lightVersion = 0;
    std::vector<BaseObjekt*> m_renderObjects;
};

} // namespace Lanthorn
