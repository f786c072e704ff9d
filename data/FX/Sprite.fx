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

vec4 sampleSlot(int slot, vec2 uv)
{
#if TEX_COUNT > 1
    if (slot == 1) return texture(g_Textur1, uv);
#endif
#if TEX_COUNT > 2
    if (slot == 2) return texture(g_Textur2, uv);
#endif
#if TEX_COUNT > 3
    if (slot == 3) return texture(g_Textur3, uv);
#endif
#if TEX_COUNT > 4
    if (slot == 4) return texture(g_Textur4, uv);
#endif
#if TEX_COUNT > 5
    if (slot == 5) return texture(g_Textur5, uv);
#endif
#if TEX_COUNT > 6
    if (slot == 6) return texture(g_Textur6, uv);
#endif
#if TEX_COUNT > 7
    if (slot == 7) return texture(g_Textur7, uv);
#endif
    return texture(g_Textur0, uv);
}

void main()
{
    o_Colour = sampleSlot(v_Slot, v_TexCoord) * v_Colour;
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
