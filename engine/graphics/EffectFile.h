#pragma once
// The reader of our effect source files (".fx"): typed parameters, named GLSL code blocks,
// techniques and passes with their render and sampler states.
//
// `Lanthorn::Effect` (engine/graphics/Effect.h) hands the source text, its macros and an
// include loader to `parseEffectFile` and builds GL programs from the result; the parser
// itself needs no GL, so tests and the fuzz target run it alone.
//
// The format is line based. A line's first word says what it is; "//" starts a comment
// anywhere outside code blocks; blank lines are ignored. A complete small example:
//
//     // a tinted, textured quad
//     include "Common.fxh"              // read in place, resolved by the caller's loader
//     define TINTED 1                   // a macro: a #define in every stage, and usable as
//                                       // a whole value below (defaults, annotations)
//     shared float4x4 g_View : VIEW     // "shared": one value for all effects of a pool
//     param float4 g_Tint : DIFFUSE = 1 0.5 0 1
//       @string UIName = "Tint"        // annotations follow the thing they belong to
//     param float g_Weights[3] = 0.25 0.5 0.25
//     param int g_Mode = 2
//     param texture g_Textur0 : TEXTURE0
//     param textureCUBE g_Umgebung      // a cube texture; "texture3D" declares a volume
//     code VS                           // a named GLSL block, up to "end" alone on a line
//       layout(location = 0) in vec4 a_Position;
//       void main() { gl_Position = a_Position * g_View; }
//     end
//     code PS
//       out vec4 o_Colour;
//       void main() { o_Colour = g_Tint; lan_alphaTest(o_Colour.a); }
//     end
//     technique Render2D
//       @int TEX_COUNT = 8
//       pass P0
//         @float fScaleX = 1.5
//         vertex VS                     // one or more code blocks, joined in order
//         fragment PS
//         state ALPHABLENDENABLE = TRUE // render states by their Direct3D names and values
//         state SRCBLEND = SRCALPHA
//         sampler g_Textur0 MINFILTER = POINT
//       end
//     end
//     sampler g_Textur0 MAGFILTER = LINEAR // outside a pass: where every pass that reads the
//                                       // texture starts; a pass's own "sampler" lines win
//
// Types: int, bool, float, float2, float3, float4, float4x4 (row-major, 16 values), texture,
// texture3D (a volume), textureCUBE; "name[N]" makes an array of N (not of textures). Defaults
// are blank-separated numbers (TRUE/FALSE allowed); fewer than needed are padded with zeros.
// Annotation types: int, bool, float, string. Every parameter becomes a GLSL uniform of the
// same name in every stage (texture: sampler2D, texture3D: sampler3D, textureCUBE:
// samplerCube, float4x4: mat4 uploaded in Direct3D's row-major layout, so GLSL writes `v * M`
// as HLSL's mul(v, M); arrays as GLSL arrays). The stages also get "#version 330 core", the macros as
// #defines, LAN_VERTEX_STAGE or LAN_FRAGMENT_STAGE (defined as 1 in that stage), the clip-space
// helper `lan_d3dClip` (in vertex stages of a file with "define LAN_CLIP_PLANES 1" it also
// writes gl_ClipDistance from the device's user clip planes, so every vertex shader that ends
// with it is clipped; the world's effects say so, 2D effects do not and cost nothing for the
// planes), the viewport size
// `lan_ViewportSize`, in vertex stages the screen-space helper `lan_d3dScreen(position)` for
// pre-transformed vertices (D3DFVF_XYZRHW: pixels with Direct3D 9's -0.5 shift, z, rhw; it
// undoes that shift, so full-target quads at -0.5 cover each pixel once and sample each texel at
// its centre) and, in fragment stages, the alpha-test helper `lan_alphaTest(alpha)` (discards
// what the device's alpha test refuses).
//
// Hostile input is bounded: a source of at most MAX_SOURCE_BYTES (includes counted), include
// depth MAX_INCLUDE_DEPTH, at most MAX_ITEMS parameters, techniques, passes and annotations,
// arrays of at most MAX_ARRAY_SIZE. Errors name the file and line: "Sprite.fx(12): ...".
//
// [SECTION] Parsed data
// [SECTION] Parsing

#include <functional>
#include <string>
#include <vector>

namespace Lanthorn {

// [SECTION] Parsed data

// The value types of parameters.
enum class EffectParamType { Int, Bool, Float, Float2, Float3, Float4, Float4x4, Texture, Texture3D, TextureCube };

// Whether parameters of the type hold a texture (2D, volume or cube) rather than numbers: they
// take sampler states and `Effect::setTexture`, and have no defaults.
bool isTextureType(EffectParamType type);

// Number of floats (or ints) one element of the type holds; 0 for texture types.
unsigned effectParamComponents(EffectParamType type);

// One annotation: a typed, named value on a parameter, technique or pass.
struct EffectAnnotation {
    enum class Type { Int, Bool, Float, String };
    std::string name;
    Type type = Type::Int;
    int intValue = 0;       // Int and Bool; Float as truncated
    float floatValue = 0.f; // Float; Int and Bool as converted
    std::string text;       // String; the value as written for the others
};

// One render state ("state NAME = VALUE") or sampler state ("sampler PARAM NAME = VALUE"),
// kept as written; the effect resolves the Direct3D names and values.
struct EffectStateDecl {
    std::string sampler; // the texture parameter, empty for a render state
    std::string name;
    std::string value;
    int line = 0;
};

// One declared parameter.
struct EffectParamDecl {
    std::string name;
    EffectParamType type = EffectParamType::Float;
    unsigned arraySize = 0; // 0: no array
    std::string semantic;   // empty when none
    bool shared = false;    // one value per pool
    std::vector<float> defaults; // element count x components, zero padded
    std::vector<EffectAnnotation> annotations;
    std::vector<EffectStateDecl> samplerStates; // textures: what every pass reading it sets first
    int line = 0;
};

// One pass: the code blocks of its two stages, states and annotations.
struct EffectPassDecl {
    std::string name;
    std::vector<std::string> vertexBlocks;
    std::vector<std::string> fragmentBlocks;
    std::vector<EffectStateDecl> states;
    std::vector<EffectAnnotation> annotations;
    int line = 0;
};

// One technique and its passes.
struct EffectTechniqueDecl {
    std::string name;
    std::vector<EffectPassDecl> passes;
    std::vector<EffectAnnotation> annotations;
    int line = 0;
};

// A named GLSL code block with where it started (for error messages).
struct EffectCodeBlock {
    std::string name;
    std::string text;
    std::string file;
    int line = 0;
};

// A macro: name and definition.
struct EffectDefine {
    std::string name;
    std::string value;
};

// Everything one effect source declares.
struct EffectFileData {
    std::vector<EffectDefine> defines;     // the caller's macros, then the file's "define"s
    std::vector<EffectParamDecl> params;
    std::vector<EffectCodeBlock> codeBlocks;
    std::vector<EffectTechniqueDecl> techniques;
    std::vector<std::string> includedFiles; // names as requested, in reading order
    std::string includedText;               // every included file's text, joined (cache key)

    // Lookups by exact name; null when none.
    const EffectParamDecl* findParam(const std::string& name) const;
    const EffectCodeBlock* findCode(const std::string& name) const;
};

// [SECTION] Parsing

// Limits against hostile input.
constexpr std::size_t MAX_SOURCE_BYTES = 4u << 20;
constexpr int MAX_INCLUDE_DEPTH = 8;
constexpr std::size_t MAX_ITEMS = 1024;
constexpr unsigned MAX_ARRAY_SIZE = 4096;

// Loads an included file by the name written in the source; false when it cannot be read.
using EffectIncludeLoader = std::function<bool(const std::string& name, std::string& text)>;

// Parses an effect source. `defines` are the caller's macros (they win over the file's own
// "define"s of the same name). `loader` may be empty (then any include fails). On failure
// returns false with `error` as "<file>(<line>): <message>"; `out` is then unspecified.
bool parseEffectFile(const std::string& text, const std::string& fileName, const std::vector<EffectDefine>& defines,
                     const EffectIncludeLoader& loader, EffectFileData& out, std::string& error);

// The name of a type as written in sources ("float4x4"); the GLSL type ("mat4").
const char* effectTypeName(EffectParamType type);
const char* effectGlslType(EffectParamType type);

} // namespace Lanthorn
