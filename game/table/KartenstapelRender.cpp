// How a pile appears on the table: its render-list entry, placement, hit test and drawing
// (its picture, the icons of its empty-pile rules and its highlight). The table renderer and
// the card manager's picking call these; the rest of the pile lives in Kartenstapel.cpp.
//
// [SECTION] Helpers
// [SECTION] Render object and hit test
// [SECTION] Drawing

#include "game/table/Kartenstapel.h"

#include "game/table/Kartenset.h"

#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/SpriteDrawParams.h"
#include "engine/graphics/Texture.h"

#include <vector>

namespace Solitaire {

// [SECTION] Helpers

namespace {

// The colour of the empty-pile rule icons: white at half opacity.
const D3DXCOLOR RULE_ICON_COLOUR(1.0f, 1.0f, 1.0f, 128.0f / 255.0f);

// Draws a texture stretched (uniformly, fitting inside) into the rectangle, without rotation,
// each piece turning about the middle of its source.
void drawStretched(Lanthorn::BaseSprite& sprite, Lanthorn::Texture2D* texture, const Lanthorn::RectF& rect,
                   const D3DXCOLOR& colour)
{
    if (!texture)
        return;
    std::vector<Lanthorn::SpriteDrawPiece> pieces;
    Lanthorn::buildSpriteDrawPiecesInRect(pieces, texture->getRect(), rect, Lanthorn::SDP_STRETCH,
                                          Lanthorn::SDP_STRETCH);
    const D3DCOLOR packed = DWORD(colour);
    for (const Lanthorn::SpriteDrawPiece& piece : pieces) {
        const D3DXVECTOR2 centre(float(piece.sourceRect.right - piece.sourceRect.left) * 0.5f,
                                 float(piece.sourceRect.bottom - piece.sourceRect.top) * 0.5f);
        sprite.draw2D(texture, &piece.sourceRect, &piece.scaling, &centre, 0.0f, &piece.translation, packed);
    }
}

} // namespace

// [SECTION] Render object and hit test

void Kartenstapel::addToRenderList(RenderContext&, RenderList& list)
{
    if (m_drawStapel)
        list.add(this, m_renderIndex);
}

Lanthorn::SpriteDrawParams Kartenstapel::getBoundingRect()
{
    Lanthorn::RectF rect;
    getTableRect(rect, nullptr);
    return Lanthorn::SpriteDrawParams(rect, 0.0f, D3DXVECTOR2(0.5f, 0.5f),
                                      Lanthorn::SpriteDrawParams::CENTRE_RELATIVE);
}

Lanthorn::Texture2D* Kartenstapel::getTexture()
{
    return m_kartenset ? m_kartenset->shape : nullptr;
}

float Kartenstapel::hitTest(const PickArea& area)
{
    Lanthorn::RectF rect;
    getTableRect(rect, area.camera);
    if (area.precise) {
        const D3DXVECTOR2 point = area.centre();
        const bool inside = point.x >= rect.left && point.x <= rect.right && point.y >= rect.top &&
                            point.y <= rect.bottom;
        return inside ? 1.0f : 0.0f;
    }
    Lanthorn::RectF overlap;
    if (!intersectRects(overlap, rect, area.area))
        return 0.0f;
    const float width = overlap.right - overlap.left;
    return width * width;
}

// [SECTION] Drawing

void Kartenstapel::render(RenderContext& context)
{
    if (!m_drawStapel || !m_kartenset || !m_style || !context.spriteRenderer)
        return;
    Lanthorn::BaseSprite& sprite = *context.spriteRenderer;
    Lanthorn::RectF rect;
    getTableRect(rect, context.camera);

    drawStretched(sprite, m_kartenset->getStapel(m_stapelTyp), rect, D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));

    if (m_acceptKartenFarbeLeer != FARBE_NICHTS && m_acceptKartenWertLeer != WERT_NICHTS) {
        drawStretched(sprite, m_kartenset->getFarbeIcon(m_acceptKartenFarbeLeer), rect, RULE_ICON_COLOUR);
        drawStretched(sprite, m_kartenset->getWertIcon(m_acceptKartenWertLeer), rect, RULE_ICON_COLOUR);
    }

    if (m_selectState != 0 && m_kartenset->mark) {
        // The highlight keeps each piece's own placement.
        std::vector<Lanthorn::SpriteDrawPiece> pieces;
        Lanthorn::buildSpriteDrawPiecesInRect(pieces, m_kartenset->mark->getRect(), rect, Lanthorn::SDP_STRETCH,
                                              Lanthorn::SDP_STRETCH);
        const D3DCOLOR packed = DWORD(m_selectColor);
        for (const Lanthorn::SpriteDrawPiece& piece : pieces)
            sprite.draw2D(m_kartenset->mark, &piece.sourceRect, &piece.scaling, &piece.rotationCentre,
                          piece.rotation, &piece.translation, packed);
    }
}

} // namespace Solitaire
