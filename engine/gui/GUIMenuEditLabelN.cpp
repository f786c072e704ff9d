// A link that types keys into labels (see GUIMenuEditLabelN.h).

#include "engine/gui/GUIMenuEditLabelN.h"

#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/InputStates.h"
#include "engine/devices/TastaturLayout.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIMenuReading.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIValues.h"

namespace Lanthorn {

namespace {

// Reads the first character of the key's text into `out`; an empty text keeps `out`.
void readCharacter(const XMLNode& element, const wchar_t* key, wchar_t& out)
{
    const XMLAttribute* attribute = element.getAttribute(key);
    if (attribute && !attribute->getValue().empty())
        out = attribute->getValue()[0];
}

TastaturLayout* activeLayout()
{
    return TastaturLayoutManager::getInstance()->getActiveLayout();
}

} // namespace

// [SECTION] Life

GUILabel* GUIMenuEditLabelN::findLabel(const std::wstring& name)
{
    GUIWindow* window = GUISystem::getInstance()->findWindow(name);
    if (GUILabel* label = dynamic_cast<GUILabel*>(window))
        return label;
    if (GUIButton* button = dynamic_cast<GUIButton*>(window))
        return button->getLabel();
    return nullptr;
}

GUIMenuEditLabelN::~GUIMenuEditLabelN()
{
    // Disconnects the slots as well as dropping the references, so a label that outlives this link
    // no longer calls into it.
    releaseLabels();
}

void GUIMenuEditLabelN::load(XMLNode& element)
{
    GUIMenuLinkN::load(element);
    readNameList(element, L"LABELS", m_labelNames);
    readMenuUnsigned(element, L"MAX_LENGTH", m_maxLength);
    // m_firstClear is the setting and m_clear the live flag that the first key uses up. Copying it
    // here arms the flag at once, without waiting for a menu activation.
    if (readGUIFlag(element, L"FIRST_CLEAR", m_firstClear))
        m_clear = m_firstClear;
    readGUIFlag(element, L"RESET_CLEAR", m_resetClear);
    readGUIFlag(element, L"SHOW_CURSOR", m_showCursor);
    readGUIFlag(element, L"MANIPULATE_CURSOR", m_manipulateCursor);
    readGUIFlag(element, L"SHOW_CURSOR_IF_NOT_CLEARED", m_showCursorIfNotCleared);
    readGUINumber(element, L"CURSOR_BLINK_FREQ", m_blinkFrequency);
    readGUIFlag(element, L"IGNORE_ATT_CHARS", m_ignoreMarkupChars);
    readGUIFlag(element, L"IGNORE_PROP_CHARS", m_ignoreBarChar);
    readCharacter(element, L"CURSOR_ON", m_cursorOn);
    readCharacter(element, L"CURSOR_OFF", m_cursorOff);
    if (element.getAttribute(L"USES_KEYTYPES")) {
        // The given types replace the default set instead of adding to it. If no word is given the
        // mask stays 0, and then only control keys pass accepts().
        m_keyTypes = 0;
        for (const std::wstring& word : readGUIWords(element, L"USES_KEYTYPES"))
            m_keyTypes |= unsigned(keyTypeFromString(word));
    }
}

void GUIMenuEditLabelN::resolve()
{
    // Letting the old labels go first makes repeated calls harmless: no label keeps a second
    // connection or reference from an earlier binding.
    releaseLabels();
    for (const std::wstring& name : m_labelNames) {
        GUILabel* label = findLabel(name);
        if (!label)
            continue;
        // Paired with the release in releaseLabels(), which also undoes the connection made next.
        label->addRef();
        label->textChanged.connect(this, &GUIMenuEditLabelN::onLabelTextChanged);
        LabelRecord record;
        record.label = label;
        m_records.push_back(record);
    }
}

void GUIMenuEditLabelN::releaseLabels()
{
    std::vector<LabelRecord> records;
    // The member list is emptied before the first release, so code that runs during a release
    // finds no half-released records.
    records.swap(m_records);
    for (LabelRecord& record : records) {
        record.label->textChanged.disconnect(this);
        record.label->release();
    }
}

// [SECTION] Keys and typing

bool GUIMenuEditLabelN::accepts(unsigned type) const
{
    return (type & m_keyTypes) != 0 || type == KT_STEUER;
}

bool GUIMenuEditLabelN::onKey(KeyState& keys, const unsigned char& key)
{
    TastaturLayout* layout = activeLayout();
    // Keys are refused during the action because storing a new one would replace m_key while
    // execute() is still applying it to the remaining labels.
    if (isActing() || !layout || !canTrigger() || !accepts(unsigned(layout->getKeyType(key, &keys))))
        return false;
    m_key = key;
    // Only the pointer is kept, so the key state must stay alive until the action has run, also
    // when WAITTIMER delays it.
    m_keys = &keys;
    return true;
}

bool GUIMenuEditLabelN::execute()
{
    TastaturLayout* layout = activeLayout();
    if (!layout)
        return m_breakAfterAction;
    const unsigned type = unsigned(layout->getKeyType(m_key, m_keys));
    // Makes onLabelTextChanged() ignore the texts set below; otherwise it would move each cursor
    // to the end of the text after every key.
    m_editing = true;
    // Labels may be let go while their texts are set (a listener may resolve again): the walk
    // goes over a copy, each label held.
    std::vector<LabelRecord> records = m_records;
    for (LabelRecord& record : records)
        record.label->addRef();
    for (size_t index = 0; index < records.size(); ++index) {
        typeInto(records[index], type);
        // The new position goes back only if the same label still sits at this index, since a
        // resolve during the walk may have rebuilt or shortened m_records.
        if (index < m_records.size() && m_records[index].label == records[index].label)
            m_records[index].position = records[index].position;
    }
    for (LabelRecord& record : records)
        record.label->release();
    m_editing = false;
    // Cleared after the loop, so the first key replaces the text of all bound labels and not just
    // that of the first one.
    m_clear = false;
    return m_breakAfterAction;
}

void GUIMenuEditLabelN::typeInto(LabelRecord& record, unsigned type)
{
    GUILabel& label = *record.label;
    std::wstring text = m_clear ? std::wstring() : label.getText();
    // Asked again because the action can also be reached without onKey(), for instance when a
    // combination triggers this link. A refused key changes no characters, but an armed clear flag
    // still empties the text.
    if (accepts(type)) {
        // A position of -1 turns into the largest unsigned value here, which stands for the end of
        // the text.
        TextEditState state(text, record.cursorOn ? m_cursorOn : m_cursorOff, unsigned(record.position), m_maxLength,
                            m_manipulateCursor);
        if (activeLayout()->applyKeyToText(state, m_key, m_keys, m_ignoreMarkupChars, m_ignoreBarChar)) {
            text = state.getText(false);
            // The cursor sits behind everything in front of it: typing x into "abc" after the a
            // gives "ax" before the cursor, so the position becomes 2.
            record.position = int(state.beforeCursor.size());
        }
    }
    label.setText(text);
    label.setCursorPosition(unsigned(record.position));
}

// [SECTION] Cursor

void GUIMenuEditLabelN::onLabelTextChanged(GUILabel& label)
{
    if (m_editing)
        return;
    for (LabelRecord& record : m_records) {
        if (record.label != &label)
            continue;
        // Only a text set by id re-arms the clear flag; a plain text just moves the cursor.
        if (label.isTextIdMode() && m_resetClear)
            m_clear = m_firstClear;
        // The cursor goes behind the new text, so "Anna" gives position 4.
        record.position = int(label.getText().size());
        showCursor(record);
    }
}

void GUIMenuEditLabelN::showCursor(const LabelRecord& record) const
{
    // While the next key would still replace the whole text, the cursor stays hidden unless
    // SHOW_CURSOR_IF_NOT_CLEARED is set.
    record.label->setCursorVisible(!m_clear || m_showCursorIfNotCleared);
    record.label->setCursorChar(record.cursorOn ? m_cursorOn : m_cursorOff);
    record.label->setCursorPosition(unsigned(record.position));
}

void GUIMenuEditLabelN::onMenuActivated()
{
    if (m_resetClear)
        m_clear = m_firstClear;
}

void GUIMenuEditLabelN::update(const double& seconds)
{
    GUIMenuLinkN::update(seconds);
    // The countdown stands still while the conditions fail, and the cursor keeps its last look.
    if (!m_showCursor || !canTrigger())
        return;
    m_blinkCountdown -= seconds;
    if (m_blinkCountdown > 0.0)
        return;
    // Starts a full interval instead of carrying the overshoot over: at 0.25 seconds, an update of
    // 1.0 second flips the cursor once, not four times.
    m_blinkCountdown = m_blinkFrequency;
    for (LabelRecord& record : m_records) {
        record.cursorOn = !record.cursorOn;
        showCursor(record);
    }
}

} // namespace Lanthorn
