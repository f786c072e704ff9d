// The object manager's save commands: transform lists ("OBJ_SaveObjectTransform",
// "OBJ_SaveObjectTransform_Instances") and object files the loader reads again
// ("OBJ_SaveObject", "OBJ_SaveObject_Instances", "OBJ_SaveAllVisibleObjects"), with whole
// objects, and arrangements that copy a master to the recorded places of its instances.
//
// Files are written through writeXML, so atomically and keeping the previous file as a backup;
// a write that fails keeps the old file, is logged, and the answer says so in place of the
// success line.
//
// [SECTION] Helpers
// [SECTION] Transform lists
// [SECTION] Object files
// [SECTION] Dispatch

#include "engine/world/ObjektManager.h"

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/world/BaseObjekt.h"

#include <algorithm>
#include <memory>

namespace Lanthorn {

// [SECTION] Helpers

std::wstring ObjektManager::transformFileName(const std::wstring& objectName)
{
    std::wstring name = objectName;
    for (wchar_t& c : name)
        if (c == L'/' || c == L'\\' || c < 0x20 || c == 0x7F)
            c = L'_';
    for (size_t dots = name.find(L".."); dots != std::wstring::npos; dots = name.find(L"..", dots))
        name.replace(dots, 2, L"__");
    if (name.empty() || name == L".")
        name = L"_";
    return name;
}

namespace {

// The master whose instances an object's group is: its instance master, or the object itself
// when it has none.
BaseObjekt* masterOf(BaseObjekt* object)
{
    BaseObjekt* master = object->getInstanceMaster();
    return master ? master : object;
}

// Appends a new child of that name to `parent` and returns it.
XMLNode* appendChild(XMLNode& parent, const wchar_t* name)
{
    auto* child = new XMLNode(name);
    parent.addChild(child);
    return child;
}

// Appends an "OBJEKT" element that the object's save fills.
void appendObjekt(XMLNode& parent, BaseObjekt* object)
{
    object->save(*appendChild(parent, L"OBJEKT"));
}

// Appends an "INSTANZ" transform record of the object.
void appendInstanz(XMLNode& parent, BaseObjekt* object)
{
    ObjektManager::writeTransform(appendChild(parent, L"INSTANZ"), object);
}

// An "INSTANZEN" element for the master's group, with its "BASENAME" when asked.
XMLNode* newInstanzen(BaseObjekt* master, bool withBaseName)
{
    auto* instances = new XMLNode(L"INSTANZEN");
    if (withBaseName)
        instances->addAttribute(new XMLAttribute(L"BASENAME", master->getName()));
    return instances;
}

// An arrangement that copies the master: "SRC_OBJECT" (its name, share 1), then "INSTANZEN"
// for the records; `instances` receives that element.
std::unique_ptr<XMLNode> newArrangement(BaseObjekt* master, bool withBaseName, XMLNode*& instances)
{
    auto arrangement = std::make_unique<XMLNode>(L"OBJEKT_ANORDNUNG");
    XMLNode* source = appendChild(*arrangement, L"SRC_OBJECT");
    source->addAttribute(new XMLAttribute(L"NAME", master->getName()));
    source->addAttribute(new XMLAttribute(L"PROP", 1.0f));
    instances = newInstanzen(master, withBaseName);
    arrangement->addChild(instances);
    return arrangement;
}

// Writes the file; the answer's last line is `success`, or a failure line when the write fails.
void writeAndAnswer(XMLNode& root, const std::wstring& path, std::wstring& answer, const std::wstring& success)
{
    if (writeXML(root, path, true))
        answer += success;
    else
        answer += L"\nSpeichern von \"" + path + L"\" fehlgeschlagen!";
}

} // namespace

// [SECTION] Transform lists

namespace {

void saveTransformsCommand(ObjektManager& manager, TypedConsoleCommand& typed)
{
    XMLNode root(L"TRANSFORMS");
    std::wstring answer;
    for (int i = 1; i < typed.getArgumentCount(); ++i) {
        const std::wstring name = typed.getArgumentOriginalCase(i);
        if (i > 1)
            answer += L"\n";
        if (BaseObjekt* object = manager.find(name)) {
            appendInstanz(root, object);
            answer += name + L" " + L" wird gespeichert!";
        } else {
            answer += name + L" nicht gefunden!";
        }
    }
    writeAndAnswer(root, typed.getArgumentOriginalCase(0), answer, L"\nDaten gespeichert!");
    typed.answer = answer;
}

void saveInstanceTransformsCommand(ObjektManager& manager, TypedConsoleCommand& typed)
{
    XMLNode root(L"TRANSFORMS");
    std::wstring answer;
    for (int i = 1; i < typed.getArgumentCount(); ++i) {
        const std::wstring name = typed.getArgumentOriginalCase(i);
        if (i > 1)
            answer += L"\n";
        BaseObjekt* object = manager.find(name);
        if (!object) {
            answer += name + L" nicht gefunden!";
            continue;
        }
        BaseObjekt* master = masterOf(object);
        const BaseObjekt::InstanceMap instances = master->getInstances();
        XMLNode* group = newInstanzen(master, true);
        root.addChild(group);
        for (const auto& entry : instances)
            appendInstanz(*group, entry.second);
        answer += master->getName() + L" " + std::to_wstring(instances.size()) + L" werden gespeichert!";
    }
    writeAndAnswer(root, typed.getArgumentOriginalCase(0), answer, L"\nDaten gespeichert!");
    typed.answer = answer;
}

} // namespace

// [SECTION] Object files

namespace {

void saveObjectsCommand(ObjektManager& manager, TypedConsoleCommand& typed)
{
    XMLNode root(L"OBJEKTE");
    std::wstring answer;
    bool written = false;
    for (int i = 1; i < typed.getArgumentCount(); ++i) {
        const std::wstring name = typed.getArgumentOriginalCase(i);
        if (BaseObjekt* object = manager.find(name)) {
            appendObjekt(root, object);
            written = true;
        } else {
            answer += (i > 1 ? L"\n" : L"") + name + L" nicht gefunden!";
        }
    }
    writeAndAnswer(root, typed.getArgumentOriginalCase(0), answer, written ? L"\nObjekt gespeichert!" : L"");
    typed.answer = answer;
}

void saveObjectInstancesCommand(ObjektManager& manager, TypedConsoleCommand& typed)
{
    XMLNode root(L"OBJEKTE");
    std::wstring answer;
    std::wstring success;
    BaseObjekt* object = manager.find(typed.getArgumentOriginalCase(1));
    if (object) {
        BaseObjekt* master = masterOf(object);
        const int mode = typed.getInt(2);
        appendObjekt(root, master);
        const BaseObjekt::InstanceMap instances = master->getInstances();
        if (mode == 1) {
            XMLNode* group = newInstanzen(master, true);
            root.addChild(group);
            for (const auto& entry : instances)
                appendInstanz(*group, entry.second);
        } else if (mode == 2) {
            XMLNode* group = nullptr;
            std::unique_ptr<XMLNode> arrangement = newArrangement(master, true, group);
            for (const auto& entry : instances)
                appendInstanz(*group, entry.second);
            root.addChild(arrangement.release());
        } else {
            for (const auto& entry : instances)
                appendObjekt(root, entry.second);
        }
        answer = master->getName() + L" " + std::to_wstring(instances.size() + 1) + L" werden gespeichert!";
        success = L"\nObjekte gespeichert!";
    } else {
        answer = typed.getArgumentOriginalCase(1) + L" nicht gefunden!";
    }
    writeAndAnswer(root, typed.getArgumentOriginalCase(0), answer, success);
    typed.answer = answer;
}

void saveAllVisibleObjectsCommand(ObjektManager& manager, TypedConsoleCommand& typed)
{
    XMLNode root(L"OBJEKTE");
    const int mode = typed.getInt(1);
    const bool mastersAsObjects = (mode & 1) != 0;
    const bool instancesAsObjects = (mode & 2) != 0;
    std::vector<std::wstring> excluded;
    for (int i = 2; i < typed.getArgumentCount(); ++i)
        excluded.push_back(typed.getArgumentOriginalCase(i));

    std::vector<BaseObjekt*> pending;
    manager.getObjectsContaining(L"", pending);
    auto forget = [&pending](BaseObjekt* object) {
        pending.erase(std::remove(pending.begin(), pending.end(), object), pending.end());
    };
    while (!pending.empty()) {
        BaseObjekt* object = pending.front();
        pending.erase(pending.begin());
        BaseObjekt* master = masterOf(object);
        if (mastersAsObjects)
            appendObjekt(root, master);
        const BaseObjekt::InstanceMap instances = master->getInstances();
        XMLNode* group = nullptr;
        std::unique_ptr<XMLNode> arrangement;
        if (!instancesAsObjects)
            arrangement = newArrangement(master, false, group);
        int recorded = 0;
        for (const auto& entry : instances) {
            BaseObjekt* instance = entry.second;
            forget(instance);
            forget(master);
            const bool isExcluded = std::find(excluded.begin(), excluded.end(), instance->getName()) != excluded.end();
            if (isExcluded || !instance->getSceneGraph() || !instance->getOctreeNode())
                continue;
            if (instancesAsObjects) {
                appendObjekt(root, instance);
            } else {
                appendInstanz(*group, instance);
                ++recorded;
            }
        }
        if (arrangement && recorded > 0)
            root.addChild(arrangement.release());
    }
    std::wstring answer;
    writeAndAnswer(root, typed.getArgumentOriginalCase(0), answer, L"\nObjekte gespeichert!");
    typed.answer = answer;
}

} // namespace

// [SECTION] Dispatch

bool ObjektManager::handleSaveCommand(ConsoleCommand& command, TypedConsoleCommand& typed)
{
    using SaveCommand = void (*)(ObjektManager&, TypedConsoleCommand&);
    const struct {
        const wchar_t* name;
        SaveCommand run;
    } commands[] = {
        {L"OBJ_SaveObjectTransform_Instances", saveInstanceTransformsCommand},
        {L"OBJ_SaveObjectTransform", saveTransformsCommand},
        {L"OBJ_SaveObject", saveObjectsCommand},
        {L"OBJ_SaveObject_Instances", saveObjectInstancesCommand},
        {L"OBJ_SaveAllVisibleObjects", saveAllVisibleObjectsCommand},
    };
    for (const auto& entry : commands)
        if (command.is(entry.name)) {
            entry.run(*this, typed);
            return true;
        }
    return false;
}

} // namespace Lanthorn
