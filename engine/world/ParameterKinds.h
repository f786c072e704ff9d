#pragma once
// The kinds of terrain parameter nodes (see Parameter.h): the leaves STATIC, DIST, HEIGHT,
// NORMAL, MAP and PERLIN, the combinators MAX, MIN, SUM and MUL, and RANGE, which maps one
// child into a range. Each kind reads its keys from its "PARAMETER" element after the base
// has read "INVERT"; `createParameter` picks the kind by "TYPE".
//
// [SECTION] Leaves
// [SECTION] Image channels
// [SECTION] Combinators
// [SECTION] Range

#include "engine/world/Parameter.h"

#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {

class Texture2D;

// Builds the node of `node` at `depth` (1 for a root). A node deeper than MAX_PARAMETER_DEPTH
// is not built (null, with a log line naming the file and line), so neither is its subtree.
Parameter* createParameterAt(const XMLNode& node, int depth);

// [SECTION] Leaves

// A constant: "VALUE" (1) as scalar, "VECTOR" (0 0 0 0) as vector.
class ParameterStatic : public Parameter {
public:
    // Reads "VALUE" and "VECTOR".
    explicit ParameterStatic(const XMLNode& node);

    float evaluate(const D3DXVECTOR2& position) const override;
    D3DXVECTOR4 evaluateVector(const D3DXVECTOR2& position) const override;
    Parameter* clone() const override { return new ParameterStatic(*this); }

    float getValue() const { return m_value; }
    const D3DXVECTOR4& getVector() const { return m_vector; }

private:
    float m_value = 1.0f;
    D3DXVECTOR4 m_vector{0.0f, 0.0f, 0.0f, 0.0f};
};

// A blend by the distance from a centre: the inner value within the inner distance, the outer
// value beyond the outer distance, linear between.
class ParameterDist : public Parameter {
public:
    // Reads "CENTER" (0.5 0.5), "FALLOFF" (inner, outer: 0 0.5) and "VALUE" (inner, outer: 0 0).
    explicit ParameterDist(const XMLNode& node);
    // A node built in code: falloff and value hold (inner, outer); not inverted.
    ParameterDist(const D3DXVECTOR2& centre, const D3DXVECTOR2& falloff, const D3DXVECTOR2& value);

    float evaluate(const D3DXVECTOR2& position) const override;
    Parameter* clone() const override { return new ParameterDist(*this); }

    const D3DXVECTOR2& getCentre() const { return m_centre; }
    const D3DXVECTOR2& getFalloff() const { return m_falloff; }
    const D3DXVECTOR2& getValue() const { return m_value; }

private:
    D3DXVECTOR2 m_centre{0.5f, 0.5f};
    D3DXVECTOR2 m_falloff{0.0f, 0.5f};
    D3DXVECTOR2 m_value{0.0f, 0.0f};
};

// A band of a terrain's height: 1 strictly between "MIN" and "MAX", fading to 0 over
// "TRANSITION" at both ends; 0 outside and when the terrain named "HEIGHTMAP" is missing.
class ParameterHeight : public Parameter {
public:
    // Reads "MIN" (0), "MAX" (90), "TRANSITION" (0) and "HEIGHTMAP".
    explicit ParameterHeight(const XMLNode& node);

    float evaluate(const D3DXVECTOR2& position) const override;
    Parameter* clone() const override { return new ParameterHeight(*this); }

    float getMin() const { return m_min; }
    float getMax() const { return m_max; }
    float getTransition() const { return m_transition; }
    const std::wstring& getHeightMapName() const { return m_heightMap; }

protected:
    // The band's value (before inversion) for a tested quantity.
    float band(float value) const;
    // The quantity tested at `position`; false when there is no terrain of that name.
    virtual bool measure(const D3DXVECTOR2& position, float& value) const;

    float m_min = 0.0f;
    float m_max = 90.0f;
    float m_transition = 0.0f;
    std::wstring m_heightMap;
};

// A band of a terrain's slope in degrees (0 flat, 90 vertical), with the keys of HEIGHT.
class ParameterNormal : public ParameterHeight {
public:
    // Reads the keys of HEIGHT; the limits are angles in degrees.
    explicit ParameterNormal(const XMLNode& node) : ParameterHeight(node) {}

    Parameter* clone() const override { return new ParameterNormal(*this); }

protected:
    bool measure(const D3DXVECTOR2& position, float& value) const override;
};

// Value noise (ValueNoise.h) at the position scaled by "SCALE".
class ParameterPerlin : public Parameter {
public:
    // Reads "PERSISTANCE" (0.5), "ANZAHL" (3; held to MAX_NOISE_OCTAVES, and 0 or less gives
    // 0, each with a log line), "SEED" (the tick count when absent) and "SCALE" (1 1).
    explicit ParameterPerlin(const XMLNode& node);

    float evaluate(const D3DXVECTOR2& position) const override;
    Parameter* clone() const override { return new ParameterPerlin(*this); }

    double getPersistence() const { return m_persistence; }
    int getOctaves() const { return m_octaves; }
    int getSeed() const { return m_seed; }
    const D3DXVECTOR2& getScale() const { return m_scale; }

private:
    double m_persistence = 0.5;
    int m_octaves = 3;
    int m_seed = 0;
    D3DXVECTOR2 m_scale{1.0f, 1.0f};
};

// [SECTION] Image channels

// The channels of an image at the position: the scalar is the mean of the selected channels,
// the vector the four channels mapped by factor and offset (0 .. 1 to -1 .. 1 by default).
// The image is read from its locked texture, which the node and all its clones share: it is
// unlocked and released with the last of them.
class ParameterMap : public Parameter {
public:
    // Channel bits of the mask.
    enum Channel : unsigned { CHANNEL_A = 1, CHANNEL_R = 2, CHANNEL_G = 4, CHANNEL_B = 8 };

    // Reads the texture ("TEXTUR" in the private list "TEXTUREN"), "CHANNEL" (attribute list,
    // then child values), "INTERPOLATION" ("POINT", "LINEAR", "CATMULL"), "VEC_FAKTOR" (2)
    // and "VEC_OFFSET" (-1).
    explicit ParameterMap(const XMLNode& node);
    // A node of an image file: all four channels, point sampling, factor 2, offset -1.
    explicit ParameterMap(const std::wstring& fileName);

    float evaluate(const D3DXVECTOR2& position) const override;
    D3DXVECTOR4 evaluateVector(const D3DXVECTOR2& position) const override;
    Parameter* clone() const override { return new ParameterMap(*this); }

    // Selects the channels (bits of Channel); the count becomes the number of bits set.
    void setChannels(unsigned mask);
    void setVectorFactor(float factor) { m_vectorFactor = factor; }
    void setVectorOffset(float offset) { m_vectorOffset = offset; }

    bool isLoaded() const { return m_image != nullptr; }
    unsigned getChannelMask() const { return m_channelMask; }
    unsigned getChannelCount() const { return m_channelCount; }
    int getInterpolation() const { return m_interpolation; }
    float getVectorFactor() const { return m_vectorFactor; }
    float getVectorOffset() const { return m_vectorOffset; }
    // The texture the node reads (shared with its clones), or null.
    Texture2D* getTexture() const;

private:
    // The locked texture of a node and its clones.
    class LockedImage;

    // Takes over one reference of the texture and locks its rectangle of use; on failure the
    // reference is released and the node stays unloaded.
    void adopt(Texture2D* texture);
    // Samples the image at the position; false when unloaded or outside its data.
    bool sample(const D3DXVECTOR2& position, D3DXCOLOR& colour) const;
    // Adds the letters of a channel list to mask and count.
    void addChannels(const std::vector<std::wstring>& letters);

    std::shared_ptr<LockedImage> m_image;
    unsigned m_channelMask = CHANNEL_A | CHANNEL_R | CHANNEL_G | CHANNEL_B;
    unsigned m_channelCount = 4;
    int m_interpolation = 0;
    float m_vectorFactor = 2.0f;
    float m_vectorOffset = -1.0f;
};

// [SECTION] Combinators

// The base of the kinds that combine any number of owned children.
class ParameterGroup : public Parameter {
public:
    // Reads "INVERT" and builds every "PARAMETER" child at `depth` + 1.
    ParameterGroup(const XMLNode& node, int depth);
    ParameterGroup() = default;
    ParameterGroup(const ParameterGroup& other);
    ParameterGroup& operator=(const ParameterGroup&) = delete;
    ~ParameterGroup() override;

    // Appends an owned child; null is ignored.
    void addChild(Parameter* child) override;
    size_t getChildCount() const { return m_children.size(); }
    Parameter* getChild(size_t index) const { return index < m_children.size() ? m_children[index] : nullptr; }

protected:
    std::vector<Parameter*> m_children;
};

// The largest value of the children ("MAX", "OR"); 0 without children.
class ParameterMAX : public ParameterGroup {
public:
    // Builds the children of the element, which lies at `depth` (1 for a root).
    explicit ParameterMAX(const XMLNode& node, int depth = 1) : ParameterGroup(node, depth) {}
    float evaluate(const D3DXVECTOR2& position) const override;
    D3DXVECTOR4 evaluateVector(const D3DXVECTOR2& position) const override;
    Parameter* clone() const override { return new ParameterMAX(*this); }
};

// The smallest value of the children ("MIN", "AND"); 1 without children.
class ParameterMIN : public ParameterGroup {
public:
    // Builds the children of the element, which lies at `depth` (1 for a root).
    explicit ParameterMIN(const XMLNode& node, int depth = 1) : ParameterGroup(node, depth) {}
    float evaluate(const D3DXVECTOR2& position) const override;
    D3DXVECTOR4 evaluateVector(const D3DXVECTOR2& position) const override;
    Parameter* clone() const override { return new ParameterMIN(*this); }
};

// The sum of the children ("ADD", "SUM"); with "CLAMP" the scalar sum is held to 0 .. 1
// (the vector is not). 0 without children.
class ParameterSUM : public ParameterGroup {
public:
    // Reads "CLAMP" and builds the children of the element, which lies at `depth`.
    explicit ParameterSUM(const XMLNode& node, int depth = 1);
    // An empty sum built in code; not inverted.
    explicit ParameterSUM(bool clamp) : m_clamp(clamp) {}
    float evaluate(const D3DXVECTOR2& position) const override;
    D3DXVECTOR4 evaluateVector(const D3DXVECTOR2& position) const override;
    Parameter* clone() const override { return new ParameterSUM(*this); }
    bool isClamped() const { return m_clamp; }

private:
    bool m_clamp = false;
};

// The product of the children ("MUL"); 1 without children.
class ParameterMUL : public ParameterGroup {
public:
    // Builds the children of the element, which lies at `depth` (1 for a root).
    explicit ParameterMUL(const XMLNode& node, int depth = 1) : ParameterGroup(node, depth) {}
    float evaluate(const D3DXVECTOR2& position) const override;
    D3DXVECTOR4 evaluateVector(const D3DXVECTOR2& position) const override;
    Parameter* clone() const override { return new ParameterMUL(*this); }
};

// [SECTION] Range

// One child mapped into "MIN" .. "MAX" (or, with "CLAMP", held to it). Without a child the
// result is the minimum (the maximum when inverted).
class ParameterRANGE : public Parameter {
public:
    // Reads "MIN" (0), "MAX" (1) and "CLAMP", and builds the first "PARAMETER" child at
    // `depth` + 1.
    explicit ParameterRANGE(const XMLNode& node, int depth = 1);
    ParameterRANGE(const ParameterRANGE& other);
    ParameterRANGE& operator=(const ParameterRANGE&) = delete;
    ~ParameterRANGE() override;

    float evaluate(const D3DXVECTOR2& position) const override;
    D3DXVECTOR4 evaluateVector(const D3DXVECTOR2& position) const override;
    Parameter* clone() const override { return new ParameterRANGE(*this); }

    Parameter* getChild() const { return m_child; }
    const D3DXVECTOR4& getMin() const { return m_min; }
    const D3DXVECTOR4& getMax() const { return m_max; }
    bool isClamped() const { return m_clamp; }

private:
    Parameter* m_child = nullptr;
    D3DXVECTOR4 m_min{0.0f, 0.0f, 0.0f, 0.0f};
    D3DXVECTOR4 m_max{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_clamp = false;
};

} // namespace Lanthorn
