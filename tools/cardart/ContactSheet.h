#pragma once
// A preview of everything the generator draws on one PNG: the 52 faces of each card set
// small, its backs, star card, joker and the overlays laid over a face, and the
// backgrounds. Artists look at it after changing a drawing; the build does not make it, the
// card-art tests write one into test-output/.

#include "Backgrounds.h"
#include "CardSet.h"

#include <string>
#include <vector>

namespace Cardart {

// Writes the sheet to `path`; false, with a message on stderr, when it cannot.
bool writeContactSheet(const std::vector<const CardSet*>& sets, const std::vector<Background>& backgrounds,
                       const std::string& path);

} // namespace Cardart
