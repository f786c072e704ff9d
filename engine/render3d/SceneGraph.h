#pragma once
// The 3D scene graph: the world objects that take part in drawing, and the render lists.
//
// The graph keeps its objects in an octree of `OctreeNode`s and hands each render pass a
// render list for a camera: the objects the camera may see, filtered by the pass's names,
// with their camera parameters, instanced objects folded into their masters, optionally
// sorted for drawing, and the sun's light handed on. The graph owns the sun light system,
// the scene's time of day, and counts the sun's changes so that render lists relight their
// objects only when the sun has moved on.
//
// Only the root node exists: nothing makes children or widens the root's box (the zero box),
// so every object sits in the root's list and every render list holds every object the pass
// admits, whatever the camera sees. The child machinery is complete for when a bounded
// octree is wanted. Objects are never owned: the graph keeps pointers, drops an object that
// dies at once, and re-places an object that moves.
//
// The graph is a console receiver with the "SG_" commands: list the objects a camera of the
// camera manager sees, list all objects, and put an object of the object manager into the
// graph or take it out by name (SceneGraphCommands.cpp). The engine hands it its object manager.

#include "engine/core/ConsoleCommand.h"
#include "engine/render3d/BoundingVolumes.h"
#include "engine/render3d/SunLightSystem.h"

#include <string>
#include <vector>

namespace Lanthorn {

class BaseObjekt;
class Camera;
class NamedObject;
class ObjektManager;

// [SECTION] OctreeNode

// One node of the scene graph's octree: a box of space, the objects it holds and, once split,
// eight children. The counts let a search skip empty subtrees.
class OctreeNode {
public:
    AABB box;                   // the space the node covers
    int capacity = 1;           // objects descend into children only once this many are held
    int subtreeCount = 0;       // objects held by all descendants
    int ownCount = 0;           // objects in `objects`
    bool hasChildren = false;   // the eight children exist
    OctreeNode* children[8] = {};
    OctreeNode* parent = nullptr;
    std::vector<BaseObjekt*> objects; // not owned, in insertion order

    // A node covering the box, without parent or children.
    explicit OctreeNode(const AABB& nodeBox) : box(nodeBox) {}
    ~OctreeNode();
    OctreeNode(const OctreeNode&) = delete;
    OctreeNode& operator=(const OctreeNode&) = delete;

    // Takes the object into this node or one of its children; false when a child's box does
    // not hold it (the root takes every object).
    bool insert(BaseObjekt* object);
    // Takes the object out of this node or the subtree and clears its recorded node; false
    // when it is not there.
    bool remove(BaseObjekt* object);
    // As `remove`, without touching the object (it is being destroyed).
    bool forget(const void* object);
    // Appends the objects of this node, then of the subtree, in list order.
    void collectAll(std::vector<BaseObjekt*>& list) const;
    // Appends the objects the camera may see (see SceneGraph.cpp); `test` off takes all.
    void collectVisible(std::vector<BaseObjekt*>& list, const Camera& camera, bool test) const;
    // Empties every list of the subtree without telling the objects.
    void clearLists();
    // Frees the children; their objects move up into this node (the root clears the objects'
    // recorded node instead), then this node's list is emptied.
    void collapse();

private:
    // Finds the object in this node or the subtree and erases its entry; false when absent.
    bool takeOut(const void* object);
    // Erases the entry at `index` and counts it out of this node and its ancestors.
    void eraseAt(size_t index);
    // Adds `delta` to the subtree count of every ancestor.
    void countInAncestors(int delta);
};

// [SECTION] SceneGraph

class SceneGraph : public ConsoleCommandReceiver {
public:
    // A graph with an empty root and the default sun, whose changes it counts from now on.
    SceneGraph();
    // Forgets the objects without telling them; the sun goes with the graph.
    ~SceneGraph() override;
    SceneGraph(const SceneGraph&) = delete;
    SceneGraph& operator=(const SceneGraph&) = delete;

    // [SECTION] Objects

    // Places the object in the graph unless it is there already; `connect` also makes the
    // graph follow the object's death and moves.
    void addObject(BaseObjekt* object, bool connect);
    // Takes the object out (null: nothing); `disconnect` also stops following it.
    void removeObject(BaseObjekt* object, bool disconnect);
    // Every object of the graph, in the order they are held.
    void getAllObjects(std::vector<BaseObjekt*>& list) const;

    // Slot on an object's `onDestroyed`: its pointer leaves the graph at once.
    void onObjectDestroyed(NamedObject* object);
    // Slot on an object's `transformChanged`: the object is placed again.
    void onObjectMoved(BaseObjekt& object);

    // [SECTION] Render lists

    // Appends the objects the camera may see (every object without a camera).
    void getVisibleObjects(const Camera* camera, std::vector<BaseObjekt*>& list) const;
    // Appends the visible objects that belong to one of the pass names (all when null), then
    // sorts them for drawing when `sortList` is set.
    void getRenderList(const Camera* camera, std::vector<BaseObjekt*>& list,
                       const std::vector<std::wstring>* passNames, bool sortList) const;
    // Lets each listed object compute what it needs of the camera; `eye` (or null) stands in
    // for the camera's position.
    void calcCameraParams(Camera* camera, std::vector<BaseObjekt*>& list, const D3DXVECTOR3* eye);
    // Folds instanced objects into their masters, which move to the front of the list.
    void createInstanceList(std::vector<BaseObjekt*>& list);
    // Orders the list for drawing: prioritised objects first, then opaque objects grouped by
    // effect, then transparent objects from far to near. Equal keys end in no defined order.
    void sort(std::vector<BaseObjekt*>& list) const;
    // Hands the sun's light and the scene's shared textures to the world objects.
    void setLightParams(std::vector<BaseObjekt*>& list);

    // Whether `a` is drawn before `b` in a sorted render list.
    static bool compareRenderOrder(const BaseObjekt* a, const BaseObjekt* b);
    // Whether `a` is farther from the camera than `b`.
    static bool compareFarFirst(const BaseObjekt* a, const BaseObjekt* b);

    // [SECTION] Sun

    // The sun of the scene, which the graph owns.
    SunLightSystem& getSunLightSystem() { return m_sun; }
    // Slot on the sun's `changed`: the light version moves on.
    void onSunChanged() { ++m_lightVersion; }
    // Counts the sun's changes; objects keep the version they were lit with and compare it for
    // inequality only.
    int getLightVersion() const { return m_lightVersion; }

    // The root of the octree (tests look into it).
    const OctreeNode& getRoot() const { return m_root; }

    // [SECTION] Console commands (SceneGraphCommands.cpp)

    // The object manager whose objects "SG_addObject" and "SG_removeObject" find by name (not
    // owned; null: none is found).
    void setObjektManager(ObjektManager* objekts) { m_objektManager = objekts; }
    ObjektManager* getObjektManager() const { return m_objektManager; }

    // Runs "SG_getVisibleObjectNames", "SG_getAllObjectNames", "SG_addObject" and
    // "SG_removeObject".
    void handleCommand(ConsoleCommand& command, TypedConsoleCommand& typed) override;
    // Proposes the names of the graph's objects for "SG_removeObject" and of the object
    // manager's for "SG_addObject" that begin with the typed argument.
    void completeArguments(const TypedConsoleCommand& typed, std::vector<std::wstring>& proposals) override;

private:
    void registerCommands();
    // One line per object, the farthest first: its name, " Pos: " and its base position.
    static std::wstring describeFarFirst(std::vector<BaseObjekt*>& list);

    OctreeNode m_root{AABB()};
    SunLightSystem m_sun;
    int m_instancingFrame = 0;
    int m_lightVersion = 0;
    ObjektManager* m_objektManager = nullptr;
};

} // namespace Lanthorn
