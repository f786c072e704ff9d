#pragma once
// Lanthorn::GUILabel: the window that shows a text.
//
// The text is either literal or the current language's text of a key, drawn into the window's
// rectangle with a font of the font manager and one of three text styles: the normal and the
// marked style blended by how far the window is marked (with ACTIVATE_PARENT, on by default,
// by how far its parent is), or the disabled style while the label or an ancestor is disabled.
// The text joins the GUI sprite's batch in drawing order, after the window's own pictures and
// before the windows drawn later. A one-character text cursor may be shown at a position in
// the text, or after it on its bottom line; whoever edits the text (the menus' edit links)
// switches it on, moves it and sets its character.
//
// Fonts and styles are looked up by name; one that the font manager does not hold yet is
// looked up again at the next measuring or drawing. A missing font draws nothing, a missing
// style leaves the default style in use, a missing key shows an empty text.
//
// Keys of a LABEL_PARAMS node (the label's own, or one a widget hands to its caption), in
// reading order: FONT_STYLENAME (all three styles), FONT_STYLENAME_MARK,
// FONT_STYLENAME_DISABLED, INPUT_IGNORE (flag), ACTIVATE_PARENT (flag), FONT_NAME (default
// "default"), TEXT, TEXT_ID (wins over TEXT), FLAGS (blank-separated words LEFT, RIGHT, CENTER,
// VCENTER, TOP, BOTTOM, WORDBREAK, NOCLIP; a FLAGS child with bare words overrides the
// attribute; default CENTER VCENTER WORDBREAK) and a DRAWER child (GUIWindowDrawer.h).

#include "engine/core/Signals.h"
#include "engine/graphics/FontStyle.h"
#include "engine/gui/GUIWindow.h"
#include "platform/WinTypes.h"

#include <string>

namespace Lanthorn {

class Font;
class XMLNode;

class GUILabel : public GUIWindow {
public:
    // The style slots.
    enum StyleState : unsigned { STYLE_NORMAL = 0, STYLE_MARKED = 1, STYLE_DISABLED = 2, STYLE_COUNT = 3 };
    // The text flags of a new label: centred both ways, words wrapped.
    static constexpr unsigned DEFAULT_FLAGS = 21;
    // The cursor position of a new label: after the text.
    static constexpr unsigned CURSOR_AT_END = 0xFFFFFFFFu;

    // setText or setTextId was called (also when nothing changed).
    signal1<GUILabel&> textChanged;

    // Reads a WINDOW node: the window, ACTIVATE_PARENT set, the VORLAGE_PRE template again
    // (now with the label's groups), then the LABEL_PARAMS child if any.
    explicit GUILabel(XMLNode& node);
    // A label with the defaults and ACTIVATE_PARENT set; no template, no font looked up yet.
    explicit GUILabel(const std::wstring& name);
    // Copies the window part, shares the font and copies names, styles, flags, texts and the
    // cursor; textChanged starts unconnected.
    GUILabel(const GUILabel& other);
    // Releases the font.
    ~GUILabel() override;

    // A new label copied from this one (reference count 1).
    GUIWindow* clone() const override;
    // The window's pictures, then the text and the cursor.
    void drawContent() override;
    // The window's look, the text, its font, styles and flags, and the cursor.
    void describeLook(LookHash& look) const override;
    // The halo and shadow of the styles; anywhere for text drawn without clipping.
    float paintOverhang() const override;
    // The label's rectangle and its text's, as the text measures now.
    RectF drawnBounds() const override;
    // The window's groups; from a label template also TEXTIDS (texts), FONTSTYLES (font and
    // style names) and OPTIONS (text flags).
    void applyTemplate(GUIWindow& source, const int& flags) override;

    // Reads a LABEL_PARAMS node (see the top of this file); absent keys keep their values.
    void loadLabelParams(XMLNode& node);

    // Shows the literal text from now on (the key is kept); emits textChanged.
    void setText(const std::wstring& text);
    // Shows the language text of the key from now on (the literal text is kept); emits
    // textChanged.
    void setTextId(const std::wstring& key);
    // The shown text, without the cursor: the language text of the key (empty when the
    // language has none) or the literal text.
    std::wstring getText() const;
    // The key, in either mode.
    const std::wstring& getTextId() const { return m_textId; }
    bool isTextIdMode() const { return m_textIdMode; }

    // Takes the font of that name from the font manager (none when it holds no such font).
    void setFont(const std::wstring& name);
    // Names the style of a slot (STYLE_NORMAL, STYLE_MARKED, STYLE_DISABLED) and copies it
    // when the font manager holds it; a slot above STYLE_DISABLED is ignored.
    void setFontStyle(const std::wstring& name, unsigned state);
    const std::wstring& getFontName() const { return m_fontName; }
    const std::wstring& getFontStyleName(unsigned state) const { return m_styleNames[state < STYLE_COUNT ? state : 0]; }
    // The font in use, or null (borrowed).
    Font* getFont() const { return m_font; }
    // The text-format flags (platform/TextFormatFlags.h) the text is drawn with.
    unsigned getTextFlags() const { return m_flags; }
    void setTextFlags(unsigned flags) { m_flags = flags; }

    // The style the text is drawn in now: normal and marked blended by the active factor, or
    // the disabled style (see the top of this file).
    void getTextStyle(FontStyle& out);
    // The rectangle the shown text takes within the window's rectangle (whole pixels); the
    // window's rectangle when there is no font.
    RECT& calcTextRect(RECT& out);
    // As calcTextRect, for `text` instead of the label's own (the drawn text with its cursor).
    RECT& measureText(const std::wstring& text, RECT& out);
    // The rectangle and flags the text is drawn with: the window's rectangle and flags, but a
    // text without WORDBREAK that is wider than the window and aligned RIGHT or CENTER widens
    // the rectangle towards its start as far as the parent's rectangle (the screen's without
    // a parent) allows, and where even that is too narrow it is aligned LEFT there: a text
    // too long for its label loses its end, never its start.
    RECT textPlacement(const std::wstring& text, unsigned& flags);

    // The cursor: shown or not, the character index it stands at (CURSOR_AT_END or any index
    // at or past the end: after the text), and its character. Drawn from the next frame on.
    void setCursorVisible(const bool& visible) { m_cursorVisible = visible; }
    void setCursorPosition(const unsigned& position) { m_cursorPosition = position; }
    void setCursorChar(const wchar_t& character) { m_cursorChar = character; }
    bool isCursorVisible() const { return m_cursorVisible; }
    unsigned getCursorPosition() const { return m_cursorPosition; }
    wchar_t getCursorChar() const { return m_cursorChar; }

private:
    // The defaults both reading constructors share, and ACTIVATE_PARENT.
    void initLabel();
    // Reads the FLAGS attribute and the FLAGS child.
    void readFlags(XMLNode& node);
    // Copies every named style the font manager holds into its slot.
    void lookUpStyles();
    // Copies the styles named so far but not yet found.
    void lookUpMissingStyles();
    // The font, looked up by its name while there is none.
    Font* fontInUse();
    // The window's rectangle in whole pixels (edges truncated).
    RECT pixelRect() const;
    // Draws the cursor after the text, on its bottom line.
    void drawCursorAfter(const std::wstring& text, const FontStyle& style);

    std::wstring m_fontName = L"default";
    std::wstring m_styleNames[STYLE_COUNT] = {L"default", L"default", L"default"};
    unsigned m_flags = DEFAULT_FLAGS;
    Font* m_font = nullptr; // one reference
    FontStyle m_styles[STYLE_COUNT];
    bool m_stylePresent[STYLE_COUNT] = {false, false, false};
    bool m_textIdMode = false;
    std::wstring m_text;
    std::wstring m_textId;
    bool m_cursorVisible = false;
    unsigned m_cursorPosition = CURSOR_AT_END;
    wchar_t m_cursorChar = 0;
};

} // namespace Lanthorn
