// The world's sky effect: the layers of the sky that sun objects draw around the camera, one
// object per layer, chosen by g_Type:
//   0  the sun: a disc mesh turned towards the sun (g_LightDir), a bright core and a soft halo
//      in the sun's colour, brighter with g_SunStrength (100 a plain sun);
//   1  clouds: the cloud cube g_Clouds (red = cover, 0 .. 1) turned by g_cloudrotation
//      radians about the vertical axis; the cover times g_clouddensityoffset.x plus
//      g_clouddensityoffset.y is the cloud's opacity, drawn in g_CloudColor (alpha scales the
//      opacity) and lit by the sun's colours. Without a cloud cube (g_useClouds false) the
//      cover is full, so the clouds still show in their colour. Clouds thin out towards the
//      horizon;
//   2  the background: the scene's background cube g_Background where there is one
//      (g_useBackground), else the scene's sky cube g_CubeMap (g_useSky), else a plain blue
//      gradient, tinted by the sun's light so the sky darkens at night.
//
// Vertex layout (the mesh's vertex declaration; locations from the device's semantic table):
//   location 0   a_Position  POSITION   float3  object space
//   location 2   a_TexCoord  TEXCOORD0  float2  the sun disc: 0 .. 1 across the disc
//
// Conventions:
// - Matrices in Direct3D's layout, applied as `v * M`.
// - The dome is seen from inside: both faces of a triangle are drawn. The sky lies at the far
//   end of the depth range and writes no depth, so it stays behind everything whatever order
//   it is drawn in; the sky objects carry a priority, so they are drawn first.
// - The sky's direction of a vertex is its object-space position turned into the world: the
//   dome (or the disc) is centred on its object, which moves with the camera.
// - The sun disc lies in the disc mesh's x, y plane at z = 1 (its size the disc's radius per
//   unit of distance); the vertex stage turns its +z towards g_LightDir.
// - Layers blend over what was drawn before them by their alpha: the background is opaque,
//   clouds and the sun lie over it.
// - The sun object says which cubes it bound (g_useClouds, g_useBackground, g_useSky): a cube
//   that is not bound reads black, and drivers differ in what they report about it.

// Drawn into water and mirror images, so the device's user clip planes cut its vertex stages.
define LAN_CLIP_PLANES 1

param float4x4 g_World = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param float4x4 g_WorldViewProjection = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param float4x4 g_View = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param float4x4 g_ViewInv = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1

// The sun's light is shared through the world's effect pool.
shared float3 g_LightDir = 0 1 0
shared float4 g_LightDiffuse = 1 1 1 1
shared float4 g_LightAmbient = 0.4 0.4 0.4 1

param int g_Type = 2
param float g_SunStrength = 100
param float g_cloudrotation = 0
param float2 g_clouddensityoffset = 1 0
param float4 g_CloudColor = 1 1 1 1
param float4 g_MaskColor = 1 1 1 1
param bool g_useClouds = FALSE
param bool g_useBackground = FALSE
param bool g_useSky = FALSE
param textureCUBE g_Clouds
param textureCUBE g_Background
param textureCUBE g_CubeMap

sampler g_Clouds MINFILTER = LINEAR
sampler g_Clouds MAGFILTER = LINEAR
sampler g_Clouds ADDRESSU = CLAMP
sampler g_Clouds ADDRESSV = CLAMP
sampler g_Background MINFILTER = LINEAR
sampler g_Background MAGFILTER = LINEAR
sampler g_Background ADDRESSU = CLAMP
sampler g_Background ADDRESSV = CLAMP
sampler g_CubeMap MINFILTER = LINEAR
sampler g_CubeMap MAGFILTER = LINEAR
sampler g_CubeMap ADDRESSU = CLAMP
sampler g_CubeMap ADDRESSV = CLAMP

code VS
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_TexCoord;
out vec3 v_Direction;
out vec2 v_TexCoord;

// The object-space position turned so that +z points to the sun.
vec3 towardsSun(vec3 p)
{
    vec3 forward = dot(g_LightDir, g_LightDir) > 0.0 ? normalize(g_LightDir) : vec3(0.0, 1.0, 0.0);
    vec3 up = abs(forward.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(0.0, 0.0, 1.0);
    vec3 right = normalize(cross(up, forward));
    up = cross(forward, right);
    return p.x * right + p.y * up + p.z * forward;
}

void main()
{
    vec3 local = g_Type == 0 ? towardsSun(a_Position) : a_Position;
    vec4 position = vec4(local, 1.0);
    v_Direction = (vec4(local, 0.0) * g_World).xyz;
    v_TexCoord = a_TexCoord;
    vec4 clip = position * g_WorldViewProjection;
    // At the far end of the depth range (just inside it), behind everything.
    clip.z = clip.w * 0.99999;
    gl_Position = lan_d3dClip(clip);
}
end

code PS
in vec3 v_Direction;
in vec2 v_TexCoord;
out vec4 o_Colour;

// The sky's colour of the moment: the sun's light, never quite black.
vec3 skyLight()
{
    return clamp(g_LightAmbient.rgb + g_LightDiffuse.rgb, vec3(0.04), vec3(1.0));
}

vec4 background(vec3 direction)
{
    vec3 colour;
    if (g_useBackground) {
        colour = texture(g_Background, direction).rgb;
    } else if (g_useSky) {
        colour = texture(g_CubeMap, direction).rgb;
    } else {
        // Deep blue overhead, pale at the horizon, grey below it.
        float height = direction.y;
        vec3 zenith = vec3(0.16, 0.36, 0.78), horizon = vec3(0.68, 0.8, 0.92), ground = vec3(0.42, 0.44, 0.46);
        colour = height >= 0.0 ? mix(horizon, zenith, pow(height, 0.6)) : mix(horizon, ground, min(-height * 4.0, 1.0));
    }
    return vec4(colour * skyLight(), 1.0);
}

vec4 clouds(vec3 direction)
{
    float s = sin(g_cloudrotation), c = cos(g_cloudrotation);
    vec3 turned = vec3(c * direction.x + s * direction.z, direction.y, -s * direction.x + c * direction.z);
    float cover = g_useClouds ? texture(g_Clouds, turned).r : 1.0;
    float opacity = clamp(cover * g_clouddensityoffset.x + g_clouddensityoffset.y, 0.0, 1.0);
    opacity *= g_CloudColor.a * smoothstep(-0.02, 0.12, direction.y);
    vec3 light = clamp(g_LightAmbient.rgb + g_LightDiffuse.rgb * 0.8, vec3(0.05), vec3(1.0));
    return vec4(g_CloudColor.rgb * light, opacity);
}

vec4 sun()
{
    float r = length(v_TexCoord * 2.0 - 1.0); // 0 at the centre, 1 at the rim
    float strength = max(g_SunStrength, 0.0) * 0.01;
    float core = 1.0 - smoothstep(0.2, 0.28, r);
    float halo = pow(max(1.0 - r, 0.0), 2.0) * 0.7;
    float alpha = clamp((core + halo) * strength, 0.0, 1.0);
    vec3 colour = mix(g_LightDiffuse.rgb, vec3(1.0), core);
    alpha *= smoothstep(-0.04, 0.04, normalize(v_Direction).y); // set below the horizon
    return vec4(min(colour * max(strength, 1.0), vec3(1.0)), alpha);
}

void main()
{
    vec3 direction = normalize(v_Direction);
    vec4 colour = g_Type == 0 ? sun() : g_Type == 1 ? clouds(direction) : background(direction);
    o_Colour = colour * g_MaskColor;
}
end

technique Render
  pass P0
    vertex VS
    fragment PS
    state ZENABLE = TRUE
    state ZWRITEENABLE = FALSE
    state ZFUNC = LESSEQUAL
    state CULLMODE = NONE
    state ALPHABLENDENABLE = TRUE
    state SRCBLEND = SRCALPHA
    state DESTBLEND = INVSRCALPHA
  end
end
