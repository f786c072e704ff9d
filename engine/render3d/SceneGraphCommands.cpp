#include "engine/render3d/SceneGraph.h"

#include "engine/core/Numbers.h"
#include "engine/render3d/Camera.h"
#include "engine/render3d/CameraManager.h"
#include "engine/world/BaseObjekt.h"
#include "engine/world/ObjektManager.h"

#include <algorithm>

// The scene graph's "SG_" console commands: which objects a camera sees and which the graph
// holds, each with its position, and putting a loaded object into the graph or taking it out
// by name. Cameras come from the camera manager, objects from the object manager the engine
// hands the graph.

namespace Lanthorn {

void SceneGraph::registerCommands()
{
    addCommand(new ConsoleCommand(L"SG_getVisibleObjectNames", 1,
                                  L"SG_getVisibleObjectNames Cameraname/NULL; gibt eine Liste der sichtbaren Objekten aus"));
    addCommand(new ConsoleCommand(L"SG_addObject", 1, L"SG_addObject Objektname; fügt das Objekt dem Rendering hinzu"));
    addCommand(new ConsoleCommand(L"SG_removeObject", 1, L"SG_removeObject Objektname; entfernt das Objekt vom Rendering"));
    addCommand(new ConsoleCommand(L"SG_getAllObjectNames", 0, L"SG_getAllObjectNames; gibt alle sichtbaren Objektenamen aus"));
}

std::wstring SceneGraph::describeFarFirst(std::vector<BaseObjekt*>& list)
{
    std::sort(list.begin(), list.end(), compareFarFirst);
    std::wstring answer;
    for (const BaseObjekt* object : list) {
        const D3DXVECTOR3& position = object->getBasePosition();
        answer += object->getName() + L" Pos: " + formatG(position.x) + L" " + formatG(position.y) + L" " +
                  formatG(position.z) + L"\n";
    }
    return answer;
}

void SceneGraph::handleCommand(ConsoleCommand& command, TypedConsoleCommand& typed)
{
    if (command.is(L"SG_getVisibleObjectNames")) {
        const std::wstring name = typed.getArgumentOriginalCase(0);
        CameraManager* cameras = CameraManager::getInstance();
        // Only "NULL" exactly means the active camera; "null" is a camera's name.
        Camera* camera = name == L"NULL" ? cameras->getActiveCamera() : cameras->getCamera(name);
        if (!camera) {
            typed.answer = L"Camera nicht gefunden";
            return;
        }
        std::vector<BaseObjekt*> list;
        m_root.collectVisible(list, *camera, true);
        for (BaseObjekt* object : list)
            object->calcCameraParams(camera, nullptr);
        typed.answer = describeFarFirst(list);
    } else if (command.is(L"SG_getAllObjectNames")) {
        // Ordered by the distances the objects computed last; nothing is computed again.
        std::vector<BaseObjekt*> list;
        m_root.collectAll(list);
        typed.answer = describeFarFirst(list);
    } else if (command.is(L"SG_addObject")) {
        BaseObjekt* object = m_objektManager ? m_objektManager->find(typed.getArgumentOriginalCase(0)) : nullptr;
        if (!object) {
            typed.answer = L"Objekt nicht gefunden!";
            return;
        }
        addObject(object, true);
        typed.answer = L"Objekt hinzugefügt!";
    } else if (command.is(L"SG_removeObject")) {
        BaseObjekt* object = m_objektManager ? m_objektManager->find(typed.getArgumentOriginalCase(0)) : nullptr;
        if (!object) {
            typed.answer = L"Objekt nicht gefunden!";
            return;
        }
        removeObject(object, true);
        typed.answer = L"Objekt entfernt!";
    }
}

void SceneGraph::completeArguments(const TypedConsoleCommand& typed, std::vector<std::wstring>& proposals)
{
    const std::wstring prefix = typed.getArgumentOriginalCase(0);
    std::vector<BaseObjekt*> objects;
    if (typed.is(L"SG_removeObject"))
        m_root.collectAll(objects);
    else if (typed.is(L"SG_addObject") && m_objektManager)
        m_objektManager->getObjectsContaining(L"", objects);
    for (const BaseObjekt* object : objects)
        if (beginsWith(object->getName(), prefix))
            proposals.push_back(object->getName());
}

} // namespace Lanthorn
