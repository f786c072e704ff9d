// a tinted, textured quad
include "common.fxh"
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
  out vec4 o_Colour;
  void main() { o_Colour = g_Tint; if (!lan_alphaTest(o_Colour.a)) discard; }
end
technique Render2D
  @int TEX_COUNT = TEX_COUNT
  pass P0
    @float fScaleX = 1.5
    vertex VS Common
    fragment PS
    state ALPHABLENDENABLE = TRUE
    state SRCBLEND = SRCALPHA
    sampler g_Textur0 MINFILTER = POINT
  end
end
