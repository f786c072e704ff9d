#pragma once
// Lanthorn::GUIDrawSettings: the process-wide values all GUI drawing shares.
//
// The GUI sprite is the sprite every window draws through: the device's plain sprite until
// the game makes the batched sprite the GUI's at load. The quality-stencil switch chooses how
// windows that clip their children (DRAW_IN_CLIENT_ONLY) get their stencil bits: on, every
// clipping window of a tree takes the next bit in turn; off, windows at the same clipping
// depth share one (cheaper to think about, but a child of one may show through a sibling).

namespace Lanthorn {

class BaseSprite;

class GUIDrawSettings {
public:
    // The GUI sprite; the device's plain sprite while none was set (null without a device).
    static BaseSprite* getSprite();
    // Makes `sprite` the GUI sprite (not owned); null goes back to the plain sprite.
    static void setSprite(BaseSprite* sprite);
    // Whether every clipping window takes its own stencil bit (default: on).
    static bool isQualityStencil() { return s_qualityStencil; }
    static void setQualityStencil(bool on) { s_qualityStencil = on; }

private:
    static inline BaseSprite* s_sprite = nullptr;
    static inline bool s_qualityStencil = true;
};

} // namespace Lanthorn
