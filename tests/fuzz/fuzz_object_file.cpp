// Fuzz target of object files: any bytes are read as a property file and loaded through an
// object manager whose mesh cache holds one box mesh named "box", so objects can find their
// mesh. Whatever the file says, the loading must log what it refuses and never crash, hang or
// allocate without bound; every object made must be a registered mesh object with one
// reference, and picking, bounds and a copy of each must work. The objects are then written
// into an object file, which must load again into as many objects and write the same tree
// again (numbers compared to a few units in the last place of a float). The manager loads into
// a scene graph whose sun holds two cloud records, so the cloud layers of the file become their
// targets; a sky layer's clouds must stay a finite angle however far they turn.

#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/world/HeightMapObjekt.h"
#include "engine/world/MeshObjekt.h"
#include "engine/world/ObjektFactory.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/ObjektManager.h"
#include "engine/world/SunObjekt.h"
#include "tests/engine/world/MeshObjektTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

void trapUnless(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void setUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MyLogger_buff::getInstance().setConsoleWriter([](const std::string&) {}, false);
    MeshObjektTest::listBoxMesh(L"box");
}

// Picks, bounds and copies the object; the copy must match what it copied. The registry holds
// one reference, a cloud record that drives it another.
void exercise(BaseObjekt& object, const SunLightSystem& sun)
{
    if (dynamic_cast<HeightMapObjekt*>(&object)) {
        // Terrains (a converted clip map) are never copied nor written back.
        trapUnless(object.getRefCount() == 1 && object.clone() == nullptr);
        return;
    }
    auto* mesh = dynamic_cast<MeshObjekt*>(&object);
    trapUnless(mesh != nullptr);
    int held = 1;
    if (auto* target = dynamic_cast<CloudTarget*>(&object))
        for (const auto& cloud : sun.getClouds())
            held += cloud->getTarget() == target;
    trapUnless(object.getRefCount() == held);
    float distance = 0.0f;
    const D3DXVECTOR3 origin = object.getPosition() - D3DXVECTOR3(0, 0, 10);
    if (mesh->intersectRay(origin, D3DXVECTOR3(0, 0, 1), nullptr, &distance))
        trapUnless(!std::isnan(distance));
    object.getBoundingBox();
    object.calcBoundingSphere();
    BaseObjekt* copy = object.clone();
    auto* meshCopy = dynamic_cast<MeshObjekt*>(copy);
    trapUnless(meshCopy != nullptr && meshCopy->getMesh() == mesh->getMesh());
    trapUnless(meshCopy->getShadow() == mesh->getShadow() || std::isnan(mesh->getShadow()));
    copy->release();
    mesh->switchLightsOff();
    mesh->switchLightsOn();
    trapUnless(std::isfinite(mesh->getEmissive()));
    if (auto* sky = dynamic_cast<SunObjekt*>(&object)) {
        trapUnless(sky->getLayerType() >= SunObjekt::LAYER_SUN && sky->getLayerType() <= SunObjekt::LAYER_BACKGROUND);
        for (double seconds : {1.0, 1e30, -1e30})
            sky->advanceClouds(seconds);
        trapUnless(std::isfinite(sky->getCloudRotation()));
    }
}

// A scene graph whose sun holds two cloud records.
void addCloudRecords(SceneGraph& graph)
{
    XMLNode definition;
    trapUnless(readXML(definition, L"<SUN><CLOUD_PARAM/><CLOUD_PARAM/></SUN>", 1));
    graph.getSunLightSystem().load(definition, L"fuzz.sun");
}

// The tree of the objects' saves, as an object file holds them.
XMLNode savedTree(const std::vector<BaseObjekt*>& objects)
{
    XMLNode root(L"OBJEKTE");
    for (BaseObjekt* object : objects) {
        auto* element = new XMLNode(L"OBJEKT");
        object->save(*element);
        root.addChild(element);
    }
    return root;
}

// The blank-separated pieces of a value.
std::vector<std::wstring> piecesOf(const std::wstring& text)
{
    std::vector<std::wstring> pieces;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find(L' ', at), text.size());
        pieces.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return pieces;
}

// Whether two values are the same text, or the same numbers but for rounding.
bool sameValue(const std::wstring& a, const std::wstring& b)
{
    if (a == b)
        return true;
    const std::vector<std::wstring> pa = piecesOf(a), pb = piecesOf(b);
    if (pa.size() != pb.size())
        return false;
    for (size_t i = 0; i < pa.size(); ++i) {
        wchar_t* endA = nullptr;
        wchar_t* endB = nullptr;
        const double x = std::wcstod(pa[i].c_str(), &endA);
        const double y = std::wcstod(pb[i].c_str(), &endB);
        if (pa[i] != pb[i] && (*endA || *endB || pa[i].empty() ||
                               std::fabs(x - y) > 1e-6 * std::max({1.0, std::fabs(x), std::fabs(y)})))
            return false;
    }
    return true;
}

bool sameTree(const XMLNode& a, const XMLNode& b)
{
    if (a.getName() != b.getName() || a.getAttributeCount() != b.getAttributeCount() ||
        a.getChildCount() != b.getChildCount() || a.getPropertyCount() != b.getPropertyCount())
        return false;
    for (unsigned i = 0; i < a.getAttributeCount(); ++i) {
        const XMLAttribute* x = a.getAttributeAt(i);
        const XMLAttribute* y = b.getAttributeAt(i);
        if (x->getName() != y->getName() || !sameValue(x->getValue(), y->getValue()))
            return false;
    }
    for (unsigned i = 0; i < a.getChildCount(); ++i)
        if (!sameTree(*a.getChild(L"", int(i)), *b.getChild(L"", int(i))))
            return false;
    return true;
}

// Writes the objects, loads what was written into a second manager and writes that again.
void saveAndLoadAgain(const std::vector<BaseObjekt*>& objects)
{
    const XMLNode first = savedTree(objects);
    const std::string bytes = formatXML(first);
    XMLNode reread;
    trapUnless(readXML(reread, decodeFileText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), 1));
    ObjektManager manager;
    std::vector<BaseObjekt*> loaded;
    {
        ObjektReadScope scope(L"fuzz-saved.wld");
        loaded = manager.loadObjects(reread);
    }
    trapUnless(loaded.size() == objects.size());
    trapUnless(sameTree(first, savedTree(loaded)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    setUpOnce();
    XMLNode root;
    if (!readXML(root, decodeFileText(data, size), 1))
        return 0;
    SceneGraph graph; // outlives the objects
    addCloudRecords(graph);
    ObjektManager manager;
    manager.setSceneGraph(&graph);
    std::vector<BaseObjekt*> loaded;
    {
        ObjektReadScope scope(L"fuzz.wld");
        loaded = manager.loadObjects(root);
    }
    std::vector<BaseObjekt*> written;
    for (BaseObjekt* object : loaded) {
        exercise(*object, graph.getSunLightSystem());
        if (!dynamic_cast<HeightMapObjekt*>(object))
            written.push_back(object);
    }
    saveAndLoadAgain(written);
    graph.getSunLightSystem().setTime(12, 0, 0); // the records hand their values to their targets
    return 0;
}
