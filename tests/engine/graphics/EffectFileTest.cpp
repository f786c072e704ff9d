// Tests of the effect source reader: the documented example, error positions, limits.

#include "engine/graphics/EffectFile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Lanthorn;

namespace {

// The example of the format's documentation, with its include.
const char* const EXAMPLE = R"(// a tinted, textured quad
include "Common.fxh"
define TINTED 1
shared float4x4 g_View : VIEW
param float4 g_Tint : DIFFUSE = 1 0.5 0 1
  @string UIName = "Tint"
param float g_Weights[3] = 0.25 0.5 0.25
param int g_Mode = TINTED
param texture g_Textur0 : TEXTURE0
code VS
  layout(location = 0) in vec4 a_Position;
  void main() { gl_Position = a_Position * g_View; }
end
code PS
  out vec4 o_Colour; // a comment inside code stays
  void main() { o_Colour = g_Tint; lan_alphaTest(o_Colour.a); }
end
technique Render2D
  @int TEX_COUNT = 8
  pass P0
    @float fScaleX = 1.5
    vertex VS Common
    fragment PS
    state ALPHABLENDENABLE = TRUE
    state SRCBLEND = SRCALPHA
    sampler g_Textur0 MINFILTER = POINT
  end
end
sampler g_Textur0 MAGFILTER = LINEAR
)";

// Stands in for the folder that includes are read from: the map goes from the name in the include
// line to the text of that file.
struct Files {
    std::map<std::string, std::string> files;
    EffectIncludeLoader loader()
    {
        // The lambda keeps a pointer to this object and looks names up at call time. The object
        // must therefore outlive the loader, and files added to the map later are still found.
        return [this](const std::string& name, std::string& out) {
            auto found = files.find(name);
            // A name that is not in the map returns false and leaves the output alone. The parser
            // turns that into its "cannot open include file" error.
            if (found == files.end())
                return false;
            out = found->second;
            return true;
        };
    }
};

// Every source is parsed under the name T.fx, which is why the expected errors for the main source
// begin with "T.fx(". Without a Files argument no include can be opened.
bool parse(const std::string& text, EffectFileData& data, std::string& error, Files* files = nullptr,
           const std::vector<EffectDefine>& defines = {})
{
    // Declared outside the call expression because the loader points into it. It has to live until
    // parseEffectFile returns.
    Files none;
    return parseEffectFile(text, "T.fx", defines, (files ? files : &none)->loader(), data, error);
}

} // namespace

TEST(EffectFileTest, ReadsTheDocumentedExample)
{
    Files files;
    // The pass of the example lists Common as a vertex block, so the parse succeeds only if this
    // include is found and its block is known by then.
    files.files["Common.fxh"] = "code Common\nfloat common() { return 1.0; }\nend\n";
    EffectFileData data;
    std::string error;
    ASSERT_TRUE(parse(EXAMPLE, data, error, &files)) << error;

    ASSERT_EQ(data.params.size(), 5u);
    const EffectParamDecl* view = data.findParam("g_View");
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->shared);
    EXPECT_EQ(view->type, EffectParamType::Float4x4);
    EXPECT_EQ(view->semantic, "VIEW");
    // The source gives g_View no default, yet the reader fills in one value for each of the 16
    // matrix elements.
    EXPECT_EQ(view->defaults.size(), 16u);

    const EffectParamDecl* tint = data.findParam("g_Tint");
    ASSERT_TRUE(tint);
    EXPECT_EQ(tint->defaults, (std::vector<float>{1.f, 0.5f, 0.f, 1.f}));
    ASSERT_EQ(tint->annotations.size(), 1u);
    EXPECT_EQ(tint->annotations[0].type, EffectAnnotation::Type::String);
    // The text is stored without the quotes that surround it in the source.
    EXPECT_EQ(tint->annotations[0].text, "Tint");

    EXPECT_EQ(data.findParam("g_Weights")->arraySize, 3u);
    EXPECT_EQ(data.findParam("g_Mode")->defaults, std::vector<float>{1.f}); // the define's value
    EXPECT_EQ(data.findParam("g_Textur0")->type, EffectParamType::Texture);

    // Blocks are kept in reading order. The include line stands above VS and PS, so the included
    // block is number 0, and it remembers the file it came from.
    ASSERT_EQ(data.codeBlocks.size(), 3u);
    EXPECT_EQ(data.codeBlocks[0].name, "Common");
    EXPECT_EQ(data.codeBlocks[0].file, "Common.fxh");
    EXPECT_NE(data.findCode("PS")->text.find("// a comment inside code stays"), std::string::npos);
    EXPECT_EQ(data.includedFiles, std::vector<std::string>{"Common.fxh"});

    ASSERT_EQ(data.techniques.size(), 1u);
    const EffectTechniqueDecl& technique = data.techniques[0];
    EXPECT_EQ(technique.name, "Render2D");
    ASSERT_EQ(technique.annotations.size(), 1u);
    EXPECT_EQ(technique.annotations[0].intValue, 8);
    ASSERT_EQ(technique.passes.size(), 1u);
    const EffectPassDecl& pass = technique.passes[0];
    // The order is the one written in the pass line, not the order of declaration: Common was read
    // before VS but comes second here.
    EXPECT_EQ(pass.vertexBlocks, (std::vector<std::string>{"VS", "Common"}));
    EXPECT_EQ(pass.fragmentBlocks, std::vector<std::string>{"PS"});
    ASSERT_EQ(pass.annotations.size(), 1u);
    EXPECT_FLOAT_EQ(pass.annotations[0].floatValue, 1.5f);
    // Two state lines and one sampler line share this list. A sampler line differs by having its
    // sampler field filled with the texture's name.
    ASSERT_EQ(pass.states.size(), 3u);
    EXPECT_EQ(pass.states[1].name, "SRCBLEND");
    EXPECT_EQ(pass.states[1].value, "SRCALPHA");
    EXPECT_EQ(pass.states[2].sampler, "g_Textur0");
    // Outside a pass the sampler state belongs to the texture.
    const std::vector<EffectStateDecl>& own = data.findParam("g_Textur0")->samplerStates;
    // The example sets MINFILTER for the same texture inside the pass. A size of 1 shows that the
    // pass's setting did not also land in the texture's own list.
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].name, "MAGFILTER");
    EXPECT_EQ(own[0].value, "LINEAR");
    EXPECT_TRUE(data.findParam("g_Tint")->samplerStates.empty());
}

// Volume and cube textures are texture parameters like "texture": they take semantics and
// sampler states, and each becomes the GLSL sampler of its kind.
TEST(EffectFileTest, ReadsVolumeAndCubeTextureParameters)
{
    const char* text = R"(param texture3D g_Volumen : VOLUME
param textureCUBE g_Umgebung : ENVIRONMENT
param texture g_Flach
code A
end
technique T
  pass
    vertex A
    fragment A
    sampler g_Volumen ADDRESSW = CLAMP
    sampler g_Umgebung MAGFILTER = LINEAR
  end
end
)";
    EffectFileData data;
    std::string error;
    ASSERT_TRUE(parse(text, data, error)) << error;

    // One row for each texture kind: the type read, its spelling in the effect source, the GLSL
    // sampler it becomes and its semantic. g_Flach has no semantic in the source and must report
    // an empty one.
    struct Expected {
        const char* name;
        EffectParamType type;
        const char* typeName;
        const char* glsl;
        const char* semantic;
    } expected[] = {
        {"g_Volumen", EffectParamType::Texture3D, "texture3D", "sampler3D", "VOLUME"},
        {"g_Umgebung", EffectParamType::TextureCube, "textureCUBE", "samplerCube", "ENVIRONMENT"},
        {"g_Flach", EffectParamType::Texture, "texture", "sampler2D", ""},
    };
    // The ASSERT on the pointer ends the test before a missing parameter could be dereferenced in
    // the checks after it.
    for (const Expected& e : expected) {
        const EffectParamDecl* param = data.findParam(e.name);
        ASSERT_TRUE(param) << e.name;
        EXPECT_EQ(param->type, e.type) << e.name;
        EXPECT_TRUE(isTextureType(param->type)) << e.name;
        EXPECT_STREQ(effectTypeName(param->type), e.typeName);
        EXPECT_STREQ(effectGlslType(param->type), e.glsl);
        EXPECT_EQ(param->semantic, e.semantic);
        EXPECT_TRUE(param->defaults.empty()) << e.name;
    }
    // The counter-check: without it, an isTextureType that answers true for everything would pass
    // the loop above.
    EXPECT_FALSE(isTextureType(EffectParamType::Float4x4));

    const std::vector<EffectStateDecl>& states = data.techniques[0].passes[0].states;
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].sampler, "g_Volumen");
    EXPECT_EQ(states[0].name, "ADDRESSW");
    EXPECT_EQ(states[1].sampler, "g_Umgebung");
    EXPECT_EQ(states[1].value, "LINEAR");
}

TEST(EffectFileTest, CallerMacrosWinOverTheFilesDefines)
{
    EffectFileData data;
    std::string error;
    // The file defines TEX_COUNT as 8 while the caller passes 1. The annotation takes its value
    // from the macro, so reading 1 shows that the file's define did not replace the caller's.
    const char* text = "define TEX_COUNT 8\ncode A\nend\ntechnique T\n@int TEX_COUNT = TEX_COUNT\npass\nvertex A\n"
                       "fragment A\nend\nend\n";
    ASSERT_TRUE(parse(text, data, error, nullptr, {{"TEX_COUNT", "1"}})) << error;
    EXPECT_EQ(data.techniques[0].annotations[0].intValue, 1);
    EXPECT_EQ(data.techniques[0].passes[0].name, "P0"); // unnamed passes are numbered
}

// Each broken source fails with the file and line of the fault.
TEST(EffectFileTest, ErrorsNameFileAndLine)
{
    // A complete, valid remainder of a file. Put behind a broken line, it leaves that line as the
    // only fault, so the error cannot come from a missing technique.
    const std::string pass = "code A\nend\ntechnique T\npass\nvertex A\nfragment A\nend\nend\n";
    struct Case {
        std::string text;
        std::string expected; // the start of the message
    } cases[] = {
        {"param float3 x = 1 2 3 4\n" + pass, "T.fx(1): more values"},
        {"\nparam float4x4 m[0]\n" + pass, "T.fx(2): array size"},
        {"param float4x4 m[5000]\n" + pass, "T.fx(1): array size"},
        {"param half x\n" + pass, "T.fx(1): unknown type"},
        {"param float x\nparam float x\n" + pass, "T.fx(2): parameter \"x\" declared twice"},
        {"param float lan_x\n" + pass, "T.fx(1): parameter names must not"},
        {"param float x = abc\n" + pass, "T.fx(1): bad number"},
        {"param texture3D v[2]\n" + pass, "T.fx(1): texture arrays are not supported"},
        {"param textureCUBE c = 1\n" + pass, "T.fx(1): a texture has no default"},
        {"param float x\ncode A\nend\ntechnique T\npass\nvertex A\nfragment A\nsampler x ADDRESSW = CLAMP\n",
         "T.fx(8): \"x\" is no texture"},
        {"code A\nvoid main() {}\n", "T.fx(1): code block not closed"},
        {"code A\nend\ntechnique T\npass\nvertex A\nend\nend\n", "T.fx(6): pass \"P0\" needs a vertex and a fragment"},
        {"code A\nend\ntechnique T\npass\nvertex B\n", "T.fx(5): unknown code block \"B\""},
        {"code A\nend\ntechnique T\nend\n", "T.fx(4): technique \"T\" has no pass"},
        {"code A\nend\ntechnique T\npass\nvertex A\nfragment A\nsampler g STATE = 1\n", "T.fx(7): \"g\" is no texture"},
        {"param float x\nsampler x MINFILTER = LINEAR\n" + pass, "T.fx(2): \"x\" is no texture"},
        {"sampler g MINFILTER = LINEAR\n" + pass, "T.fx(1): \"g\" is no texture"},
        {"param texture t\nstate ZENABLE = TRUE\n" + pass, "T.fx(2): state outside a pass"},
        {"code A\nend\ntechnique T\npass\nvertex A\nfragment A\nend\n", "T.fx(3): technique not closed"},
        {"@int X = 1\n" + pass, "T.fx(1): annotation without"},
        {"@int X = 99999999999\n", "T.fx(1): annotation value out of range"},
        {"bogus\n", "T.fx(1): unknown word \"bogus\""},
        {"include \"missing.fxh\"\n", "T.fx(1): cannot open include file \"missing.fxh\""},
        {"param string s = \"open\n", "T.fx(1): unclosed quote"},
        {"", "T.fx(1): no technique"},
        {"end\n", "T.fx(1): \"end\" without a block"},
        {std::string("param float x\0", 14) + "\n" + pass, "T.fx(1): source holds a zero byte"},
    };
    // Each case gets fresh data and a fresh error, so nothing from an earlier source can satisfy
    // or disturb a later one.
    for (const Case& c : cases) {
        EffectFileData data;
        std::string error;
        EXPECT_FALSE(parse(c.text, data, error)) << c.text;
        // Only the start is compared, so the rest of a message may be reworded freely. A message
        // shorter than expected still fails, because the shortened text then differs.
        EXPECT_EQ(error.substr(0, c.expected.size()), c.expected) << "source:\n" << c.text << "\nerror: " << error;
    }
}

TEST(EffectFileTest, ErrorsInsideAnIncludeNameTheIncludedFile)
{
    Files files;
    files.files["Inner.fxh"] = "param float ok\nparam nonsense y\n";
    EffectFileData data;
    std::string error;
    EXPECT_FALSE(parse("\ninclude \"Inner.fxh\"\n", data, error, &files));
    EXPECT_EQ(error.substr(0, 14), "Inner.fxh(2): ") << error;
}

// A file that includes itself stops at the depth limit; a huge one at the size limit.
TEST(EffectFileTest, HostileInputIsRefusedWithinLimits)
{
    Files files;
    files.files["Self.fxh"] = "include \"Self.fxh\"\n";
    EffectFileData data;
    std::string error;
    EXPECT_FALSE(parse("include \"Self.fxh\"\n", data, error, &files));
    EXPECT_NE(error.find("includes nested too deeply"), std::string::npos) << error;
    // The list of included files must stay bounded by the depth limit even though the file asks
    // for itself without end.
    EXPECT_LE(data.includedFiles.size(), std::size_t(MAX_INCLUDE_DEPTH));

    // Blanks one byte over the limit: the content has no fault of its own, so only the size can
    // cause the refusal.
    std::string huge(MAX_SOURCE_BYTES + 1, ' ');
    EXPECT_FALSE(parse(huge, data, error));
    EXPECT_NE(error.find("source too large"), std::string::npos) << error;

    // Many small includes of a big file add up to the same limit.
    files.files["Big.fxh"] = std::string(MAX_SOURCE_BYTES / 3, '\n');
    std::string many;
    // One copy is a third of the limit and passes alone. Five copies come to about five thirds of
    // it, so the parse fails only if the sizes are added up over all includes.
    for (int i = 0; i < 5; ++i)
        many += "include \"Big.fxh\"\n";
    EXPECT_FALSE(parse(many, data, error, &files));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;

    // Too many parameters.
    std::string params;
    // The loop runs to MAX_ITEMS inclusive and so makes one parameter too many. The names differ,
    // because a repeated one would fail earlier as declared twice.
    for (std::size_t i = 0; i <= MAX_ITEMS; ++i)
        params += "param float p" + std::to_string(i) + "\n";
    EXPECT_FALSE(parse(params, data, error));
    EXPECT_NE(error.find("too many parameters"), std::string::npos) << error;
}
