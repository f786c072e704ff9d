/*
 * Turns "PARAMETER" elements into trees of nodes and keeps one tree per layer id.
 * LayerParameter::load checks each element's id, has createParameter build the tree and passes it
 * to setParameter, which takes ownership. The factory picks the node class from "TYPE" and hands
 * the current depth to the kinds built with children, so nesting can be counted from the root
 * down.
 */
#include "engine/world/Parameter.h"

#include "engine/core/XMLNode.h"
#include "engine/world/BaseObjekt.h"
#include "engine/world/ParameterKinds.h"

// The base of terrain parameter nodes, the factory that builds a tree from its "PARAMETER"
// elements, and the list of one tree per terrain layer. The kinds are in ParameterKinds.cpp.
//
// [SECTION] Parameter
// [SECTION] Factory
// [SECTION] LayerParameter

namespace Lanthorn {

// [SECTION] Parameter

Parameter::Parameter(const XMLNode& node)
{
    readBool(node, L"INVERT", m_invert);
}

D3DXVECTOR4 Parameter::evaluateVector(const D3DXVECTOR2& position) const
{
    const float value = evaluate(position);
    return D3DXVECTOR4(value, value, value, value);
}

void Parameter::addChild(Parameter* child)
{
    // The base has nowhere to keep a child, yet the caller has already given up ownership, so it
    // is destroyed here; deleting null does nothing.
    delete child;
}

// [SECTION] Factory

Parameter* createParameterAt(const XMLNode& node, int depth)
{
    // The root counts as depth 1, so a node at depth 64 is still built and one at 65 gives null.
    if (depth > MAX_PARAMETER_DEPTH) {
        logObjektData(node, L"lies deeper than " + std::to_wstring(MAX_PARAMETER_DEPTH) +
                                L" levels of parameters; it and what it holds are left out");
        return nullptr;
    }
    const XMLAttribute* type = node.getAttribute(L"TYPE");
    const std::wstring word = type ? type->getValue() : std::wstring();
    if (word == L"DIST")
        return new ParameterDist(node);
    if (word == L"HEIGHT")
        return new ParameterHeight(node);
    if (word == L"NORMAL")
        return new ParameterNormal(node);
    if (word == L"MAP")
        return new ParameterMap(node);
    if (word == L"PERLIN")
        return new ParameterPerlin(node);
    if (word == L"MAX" || word == L"OR")
        return new ParameterMAX(node, depth);
    if (word == L"MIN" || word == L"AND")
        return new ParameterMIN(node, depth);
    if (word == L"ADD" || word == L"SUM")
        return new ParameterSUM(node, depth);
    if (word == L"MUL")
        return new ParameterMUL(node, depth);
    if (word == L"RANGE")
        return new ParameterRANGE(node, depth);
    // A missing "TYPE" also ends in a constant but is not logged; only a word that is present and
    // unknown is. The match is exact, so "dist" lands here too.
    if (type && word != L"STATIC")
        logObjektData(node, L"TYPE \"" + word + L"\" is no parameter kind; a constant is built");
    return new ParameterStatic(node);
}

Parameter* createParameter(const XMLNode& node)
{
    return createParameterAt(node, 1);
}

// [SECTION] LayerParameter

LayerParameter::LayerParameter() = default;

LayerParameter::LayerParameter(XMLNode& node) : NamedObject(node)
{
    load(node);
}

LayerParameter::~LayerParameter()
{
    for (Parameter* layer : m_layers)
        delete layer;
}

void LayerParameter::load(XMLNode& node)
{
    for (const XMLNode* child : node.children()) {
        if (child->getNameView() != L"PARAMETER")
            continue;
        int layerId = 0;
        readInt(*child, L"LAYER_ID", layerId);
        // Checked before building, because setParameter would destroy the tree without a log line.
        if (layerId < 0 || layerId >= MAX_PARAMETER_LAYERS) {
            logObjektData(*child, L"LAYER_ID " + std::to_wstring(layerId) + L" is outside 0 to " +
                                      std::to_wstring(MAX_PARAMETER_LAYERS - 1) + L"; the parameter is left out");
            continue;
        }
        // When two elements name the same layer, the later one wins. Layers that no element names
        // keep their trees from before.
        setParameter(createParameter(*child), layerId);
    }
}

void LayerParameter::setParameter(Parameter* parameter, int layerId)
{
    if (layerId < 0 || layerId >= MAX_PARAMETER_LAYERS) {
        delete parameter;
        return;
    }
    const size_t index = size_t(layerId);
    // Storing layer 3 in an empty list makes four entries, with 0 to 2 null.
    if (m_layers.size() <= index)
        m_layers.resize(index + 1, nullptr);
    delete m_layers[index];
    m_layers[index] = parameter;
}

Parameter* LayerParameter::getParameter(unsigned index) const
{
    // The list still owns the returned tree, so the pointer dangles once setParameter replaces
    // that layer.
    return index < m_layers.size() ? m_layers[index] : nullptr;
}

} // namespace Lanthorn
