// The batched sprite's effect: textured quads with a per-vertex colour; one draw call reads
// up to TEX_COUNT textures, the vertex's slot (texture coordinate set 1) picks which.
//
// Vertex layout (48 bytes, as the batched sprite fills it):
//   location 0  a_Position  vec4   2D: x, y in target pixels, z, rhw; 3D: world x, y, z, w
//   location 1  a_Colour    vec4   the D3DCOLOR, read as normalised BGRA bytes
//   location 2  a_TexCoord  vec2   u, v
//   location 3  a_Slot      float  texture slot 0 .. TEX_COUNT-1
//   location 4  a_Centre    vec4   3D: the quad's centre (facing the camera turns round it)

define TEX_COUNT 8

param texture g_Textur0
param texture g_Textur1
param texture g_Textur2
param texture g_Textur3
param texture g_Textur4
param texture g_Textur5
param texture g_Textur6
param texture g_Textur7

// Pictures drawn smaller or larger than their texels are filtered, through the mip levels where
// the texture has them (leaning half a level towards the sharper one), so scaled cards keep
// smooth, crisp edges; drawn 1:1 on whole pixels every pixel still shows exactly one texel.
// Edges clamp, so a picture's border never takes colour from the opposite side.
sampler g_Textur0 MINFILTER = LINEAR
sampler g_Textur0 MAGFILTER = LINEAR
sampler g_Textur0 MIPFILTER = LINEAR
sampler g_Textur0 MIPMAPLODBIAS = -0.5
sampler g_Textur0 ADDRESSU = CLAMP
sampler g_Textur0 ADDRESSV = CLAMP
sampler g_Textur1 MINFILTER = LINEAR
sampler g_Textur1 MAGFILTER = LINEAR
sampler g_Textur1 MIPFILTER = LINEAR
sampler g_Textur1 MIPMAPLODBIAS = -0.5
sampler g_Textur1 ADDRESSU = CLAMP
sampler g_Textur1 ADDRESSV = CLAMP
sampler g_Textur2 MINFILTER = LINEAR
sampler g_Textur2 MAGFILTER = LINEAR
sampler g_Textur2 MIPFILTER = LINEAR
sampler g_Textur2 MIPMAPLODBIAS = -0.5
sampler g_Textur2 ADDRESSU = CLAMP
sampler g_Textur2 ADDRESSV = CLAMP
sampler g_Textur3 MINFILTER = LINEAR
sampler g_Textur3 MAGFILTER = LINEAR
sampler g_Textur3 MIPFILTER = LINEAR
sampler g_Textur3 MIPMAPLODBIAS = -0.5
sampler g_Textur3 ADDRESSU = CLAMP
sampler g_Textur3 ADDRESSV = CLAMP
sampler g_Textur4 MINFILTER = LINEAR
sampler g_Textur4 MAGFILTER = LINEAR
sampler g_Textur4 MIPFILTER = LINEAR
sampler g_Textur4 MIPMAPLODBIAS = -0.5
sampler g_Textur4 ADDRESSU = CLAMP
sampler g_Textur4 ADDRESSV = CLAMP
sampler g_Textur5 MINFILTER = LINEAR
sampler g_Textur5 MAGFILTER = LINEAR
sampler g_Textur5 MIPFILTER = LINEAR
sampler g_Textur5 MIPMAPLODBIAS = -0.5
sampler g_Textur5 ADDRESSU = CLAMP
sampler g_Textur5 ADDRESSV = CLAMP
sampler g_Textur6 MINFILTER = LINEAR
sampler g_Textur6 MAGFILTER = LINEAR
sampler g_Textur6 MIPFILTER = LINEAR
sampler g_Textur6 MIPMAPLODBIAS = -0.5
sampler g_Textur6 ADDRESSU = CLAMP
sampler g_Textur6 ADDRESSV = CLAMP
sampler g_Textur7 MINFILTER = LINEAR
sampler g_Textur7 MAGFILTER = LINEAR
sampler g_Textur7 MIPFILTER = LINEAR
sampler g_Textur7 MIPMAPLODBIAS = -0.5
sampler g_Textur7 ADDRESSU = CLAMP
sampler g_Textur7 ADDRESSV = CLAMP
param float4x4 g_View : VIEW = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param float4x4 g_ViewInv : VIEWINVERSE = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param float4x4 g_Projection : PROJECTION = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1

code Inputs
layout(location = 0) in vec4 a_Position;
layout(location = 1) in vec4 a_Colour;
layout(location = 2) in vec2 a_TexCoord;
layout(location = 3) in float a_Slot;
layout(location = 4) in vec4 a_Centre;
out vec4 v_Colour;
out vec2 v_TexCoord;
flat out int v_Slot;
end

code VS2D
void main()
{
    // Pixels to clip space: pixel edges fall on pixel edges, row 0 at the top.
    vec2 size = max(lan_ViewportSize, vec2(1.0));
    vec4 clip = vec4(a_Position.x / size.x * 2.0 - 1.0, 1.0 - a_Position.y / size.y * 2.0, a_Position.z, 1.0);
    gl_Position = lan_d3dClip(clip);
    v_Colour = a_Colour;
    v_TexCoord = a_TexCoord;
    v_Slot = int(a_Slot + 0.5);
}
end

code VS3D
void main()
{
    // g_ViewInv holds the view's rotation only when the quad faces the camera, else identity.
    vec4 centre = vec4(a_Centre.xyz, 1.0);
    vec4 offset = vec4(a_Position.xyz - a_Centre.xyz, 0.0) * g_ViewInv;
    vec4 world = vec4(centre.xyz + offset.xyz, 1.0);
    gl_Position = lan_d3dClip(world * g_View * g_Projection);
    v_Colour = a_Colour;
    v_TexCoord = a_TexCoord;
    v_Slot = int(a_Slot + 0.5);
}
end

code PS
in vec4 v_Colour;
in vec2 v_TexCoord;
flat in int v_Slot;
out vec4 o_Colour;

// The gradients come from outside the branches: inside them they would be undefined, and the
// mip level picked from them with it.
vec4 sampleSlot(int slot, vec2 uv, vec2 dx, vec2 dy)
{
#if TEX_COUNT > 1
    if (slot == 1) return textureGrad(g_Textur1, uv, dx, dy);
#endif
#if TEX_COUNT > 2
    if (slot == 2) return textureGrad(g_Textur2, uv, dx, dy);
#endif
#if TEX_COUNT > 3
    if (slot == 3) return textureGrad(g_Textur3, uv, dx, dy);
#endif
#if TEX_COUNT > 4
    if (slot == 4) return textureGrad(g_Textur4, uv, dx, dy);
#endif
#if TEX_COUNT > 5
    if (slot == 5) return textureGrad(g_Textur5, uv, dx, dy);
#endif
#if TEX_COUNT > 6
    if (slot == 6) return textureGrad(g_Textur6, uv, dx, dy);
#endif
#if TEX_COUNT > 7
    if (slot == 7) return textureGrad(g_Textur7, uv, dx, dy);
#endif
    return textureGrad(g_Textur0, uv, dx, dy);
}

void main()
{
    o_Colour = sampleSlot(v_Slot, v_TexCoord, dFdx(v_TexCoord), dFdy(v_TexCoord)) * v_Colour;
    lan_alphaTest(o_Colour.a);
}
end

technique Render2D
  @int TEX_COUNT = TEX_COUNT
  pass P0
    vertex Inputs VS2D
    fragment PS
    state ZENABLE = FALSE
  end
end

technique Render2DAlpha
  @int TEX_COUNT = TEX_COUNT
  pass P0
    vertex Inputs VS2D
    fragment PS
    state ZENABLE = FALSE
    state ALPHABLENDENABLE = TRUE
    state SRCBLEND = SRCALPHA
    state DESTBLEND = INVSRCALPHA
  end
end

technique Render3D
  pass P0
    vertex Inputs VS3D
    fragment PS
    state ZENABLE = TRUE
    state ZWRITEENABLE = TRUE
  end
end

technique Render3DAlpha
  pass P0
    vertex Inputs VS3D
    fragment PS
    state ZENABLE = TRUE
    state ZWRITEENABLE = FALSE
    state ALPHABLENDENABLE = TRUE
    state SRCBLEND = SRCALPHA
    state DESTBLEND = INVSRCALPHA
  end
end

technique Render3DAlphaTest
  pass P0
    vertex Inputs VS3D
    fragment PS
    state ZENABLE = TRUE
    state ZWRITEENABLE = TRUE
    state ALPHATESTENABLE = TRUE
    state ALPHABLENDENABLE = TRUE
    state SRCBLEND = SRCALPHA
    state DESTBLEND = INVSRCALPHA
  end
end
