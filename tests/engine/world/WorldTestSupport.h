#pragma once
// Small world objects for tests: an "OBJEKT" element that carries only a name, and a concrete
// object around it whose local box is the cube from -1 to 1 (so its world box follows its
// position and scale).

#include "engine/core/XMLNode.h"
#include "engine/world/BaseObjekt.h"

#include <string>

namespace WorldTest {

// An "OBJEKT" element with only a name.
inline Lanthorn::XMLNode objektElement(const std::wstring& name)
{
    Lanthorn::XMLNode element(L"OBJEKT");
    element.addAttribute(new Lanthorn::XMLAttribute(L"NAME", name));
    return element;
}

// A world object of no kind: a cube from -1 to 1 in its own space.
class TestObjekt : public Lanthorn::BaseObjekt {
public:
    explicit TestObjekt(const std::wstring& name, Lanthorn::ObjektManager* owner = nullptr)
        : BaseObjekt(objektElement(name), owner)
    {
    }
    // The object of an "OBJEKT" element (its "BASE_DATA" and "TEXTURES" are read).
    explicit TestObjekt(const Lanthorn::XMLNode& element) : BaseObjekt(element, nullptr) {}
    BaseObjekt* clone() const override { return new TestObjekt(*this); }
    void calcBoundingBox() override
    {
        calcBoundingBoxFrom(Lanthorn::AABB(D3DXVECTOR3(-1, -1, -1), D3DXVECTOR3(1, 1, 1)));
    }
    void calcBoundingSphere() override { calcBoundingSphereFrom(Lanthorn::BoundingSphere(D3DXVECTOR3(0, 0, 0), 1.7320508f)); }
};

} // namespace WorldTest
