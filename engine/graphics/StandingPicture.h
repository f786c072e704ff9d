#pragma once
// Lanthorn::StandingPicture: which textures the picture on the screen still shows.
//
// A renderer that redraws only the changed part of the screen leaves the rest of the last
// whole frame standing: the textures drawn there are not drawn again, yet they are on the
// screen. Automatic suspension asks this record before it releases a texture, so that a
// texture of the standing picture keeps its pixels and the next whole frame (a key press, a
// menu) finds it ready instead of decoding and uploading it again inside that frame.

#include <cstdint>

namespace Lanthorn {

class StandingPicture {
public:
    // A frame that draws the whole screen begins now (the texture clock's now): every texture
    // it uses is part of the standing picture until the next whole frame.
    static void noteWholeFrame();
    // Forgets the standing picture (nothing is shown any more, or a test starts afresh).
    static void forget();
    // Whether a texture last used at `lastUse` (texture clock) was drawn since the last whole
    // frame began, so that the screen may still show it. False while no whole frame was noted.
    static bool shows(std::uint64_t lastUse);
};

} // namespace Lanthorn
