include "self.fxh"
technique T
pass
vertex A
end
end
