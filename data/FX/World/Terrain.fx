// The world's terrain effect: a height-map terrain painted with four texture layers, each
// weighted by a channel of the blend texture, tinted by the colour map and lit by the sun.
// The height map draws with it (bundle "TerrainFX", pool "World").
//
// Vertex layout (the terrain's FVF XYZ NORMAL DIFFUSE TEX1; locations from the device's
// semantic table):
//   location 0   a_Position  POSITION   float3  world space (the terrain's world matrix is identity)
//   location 10  a_Normal    NORMAL     float3
//   location 2   a_TexCoord  TEXCOORD0  float2  terrain coordinates: u along x, v along z, 0..1
// The vertex colour (opaque white) is not read.
//
// Conventions:
// - Matrices in Direct3D's layout, applied as `v * M`. The eye is the translation of
//   g_WorldViewInv; g_WorldTransposeInv is set transposed, so normals go through it like
//   positions through g_World.
// - g_TexturBlend03 holds the weights of layers 0 to 3 in red, green, blue and alpha over the
//   whole terrain. Layer i is sampled at the terrain coordinate times g_texscale03[i] near the
//   eye and times g_texscale03_far[i] far away; between the distances g_nearfarblend.x and
//   .y the far look takes over linearly (at once at .x when .y is not beyond it). The colour
//   map g_TexturLM (white when the terrain has none) multiplies the blend. The layers are read
//   half a mip level sharper than the slope alone would pick: the ground is mostly seen at a
//   slant, where the one level of plain (not anisotropic) filtering blurs it across the screen
//   by the steep direction's footprint.
// - Bump (g_Bump not 0): the bump textures hold the normal in red (along u), green (along v)
//   and blue (out of the surface), 128 for 0; they are blended like the layers, the slope is
//   scaled by g_Bump and turned into the surface by a tangent frame from the screen-space
//   derivatives of position and terrain coordinate. A layer without a bump texture is flat.
// - The sun: g_LightDir points from the surface towards the sun, shared through the pool
//   "World" with g_LightDiffuse and g_LightAmbient; the surface takes ambient and diffuse light.
// - g_fardist: the third and fourth distance from the eye; alpha falls from 1 at the third to
//   0 at the fourth, and nothing is drawn from the fourth on (no fade while the fourth is not
//   beyond the third). g_MaskColor multiplies the result, alpha included.
// - Clip planes: the vertex stage ends with lan_d3dClip, which also clips by the device's user
//   clip planes.
// - Permutations besides the plain one, each chosen by a macro:
//   DEPTH ("RenderDepth", shadow casters): red = the light's depth z / w of the Direct3D clip
//   position (0 near .. 1 far), the other channels 1, into the R32F shadow map.
//   SHADOW_SAMPLES 1, 4 or 9 ("RenderShadowLOW", "MED", "HIGH", shadow receivers): the
//   view-space position times g_ViewToLightProj gives p; the map is read at u = p.x / p.w *
//   0.5 + 0.5, v = 0.5 - p.y / p.w * 0.5 (one texel, the 2 x 2 or the 3 x 3 texels around it,
//   averaged), and a texel lights the surface when p.z / p.w minus the bias is at most its red.
//   The bias is the depth the surface would lose moving towards the sun by g_ShadowBias map
//   texels plus 1.5 texels for every unit of the slope towards the sun (up to 8), measured
//   where the surface lies. Outside the map and beyond its far plane the surface is lit.
//   Shadow takes the sun's diffuse light away and keeps the ambient; g_Shadow gives that share
//   back (0 full shadow, 1 none).
//   DEPTH_LINEAR ("RenderDepthLinear", linear-depth and depth-buffer passes): red = the
//   distance from the eye as (d - g_depth.x) / (g_depth.y - g_depth.x), clamped into 0..1, the
//   other channels 1.
//   WATER_DEPTH ("RenderWaterDepth"): red = how far the surface lies below g_fWaterHeight, as
//   a share of g_MaxWaterRefracDepth (clamped into 0..1), alpha 1.
//   All of them keep the far cut-off and the clip planes.

// Drawn into water and mirror images, so the device's user clip planes cut its vertex stages.
define LAN_CLIP_PLANES 1

param float4x4 g_World = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param float4x4 g_WorldView = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param float4x4 g_WorldViewInv = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param float4x4 g_WorldViewProjection = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param float4x4 g_WorldTransposeInv = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param float4x4 g_ViewToLightProj = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param texture g_ShadowTexture
param float g_ShadowBias = 0.5
param float g_fWaterHeight = 0
param float g_MaxWaterRefracDepth = 1
param float2 g_depth = 0 1

// The sun's light is shared through the world's effect pool.
shared float3 g_LightDir = 0 1 0
shared float4 g_LightDiffuse = 1 1 1 1
shared float4 g_LightAmbient = 0.4 0.4 0.4 1

param float g_Shadow = 0
param float g_Bump = 0
param float4 g_texscale03 = 1 1 1 1
param float4 g_texscale03_far = 0.1 0.1 0.1 0.1
param float4 g_MaskColor = 1 1 1 1
param float4 g_fardist = 0 0 1e30 1e30
param float2 g_nearfarblend = 5 20

param texture g_Textur0
param texture g_Textur1
param texture g_Textur2
param texture g_Textur3
param texture g_TexturLM
param texture g_TexturBlend03
param texture g_BumpTextur0
param texture g_BumpTextur1
param texture g_BumpTextur2
param texture g_BumpTextur3

sampler g_Textur0 MINFILTER = LINEAR
sampler g_Textur0 MAGFILTER = LINEAR
sampler g_Textur0 MIPFILTER = LINEAR
sampler g_Textur0 ADDRESSU = WRAP
sampler g_Textur0 ADDRESSV = WRAP
sampler g_Textur1 MINFILTER = LINEAR
sampler g_Textur1 MAGFILTER = LINEAR
sampler g_Textur1 MIPFILTER = LINEAR
sampler g_Textur1 ADDRESSU = WRAP
sampler g_Textur1 ADDRESSV = WRAP
sampler g_Textur2 MINFILTER = LINEAR
sampler g_Textur2 MAGFILTER = LINEAR
sampler g_Textur2 MIPFILTER = LINEAR
sampler g_Textur2 ADDRESSU = WRAP
sampler g_Textur2 ADDRESSV = WRAP
sampler g_Textur3 MINFILTER = LINEAR
sampler g_Textur3 MAGFILTER = LINEAR
sampler g_Textur3 MIPFILTER = LINEAR
sampler g_Textur3 ADDRESSU = WRAP
sampler g_Textur3 ADDRESSV = WRAP
sampler g_BumpTextur0 MINFILTER = LINEAR
sampler g_BumpTextur0 MAGFILTER = LINEAR
sampler g_BumpTextur0 MIPFILTER = LINEAR
sampler g_BumpTextur0 ADDRESSU = WRAP
sampler g_BumpTextur0 ADDRESSV = WRAP
sampler g_BumpTextur1 MINFILTER = LINEAR
sampler g_BumpTextur1 MAGFILTER = LINEAR
sampler g_BumpTextur1 MIPFILTER = LINEAR
sampler g_BumpTextur1 ADDRESSU = WRAP
sampler g_BumpTextur1 ADDRESSV = WRAP
sampler g_BumpTextur2 MINFILTER = LINEAR
sampler g_BumpTextur2 MAGFILTER = LINEAR
sampler g_BumpTextur2 MIPFILTER = LINEAR
sampler g_BumpTextur2 ADDRESSU = WRAP
sampler g_BumpTextur2 ADDRESSV = WRAP
sampler g_BumpTextur3 MINFILTER = LINEAR
sampler g_BumpTextur3 MAGFILTER = LINEAR
sampler g_BumpTextur3 MIPFILTER = LINEAR
sampler g_BumpTextur3 ADDRESSU = WRAP
sampler g_BumpTextur3 ADDRESSV = WRAP
sampler g_TexturLM MINFILTER = LINEAR
sampler g_TexturLM MAGFILTER = LINEAR
sampler g_TexturLM MIPFILTER = LINEAR
sampler g_TexturLM ADDRESSU = CLAMP
sampler g_TexturLM ADDRESSV = CLAMP
sampler g_TexturBlend03 MINFILTER = LINEAR
sampler g_TexturBlend03 MAGFILTER = LINEAR
sampler g_TexturBlend03 MIPFILTER = NONE
sampler g_TexturBlend03 ADDRESSU = CLAMP
sampler g_TexturBlend03 ADDRESSV = CLAMP
sampler g_ShadowTexture MINFILTER = POINT
sampler g_ShadowTexture MAGFILTER = POINT
sampler g_ShadowTexture MIPFILTER = NONE
sampler g_ShadowTexture ADDRESSU = CLAMP
sampler g_ShadowTexture ADDRESSV = CLAMP

code VS
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_TexCoord;
layout(location = 10) in vec3 a_Normal;
out vec3 v_WorldPos;
out vec2 v_TexCoord;
out vec3 v_Normal;
#ifdef SHADOW_SAMPLES
out vec4 v_ViewPos;
#endif
#ifdef DEPTH
out vec4 v_ClipPos;
#endif

void main()
{
    vec4 position = vec4(a_Position, 1.0);
    v_WorldPos = (position * g_World).xyz;
    v_TexCoord = a_TexCoord;
    v_Normal = (vec4(a_Normal, 0.0) * g_WorldTransposeInv).xyz;
    vec4 clip = position * g_WorldViewProjection;
#ifdef SHADOW_SAMPLES
    v_ViewPos = position * g_WorldView;
#endif
#ifdef DEPTH
    v_ClipPos = clip;
#endif
    gl_Position = lan_d3dClip(clip);
}
end

code PS
in vec3 v_WorldPos;
in vec2 v_TexCoord;
in vec3 v_Normal;
#ifdef SHADOW_SAMPLES
in vec4 v_ViewPos;
#endif
#ifdef DEPTH
in vec4 v_ClipPos;
#endif
out vec4 o_Colour;

// A layer's colour: the near and the far sampling (half a mip level sharp), mixed by `farShare`.
vec3 layerColour(sampler2D layer, float nearScale, float farScale, float farShare)
{
    vec3 nearColour = texture(layer, v_TexCoord * nearScale, -0.5).rgb;
    vec3 farColour = texture(layer, v_TexCoord * farScale, -0.5).rgb;
    return mix(nearColour, farColour, farShare);
}

// A layer's slope from its bump texture (x along u, y along v, z out of the surface), near
// and far mixed like the colour; flat where the layer has no bump texture.
vec3 layerSlope(sampler2D bump, float nearScale, float farScale, float farShare)
{
    if (textureSize(bump, 0).x <= 0)
        return vec3(0.0, 0.0, 1.0);
    vec3 nearTexel = floor(texture(bump, v_TexCoord * nearScale).rgb * 255.0 + 0.5);
    vec3 farTexel = floor(texture(bump, v_TexCoord * farScale).rgb * 255.0 + 0.5);
    return clamp((mix(nearTexel, farTexel, farShare) - 128.0) / 127.0, -1.0, 1.0);
}

#ifdef SHADOW_SAMPLES
// How much of the sun reaches the surface through the shadow map (0 none .. 1 all); `normal`
// is the surface's own normal, `toSun` the unit direction to the sun, both in world space.
float sunThroughShadow(vec3 normal, vec3 toSun)
{
    vec4 p = v_ViewPos * g_ViewToLightProj;
    if (p.w <= 0.0)
        return 1.0;
    vec2 uv = vec2(p.x / p.w * 0.5 + 0.5, 0.5 - p.y / p.w * 0.5);
    float depth = p.z / p.w;
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0 || depth > 1.0)
        return 1.0;
    ivec2 size = textureSize(g_ShadowTexture, 0);
    // One texel's width at the surface: the light's view is a rigid move of the camera's view,
    // so the length of a projection column is the projection's own scale.
    float scale = min(length(g_ViewToLightProj[0].xyz), length(g_ViewToLightProj[1].xyz));
    float texelWidth = 2.0 * p.w / (float(max(size.x, 1)) * max(scale, 1e-20));
    float cosine = clamp(dot(normal, toSun), 0.1, 1.0);
    float slope = min(sqrt(1.0 - cosine * cosine) / cosine, 8.0);
    vec3 towardsSun = mat3(g_WorldViewInv) * toSun; // in the camera's view space
    vec4 moved = (v_ViewPos + vec4(towardsSun * (texelWidth * (g_ShadowBias + 1.5 * slope)), 0.0)) * g_ViewToLightProj;
    depth = min(depth, moved.z / moved.w);
    vec2 texel = uv * vec2(size);
#if SHADOW_SAMPLES == 4
    ivec2 first = ivec2(floor(texel - 0.5));
    const int across = 2;
#elif SHADOW_SAMPLES == 9
    ivec2 first = ivec2(floor(texel)) - 1;
    const int across = 3;
#else
    ivec2 first = ivec2(floor(texel));
    const int across = 1;
#endif
    float lit = 0.0;
    for (int y = 0; y < across; ++y)
        for (int x = 0; x < across; ++x) {
            ivec2 at = clamp(first + ivec2(x, y), ivec2(0), size - 1);
            lit += depth <= texelFetch(g_ShadowTexture, at, 0).r ? 1.0 : 0.0;
        }
    return lit / float(across * across);
}
#endif

void main()
{
    // The far fade and cut-off.
    vec3 eye = (vec4(0.0, 0.0, 0.0, 1.0) * g_WorldViewInv).xyz;
    float eyeDistance = length(v_WorldPos - eye);
    if (eyeDistance >= g_fardist.w)
        discard;
#ifdef DEPTH
    o_Colour = vec4(v_ClipPos.z / v_ClipPos.w, 1.0, 1.0, 1.0);
    return;
#endif
#ifdef DEPTH_LINEAR
    float range = g_depth.y - g_depth.x;
    o_Colour = vec4(clamp((eyeDistance - g_depth.x) / (range != 0.0 ? range : 1.0), 0.0, 1.0), 1.0, 1.0, 1.0);
    return;
#endif
#ifdef WATER_DEPTH
    o_Colour = vec4(clamp((g_fWaterHeight - v_WorldPos.y) / max(g_MaxWaterRefracDepth, 1e-6), 0.0, 1.0), 0.0, 0.0, 1.0);
    return;
#endif
    float fade = 1.0;
    if (g_fardist.w > g_fardist.z)
        fade = clamp((g_fardist.w - eyeDistance) / (g_fardist.w - g_fardist.z), 0.0, 1.0);

    // Near and far texture scales by distance.
    float farShare = eyeDistance >= g_nearfarblend.x ? 1.0 : 0.0;
    if (g_nearfarblend.y > g_nearfarblend.x)
        farShare = clamp((eyeDistance - g_nearfarblend.x) / (g_nearfarblend.y - g_nearfarblend.x), 0.0, 1.0);

    // The four layers by the blend texture's weights, tinted by the colour map.
    vec4 weights = texture(g_TexturBlend03, v_TexCoord);
    vec3 base = layerColour(g_Textur0, g_texscale03.x, g_texscale03_far.x, farShare) * weights.r +
                layerColour(g_Textur1, g_texscale03.y, g_texscale03_far.y, farShare) * weights.g +
                layerColour(g_Textur2, g_texscale03.z, g_texscale03_far.z, farShare) * weights.b +
                layerColour(g_Textur3, g_texscale03.w, g_texscale03_far.w, farShare) * weights.a;
    base *= texture(g_TexturLM, v_TexCoord).rgb;

    // The tangent frame from the derivatives, taken outside every branch.
    vec3 normal = normalize(v_Normal);
    vec3 dpx = dFdx(v_WorldPos), dpy = dFdy(v_WorldPos);
    vec2 dtx = dFdx(v_TexCoord), dty = dFdy(v_TexCoord);
    vec3 acrossY = cross(dpy, normal), acrossX = cross(normal, dpx);
    vec3 tangent = acrossY * dtx.x + acrossX * dty.x;
    vec3 binormal = acrossY * dtx.y + acrossX * dty.y;
    float frame = max(dot(tangent, tangent), dot(binormal, binormal));
    if (g_Bump != 0.0) {
        float unit = frame > 0.0 ? inversesqrt(frame) : 0.0;
        tangent *= unit;
        binormal *= unit;
        vec3 slope = layerSlope(g_BumpTextur0, g_texscale03.x, g_texscale03_far.x, farShare) * weights.r +
                     layerSlope(g_BumpTextur1, g_texscale03.y, g_texscale03_far.y, farShare) * weights.g +
                     layerSlope(g_BumpTextur2, g_texscale03.z, g_texscale03_far.z, farShare) * weights.b +
                     layerSlope(g_BumpTextur3, g_texscale03.w, g_texscale03_far.w, farShare) * weights.a;
        normal = normalize(tangent * (slope.x * g_Bump) + binormal * (slope.y * g_Bump) + normal * max(slope.z, 1e-3));
    }

    // The sun: ambient and diffuse light.
    vec3 toSun = dot(g_LightDir, g_LightDir) > 0.0 ? normalize(g_LightDir) : vec3(0.0);
    float facing = max(dot(normal, toSun), 0.0);
    float sun = 1.0;
#ifdef SHADOW_SAMPLES
    sun = mix(clamp(g_Shadow, 0.0, 1.0), 1.0, sunThroughShadow(normalize(v_Normal), toSun));
#endif
    vec3 colour = base * (g_LightAmbient.rgb + g_LightDiffuse.rgb * (facing * sun));

    o_Colour = vec4(colour, fade) * g_MaskColor;
    lan_alphaTest(o_Colour.a);
}
end

technique Render
  pass P0
    vertex VS
    fragment PS
    state ZENABLE = TRUE
    state ZWRITEENABLE = TRUE
    state CULLMODE = NONE
  end
end
