#pragma once
// The engine's one manager of world objects, and the instancing switch.
//
// `ObjektManager` is the registry by name of every world object the system keeps (the world
// objects of object files, their copies and arrangements); see MySingleObjektManager.h for
// how names, renames and deaths are handled. On top of the registry it keeps the state of the
// object editor (edit mode, mouse editing, axis mask and the object being edited, holding one
// reference of it) and owns the two small device buffers with which world objects draw their
// bounding boxes (`drawBox`). The engine object creates it and keeps it for the whole run;
// engine initialisation calls `createBoxBuffers` once the device exists.
//
// The box buffers cost nothing until a box is drawn: `createBoxBuffers` only allows them, and
// the first `drawBox` makes them. They are released before every device reset and, once made,
// made again right after it. `instancingEnabled` is the process-wide switch the command line's
// "INSTANCING" option sets and the world objects read.
//
// [SECTION] Registry
// [SECTION] Object editor state
// [SECTION] Mouse and keyboard editor
// [SECTION] Console commands
// [SECTION] Bounding boxes

#include "engine/devices/InputStates.h"
#include "engine/render3d/BoundingVolumes.h"
#include "engine/world/MySingleObjektManager.h"
#include "platform/D3DXMath.h"
#include "platform/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {

class BaseObjekt;
class Camera;
class D3DIndexBuffer;
class D3DInterface;
class D3DVertexBuffer;
class SceneGraph;
class XMLNode;

// Whether world objects draw with instancing (off at start; the command line sets it).
inline bool instancingEnabled = false;

// The objects of the last object file "OBJ_LoadFile" loaded, in load order. It holds no
// references: an object that leaves its registry in any way leaves this list too.
inline std::vector<BaseObjekt*> lastLoadedObjekte;

class ObjektManager : public MySingleObjektManager<BaseObjekt*> {
public:
    // An empty registry without box buffers, connected to the device interface's reset signals.
    ObjektManager();
    // Releases the box buffers, the edit object and then every registered object.
    ~ObjektManager() override;

    // [SECTION] Registry

    // Lets go of the edit object when it is the object filed under `name`, then removes the
    // entry as the registry does.
    bool removeByName(const std::wstring& name) override;
    // Lets go of the edit object when it is `object`, then removes it as the registry does.
    bool remove(BaseObjekt* object) override;
    // Lets go of the edit object, puts the editor back to its start (no edit mode, no mouse
    // editing, all axes), then empties the registry.
    void deleteAll() override;

    // [SECTION] Object files (ObjektLoader.cpp)

    // Builds one object per "OBJEKT" child of an object file's root, registers each (the first
    // object of a name wins; a later one is released and logged), runs their post-load phases
    // and puts them into the scene graph as the file's "ADD_2_SCENEGRAPH" and
    // "DONTADD_2_SCENEGRAPH" lists and each object's "INSERT_IN_SCENEGRAPH" say; the scene
    // graph's sun then drives the cloud layers of the load (`assignCloudTargets`). Returns the
    // objects made, in file order (the registry holds their references). Open an
    // `ObjektReadScope` around it so that log lines name the file.
    std::vector<BaseObjekt*> loadObjects(XMLNode& root);
    // The scene graph loaded objects join (the engine's; null: none).
    void setSceneGraph(SceneGraph* sceneGraph) { m_sceneGraph = sceneGraph; }
    SceneGraph* getSceneGraph() const { return m_sceneGraph; }

    // [SECTION] Object editor state

    // The object being edited (null when none); the manager holds one reference of it.
    BaseObjekt* getEditObject() const { return m_editObject; }
    // Makes `object` the edit object (null for none): adds a reference to it and releases the
    // previous one.
    void setEditObject(BaseObjekt* object);
    // The edit mode: 0 none, 1 move, 2 move in camera space, 3 move in local space, 4 scale,
    // 5 rotate, 6 velocity.
    int getEditMode() const { return m_editMode; }
    void setEditMode(int mode) { m_editMode = mode; }
    // Whether the mouse edits the edit object.
    bool isMouseEditing() const { return m_mouseEditing; }
    void setMouseEditing(bool on) { m_mouseEditing = on; }
    // What dragging does: 0 nothing, 1 move, 2 scale, 3 rotate, 4 velocity.
    int getEditOperation() const { return m_editOperation; }
    void setEditOperation(int operation) { m_editOperation = operation; }
    // The axes editing may change: bit 0 x, bit 1 y, bit 2 z (7 for all).
    int getAxisMask() const { return m_axisMask; }
    void setAxisMask(int mask) { m_axisMask = mask; }
    // The plane a drag moves in: 0 horizontal, 1 vertical facing the camera, 2 the screen's.
    int getPlaneKind() const { return m_planeKind; }
    void setPlaneKind(int kind) { m_planeKind = kind; }
    // Puts the registered coordinate marker "COORDS" into the scene graph (true) or takes it
    // out (false); does nothing when there is no such marker (ObjektEditor.cpp).
    void showCoordsMarker(bool on);

    // [SECTION] Mouse and keyboard editor (ObjektEditor.cpp)
    //
    // While mouse editing is on: a left click picks the object under the cursor as the edit
    // object (or clears it), a left drag moves, scales, turns or pushes it by the edit
    // operation, the middle button steps through the operations, a right click copies the
    // position (Shift), rotation (Ctrl) or scale (Space) of the clicked object onto it, or,
    // with Tab, moves it to the surface under the cursor. X, Z and Y (DirectInput's names; Y and
    // Z swap places on a German keyboard) toggle the x, y and z axes; with Shift they and C
    // choose the drag plane. Ctrl+V copies the edit object, also while mouse editing is off.
    // Everything works through the camera manager's active camera: without one nothing is
    // picked or dragged. Key reads answer "up" while the developer console is open.

    // Slot of the keyboard's key presses.
    void onKey(KeyState& keys, const unsigned char& key);
    // Slot of the mouse buttons going down: the left one starts a click or drag, the middle
    // one steps to the next edit operation.
    void onMouseButtonDown(MouseState& mouse, const LanthornMouseButton& button);
    // Slot of the mouse buttons going up: the left one ends a click (picks), the right one
    // copies from the clicked object.
    void onMouseButtonUp(MouseState& mouse, const LanthornMouseButton& button);
    // Slot of the mouse's movement: drags the edit object while the left button is down. Each
    // movement counts once: the whole-axis announcements (x, y, wheel) carry it, the direction
    // announcements are passed over.
    void onMouseAxis(MouseState& mouse, const LanthornAchse& axis);

    // The ray from the camera's eye through a cursor position in display pixels, its direction
    // of length 1. False (nothing written) without a camera or a display size.
    bool getPickRay(float cursorX, float cursorY, const Camera* camera, D3DXVECTOR3& origin,
                    D3DXVECTOR3& direction) const;
    // Where the ray under the cursor meets the drag plane of the kind (0 horizontal through the
    // edit object, 1 upright through it facing the camera and `shift` nearer, 2 parallel to
    // the screen at the distance of `point` from the eye plus `shift`). False without an
    // active camera, an edit object or a hit.
    bool intersectDragPlane(D3DXVECTOR3& hit, int planeKind, const D3DXVECTOR3& point, float shift) const;
    // The nearest object of the scene graph the ray under the cursor hits (the earlier one on
    // a tie); null without an active camera or a hit.
    BaseObjekt* pickObject() const;
    // The point where that ray first hits an object; the eye when it hits none (the origin
    // without an active camera).
    D3DXVECTOR3 pickPoint() const;
    // Places the registered marker "COORDS" at the edit object and shows the handle of the
    // edit operation (none without an edit object), with the world axes hidden while moving
    // in local space. Nothing when there is no such marker.
    void updateCoordsMarker();

    // Where the drag plane was hit when the drag began, that point minus the edit object's
    // position then, and its scale then.
    const D3DXVECTOR3& getGrabPoint() const { return m_grabPoint; }
    const D3DXVECTOR3& getGrabOffset() const { return m_grabOffset; }
    const D3DXVECTOR3& getScaleAtGrab() const { return m_scaleAtGrab; }
    // The mouse movement summed since the left button went down.
    float getDragLength() const { return m_dragLength; }

    // [SECTION] Console commands (ObjektCommands.cpp, ObjektSaveCommands.cpp)

    // Runs one of the 24 "OBJ_" commands and writes its answer.
    void handleCommand(ConsoleCommand& command, TypedConsoleCommand& typed) override;
    // Proposes object names (after the file name for the save commands) and edit-mode words.
    void completeArguments(const TypedConsoleCommand& typed, std::vector<std::wstring>& proposals) override;
    // What "OBJ_LoadFile" does: reads the object file at `path` and loads its objects, which
    // become the last loaded ones; `removeAgain` removes them at once, `toSceneGraph` then
    // puts those still listed into the scene graph. Returns the number loaded, or -1 (with a
    // log line, nothing changed) when the file cannot be read.
    int loadFile(const std::wstring& path, bool toSceneGraph = false, bool removeAgain = false);
    // Appends the object's transform record to `element`: "NAME", then "POSITION",
    // "ROTATION_QUAT" and "SCALE" children. Nothing for a null object or element.
    static void writeTransform(XMLNode* element, BaseObjekt* object);
    // The file "OBJ_EditCloneSaveOld" writes an object's transform into: the object's name with
    // path separators, ".." and control characters replaced by "_", in the current folder.
    static std::wstring transformFileName(const std::wstring& objectName);
    // Slot of a registered object's destroyed signal: the object leaves the last loaded ones
    // too, then the registry.
    void onObjektDestroyed(NamedObject* object) override;

    // [SECTION] Bounding boxes

    // Allows the box buffers once the device exists; they are made at the first `drawBox`, so
    // a program that draws no box keeps no buffers for it. Later calls do nothing.
    void createBoxBuffers();
    // Whether `createBoxBuffers` ran (the buffers themselves may not be made yet).
    bool hasBoxBuffers() const { return m_boxBuffersAllowed; }
    // Whether the box buffers exist now.
    bool areBoxBuffersReady() const { return m_buffersReady; }
    // Draws an axis-aligned box in the colour, filled or as the lines of its triangles, with
    // the device's view and projection and an identity world transform. Leaves no culling
    // off: culling counter-clockwise and lighting on afterwards, the fill mode as it was.
    // Draws nothing without a device, while the device is lost, or before `createBoxBuffers`.
    void drawBox(const AABB& box, D3DCOLOR colour, bool solid);
    // Slot of the device interface's before-reset signal: releases the box buffers.
    void onDeviceLost();
    // Slot of the device interface's after-reset signal: makes the box buffers again when they
    // had been made before.
    void onDeviceReset();
    // The box buffers (null while they do not exist): 8 vertices of position and colour, and
    // the 36 32-bit indices of the box's 12 triangles.
    const D3DVertexBuffer* getBoxVertexBuffer() const { return m_boxVertexBuffer.get(); }
    const D3DIndexBuffer* getBoxIndexBuffer() const { return m_boxIndexBuffer.get(); }

private:
    // One corner of a box as the buffer holds it.
    struct BoxVertex {
        float x, y, z;
        D3DCOLOR colour;
    };

    void registerCommands();
    // Runs the five save commands; false for other commands.
    bool handleSaveCommand(ConsoleCommand& command, TypedConsoleCommand& typed);

    void makeBoxBuffers();
    void releaseBoxBuffers();
    void clearEditObject();

    // Mouse editor (ObjektEditor.cpp).
    void connectEditorInput();
    BaseObjekt* pickAlongRay(const Camera& camera, D3DXVECTOR3& origin, D3DXVECTOR3& direction,
                             float& nearest) const;
    void grab(const D3DXVECTOR3& point);
    void copyEditObject();
    void dragMove(float wheel, bool fine, bool coarse);
    void dragVelocity();
    void dragScale();
    void dragRotate(float dx, float dy, float dw, bool fine, bool coarse);

    D3DInterface* m_device = nullptr; // the device interface singleton

    // Box drawing.
    bool m_boxBuffersAllowed = false; // createBoxBuffers ran
    SceneGraph* m_sceneGraph = nullptr; // not owned
    bool m_boxBuffersMade = false;    // made once: make them again after every reset
    bool m_deviceLost = false;        // between the before- and the after-reset signal
    bool m_buffersReady = false;
    BoxVertex m_boxVertices[8] = {};  // staging copy written by every drawBox
    std::unique_ptr<D3DIndexBuffer> m_boxIndexBuffer;
    std::unique_ptr<D3DVertexBuffer> m_boxVertexBuffer;

    // Editor state; the console's edit commands and the mouse editor use it.
    int m_editMode = 0;
    bool m_mouseEditing = false;
    int m_editOperation = 0;
    int m_axisMask = 7;
    D3DXVECTOR3 m_grabPoint{0.0f, 0.0f, 0.0f};   // where the drag plane was hit when the drag began
    D3DXVECTOR3 m_grabOffset{0.0f, 0.0f, 0.0f};  // grab point minus the edit object's position then
    D3DXVECTOR3 m_scaleAtGrab{1.0f, 1.0f, 1.0f}; // the edit object's scale then
    int m_planeKind = 0;
    float m_dragLength = 0.0f; // summed mouse movement since the left button went down
    BaseObjekt* m_editObject = nullptr; // one reference held
};

} // namespace Lanthorn
