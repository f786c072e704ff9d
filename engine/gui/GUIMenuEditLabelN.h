#pragma once
// Lanthorn::GUIMenuEditLabelN: a menu link that types keys into labels.
//
// It answers every typed key of an accepted key type (control keys always) while its conditions
// hold, and its action applies that key to the text of each bound label (a label, or a button's
// label) through the active keyboard layout: characters are inserted at the label's cursor,
// Backspace and Delete remove, the cursor keys move the cursor, and the text never grows past
// MAX_LENGTH. With FIRST_CLEAR the first key replaces the whole text. The link shows a blinking
// cursor in the labels and follows texts the game gives them. It does not run the common action.
//
// Keys (besides the common ones, GUIMenuLinkN.h): LABELS (child, window names), MAX_LENGTH,
// FIRST_CLEAR, RESET_CLEAR, SHOW_CURSOR, MANIPULATE_CURSOR (1), SHOW_CURSOR_IF_NOT_CLEARED,
// CURSOR_BLINK_FREQ (0.25 seconds), IGNORE_ATT_CHARS and IGNORE_PROP_CHARS (refuse < " = >
// and |), CURSOR_ON ("_"), CURSOR_OFF (" ") and USES_KEYTYPES (key-type names; default
// LETTER NUMBER SATZ SONDER BACKSPACE).

#include "engine/gui/GUIMenuLinkN.h"

namespace Lanthorn {

class GUILabel;

class GUIMenuEditLabelN : public GUIMenuLinkN {
public:
    // The label of the window of that name: the window itself when it is a label, a button's
    // label; null for any other window and for a name that finds none.
    static GUILabel* findLabel(const std::wstring& name);

    // Releases the bound labels.
    ~GUIMenuEditLabelN() override;

    // Reads the common keys and its own.
    void load(XMLNode& element) override;
    // Whether the key is of an accepted type and the conditions hold; keeps the key for the action.
    bool onKey(KeyState& keys, const unsigned char& key) override;
    // Re-arms the clear flag when RESET_CLEAR is set.
    void onMenuActivated() override;
    // The waits, then the blinking cursor while the conditions hold.
    void update(const double& seconds) override;
    // Binds the LABELS that find a label (the previous ones are let go).
    void resolve() override;

    // Slot of each bound label's textChanged: follows a text the label was given.
    void onLabelTextChanged(GUILabel& label);

    bool isClearArmed() const { return m_clear; }
    unsigned getKeyTypes() const { return m_keyTypes; }
    unsigned getMaxLength() const { return m_maxLength; }

protected:
    // Applies the kept key to each bound label's text.
    bool execute() override;

private:
    // One bound label: its cursor phase and position (-1: the end of the text).
    struct LabelRecord {
        GUILabel* label = nullptr; // one reference
        bool cursorOn = false;
        int position = -1;
    };

    void releaseLabels();
    // Whether the key type is accepted (control keys always are).
    bool accepts(unsigned type) const;
    // Sets the label's cursor display from the record and the clear flag.
    void showCursor(const LabelRecord& record) const;
    // Applies the kept key to one label.
    void typeInto(LabelRecord& record, unsigned type);

    std::vector<std::wstring> m_labelNames;
    unsigned m_maxLength = 0xFFFFFFFFu;
    bool m_firstClear = false;
    bool m_resetClear = false;
    bool m_showCursor = false;
    bool m_manipulateCursor = true;
    bool m_showCursorIfNotCleared = false;
    double m_blinkFrequency = 0.25;
    bool m_ignoreMarkupChars = false;
    bool m_ignoreBarChar = false;
    wchar_t m_cursorOn = L'_';
    wchar_t m_cursorOff = L' ';
    unsigned m_keyTypes = 79;
    bool m_clear = false;
    double m_blinkCountdown = 0.0;
    unsigned char m_key = 0;
    KeyState* m_keys = nullptr;
    bool m_editing = false;
    std::vector<LabelRecord> m_records;
};

} // namespace Lanthorn
