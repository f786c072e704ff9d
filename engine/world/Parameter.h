#pragma once
// Terrain parameters: small expression trees that give, for a terrain position (u, v) in
// 0 .. 1, a scalar and a four-component vector. Leaves read a constant, a distance from a
// centre, the height or slope of a terrain, a channel of an image or value noise; inner nodes
// take the maximum, minimum, sum or product of their children or map one child into a range.
//
// Trees are written in property files as nested "PARAMETER" elements whose "TYPE" names the
// kind, and built by `createParameter`. Terrains use them to weight their texture layers and
// to shape their heights; a `LayerParameter` holds one tree per terrain layer.
//
// The kinds are declared in ParameterKinds.h.

#include "engine/core/NamedObject.h"
#include "platform/D3DXMath.h"

#include <vector>

namespace Lanthorn {

class XMLNode;

// The base of every node kind: evaluation and copying. "INVERT" turns a value v into 1 - v.
class Parameter {
public:
    // Reads "INVERT" of the node.
    explicit Parameter(const XMLNode& node);
    // A node built in code, not inverted.
    Parameter() = default;
    virtual ~Parameter() = default;

    // The scalar value at terrain position `position`.
    virtual float evaluate(const D3DXVECTOR2& position) const = 0;
    // The vector value at `position`; kinds without a vector of their own answer their scalar
    // in all four components.
    virtual D3DXVECTOR4 evaluateVector(const D3DXVECTOR2& position) const;
    // A deep copy; the caller owns it.
    virtual Parameter* clone() const = 0;
    // Appends an owned child to kinds that combine children (MAX, MIN, SUM, MUL); others and
    // null children are ignored (a child that is ignored is destroyed).
    virtual void addChild(Parameter* child);

    bool isInverted() const { return m_invert; }

protected:
    // v, or 1 - v when the node is inverted.
    float inv(float value) const { return m_invert ? 1.0f - value : value; }

    bool m_invert = false;
};

// Builds the node its "TYPE" names from a "PARAMETER" element (any other or a missing word
// builds a constant); the caller owns the result. Trees deeper than MAX_PARAMETER_DEPTH are
// cut off there with a log line naming the file and line.
Parameter* createParameter(const XMLNode& node);

// The deepest parameter tree `createParameter` builds.
constexpr int MAX_PARAMETER_DEPTH = 64;

// Layer ids a `LayerParameter` takes: 0 to MAX_PARAMETER_LAYERS - 1.
constexpr int MAX_PARAMETER_LAYERS = 256;

// One parameter tree per terrain layer, indexed by layer id; entries may be null.
class LayerParameter : public NamedObject {
public:
    // An empty list.
    LayerParameter();
    // The name from the node ("NAME"), then `load`.
    explicit LayerParameter(XMLNode& node);
    ~LayerParameter() override;
    LayerParameter(const LayerParameter&) = delete;
    LayerParameter& operator=(const LayerParameter&) = delete;

    // Each "PARAMETER" child in order into its "LAYER_ID" (default 0); an id outside 0 to
    // MAX_PARAMETER_LAYERS - 1 is ignored with a log line. The name is not read again.
    void load(XMLNode& node) override;
    // Stores an owned tree at `layerId`, growing the list with null entries and destroying
    // the tree it replaces; a tree for an id outside 0 to MAX_PARAMETER_LAYERS - 1 is destroyed.
    void setParameter(Parameter* parameter, int layerId);
    // The tree of a layer, or null past the end.
    Parameter* getParameter(unsigned index) const;
    // The number of entries (null ones included).
    size_t getCount() const { return m_layers.size(); }

private:
    std::vector<Parameter*> m_layers;
};

} // namespace Lanthorn
