#pragma once
// One text prepared for drawing: the text, its font, a copy of its style, the format flags,
// the target rectangle and the measured rectangle.
//
// The font interfaces (engine/graphics/FontDrawInterface.h) draw prepared texts with
// `drawFontText`; the bitmap fonts derive their laid-out text from it. The text holds a
// reference on its font.

#include "engine/graphics/FontStyle.h"
#include "platform/WinTypes.h"

#include <string>

namespace Lanthorn {

class Font;

// See the file comment.
class FontText {
public:
    // An empty text in that font (may be null) and style, flags 0, empty rectangles.
    FontText(Font* font, const FontStyle& style);
    // Copies everything and takes its own reference on the font.
    FontText(const FontText& other);
    FontText& operator=(const FontText&) = delete;
    // Drops the font reference.
    virtual ~FontText();

    // A new copy of this text; the caller deletes it.
    virtual FontText* clone() const;
    // Lays the text out; nothing to do for system fonts, which lay out when they draw.
    virtual void layout();

    Font* getFont() const { return m_font; }

    std::wstring text;
    FontStyle style;
    unsigned flags = 0;
    RECT target{0, 0, 0, 0};
    RECT measured{0, 0, 0, 0};

private:
    Font* m_font = nullptr;
};

} // namespace Lanthorn
