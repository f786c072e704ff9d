#pragma once
// Solitaire::MyGlobals: the game's user settings and its framed-box drawer.
//
// The program entry makes one and hands it to the engine as its settings hook. The engine has
// it read and write the game's node "API_PARAMS" of the settings file "config.cfg":
//
//     <API_PARAMS MOUSE_CURSOR="3">
//         <VOLUME SOUNDVOLUME="75" MUSICVOLUME="50"/>
//         <SOLITAIRE .../>   (the style manager's choice of look, kept whole)
//     </API_PARAMS>
//
// and calls it once the device exists, when it loads the texture "RECTS" of
// "Data\Menu\rects.tex". That texture holds sets of nine box pieces in a grid of 100 by 100
// pixel cells (each set: nine 30 by 30 pieces in a 90 by 90 square); a framed box draws three
// layers of such pieces into a rectangle, corners at their size and edges and centre stretched.
// A value of the settings file that is no number, or a cursor style the game has no cursor for,
// is logged with the file and line and the current value stays.
//
// [SECTION] MyGlobals

#include "engine/core/LanthornEngine.h"
#include "engine/core/XMLNode.h"
#include "platform/WinTypes.h"

namespace Lanthorn {
class BaseSprite;
class Texture2D;
} // namespace Lanthorn

namespace Solitaire {

// [SECTION] MyGlobals

// The game's settings hook (see the file comment): the volumes, the mouse cursor style, the
// number of gods, the style manager's node "SOLITAIRE", and the pieces of the box texture.
class MyGlobals : public Lanthorn::UserGlobals {
public:
    // Cursor styles: 0 to 2 are the game's drawn pointers, 3 the system arrow.
    static constexpr int CURSOR_SYSTEM_ARROW = 3;
    // The nine pieces of a box in drawing order: top-left, top, top-right, left, centre,
    // right, bottom-left, bottom, bottom-right.
    static constexpr int PIECE_COUNT = 9;

    // Music 50 %, sound 75 %, the system arrow, three gods, an empty game node, no texture.
    MyGlobals();
    ~MyGlobals() override;
    MyGlobals(const MyGlobals&) = delete;
    MyGlobals& operator=(const MyGlobals&) = delete;

    // Reads the volumes (applied to the sound and music managers when "VOLUME" is there),
    // the cursor style and a copy of "SOLITAIRE"; missing keys keep the current values.
    // Always true: a damaged value is logged and skipped.
    bool loadParams(Lanthorn::XMLNode& apiParams) override;
    // Adds "VOLUME" with both volumes, "MOUSE_CURSOR" and a copy of the game node named
    // "SOLITAIRE". Always true.
    bool saveParams(Lanthorn::XMLNode& apiParams) override;
    // Once the device exists: loads "Data\Menu\rects.tex" into the device's texture manager,
    // takes its texture "RECTS" (logged when missing) and sets the base pieces. Always true.
    bool onPostInit(Lanthorn::EngineParams& params) override;

    // The volumes in percent.
    float getMusicVolume() const { return m_musicVolume; }
    float getSoundVolume() const { return m_soundVolume; }
    // Store the volume clamped to [0, 100] and apply both volumes to the managers.
    void setMusicVolume(const float& volume);
    void setSoundVolume(const float& volume);

    // The cursor style; setting only stores it, the caller applies it.
    int getMouseCursor() const { return m_mouseCursor; }
    void setMouseCursor(const int& style) { m_mouseCursor = style; }

    // The number of god powers (sizes the god bars and each profile's god data).
    int getGodCount() const { return m_godCount; }
    void setGodCount(int count) { m_godCount = count; }

    // The node "SOLITAIRE" last read (empty when none): the style manager reads the player's
    // choice from it while loading and writes it back before the settings are saved.
    Lanthorn::XMLNode& getGameNode() { return m_gameNode; }

    // The texture "RECTS", null before post-initialisation or when it is missing.
    Lanthorn::Texture2D* getBoxTexture() const { return m_boxTexture; }

    // Draws a framed box into `target` in the device's batched sprite (inside its batch): the
    // pieces of set (row, set1) tinted colour1, then those of (row, set2 + 3) tinted colour2,
    // then those of (row, set3 + 6) tinted colour3. The corner size shrinks to half the
    // smaller side when it does not fit; a target given back to front is turned round. A layer
    // of colour 0 and a piece of no area draw nothing; without the texture nothing is drawn.
    void drawFramedBox(const RECT& target, int corner, D3DCOLOR colour1, D3DCOLOR colour3, D3DCOLOR colour2,
                       int row, int set1, int set3, int set2);
    // The same into the given sprite.
    void drawFramedBox(Lanthorn::BaseSprite& sprite, const RECT& target, int corner, D3DCOLOR colour1,
                       D3DCOLOR colour3, D3DCOLOR colour2, int row, int set1, int set3, int set2);

    // The selected pieces become the base pieces moved 100 x column right and 100 x row down.
    void selectPieces(int row, int column);
    // The nine selected pieces, in drawing order.
    const RECT* getSelectedPieces() const { return m_selectedPieces; }

private:
    void readVolumes(const Lanthorn::XMLNode& volume);
    void readMouseCursor(const Lanthorn::XMLNode& apiParams);
    void applyVolumes() const;
    void setBasePieces();

    Lanthorn::XMLNode m_gameNode;
    float m_musicVolume = 50.0f;
    float m_soundVolume = 75.0f;
    int m_mouseCursor = CURSOR_SYSTEM_ARROW;
    int m_godCount = 3;
    Lanthorn::Texture2D* m_boxTexture = nullptr; // held by the device's texture manager
    RECT m_basePieces[PIECE_COUNT] = {};
    RECT m_selectedPieces[PIECE_COUNT] = {};
};

} // namespace Solitaire
