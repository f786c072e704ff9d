// Fuzz target of object files: any bytes are read as a property file and loaded through an
// object manager whose mesh cache holds one box mesh named "box", so objects can find their
// mesh. Whatever the file says, the loading must log what it refuses and never crash, hang or
// allocate without bound; every object made must be a registered mesh object with one
// reference, and picking, bounds and a copy of each must work.

#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/world/MeshObjekt.h"
#include "engine/world/ObjektFactory.h"
#include "engine/world/ObjektManager.h"
#include "tests/engine/world/MeshObjektTestSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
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

// Picks, bounds and copies the object; the copy must match what it copied.
void exercise(BaseObjekt& object)
{
    auto* mesh = dynamic_cast<MeshObjekt*>(&object);
    trapUnless(mesh != nullptr);
    trapUnless(object.getRefCount() == 1);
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    setUpOnce();
    XMLNode root;
    if (!readXML(root, decodeFileText(data, size), 1))
        return 0;
    ObjektManager manager;
    std::vector<BaseObjekt*> loaded;
    {
        ObjektReadScope scope(L"fuzz.wld");
        loaded = manager.loadObjects(root);
    }
    for (BaseObjekt* object : loaded)
        exercise(*object);
    return 0;
}
