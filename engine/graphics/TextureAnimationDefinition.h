#pragma once
// Reading texture animation definitions: the helpers behind `Texture2DAnimation::load` and
// the angle sets of `Texture2DAnimation360` (both defined in TextureAnimationDefinition.cpp).
//
// A definition is an ANIMATION_2D element of an animation file (TextureAnimationLibrary.h) or
// any node with the same keys. Its frames are composed of parts (FRAME), cut from a grid on a
// texture (FRAMES with FRAME_PARAMS) and reordered by ORDER entries such as "3 x 5 - 2"
// (frames 5 down to 2, three times) or "rand 2 5 x 0 - 3". The helpers here are open so that
// tests and tools can check them one by one.
//
// Hostile definitions are bounded: at most MAX_GRID_FRAMES cells per grid, at most
// MAX_ORDERED_FRAMES frames from one ORDER, at most MAX_NUMBERED_IMAGES images per
// LOAD_PARAMS, and numbered file names only from integer conversions. What is skipped is
// logged with the file being read.
//
// [SECTION] Limits
// [SECTION] Source of log lines
// [SECTION] Helpers

#include "engine/graphics/Texture2DAnimation.h"

#include <string>
#include <vector>

namespace Lanthorn {

class XMLNode;

// [SECTION] Limits

// The most frames one grid (FRAME_PARAMS) cuts.
constexpr unsigned MAX_GRID_FRAMES = 4096;
// The most frames one ORDER node produces.
constexpr unsigned MAX_ORDERED_FRAMES = 65536;
// The most image files one LOAD_PARAMS element tries (angles x images).
constexpr unsigned MAX_NUMBERED_IMAGES = 4096;
// The longest numbered file name, in characters.
constexpr unsigned MAX_NUMBERED_FILE_NAME = 1024;

// [SECTION] Source of log lines

// Names the file whose definitions are being read, for the log lines of the readers, while
// it lives; the previous name comes back afterwards. The animation library sets it.
class AnimationDefinitionSource {
public:
    explicit AnimationDefinitionSource(const std::wstring& fileName);
    ~AnimationDefinitionSource();
    AnimationDefinitionSource(const AnimationDefinitionSource&) = delete;
    AnimationDefinitionSource& operator=(const AnimationDefinitionSource&) = delete;

    // The file being read, or "animation definition" when none is named.
    static const std::wstring& current();

private:
    std::wstring m_previous;
};

// [SECTION] Helpers

// A number truncated toward zero into the range of a rectangle edge; NaN gives 0.
LONG truncateToEdge(double value);

// Width and height of a rectangle, worked out without integer overflow.
D3DXVECTOR2 rectSize(const RECT& rect);

// A double as a float; values beyond the float range become infinities (never undefined).
float toFloat(double value);

// A number truncated toward zero into the range of a rectangle edge; NaN gives 0.
LONG truncateToEdge(double value);

// Width and height of a rectangle, worked out without integer overflow.
D3DXVECTOR2 rectSize(const RECT& rect);

// A double as a float; values beyond the float range become infinities (never undefined).
float toFloat(double value);

// The blank-separated numbers of an attribute, read as floats; empty when it is missing.
std::vector<float> readFloatList(const XMLNode& node, const std::wstring& key);

// The new frame list an ORDER node describes over `source` (which is not changed): every
// bare value is one entry, handled in order (see the file comment).
std::vector<AnimationFrame> readFrameOrder(const XMLNode& order, const std::vector<AnimationFrame>& source);

// The frames a FRAME_PARAMS node cuts from `texture` (grid, scale factors, borders,
// reverse), before its ORDER.
std::vector<AnimationFrame> cutFrameGrid(Texture2D& texture, const XMLNode& frameParams);

// Fills a numbered file-name pattern with the angle and the image index, in that order.
// Only integer conversions (d i u x X o, with flags, width and precision) and "%%" are
// accepted, at most two; false for any other pattern or a result longer than
// MAX_NUMBERED_FILE_NAME.
bool formatNumberedFileName(const std::wstring& pattern, unsigned angle, unsigned index, std::wstring& out);

} // namespace Lanthorn
