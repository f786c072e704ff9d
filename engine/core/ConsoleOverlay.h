#pragma once
// The developer console on screen.
//
// `ConsoleOverlay` shows the engine's developer console while it is open: a translucent dark
// band over the top third of the screen with the history lines and their answers, the line
// being edited with a cursor mark, and the completion proposals, in the font manager's
// "default" font and style. It listens to the engine's console signals and rebuilds its text
// when they report a change. The program's entry creates one after the engine's
// initialisation and calls `draw` each frame inside the scene, after the table.

#include "engine/core/Signals.h"

#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {

class LanthornEngine;
class Texture2D;
class TypedConsoleCommand;

// See the file comment.
class ConsoleOverlay : public has_slots {
public:
    // The mark drawn at the cursor position of the line being edited.
    static constexpr wchar_t CURSOR_MARK = L'|';
    // The prompt before every typed line.
    static constexpr const wchar_t* PROMPT = L"> ";

    // Connects to the engine's console signals; the band's texture is made at the first draw.
    explicit ConsoleOverlay(LanthornEngine* engine);
    // Releases the band's texture (while the device still exists) and the connections.
    ~ConsoleOverlay() override;
    ConsoleOverlay(const ConsoleOverlay&) = delete;
    ConsoleOverlay& operator=(const ConsoleOverlay&) = delete;

    // Draws the band and the text when the console is open; nothing otherwise. Call between
    // the device's beginScene and endScene.
    void draw();

    // Whether the console is open (as the last toggle reported).
    bool isVisible() const { return m_visible; }

    // The text lines the overlay shows for a history (oldest first, the last line being the
    // one edited): each line after the prompt, its answer lines below an executed line, the
    // edited line with the cursor mark, then its proposals indented. Only the last
    // `maxLines` lines are kept (all with 0 or less).
    static std::vector<std::wstring> buildLines(const std::vector<TypedConsoleCommand*>& history, int maxLines);

    // The text lines as they stand now (rebuilt on the next draw after a console signal).
    const std::vector<std::wstring>& getLines();

private:
    void onToggled(const bool& visible);
    void onLineChanged(TypedConsoleCommand* line);
    void onLineRemoved(TypedConsoleCommand* line);
    void onLineAdded(TypedConsoleCommand* line, const int& index);
    bool makeBandTexture();
    int lineHeight();

    LanthornEngine* m_engine;
    bool m_visible = false;
    bool m_dirty = true;
    int m_lineHeight = 0;
    std::vector<std::wstring> m_lines;
    std::unique_ptr<Texture2D> m_band; // one white texel, tinted when drawn
};

} // namespace Lanthorn
