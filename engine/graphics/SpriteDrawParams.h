#pragma once
// How a texture is placed on screen or fitted into a rectangle.
//
// `SpriteDrawParams` places a sprite (position, size, rotation about a centre); a
// `SpriteDrawPartMode` per axis says how the texture's source rectangle fills the target
// length (scaled, tiled, stretched uniformly, clamped ...). The builders here turn a draw into
// `SpriteDrawPiece`s, one quad each, which the sprites (engine/graphics/BaseSprite.h) draw
// with a 2D transformation. The card table also uses `makeSpriteQuad` for its hit tests; GUI
// options, tutorial pages and story pictures read mode words with `parseSpriteDrawPartMode`.

#include "engine/core/Geometry2D.h"
#include "engine/core/RectF.h"
#include "platform/D3DXMath.h"
#include "platform/WinTypes.h"

#include <string>
#include <vector>

namespace Lanthorn {

class BaseTexture;

// [SECTION] Modes

// How one axis of the source fills the target length. The values are bits; data files give
// exactly one per axis, code may combine stretch or clamp with an alignment.
enum SpriteDrawPartMode : int {
    SDP_NONE = 0,
    SDP_SCALE = 1,            // scale the source to the target length
    SDP_REPEAT = 2,           // tile at 1:1, the last tile cut off
    SDP_STRETCH = 4,          // uniform scale so that the whole source fits inside
    SDP_ALIGN_FRONT = 8,      // with stretch: to the start of the free room
    SDP_ALIGN_BACK = 16,      // with stretch or clamp: to the end of the free room
    SDP_CLAMP = 32,           // 1:1, centred or aligned to the end
    SDP_STRETCH_NUMBER = 64,  // this axis scaled to the target, the other repeats at that scale
    SDP_REPEAT_INT = 128,     // tiled a whole number of times, tiles scaled to fill
};

// Combines two modes (e.g. SDP_STRETCH | SDP_ALIGN_BACK).
constexpr SpriteDrawPartMode operator|(SpriteDrawPartMode a, SpriteDrawPartMode b)
{
    return static_cast<SpriteDrawPartMode>(static_cast<int>(a) | static_cast<int>(b));
}

// The mode of a word as data files write it ("SDP_REPEAT" or "REPEAT", any case); SDP_NONE
// for any other word.
SpriteDrawPartMode parseSpriteDrawPartMode(const std::wstring& word);

// [SECTION] Records

struct SpriteDrawPiece;

// Where a sprite goes: position, size (negative mirrors the axis), rotation in degrees about
// a centre, and flags saying how the centre and position are meant.
struct SpriteDrawParams {
    // Flag: the centre is relative to the size (multiplied by width and height).
    static constexpr int CENTRE_RELATIVE = 1;
    // Flag: the centre is in absolute coordinates (the position is subtracted from it).
    static constexpr int CENTRE_ABSOLUTE = 2;
    // Flag: the position names where the centre goes (the centre is subtracted from it).
    static constexpr int POSITION_IS_CENTRE = 4;

    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float centreX = 0.0f;
    float centreY = 0.0f;
    float rotation = 0.0f; // degrees
    int flags = 0;

    // Everything 0.
    SpriteDrawParams() = default;
    // From position, size, rotation (degrees), centre and flags.
    SpriteDrawParams(const D3DXVECTOR2& position, const D3DXVECTOR2& size, float rotationDegrees,
                     const D3DXVECTOR2& centre, int flags_ = 0);
    // Position = the rectangle's top-left corner, size = its width and height.
    SpriteDrawParams(const RectF& rect, float rotationDegrees, const D3DXVECTOR2& centre, int flags_ = 0);
    // The placement one piece of a split draw stands for: its translation, its source size
    // times its scaling, its rotation centre and its rotation in degrees; flags 0.
    explicit SpriteDrawParams(const SpriteDrawPiece& piece);
};

// One quad of a split draw. The builders leave the texture null (the caller draws with its
// own); the source rectangle is in texture pixels, the rotation in radians.
struct SpriteDrawPiece {
    BaseTexture* texture = nullptr;
    RECT sourceRect{0, 0, 0, 0};
    float rotation = 0.0f;
    D3DXVECTOR2 rotationCentre{0.0f, 0.0f};
    D3DXVECTOR2 scaling{0.0f, 0.0f};
    D3DXVECTOR2 translation{0.0f, 0.0f};
};

// [SECTION] Builders

// The most pieces one draw may produce; a tiny source tiled over a huge target stops there.
constexpr std::size_t kMaxSpriteDrawPieces = 65536;

// Appends the pieces of a placed sprite (the placement's rotation carried by every piece).
// Nothing for a source without width or height.
void buildSpriteDrawPieces(std::vector<SpriteDrawPiece>& out, const SpriteDrawParams& placement,
                           const RECT& sourceRect, SpriteDrawPartMode horizontal, SpriteDrawPartMode vertical);

// Appends the pieces that fit the source into the destination rectangle (no rotation).
// Nothing for a source without width or height.
void buildSpriteDrawPiecesInRect(std::vector<SpriteDrawPiece>& out, const RECT& sourceRect,
                                 const RectF& destination, SpriteDrawPartMode horizontal,
                                 SpriteDrawPartMode vertical);

// The fitting the sprites' in-rectangle drawing uses: like `buildSpriteDrawPiecesInRect` but
// it stops after the first fitting rule that applies. Returns that rule's number (1 clamp,
// 4 stretch, 5-11 the scale, repeat and repeat-int combinations) or 0 when none applies.
int fitSpriteDrawPiecesInRect(std::vector<SpriteDrawPiece>& out, const RECT& sourceRect,
                              const RectF& destination, SpriteDrawPartMode horizontal,
                              SpriteDrawPartMode vertical);

// The placement's 2D matrix: centre and position after the flags, then a rotation about the
// centre and the move to the position.
void makeSpriteTransform(D3DXMATRIX& out, const SpriteDrawParams& placement);

// The sprite's four corners (0,0), (width,0), (width,height), (0,height) placed by
// `makeSpriteTransform`, as a quad for hit tests.
void makeSpriteQuad(Lanthorn2DQuad& out, const SpriteDrawParams& placement);

} // namespace Lanthorn
