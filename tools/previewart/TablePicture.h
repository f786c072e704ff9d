#pragma once
// Pictures of the card table: the shipped card sets (by default "Classic") and the "Felt"
// background from the mounted archive, a camera that shows the whole table, one batched draw of
// the table's render list (as the table renderer draws it), and PNG files. The preview tool
// (previewart) draws the free-game screen's pictures with them; the table picture tests share
// them.

#include "game/progress/SolitaireCamera.h"
#include "game/table/Background.h"
#include "game/table/KartenObjekt.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenset.h"
#include "game/table/StyleManager.h"

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/Sprite.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace Solitaire {

// Adds a shipped card set from the archive (by default "Classic") and selects it; false when
// the archive does not hold it.
inline bool selectShippedKartenset(const std::wstring& file = L"data\\Cardsets\\Classic.kset")
{
    Lanthorn::XMLNode root;
    if (!Lanthorn::readXML(root, file, 0))
        return false;
    auto* kartenset = new Kartenset(root, file);
    kartenset->setActive(true);
    StyleManager::getInstance()->addKartenset(kartenset);
    StyleManager::getInstance()->selectKartenset(kartenset);
    kartenset->release();
    return true;
}

// Adds the shipped "Felt" background from the archive and selects it, so table pictures show
// the table as a player sees it; false when the archive does not hold it.
inline bool selectShippedBackground()
{
    Lanthorn::XMLNode root;
    const std::wstring file = L"data\\Backgrounds\\Felt.bgr";
    if (!Lanthorn::readXML(root, file, 0))
        return false;
    auto* background = new Background(root, file);
    StyleManager::getInstance()->addBackground(background);
    StyleManager::getInstance()->selectBackgroundByName(background->getName());
    const bool shown = background->getTexture() != nullptr;
    background->release();
    return shown;
}

// Lets the camera show the whole table (a deal may let the table reach past the screen, for
// the player to scroll), with `margin` of its width and height left free on each side.
inline void fitCameraToTable(SolitaireCamera& camera, float margin = 0.0f)
{
    const Lanthorn::RectF bounds = Kartenmanager::getInstance()->getTableBounds();
    const float marginX = (bounds.right - bounds.left) * margin;
    const float marginY = (bounds.bottom - bounds.top) * margin;
    camera.setClampToLimits(false);
    camera.fitToRect(D3DXVECTOR2(bounds.left - marginX, bounds.top - marginY),
                     D3DXVECTOR2(bounds.right + marginX, bounds.bottom + marginY), false, 0.0f);
}

// Collects the table's render list through the context, sorts it and draws it in one sprite
// batch; false when the batch does not begin.
inline bool drawTableBatch(RenderContext& context, Lanthorn::Sprite& sprite)
{
    RenderList list;
    Kartenmanager::getInstance()->addToRenderList(context, list);
    list.sortByDepth();
    if (!sprite.Begin(Lanthorn::SPRITE_ALPHABLEND))
        return false;
    for (const RenderListEntry& entry : list.getEntries())
        entry.getObjekt()->render(context);
    sprite.End();
    return true;
}

// Writes pixels (0xAARRGGBB, rows from the top) as a PNG file, making its folder; the path
// written, or empty on failure.
inline std::string writeTablePng(const std::vector<DWORD>& pixels, const unsigned& width, const unsigned& height,
                                 const std::filesystem::path& path)
{
    std::vector<std::uint8_t> bytes;
    const auto* data = reinterpret_cast<const std::uint8_t*>(pixels.data());
    if (!Lanthorn::encodePngToMemory(data, width, height, bytes))
        return std::string();
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return out.good() ? path.string() : std::string();
}

} // namespace Solitaire
