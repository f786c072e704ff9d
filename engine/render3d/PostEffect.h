#pragma once
// One full-screen pass of the post-effect chain and its kinds.
//
// Stand-in for now: a post effect reads its name, "PRIORITY", "SKIP_PRIORITY" and the
// parameters its "STRING_MAPPING" children name ("MAPPING" "FLOAT", "VECTOR" or "MATRIX"),
// and keeps their values, so the render manager can build, activate, order and address
// post effects. Shader binding, targets and drawing come with the post-effect work and
// replace the insides of these operations, not their names.

#include "engine/core/NamedObject.h"
#include "engine/core/XMLNode.h"
#include "platform/D3DXMath.h"

#include <algorithm>
#include <climits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Lanthorn {

class DeferredRenderer;
class PostEffectRenderer;

// One parameter as the render manager lists it: mapping name, effect name, parameter name and
// kind (1 vector, 12 matrix, any other a float).
struct PostEffectParamDescription {
    std::wstring mappingName;
    std::wstring effectName;
    std::wstring paramName;
    int kind = 0;
};

class PostEffect : public NamedObject {
public:
    // A post effect from its "POSTEFFECT" element.
    PostEffect(XMLNode& element, PostEffectRenderer& renderer, DeferredRenderer& deferred) : NamedObject(element)
    {
        if (XMLAttribute* priority = element.getAttribute(L"PRIORITY"))
            m_priority = priorityFromText(priority->getValue());
        readUnsigned(element, L"SKIP_PRIORITY", m_skipPriority);
        for (XMLNode* child : element.children()) {
            XMLAttribute* name = child->getName() == L"STRING_MAPPING" ? child->getAttribute(L"STRING") : nullptr;
            XMLAttribute* mapping = name ? child->getAttribute(L"MAPPING") : nullptr;
            if (!mapping || m_kinds.count(name->getValue()))
                continue;
            const std::wstring word = mapping->getValue();
            if (word == L"FLOAT" || word == L"VECTOR" || word == L"MATRIX") {
                m_kinds[name->getValue()] = word == L"VECTOR" ? 1 : word == L"MATRIX" ? 12 : 0;
                m_order.push_back(name->getValue());
            }
        }
    }
    ~PostEffect() override = default;

    // Looks the effect's shader parameters up again.
    virtual void bindParameters() { ++m_bindCount; }
    // Builds the effect's targets; true when it made new shared ones.
    virtual bool createTargets() { m_targetsCreated = true; return false; }
    // Gives the targets back.
    virtual void releaseTargets() { m_targetsCreated = false; }
    // This effect when it has the name (kinds with children search them too), else null.
    virtual PostEffect* findByName(const std::wstring& name) { return getName() == name ? this : nullptr; }
    // Tells the effect whether deferred shading is on.
    virtual void setDeferred(bool deferred) { m_deferred = deferred; ++m_deferredCalls; }
    // Tells the effect the chain's skip level.
    virtual void setSkipLevel(unsigned level) { m_skipLevel = level; }

    // Sets a float parameter; false when the name is no float parameter.
    virtual bool setParamFloat(const std::wstring& name, float value) { return setValue(name, 0, &value, 1); }
    // Sets a vector parameter; false when the name is no vector parameter.
    virtual bool setParamVector(const std::wstring& name, const D3DXVECTOR4& value)
    {
        const float values[4] = {value.x, value.y, value.z, value.w};
        return setValue(name, 1, values, 4);
    }
    // Sets a matrix parameter; false when the name is no matrix parameter.
    virtual bool setParamMatrix(const std::wstring& name, const D3DXMATRIX& value)
    {
        float values[16];
        for (int i = 0; i < 16; ++i)
            values[i] = value.m[i / 4][i % 4];
        return setValue(name, 12, values, 16);
    }
    // The float parameter's value (0 when unknown).
    virtual float getParamFloat(const std::wstring& name)
    {
        auto found = m_values.find(name);
        return found != m_values.end() && !found->second.empty() ? found->second[0] : 0.0f;
    }
    // The vector parameter's value (zero when unknown).
    virtual D3DXVECTOR4 getParamVector(const std::wstring& name)
    {
        auto found = m_values.find(name);
        if (found == m_values.end() || found->second.size() < 4)
            return D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
        const std::vector<float>& v = found->second;
        return D3DXVECTOR4(v[0], v[1], v[2], v[3]);
    }
    // One description per parameter, in the order the element named them.
    std::vector<PostEffectParamDescription> getParameterList() const
    {
        std::vector<PostEffectParamDescription> out;
        for (const std::wstring& name : m_order)
            out.push_back({std::wstring(), getName(), name, m_kinds.at(name)});
        return out;
    }

    int getPriority() const { return m_priority; }
    unsigned getSkipPriority() const { return m_skipPriority; }
    unsigned getSkipLevel() const { return m_skipLevel; }
    bool hasTargets() const { return m_targetsCreated; }
    bool isDeferred() const { return m_deferred; }
    int getBindCount() const { return m_bindCount; }
    int getDeferredCalls() const { return m_deferredCalls; }

    // A "PRIORITY" text: "HIGH" 2500, "MED" 1500, "LOW" 500 or a number plus 1500, and a
    // second number added; held inside the int range.
    static int priorityFromText(const std::wstring& text)
    {
        std::wistringstream words(text);
        std::wstring first;
        long long priority = 1500;
        if (!(words >> first))
            return int(priority);
        if (first == L"HIGH")
            priority = 2500;
        else if (first == L"LOW")
            priority = 500;
        else if (first != L"MED")
            priority = (long long)XMLProperty(first).getInt() + 1500;
        std::wstring second;
        if (words >> second)
            priority += XMLProperty(second).getInt();
        return int(std::clamp<long long>(priority, INT_MIN, INT_MAX));
    }

private:
    bool setValue(const std::wstring& name, int kind, const float* values, int count)
    {
        auto found = m_kinds.find(name);
        if (found == m_kinds.end() || found->second != kind)
            return false;
        m_values[name].assign(values, values + count);
        return true;
    }

    int m_priority = 1500;
    unsigned m_skipPriority = 0xFFFFFFFFu;
    unsigned m_skipLevel = 0;
    bool m_targetsCreated = false;
    bool m_deferred = false;
    int m_bindCount = 0;
    int m_deferredCalls = 0;
    std::map<std::wstring, int> m_kinds;
    std::vector<std::wstring> m_order;
    std::map<std::wstring, std::vector<float>> m_values;
};

// The kinds of post effect, built by "TYPE"; stand-ins that behave as the plain effect.
class PE_DOFCombine : public PostEffect {
public:
    using PostEffect::PostEffect;
};
class PE_Combiniation : public PostEffect {
public:
    using PostEffect::PostEffect;
};
class PE_Mask : public PostEffect {
public:
    using PostEffect::PostEffect;
};
class PE_MotionBlur : public PostEffect {
public:
    using PostEffect::PostEffect;
};
class PE_Weather : public PostEffect {
public:
    using PostEffect::PostEffect;
};
class PE_Godrays : public PostEffect {
public:
    using PostEffect::PostEffect;
};

} // namespace Lanthorn
