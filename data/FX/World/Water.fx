// The world's water effect: water surfaces, ice and mirrors. The water and reflection passes
// hand it the images they drew ("g_ReflectionMap": the scene mirrored in the surface,
// "g_RefractionMap": what lies below it, "g_DepthMap": how deep the water is there) and the
// projection that finds a surface point in them ("g_TexProj"); the objects set the colours,
// waves and time.
//
// Vertex layout (the mesh's vertex declaration): location 0 a_Position (float3, object
// space), location 2 a_TexCoord (float2). A water mesh lies in its object's XZ plane, its up
// axis is the object's +Y.
//
// Conventions:
// - Matrices in Direct3D's layout, applied as `v * M`. g_TexProj takes an object-space
//   position to (u w, v w, z, w) with v growing upwards on the screen; the images are texture
//   targets whose row 0 is the top, so they are read at (u, 1 - v).
// - Waves: the normal texture g_BumpTextur (red along u, green along v, blue out of the
//   surface, 128 for 0) is read twice, tiled by g_tiling_wave and moving with g_time along
//   g_geschwindigkeit and against it; g_Bump says how far the normal leans (0: flat water,
//   which is what a water without a normal texture gets). g_height_wave (u, v) is how far the
//   leaning normal shifts the images, in texture units.
// - Fresnel: the share of the reflection grows from ((n - 1) / (n + 1))^2 seen from straight
//   above to 1 at a grazing view, n = g_FresnelFaktor (1.33 for water; 1 sees no reflection
//   from above, a large value a mirror).
// - Below the surface (RENDER_REFRACTION): the refraction tinted by g_WaterColor, fading into
//   g_WaterFogColor by the depth image's red (0 at the surface, 1 at the deepest) times the fog
//   colour's alpha. Without a refraction image the water body is g_WaterColor lit by the sun.
// - Without the reflection image (the permutation "Render") the surface mirrors
//   g_WaterFogColor as its sky.
// - The sun (shared through the pool "World") lights the water body and adds a highlight
//   (g_Ks, g_SpecExpon); g_MaskColor multiplies the result; g_fardist fades it out as for
//   meshes.
// - ICE: the surface texture g_Textur (tiled by g_tiling) lies over the water: g_colorlerp.x is
//   its share seen from above, .y at a grazing view, .z scales the waves under the ice. Where
//   the ice has no surface texture (g_useDiffTextur FALSE) it draws as water.
// - MIRROR ("RenderReflection"): the reflection image tinted by g_WaterColor, nothing else.

// Drawn into water and mirror images, so the device's user clip planes cut its vertex stages.
define LAN_CLIP_PLANES 1

param float4x4 g_World = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param float4x4 g_WorldView = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param float4x4 g_WorldViewProjection = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param float4x4 g_ViewInv = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param float4x4 g_TexProj = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param float4 g_MaskColor = 1 1 1 1
param float4 g_fardist = 0 0 1e30 1e30

shared float3 g_LightDir = 0 1 0
shared float4 g_LightDiffuse = 1 1 1 1
shared float4 g_LightAmbient = 0.4 0.4 0.4 1

param texture g_ReflectionMap
param texture g_RefractionMap
param texture g_DepthMap
param texture g_BumpTextur
param texture g_Textur
param bool g_useDiffTextur = FALSE
param float g_Bump = 0
param float2 g_tiling_wave = 10 10
param float2 g_height_wave = 0 0
param float2 g_geschwindigkeit = 0 0
param float2 g_tiling = 1 1
param float g_time = 0
param float g_SpecExpon = 55
param float g_Ks = 0
param float g_Emissive = 0
param float g_FresnelFaktor = 1.33
param float4 g_WaterColor = 0.6 0.72 1 1
param float4 g_WaterFogColor = 0.71 0.75 0.85 0.25
param float3 g_colorlerp = 0.8 0.8 0.25

sampler g_ReflectionMap MINFILTER = LINEAR
sampler g_ReflectionMap MAGFILTER = LINEAR
sampler g_ReflectionMap ADDRESSU = CLAMP
sampler g_ReflectionMap ADDRESSV = CLAMP
sampler g_RefractionMap MINFILTER = LINEAR
sampler g_RefractionMap MAGFILTER = LINEAR
sampler g_RefractionMap ADDRESSU = CLAMP
sampler g_RefractionMap ADDRESSV = CLAMP
sampler g_DepthMap MINFILTER = LINEAR
sampler g_DepthMap MAGFILTER = LINEAR
sampler g_DepthMap ADDRESSU = CLAMP
sampler g_DepthMap ADDRESSV = CLAMP
sampler g_BumpTextur MINFILTER = LINEAR
sampler g_BumpTextur MAGFILTER = LINEAR
sampler g_BumpTextur MIPFILTER = LINEAR
sampler g_BumpTextur ADDRESSU = WRAP
sampler g_BumpTextur ADDRESSV = WRAP
sampler g_Textur MINFILTER = LINEAR
sampler g_Textur MAGFILTER = LINEAR
sampler g_Textur MIPFILTER = LINEAR
sampler g_Textur ADDRESSU = WRAP
sampler g_Textur ADDRESSV = WRAP

code VS
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_TexCoord;
out vec3 v_WorldPos;
out vec2 v_TexCoord;
out vec4 v_TexProj;

void main()
{
    vec4 position = vec4(a_Position, 1.0);
    v_WorldPos = (position * g_World).xyz;
    v_TexCoord = a_TexCoord;
    v_TexProj = position * g_TexProj;
    gl_Position = lan_d3dClip(position * g_WorldViewProjection);
}
end

code PS
in vec3 v_WorldPos;
in vec2 v_TexCoord;
in vec4 v_TexProj;
out vec4 o_Colour;

// The slope of the normal texture at uv: x along u, y along v (128 reads 0).
vec2 slopeAt(vec2 uv)
{
    vec2 bytes = floor(texture(g_BumpTextur, uv).rg * 255.0 + 0.5);
    return clamp((bytes - 128.0) / 127.0, -1.0, 1.0);
}

void main()
{
    vec3 eye = (vec4(0.0, 0.0, 0.0, 1.0) * g_ViewInv).xyz;
    float eyeDistance = length(v_WorldPos - eye);
    if (eyeDistance >= g_fardist.w)
        discard;
    float fade = 1.0;
    if (g_fardist.w > g_fardist.z)
        fade = clamp((g_fardist.w - eyeDistance) / (g_fardist.w - g_fardist.z), 0.0, 1.0);

    float waveScale = 1.0;
#ifdef ICE
    waveScale = g_colorlerp.z;
#endif
    // The waves: two layers of the normal texture moving against each other.
    vec2 slope = vec2(0.0);
    if (g_Bump != 0.0) {
        vec2 uv = v_TexCoord * g_tiling_wave;
        vec2 drift = g_time * g_geschwindigkeit;
        slope = 0.5 * (slopeAt(uv + drift) + slopeAt(uv * 0.7 - drift * 0.6)) * g_Bump * waveScale;
    }
    vec3 up = normalize((vec4(0.0, 1.0, 0.0, 0.0) * g_World).xyz);
    vec3 alongU = normalize((vec4(1.0, 0.0, 0.0, 0.0) * g_World).xyz);
    vec3 alongV = normalize((vec4(0.0, 0.0, 1.0, 0.0) * g_World).xyz);
    vec3 normal = normalize(up + alongU * slope.x + alongV * slope.y);

    // Where the surface point lies in the passes' images, shifted by the waves.
    vec2 screen = v_TexProj.xy / max(abs(v_TexProj.w), 1e-6);
    vec2 imageUV = vec2(screen.x, 1.0 - screen.y) + slope * g_height_wave;

    vec3 toEye = normalize(eye - v_WorldPos);
    float cosine = clamp(abs(dot(normal, toEye)), 0.0, 1.0);
    float r0 = (g_FresnelFaktor - 1.0) / (g_FresnelFaktor + 1.0);
    r0 *= r0;
    float fresnel = clamp(r0 + (1.0 - r0) * pow(1.0 - cosine, 5.0), 0.0, 1.0);

    vec3 toSun = dot(g_LightDir, g_LightDir) > 0.0 ? normalize(g_LightDir) : vec3(0.0);
    float facing = max(dot(normal, toSun), 0.0);
    vec3 light = g_LightAmbient.rgb + g_LightDiffuse.rgb * facing;
    vec3 highlight = vec3(0.0);
    if (g_Ks != 0.0 && facing > 0.0)
        highlight = g_LightDiffuse.rgb * (g_Ks * pow(max(dot(normal, normalize(toSun + toEye)), 0.0), max(g_SpecExpon, 1.0)));

#ifdef MIRROR
    vec3 colour = texture(g_ReflectionMap, imageUV).rgb * g_WaterColor.rgb;
#else
#ifdef RENDER_REFLECTION
    vec3 mirrored = texture(g_ReflectionMap, imageUV).rgb;
#else
    vec3 mirrored = g_WaterFogColor.rgb;
#endif
#ifdef RENDER_REFRACTION
    vec3 below = texture(g_RefractionMap, imageUV).rgb * g_WaterColor.rgb;
    float depth = texture(g_DepthMap, imageUV).r;
    below = mix(below, g_WaterFogColor.rgb, clamp(depth * g_WaterFogColor.a, 0.0, 1.0));
#else
    vec3 below = g_WaterColor.rgb * light;
#endif
    vec3 colour = mix(below, mirrored, fresnel) + highlight + below * g_Emissive;
#ifdef ICE
    if (g_useDiffTextur) {
        vec3 surface = texture(g_Textur, v_TexCoord * g_tiling).rgb * light;
        colour = mix(colour, surface, clamp(mix(g_colorlerp.x, g_colorlerp.y, fresnel), 0.0, 1.0));
    }
#endif
#endif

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
