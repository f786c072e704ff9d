// The interpolation instances every subsystem shares, compiled once into the engine library.

#include "engine/core/Interpolation.h"

namespace Lanthorn {

template class Interpolation<float, float>;
template class Interpolation<D3DXVECTOR2, float>;
template class Interpolation<D3DXVECTOR4, float>;
template class Interpolation<D3DXCOLOR, float>;
template class MultiInterpolation<float, float>;
template class MultiInterpolation<D3DXVECTOR2, float>;
template class MultiInterpolation<D3DXVECTOR4, float>;
template class MultiInterpolation<D3DXCOLOR, float>;

} // namespace Lanthorn
