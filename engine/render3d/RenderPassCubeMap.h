#pragma once
// The cube-map pass ("RENDERPASS" with "TYPE" "CUBE_MAP"): draws the scene six times, once
// into each face of a named cube texture of the texture manager, from one point.
//
// The point is the camera's eye (position mode 0, "USE_POSITION" "CAMERA"), the centre of the
// world box of a named object the camera sees ("OBJEKT", mode 1) or a fixed position
// ("POSITION" "x y z", mode 2). Each face is drawn by the passes named in the child
// "RENDERPASSES" (render-manager passes, found when the scene graph arrives; the cube-map pass
// hands them one activation while it is active), or by the pass itself when none of them
// exists (a pass reached again while it draws, as two cube-map passes naming each other, draws
// nothing the second time). Six square face cameras of 90 degrees look along +X, -X, +Y, -Y,
// +Z, -Z; each face is cleared first as the child "CLEAR_PARAMS" says ("CLEAR": words "COLOR",
// "ZBUFFER", "STENCIL"; default depth only). The render-to-surface helper is made at the first render,
// never at load, and dropped on deactivation and before a device reset.

#include "engine/devices/RenderStates.h"
#include "engine/render3d/LookAtCamera.h"
#include "engine/render3d/RenderPass.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {

class D3DRenderToSurface;
class TextureCube;

class RenderPassCubeMap : public RenderPass {
public:
    // The six face cameras' look offsets from the drawing point, in face order.
    static const D3DXVECTOR3 FACE_OFFSETS[6];

    // A cube-map pass from its element (see the file comment); takes a reference to the cube
    // texture named by "CUBE_MAP".
    RenderPassCubeMap(XMLNode& element, RenderManager& manager);
    // Takes back the inner passes' activations and releases them, the helper and the cube.
    ~RenderPassCubeMap() override;

    // Stores the scene graph and finds the inner passes by name in the render manager.
    void setSceneGraph(SceneGraph* sceneGraph) override;
    // Copies the record and hands it to every inner pass.
    void setRenderParams(const RenderParams& params) override;
    // Activates (true) or deactivates the inner passes; deactivation drops the helper.
    void setActive(bool active) override;
    // Draws the six faces at the point of the position mode.
    void render(Camera* camera) override;

    // The cube drawn into (null when "CUBE_MAP" names none).
    TextureCube* getCubeTexture() const { return m_cubeTexture; }
    // The camera of face i (0 .. 5).
    LookAtCamera& getFaceCamera(int face) { return *m_faceCameras[size_t(face)]; }
    const std::vector<RenderPass*>& getInnerPasses() const { return m_innerPasses; }
    const std::vector<std::wstring>& getInnerPassNames() const { return m_innerPassNames; }
    // 0 the camera's eye, 1 the named object, 2 the fixed position.
    int getPositionMode() const { return m_positionMode; }
    const D3DXVECTOR3& getPosition() const { return m_position; }
    const std::wstring& getObjectName() const { return m_objectName; }
    DWORD getClearFlags() const { return m_clearFlags; }
    D3DCOLOR getClearColour() const { return m_clearColour; }
    DWORD getClearStencil() const { return m_clearStencil; }
    float getClearDepth() const { return m_clearDepth; }
    // Whether the render-to-surface helper exists.
    bool areTargetsCreated() const { return m_targetsCreated; }

    // Lets go of the inner passes.
    void dropPassLinks() override { releaseInnerPasses(); }

private:
    void readClearParams(const XMLNode& clear, const std::wstring& file);
    void readPosition(const XMLNode& element, const std::wstring& file);
    void createTargets();
    void releaseTargets();
    void releaseInnerPasses();
    void drawFaces(const D3DXVECTOR3& point);

    bool m_switchingActive = false; // inside setActive, which inner passes may call back
    TextureCube* m_cubeTexture = nullptr;
    std::array<std::unique_ptr<LookAtCamera>, 6> m_faceCameras;
    std::wstring m_objectName;
    D3DXVECTOR3 m_position{0.0f, 0.0f, 0.0f};
    std::vector<std::wstring> m_innerPassNames;
    std::vector<RenderPass*> m_innerPasses;
    int m_positionMode = 0;
    double m_near = 0.1;
    double m_far = 50.0;
    bool m_targetsCreated = false;
    std::unique_ptr<D3DRenderToSurface> m_renderToSurface;
    D3DVIEWPORT9 m_viewport{};
    DWORD m_clearFlags = 2; // D3DCLEAR_ZBUFFER
    D3DCOLOR m_clearColour = 0xFFFFFFFFu;
    DWORD m_clearStencil = 0;
    float m_clearDepth = 1.0f;
    bool m_drawing = false; // inside render, so that a pass reached again returns
    has_slots m_slots; // device signals
};

} // namespace Lanthorn
