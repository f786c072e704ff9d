#include "engine/core/LanthornEngine.h"

// The developer console: the engine's history of typed lines and the keys that edit it.
//
// The console lives in the engine object. It may be opened only when the command line
// enabled it ("ENABLE_INGAME_CONSOLE"); the key left of "1" opens and closes it. While it is
// open, every key the keyboard reports on its raw typed-key signal edits the newest line of
// the history: printable keys type through the active keyboard layout (with Shift and
// AltGr), Backspace and Delete remove characters (with Ctrl a word and its blanks), Tab
// completes the line from the command bus, Enter runs it over the bus and starts a new line,
// Up and Down recall older lines, Left and Right move the cursor. A line's `cursor` is the
// editing position (0 to the text's length; -1 once the line has run), its `proposals` the
// completion proposals, one per line. Every change is reported through the engine's console
// signals; the overlay (engine/core/ConsoleOverlay.h) draws from them.
//
// [SECTION] Text editing helpers
// [SECTION] Keys
// [SECTION] History

#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/devices/TastaturLayout.h"

#include <algorithm>

namespace Lanthorn {

namespace {

// The key left of "1" on the main block, which opens and closes the console.
constexpr unsigned char CONSOLE_TOGGLE_KEY = 41;
// Key codes the console handles by code (DirectInput scan codes).
constexpr unsigned char KEY_TAB = 15;
constexpr unsigned char KEY_ENTER = 28;
constexpr unsigned char KEY_PAD_ENTER = 156;
constexpr unsigned char KEY_UP = 200;
constexpr unsigned char KEY_DOWN = 208;
constexpr unsigned char KEY_LEFT = 203;
constexpr unsigned char KEY_RIGHT = 205;
constexpr unsigned char KEY_LEFT_CONTROL = 29;
constexpr unsigned char KEY_RIGHT_CONTROL = 157;

// The answer of a line that no command took.
const wchar_t* const NOT_FOUND_ANSWER = L"Befehl nicht gefunden!";

// Importance of the log line written for every line the console runs: above the default
// thresholds, so a developer finds what was typed in the log.
constexpr int EXECUTED_LINE_IMPORTANCE = 250;

// [SECTION] Text editing helpers

// The line's cursor kept inside 0 .. text length.
int clampedCursor(const TypedConsoleCommand& line)
{
    return std::clamp(line.cursor, 0, static_cast<int>(line.text.size()));
}

// Removes characters left of the cursor: one, or with `wordWise` the word and the blanks
// left of the cursor (only the blanks when blanks stand right before it).
void eraseLeft(TypedConsoleCommand& line, bool wordWise)
{
    std::wstring text = line.text;
    int cursor = clampedCursor(line);
    if (!wordWise) {
        if (cursor > 0)
            text.erase(static_cast<size_t>(--cursor), 1);
    } else {
        bool lastWasBlank = false;
        while (cursor > 0) {
            const wchar_t c = text[static_cast<size_t>(cursor - 1)];
            if (!isBlank(c) && lastWasBlank)
                break;
            text.erase(static_cast<size_t>(--cursor), 1);
            lastWasBlank = isBlank(c);
        }
    }
    line.cursor = cursor;
    line.parse(text);
}

// Removes characters at the cursor: one, or with `wordWise` the rest of the word and the
// blanks after it. The cursor stays.
void eraseRight(TypedConsoleCommand& line, bool wordWise)
{
    std::wstring text = line.text;
    const int cursor = clampedCursor(line);
    const size_t at = static_cast<size_t>(cursor);
    if (!wordWise) {
        if (at < text.size())
            text.erase(at, 1);
    } else {
        bool lastWasBlank = false;
        while (at < text.size()) {
            const wchar_t c = text[at];
            if (!isBlank(c) && lastWasBlank)
                break;
            text.erase(at, 1);
            lastWasBlank = isBlank(c);
        }
    }
    line.cursor = cursor;
    line.parse(text);
}

// Completes the line from the command bus: the proposals go into the line, one per line;
// the text becomes the first proposal cut to the typed length, extended while every
// proposal agrees on the next character. The cursor goes to the end.
void completeLine(TypedConsoleCommand& line)
{
    std::vector<std::wstring> proposals;
    ConsoleCommandBus::getInstance()->complete(line, proposals);
    line.proposals.clear();
    for (size_t i = 0; i < proposals.size(); ++i) {
        if (i > 0)
            line.proposals += L'\n';
        line.proposals += proposals[i];
    }
    if (!proposals.empty()) {
        const std::wstring& first = proposals.front();
        size_t shortest = first.size();
        for (const std::wstring& proposal : proposals)
            shortest = std::min(shortest, proposal.size());
        size_t length = line.text.size();
        std::wstring text = first.substr(0, length);
        while (length < shortest) {
            const wchar_t next = first[length];
            const bool allAgree = std::all_of(proposals.begin(), proposals.end(),
                                              [&](const std::wstring& p) { return p[length] == next; });
            if (!allAgree)
                break;
            text += next;
            ++length;
        }
        line.parse(text);
    }
    line.cursor = static_cast<int>(line.text.size());
}

} // namespace

// [SECTION] Keys

void LanthornEngine::handleConsoleKey(KeyState& keyState, const unsigned char& key)
{
    if (!m_consoleEnabled)
        return;
    if (key == CONSOLE_TOGGLE_KEY) {
        m_consoleVisible = !m_consoleVisible;
        const bool visible = m_consoleVisible;
        onConsoleToggled.emit(visible);
        m_historyCursor = 0;
        trimConsoleHistory();
        return;
    }
    TastaturLayout* layout = TastaturLayoutManager::getInstance()->getActiveLayout();
    if (!m_consoleVisible || !layout)
        return;
    // The line being edited exists from the first trim on; make sure of it before editing.
    if (!m_currentLine)
        trimConsoleHistory();
    TypedConsoleCommand* line = m_currentLine;
    const bool control = keyState.isKeyDown(KEY_LEFT_CONTROL, true) || keyState.isKeyDown(KEY_RIGHT_CONTROL, true);

    // Punctuation types like letters: without it no "_" or "." could be typed.
    switch (layout->getKeyType(key, nullptr)) {
    case KT_LETTER:
    case KT_NUMBER:
    case KT_SATZ:
    case KT_SONDER: {
        wchar_t character = 0;
        if (layout->getChar(key, character, &keyState) && character != 0) {
            std::wstring text = line->text;
            const int cursor = clampedCursor(*line);
            text.insert(static_cast<size_t>(cursor), 1, character);
            line->cursor = cursor + 1;
            line->parse(text);
        } else {
            line->parse(line->text);
        }
        onConsoleLineChanged.emit(line);
        break;
    }
    case KT_BACKSPACE:
        eraseLeft(*line, control);
        onConsoleLineChanged.emit(line);
        break;
    case KT_DEL:
        eraseRight(*line, control);
        onConsoleLineChanged.emit(line);
        break;
    default:
        handleConsoleControlKey(key);
        break;
    }
    trimConsoleHistory();
}

// Tab, Enter, the arrow keys; any other key does nothing.
void LanthornEngine::handleConsoleControlKey(const unsigned char& key)
{
    TypedConsoleCommand* line = m_currentLine;
    if (!line)
        return;
    switch (key) {
    case KEY_TAB:
        completeLine(*line);
        onConsoleLineChanged.emit(line);
        break;
    case KEY_ENTER:
    case KEY_PAD_ENTER:
        if (!line->text.empty())
            executeConsoleLine(*line);
        break;
    case KEY_UP:
    case KEY_DOWN: {
        const int lines = static_cast<int>(m_consoleHistory.size());
        m_historyCursor += key == KEY_UP ? 1 : -1;
        m_historyCursor = std::clamp(m_historyCursor, 0, std::max(0, lines - 1));
        if (m_historyCursor == 0)
            line->parse(std::wstring());
        else
            line->parse(m_consoleHistory[static_cast<size_t>(lines - 1 - m_historyCursor)]->text);
        line->cursor = static_cast<int>(line->text.size());
        onConsoleLineChanged.emit(line);
        break;
    }
    case KEY_LEFT:
    case KEY_RIGHT:
        line->cursor = std::clamp(line->cursor + (key == KEY_LEFT ? -1 : 1), 0, static_cast<int>(line->text.size()));
        onConsoleLineChanged.emit(line);
        break;
    default:
        break;
    }
}

// Runs the line over the command bus (a line no command takes answers "Befehl nicht
// gefunden!"), logs it with its answer and starts a new line.
void LanthornEngine::executeConsoleLine(TypedConsoleCommand& line)
{
    line.parse(line.text);
    line.answer = NOT_FOUND_ANSWER;
    line.proposals.clear();
    line.cursor = -1;
    ConsoleCommandBus::getInstance()->execute(line);
    logMessage(LOG_KIND_INFO, EXECUTED_LINE_IMPORTANCE, L"console: " + line.text + L" -> " + line.answer);
    onConsoleLineChanged.emit(&line);
    // The command may have trimmed the history ("E_MaxConsoleHistory"); `line` is not used
    // after this point.
    int index = 0;
    newConsoleLine(index);
    m_historyCursor = 0;
}

void LanthornEngine::insertConsoleText(const std::wstring& text)
{
    TypedConsoleCommand* line = m_currentLine;
    if (!line)
        return;
    if (line->cursor < 0 || line->cursor > static_cast<int>(line->text.size())) {
        line->parse(line->text + text);
    } else {
        std::wstring newText = line->text;
        newText.insert(static_cast<size_t>(line->cursor), text);
        line->cursor += static_cast<int>(text.size());
        line->parse(newText);
    }
    onConsoleLineChanged.emit(line);
}

// [SECTION] History

void LanthornEngine::newConsoleLine(int& index)
{
    index = 0;
    TypedConsoleCommand* line = new TypedConsoleCommand();
    m_consoleHistory.push_back(line);
    onConsoleLineAdded.emit(line, index);
    trimConsoleHistory();
}

void LanthornEngine::trimConsoleHistory()
{
    if (m_maxHistory <= 2)
        m_maxHistory = 2;
    while (m_consoleHistory.size() > static_cast<size_t>(m_maxHistory)) {
        TypedConsoleCommand* oldest = m_consoleHistory.front();
        onConsoleLineRemoved.emit(oldest);
        if (m_currentLine == oldest)
            m_currentLine = nullptr;
        m_consoleHistory.erase(m_consoleHistory.begin());
        delete oldest;
    }
    if (m_consoleHistory.empty()) {
        int index = 0;
        newConsoleLine(index);
    }
    TypedConsoleCommand* newest = m_consoleHistory.back();
    if (m_currentLine != newest) {
        m_currentLine = newest;
        m_currentLine->cursor = 0;
        onConsoleLineChanged.emit(m_currentLine);
    }
}

} // namespace Lanthorn
