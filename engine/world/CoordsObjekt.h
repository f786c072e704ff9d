#pragma once
// The coordinate marker: the world object the mouse editor shows at the object being edited,
// made of up to ten other world objects, its parts: three world axes, three local axes and four
// handles (move, scale, rotate, velocity), of which it draws the one that belongs to the
// editor's current operation.
//
// It is what an object file's "COORDS" builds. The parts are complete object elements inside
// the marker's "COORDS_DATA" block ("WORLD_X" ... "VELOCITY"), usually meshes; they belong to
// the marker alone (not registered, not in the scene graph) and are placed, bounded and drawn
// through it. The marker draws over everything, with the depth test off, in the passes of the
// techniques "T_SHADOW", "T_NORMAL" and "T_DEFERRED_3RT" only; it cannot be picked. The object
// manager puts the registered marker "COORDS" into the scene graph while the mouse edits, and
// moves it to the edit object (ObjektEditor.cpp).
//
// [SECTION] CoordsObjekt: construction
// [SECTION] CoordsObjekt: parts and selectors
// [SECTION] CoordsObjekt: placement and bounds
// [SECTION] CoordsObjekt: drawing
// [SECTION] CoordsObjekt: saving

#include "engine/world/BaseObjekt.h"

#include <vector>

namespace Lanthorn {

class CoordsObjekt : public BaseObjekt {
public:
    // The parts, in the order the marker reads them.
    enum Part {
        PART_WORLD_X,
        PART_WORLD_Y,
        PART_WORLD_Z,
        PART_LOCAL_X,
        PART_LOCAL_Y,
        PART_LOCAL_Z,
        PART_MOVE,
        PART_SCALE,
        PART_ROTATE,
        PART_VELOCITY,
        PART_COUNT
    };

    // The handle values: the numbers of the editor's operations (ObjektManager.h).
    static constexpr int HANDLE_MOVE = 1;
    static constexpr int HANDLE_SCALE = 2;
    static constexpr int HANDLE_ROTATE = 3;
    static constexpr int HANDLE_VELOCITY = 4;
    // The axis display that hides the world axes: the editor's local-space move mode.
    static constexpr int AXES_LOCAL_ONLY = 3;

    // [SECTION] CoordsObjekt: construction

    // Reads the base data, then builds each part from its element in "COORDS_DATA" through the
    // object factory (a missing element leaves that part out, a part that is itself a marker is
    // logged and left out); no handle, all axes shown.
    CoordsObjekt(const XMLNode& element, ObjektManager* owner);
    // A copy of the base with a copy of each part (a part whose kind makes no copies is left
    // out); no handle, all axes shown.
    CoordsObjekt(const CoordsObjekt& other);
    CoordsObjekt& operator=(const CoordsObjekt&) = delete;
    // Releases the parts.
    ~CoordsObjekt() override;

    // A new copy of the marker, one reference held.
    BaseObjekt* clone() const override;

    // [SECTION] CoordsObjekt: parts and selectors

    // The part (null when the marker has none there).
    BaseObjekt* getPart(Part part) const { return m_parts[part]; }
    // The element name of a part in "COORDS_DATA" ("WORLD_X" ... "VELOCITY").
    static const wchar_t* partName(Part part);

    // Which handle is drawn: 1 move, 2 scale, 3 rotate, 4 velocity, other values none.
    int getActiveHandle() const { return m_activeHandle; }
    void setActiveHandle(int handle) { m_activeHandle = handle; }
    // 3 hides the world axes; other values show them.
    int getAxisDisplay() const { return m_axisDisplay; }
    void setAxisDisplay(int display) { m_axisDisplay = display; }

    // Appends the parts a draw shows, in drawing order: the local axes, the world axes unless
    // the display hides them, then the active handle.
    void getDrawnParts(std::vector<BaseObjekt*>& list) const;

    // [SECTION] CoordsObjekt: placement and bounds

    // Moves every part to the position, then the marker itself; returns whether the marker moved.
    bool setPosition(const D3DXVECTOR3& position, bool moveChildren = false) override;
    // The step of each frame: the base's, then the owner's editor places the marker.
    void update(Camera* camera) override;
    // Lets every part compute its camera values; the marker's own are not computed.
    void calcCameraParams(Camera* camera, const D3DXVECTOR3* positionOverride) override;
    // The box around the marker's position and the six axes' boxes (not the handles').
    void calcBoundingBox() override;
    // The sphere at the marker's position grown over the six axes' spheres.
    void calcBoundingSphere() override;

    // [SECTION] CoordsObjekt: drawing

    // Selects the marker's permutation, then every part's.
    void selectTechnique(int techniqueType, int quality) override;
    // Hands the alpha to every part; the marker's own stays.
    void setAlpha(float alpha) override;
    // For the techniques "T_SHADOW", "T_NORMAL" and "T_DEFERRED_3RT": turns the depth test off,
    // draws the parts `getDrawnParts` lists and turns the depth test on again. Other techniques
    // draw nothing and leave the depth test alone.
    void render(Camera* camera) override;

    // [SECTION] CoordsObjekt: saving

    // The base's data, then the type "COORDS" and a "COORDS_DATA" block with each part written
    // under its name, so that the element reads back as the same marker.
    void save(XMLNode& element) override;

private:
    BaseObjekt* m_parts[PART_COUNT] = {}; // one reference each
    int m_activeHandle = 0;
    int m_axisDisplay = 0;
};

} // namespace Lanthorn
