// Fuzz target of terrain parameter trees: any bytes are read as a property file; its root is
// built into a tree and, as a layer list, into one tree per layer. Each tree and a copy of it
// are evaluated as scalar and vector on an 8 x 8 grid (and at a few points off the unit
// square) and must give the same values; no tree may be deeper than the depth limit and no
// layer list longer than its limit. HEIGHT and NORMAL nodes find a small registered terrain
// named "Terrain". Texture lists ("TEXTUREN") are taken out before building: they read image
// files from disk and have targets of their own; the map nodes still read their other keys.
// Whatever the file says, building logs what it refuses and never crashes, hangs or allocates
// without bound.

#include "engine/core/LanthornEngine.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/world/BaseObjekt.h"
#include "engine/world/HeightMap.h"
#include "engine/world/ObjektManager.h"
#include "engine/world/Parameter.h"
#include "engine/world/ParameterKinds.h"
#include "platform/Clock.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

using namespace Lanthorn;

namespace {

void trapUnless(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// A terrain of rolling hills: height and normal follow a sine of (u, v).
class HillTerrain : public BaseObjekt, public HeightMap {
public:
    HillTerrain() : BaseObjekt(element(), nullptr) {}
    BaseObjekt* clone() const override { return new HillTerrain(*this); }
    void calcBoundingBox() override {}
    void calcBoundingSphere() override {}

    void setHeight(const D3DXVECTOR3&) override {}
    void setHeightAtUV(const D3DXVECTOR2&, double) override {}
    void levelAround(const D3DXVECTOR3&, double, float) override {}
    void addDistanceTerm(const D3DXVECTOR2&, const D3DXVECTOR2&, double) override {}
    void addHeightAtUV(const D3DXVECTOR2&, double) override {}
    float getHeightAtUV(const D3DXVECTOR2& uv) const override { return 40.0f * std::sin(6.0f * uv.x) * std::cos(4.0f * uv.y); }
    float getHeight(const D3DXVECTOR3&) const override { return 0.0f; }
    float getHeightAtXZ(const D3DXVECTOR2&) const override { return 0.0f; }
    D3DXVECTOR3& getPositionAtUV(D3DXVECTOR3& out, const D3DXVECTOR2&) const override { return out; }
    void getUV(D3DXVECTOR2&, const D3DXVECTOR3&) const override {}
    void getNormalAtUV(D3DXVECTOR3& normal, const D3DXVECTOR2& uv, bool) const override
    {
        normal = D3DXVECTOR3(std::sin(3.0f * uv.x), 1.0f, std::cos(5.0f * uv.y));
    }
    void getNormal(D3DXVECTOR3&, const D3DXVECTOR3&, bool) const override {}
    void getNormalAtXZ(D3DXVECTOR3&, const D3DXVECTOR2&, bool) const override {}
    void beginEdit() override {}
    void endEdit() override {}

private:
    static XMLNode element()
    {
        XMLNode node(L"OBJEKT");
        node.addAttribute(new XMLAttribute(L"NAME", L"Terrain"));
        return node;
    }
};

void setUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MyLogger_buff::getInstance().setConsoleWriter([](const std::string&) {}, false);
    // Seeds taken from the clock stay the same from run to run.
    Platform::setTickSource([] { return std::uint64_t(4711); });
    LanthornEngine::getInstance()->getObjektManager()->add(new HillTerrain(), true);
}

// A copy of the node without its "TEXTUREN" children, at any depth.
void dropTextureLists(XMLNode& node)
{
    std::unique_ptr<XMLNode> kept(new XMLNode(node.getName()));
    kept->setLine(node.getLine());
    for (const XMLAttribute* attribute : node.attributes())
        kept->addAttribute(new XMLAttribute(attribute->getName(), attribute->getValue()));
    for (const XMLProperty* value : node.properties())
        kept->addProperty(new XMLProperty(value->getValue()));
    for (XMLNode* child : node.children()) {
        if (child->getNameView() == L"TEXTUREN")
            continue;
        dropTextureLists(*child);
        kept->addChild(new XMLNode(*child));
    }
    node = *kept;
}

// The number of levels of the tree.
int depthOf(const Parameter* node)
{
    if (!node)
        return 0;
    int deepest = 0;
    if (const auto* group = dynamic_cast<const ParameterGroup*>(node)) {
        for (size_t i = 0; i < group->getChildCount(); ++i) {
            const int depth = depthOf(group->getChild(i));
            if (depth > deepest)
                deepest = depth;
        }
    } else if (const auto* range = dynamic_cast<const ParameterRANGE*>(node)) {
        deepest = depthOf(range->getChild());
    }
    return deepest + 1;
}

// Both values are the same number, or both no number.
bool same(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// Evaluates the tree and its copy on the grid and a few points outside it.
void exercise(const Parameter& tree)
{
    trapUnless(depthOf(&tree) <= MAX_PARAMETER_DEPTH);
    std::unique_ptr<Parameter> copy(tree.clone());
    trapUnless(copy != nullptr);
    auto check = [&](const D3DXVECTOR2& p) {
        trapUnless(same(tree.evaluate(p), copy->evaluate(p)));
        const D3DXVECTOR4 a = tree.evaluateVector(p);
        const D3DXVECTOR4 b = copy->evaluateVector(p);
        trapUnless(same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z) && same(a.w, b.w));
    };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            check(D3DXVECTOR2(float(x) / 7.0f, float(y) / 7.0f));
    const float far = 3.0e38f;
    check(D3DXVECTOR2(-0.5f, 1.5f));
    check(D3DXVECTOR2(far, -far));
    check(D3DXVECTOR2(NAN, INFINITY));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    setUpOnce();
    XMLNode root;
    if (!readXML(root, decodeFileText(data, size), 1))
        return 0;
    dropTextureLists(root);
    ObjektReadScope scope(L"fuzz.wld");

    std::unique_ptr<Parameter> tree(createParameter(root));
    trapUnless(tree != nullptr);
    exercise(*tree);

    LayerParameter layers(root);
    trapUnless(layers.getCount() <= size_t(MAX_PARAMETER_LAYERS));
    for (unsigned i = 0; i < layers.getCount(); ++i)
        if (const Parameter* layer = layers.getParameter(i))
            exercise(*layer);
    return 0;
}
