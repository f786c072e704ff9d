code A
void main(){}
end
technique T
 pass P
  vertex A
  fragment A
  state CULLMODE = NONE
 end
 pass
  vertex A
  fragment A
 end
end
