// The world's mesh effect: static meshes lit by the sun, with the material shading the mesh
// objects set per subset: a diffuse texture or the material colour, specular highlights,
// emissive light, bump and parallax mapping from a normal map, reflection of the environment
// cube, the mask colour, alpha, and the fade towards the far cut-off distance.
//
// Vertex layout (the mesh's vertex declaration; locations from the device's semantic table):
//   location 0   a_Position  POSITION   float3  object space
//   location 2   a_TexCoord  TEXCOORD0  float2  u, v (v = 0 at the top of a picture)
//   location 10  a_Normal    NORMAL     float3
//   location 11  a_Tangent   TANGENT    float3  direction of growing u
//   location 12  a_Binormal  BINORMAL   float3  direction of growing v
// Missing tangents read 0: such a mesh is drawn without bump and parallax.
//
// Conventions:
// - Matrices in Direct3D's layout, applied as `v * M`. g_WorldTransposeInv is set transposed,
//   so normals go through `n * g_WorldTransposeInv` like positions through g_World.
// - g_LightDir points from the surface towards the sun; colours are linear 0..1. The surface
//   colour (the texture where g_useDiffTextur is set, with g_materialcolor's alpha, else
//   g_materialcolor) takes ambient and diffuse light, g_Emissive times itself as its own
//   light, and a Blinn-Phong highlight (g_Ks, g_SpecExpon) in the sun's colour; g_MaskColor
//   multiplies the result, alpha included.
// - Both faces of a triangle are drawn, so no winding order is relied on; alpha blending is
//   switched by the render pass for transparent objects.
// - The bump texture holds the normal in red (along u), green (along v) and blue (out of the
//   surface), 128 for 0, so (128, 128, 255) is flat; its alpha is the relief's height (255 the
//   top of the relief, which lies on the surface). g_Bump scales the slope, g_Parallax.x is the
//   relief's depth in texture units, g_Parallax.y shifts the whole relief (0: none). The
//   number of parallax steps runs from g_nMinSamples (seen head-on) to g_nMaxSamples (seen
//   at a grazing angle); parallax fades out over one mip level past g_nLODThreshold.
// - Reflection adds the environment cube g_CubeMap along the mirrored view ray, g_Kr strong,
//   times the reflection texture's red channel where g_useRefTextur is set. Without a cube
//   bound the cube reads black, so nothing is added.
// - g_fardist: the third and fourth distance from g_CameraPosWorld; alpha falls from 1 at the
//   third to 0 at the fourth, and nothing is drawn from the fourth on (no fade while the
//   fourth is not beyond the third). The first two are not read.
// - Clip planes: the device's user clip planes (SetClipPlane in Direct3D clip space, switched
//   on by D3DRS_CLIPPING and D3DRS_CLIPPLANEENABLE) cut the surface through lan_d3dClip, as in
//   every effect; what lies on a plane's positive side stays.
// - g_Shadow (the share of shadow a surface refuses) belongs to the shadow permutations; this
//   plain permutation draws no shadow map and does not read it.
// - Permutations besides the plain one, each chosen by a macro:
//   DEPTH ("RenderDepth", shadow casters): red = the light's depth z / w of the Direct3D clip
//   position (0 near .. 1 far), the other channels 1, into the R32F shadow map.
//   SHADOW_SAMPLES 1, 4 or 9 ("RenderShadowLOW", "MED", "HIGH", shadow receivers): the view-space
//   position times g_ViewToLightProj gives p; the map is read at u = p.x / p.w * 0.5 + 0.5,
//   v = 0.5 - p.y / p.w * 0.5 (one texel, the 2 x 2 or the 3 x 3 texels around it, averaged),
//   and a texel lights the surface when p.z / p.w minus the bias is at most its red. The bias
//   is the depth the surface would lose moving towards the sun by g_ShadowBias map texels plus
//   1.5 texels for every unit of the slope towards the sun (up to 8), the texels measured where
//   the surface lies: so a tilted surface does not shadow itself between the texel centres the
//   samples read, whatever the scene's scale and the light's distance. Outside the map and
//   beyond its far plane the surface is lit. Shadow takes the sun's diffuse and specular light
//   away and keeps the ambient; g_Shadow gives that share back (0 full shadow, 1 none).
//   DEPTH_LINEAR ("RenderDepthLinear", linear-depth and depth-buffer passes): red = the view
//   distance v as (v - g_depth.x) / (g_depth.y - g_depth.x), clamped into 0..1, the other
//   channels 1 (for a 16-bit image: the distance from the near to the far plane).
//   WATER_DEPTH ("RenderWaterDepth"): red = how far the surface lies below g_fWaterHeight, as a
//   share of g_MaxWaterRefracDepth (clamped into 0..1), alpha 1.
//   All of them keep the far cut-off and the clip planes.
// - With the macro UNLIT (the permutation "RenderNormal" of the coordinate marker's pass) the
//   surface colour is drawn without the sun, specular or reflection, only shaded a little by
//   how far it turns away from the eye, so the marker's colours read the same in any light.

// Drawn into water and mirror images, so the device's user clip planes cut its vertex stages.
define LAN_CLIP_PLANES 1

param float4x4 g_World = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param float4x4 g_WorldView = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param float4x4 g_WorldViewProjection = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param float4x4 g_WorldTransposeInv = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param float4x4 g_View = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param float4x4 g_ViewInv = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param float3 g_CameraPosWorld = 0 0 0
param float4x4 g_ViewToLightProj = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param texture g_ShadowTexture
param float g_ShadowBias = 0.5
param float g_fWaterHeight = 0
param float g_MaxWaterRefracDepth = 1
param float2 g_depth = 0 1

// The sun's light is shared through the world's effect pool: the scene graph hands it to the
// first object of a render list, and every effect of the pool sees it.
shared float3 g_LightDir = 0 1 0
shared float4 g_LightDiffuse = 1 1 1 1
shared float4 g_LightAmbient = 0.4 0.4 0.4 1

param bool g_useDiffTextur = FALSE
param texture g_Textur
param float4 g_materialcolor = 1 1 1 1
param float g_Ks = 0
param float g_SpecExpon = 55
param float g_Emissive = 0
param float g_Shadow = 0
param float4 g_MaskColor = 1 1 1 1
param float4 g_fardist = 0 0 1e30 1e30

param texture g_BumpTextur
param float g_Bump = 0
param float2 g_Parallax = 0 0
param int g_nMinSamples = 5
param int g_nMaxSamples = 50
param int g_nLODThreshold = 1

param bool g_useRefTextur = FALSE
param texture g_RefTextur
param float g_Kr = 0
param textureCUBE g_CubeMap

sampler g_Textur MINFILTER = LINEAR
sampler g_Textur MAGFILTER = LINEAR
sampler g_Textur MIPFILTER = LINEAR
sampler g_Textur ADDRESSU = WRAP
sampler g_Textur ADDRESSV = WRAP
sampler g_BumpTextur MINFILTER = LINEAR
sampler g_BumpTextur MAGFILTER = LINEAR
sampler g_BumpTextur MIPFILTER = LINEAR
sampler g_BumpTextur ADDRESSU = WRAP
sampler g_BumpTextur ADDRESSV = WRAP
sampler g_RefTextur MINFILTER = LINEAR
sampler g_RefTextur MAGFILTER = LINEAR
sampler g_RefTextur MIPFILTER = LINEAR
sampler g_RefTextur ADDRESSU = WRAP
sampler g_RefTextur ADDRESSV = WRAP
sampler g_CubeMap MINFILTER = LINEAR
sampler g_CubeMap MAGFILTER = LINEAR
sampler g_CubeMap ADDRESSU = CLAMP
sampler g_CubeMap ADDRESSV = CLAMP
sampler g_ShadowTexture MINFILTER = POINT
sampler g_ShadowTexture MAGFILTER = POINT
sampler g_ShadowTexture MIPFILTER = NONE
sampler g_ShadowTexture ADDRESSU = CLAMP
sampler g_ShadowTexture ADDRESSV = CLAMP

code VS
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_TexCoord;
layout(location = 10) in vec3 a_Normal;
layout(location = 11) in vec3 a_Tangent;
layout(location = 12) in vec3 a_Binormal;
out vec3 v_WorldPos;
out vec2 v_TexCoord;
out vec3 v_Normal;
out vec3 v_Tangent;
out vec3 v_Binormal;
#ifdef SHADOW_SAMPLES
out vec4 v_ViewPos;
#endif
#ifdef DEPTH
out vec4 v_ClipPos;
#endif
#ifdef DEPTH_LINEAR
out vec3 v_ViewPosLinear;
#endif

void main()
{
    vec4 position = vec4(a_Position, 1.0);
    v_WorldPos = (position * g_World).xyz;
    v_TexCoord = a_TexCoord;
    v_Normal = (vec4(a_Normal, 0.0) * g_WorldTransposeInv).xyz;
    v_Tangent = (vec4(a_Tangent, 0.0) * g_World).xyz;
    v_Binormal = (vec4(a_Binormal, 0.0) * g_World).xyz;
    vec4 clip = position * g_WorldViewProjection;
#ifdef SHADOW_SAMPLES
    v_ViewPos = position * g_WorldView;
#endif
#ifdef DEPTH
    v_ClipPos = clip;
#endif
#ifdef DEPTH_LINEAR
    v_ViewPosLinear = (position * g_WorldView).xyz;
#endif
    gl_Position = lan_d3dClip(clip);
}
end

code PS
in vec3 v_WorldPos;
in vec2 v_TexCoord;
in vec3 v_Normal;
in vec3 v_Tangent;
in vec3 v_Binormal;
#ifdef SHADOW_SAMPLES
in vec4 v_ViewPos;
#endif
#ifdef DEPTH
in vec4 v_ClipPos;
#endif
#ifdef DEPTH_LINEAR
in vec3 v_ViewPosLinear;
#endif
out vec4 o_Colour;

// A texel's byte value (0 .. 255) from a sampled channel: exact also where filtering blends
// equal texels, so flat maps stay exactly flat.
vec4 bytesOf(vec4 texel)
{
    return floor(texel * 255.0 + 0.5);
}

// How far below the top of the relief the surface lies at uv (0 at the top, 1 at the bottom).
float reliefDepth(vec2 uv, vec2 dx, vec2 dy)
{
    return 1.0 - bytesOf(textureGrad(g_BumpTextur, uv, dx, dy)).a / 255.0;
}

// The texture coordinate where the view ray meets the relief: steps down the ray until it
// passes below the relief, then interpolates between the last two steps. `toEye` is the unit
// direction to the eye in tangent space (x along u, y along v, z out of the surface).
vec2 parallaxTexCoord(vec2 uv, vec3 toEye, vec2 dx, vec2 dy)
{
    vec2 texels = vec2(textureSize(g_BumpTextur, 0));
    float footprint = max(dot(dx * texels, dx * texels), dot(dy * texels, dy * texels));
    float lod = 0.5 * log2(max(footprint, 1e-8));
    float fade = clamp(float(g_nLODThreshold) + 1.0 - lod, 0.0, 1.0);
    if (fade <= 0.0 || toEye.z <= 0.0)
        return uv;
    vec2 along = -toEye.xy / max(toEye.z, 0.1); // uv change per unit of depth
    int steps = clamp(int(mix(float(g_nMaxSamples), float(g_nMinSamples), toEye.z) + 0.5), 1, 256);
    float layer = 1.0 / float(steps);
    vec2 delta = along * (g_Parallax.x * layer);

    vec2 coord = uv;
    float depth = 0.0;
    float surface = reliefDepth(coord, dx, dy);
    float lastDepth = 0.0, lastSurface = surface;
    for (int i = 0; i < steps && depth < surface; ++i) {
        lastDepth = depth;
        lastSurface = surface;
        coord += delta;
        depth += layer;
        surface = reliefDepth(coord, dx, dy);
    }
    if (depth > 0.0 && depth >= surface) {
        // Back to where the ray crossed the relief between the last two steps.
        float above = lastSurface - lastDepth, below = depth - surface;
        coord -= delta * (below / max(above + below, 1e-6));
    }
    coord += along * g_Parallax.y;
    return uv + (coord - uv) * fade;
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
    vec3 towardsSun = mat3(g_ViewInv) * toSun; // in the camera's view space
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
    float eyeDistance = length(v_WorldPos - g_CameraPosWorld);
    if (eyeDistance >= g_fardist.w)
        discard;
#ifdef DEPTH
    o_Colour = vec4(v_ClipPos.z / v_ClipPos.w, 1.0, 1.0, 1.0);
    return;
#endif
#ifdef DEPTH_LINEAR
    float range = g_depth.y - g_depth.x;
    o_Colour = vec4(clamp((length(v_ViewPosLinear) - g_depth.x) / (range != 0.0 ? range : 1.0), 0.0, 1.0), 1.0, 1.0, 1.0);
    return;
#endif
#ifdef WATER_DEPTH
    o_Colour = vec4(clamp((g_fWaterHeight - v_WorldPos.y) / max(g_MaxWaterRefracDepth, 1e-6), 0.0, 1.0), 0.0, 0.0, 1.0);
    return;
#endif
    float fade = 1.0;
    if (g_fardist.w > g_fardist.z)
        fade = clamp((g_fardist.w - eyeDistance) / (g_fardist.w - g_fardist.z), 0.0, 1.0);

    // Gradients taken here, outside every branch, so that sampling inside them filters right.
    vec2 dx = dFdx(v_TexCoord), dy = dFdy(v_TexCoord);
    vec3 normal = normalize(v_Normal);
    vec3 toEye = normalize(g_CameraPosWorld - v_WorldPos);
    bool tangents = dot(v_Tangent, v_Tangent) > 0.0 && dot(v_Binormal, v_Binormal) > 0.0;
    vec3 tangent = tangents ? normalize(v_Tangent) : vec3(0.0);
    vec3 binormal = tangents ? normalize(v_Binormal) : vec3(0.0);
    vec2 uv = v_TexCoord;
    if (tangents && (g_Parallax.x != 0.0 || g_Parallax.y != 0.0))
        uv = parallaxTexCoord(uv, vec3(dot(toEye, tangent), dot(toEye, binormal), dot(toEye, normal)), dx, dy);

    // The normal from the normal map: 128 is 0, so a flat map leaves the surface's normal.
    vec3 slope = vec3(0.0, 0.0, 1.0);
    if (tangents && g_Bump != 0.0)
        slope = clamp((bytesOf(textureGrad(g_BumpTextur, uv, dx, dy)).rgb - 128.0) / 127.0, -1.0, 1.0);
    normal = normalize(tangent * (slope.x * g_Bump) + binormal * (slope.y * g_Bump) + normal * slope.z);

    vec4 base = g_materialcolor;
    if (g_useDiffTextur) {
        vec4 picture = textureGrad(g_Textur, uv, dx, dy);
        base = vec4(picture.rgb, picture.a * g_materialcolor.a);
    }

#ifdef UNLIT
    // The plain colour, a little darker where the surface turns away from the eye.
    o_Colour = vec4(base.rgb * (0.7 + 0.3 * abs(dot(normal, toEye))), base.a * fade) * g_MaskColor;
    lan_alphaTest(o_Colour.a);
    return;
#endif

    // The sun: ambient and diffuse light, and a Blinn-Phong highlight.
    vec3 toSun = dot(g_LightDir, g_LightDir) > 0.0 ? normalize(g_LightDir) : vec3(0.0);
    float facing = max(dot(normal, toSun), 0.0);
    float sun = 1.0;
#ifdef SHADOW_SAMPLES
    sun = mix(clamp(g_Shadow, 0.0, 1.0), 1.0, sunThroughShadow(normalize(v_Normal), toSun));
#endif
    vec3 colour = base.rgb * (g_LightAmbient.rgb + g_LightDiffuse.rgb * (facing * sun));
    if (g_Ks != 0.0 && facing > 0.0) {
        vec3 halfway = normalize(toSun + toEye);
        colour += g_LightDiffuse.rgb * (sun * g_Ks * pow(max(dot(normal, halfway), 0.0), max(g_SpecExpon, 1.0)));
    }
    colour += base.rgb * g_Emissive;

    // The environment along the mirrored view ray.
    if (g_Kr != 0.0) {
        float strength = g_Kr * (g_useRefTextur ? textureGrad(g_RefTextur, uv, dx, dy).r : 1.0);
        colour += texture(g_CubeMap, reflect(-toEye, normal)).rgb * strength;
    }

    o_Colour = vec4(colour, base.a * fade) * g_MaskColor;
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
