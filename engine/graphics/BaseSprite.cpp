/*
 * Implements the parts of the sprite interface that are the same for both renderers. Calls that
 * take a BaseTexture settle the source rectangle first, then the device texture, and end in the
 * virtual DrawSprite2D or drawD3D3D of the derived class. The placing and fitting forms have a
 * list of pieces built and draw each piece as one quad, without keeping anything between calls.
 * Nothing here begins or ends a batch, so the caller has to do that around the draws.
 */
#include "engine/graphics/BaseSprite.h"

#include "engine/graphics/Texture.h"

#include <vector>

namespace Lanthorn {

// [SECTION] Texture helpers

RECT BaseSprite::rectOfUse(BaseTexture* texture)
{
    // A null texture passes through this cast as null, fails the device check below as well, and
    // ends as the empty rectangle.
    if (auto* texture2D = dynamic_cast<Texture2D*>(texture))
        return texture2D->getRect();
    DeviceTexture2D* device = texture ? texture->get2DTexture() : nullptr;
    if (!device)
        return RECT{0, 0, 0, 0};
    // Without a rectangle of its own the texture is used whole, so a 256 by 128 device texture
    // gives {0, 0, 256, 128}.
    return RECT{0, 0, LONG(device->getWidth()), LONG(device->getHeight())};
}

DeviceTexture2D* BaseSprite::deviceTextureOf(BaseTexture* texture)
{
    // A Texture2D answers with getTextureRef (resumed when suspended, use stamped).
    return texture ? texture->get2DTexture() : nullptr;
}

// [SECTION] One quad

bool BaseSprite::draw2D(BaseTexture* texture, const RECT* sourceRect, const D3DXVECTOR2* scaling,
                        const D3DXVECTOR2* rotationCentre, float rotation, const D3DXVECTOR2* translation,
                        D3DCOLOR colour)
{
    if (!texture)
        return false;
    const RECT source = sourceRect ? *sourceRect : rectOfUse(texture);
    DeviceTexture2D* device = deviceTextureOf(texture);
    return DrawSprite2D(device, &source, scaling, rotationCentre, rotation, translation, colour);
}

// [SECTION] Placed sprites

bool BaseSprite::drawTexture(BaseTexture* texture, const RECT* sourceRect, const SpriteDrawParams& placement,
                             SpriteDrawPartMode horizontal, SpriteDrawPartMode vertical, D3DCOLOR colour)
{
    if (!texture)
        return false;
    const RECT source = sourceRect ? *sourceRect : rectOfUse(texture);
    // Each piece carries its own source part, scaling, rotation and translation, so the loop needs
    // no further geometry. An empty list draws nothing and returns false.
    std::vector<SpriteDrawPiece> pieces;
    buildSpriteDrawPieces(pieces, placement, source, horizontal, vertical);
    bool drew = false;
    for (const SpriteDrawPiece& piece : pieces) {
        if (draw2D(texture, &piece.sourceRect, &piece.scaling, &piece.rotationCentre, piece.rotation,
                   &piece.translation, colour))
            drew = true;
    }
    return drew;
}

bool BaseSprite::drawD3DTexture(DeviceTexture2D* const& texture, const RECT* sourceRect,
                                const SpriteDrawParams& placement, SpriteDrawPartMode horizontal,
                                SpriteDrawPartMode vertical, D3DCOLOR colour)
{
    // A bare device texture offers no rectangle of use to fall back on, so the caller must give
    // the source rectangle here, unlike in drawTexture.
    if (!texture || !sourceRect)
        return false;
    std::vector<SpriteDrawPiece> pieces;
    buildSpriteDrawPieces(pieces, placement, *sourceRect, horizontal, vertical);
    bool drew = false;
    for (const SpriteDrawPiece& piece : pieces) {
        if (DrawSprite2D(texture, &piece.sourceRect, &piece.scaling, &piece.rotationCentre, piece.rotation,
                         &piece.translation, colour))
            drew = true;
    }
    return drew;
}

// [SECTION] Fitted into a rectangle

namespace {

// Whether the draw's own result answers for a fitting: only the single quad of clamp (1)
// and stretch (4) does; the other fittings answer true.
bool answerOfFitting(int rule, bool lastDraw)
{
    // With rule 1 or 4 a failed draw is reported, and so is an empty piece list, because the
    // callers start from false. Under another rule the callers return true even when each piece
    // failed.
    return (rule == 1 || rule == 4) ? lastDraw : true;
}

} // namespace

bool BaseSprite::drawTextureInRect(BaseTexture* texture, const RECT* sourceRect, const RectF& destination,
                                   SpriteDrawPartMode horizontal, SpriteDrawPartMode vertical, D3DCOLOR colour)
{
    if (!texture)
        return false;
    const RECT source = sourceRect ? *sourceRect : rectOfUse(texture);
    std::vector<SpriteDrawPiece> pieces;
    const int rule = fitSpriteDrawPiecesInRect(pieces, source, destination, horizontal, vertical);
    // Each pass overwrites the result, so it ends as that of the last piece. That is enough
    // because answerOfFitting uses it only for the rules that give a single quad.
    bool result = false;
    for (const SpriteDrawPiece& piece : pieces)
        result = draw2D(texture, &piece.sourceRect, &piece.scaling, nullptr, 0.0f, &piece.translation, colour);
    return answerOfFitting(rule, result);
}

bool BaseSprite::drawD3DTextureInRect(DeviceTexture2D* const& texture, const RECT* sourceRect,
                                      const RectF& destination, SpriteDrawPartMode horizontal,
                                      SpriteDrawPartMode vertical, D3DCOLOR colour)
{
    if (!texture || !sourceRect)
        return false;
    // These pieces are axis-aligned: the fitting yields scaling and translation only, hence the
    // null rotation centre and zero angle below.
    std::vector<SpriteDrawPiece> pieces;
    const int rule = fitSpriteDrawPiecesInRect(pieces, *sourceRect, destination, horizontal, vertical);
    bool result = false;
    for (const SpriteDrawPiece& piece : pieces)
        result = DrawSprite2D(texture, &piece.sourceRect, &piece.scaling, nullptr, 0.0f, &piece.translation, colour);
    return answerOfFitting(rule, result);
}

// [SECTION] 3D

bool BaseSprite::draw3D(BaseTexture* texture, const RECT* sourceRect, const D3DXVECTOR3* scaling,
                        const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation, const D3DXVECTOR3* centre,
                        D3DCOLOR colour)
{
    if (!texture)
        return false;
    const RECT source = sourceRect ? *sourceRect : rectOfUse(texture);
    DeviceTexture2D* device = deviceTextureOf(texture);
    return drawD3D3D(device, &source, scaling, rotation, translation, centre, colour);
}

} // namespace Lanthorn
