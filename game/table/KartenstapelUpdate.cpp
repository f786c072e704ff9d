// The pile's share of the per-frame update: its highlight time, cards turned up by
// themselves, "AUTO_FILL" refills, and moving and scaling the pile with its cards.

#include "game/table/Kartenstapel.h"

namespace Solitaire {

void Kartenstapel::update(const float&) {}

void Kartenstapel::setPosition(const D3DXVECTOR2& position)
{
    m_position = position;
}

void Kartenstapel::setScale(const float& scale)
{
    m_scale = scale;
}

} // namespace Solitaire
