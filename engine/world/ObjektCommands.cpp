// The object manager's "OBJ_" console commands: placing, turning, scaling, copying, removing
// and loading world objects, the editor's modes and edit object, switching lights, and the
// completion of their arguments. The save commands are in ObjektSaveCommands.cpp.
//
// Numbers typed that are no finite number ("nan", "1e999") are refused: the command changes
// nothing, answers which value it refused and logs it. Commands that copy an object many times
// make at most kMaxCopies copies a call.
//
// [SECTION] Registration
// [SECTION] Helpers
// [SECTION] Transform commands
// [SECTION] Copying
// [SECTION] Loading and removing
// [SECTION] Editor state
// [SECTION] Dispatch
// [SECTION] Completion

#include "engine/world/ObjektManager.h"

#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/render3d/Camera.h"
#include "engine/render3d/CameraManager.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/BaseObjekt.h"

#include <algorithm>
#include <cmath>

namespace Lanthorn {

namespace {

// The most copies one "OBJ_EditCloneNTimes" or "OBJ_EditCloneArray" makes.
constexpr int kMaxCopies = 10000;

// Answers that several commands share.
const wchar_t* const kNotFound = L"Objekt nicht gefunden!";
const wchar_t* const kNoEditObject = L"kein zu bearbeitendes Objekt!";
const wchar_t* const kSet = L"gesetzt!";
const wchar_t* const kNoCopies = L"Objekt lässt sich nicht kopieren!";

} // namespace

// [SECTION] Registration

void ObjektManager::registerCommands()
{
    // The names are the same literals that the dispatch and the completion compare with, so a new
    // command needs a row here and a branch in handleCommand or handleSaveCommand. The transform
    // commands ask for one argument only, because the object's name alone is a valid call that
    // reports the current value.
    const struct {
        const wchar_t* name;
        int minArguments;
        const wchar_t* help;
    } commands[] = {
        {L"OBJ_SetPosition", 1, L"OBJ_setPosition Objektname x y z; setzt das Objekt auf die angegebene Position"},
        {L"OBJ_SetScale", 1, L"OBJ_setScale Objektname x y z; skaliert das Objekt auf die angegebene Größe"},
        {L"OBJ_SetRotationYawPitchRoll", 1, L"OBJ_setRotationYawPitchRoll Objektname yaw pitch roll; rotiert das Objekt"},
        {L"OBJ_SetRotationEuler", 1, L"OBJ_setRotationEuler Objektname heading attitude bank; rotiert das Objekt"},
        {L"obj_SetRotationQuaternion", 1,
         L"obj_setRotationQuaternion Objektname x y z w; rotiert das Objekt auf den angegebenen Quaternion"},
        {L"OBJ_Clone", 2, L"OBJ_clone Objektname KlonObjektname; erstellt eine Kopie des Objekts"},
        {L"OBJ_Remove", 1, L"OBJ_Remove Objektname; löscht das Objekts"},
        {L"OBJ_LoadFile", 1, L"OBJ_LoadFile Filename toSG phy del; lädt das angegebene File"},
        {L"OBJ_Remove_Last_Loaded", 0, L"OBJ_Remove_Last_Loaded; löscht die zuletzt geladenen Objekte!"},
        {L"OBJ_SetEditMode", 1, L"OBJ_SetEditMode None/Move/Scale/Rotate/Velo; aktiviert den Editormode"},
        {L"OBJ_SetEditMouseMode", 1, L"OBJ_SetEditMouseMode 0/1; aktiviert den MouseModus"},
        {L"OBJ_SetAxisMode", 1, L"OBJ_SetAxisMode x/y/z/; setzt welche Achsen verändert werden"},
        {L"OBJ_SetEditObject", 1, L"OBJ_SetEditObject Name; setzt das zu bearbeitenden Objekt"},
        {L"OBJ_EditCloneSaveOld", 1,
         L"OBJ_EditCloneSaveOld KlonObjektname; speichert alte Objektdaten, kopiert das Objekt fügt es in den "
         L"Scenegraph und setzt es als zu bearbeitendes Objekt"},
        {L"OBJ_EditCloneOld", 1,
         L"OBJ_EditCloneOld KlonObjektname; kopiert das Objekt fügt es in den Scenegraph und setzt es als zu "
         L"bearbeitendes Objekt"},
        {L"OBJ_EditCloneArray", 4,
         L"OBJ_EditCloneArray O1 N FAK OFFSETFAK [X/Y/Z] world/cam/lokal; kopiert das Objekt und fügt es Nmal in "
         L"lokaler X/Y/Z Richtung ein"},
        {L"OBJ_EditCopyTransforms", 1,
         L"OBJ_EditCopyTransforms KlonObjektname; kopiert die Transformdaten von KlonObjektname auf das selektierte "
         L"Objekt"},
        {L"OBJ_EditCloneNTimes", 2,
         L"OBJ_EditCloneNTimes O1 N [dV | O2] | ; kopiert das Objekt O1 N-mal und verschiebt es jedesmal um dV oder "
         L"|O1 O2|"},
        {L"OBJ_SaveObjectTransform_Instances", 2,
         L"OBJ_SaveObjectTransform_Instances filename Objektnamen ; speichert alte Instancentransformationen"},
        {L"OBJ_SaveObjectTransform", 2,
         L"OBJ_SaveObjectTransform filename Objektnamen ; speichert die Transformdaten des Objekts"},
        {L"OBJ_SaveObject", 2, L"OBJ_SaveObject filename Objektnamen ; speichert das Objekt"},
        {L"OBJ_SaveObject_Instances", 2,
         L"OBJ_SaveObject_Instances filename Objektnamen as_instances(0/1) ; speichert alte Instancen des Objekts "},
        {L"OBJ_SaveAllVisibleObjects", 1,
         L"OBJ_SaveAllVisibleObjects filename [mode]; speichert alle im Levelsichtbaren Objekte"},
        {L"OBJ_ToggleLicht", 2, L"OBJ_ToggleLicht O1 [0|1]; schaltet das Licht des Objektes an/aus"},
    };
    for (const auto& command : commands)
        addCommand(new ConsoleCommand(command.name, command.minArguments, command.help));
}

// [SECTION] Helpers

namespace {

// Reads `count` float arguments from `first` on into `values`. A value that is no finite
// number refuses them all: logged, the answer names it, false.
bool readFiniteArguments(TypedConsoleCommand& typed, int first, int count, float* values)
{
    for (int i = 0; i < count; ++i) {
        // The values are checked before the caller touches the object, so a bad one late in the
        // list cannot leave it half changed: "1 2 nan" refuses all three. On false, `values` may
        // be partly filled and must not be used.
        values[i] = typed.getFloat(first + i);
        if (!std::isfinite(values[i])) {
            const std::wstring text = typed.getArgumentOriginalCase(first + i);
            logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM,
                       typed.name + L": \"" + text + L"\" is no finite number; refused");
            typed.answer = L"nicht geändert: \"" + text + L"\" ist keine endliche Zahl";
            return false;
        }
    }
    return true;
}

std::wstring vectorText(float x, float y, float z)
{
    return formatG(x) + L" " + formatG(y) + L" " + formatG(z);
}

// The object whose name copies of `object` are named after: its instance master, or itself
// when it has none.
BaseObjekt* copyNameSource(BaseObjekt* object)
{
    // Copies of a copy are thus named after the first master and do not pile up suffixes: a copy
    // of "Lampe_INSTANZ_7" whose master is "Lampe" starts with "Lampe" again.
    BaseObjekt* master = object->getInstanceMaster();
    return master ? master : object;
}

} // namespace

// [SECTION] Transform commands

namespace {

// Sets the position when numbers were typed and then answers with the position read back from the
// object. With only the name typed nothing is set, and the command serves as a query. The other
// transform commands below are built the same way.
void setPositionCommand(BaseObjekt& object, TypedConsoleCommand& typed)
{
    float v[3];
    if (typed.getArgumentCount() >= 3) {
        if (!readFiniteArguments(typed, 1, 3, v))
            return;
        object.setPosition(D3DXVECTOR3(v[0], v[1], v[2]), true);
    }
    const D3DXVECTOR3& p = object.getPosition();
    typed.answer = L"Objekt auf Position " + vectorText(p.x, p.y, p.z);
}

void setScaleCommand(BaseObjekt& object, TypedConsoleCommand& typed)
{
    float v[3];
    if (typed.getArgumentCount() >= 3) {
        if (!readFiniteArguments(typed, 1, 3, v))
            return;
        object.setScale(D3DXVECTOR3(v[0], v[1], v[2]));
    }
    const D3DXVECTOR3& s = object.getScale();
    typed.answer = L"Objekt skaliert auf " + vectorText(s.x, s.y, s.z);
}

void setYawPitchRollCommand(BaseObjekt& object, TypedConsoleCommand& typed)
{
    float v[3];
    if (typed.getArgumentCount() >= 3) {
        if (!readFiniteArguments(typed, 1, 3, v))
            return;
        // The three numbers are passed on in the order typed: yaw, pitch, roll.
        object.setRotationYawPitchRoll(D3DXVECTOR3(v[0], v[1], v[2]), true);
    }
    const D3DXVECTOR3 a = object.getYawPitchRollDegrees();
    typed.answer = L"Objekt rotiert auf Yaw: " + formatG(a.x) + L" Pitch: " + formatG(a.y) + L" Roll: " + formatG(a.z);
}

void setEulerCommand(BaseObjekt& object, TypedConsoleCommand& typed)
{
    float v[3];
    if (typed.getArgumentCount() >= 3) {
        if (!readFiniteArguments(typed, 1, 3, v))
            return;
        object.setRotationEuler(D3DXVECTOR3(v[0], v[1], v[2]), true);
    }
    // Read back from the object, so the answer shows what it now holds and not an echo of the
    // typed text.
    const D3DXVECTOR3 a = object.getEulerDegrees();
    typed.answer = L"Objekt rotiert auf Heading: " + formatG(a.x) + L" Attitude: " + formatG(a.y) +
                   L" Bank: " + formatG(a.z);
}

void setQuaternionCommand(BaseObjekt& object, TypedConsoleCommand& typed)
{
    float v[4];
    if (typed.getArgumentCount() >= 4) {
        if (!readFiniteArguments(typed, 1, 4, v))
            return;
        D3DXQUATERNION q(v[0], v[1], v[2], v[3]);
        const float length = D3DXQuaternionLength(&q);
        // Four finite numbers can still have no usable length: all zeros give 0, and very large
        // ones may overflow when squared. Either would make the normalisation below divide by zero
        // or infinity.
        if (!(length > 0.0f) || !std::isfinite(length)) {
            typed.answer = L"nicht geändert: der Quaternion hat keine Länge";
            return;
        }
        // Typed values need not have unit length: 0 0 0 2 becomes 0 0 0 1.
        D3DXQuaternionNormalize(&q, &q);
        object.setRotationQuaternion(q, true);
    }
    const D3DXQUATERNION& r = object.getRotation();
    typed.answer = L"Objekt rotiert auf x: " + formatG(r.x) + L" y: " + formatG(r.y) + L" z: " + formatG(r.z) +
                   L" w: " + formatG(r.w);
}

} // namespace

// [SECTION] Copying

namespace {

// A copy of `source` named `name` and registered; null when the kind makes no copies or the
// name is taken (the copy is then released). `made` tells which.
BaseObjekt* registeredCopy(ObjektManager& manager, BaseObjekt& source, const std::wstring& name, bool& made)
{
    BaseObjekt* copy = source.clone();
    // Set before the name is tried, so that a caller who gets null can tell a kind that cannot be
    // copied (`made` false) from a name already taken (`made` true).
    made = copy != nullptr;
    if (!copy)
        return nullptr;
    // The name must be set before `add`, which files the object under the name it has at that
    // moment.
    copy->setName(name);
    // `add` takes over the reference that clone() returned. After a clash that reference is gone,
    // so the pointer must not be used any more and null is returned in its place.
    return manager.add(copy, true) ? copy : nullptr;
}

// A copy of `source` named after its master, "_INSTANZ_" and its id, placed at `position`,
// registered and put into the scene graph. False when the kind makes no copies.
bool placeNumberedCopy(ObjektManager& manager, BaseObjekt& source, const D3DXVECTOR3& position)
{
    BaseObjekt* copy = source.clone();
    if (!copy)
        return false;
    // The id is the copy's own, not the source's: a copy with id 42 of an object whose master is
    // "Lampe" becomes "Lampe_INSTANZ_42".
    copy->setName(copyNameSource(&source)->getName() + L"_INSTANZ_" + std::to_wstring(copy->getId()));
    copy->setPosition(position, true);
    // The order of the two tests matters: when `add` fails it has released the copy, and the scene
    // graph must not be handed it. Without a scene graph the copy is registered only.
    if (manager.add(copy, true) && manager.getSceneGraph())
        manager.getSceneGraph()->addObject(copy, true);
    // True says that the kind can be copied, also when the name was taken and this copy was
    // dropped. The loops that call this therefore stop only for a kind without copies.
    return true;
}

// Registers the copy under the typed name but does not put it into the scene graph, unlike the
// numbered copies and the editor's clone commands.
void cloneCommand(ObjektManager& manager, BaseObjekt& source, TypedConsoleCommand& typed)
{
    bool made = false;
    BaseObjekt* copy = registeredCopy(manager, source, typed.getArgumentOriginalCase(1), made);
    if (!made)
        typed.answer = kNoCopies;
    else
        typed.answer = copy ? L"Objekt kopiert!" : L"Objekt existiert bereits!";
}

// The number of copies argument `index` asks for, held to 0 .. kMaxCopies.
int copyCount(const TypedConsoleCommand& typed, int index)
{
    const int count = typed.getInt(index);
    if (count > kMaxCopies)
        logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM,
                   typed.name + L": " + std::to_wstring(count) + L" copies asked, " + std::to_wstring(kMaxCopies) +
                       L" made");
    // 25000 becomes 10000 with the log line above, while -3 becomes 0 silently, so the calling
    // loop makes no copy.
    return std::clamp(count, 0, kMaxCopies);
}

void cloneNTimesCommand(ObjektManager& manager, BaseObjekt& source, TypedConsoleCommand& typed)
{
    const int count = copyCount(typed, 1);
    D3DXVECTOR3 step(0.0f, 0.0f, 0.0f);
    // The multiple of `step` at which the first copy is placed.
    float firstFactor = 1.0f;
    // Five arguments are the name, the count and the three numbers of a step; with three or four,
    // the third is taken as the name of a second object.
    if (typed.getArgumentCount() >= 5) {
        float v[3];
        if (!readFiniteArguments(typed, 2, 3, v))
            return;
        step = D3DXVECTOR3(v[0], v[1], v[2]);
    } else if (typed.getArgumentCount() >= 3) {
        if (BaseObjekt* other = manager.find(typed.getArgumentOriginalCase(2))) {
            step = other->getPosition() - source.getPosition();
            // The other object already stands one step away from the source, so the row goes on
            // behind it and the first copy does not land on top of it.
            firstFactor = 2.0f;
        }
    }
    const D3DXVECTOR3 origin = source.getPosition();
    // With the source at x = 0 and a typed step of 5, three copies stand at 5, 10 and 15. With a
    // second object at x = 10 instead, they stand at 20, 30 and 40.
    for (int i = 0; i < count; ++i)
        if (!placeNumberedCopy(manager, source, origin + step * (firstFactor + float(i)))) {
            typed.answer = kNoCopies;
            return;
        }
    typed.answer = L"erstellt!";
}

// The extent of the object's box when it is not turned; false when the kind makes no copies.
bool unturnedExtent(BaseObjekt& object, D3DXVECTOR3& extent)
{
    // A clone is turned and measured, so the source keeps its rotation. The box is aligned to the
    // axes and grows when the object turns: a square of side 2 turned by 45 degrees measures about
    // 2.83. Measuring it unturned gives the object's own size, which cloneArrayCommand then turns
    // into the wanted direction.
    BaseObjekt* probe = object.clone();
    if (!probe)
        return false;
    probe->setRotationYawPitchRoll(D3DXVECTOR3(0.0f, 0.0f, 0.0f), true);
    const AABB& box = probe->getBoundingBox();
    extent = box.maxCorner - box.minCorner;
    // The probe was never registered, so this drops the one reference that clone() gave.
    probe->release();
    return true;
}

// Places a row of copies spaced by the object's own size. The extent is first cut down to one
// axis, then turned from the chosen space into world space, and last scaled by the two typed
// factors: the distance between copies and the offset of the first, both in object sizes.
void cloneArrayCommand(ObjektManager& manager, BaseObjekt& source, TypedConsoleCommand& typed)
{
    const int count = copyCount(typed, 1);
    float factors[2];
    if (!readFiniteArguments(typed, 2, 2, factors))
        return;
    D3DXVECTOR3 e;
    if (!unturnedExtent(source, e)) {
        typed.answer = kNoCopies;
        return;
    }
    // A word other than x, y or z leaves all three components, so the row runs along the diagonal
    // of the box.
    const std::wstring axis = typed.getArgument(4);
    if (axis == L"x")
        e = D3DXVECTOR3(e.x, 0.0f, 0.0f);
    else if (axis == L"y")
        e = D3DXVECTOR3(0.0f, e.y, 0.0f);
    else if (axis == L"z")
        e = D3DXVECTOR3(0.0f, 0.0f, e.z);
    const std::wstring space = typed.getArgument(5);
    if (space == L"cam") {
        D3DXMATRIX inverse;
        // The identity stands in when there is no active camera or its matrix has no inverse; the
        // row then runs along the world axes, as with "world".
        D3DXMatrixIdentity(&inverse);
        if (Camera* camera = CameraManager::getInstance()->getActiveCamera()) {
            D3DXMATRIX rotation;
            camera->getViewRotationMatrix(rotation);
            if (!D3DXMatrixInverse(&inverse, nullptr, &rotation))
                D3DXMatrixIdentity(&inverse);
        }
        // The view rotation takes world directions into camera space, so its inverse takes the
        // camera's x, y or z direction out into the world.
        D3DXVec3TransformCoord(&e, &e, &inverse);
    } else if (space != L"world") {
        D3DXMATRIX rotation;
        D3DXMatrixRotationQuaternion(&rotation, &source.getRotation());
        D3DXVec3TransformCoord(&e, &e, &rotation);
    }
    const D3DXVECTOR3 origin = source.getPosition();
    // With an extent of 2 along x and the factors 1.5 and 1, the copies stand 2, 5 and 8 away from
    // the source: 2 * (0 * 1.5 + 1), 2 * (1 * 1.5 + 1) and 2 * (2 * 1.5 + 1). With an offset
    // factor of 0 the first copy would stand in the source's place.
    for (int j = 0; j < count; ++j)
        if (!placeNumberedCopy(manager, source, origin + e * (float(j) * factors[0] + factors[1]))) {
            typed.answer = kNoCopies;
            return;
        }
    typed.answer = L"erstellt!";
}

} // namespace

namespace {

// Copies the edit object under the typed name and edits the copy, in the scene graph, moving.
// The answer's start is `prefix` ("gespeichert, " after a saved transform).
void editCloneCommand(ObjektManager& manager, TypedConsoleCommand& typed, const std::wstring& prefix)
{
    // The caller must have checked that there is an edit object; it is dereferenced below without
    // a test.
    BaseObjekt* source = manager.getEditObject();
    bool made = false;
    BaseObjekt* copy = registeredCopy(manager, *source, typed.getArgumentOriginalCase(0), made);
    // Both reasons for a missing copy get the same answer, and the edit object and the editor's
    // mode stay as they were.
    if (!copy) {
        typed.answer = prefix + L"kopieren fehlgeschlagen";
        return;
    }
    manager.setEditObject(copy);
    if (manager.getSceneGraph())
        manager.getSceneGraph()->addObject(copy, true);
    // The same pair of values that the word "move" sets in setEditModeCommand; the two places have
    // to stay in step.
    manager.setEditMode(1);
    manager.setEditOperation(1);
    typed.answer = prefix + L"kopiert, hinzugefügt Bearbeitungmodus: Move";
}

// Writes the edit object's transform into the file named after it, then copies it. A failed
// write is answered ("nicht gespeichert, ...").
void editCloneSaveCommand(ObjektManager& manager, TypedConsoleCommand& typed)
{
    // The old object has to be written first, because editCloneCommand makes the copy the edit
    // object. A failed write does not stop the copying; it only changes the start of the answer.
    BaseObjekt* object = manager.getEditObject();
    XMLNode root(L"TRANSFORM");
    ObjektManager::writeTransform(&root, object);
    const bool saved = writeXML(root, ObjektManager::transformFileName(object->getName()), true);
    editCloneCommand(manager, typed, saved ? L"gespeichert, " : L"nicht gespeichert, ");
}

} // namespace

// [SECTION] Loading and removing

int ObjektManager::loadFile(const std::wstring& path, bool toSceneGraph, bool removeAgain)
{
    XMLNode root;
    if (!readXML(root, path, 0)) {
        // Returning here leaves the list of the last loaded objects as it was, so the objects of
        // the load before can still be removed by command.
        logDataError(path, 0, describeReadFailure(path) + L"; no objects loaded");
        return -1;
    }
    {
        // The inner block ends the scope object's life right after the objects are read.
        ObjektReadScope scope(path);
        // Replaces the list and does not extend it: after two loads, OBJ_Remove_Last_Loaded
        // reaches only the objects of the second.
        lastLoadedObjekte = loadObjects(root);
    }
    // Counted before a possible removal, so the caller learns how many objects the file gave even
    // when none of them stays.
    const int loaded = int(lastLoadedObjekte.size());
    if (removeAgain) {
        // Walks a copy, so the loop does not depend on whether a removal changes the global list.
        const std::vector<BaseObjekt*> objects = lastLoadedObjekte;
        for (BaseObjekt* object : objects)
            remove(object);
        lastLoadedObjekte.clear();
    }
    // After `removeAgain` the list is empty and nothing is added, even when `toSceneGraph` is set.
    if (toSceneGraph && m_sceneGraph)
        for (BaseObjekt* object : std::vector<BaseObjekt*>(lastLoadedObjekte))
            m_sceneGraph->addObject(object, true);
    return loaded;
}

namespace {

// Takes each argument as a name and answers with one line per name. A name that is not found does
// not stop the ones after it.
void removeCommand(ObjektManager& manager, TypedConsoleCommand& typed)
{
    std::wstring answer;
    for (int i = 0; i < typed.getArgumentCount(); ++i) {
        const std::wstring name = typed.getArgumentOriginalCase(i);
        if (i > 0)
            answer += L"\n";
        if (BaseObjekt* object = manager.find(name)) {
            manager.remove(object);
            // Uses the typed name, since the object may be gone once the manager has let go of it.
            answer += name + L" Objekt entfernt!";
        } else {
            answer += name + L" nicht gefunden!";
        }
    }
    typed.answer = answer;
}

void removeLastLoadedCommand(ObjektManager& manager, TypedConsoleCommand& typed)
{
    // The list is copied and emptied before the first removal, so that nothing a removal sets off
    // finds a pointer to an object already removed in it. The number in the answer is the length
    // of that list.
    const std::vector<BaseObjekt*> objects = lastLoadedObjekte;
    typed.answer = std::to_wstring(objects.size()) + L" Objekte entfernt";
    lastLoadedObjekte.clear();
    for (BaseObjekt* object : objects)
        manager.remove(object);
}

} // namespace

// [SECTION] Editor state

namespace {

void setEditModeCommand(ObjektManager& manager, TypedConsoleCommand& typed)
{
    // Mode and operation are set together. The three ways of moving share operation 1 and differ
    // in the mode alone; scaling, rotating and velocity each have an operation of their own. A
    // word that is not in the table changes nothing and sets no answer.
    const struct {
        const wchar_t* word;
        int mode;
        int operation;
        const wchar_t* answer;
    } modes[] = {
        {L"none", 0, 0, L"Editormode aus"},
        {L"mouse_local_space", 3, 1, L"Editormode Move in Local Space"},
        {L"move", 1, 1, L"Editormode: Move"},
        {L"move_cam_space", 2, 1, L"Editormode: Move in Cam Space"},
        {L"scale", 4, 2, L"Editormode: Scale"},
        {L"rotate", 5, 3, L"Editormode: Rotate"},
        {L"velo", 6, 4, L"Editormode: Velocity"},
    };
    const std::wstring word = typed.getArgument(0);
    for (const auto& mode : modes)
        if (word == mode.word) {
            manager.setEditMode(mode.mode);
            manager.setEditOperation(mode.operation);
            typed.answer = mode.answer;
            return;
        }
}

void setAxisModeCommand(ObjektManager& manager, TypedConsoleCommand& typed)
{
    // One bit per axis, built anew on each call: "x z" gives 1 | 4 = 5 whatever was set before.
    // Repeated axes do no harm, other words are skipped, and with no known axis the mask is 0.
    int mask = 0;
    for (int i = 0; i < typed.getArgumentCount(); ++i) {
        const std::wstring axis = typed.getArgument(i);
        if (axis == L"x")
            mask |= 1;
        else if (axis == L"y")
            mask |= 2;
        else if (axis == L"z")
            mask |= 4;
    }
    manager.setAxisMask(mask);
    typed.answer = kSet;
}

void copyTransformsCommand(ObjektManager& manager, TypedConsoleCommand& typed)
{
    // The edit object receives the transform and the named object gives it. Position, scale and
    // rotation are copied, nothing else.
    BaseObjekt* target = manager.getEditObject();
    if (!target) {
        typed.answer = kNoEditObject;
        return;
    }
    BaseObjekt* source = manager.find(typed.getArgumentOriginalCase(0));
    if (!source) {
        typed.answer = kNotFound;
        return;
    }
    target->setPosition(source->getPosition(), true);
    target->setScale(source->getScale());
    target->setRotationQuaternion(source->getRotation(), true);
    typed.answer = kSet;
}

} // namespace

// [SECTION] Dispatch

void ObjektManager::handleCommand(ConsoleCommand& command, TypedConsoleCommand& typed)
{
    // The save commands get the first look; true means that the command was one of them and is
    // done.
    if (handleSaveCommand(command, typed))
        return;

    // The commands that work on the object named by the first argument.
    using ObjectCommand = void (*)(BaseObjekt&, TypedConsoleCommand&);
    // The object is looked up in one place for all of these, so their handlers can take a
    // reference and need no test for null. Names are read in their original case because the
    // registry tells upper from lower case.
    const struct {
        const wchar_t* name;
        ObjectCommand run;
    } objectCommands[] = {
        {L"OBJ_SetPosition", setPositionCommand},
        {L"OBJ_SetScale", setScaleCommand},
        {L"OBJ_SetRotationYawPitchRoll", setYawPitchRollCommand},
        {L"OBJ_SetRotationEuler", setEulerCommand},
        {L"obj_SetRotationQuaternion", setQuaternionCommand},
    };
    for (const auto& entry : objectCommands)
        if (command.is(entry.name)) {
            if (BaseObjekt* object = find(typed.getArgumentOriginalCase(0)))
                entry.run(*object, typed);
            else
                typed.answer = kNotFound;
            return;
        }

    using CopyCommand = void (*)(ObjektManager&, BaseObjekt&, TypedConsoleCommand&);
    // A table of its own, since these handlers also need the manager to register what they make.
    const struct {
        const wchar_t* name;
        CopyCommand run;
    } copyCommands[] = {
        {L"OBJ_Clone", cloneCommand},
        {L"OBJ_EditCloneNTimes", cloneNTimesCommand},
        {L"OBJ_EditCloneArray", cloneArrayCommand},
    };
    for (const auto& entry : copyCommands)
        if (command.is(entry.name)) {
            if (BaseObjekt* object = find(typed.getArgumentOriginalCase(0)))
                entry.run(*this, *object, typed);
            else
                typed.answer = kNotFound;
            return;
        }

    if (command.is(L"OBJ_Remove")) {
        removeCommand(*this, typed);
    } else if (command.is(L"OBJ_LoadFile")) {
        // The count is tested before each flag, so a flag left out counts as false.
        const int loaded = loadFile(typed.getArgumentOriginalCase(0), typed.getArgumentCount() >= 2 && typed.getBool(1),
                                    typed.getArgumentCount() >= 4 && typed.getBool(3));
        // A file without objects answers "0 Objekte geladen"; a failed read gives -1 and sets no
        // answer here, as loadFile has logged the reason.
        if (loaded >= 0)
            typed.answer = std::to_wstring(loaded) + L" Objekte geladen";
    } else if (command.is(L"OBJ_Remove_Last_Loaded")) {
        removeLastLoadedCommand(*this, typed);
    } else if (command.is(L"OBJ_SetEditMode")) {
        setEditModeCommand(*this, typed);
    } else if (command.is(L"OBJ_SetEditMouseMode")) {
        const bool on = typed.getBool(0);
        // The coordinate marker is switched along with mouse editing, so both have the same state
        // after the command.
        setMouseEditing(on);
        showCoordsMarker(on);
        typed.answer = kSet;
    } else if (command.is(L"OBJ_SetAxisMode")) {
        setAxisModeCommand(*this, typed);
    } else if (command.is(L"OBJ_SetEditObject")) {
        BaseObjekt* object = find(typed.getArgumentOriginalCase(0));
        // Called for an unknown name too, with null, so a mistyped name does not simply leave the
        // selection untouched.
        setEditObject(object);
        typed.answer = object ? L"Objekt wird bearbeitet!" : kNotFound;
    } else if (command.is(L"OBJ_EditCloneSaveOld")) {
        if (getEditObject())
            editCloneSaveCommand(*this, typed);
        else
            typed.answer = kNoEditObject;
    } else if (command.is(L"OBJ_EditCloneOld")) {
        if (getEditObject())
            editCloneCommand(*this, typed, L"");
        else
            typed.answer = kNoEditObject;
    } else if (command.is(L"OBJ_EditCopyTransforms")) {
        copyTransformsCommand(*this, typed);
    } else if (command.is(L"OBJ_ToggleLicht")) {
        if (BaseObjekt* object = find(typed.getArgumentOriginalCase(0))) {
            // What the switch covers depends on the object's class: a MeshObjekt read with
            // "SWITCH_EMISSIVE_OFF" changes its emissive light along with the lights.
            if (typed.getBool(1))
                object->switchLightsOn();
            else
                object->switchLightsOff();
        }
    }
}

// [SECTION] Completion

void ObjektManager::completeArguments(const TypedConsoleCommand& typed, std::vector<std::wstring>& proposals)
{
    const int count = typed.getArgumentCount();
    // Every registered name that begins with `start`, after `before`.
    auto proposeNames = [&](const std::wstring& before, const std::wstring& start) {
        std::vector<BaseObjekt*> objects;
        // An empty search text matches every object, so the proposals come in the order of
        // registration.
        getObjectsContaining(L"", objects);
        // Compares only as many characters as were typed: "Ki" matches "Kiste", while a name
        // shorter than the typed text does not match.
        for (BaseObjekt* object : objects)
            if (object->getName().compare(0, start.size(), start) == 0)
                proposals.push_back(before + object->getName());
    };
    auto isOneOf = [&](std::initializer_list<const wchar_t*> names) {
        return std::any_of(names.begin(), names.end(), [&](const wchar_t* name) { return typed.is(name); });
    };

    // A proposal holds the whole argument text, so for a first argument nothing stands before it.
    // The last three commands take something other than a first name from the second argument on,
    // hence the limit on the count.
    if (isOneOf({L"OBJ_Clone", L"OBJ_Remove", L"OBJ_SetScale", L"OBJ_SetRotationYawPitchRoll", L"OBJ_SetRotationEuler",
                 L"obj_SetRotationQuaternion", L"OBJ_SetPosition", L"OBJ_SetEditObject", L"OBJ_EditCopyTransforms"}) ||
        (isOneOf({L"OBJ_EditCloneNTimes", L"OBJ_EditCloneArray", L"OBJ_ToggleLicht"}) && count < 2))
        proposeNames(L"", typed.getArgumentOriginalCase(0));
    // The file name comes first here and is repeated in front of each name: "level.xml Ki"
    // proposes "level.xml Kiste".
    if (isOneOf({L"OBJ_SaveObject", L"OBJ_SaveObjectTransform", L"OBJ_SaveObjectTransform_Instances",
                 L"OBJ_SaveObject_Instances"}) &&
        count >= 2)
        proposeNames(typed.getArgumentOriginalCase(0) + L" ", typed.getArgumentOriginalCase(1));
    // The third argument may name the second object that sets the step. From the fourth on only
    // the numbers of a typed step can follow, so no names are proposed.
    if (typed.is(L"OBJ_EditCloneNTimes") && (count == 2 || count == 3))
        proposeNames(typed.getArgumentOriginalCase(0) + L" " + typed.getArgumentOriginalCase(1) + L" ",
                     typed.getArgumentOriginalCase(2));
    if (typed.is(L"OBJ_SetEditMode")) {
        const std::wstring start = typed.getArgument(0);
        for (const wchar_t* word : {L"none", L"mouse_local_space", L"move", L"move_cam_space", L"scale", L"rotate"})
            if (std::wstring(word).compare(0, start.size(), start) == 0)
                proposals.push_back(word);
    }
}

} // namespace Lanthorn
