#pragma once
// Pictures of the card table in tests: the offscreen device with the built archive mounted,
// and the helpers of tools/previewart/TablePicture.h (the shipped card set and background, a
// camera that shows the whole table, one batched draw of the table's render list, PNG files
// written into the build folder for people to look at).
// The table snapshot, table render and table renderer tests share these.

#include "tests/engine/core/BuiltArchive.h"
#include "tests/engine/graphics/SpriteTestSupport.h"
#include "tools/previewart/TablePicture.h"

#include "game/progress/SolitaireCamera.h"
#include "game/table/Background.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenset.h"
#include "game/table/KartenObjekt.h"
#include "game/table/StyleManager.h"

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/Sprite.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Solitaire {

// Starts the offscreen device of the given size with the sprite effect and mounts the built
// archive; the effect, or nullptr when any of them is missing.
inline Lanthorn::Effect* startTablePictureDevice(const unsigned& width, const unsigned& height)
{
    Lanthorn::Effect* effect = startSpriteDevice(width, height, width, height, {{width, height, 60, 22}});
    return effect && mountBuiltArchive() ? effect : nullptr;
}

// Where the camera shows the middle of the card.
inline D3DXVECTOR2 screenPointOf(const SolitaireCamera& camera, Karte* karte)
{
    D3DXVECTOR2 place;
    D3DXVECTOR2 point;
    karte->getPosition(place, true);
    camera.tableToScreen(point, place, false);
    return point;
}

} // namespace Solitaire
