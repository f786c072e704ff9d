#include "engine/core/XMLFile.h"

#include "engine/core/File.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLArena.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <climits>
#include <cwchar>

// [SECTION] Escapes
// [SECTION] Removing declarations and comments
// [SECTION] Tokenising
// [SECTION] Values and attributes from tokens
// [SECTION] Building the tree
// [SECTION] Reading
// [SECTION] Writing
// [SECTION] Debug printing

namespace Lanthorn {

// [SECTION] Escapes

namespace {

// Whether the characters at `at` (before `end`) begin with `prefix`.
bool startsWith(const wchar_t* at, const wchar_t* end, const wchar_t* prefix)
{
    for (; *prefix; ++prefix, ++at) {
        if (at == end || *at != *prefix)
            return false;
    }
    return true;
}

// The five escape sequences and the characters they stand for.
struct Escape {
    wchar_t character;
    const wchar_t* sequence;
    size_t length;
};
const Escape ESCAPES[] = {
    {L'"', L"&#34;", 5}, {L'<', L"&#60;", 5}, {L'>', L"&#62;", 5}, {L'|', L"&#124;", 6}, {L'&', L"&#38;", 5},
};

// The escape that begins at `text[at]`, null when none does.
const Escape* escapeAt(const wchar_t* text, size_t size, size_t at)
{
    if (text[at] != L'&' || size - at < 5 || text[at + 1] != L'#')
        return nullptr;
    for (const Escape& escape : ESCAPES) {
        if (startsWith(text + at, text + size, escape.sequence))
            return &escape;
    }
    return nullptr;
}

// Whether the writer must escape the character at `at` of a value.
bool needsEscape(const wchar_t* value, size_t size, size_t at, bool bareValue)
{
    switch (value[at]) {
    case L'<':
        return true;
    case L'"':
    case L'>':
        return !bareValue;
    case L'|':
        return bareValue;
    case L'&':
        return escapeAt(value, size, at) != nullptr;
    default:
        return false;
    }
}

// The position of the first character the writer must escape; the size when there is none.
size_t firstToEscape(std::wstring_view value, bool bareValue)
{
    size_t at = 0;
    while (at < value.size() && !needsEscape(value.data(), value.size(), at, bareValue))
        ++at;
    return at;
}

// The sequence that stands for a character the writer escapes.
const wchar_t* sequenceFor(wchar_t character)
{
    for (const Escape& escape : ESCAPES) {
        if (escape.character == character)
            return escape.sequence;
    }
    return L"";
}

// Writes a value's text with the five escapes decoded to `out`, which has room for `size`
// characters (decoding never lengthens a text); returns the number of characters written.
size_t decodeInto(wchar_t* out, const wchar_t* text, size_t size)
{
    size_t written = 0;
    size_t at = 0;
    while (at < size) {
        const Escape* escape = text[at] == L'&' ? escapeAt(text, size, at) : nullptr;
        if (escape) {
            out[written++] = escape->character;
            at += escape->length;
        } else {
            out[written++] = text[at++];
        }
    }
    return written;
}

// Appends a value's text with the five escapes decoded.
void appendUnescaped(std::wstring& out, const wchar_t* text, size_t size)
{
    const size_t start = out.size();
    out.resize(start + size);
    out.resize(start + decodeInto(out.data() + start, text, size));
}

} // namespace

std::wstring escapeXMLValue(const std::wstring& value, bool bareValue)
{
    size_t first = firstToEscape(value, bareValue);
    if (first == value.size())
        return value;
    std::wstring escaped(value, 0, first);
    for (size_t i = first; i < value.size(); ++i) {
        if (needsEscape(value.data(), value.size(), i, bareValue))
            escaped += sequenceFor(value[i]);
        else
            escaped += value[i];
    }
    return escaped;
}

std::wstring unescapeXMLValue(const std::wstring& value)
{
    std::wstring decoded;
    appendUnescaped(decoded, value.data(), value.size());
    return decoded;
}

// [SECTION] Removing declarations and comments

namespace {

// Line ends that removing declarations and comments took out of a text: `lineEnds` of them
// stood just before the character now at `at` (at the size: after the last character).
// Kept in the order of `at`, so the reader can still tell the line of every tag.
struct RemovedLines {
    size_t at;
    size_t lineEnds;
};

// Notes line ends removed just before position `at` of the text being built. Notes for later
// positions lie inside what was removed there and are folded into this one.
void noteRemovedLines(std::vector<RemovedLines>& notes, size_t at, size_t lineEnds)
{
    while (!notes.empty() && notes.back().at > at) {
        lineEnds += notes.back().lineEnds;
        notes.pop_back();
    }
    if (lineEnds == 0)
        return;
    if (!notes.empty() && notes.back().at == at)
        notes.back().lineEnds += lineEnds;
    else
        notes.push_back({at, lineEnds});
}

// Carries the notes of removed line ends through one removal pass over a text: the notes
// the text had before the pass are moved, in order, to where their positions end up, and
// the line ends the pass removes are added.
class RemovedLinesCarrier {
public:
    // Takes the notes over; they are given back updated as the pass goes on.
    explicit RemovedLinesCarrier(std::vector<RemovedLines>& notes) : m_notes(notes) { m_before.swap(notes); }

    // The characters from `read` up to `limit` were moved to start at `write`.
    void moved(size_t read, size_t limit, size_t write)
    {
        for (; m_next < m_before.size() && m_before[m_next].at < limit; ++m_next)
            noteRemovedLines(m_notes, m_before[m_next].at - read + write, m_before[m_next].lineEnds);
    }

    // The characters up to `limit`, with `lineEnds` line ends among them, were removed at `write`.
    void removed(size_t limit, size_t write, size_t lineEnds)
    {
        for (; m_next < m_before.size() && m_before[m_next].at < limit; ++m_next)
            lineEnds += m_before[m_next].lineEnds;
        noteRemovedLines(m_notes, write, lineEnds);
    }

private:
    std::vector<RemovedLines>& m_notes;
    std::vector<RemovedLines> m_before;
    size_t m_next = 0; // the first note from before the pass not yet carried
};

// Removes every block from `opener` through the first `closer` at or after it, as if the
// first block from the front were removed again and again until none is left; a block
// without a closer cuts the text off where it begins (the result is then true). Runs in one
// pass: `write` trails `read` in the same buffer, and after each removal the last few kept
// characters are looked at again, since an opener may form across the gap. `lines` notes
// where line ends were removed (see RemovedLines) and is kept up to date.
bool removeBlocks(std::wstring& text, const wchar_t* opener, const wchar_t* closer, std::vector<RemovedLines>& lines)
{
    size_t read = text.find(opener);
    if (read == std::wstring::npos)
        return false;
    RemovedLinesCarrier carrier(lines);
    const size_t openerLength = std::wcslen(opener);
    const size_t closerLength = std::wcslen(closer);
    const size_t size = text.size();
    wchar_t* buffer = text.data();
    size_t write = read;
    bool cut = false;
    while (read < size) {
        const wchar_t* next = std::wmemchr(buffer + read, opener[0], size - read);
        size_t at = next ? size_t(next - buffer) : size;
        carrier.moved(read, at, write);
        std::wmemmove(buffer + write, buffer + read, at - read);
        write += at - read;
        read = at;
        if (read == size)
            break;
        if (size - read < openerLength || std::wmemcmp(buffer + read, opener, openerLength) != 0) {
            carrier.moved(read, read + 1, write);
            buffer[write++] = buffer[read++];
            continue;
        }
        size_t end = text.find(closer, read);
        if (end == std::wstring::npos) {
            cut = true;
            break;
        }
        end += closerLength;
        carrier.removed(end, write, size_t(std::count(buffer + read, buffer + end, L'\n')));
        read = end;
        size_t again = write < openerLength - 1 ? write : openerLength - 1;
        write -= again;
        read -= again;
        std::wmemmove(buffer + read, buffer + write, again);
    }
    if (!cut)
        carrier.moved(read, size + 1, write);
    text.resize(write);
    return cut;
}

} // namespace

// [SECTION] Tokenising

namespace {

// The position of the first `c` in text[from, to), or `to`. For the short stretches inside
// tags, where a plain loop beats a library search.
size_t findShort(const wchar_t* text, size_t from, size_t to, wchar_t c)
{
    while (from < to && text[from] != c)
        ++from;
    return from;
}

// Whether the characters at `text` equal `other`, which has no more of them.
bool equalsShort(const wchar_t* text, std::wstring_view other)
{
    for (size_t i = 0; i < other.size(); ++i) {
        if (text[i] != other[i])
            return false;
    }
    return true;
}

// Whether the text holds a declaration or a comment opener anywhere.
bool hasBlocks(const std::wstring& text)
{
    const wchar_t* at = text.data();
    const wchar_t* end = at + text.size();
    while ((at = std::wmemchr(at, L'<', size_t(end - at))) != nullptr) {
        if (startsWith(at, end, L"<?xml") || startsWith(at, end, L"<!--"))
            return true;
        ++at;
    }
    return false;
}

// The number of line ends in text[from, to). Counts in fixed runs of characters, which the
// compiler turns into vector instructions, since the reader counts through every text.
size_t countLineEnds(const wchar_t* text, size_t from, size_t to)
{
    constexpr size_t RUN = 16;
    size_t lineEnds = 0;
    for (; to - from >= RUN; from += RUN) {
        unsigned inRun = 0;
        for (size_t i = 0; i < RUN; ++i)
            inRun += text[from + i] == L'\n' ? 1 : 0;
        lineEnds += inRun;
    }
    for (; from < to; ++from)
        lineEnds += text[from] == L'\n' ? 1 : 0;
    return lineEnds;
}

// A token as the reader passes it on: a view of its text, valid until the next token is
// read, its kind (XMLToken::Kind) and, for tags, the line where the tag starts.
struct TokenView {
    const wchar_t* text;
    size_t size;
    int kind;
    int line;
};

// Cuts a property text into tokens, one at a time, by the reader's state table: outside
// tags anything but "<" and a double quote is skipped; a tag runs to the first ">" and gives
// an element token and its attribute tokens; a bare value runs from a double quote and a
// bar to a bar and a double quote. Declarations and comments are removed first, into a
// copy of the text that is made only when it has any. Notes whether it skipped anything
// the writer never writes (see readXML). Lines are those of the text as given: line ends
// are counted up to each tag, and those of removed blocks are added where they stood.
class Tokenizer {
public:
    // The text must outlive the tokenizer.
    explicit Tokenizer(const std::wstring& text);
    // The next token; false at the end of the text.
    bool next(TokenView& token);
    // Whether the text so far held something the tokenizer had to skip or cut off.
    bool recovered() const { return m_recovered; }

private:
    bool readTag(TokenView& token);
    bool readAttribute(TokenView& token);
    bool readValue(size_t start, TokenView& token);
    void checkTagRest();
    int lineAt(size_t at);

    std::wstring m_cleaned; // the text without declarations and comments, where it had any
    std::vector<RemovedLines> m_removedLines; // line ends that went with them
    const wchar_t* m_text;
    size_t m_size;
    size_t m_at = 0;                // where reading goes on outside tags
    const wchar_t* m_tag = nullptr; // the tag whose attributes are being cut out
    size_t m_tagSize = 0;
    size_t m_rest = 0;    // where in that tag the attributes go on
    std::wstring m_value; // a bare value that had bars to drop
    bool m_recovered = false;
    size_t m_line = 1;        // the line at m_lineAt
    size_t m_lineAt = 0;      // how far line ends are counted
    size_t m_nextRemoved = 0; // the first of m_removedLines not yet counted
};

// Whether a character outside tags and values is layout the writer writes: blanks, tabs,
// line ends, and the byte-order mark at the very start.
bool isLayout(wchar_t c, size_t at)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || (c == 0xFEFF && at == 0);
}

Tokenizer::Tokenizer(const std::wstring& text) : m_text(text.data()), m_size(text.size())
{
    if (hasBlocks(text)) {
        m_cleaned = text;
        m_recovered = removeBlocks(m_cleaned, L"<?xml", L"?>", m_removedLines);
        m_recovered = removeBlocks(m_cleaned, L"<!--", L"-->", m_removedLines) || m_recovered;
        m_text = m_cleaned.data();
        m_size = m_cleaned.size();
    }
}

bool Tokenizer::next(TokenView& token)
{
    if (m_tag) {
        if (readAttribute(token))
            return true;
        checkTagRest();
        m_tag = nullptr;
    }
    while (m_at < m_size) {
        wchar_t c = m_text[m_at];
        if (c == L'<')
            return readTag(token);
        if (c != L'"') {
            if (!isLayout(c, m_at))
                m_recovered = true;
            ++m_at;
        } else if (m_at + 1 < m_size && m_text[m_at + 1] == L'|') {
            if (readValue(m_at + 2, token))
                return true;
        } else {
            m_recovered = true;
            m_at += 2; // a quote without a bar: it and the character after it are skipped
        }
    }
    return false;
}

// The line of the given text where the character at `at` stands; `at` never goes back from
// one call to the next.
int Tokenizer::lineAt(size_t at)
{
    m_line += countLineEnds(m_text, m_lineAt, at);
    m_lineAt = at;
    for (; m_nextRemoved < m_removedLines.size() && m_removedLines[m_nextRemoved].at <= at; ++m_nextRemoved)
        m_line += m_removedLines[m_nextRemoved].lineEnds;
    return m_line < size_t(INT_MAX) ? int(m_line) : INT_MAX;
}

// The tag starting at m_at ("<"): its element token (name up to the first blank; kind 5
// when the last character before blanks and tabs is "/"). Its attributes come next.
bool Tokenizer::readTag(TokenView& token)
{
    const wchar_t* tag = m_text + m_at + 1;
    const wchar_t* end = std::wmemchr(tag, L'>', m_size - m_at - 1);
    if (!end) {
        m_at = m_size; // a tag open at the end of the text emits nothing
        m_recovered = true;
        return false;
    }
    const size_t size = size_t(end - tag);
    const int line = lineAt(m_at);
    m_at += size + 2;

    size_t nameEnd = findShort(tag, 0, size, L' ');
    const bool blank = nameEnd < size;
    int kind = XMLToken::TAG;
    size_t last = size;
    while (last > 0 && (tag[last - 1] == L' ' || tag[last - 1] == L'\t'))
        --last;
    if (last > 0 && tag[last - 1] == L'/') {
        kind = XMLToken::SELF_CLOSING;
        if (!blank)
            nameEnd = last - 1;
    }
    if (blank) {
        m_tag = tag;
        m_tagSize = size;
        m_rest = nameEnd;
    }
    token = {tag, nameEnd, kind, line};
    return true;
}

// The next attribute of the current tag: from the rest of the tag (which starts with a
// blank), the text from after its first blank before the first "=" (or from its start)
// through the second double quote after that "=".
bool Tokenizer::readAttribute(TokenView& token)
{
    const wchar_t* tag = m_tag;
    const size_t size = m_tagSize;
    const size_t rest = m_rest;
    const size_t e = findShort(tag, rest, size, L'=');
    if (e == size)
        return false;
    const size_t blank = findShort(tag, rest, e, L' ');
    const size_t start = blank < e ? blank + 1 : rest;
    const size_t q1 = findShort(tag, e + 1, size, L'"');
    if (q1 == size)
        return false;
    const size_t q2 = findShort(tag, q1 + 1, size, L'"');
    if (q2 == size)
        return false;
    if (q1 != e + 1)
        m_recovered = true; // text between "=" and the value's quote
    token = {tag + start, q2 + 1 - start, XMLToken::ATTRIBUTE, 0};
    m_rest = q2 + 1;
    return true;
}

// Notes a repair when the current tag goes on after its last attribute with anything but
// blanks, tabs and the "/" of a tag that closes itself.
void Tokenizer::checkTagRest()
{
    size_t end = m_tagSize;
    while (end > m_rest && (m_tag[end - 1] == L' ' || m_tag[end - 1] == L'\t'))
        --end;
    if (end > m_rest && m_tag[end - 1] == L'/')
        --end;
    for (size_t at = m_rest; at < end; ++at)
        if (m_tag[at] != L' ' && m_tag[at] != L'\t')
            m_recovered = true;
}

// The bare value starting at `start` (after its quote and bar). The first bar of every run
// of bars is dropped; a run of bars followed by a double quote ends the value. A value open
// at the end of the text emits nothing.
bool Tokenizer::readValue(size_t start, TokenView& token)
{
    const wchar_t* bar = std::wmemchr(m_text + start, L'|', m_size - start);
    if (!bar) {
        m_at = m_size;
        m_recovered = true;
        return false;
    }
    size_t at = size_t(bar - m_text);
    if (at + 1 < m_size && m_text[at + 1] == L'"') { // the usual case: no bar inside
        token = {m_text + start, at - start, XMLToken::VALUE, 0};
        m_at = at + 2;
        return true;
    }
    m_value.clear();
    at = start;
    while (at < m_size) {
        bar = std::wmemchr(m_text + at, L'|', m_size - at);
        if (!bar)
            break;
        const size_t b = size_t(bar - m_text);
        m_value.append(m_text + at, b - at);
        at = b + 1;
        while (at < m_size && m_text[at] == L'|') {
            m_value += L'|';
            ++at;
        }
        if (at < m_size && m_text[at] == L'"') {
            token = {m_value.data(), m_value.size(), XMLToken::VALUE, 0};
            m_at = at + 1;
            return true;
        }
    }
    m_at = m_size;
    m_recovered = true;
    return false;
}

} // namespace

std::vector<XMLToken> tokenizeXML(const std::wstring& text)
{
    std::vector<XMLToken> tokens;
    Tokenizer tokenizer(text);
    TokenView token;
    while (tokenizer.next(token)) {
        tokens.emplace_back();
        tokens.back().text.assign(token.text, token.size);
        tokens.back().kind = token.kind;
        tokens.back().line = token.line;
    }
    return tokens;
}

// [SECTION] Values and attributes from tokens

namespace {

// An attribute's name and value as they stand in its token text, the value still escaped.
struct AttributeParts {
    std::wstring_view name;
    std::wstring_view value;
};

// Takes an attribute's name and value from its token text NAME="value": the name before the
// first "=" without blanks at either end; the value after it without one double quote at
// its start and one at its end. Without "=", the whole text serves as both.
AttributeParts splitAttribute(const wchar_t* text, size_t size)
{
    size_t nameEnd = findShort(text, 0, size, L'=');
    size_t valueStart = nameEnd < size ? nameEnd + 1 : 0;

    size_t nameStart = 0;
    while (nameStart < nameEnd && text[nameStart] == L' ')
        ++nameStart;
    while (nameEnd > nameStart && text[nameEnd - 1] == L' ')
        --nameEnd;

    size_t valueEnd = size;
    if (valueStart < valueEnd && text[valueStart] == L'"')
        ++valueStart;
    if (valueEnd > valueStart && text[valueEnd - 1] == L'"')
        --valueEnd;
    return {std::wstring_view(text + nameStart, nameEnd - nameStart),
            std::wstring_view(text + valueStart, valueEnd - valueStart)};
}

// A value's text with the escapes decoded, as a std::wstring.
std::wstring decoded(std::wstring_view value)
{
    std::wstring text;
    appendUnescaped(text, value.data(), value.size());
    return text;
}

} // namespace

bool XMLProperty::parse(const std::vector<XMLToken>& tokens, unsigned& index)
{
    if (index >= tokens.size() || tokens[index].kind != XMLToken::VALUE)
        return false;
    m_value.set(decoded(tokens[index].text), m_home);
    return true;
}

bool XMLAttribute::parse(const std::vector<XMLToken>& tokens, unsigned& index)
{
    if (index >= tokens.size() || tokens[index].kind != XMLToken::ATTRIBUTE)
        return false;
    const std::wstring& text = tokens[index].text;
    AttributeParts parts = splitAttribute(text.data(), text.size());
    m_name.set(parts.name, m_home);
    m_value.set(decoded(parts.value), m_home);
    return true;
}

// [SECTION] Building the tree

namespace {

bool isTagKind(int kind)
{
    return kind == XMLToken::TAG || kind == XMLToken::SELF_CLOSING;
}

// Builds a tree from tokens offered one at a time, without recursion: the open elements
// are kept on a stack. A matching end tag (a tag token, never a value or an attribute)
// closes the innermost element; a self-closing element ends before the first token that is
// not one of its attributes; other start tags open children; values and attributes go to
// the innermost element; stray end tags and empty names are skipped. Elements deeper than
// XML_MAX_DEPTH are read but not kept. Nodes, values and their texts are made in the root's
// arena. Notes whether it skipped anything (see readXML).
class TreeBuilder {
public:
    // `source` names the text in log lines.
    TreeBuilder(XMLNode& root, const std::wstring& source) : m_root(root), m_arena(root.arena()), m_source(source) {}

    // Opens the root from the first token; false when that is no element.
    bool start(const TokenView& token);
    // Offers the next token; true when the tree used it, false when the root was complete
    // before it (a self-closing root ends before a token that is not one of its attributes).
    bool take(const TokenView& token);
    // Whether the root element is complete.
    bool done() const { return m_open.empty(); }
    // Whether the text may end here: the root is complete, or it closed itself and is
    // waiting only for attributes.
    bool mayEnd() const { return m_open.empty() || (m_open.size() == 1 && m_open.back().selfClosing); }
    // Whether a tag had to be skipped: an end tag that closes nothing, an empty name, or an
    // element nested too deep.
    bool recovered() const { return m_recovered; }

private:
    // One open element: its node (null when nested too deep to keep), its name, and
    // whether its tag closed itself.
    struct OpenElement {
        XMLNode* node;
        std::wstring_view name;
        bool selfClosing;
    };

    void openChild(const TokenView& token);
    void addValue(XMLNode& node, const TokenView& token);
    void addAttribute(XMLNode& node, const TokenView& token);
    // A value's text, escapes decoded, in the arena.
    std::wstring_view arenaValue(std::wstring_view value);
    // A name in the arena: the copy of an equal name made before, while the cache still
    // holds it (names repeat throughout a file), else a new copy.
    std::wstring_view arenaName(std::wstring_view name);

    static constexpr size_t NAME_CACHE_SIZE = 64;

    XMLNode& m_root;
    XMLArena& m_arena;
    const std::wstring& m_source;
    std::vector<OpenElement> m_open;
    std::wstring_view m_names[NAME_CACHE_SIZE];
    bool m_warned = false;
    bool m_recovered = false;
};

bool TreeBuilder::start(const TokenView& token)
{
    if (!isTagKind(token.kind))
        return false;
    m_root.setName(std::wstring(token.text, token.size));
    m_root.setLine(token.line);
    m_open.push_back({&m_root, m_root.getNameView(), token.kind == XMLToken::SELF_CLOSING});
    return true;
}

bool TreeBuilder::take(const TokenView& token)
{
    const bool isTag = isTagKind(token.kind);
    while (!m_open.empty()) {
        OpenElement& top = m_open.back();
        const std::wstring_view name = top.name;
        const bool endTag = isTag && token.size == name.size() + 1 && token.text[0] == L'/'
            && equalsShort(token.text + 1, name);
        if (endTag || (top.selfClosing && token.kind != XMLToken::ATTRIBUTE)) {
            const bool used = !top.selfClosing;
            m_open.pop_back();
            if (used)
                return true;
            continue; // the token goes to the element around it
        }

        if (isTag) {
            if (token.size > 0 && token.text[0] != L'/')
                openChild(token);
            else
                m_recovered = true;
        } else if (top.node && token.kind == XMLToken::VALUE) {
            addValue(*top.node, token);
        } else if (top.node && token.kind == XMLToken::ATTRIBUTE) {
            addAttribute(*top.node, token);
        }
        return true;
    }
    return false;
}

void TreeBuilder::openChild(const TokenView& token)
{
    XMLNode* parent = m_open.back().node;
    XMLNode* child = nullptr;
    std::wstring_view name(token.text, token.size);
    if (parent && m_open.size() < XML_MAX_DEPTH) {
        name = arenaName(name);
        child = m_arena.newNode(name);
        child->setLine(token.line);
        parent->addChild(child);
    } else {
        m_recovered = true;
        if (!m_warned) {
            m_warned = true;
            logDataError(m_source, token.line,
                         L"elements nested deeper than " + std::to_wstring(XML_MAX_DEPTH) + L" levels are skipped");
        }
    }
    m_open.push_back({child, name, token.kind == XMLToken::SELF_CLOSING});
}

void TreeBuilder::addValue(XMLNode& node, const TokenView& token)
{
    node.addProperty(m_arena.newProperty(arenaValue(std::wstring_view(token.text, token.size))));
}

void TreeBuilder::addAttribute(XMLNode& node, const TokenView& token)
{
    AttributeParts parts = splitAttribute(token.text, token.size);
    std::wstring_view name = arenaName(parts.name);
    node.addAttribute(m_arena.newAttribute(name, arenaValue(parts.value)));
}

std::wstring_view TreeBuilder::arenaName(std::wstring_view name)
{
    if (name.empty())
        return name;
    std::wstring_view& cached = m_names[(name.size() * 31 + size_t(name.front()) + size_t(name.back())) % NAME_CACHE_SIZE];
    if (cached.size() != name.size() || !equalsShort(name.data(), cached))
        cached = m_arena.copyText(name);
    return cached;
}

std::wstring_view TreeBuilder::arenaValue(std::wstring_view value)
{
    wchar_t* text = m_arena.newText(value.size());
    return std::wstring_view(text, decodeInto(text, value.data(), value.size()));
}

TokenView viewOf(const XMLToken& token)
{
    return {token.text.data(), token.text.size(), token.kind, token.line};
}

} // namespace

bool XMLNode::parse(const std::vector<XMLToken>& tokens, unsigned& index)
{
    if (index >= tokens.size())
        return false;
    TreeBuilder builder(*this, L"property text");
    if (!builder.start(viewOf(tokens[index])))
        return false;
    for (size_t at = size_t(index) + 1; at < tokens.size(); ++at) {
        bool used = builder.take(viewOf(tokens[at]));
        if (builder.done()) {
            index = unsigned(used ? at : at - 1);
            return true;
        }
    }
    index = unsigned(tokens.size()); // missing end tags close at the end of the text
    return true;
}

// [SECTION] Reading

namespace {

// Reads a property text into `root`; `source` names it in log lines. Without `recovered`,
// tokens after the end of the root element are not looked at; with it, the rest of the text
// is scanned too, and `recovered` tells whether anything had to be skipped or repaired.
bool readText(XMLNode& root, const std::wstring& text, const std::wstring& source, bool* recovered)
{
    Tokenizer tokenizer(text);
    TokenView token;
    if (!tokenizer.next(token))
        return false;
    TreeBuilder builder(root, source);
    if (!builder.start(token))
        return false;
    bool tokenAfterRoot = false;
    while (!builder.done() && tokenizer.next(token))
        tokenAfterRoot = !builder.take(token);
    if (recovered) {
        tokenAfterRoot = tokenAfterRoot || (builder.done() && tokenizer.next(token));
        *recovered = tokenAfterRoot || !builder.mayEnd() || builder.recovered() || tokenizer.recovered();
    }
    return true;
}

bool readSource(XMLNode& root, const std::wstring& source, int sourceKind, bool* recovered)
{
    if (recovered)
        *recovered = false;
    if (sourceKind == 1)
        return readText(root, source, L"property text", recovered);
    if (sourceKind != 0)
        return false;
    File file(L"LanthornXMLNode_" + source);
    if (!file.open(source, GOBManager::getInstance()->getOrder(L"DEFAULT")))
        return false;
    return readText(root, file.readText(), source, recovered);
}

} // namespace

bool readXML(XMLNode& root, const std::wstring& source, int sourceKind)
{
    return readSource(root, source, sourceKind, nullptr);
}

bool readXML(XMLNode& root, const std::wstring& source, int sourceKind, bool& recovered)
{
    return readSource(root, source, sourceKind, &recovered);
}

std::wstring describeReadFailure(const std::wstring& fileName)
{
    std::wstring reason = openFailureReason(fileName, GOBManager::getInstance()->getOrder(L"DEFAULT"));
    return reason.empty() ? L"it holds no element" : reason;
}

// [SECTION] Writing

namespace {

// Appends one UTF-16 code unit (an ASCII character of the layout) little-endian.
void appendUnit(std::string& bytes, char c)
{
    bytes += c;
    bytes += '\0';
}

void appendTabs(std::string& bytes, int depth)
{
    for (int i = 0; i < depth; ++i)
        appendUnit(bytes, '\t');
}

void appendAscii(std::string& bytes, const char* text)
{
    for (; *text; ++text)
        appendUnit(bytes, *text);
}

// Appends a value, escaped where it must be.
void appendValue(std::string& bytes, std::wstring_view value, bool bareValue)
{
    if (firstToEscape(value, bareValue) == value.size())
        appendUtf16Le(bytes, value);
    else
        appendUtf16Le(bytes, escapeXMLValue(std::wstring(value), bareValue));
}

} // namespace

void XMLProperty::writeRaw(std::string& bytes) const
{
    appendAscii(bytes, "\"|");
    appendValue(bytes, m_value.view(), true);
    appendAscii(bytes, "|\"");
}

void XMLAttribute::writeRaw(std::string& bytes) const
{
    appendUtf16Le(bytes, m_name.view());
    appendAscii(bytes, "=\"");
    appendValue(bytes, m_value.view(), false);
    appendUnit(bytes, '"');
}

// Layout: attributes in the start tag; an element with attributes only closes itself; an
// element without children stays on one line, each bare value followed by a blank; with
// children, the bare values stand together on the first line (one after the other, without
// a blank between them), and each child gets a line of its own, one tab deeper.
void XMLNode::writeRaw(std::string& bytes, int depth) const
{
    appendTabs(bytes, depth);
    appendUnit(bytes, '<');
    appendUtf16Le(bytes, m_name.view());
    for (const XMLAttribute* attribute : m_attributes) {
        appendUnit(bytes, ' ');
        attribute->writeRaw(bytes);
    }
    const bool hasChildren = !m_children.empty();
    const bool hasValues = !m_properties.empty();
    if (!m_attributes.empty() && !hasValues && !hasChildren) {
        appendAscii(bytes, "/>");
        return;
    }
    appendUnit(bytes, '>');
    appendUnit(bytes, hasChildren ? '\n' : ' ');
    if (hasValues && hasChildren)
        appendTabs(bytes, depth);
    for (const XMLProperty* property : m_properties) {
        property->writeRaw(bytes);
        if (!hasChildren)
            appendUnit(bytes, ' ');
    }
    if (hasValues && hasChildren)
        appendUnit(bytes, '\n');
    for (const XMLNode* child : m_children) {
        child->writeRaw(bytes, depth + 1);
        appendUnit(bytes, '\n');
    }
    if (hasChildren)
        appendTabs(bytes, depth);
    appendAscii(bytes, "</");
    appendUtf16Le(bytes, m_name.view());
    appendUnit(bytes, '>');
}

std::string formatXML(const XMLNode& root)
{
    std::string bytes = "\xFF\xFE";
    root.writeRaw(bytes, 0);
    return bytes;
}

bool writeXML(XMLNode& root, const std::wstring& path, bool unicode, Platform::WriteError* error,
              Platform::BackupRule backup)
{
    Platform::WriteError failure;
    if (Platform::writeFileAtomically(Platform::toOsPath(path), formatXML(root), &failure, backup))
        return true;
    logMessage(LOG_KIND_ERROR, LOG_IMPORTANCE_PROBLEM, L"property file not saved: " + fromUtf8(failure.message));
    if (error)
        *error = failure;
    return false;
}

// [SECTION] Debug printing

namespace {

// Appends text for the dump: control characters, backslashes and double quotes escaped,
// and in names (`inName`) also the characters that give the dump its structure.
void appendDumpText(std::wstring& out, std::wstring_view text, bool inName)
{
    for (wchar_t c : text) {
        if (c == L'\\' || c == L'"' || (inName && (c == L' ' || c == L'(' || c == L')' || c == L',' || c == L'='))) {
            out += L'\\';
            out += c;
        } else if (c == L'\t') {
            out += L"\\t";
        } else if (c == L'\n') {
            out += L"\\n";
        } else if (c == L'\r') {
            out += L"\\r";
        } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            static const wchar_t DIGITS[] = L"0123456789ABCDEF";
            out += L"\\x{";
            out += DIGITS[(c >> 4) & 15];
            out += DIGITS[c & 15];
            out += L'}';
        } else {
            out += c;
        }
    }
}

void appendDump(std::wstring& out, const XMLNode& node)
{
    appendDumpText(out, node.getNameView(), true);
    out += L'(';
    bool first = true;
    auto separate = [&]() {
        if (!first)
            out += L", ";
        first = false;
    };
    for (const XMLAttribute* attribute : node.attributes()) {
        separate();
        appendDumpText(out, attribute->getNameView(), true);
        out += L"=\"";
        appendDumpText(out, attribute->getValueView(), false);
        out += L'"';
    }
    for (const XMLProperty* property : node.properties()) {
        separate();
        out += L'"';
        appendDumpText(out, property->getValueView(), false);
        out += L'"';
    }
    for (const XMLNode* child : node.children()) {
        separate();
        appendDump(out, *child);
    }
    out += L')';
}

} // namespace

std::wstring dumpXML(const XMLNode& node)
{
    std::wstring out;
    appendDump(out, node);
    return out;
}

} // namespace Lanthorn
