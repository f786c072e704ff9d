// How a card appears on the table: its rectangle through the camera, its sort depth, its hit
// test and its drawing with shadow, face or back, marks, lock and key pictures and highlight.
// The table renderer and the card manager's picking call these; the rest of the card lives in
// Karte.cpp.
//
// [SECTION] Helpers
// [SECTION] Placement and depth
// [SECTION] Hit test
// [SECTION] Drawing

#include "game/table/Karte.h"

#include "game/progress/SolitaireCamera.h"
#include "game/table/Kartenset.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"

#include "engine/core/Geometry2D.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/SpriteDrawParams.h"
#include "engine/graphics/Texture.h"
#include "platform/D3DXMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace Solitaire {

// [SECTION] Helpers

namespace {

// Texels at or below this alpha do not count as part of the card for the texture check.
constexpr float HIT_ALPHA_THRESHOLD = 32.0f / 255.0f;

// The picture a card shows face up: the joker face, the star picture of its value, or the face
// of its suit and value; null when the card set has none.
Lanthorn::Texture2D* facePicture(const Kartenset& kartenset, const bool& joker, const Farbe& farbe,
                                 const Wert& wert)
{
    if (joker)
        return kartenset.joker;
    if (farbe == FARBE_EXTRA)
        return kartenset.getExtra(wert);
    return kartenset.getFace(farbe, wert);
}

// A colour with red, green and blue multiplied by the tint and alpha by `alphaFactor`.
D3DXCOLOR tinted(const D3DXCOLOR& colour, const D3DXCOLOR& tint, const float& alphaFactor)
{
    return D3DXCOLOR(colour.r * tint.r, colour.g * tint.g, colour.b * tint.b, colour.a * alphaFactor);
}

// The placement of a card's rectangle: edges truncated toward zero to whole numbers, turned by
// `rotationDegrees` about its middle.
Lanthorn::SpriteDrawParams placementOf(const Lanthorn::RectF& rect, const float& rotationDegrees)
{
    const Lanthorn::RectF whole(std::trunc(rect.left), std::trunc(rect.top), std::trunc(rect.right),
                                std::trunc(rect.bottom));
    return Lanthorn::SpriteDrawParams(whole, rotationDegrees, D3DXVECTOR2(0.5f, 0.5f),
                                      Lanthorn::SpriteDrawParams::CENTRE_RELATIVE);
}

// True when `area` lies wholly outside the circle through the rectangle's corners (with a
// unit to spare for the truncated edges): however the card is turned about its middle, it
// cannot touch the area. Most cards are this far from most points a pick asks about.
bool beyondReach(const Lanthorn::RectF& rect, const Lanthorn::RectF& area)
{
    const float cx = (rect.left + rect.right) * 0.5f;
    const float cy = (rect.top + rect.bottom) * 0.5f;
    const float hw = (rect.right - rect.left) * 0.5f;
    const float hh = (rect.bottom - rect.top) * 0.5f;
    const float reach = std::sqrt(hw * hw + hh * hh) + 2.0f;
    const float nearX = std::clamp(cx, std::min(area.left, area.right), std::max(area.left, area.right));
    const float nearY = std::clamp(cy, std::min(area.top, area.bottom), std::max(area.top, area.bottom));
    const float dx = nearX - cx;
    const float dy = nearY - cy;
    return dx * dx + dy * dy > reach * reach;
}

// Draws every piece of a card with `texture`. The face and its shadow use each piece's own
// source rectangle; any other layer uses its texture's whole rectangle, scaled so that it
// covers the same quad as the face.
void drawPieces(Lanthorn::BaseSprite& sprite, Lanthorn::Texture2D* texture,
                const std::vector<Lanthorn::SpriteDrawPiece>& pieces, const bool& pieceSource,
                const D3DXVECTOR2& offset, const D3DXCOLOR& colour)
{
    if (!texture)
        return;
    const RECT own = texture->getRect();
    const float ownW = float(own.right - own.left);
    const float ownH = float(own.bottom - own.top);
    const D3DCOLOR packed = DWORD(colour);
    for (const Lanthorn::SpriteDrawPiece& piece : pieces) {
        const D3DXVECTOR2 translation = piece.translation + offset;
        if (pieceSource) {
            sprite.draw2D(texture, &piece.sourceRect, &piece.scaling, &piece.rotationCentre, piece.rotation,
                          &translation, packed);
            continue;
        }
        if (ownW <= 0.0f || ownH <= 0.0f)
            return;
        const D3DXVECTOR2 scaling(piece.scaling.x * float(piece.sourceRect.right - piece.sourceRect.left) / ownW,
                                  piece.scaling.y * float(piece.sourceRect.bottom - piece.sourceRect.top) / ownH);
        sprite.draw2D(texture, &own, &scaling, &piece.rotationCentre, piece.rotation, &translation, packed);
    }
}

} // namespace

// [SECTION] Placement and depth

void Karte::getTableRect(Lanthorn::RectF& out, SolitaireCamera* camera, const bool& animated) const
{
    getTableRect(out, animated);
    if (!camera)
        return;
    // The same mapping as the camera's tableToScreen: screen = camera position + table x zoom.
    const float zoom = camera->getZoom();
    const D3DXVECTOR2 centre = camera->getPosition() +
                               D3DXVECTOR2((out.left + out.right) * 0.5f, (out.top + out.bottom) * 0.5f) * zoom;
    const float halfW = (out.right - out.left) * 0.5f * zoom;
    const float halfH = (out.bottom - out.top) * 0.5f * zoom;
    out = Lanthorn::RectF(centre.x - halfW, centre.y - halfH, centre.x + halfW, centre.y + halfH);
}

Lanthorn::SpriteDrawParams Karte::getBoundingRect()
{
    Lanthorn::RectF rect;
    getTableRect(rect, nullptr, true);
    return placementOf(rect, rotation.current + selectRotation.current);
}

Lanthorn::Texture2D* Karte::getTexture()
{
    if (!m_kartenset)
        return nullptr;
    if (m_farbe == FARBE_EXTRA)
        return m_kartenset->getExtra(m_wert);
    return m_kartenset->shape;
}

void Karte::addToRenderList(RenderContext&, RenderList& list)
{
    if (alpha.current == 0.0f)
        return;
    list.add(this, computeRenderDepth(list.stamp));
}

float Karte::computeRenderDepth(const int& stamp)
{
    if (stamp == m_depthStamp || m_waitTimer > 0.0f)
        return m_depth;
    m_depthStamp = stamp;
    const float lift = (1.0f - position.position) * 50.0f;
    const bool held = m_heldLevel != 0;

    // Mostly every card below shares this one's held state: each gives its depth at once (a
    // circle of links ends at the card whose stamp is already set).
    float highest = 0.0f;
    bool mixed = false;
    for (const Karte* below : m_kartenBelow)
        mixed = mixed || (below && below != this && (below->m_heldLevel != 0) != held);
    if (!mixed) {
        for (Karte* below : m_kartenBelow)
            if (below && below != this)
                highest = std::max(highest, below->computeRenderDepth(stamp));
        return finishRenderDepth(highest, held, lift);
    }

    // Else walk down through the cards below; cards of the other held state are passed through
    // to the ones below them. Each card is visited once, so linked circles end the walk.
    std::vector<Karte*> walk = m_kartenBelow;
    std::vector<Karte*> visited;
    for (std::size_t i = 0; i < walk.size(); ++i) {
        Karte* below = walk[i];
        if (!below || below == this || std::find(visited.begin(), visited.end(), below) != visited.end())
            continue;
        visited.push_back(below);
        if ((below->m_heldLevel != 0) == held)
            highest = std::max(highest, below->computeRenderDepth(stamp));
        else
            walk.insert(walk.end(), below->m_kartenBelow.begin(), below->m_kartenBelow.end());
    }

    return finishRenderDepth(highest, held, lift);
}

float Karte::finishRenderDepth(const float& highest, const bool& held, const float& lift)
{
    float base = highest;
    if (m_kartenBelow.empty())
        base = m_stapel ? m_stapel->getRenderIndex() + highest : float(m_slotNumber);
    m_depth = (held ? 1000.0f : 0.0f) + base + lift + 1.0f;
    return m_depth;
}

// [SECTION] Hit test

float Karte::hitTest(const PickArea& area)
{
    if (!isReady())
        return 0.0f;
    Lanthorn::RectF rect;
    getTableRect(rect, area.camera, true);
    const D3DXVECTOR2 centre = area.centre();
    if (beyondReach(rect, area.precise ? Lanthorn::RectF(centre.x, centre.y, centre.x, centre.y) : area.area))
        return 0.0f;
    const Lanthorn::SpriteDrawParams placement = placementOf(rect, rotation.current + selectRotation.current);
    Lanthorn::Lanthorn2DQuad quad;
    Lanthorn::makeSpriteQuad(quad, placement);

    if (!area.precise) {
        Lanthorn::RectF overlap;
        if (!intersectRects(overlap, quad.getBounds(), area.area))
            return 0.0f;
        const float width = overlap.right - overlap.left;
        return width * width;
    }

    const D3DXVECTOR2 point = area.centre();
    if (!m_kartenset || !m_kartenset->useTextureCheck)
        return quad.contains(point) ? 1.0f : 0.0f;

    // Texture check: the point must land on a texel of the face that is not transparent.
    Lanthorn::Texture2D* face = facePicture(*m_kartenset, m_joker, m_farbe, m_wert);
    if (!face || !face->getTextureRef()) // the pixels, where the face was not drawn since they were loaded
        return 0.0f;
    const RECT source = face->getRect();
    std::vector<Lanthorn::SpriteDrawPiece> pieces;
    Lanthorn::buildSpriteDrawPieces(pieces, placement, source, Lanthorn::SDP_SCALE, Lanthorn::SDP_SCALE);
    for (const Lanthorn::SpriteDrawPiece& piece : pieces) {
        const Lanthorn::SpriteDrawParams own(piece);
        Lanthorn::Lanthorn2DQuad pieceQuad;
        Lanthorn::makeSpriteQuad(pieceQuad, own);
        if (!pieceQuad.contains(point) || own.width == 0.0f || own.height == 0.0f)
            continue;
        D3DXMATRIX transform;
        D3DXMATRIX inverse;
        Lanthorn::makeSpriteTransform(transform, own);
        if (!D3DXMatrixInverse(&inverse, nullptr, &transform))
            continue;
        D3DXVECTOR2 local;
        D3DXVec2TransformCoord(&local, &point, &inverse);
        const float srcW = float(piece.sourceRect.right - piece.sourceRect.left);
        const float srcH = float(piece.sourceRect.bottom - piece.sourceRect.top);
        const float texelX = std::trunc(float(piece.sourceRect.left) + srcW * (local.x / own.width));
        const float texelY = std::trunc(float(piece.sourceRect.top) + srcH * (local.y / own.height));
        if (!(texelX >= 0.0f) || !(texelY >= 0.0f))
            continue;
        float alpha = 0.0f;
        if (face->readAlpha(alpha, unsigned(texelX), unsigned(texelY)) && alpha > HIT_ALPHA_THRESHOLD)
            return 1.0f;
    }
    return 0.0f;
}

// [SECTION] Drawing

void Karte::render(RenderContext& context)
{
    if (!m_kartenset || !m_style || !context.spriteRenderer)
        return;
    Lanthorn::Texture2D* face = facePicture(*m_kartenset, m_joker, m_farbe, m_wert);
    if (!face)
        return;
    Lanthorn::BaseSprite& sprite = *context.spriteRenderer;
    const Kartenset& set = *m_kartenset;
    const Style& style = *m_style;

    // One set of pieces for every layer.
    Lanthorn::RectF rect;
    getTableRect(rect, context.camera, true);
    const Lanthorn::SpriteDrawParams placement = placementOf(rect, rotation.current + selectRotation.current);
    std::vector<Lanthorn::SpriteDrawPiece> pieces;
    Lanthorn::buildSpriteDrawPieces(pieces, placement, face->getRect(), Lanthorn::SDP_SCALE, Lanthorn::SDP_SCALE);
    if (pieces.empty())
        return;

    const float cardAlpha = alpha.current;
    const D3DXVECTOR2 noOffset(0.0f, 0.0f);
    const bool star = m_farbe == FARBE_EXTRA;
    const bool held = m_heldLevel != 0;
    D3DXCOLOR tint(1.0f, 1.0f, 1.0f, 1.0f);

    if (turn.current > 0.5f) {
        // Shading: a resting card that cannot be picked up and is not locked.
        const D3DXVECTOR4& lockEnd = lock.end;
        const bool unlocked = lockEnd.x == 0.0f && lockEnd.y == 0.0f && lockEnd.z == 0.0f && lockEnd.w == 0.0f;
        if (!m_movable && !star && unlocked) {
            const int n = std::clamp(int(m_stapel ? m_stapel->getAbschattung() : 0), 0, 1);
            tint = D3DXCOLOR(style.abschattung[n].r, style.abschattung[n].g, style.abschattung[n].b, 1.0f);
        }

        // Soft shadow: samples x rings copies of the face around the shadow offset.
        const int kind = held ? SHADOW_HELD : SHADOW_RESTING;
        const D3DXCOLOR shadow = tinted(style.shadowColor[kind], tint, cardAlpha);
        const unsigned samples = std::min(style.shadowSamples[kind], Style::SHADOW_MAX_STEPS);
        const unsigned rings = std::min(style.shadowRings[kind], Style::SHADOW_MAX_STEPS);
        if (shadow.a != 0.0f && samples != 0) {
            for (unsigned k = 0; k < samples; ++k) {
                const float angle = float(k) / float(samples) * 2.0f * std::numbers::pi_v<float>;
                for (unsigned j = 1; j <= rings; ++j) {
                    const float radius = float(j) / float(rings) * style.shadowBlur[kind];
                    const D3DXVECTOR2 offset(style.shadowDist[kind].x + radius * std::sin(angle),
                                             style.shadowDist[kind].y + radius * std::cos(angle));
                    drawPieces(sprite, face, pieces, true, offset, shadow);
                }
            }
        }

        drawPieces(sprite, face, pieces, true, noOffset, D3DXCOLOR(tint.r, tint.g, tint.b, cardAlpha));

        if (!star) {
            if (m_wildcard)
                drawPieces(sprite, set.wildcard, pieces, false, noOffset,
                           D3DXCOLOR(tint.r, tint.g, tint.b, cardAlpha));
            if (held && set.mark) {
                // The grabbed card shows the full mark, cards further down the run fade to
                // MARK_MIN of it. A fall-off of 0 or less counts as 1.
                const float falloff = style.markFalloff > 0 ? float(style.markFalloff) : 1.0f;
                const float v = std::clamp(float(m_heldLevel - 1) / falloff, 0.0f, std::max(0.0f, 1.0f - style.markMin));
                drawPieces(sprite, set.mark, pieces, false, noOffset,
                           tinted(set.colorMark, tint, (1.0f - v) * cardAlpha));
            }
        }
    } else {
        Lanthorn::Texture2D* back = set.getBack(StyleManager::getInstance()->getCardsBg(), m_backNumber);
        drawPieces(sprite, back, pieces, false, noOffset, D3DXCOLOR(1.0f, 1.0f, 1.0f, cardAlpha));
    }

    // Key and lock pictures, faded by their motions.
    const float keys[4] = {key.current.x, key.current.y, key.current.z, key.current.w};
    const float locks[4] = {lock.current.x, lock.current.y, lock.current.z, lock.current.w};
    for (int i = 0; i < Kartenset::LOCK_COUNT; ++i) {
        const float product = keys[i] * cardAlpha;
        if (set.getKey(i) && product != 0.0f)
            drawPieces(sprite, set.getKey(i), pieces, false, noOffset, D3DXCOLOR(tint.r, tint.g, tint.b, product));
    }
    for (int i = 0; i < Kartenset::LOCK_COUNT; ++i) {
        const float product = locks[i] * cardAlpha;
        if (set.getLock(i) && product != 0.0f)
            drawPieces(sprite, set.getLock(i), pieces, false, noOffset, D3DXCOLOR(tint.r, tint.g, tint.b, product));
    }

    // Highlight of a resting card.
    if (!held && !star && m_selectState != 0 && set.mark) {
        const D3DXCOLOR highlight = tinted(m_selectColor, tint, cardAlpha);
        if (highlight.a != 0.0f)
            drawPieces(sprite, set.mark, pieces, false, noOffset, highlight);
    }
}

} // namespace Solitaire
