param float4x4 m[4096] = 1 2 3
technique T
  pass
  end
end
