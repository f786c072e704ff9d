// Stand-in for the particle file: PartikelManager::load reads no templates yet.

#include "game/progress/PartikelManager.h"

namespace Solitaire {

void PartikelManager::load(Lanthorn::XMLNode& root)
{
}

} // namespace Solitaire
