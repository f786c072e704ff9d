// Tests of terrain parameter trees: the factory's kinds, the keys each kind reads (lists,
// defaults, values that are no number), scalar and vector evaluation of every kind but the
// image map (ParameterMapTest.cpp), inversion, empty combinators, copies, the depth cut, and
// the layer list. HEIGHT and NORMAL read a small terrain registered in the engine's object
// manager.

#include "tests/engine/core/LogCapture.h"
#include "tests/engine/world/WorldTestSupport.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/world/BaseObjekt.h"
#include "engine/world/HeightMap.h"
#include "engine/world/ObjektManager.h"
#include "engine/world/Parameter.h"
#include "engine/world/ParameterKinds.h"
#include "engine/world/ValueNoise.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace Lanthorn;

namespace {

// The first element of a property text (kept alive by the test's root).
XMLNode& element(XMLNode& root, const std::wstring& text)
{
    // Clearing first lets one root serve several texts. The returned reference is the caller's
    // root, so it is valid as long as that root is.
    root.clear();
    EXPECT_TRUE(readXML(root, text, 1)) << std::string(text.begin(), text.end());
    return root;
}

// The tree of a "PARAMETER" element written as text.
std::unique_ptr<Parameter> build(const std::wstring& text)
{
    // The XML is gone when this returns, so the tests that use build() also show that a tree needs
    // nothing from its source nodes.
    XMLNode root;
    return std::unique_ptr<Parameter>(createParameter(element(root, text)));
}

float at(const Parameter& parameter, float u, float v)
{
    return parameter.evaluate(D3DXVECTOR2(u, v));
}

D3DXVECTOR4 vectorAt(const Parameter& parameter, float u, float v)
{
    return parameter.evaluateVector(D3DXVECTOR2(u, v));
}

void expectVector(const D3DXVECTOR4& actual, float x, float y, float z, float w, const std::string& what)
{
    // EXPECT_FLOAT_EQ allows four units in the last place, a relative tolerance. Close to 0 that
    // is very strict, so a component expected as 0 has to come out as practically 0.
    EXPECT_FLOAT_EQ(actual.x, x) << what;
    EXPECT_FLOAT_EQ(actual.y, y) << what;
    EXPECT_FLOAT_EQ(actual.z, z) << what;
    EXPECT_FLOAT_EQ(actual.w, w) << what;
}

std::string narrow(const std::wstring& text)
{
    // Each character is cut to a char, which is enough for the ASCII texts used in these tests.
    return std::string(text.begin(), text.end());
}

// [SECTION] Factory and leaves

TEST(ParameterTest, TypeWordsPickTheKind)
{
    // The check is a plain function pointer; the lambdas in the table capture nothing and so
    // convert to it. The HEIGHT row also rules out ParameterNormal, because a cast to the base
    // class succeeds for a derived kind too. PERLIN is given a SEED since it would otherwise take
    // one from the clock.
    struct Case {
        const wchar_t* text;
        bool (*isKind)(const Parameter*);
    };
    const Case cases[] = {
        {L"<PARAMETER/>", [](const Parameter* p) { return dynamic_cast<const ParameterStatic*>(p) != nullptr; }},
        {L"<PARAMETER TYPE=\"STATIC\"/>", [](const Parameter* p) { return dynamic_cast<const ParameterStatic*>(p) != nullptr; }},
        {L"<PARAMETER TYPE=\"static\"/>", [](const Parameter* p) { return dynamic_cast<const ParameterStatic*>(p) != nullptr; }},
        {L"<PARAMETER TYPE=\"DIST\"/>", [](const Parameter* p) { return dynamic_cast<const ParameterDist*>(p) != nullptr; }},
        {L"<PARAMETER TYPE=\"HEIGHT\"/>", [](const Parameter* p) { return dynamic_cast<const ParameterHeight*>(p) != nullptr && !dynamic_cast<const ParameterNormal*>(p); }},
        {L"<PARAMETER TYPE=\"NORMAL\"/>", [](const Parameter* p) { return dynamic_cast<const ParameterNormal*>(p) != nullptr; }},
        {L"<PARAMETER TYPE=\"MAP\"/>", [](const Parameter* p) { return dynamic_cast<const ParameterMap*>(p) != nullptr; }},
        {L"<PARAMETER TYPE=\"PERLIN\" SEED=\"1\"/>", [](const Parameter* p) { return dynamic_cast<const ParameterPerlin*>(p) != nullptr; }},
        {L"<PARAMETER TYPE=\"MAX\"/>", [](const Parameter* p) { return dynamic_cast<const ParameterMAX*>(p) != nullptr; }},
        {L"<PARAMETER TYPE=\"OR\"/>", [](const Parameter* p) { return dynamic_cast<const ParameterMAX*>(p) != nullptr; }},
        {L"<PARAMETER TYPE=\"MIN\"/>", [](const Parameter* p) { return dynamic_cast<const ParameterMIN*>(p) != nullptr; }},
        {L"<PARAMETER TYPE=\"AND\"/>", [](const Parameter* p) { return dynamic_cast<const ParameterMIN*>(p) != nullptr; }},
        {L"<PARAMETER TYPE=\"ADD\"/>", [](const Parameter* p) { return dynamic_cast<const ParameterSUM*>(p) != nullptr; }},
        {L"<PARAMETER TYPE=\"SUM\"/>", [](const Parameter* p) { return dynamic_cast<const ParameterSUM*>(p) != nullptr; }},
        {L"<PARAMETER TYPE=\"MUL\"/>", [](const Parameter* p) { return dynamic_cast<const ParameterMUL*>(p) != nullptr; }},
        {L"<PARAMETER TYPE=\"RANGE\"/>", [](const Parameter* p) { return dynamic_cast<const ParameterRANGE*>(p) != nullptr; }},
        {L"<PARAMETER TYPE=\"CLOUDS\"/>", [](const Parameter* p) { return dynamic_cast<const ParameterStatic*>(p) != nullptr; }},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<Parameter> parameter = build(c.text);
        ASSERT_NE(parameter, nullptr) << narrow(c.text);
        EXPECT_TRUE(c.isKind(parameter.get())) << narrow(c.text);
    }
    // A constant of another or no word is 1 everywhere.
    EXPECT_EQ(at(*build(L"<PARAMETER TYPE=\"static\"/>"), 0.3f, 0.9f), 1.0f);
    // An unknown word makes a constant that still reads its own keys, so VALUE applies here
    // instead of the default 1.
    EXPECT_EQ(at(*build(L"<PARAMETER TYPE=\"CLOUDS\" VALUE=\"0.25\"/>"), 0.3f, 0.9f), 0.25f);
}

TEST(ParameterTest, AnUnknownWordIsLoggedWithFileAndLine)
{
    LogCapture log;
    ObjektReadScope scope(L"valley.wld");
    // The inner element follows the line break, so its line is 2. The tree itself is dropped at
    // once; the log is what matters here.
    build(L"<PARAMETER TYPE=\"SUM\">\n<PARAMETER TYPE=\"NOISE\"/></PARAMETER>");
    EXPECT_NE(log.text.find("valley.wld:2"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("NOISE"), std::string::npos) << log.text;
}

TEST(ParameterTest, StaticGivesItsValueAndItsOwnVector)
{
    // VALUE and VECTOR are independent: the scalar 0.25 does not fill the two components that are
    // missing from the list, which stay 0.
    const std::unique_ptr<Parameter> plain = build(L"<PARAMETER VALUE=\"0.25\" VECTOR=\"0.1 0.2\"/>");
    EXPECT_FLOAT_EQ(at(*plain, 0.0f, 0.0f), 0.25f);
    expectVector(vectorAt(*plain, 0.0f, 0.0f), 0.1f, 0.2f, 0.0f, 0.0f, "two of four components given");

    // The fifth number has no component to go to and is ignored. Inversion gives 1 - 0.25 = 0.75
    // for the scalar and 1 - 0.1 = 0.9 for x.
    const std::unique_ptr<Parameter> inverted = build(L"<PARAMETER VALUE=\"0.25\" VECTOR=\"0.1 0.2 0.3 0.4 0.5\" INVERT=\"1\"/>");
    EXPECT_FLOAT_EQ(at(*inverted, 0.0f, 0.0f), 0.75f);
    expectVector(vectorAt(*inverted, 0.0f, 0.0f), 0.9f, 0.8f, 0.7f, 0.6f, "inverted per component");
}

TEST(ParameterTest, ValuesThatAreNoNumberKeepTheDefaultWithALogLine)
{
    LogCapture log;
    ObjektReadScope scope(L"broken.wld");
    // A refused word still uses up its place in the list: 0.5 stays the second component although
    // "inf" before it is dropped. 1e999 is written as a number but overflows, so it is refused
    // like the others.
    const std::unique_ptr<Parameter> constant = build(L"<PARAMETER VALUE=\"nan\" VECTOR=\"inf 0.5 1e999 x\"/>");
    EXPECT_EQ(at(*constant, 0.5f, 0.5f), 1.0f);
    expectVector(vectorAt(*constant, 0.5f, 0.5f), 0.0f, 0.5f, 0.0f, 0.0f, "refused components stay 0");

    const std::unique_ptr<Parameter> dist =
        build(L"<PARAMETER TYPE=\"DIST\" CENTER=\"-inf 0.5\" FALLOFF=\"0.1 nan\" VALUE=\"1 0\"/>");
    const auto* kind = dynamic_cast<const ParameterDist*>(dist.get());
    ASSERT_NE(kind, nullptr);
    // The default here is 0.5 and not 0: the refused first word of CENTER leaves the centre's x as
    // it was, and the refused second word of FALLOFF leaves the outer distance at 0.5.
    EXPECT_EQ(kind->getCentre().x, 0.5f);
    EXPECT_EQ(kind->getFalloff().y, 0.5f);
    EXPECT_EQ(kind->getFalloff().x, 0.1f);
    EXPECT_NE(log.text.find("broken.wld:1"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("no finite number"), std::string::npos) << log.text;
}

TEST(ParameterTest, DistanceBlendsFromTheInnerToTheOuterValue)
{
    // The expected values follow from the weight of the inner value, (d - outer) / (inner -
    // outer), held to 0 .. 1, where d is the distance from the centre. For falloff 0.1 0.3 and d =
    // 0.2 that is -0.1 / -0.2 = 0.5. With both distances at 0.2 the centre gives -0.2 / 0, minus
    // infinity, which is held to 0 and yields the outer value; farther out the sign turns and the
    // inner value results.
    struct Case {
        const wchar_t* keys;
        float u, v, expected;
    };
    const Case cases[] = {
        // Only the centre: both values default to 0.
        {L"CENTER=\"0.2 0.2\"", 0.2f, 0.2f, 0.0f},
        {L"CENTER=\"0.2 0.2\"", 0.9f, 0.9f, 0.0f},
        // Inner value within 0.1, outer beyond 0.3, linear between.
        {L"FALLOFF=\"0.1 0.3\" VALUE=\"1 0\"", 0.5f, 0.5f, 1.0f},
        {L"FALLOFF=\"0.1 0.3\" VALUE=\"1 0\"", 0.55f, 0.5f, 1.0f},
        {L"FALLOFF=\"0.1 0.3\" VALUE=\"1 0\"", 0.7f, 0.5f, 0.5f},
        {L"FALLOFF=\"0.1 0.3\" VALUE=\"1 0\"", 0.5f, 0.1f, 0.0f},
        {L"FALLOFF=\"0.1 0.3\" VALUE=\"1 0\"", 1.0f, 1.0f, 0.0f},
        {L"FALLOFF=\"0.1 0.3\" VALUE=\"1 0\" INVERT=\"1\"", 0.7f, 0.5f, 0.5f},
        {L"FALLOFF=\"0.1 0.3\" VALUE=\"1 0\" INVERT=\"1\"", 0.5f, 0.5f, 0.0f},
        // Defaults: falloff 0 .. 0.5 around (0.5, 0.5); a single value sets the inner one.
        {L"VALUE=\"1\"", 0.5f, 0.5f, 1.0f},
        {L"VALUE=\"1\"", 0.75f, 0.5f, 0.5f},
        {L"VALUE=\"1\"", 1.0f, 0.5f, 0.0f},
        // An inner distance beyond the outer one ramps the other way.
        {L"FALLOFF=\"0.4 0\" VALUE=\"1 0\"", 0.5f, 0.5f, 0.0f},
        {L"FALLOFF=\"0.4 0\" VALUE=\"1 0\"", 0.7f, 0.5f, 0.5f},
        {L"FALLOFF=\"0.4 0\" VALUE=\"1 0\"", 1.0f, 0.5f, 1.0f},
        // Equal distances: the division by zero decides, and 0 / 0 counts as the inner side.
        {L"FALLOFF=\"0.2 0.2\" VALUE=\"1 0\"", 0.5f, 0.5f, 0.0f},
        {L"FALLOFF=\"0.2 0.2\" VALUE=\"1 0\"", 0.9f, 0.5f, 1.0f},
        {L"CENTER=\"0 0\" FALLOFF=\"0 0\" VALUE=\"0.75 0.25\"", 0.0f, 0.0f, 0.75f},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<Parameter> dist = build(std::wstring(L"<PARAMETER TYPE=\"DIST\" ") + c.keys + L"/>");
        // This value is kept so that the vector below is compared with what the node really
        // returned. The tolerance for rounding in positions such as 0.55 - 0.5 then applies to the
        // scalar check alone.
        const float value = at(*dist, c.u, c.v);
        EXPECT_NEAR(value, c.expected, 1e-6f) << narrow(c.keys) << " at " << c.u << " " << c.v;
        // The vector is the scalar, inversion included, in all four components.
        const D3DXVECTOR4 vector = vectorAt(*dist, c.u, c.v);
        expectVector(vector, value, value, value, value, narrow(c.keys));
    }
    // Built in code: (inner, outer) pairs, not inverted.
    ParameterDist code(D3DXVECTOR2(0.5f, 0.5f), D3DXVECTOR2(0.1f, 0.3f), D3DXVECTOR2(1.0f, 0.0f));
    // These are the same centre, falloff and values as in the XML row at (0.7, 0.5), so both ways
    // of building the node must agree.
    EXPECT_NEAR(at(code, 0.7f, 0.5f), 0.5f, 1e-6f);
    EXPECT_FALSE(code.isInverted());
}

TEST(ParameterTest, PerlinIsValueNoiseAtTheScaledPosition)
{
    const std::unique_ptr<Parameter> perlin =
        build(L"<PARAMETER TYPE=\"PERLIN\" PERSISTANCE=\"0.25\" ANZAHL=\"4\" SEED=\"77\" SCALE=\"8 3\"/>");
    const std::unique_ptr<Parameter> inverted =
        build(L"<PARAMETER TYPE=\"PERLIN\" PERSISTANCE=\"0.25\" ANZAHL=\"4\" SEED=\"77\" SCALE=\"8 3\" INVERT=\"1\"/>");
    for (float u : {0.0f, 0.3f, 0.77f})
        for (float v : {0.1f, 0.5f}) {
            // The products are formed in double and rounded to float once, at the end. The checks
            // below ask for exact equality, so the node has to multiply in the same precision;
            // scaling in float first could change the last bits.
            const float expected = float(valueNoise2D(8.0 * u, 3.0 * v, 0.25, 4, 77));
            EXPECT_EQ(at(*perlin, u, v), expected) << u << " " << v;
            EXPECT_EQ(at(*inverted, u, v), 1.0f - expected) << u << " " << v;
            const D3DXVECTOR4 vector = vectorAt(*perlin, u, v);
            expectVector(vector, expected, expected, expected, expected, "perlin vector");
        }
    // A single SCALE value scales u alone.
    const std::unique_ptr<Parameter> oneValue = build(L"<PARAMETER TYPE=\"PERLIN\" SCALE=\"4\" SEED=\"1\"/>");
    // The keys left out show the defaults: 3 octaves, persistence 0.5, and a scale of 1 for v.
    const auto* one = dynamic_cast<const ParameterPerlin*>(oneValue.get());
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->getScale().x, 4.0f);
    EXPECT_EQ(one->getScale().y, 1.0f);
    EXPECT_EQ(one->getOctaves(), 3);
    EXPECT_EQ(one->getPersistence(), 0.5);
}

TEST(ParameterTest, PerlinHoldsItsOctavesAndSeedsFromTheClock)
{
    LogCapture log;
    ObjektReadScope scope(L"noise.wld");
    const std::unique_ptr<Parameter> many = build(L"<PARAMETER TYPE=\"PERLIN\" ANZAHL=\"1000000000\" SEED=\"3\"/>");
    // The count is cut to the limit when the node is read, so evaluating it does not run a billion
    // octaves.
    EXPECT_EQ(dynamic_cast<const ParameterPerlin&>(*many).getOctaves(), MAX_NOISE_OCTAVES);
    EXPECT_NE(log.text.find("noise.wld:1"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("ANZAHL"), std::string::npos) << log.text;
    EXPECT_TRUE(std::isfinite(at(*many, 0.4f, 0.6f)));

    const std::unique_ptr<Parameter> none = build(L"<PARAMETER TYPE=\"PERLIN\" ANZAHL=\"-2\" SEED=\"3\"/>");
    // A negative count leaves no octave to add up, so the noise is 0.
    EXPECT_EQ(at(*none, 0.4f, 0.6f), 0.0f);
    // The log already holds a line about ANZAHL from the first node, so the search includes the
    // refused value to find the second one.
    EXPECT_NE(log.text.find("ANZAHL -2"), std::string::npos) << log.text;

    // The clock has to be replaced before the next node is built, because a PERLIN without SEED
    // takes the tick count as its seed while it is made.
    Platform::ManualTickSource clock(123456);
    const std::unique_ptr<Parameter> seeded = build(L"<PARAMETER TYPE=\"PERLIN\"/>");
    EXPECT_EQ(dynamic_cast<const ParameterPerlin&>(*seeded).getSeed(), 123456);
}

// [SECTION] Combinators and range

TEST(ParameterTest, EmptyCombinatorsGiveTheirNeutralValues)
{
    // The neutral value is the one that does not disturb a fold: 0 for MAX and SUM, 1 for MIN and
    // MUL. Inversion still applies to it, as 1 minus the value, and the vector carries the same
    // number in its four components.
    struct Case {
        const wchar_t* type;
        float plain, inverted;
    };
    const Case cases[] = {{L"MAX", 0, 1}, {L"OR", 0, 1}, {L"MIN", 1, 0}, {L"AND", 1, 0},
                          {L"SUM", 0, 1}, {L"ADD", 0, 1}, {L"MUL", 1, 0}};
    for (const Case& c : cases) {
        const std::wstring type = c.type;
        const std::unique_ptr<Parameter> plain = build(L"<PARAMETER TYPE=\"" + type + L"\"/>");
        const std::unique_ptr<Parameter> inverted = build(L"<PARAMETER TYPE=\"" + type + L"\" INVERT=\"1\"/>");
        EXPECT_EQ(at(*plain, 0.5f, 0.5f), c.plain) << narrow(type);
        EXPECT_EQ(at(*inverted, 0.5f, 0.5f), c.inverted) << narrow(type);
        expectVector(vectorAt(*plain, 0.5f, 0.5f), c.plain, c.plain, c.plain, c.plain, narrow(type));
        expectVector(vectorAt(*inverted, 0.5f, 0.5f), c.inverted, c.inverted, c.inverted, c.inverted, narrow(type));
    }
}

TEST(ParameterTest, CombinatorsFoldTheirChildren)
{
    const std::wstring children = L"<PARAMETER VALUE=\"0.2\" VECTOR=\"0.2 0.9 0.5 0\"/>"
                                  L"<PARAMETER VALUE=\"0.5\" VECTOR=\"0.4 0.1 0.5 1\"/>";
    // The fold works per component, so one result can mix the children: the MAX vector takes 0.4
    // from the second child for x and 0.9 from the first for y. The scalars are folded apart from
    // the vectors, for example 0.2 + 0.5 = 0.7 for SUM and 0.2 * 0.5 = 0.1 for MUL.
    struct Case {
        const wchar_t* type;
        float scalar;
        float vector[4];
    };
    const Case cases[] = {
        {L"MAX", 0.5f, {0.4f, 0.9f, 0.5f, 1.0f}},
        {L"MIN", 0.2f, {0.2f, 0.1f, 0.5f, 0.0f}},
        {L"SUM", 0.7f, {0.6f, 1.0f, 1.0f, 1.0f}},
        {L"MUL", 0.1f, {0.08f, 0.09f, 0.25f, 0.0f}},
    };
    for (const Case& c : cases) {
        const std::wstring type = c.type;
        for (bool invert : {false, true}) {
            const std::unique_ptr<Parameter> node = build(L"<PARAMETER TYPE=\"" + type + L"\" INVERT=\"" +
                                                          (invert ? L"1" : L"0") + L"\">" + children + L"</PARAMETER>");
            // Written as offset and factor, o + f * value is either the value or 1 - value. The
            // inversion acts once, on the finished fold: an inverted SUM is 1 - 0.7 = 0.3, whereas
            // inverting the children first would give 0.8 + 0.5 = 1.3.
            const float f = invert ? -1.0f : 1.0f, o = invert ? 1.0f : 0.0f;
            EXPECT_FLOAT_EQ(at(*node, 0.5f, 0.5f), o + f * c.scalar) << narrow(type) << " invert " << invert;
            expectVector(vectorAt(*node, 0.5f, 0.5f), o + f * c.vector[0], o + f * c.vector[1], o + f * c.vector[2],
                         o + f * c.vector[3], narrow(type) + (invert ? " inverted" : ""));
        }
    }
}

TEST(ParameterTest, SumClampsItsScalarButNotItsVector)
{
    const std::unique_ptr<Parameter> sum = build(L"<PARAMETER TYPE=\"SUM\" CLAMP=\"1\">"
                                                 L"<PARAMETER TYPE=\"STATIC\" VALUE=\"0.7\" VECTOR=\"0.7 0.7 0.7 0.7\"/>"
                                                 L"<PARAMETER TYPE=\"STATIC\" VALUE=\"0.7\" VECTOR=\"0.7 0.7 0.7 0.7\"/>"
                                                 L"</PARAMETER>");
    // The scalar sum 0.7 + 0.7 = 1.4 is held at 1, while the vector next to it keeps 1.4 even
    // though CLAMP is set.
    EXPECT_EQ(at(*sum, 0.1f, 0.1f), 1.0f);
    expectVector(vectorAt(*sum, 0.1f, 0.1f), 1.4f, 1.4f, 1.4f, 1.4f, "unclamped vector");
    // Below 0 the clamp holds at 0; a STATIC child's vector is its VECTOR, not its VALUE.
    const std::unique_ptr<Parameter> low = build(L"<PARAMETER TYPE=\"ADD\" CLAMP=\"1\">"
                                                 L"<PARAMETER VALUE=\"-0.5\"/><PARAMETER VALUE=\"0.2\"/></PARAMETER>");
    // The sum is -0.5 + 0.2 = -0.3 before the clamp.
    EXPECT_EQ(at(*low, 0.1f, 0.1f), 0.0f);
    expectVector(vectorAt(*low, 0.1f, 0.1f), 0, 0, 0, 0, "vectors of constants without VECTOR");

    // The constructor's flag is the clamp: with a single child of value 3 the node gives 1. A null
    // child is skipped and does not take a slot, so the fold never meets one.
    ParameterSUM code(true);
    code.addChild(nullptr);
    EXPECT_EQ(code.getChildCount(), 0u);
    XMLNode root;
    code.addChild(createParameter(element(root, L"<PARAMETER VALUE=\"3\"/>")));
    EXPECT_EQ(code.getChildCount(), 1u);
    EXPECT_EQ(at(code, 0, 0), 1.0f);
}

TEST(ParameterTest, RangeMapsOrClampsItsChild)
{
    // Without CLAMP the child is mapped as min + value * (max - min): 0.2 + 0.25 * 0.6 = 0.35.
    // INVERT acts on the child's value before the mapping, 0.2 + 0.75 * 0.6 = 0.65, so the result
    // stays inside the range. With CLAMP the value is held between the bounds and not rescaled, so
    // 0.5 stays 0.5. A missing child counts as 0, and the default range 0 .. 1 passes its child
    // through unchanged.
    struct Case {
        const wchar_t* text;
        float expected;
    };
    const Case cases[] = {
        {L"<PARAMETER TYPE=\"RANGE\" MIN=\"0.2\" MAX=\"0.8\"><PARAMETER VALUE=\"0.5\"/></PARAMETER>", 0.5f},
        {L"<PARAMETER TYPE=\"RANGE\" MIN=\"0.2\" MAX=\"0.8\"><PARAMETER VALUE=\"0\"/></PARAMETER>", 0.2f},
        {L"<PARAMETER TYPE=\"RANGE\" MIN=\"0.2\" MAX=\"0.8\"><PARAMETER VALUE=\"0.25\"/></PARAMETER>", 0.35f},
        {L"<PARAMETER TYPE=\"RANGE\" MIN=\"0.2\" MAX=\"0.8\" INVERT=\"1\"><PARAMETER VALUE=\"0.25\"/></PARAMETER>", 0.65f},
        {L"<PARAMETER TYPE=\"RANGE\" MIN=\"0.2\" MAX=\"0.8\" CLAMP=\"1\"><PARAMETER VALUE=\"0.9\"/></PARAMETER>", 0.8f},
        {L"<PARAMETER TYPE=\"RANGE\" MIN=\"0.2\" MAX=\"0.8\" CLAMP=\"1\"><PARAMETER VALUE=\"0.1\"/></PARAMETER>", 0.2f},
        {L"<PARAMETER TYPE=\"RANGE\" MIN=\"0.2\" MAX=\"0.8\" CLAMP=\"1\"><PARAMETER VALUE=\"0.5\"/></PARAMETER>", 0.5f},
        {L"<PARAMETER TYPE=\"RANGE\" MIN=\"0.2\" MAX=\"0.8\"/>", 0.2f},
        {L"<PARAMETER TYPE=\"RANGE\" MIN=\"0.2\" MAX=\"0.8\" INVERT=\"1\"/>", 0.8f},
        {L"<PARAMETER TYPE=\"RANGE\"/>", 0.0f},
        // Only the first child counts.
        {L"<PARAMETER TYPE=\"RANGE\"><PARAMETER VALUE=\"0.3\"/><PARAMETER VALUE=\"0.9\"/></PARAMETER>", 0.3f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(at(*build(c.text), 0.5f, 0.5f), c.expected) << narrow(c.text);
}

TEST(ParameterTest, RangeListsFillTheRemainingComponents)
{
    // A list that is too short repeats its last number in the remaining components, so "0.1 0.2"
    // becomes 0.1 0.2 0.2 0.2. Numbers after the fourth are ignored.
    struct Case {
        const wchar_t* min;
        float expected[4];
    };
    const Case cases[] = {
        {L"0.5", {0.5f, 0.5f, 0.5f, 0.5f}},
        {L"0.1 0.2", {0.1f, 0.2f, 0.2f, 0.2f}},
        {L"0.1 0.2 0.3", {0.1f, 0.2f, 0.3f, 0.3f}},
        {L"0.1 0.2 0.3 0.4 0.5", {0.1f, 0.2f, 0.3f, 0.4f}},
    };
    for (const Case& c : cases) {
        const std::wstring min = c.min;
        // Without a child: the minimum, or the maximum when inverted.
        const std::unique_ptr<Parameter> lone = build(L"<PARAMETER TYPE=\"RANGE\" MIN=\"" + min + L"\" MAX=\"" + min + L"\"/>");
        // A missing child counts as 0, which maps to the minimum. The inverted node below turns
        // that 0 into 1 and so shows how the MAX list was filled.
        expectVector(vectorAt(*lone, 0, 0), c.expected[0], c.expected[1], c.expected[2], c.expected[3], narrow(min));
        const std::unique_ptr<Parameter> flipped =
            build(L"<PARAMETER TYPE=\"RANGE\" INVERT=\"1\" MAX=\"" + min + L"\"/>");
        expectVector(vectorAt(*flipped, 0, 0), c.expected[0], c.expected[1], c.expected[2], c.expected[3], narrow(min));
    }
    // With a child, per component: mapped, or clamped.
    const std::unique_ptr<Parameter> mapped = build(L"<PARAMETER TYPE=\"RANGE\" MIN=\"0 0.5\" MAX=\"1 1\">"
                                                    L"<PARAMETER VECTOR=\"0.5 0.5 0 1\"/></PARAMETER>");
    // The bounds are filled up to MIN 0 0.5 0.5 0.5 and MAX 1 1 1 1. So y is 0.5 + 0.5 * 0.5 =
    // 0.75, and z, whose input is 0, lands on its minimum 0.5.
    expectVector(vectorAt(*mapped, 0, 0), 0.5f, 0.75f, 0.5f, 1.0f, "mapped");
    const std::unique_ptr<Parameter> inverted = build(L"<PARAMETER TYPE=\"RANGE\" MIN=\"0 0.5\" MAX=\"1 1\" INVERT=\"1\">"
                                                      L"<PARAMETER VECTOR=\"0.5 0.5 0 1\"/></PARAMETER>");
    // The input becomes 0.5 0.5 1 0 before the mapping, which swaps the results of z and w
    // compared with the node above.
    expectVector(vectorAt(*inverted, 0, 0), 0.5f, 0.75f, 1.0f, 0.5f, "inverted, then mapped");
    const std::unique_ptr<Parameter> clamped = build(L"<PARAMETER TYPE=\"RANGE\" MIN=\"0.2 0.3\" MAX=\"0.8 0.4\" CLAMP=\"1\">"
                                                     L"<PARAMETER VECTOR=\"0.5 0.5 0 1\"/></PARAMETER>");
    // The second number of each bound also holds for z and w: 0 is raised to 0.3 and 1 is lowered
    // to 0.4, while x lies inside 0.2 .. 0.8 and is left alone.
    expectVector(vectorAt(*clamped, 0, 0), 0.5f, 0.4f, 0.3f, 0.4f, "clamped");
}

// [SECTION] Copies and depth

TEST(ParameterTest, ClonesAreDeepAndOutliveTheOriginal)
{
    // The tree nests a group in a group and a leaf in a range and sets INVERT, CLAMP, SEED and own
    // vectors. A copy that lost one of these settings or a child would be likely to show different
    // numbers at the sample points.
    std::unique_ptr<Parameter> original = build(
        L"<PARAMETER TYPE=\"MUL\" INVERT=\"1\">"
        L"<PARAMETER TYPE=\"RANGE\" MIN=\"0.2\" MAX=\"0.6\"><PARAMETER TYPE=\"DIST\" VALUE=\"1 0\"/></PARAMETER>"
        L"<PARAMETER TYPE=\"SUM\" CLAMP=\"1\"><PARAMETER TYPE=\"PERLIN\" SEED=\"5\" SCALE=\"6 6\"/>"
        L"<PARAMETER VALUE=\"0.5\" VECTOR=\"1 2 3 4\"/></PARAMETER></PARAMETER>");
    const float points[][2] = {{0.5f, 0.5f}, {0.1f, 0.9f}, {0.7f, 0.3f}};
    float scalars[3];
    D3DXVECTOR4 vectors[3];
    // The reference values must be taken now, because the original is destroyed before the copy is
    // evaluated.
    for (int i = 0; i < 3; ++i) {
        scalars[i] = at(*original, points[i][0], points[i][1]);
        vectors[i] = vectorAt(*original, points[i][0], points[i][1]);
    }
    std::unique_ptr<Parameter> copy(original->clone());
    const auto* mul = dynamic_cast<const ParameterMUL*>(copy.get());
    ASSERT_NE(mul, nullptr);
    EXPECT_TRUE(mul->isInverted());
    // Different child pointers show that the copy has its own children and does not merely refer
    // to the original's.
    EXPECT_NE(mul->getChild(0), dynamic_cast<const ParameterMUL&>(*original).getChild(0));
    // From here on, a copy that still pointed into the original would read freed memory.
    original.reset();
    for (int i = 0; i < 3; ++i) {
        // The copy does the same arithmetic on the same settings, so the scalars are compared
        // exactly.
        EXPECT_EQ(at(*copy, points[i][0], points[i][1]), scalars[i]);
        const D3DXVECTOR4 v = vectorAt(*copy, points[i][0], points[i][1]);
        expectVector(v, vectors[i].x, vectors[i].y, vectors[i].z, vectors[i].w, "copy");
    }
}

// The depth of the deepest path through MAX nodes' first children.
int chainDepth(const Parameter* node)
{
    // The node passed in counts as the first level and a null pointer gives 0. A node that is no
    // group is counted and ends the walk, and so does a group without children.
    int depth = 0;
    while (node) {
        ++depth;
        const auto* group = dynamic_cast<const ParameterGroup*>(node);
        node = group ? group->getChild(0) : nullptr;
    }
    return depth;
}

TEST(ParameterTest, DeepTreesAreCutAtTheLimit)
{
    // 1,000 nested levels, built in code as a loader's tree would hold them.
    XMLNode root(L"PARAMETER");
    root.addAttribute(new XMLAttribute(L"TYPE", L"MAX"));
    root.setLine(7);
    XMLNode* inner = &root;
    for (int level = 1; level < 1000; ++level) {
        XMLNode* child = new XMLNode(L"PARAMETER");
        // MAX and SUM alternate, and both are 0 when empty. The cut leaves the innermost group
        // without children, so the whole chain evaluates to 0 whichever kind ends it.
        child->addAttribute(new XMLAttribute(L"TYPE", level % 2 ? L"MAX" : L"SUM"));
        child->setLine(7 + level);
        // Each element is attached to its parent before the walk moves on to it, so the whole
        // chain hangs from the root and is built without recursion.
        inner->addChild(child);
        inner = child;
    }
    LogCapture log;
    ObjektReadScope scope(L"deep.wld");
    const std::unique_ptr<Parameter> tree(createParameter(root));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(chainDepth(tree.get()), MAX_PARAMETER_DEPTH);
    EXPECT_NE(log.text.find("deep.wld:" + std::to_string(7 + MAX_PARAMETER_DEPTH)), std::string::npos) << log.text;
    // One line for the one cut, nothing below it.
    EXPECT_EQ(log.text.find("deep.wld:" + std::to_string(8 + MAX_PARAMETER_DEPTH)), std::string::npos) << log.text;
    EXPECT_EQ(at(*tree, 0.5f, 0.5f), 0.0f);
    // The clone must neither lose levels nor add any compared with the tree that was cut.
    const std::unique_ptr<Parameter> copy(tree->clone());
    EXPECT_EQ(chainDepth(copy.get()), MAX_PARAMETER_DEPTH);

    // A range cut below keeps no child.
    XMLNode range(L"PARAMETER");
    range.addAttribute(new XMLAttribute(L"TYPE", L"RANGE"));
    range.addAttribute(new XMLAttribute(L"MIN", L"0.25"));
    XMLNode* tail = &range;
    // With the root this makes MAX_PARAMETER_DEPTH + 1 levels, one more than is kept. It is the
    // smallest chain that reaches the cut.
    for (int level = 1; level < MAX_PARAMETER_DEPTH + 1; ++level) {
        XMLNode* child = new XMLNode(L"PARAMETER");
        child->addAttribute(new XMLAttribute(L"TYPE", L"RANGE"));
        tail->addChild(child);
        tail = child;
    }
    const std::unique_ptr<Parameter> ranges(createParameter(range));
    const Parameter* last = ranges.get();
    // The count starts at 1 for the outermost range, and the loop ends at the range whose child
    // was cut off. The casts to a reference throw if a level turns out to be of another kind.
    int levels = 1;
    while (dynamic_cast<const ParameterRANGE&>(*last).getChild()) {
        last = dynamic_cast<const ParameterRANGE&>(*last).getChild();
        ++levels;
    }
    EXPECT_EQ(levels, MAX_PARAMETER_DEPTH);
}

TEST(ParameterTest, ChildrenOfLeavesAreIgnored)
{
    const std::unique_ptr<Parameter> leaf = build(L"<PARAMETER VALUE=\"0.5\"><PARAMETER VALUE=\"0\"/></PARAMETER>");
    // The same holds for children added in code: a leaf accepts the call, a null pointer included,
    // and its value stays the same.
    leaf->addChild(new ParameterSUM(false));
    leaf->addChild(nullptr);
    EXPECT_EQ(at(*leaf, 0, 0), 0.5f);
    // Other elements inside a combinator are no children.
    const std::unique_ptr<Parameter> sum = build(L"<PARAMETER TYPE=\"SUM\"><PARAM VALUE=\"1\"/><PARAMETER VALUE=\"0.25\"/></PARAMETER>");
    // If the PARAM element counted as a child, the sum would be 1.25.
    EXPECT_EQ(at(*sum, 0, 0), 0.25f);
}

// [SECTION] Height and slope

// A terrain whose height at (u, v) is 100 u and whose normal is set by the test.
class FakeTerrain : public WorldTest::TestObjekt, public HeightMap {
public:
    explicit FakeTerrain(const std::wstring& name) : TestObjekt(name) {}
    // The copy constructor carries the name and the normal over to the clone.
    BaseObjekt* clone() const override { return new FakeTerrain(*this); }

    // The editing calls do nothing, so the shape of this terrain stays a fixed function of u and
    // the tests can work out each height by hand.
    void setHeight(const D3DXVECTOR3&) override {}
    void setHeightAtUV(const D3DXVECTOR2&, double) override {}
    void levelAround(const D3DXVECTOR3&, double, float) override {}
    void addDistanceTerm(const D3DXVECTOR2&, const D3DXVECTOR2&, double) override {}
    void addHeightAtUV(const D3DXVECTOR2&, double) override {}
    // A test picks a height through u alone: u = 0.125 stands for a height of 12.5, and v does not
    // matter.
    float getHeightAtUV(const D3DXVECTOR2& uv) const override { return 100.0f * uv.x; }
    float getHeight(const D3DXVECTOR3&) const override { return 0.0f; }
    float getHeightAtXZ(const D3DXVECTOR2&) const override { return 0.0f; }
    D3DXVECTOR3& getPositionAtUV(D3DXVECTOR3& out, const D3DXVECTOR2&) const override { return out; }
    void getUV(D3DXVECTOR2&, const D3DXVECTOR3&) const override {}
    void getNormalAtUV(D3DXVECTOR3& normal, const D3DXVECTOR2&, bool smooth) const override
    {
        // One normal serves the whole terrain, so the position asked for has no influence. The
        // smooth flag is noted for a later check, and its member is mutable because this method is
        // const.
        normal = m_normal;
        m_askedSmooth = smooth;
    }
    void getNormal(D3DXVECTOR3&, const D3DXVECTOR3&, bool) const override {}
    void getNormalAtXZ(D3DXVECTOR3&, const D3DXVECTOR2&, bool) const override {}
    void beginEdit() override {}
    void endEdit() override {}

    D3DXVECTOR3 m_normal{0.0f, 1.0f, 0.0f};
    mutable bool m_askedSmooth = false;
};

class ParameterTerrainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The name is the link between terrain and parameter: the tests repeat it in HEIGHTMAP,
        // and the node finds the terrain through the manager.
        m_terrain = new FakeTerrain(L"ParameterTestTerrain");
        ASSERT_TRUE(manager()->add(m_terrain, true));
    }
    // The manager belongs to the engine instance and outlives the test, so the terrain has to be
    // taken out again before the next test adds one under the same name.
    void TearDown() override { manager()->remove(m_terrain); }

    static ObjektManager* manager() { return LanthornEngine::getInstance()->getObjektManager(); }

    FakeTerrain* m_terrain = nullptr;
};

TEST_F(ParameterTerrainTest, HeightIsABandWithSoftEdges)
{
    const std::unique_ptr<Parameter> band =
        build(L"<PARAMETER TYPE=\"HEIGHT\" HEIGHTMAP=\"ParameterTestTerrain\" MIN=\"10\" MAX=\"50\" TRANSITION=\"5\"/>");
    const std::unique_ptr<Parameter> hard = build(L"<PARAMETER TYPE=\"HEIGHT\" HEIGHTMAP=\"ParameterTestTerrain\" MIN=\"10\" MAX=\"50\"/>");
    const std::unique_ptr<Parameter> flipped =
        build(L"<PARAMETER TYPE=\"HEIGHT\" HEIGHTMAP=\"ParameterTestTerrain\" MIN=\"10\" MAX=\"50\" TRANSITION=\"5\" INVERT=\"1\"/>");
    // The ramps lie inside the band. With a transition of 5, height 11 gives (11 - 10) / 5 = 0.2
    // and height 47.5 gives (50 - 47.5) / 5 = 0.5. The bounds themselves count as outside, so 10
    // and 50 give 0 even with hard edges.
    struct Case {
        float height, soft, hard;
    };
    const Case cases[] = {{0, 0, 0},        {10, 0, 0},      {11, 0.2f, 1},  {12.5f, 0.5f, 1}, {30, 1, 1},
                          {47.5f, 0.5f, 1}, {49, 0.2f, 1},   {50, 0, 0},     {70, 0, 0}};
    for (const Case& c : cases) {
        // The terrain's height is 100 * u, so this puts the sample at the wanted height.
        const float u = c.height / 100.0f;
        EXPECT_NEAR(at(*band, u, 0.3f), c.soft, 1e-5f) << c.height;
        EXPECT_NEAR(at(*hard, u, 0.3f), c.hard, 1e-5f) << c.height;
        EXPECT_NEAR(at(*flipped, u, 0.3f), 1.0f - c.soft, 1e-5f) << c.height;
        const D3DXVECTOR4 vector = vectorAt(*band, u, 0.3f);
        // The components are copies of one scalar, so they must match exactly, unlike the values
        // that are checked with a tolerance.
        EXPECT_EQ(vector.x, vector.w);
        EXPECT_NEAR(vector.y, c.soft, 1e-5f) << c.height;
    }
}

TEST_F(ParameterTerrainTest, MissingTerrainsGiveZero)
{
    // The last name differs from the registered one in case alone, so names are compared with
    // case.
    const wchar_t* names[] = {L"", L"NoSuchTerrain", L"parametertestterrain"};
    for (const wchar_t* name : names) {
        for (const wchar_t* type : {L"HEIGHT", L"NORMAL"}) {
            // The low MIN makes sure that a 0 does not merely come from a height or an angle at or
            // below the lower bound.
            const std::wstring text = std::wstring(L"<PARAMETER TYPE=\"") + type + L"\" HEIGHTMAP=\"" + name + L"\" MIN=\"-100\"/>";
            EXPECT_EQ(at(*build(text), 0.3f, 0.3f), 0.0f) << narrow(text);
            // The last two characters are the closing "/>". They are cut off so that INVERT can be
            // added to the same element; the 0 of a missing terrain then becomes 1.
            EXPECT_EQ(at(*build(text.substr(0, text.size() - 2) + L" INVERT=\"1\"/>"), 0.3f, 0.3f), 1.0f) << narrow(text);
        }
    }
    // An object of that name that is no terrain counts as missing.
    ASSERT_TRUE(manager()->add(new WorldTest::TestObjekt(L"ParameterTestRock"), true));
    EXPECT_EQ(at(*build(L"<PARAMETER TYPE=\"HEIGHT\" HEIGHTMAP=\"ParameterTestRock\" MIN=\"-100\"/>"), 0.3f, 0.3f), 0.0f);
    // The fixture's TearDown removes just its own terrain, so this test has to take its extra
    // object out itself.
    manager()->removeByName(L"ParameterTestRock");
}

TEST_F(ParameterTerrainTest, NormalIsABandOfTheSlopeInDegrees)
{
    const std::unique_ptr<Parameter> defaults = build(L"<PARAMETER TYPE=\"NORMAL\" HEIGHTMAP=\"ParameterTestTerrain\"/>");
    const std::unique_ptr<Parameter> steep =
        build(L"<PARAMETER TYPE=\"NORMAL\" HEIGHTMAP=\"ParameterTestTerrain\" MIN=\"30\" MAX=\"90\" TRANSITION=\"10\"/>");
    const float radians = 3.14159265f / 180.0f;
    // The slope is the angle between the normal and the vertical, with the sign of y ignored, so a
    // surface facing down counts like one facing up. With MIN 30, MAX 90 and a transition of 10,
    // 35 degrees gives (35 - 30) / 10 = 0.5 and 85 degrees gives (90 - 85) / 10 = 0.5. The
    // defaults act as a hard band that leaves out 0 and 90 degrees. A y of 2 has no arc cosine,
    // hence it is held to 1.
    struct Case {
        D3DXVECTOR3 normal;
        float byDefault, steep;
    };
    const Case cases[] = {
        {D3DXVECTOR3(0, 1, 0), 0, 0},                                               // flat
        {D3DXVECTOR3(0, -1, 0), 0, 0},                                              // flat, facing down
        {D3DXVECTOR3(std::sin(1 * radians), std::cos(1 * radians), 0), 1, 0},       // 1 degree
        {D3DXVECTOR3(std::sin(35 * radians), std::cos(35 * radians), 0), 1, 0.5f}, // 35 degrees
        {D3DXVECTOR3(0, std::cos(60 * radians), -std::sin(60 * radians)), 1, 1},   // 60 degrees
        {D3DXVECTOR3(0, -std::cos(85 * radians), std::sin(85 * radians)), 1, 0.5f}, // 85 degrees, below
        {D3DXVECTOR3(1, 0, 0), 0, 0},                                               // vertical
        {D3DXVECTOR3(0, 2, 0), 0, 0},                                               // not unit: held to 1
    };
    for (const Case& c : cases) {
        // The parameters were built before this loop, so they have to ask the terrain for its
        // normal at each evaluation.
        m_terrain->m_normal = c.normal;
        EXPECT_NEAR(at(*defaults, 0.5f, 0.5f), c.byDefault, 1e-4f) << c.normal.x << " " << c.normal.y << " " << c.normal.z;
        EXPECT_NEAR(at(*steep, 0.5f, 0.5f), c.steep, 1e-3f) << c.normal.x << " " << c.normal.y << " " << c.normal.z;
    }
    EXPECT_TRUE(m_terrain->m_askedSmooth);
}

// [SECTION] Layer lists

TEST(LayerParameterTest, LayersAreFiledByTheirIds)
{
    XMLNode root;
    // An element without LAYER_ID is filed under 0. SCALE has an id but is no PARAMETER, so slot 1
    // stays empty.
    LayerParameter layers(element(root, L"<TEX_PARAMETER NAME=\"Valley\">"
                                                             L"<PARAMETER LAYER_ID=\"3\" VALUE=\"0.3\"/>"
                                                             L"<PARAMETER VALUE=\"0.1\"/>"
                                                             L"<SCALE LAYER_ID=\"1\"/>"
                                                             L"<PARAMETER LAYER_ID=\"3\" VALUE=\"0.35\"/>"
                                                             L"</TEX_PARAMETER>"));
    EXPECT_EQ(layers.getName(), L"Valley");
    // The count is the highest id plus one, gaps included, and not the number of parameters in the
    // list.
    ASSERT_EQ(layers.getCount(), 4u);
    ASSERT_NE(layers.getParameter(0), nullptr);
    EXPECT_FLOAT_EQ(at(*layers.getParameter(0), 0, 0), 0.1f);
    EXPECT_EQ(layers.getParameter(1), nullptr);
    EXPECT_EQ(layers.getParameter(2), nullptr);
    ASSERT_NE(layers.getParameter(3), nullptr);
    EXPECT_FLOAT_EQ(at(*layers.getParameter(3), 0, 0), 0.35f) << "the later of one id wins";
    EXPECT_EQ(layers.getParameter(4), nullptr);
    // This index does not fit a signed 32-bit integer. It has to be treated as past the end and
    // must not turn into a negative index.
    EXPECT_EQ(layers.getParameter(4000000000u), nullptr);

    LayerParameter empty;
    EXPECT_EQ(empty.getCount(), 0u);
    // Setting id 3 in an empty list grows it to four slots; the ones below it hold null, so a
    // caller has to check what getParameter returns.
    empty.setParameter(new ParameterSUM(false), 3);
    EXPECT_EQ(empty.getCount(), 4u);
    EXPECT_EQ(empty.getParameter(0), nullptr);
    EXPECT_EQ(empty.getParameter(2), nullptr);
    EXPECT_NE(empty.getParameter(3), nullptr);
    // Setting null empties the slot but does not shrink the list, so the count stays 4.
    empty.setParameter(nullptr, 3);
    EXPECT_EQ(empty.getParameter(3), nullptr);
    EXPECT_EQ(empty.getCount(), 4u);
}

TEST(LayerParameterTest, IdsOutsideTheLayersAreLeftOutWithALogLine)
{
    LogCapture log;
    ObjektReadScope scope(L"layers.wld");
    XMLNode root;
    LayerParameter layers(element(root, L"<TEX_PARAMETER>\n"
                                                             L"<PARAMETER LAYER_ID=\"-1\" VALUE=\"0.3\"/>\n"
                                                             L"<PARAMETER LAYER_ID=\"2147483647\" VALUE=\"0.3\"/>\n"
                                                             L"<PARAMETER LAYER_ID=\"1\" VALUE=\"0.5\"/>\n"
                                                             L"</TEX_PARAMETER>"));
    // Id 1 alone is accepted, which makes two slots. The largest int is refused before it can size
    // the list; adding one to it would also overflow.
    EXPECT_EQ(layers.getCount(), 2u);
    EXPECT_NE(log.text.find("layers.wld:2"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("layers.wld:3"), std::string::npos) << log.text;
    EXPECT_EQ(log.text.find("layers.wld:4"), std::string::npos) << log.text;
    layers.setParameter(new ParameterSUM(false), -4);
    // The limit itself is already outside: valid ids run from 0 to MAX_PARAMETER_LAYERS - 1, and
    // setParameter applies the same bounds as reading from XML.
    layers.setParameter(new ParameterSUM(false), MAX_PARAMETER_LAYERS);
    EXPECT_EQ(layers.getCount(), 2u);
}

} // namespace
