// Tests of the property-file reader and writer: what texts mean (as tree dumps), the exact
// bytes the writer produces, round trips of every kind of value, hostile nesting, and saving
// through the atomic writer.

#include "engine/core/XMLFile.h"

#include "engine/core/Text.h"
#include "platform/AtomicFile.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace Lanthorn;

namespace {

// The tree read from a text, as a dump, or "FAIL" when readXML returns false.
std::wstring readDump(const std::wstring& text)
{
    XMLNode root;
    // The last argument says what the string is: 1 for the text itself, as here, 0 for the path of
    // a file. The disk tests below check that 7 is refused.
    if (!readXML(root, text, 1))
        return L"FAIL";
    return dumpXML(root);
}

// The text as UTF-16LE bytes with a byte-order mark, as the writer and editors save it.
std::string utf16File(const std::wstring& text)
{
    std::string bytes = "\xFF\xFE";
    appendUtf16Le(bytes, text);
    return bytes;
}

// What the file layer makes of a file's bytes: UTF-16 after FF FE (the mark becoming the
// first character), else one character per byte.
std::wstring decodeFile(const std::string& bytes)
{
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() >= 2 && data[0] == 0xFF && data[1] == 0xFE)
        return decodeUtf16Le(data, bytes.size());
    return latin1ToWide(data, bytes.size());
}

// Writes a tree to memory and reads it back; the reader must find nothing to repair in what
// the writer wrote.
std::wstring roundTripDump(const XMLNode& tree)
{
    XMLNode root;
    // Starts as true, the failing value, so the check below also catches a reader that returns
    // without setting it.
    bool recovered = true;
    if (!readXML(root, decodeFile(formatXML(tree)), 1, recovered))
        return L"FAIL";
    EXPECT_FALSE(recovered) << "the writer's own text: " << toUtf8(dumpXML(tree));
    return dumpXML(root);
}

// [SECTION] Reading

// A root holding `depth` nested elements "D", the innermost with a bare value, then a
// sibling "After" of the outermost.
std::wstring nestedText(int depth)
{
    // A depth of 2 puts the value at the third level, since R is the first. After must come out as
    // a child of R, which shows that the D elements were closed in step.
    std::wstring text = L"<R>";
    for (int i = 0; i < depth; ++i)
        text += L"<D>";
    text += L"\"|deep|\"";
    for (int i = 0; i < depth; ++i)
        text += L"</D>";
    return text + L"<After/></R>";
}

// One text, the tree it gives (dumpXML of the result, or FAIL) and why the case matters.
struct ReadCase {
    const wchar_t* text;
    const wchar_t* tree;
    const char* why;
};

void expectTrees(std::initializer_list<ReadCase> cases)
{
    for (const ReadCase& c : cases)
        EXPECT_EQ(readDump(c.text), c.tree) << c.why;
}

TEST(XMLFileRead, TextsGiveTheseTrees)
{
    expectTrees({
        {L"<A X=\"1\"><B/><B Y=\"2\"/></A>", L"A(X=\"1\", B(), B(Y=\"2\"))", "attributes, self-closing children"},
        {L"<A> \"|1|\" \"|2|\" </A>", L"A(\"1\", \"2\")", "bare values"},
        {L"<A><B></A>", L"A(B())", "a missing end tag closes at the end; the stray </A> inside B is skipped"},
        {L"<R></X><B/></R>", L"R(B())", "a stray end tag is skipped"},
        {L"<A X =\"1\">", L"A(X=\"1\")", "blanks before = are trimmed from the name"},
        {L"<A X= \"1\">", L"A(X=\" \\\"1\")", "only a quote at the very start of the value is removed"},
        {L"<A X = \"1\">", L"A(X=\" \\\"1\")", "the same with a blank on both sides"},
        {L"<A X=\"1>2\">", L"A()", "a tag ends at the first >, even inside a value"},
        {L"<A X=\"1\"Y=\"2\">", L"A(X=\"1\", Y=\"2\")", "attributes need no blank between them"},
        {L"<A X=\"a=b\" Y=\"\">", L"A(X=\"a=b\", Y=\"\")", "= inside a value, an empty value"},
        {L"<A X Y=\"1\">", L"A(X\\ Y=\"1\")", "a blank inside an attribute name stays"},
        {L"<A X=\"1>", L"A()", "an attribute without its closing quote is ignored"},
        {L"<A\tX=\"1\"/>", L"A\\tX\\=\\\"1\\\"()", "a tab is no separator: all of it is the name"},
        {L"<A>\"|a|b|\"</A>", L"A(\"ab\")", "a single bar in a bare value is dropped"},
        {L"<A>\"|a||b|\"</A>", L"A(\"a|b\")", "of a run of bars the first is dropped"},
        {L"<A>\"|a|||\"</A>", L"A(\"a||\")", "a run of bars before the closing quote"},
        {L"<A>\"|say \"hi\" <now>|\"</A>", L"A(\"say \\\"hi\\\" <now>\")", "quotes, < and > inside a bare value"},
        {L"<A>\"x\"|v|\"</A>", L"A(\"v\")", "a quote without a bar skips itself and the next character"},
        {L"<A>\"|open", L"A()", "a bare value open at the end of the text emits nothing"},
        {L"<A><B", L"A()", "a tag open at the end of the text emits nothing"},
        {L"<R><A/> \"|v|\"</R>", L"R(\"v\", A())", "a self-closing element takes only the attributes after it"},
        {L"<A X=\"1\" / >", L"A(X=\"1\")", "blanks before the closing /> are allowed"},
        {L"<A/\t><B/>", L"A()", "a self-closing root; later tokens are ignored"},
        {L"junk <A/> <B/>", L"A()", "text before the root and elements after it are ignored"},
        {L"<A>\n\t<B C=\"1\"/>\n\tstray words\n</A>", L"A(B(C=\"1\"))", "line ends, indentation and stray text"},
        {L"\xFEFF<A/>", L"A()", "a leading byte-order mark is skipped"},
        {L"<>", L"()", "an empty root name"},
        {L"<R><>\"|v|\"</R>", L"R(\"v\")", "an empty child name is skipped"},
        {L"", L"FAIL", "no token"},
        {L"just text", L"FAIL", "no token"},
        {L"\"|v|\" <A/>", L"FAIL", "the first token is a bare value"},
        {L"</A><B/>", L"/A(B())", "an end tag first is taken as the root's start tag"},
    });
}

TEST(XMLFileRead, TheReaderSaysWhenItHadToRepairTheText)
{
    struct Case {
        const wchar_t* text;
        // Reading succeeds in all of these cases; only this flag tells a repaired text from one
        // taken as it stood.
        bool recovered;
        const char* why;
    } cases[] = {
        {L"\xFEFF<A X=\"1\">\r\n\t<B/>\n \"|v|\" <C> </C>\n</A>\n", false, "what the writer writes, with CR LF too"},
        {L"<?xml version=\"1.0\"?><!-- a --><A/><!-- b -->", false, "a declaration and whole comments"},
        {L"<A X=\"1\"Y=\"2\" / >", false, "attributes without a blank, blanks before />"},
        {L"<A X Y=\"1\"/>", false, "a blank inside an attribute name is part of the format"},
        {L"junk <A/>", true, "text before the root"},
        {L"<A/> junk", true, "text after the root"},
        {L"<A/><B/>", true, "an element after the root"},
        {L"<A></A><B/>", true, "an element after a closed root"},
        {L"<A>stray words</A>", true, "text between tags"},
        {L"\xFEFF\xFEFF<A/>", true, "a byte-order mark after the start"},
        {L"<A>\"x\"|v|\"</A>", true, "a quote without a bar"},
        {L"<A>\"|open</A>", true, "a bare value left open"},
        {L"<A><B", true, "a tag left open"},
        {L"<A><B></A>", true, "an element left open"},
        {L"<R></X><B/></R>", true, "an end tag that closes nothing"},
        {L"<R><>\"|v|\"</R>", true, "an empty element name"},
        {L"<A X=\"1\" Y/>", true, "an attribute without a value"},
        {L"<A X=\"1>", true, "an attribute without its closing quote"},
        {L"<A X= \"1\"/>", true, "text between = and the quote"},
        {L"<A><!-- open </A>", true, "a comment left open"},
        {L"<A>\"|v|\"</A>\x1A", true, "a control character after the root"},
    };
    for (const Case& c : cases) {
        XMLNode root;
        // Starts as the opposite of what is expected, so a case passes only if the reader sets the
        // flag itself.
        bool recovered = !c.recovered;
        EXPECT_TRUE(readXML(root, c.text, 1, recovered)) << c.why;
        EXPECT_EQ(recovered, c.recovered) << c.why;
    }
    XMLNode deep;
    bool recovered = false;
    // The root is the first level, so this many D elements reach two levels past the limit.
    ASSERT_TRUE(readXML(deep, nestedText(int(XML_MAX_DEPTH) + 1), 1, recovered));
    EXPECT_TRUE(recovered) << "elements nested too deep were skipped";
}

TEST(XMLFileRead, DeclarationsAndCommentsAreRemovedFirst)
{
    // Blocks are cut out of the raw text before any tag or value is recognised, which is why a
    // comment vanishes even between the bars of a value. Cutting the inner comment out of <!<!-- x
    // -->-- y --> leaves <!-- y -->, which is then cut as well.
    expectTrees({
        {L"<?xml version=\"1.0\"?><!-- a --> <!-- b -->", L"FAIL", "only a declaration and comments"},
        {L"<?xml version=\"1.0\"?><A/>", L"A()", "a declaration before the root"},
        {L"<A><!-- <B/> --><C/></A>", L"A(C())", "a commented-out element"},
        {L"<A><C/><!-- x <B/></A>", L"A(C())", "an open comment cuts the text off"},
        {L"<A><C/><?xml <B/></A>", L"A(C())", "an open declaration cuts the text off"},
        {L"<A><!--><B/></A>", L"A(B())", "<!--> is a whole comment: its end may share the dashes"},
        {L"<A><!<!-- x -->-- y --><B/></A>", L"A(B())", "a comment that forms once another is removed"},
        {L"<A>\"|a<!-- x -->b|\"</A>", L"A(\"ab\")", "comments are removed even inside values"},
        {L"<A><?other?><B/></A>", L"A(?other?(B()))", "other <? forms are ordinary tags"},
    });
}

TEST(XMLFileRead, AnEndTagClosesOnlyAnElementNeverABareValue)
{
    // The bare value "/A" has the end tag's text; it is a value, and B still belongs to A.
    EXPECT_EQ(readDump(L"<A>\"|/A|\"<B/></A>"), L"A(\"/A\", B())");
    // An attribute's text cannot close an element either: here A's own attribute reads /A="".
    EXPECT_EQ(readDump(L"<A=\"\" /A=\"\"><B/></A=\"\">"), L"A\\=\\\"\\\"(/A=\"\", B())");
}

TEST(XMLFileRead, ValuesDecodeExactlyFiveEscapes)
{
    EXPECT_EQ(readDump(L"<A X=\"&#34;&#60;&#62;&#124;&#38;\"/>"), L"A(X=\"\\\"<>|&\")");
    EXPECT_EQ(readDump(L"<A>\"|&#34;&#60;&#62;&#124;&#38;|\"</A>"), L"A(\"\\\"<>|&\")");
    // Nothing else is an escape, and a decoded "&" starts nothing new.
    EXPECT_EQ(readDump(L"<A X=\"&lt;&amp;&#35;&#x22;&#34\"/>"), L"A(X=\"&lt;&amp;&#35;&#x22;&#34\")");
    // The text is decoded in one pass: &#38; becomes & and the #34; after it is plain text.
    // Decoding until nothing changed would end in a quote.
    EXPECT_EQ(readDump(L"<A X=\"&#38;#34;\"/>"), L"A(X=\"&#34;\")");
    // Names are never decoded.
    EXPECT_EQ(readDump(L"<A&#62; B&#34;=\"1\"/>"), L"A&#62;(B&#34;=\"1\")");
}

TEST(XMLFileRead, Utf16And8BitFilesWithTheSameContentGiveEqualTrees)
{
    const std::wstring text = L"<Texte SPRACHE=\"de\">\r\n\t<T ID=\"1\"> \"|Gr\u00FC\u00DFe, \u00C4rger|\" </T>\r\n</Texte>";
    std::string latin1;
    for (wchar_t c : text)
        latin1 += char(c);
    const std::wstring from8Bit = readDump(decodeFile(latin1));
    EXPECT_EQ(from8Bit, L"Texte(SPRACHE=\"de\", T(ID=\"1\", \"Gr\u00FC\u00DFe, \u00C4rger\"))");
    EXPECT_EQ(readDump(decodeFile(utf16File(text))), from8Bit);
}

TEST(XMLFileRead, TokensKeepTheirSourceForm)
{
    std::vector<XMLToken> tokens = tokenizeXML(L"<A X = \"1\"><B/>\"|v|\"</A>");
    std::vector<std::pair<int, std::wstring>> expected = {
        {XMLToken::TAG, L"A"},
        {XMLToken::ATTRIBUTE, L"X = \"1\""},
        {XMLToken::SELF_CLOSING, L"B"},
        {XMLToken::VALUE, L"v"},
        {XMLToken::TAG, L"/A"},
    };
    ASSERT_EQ(tokens.size(), expected.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i].kind, expected[i].first) << i;
        EXPECT_EQ(tokens[i].text, expected[i].second) << i;
    }
}

// Each node's name and line in document order: "A1(B3, C4)".
std::wstring linesOf(const XMLNode& node)
{
    std::wstring out = node.getName() + std::to_wstring(node.getLine());
    if (node.children().size() == 0)
        return out;
    out += L'(';
    for (size_t i = 0; i < node.children().size(); ++i)
        out += (i ? L", " : L"") + linesOf(*node.children()[i]);
    return out + L')';
}

TEST(XMLFileRead, EachElementKnowsTheLineWhereItStarts)
{
    const ReadCase cases[] = {
        {L"<A><B/></A>", L"A1(B1)", "all on the first line"},
        {L"\n\r\n\n<A/>", L"A4", "after blank lines, CR LF too"},
        {L"<?xml version=\"1.0\"\n?>\n<!-- one\ntwo\nthree -->\n<A>\n<B/></A>", L"A6(B7)",
         "after a declaration and a comment that span lines"},
        {L"<A><!--\n\n--><B/><!-- x --><C/>\n<D/></A>", L"A1(B3, C3, D4)", "comments between elements"},
        {L"<A X=\"1\"\n   Y=\"2\">\n<B Z=\"3\"\n/>\n<C/></A>", L"A1(B3, C5)", "attributes spread over lines"},
        {L"<A>\"|two\nlines|\"<B/></A>", L"A1(B2)", "a bare value over two lines"},
        {L"<A>\n\t<B>\n\t\t<C/>\n\t</B>\n\t<D/>\n</A>", L"A1(B2(C3), D5)", "nested elements"},
        {L"<A>\n<!<!-- x\n -->-- y\n --><B/>\n<C/></A>", L"A1(B4, C5)", "a comment that forms once another is removed"},
        {L"<?xml\n<!-- \n?>\n<A/>", L"A4", "a comment opener inside a declaration"},
        {L"<!-- <?xml ?>\n -->\n<A/>", L"A3", "a declaration inside a comment"},
    };
    for (const ReadCase& c : cases) {
        XMLNode root;
        ASSERT_TRUE(readXML(root, c.text, 1)) << c.why;
        EXPECT_EQ(linesOf(root), c.tree) << c.why;
        EXPECT_EQ(linesOf(XMLNode(root)), c.tree) << c.why << ": a copy keeps the lines";
    }
    XMLNode made(L"A");
    EXPECT_EQ(made.getLine(), 0) << "a node made in code";
    XMLNode read;
    ASSERT_TRUE(readXML(read, L"\n<A/>", 1));
    read.clear();
    EXPECT_EQ(read.getLine(), 0) << "a cleared node";
}

// [SECTION] Against a plain reading of the rules

// The reader's rules written out the slow, obvious way: blocks removed one at a time from the
// front, one character at a time through the state table, a recursive builder. The real
// reader is built for speed; both must agree on every text.
namespace plain {

// A text with the line of each of its characters, so that removing pieces keeps them.
struct LinedText {
    std::wstring text;
    // Holds one entry for each character of `text`. Removals have to go through erase(), which
    // cuts the same range from both, or the lines of later tokens would shift.
    std::vector<int> lines;
};

LinedText withLines(const std::wstring& text)
{
    LinedText lined{text, {}};
    int line = 1;
    for (wchar_t c : text) {
        lined.lines.push_back(line);
        line += c == L'\n' ? 1 : 0;
    }
    return lined;
}

void erase(LinedText& lined, size_t start, size_t count)
{
    // Callers pass npos to mean everything from `start` on. Limiting the count to what is left
    // keeps the iterator arithmetic below in range, as long as `start` is not past the end.
    count = std::min(count, lined.text.size() - start);
    lined.text.erase(start, count);
    lined.lines.erase(lined.lines.begin() + long(start), lined.lines.begin() + long(start + count));
}

void removeBlocks(LinedText& lined, const std::wstring& opener, const std::wstring& closer)
{
    for (;;) {
        // The search goes back to the front after each removal, because joining the two sides can
        // form a new opener that begins before the cut.
        size_t start = lined.text.find(opener);
        if (start == std::wstring::npos)
            return;
        // The closer is looked for from the opener itself, so both may share dashes: in <!--> the
        // closer is found at offset 2, and 2 + 3 = 5 characters go. Without a closer the rest of
        // the text is removed.
        size_t end = lined.text.find(closer, start);
        erase(lined, start, end == std::wstring::npos ? std::wstring::npos : end + closer.size() - start);
    }
}

void processTag(const std::wstring& tag, int line, std::vector<XMLToken>& tokens)
{
    // Only a blank ends the name. A tab stays part of it, though the slash test below passes over
    // tabs as well as blanks at the end.
    size_t blank = tag.find(L' ');
    XMLToken element{blank == std::wstring::npos ? tag : tag.substr(0, blank), XMLToken::TAG, line};
    size_t last = tag.find_last_not_of(L" \t");
    if (last != std::wstring::npos && tag[last] == L'/') {
        element.kind = XMLToken::SELF_CLOSING;
        if (blank == std::wstring::npos)
            element.text = tag.substr(0, last);
    }
    tokens.push_back(element);
    if (blank == std::wstring::npos)
        return;
    std::wstring rest = tag.substr(blank);
    while (!rest.empty()) {
        // Each round takes one attribute off the front. If the rest is a blank and then
        // X="1"Y="2", the first round has b = 0 and e = 2, so s = 1 and the token is X="1"; what
        // remains starts with Y, has no blank and gives s = 0.
        size_t e = rest.find(L'=');
        if (e == std::wstring::npos)
            break;
        size_t b = rest.find(L' ');
        // Only a blank before the equals sign moves the start of the name, and only the first one
        // counts: a blank followed by X Y="1" gives the name "X Y". A blank inside the value comes
        // after the equals sign and is left alone.
        size_t s = b != std::wstring::npos && b < e ? b + 1 : 0;
        size_t q1 = rest.find(L'"', e + 1);
        size_t q2 = q1 == std::wstring::npos ? q1 : rest.find(L'"', q1 + 1);
        if (q2 == std::wstring::npos)
            break;
        tokens.push_back({rest.substr(s, q2 + 1 - s), XMLToken::ATTRIBUTE});
        rest = rest.substr(q2 + 1);
    }
}

std::vector<XMLToken> tokenize(const std::wstring& source)
{
    LinedText lined = withLines(source);
    // The order matters. A comment opener inside a declaration goes with the declaration here;
    // were comments removed first, that opener would cut the text off up to the end of some later
    // comment, or up to its very end.
    removeBlocks(lined, L"<?xml", L"?>");
    removeBlocks(lined, L"<!--", L"-->");
    // Tokens are added only at > for a tag and at a bar followed by a quote for a value, so
    // whatever is still open when the text ends is dropped.
    enum { OUTSIDE, QUOTE, VALUE, BAR, TAG } state = OUTSIDE;
    std::wstring buffer;
    int tagLine = 0;
    std::vector<XMLToken> tokens;
    for (size_t i = 0; i < lined.text.size(); ++i) {
        const wchar_t c = lined.text[i];
        switch (state) {
        case OUTSIDE:
            state = c == L'<' ? TAG : c == L'"' ? QUOTE : OUTSIDE;
            // Set at every character outside, so when a tag opens it holds the line of its <. It
            // stays untouched inside the tag, which may run over several lines.
            tagLine = lined.lines[i];
            break;
        case QUOTE:
            // The character after a quote is used up whatever it is. In "x"|v|" the x goes with
            // the first quote, and the second quote is followed by a bar and opens the value v.
            state = c == L'|' ? VALUE : OUTSIDE;
            break;
        case VALUE:
            if (c == L'|')
                state = BAR;
            else
                buffer += c;
            break;
        case BAR:
            if (c == L'"') {
                tokens.push_back({buffer, XMLToken::VALUE});
                buffer.clear();
                state = OUTSIDE;
            } else {
                // The bar that led to this state is not put back, so a|b gives ab. When a quote
                // follows a|||, the first bar is dropped and the other two are kept, giving a||.
                buffer += c;
                state = c == L'|' ? BAR : VALUE;
            }
            break;
        case TAG:
            if (c == L'>') {
                processTag(buffer, tagLine, tokens);
                buffer.clear();
                state = OUTSIDE;
            } else {
                buffer += c;
            }
            break;
        }
    }
    return tokens;
}

// `i` is one cursor shared by the whole recursion. It enters at a start tag and leaves on the last
// token the element used up, so that the ++i of the caller's loop goes on with the next one. Once
// the tokens run out it lies past the last index and every open loop ends.
bool build(XMLNode& node, const std::vector<XMLToken>& tokens, size_t& i)
{
    if (i >= tokens.size() || (tokens[i].kind != XMLToken::TAG && tokens[i].kind != XMLToken::SELF_CLOSING))
        return false;
    node.setName(tokens[i].text);
    const std::wstring end = L"/" + tokens[i].text;
    const bool selfClosing = tokens[i].kind == XMLToken::SELF_CLOSING;
    for (++i; i < tokens.size(); ++i) {
        const XMLToken& t = tokens[i];
        const bool tag = t.kind == XMLToken::TAG || t.kind == XMLToken::SELF_CLOSING;
        // Kind and text are both compared, as a bare value or an attribute can have the end tag's
        // text. A self-closing element ends at the first token that is not an attribute; that
        // token belongs to the parent, so the step back below lets the parent's loop meet it.
        if ((tag && t.text == end) || (selfClosing && t.kind != XMLToken::ATTRIBUTE)) {
            if (selfClosing)
                --i;
            break;
        }
        // End tags that do not match and empty names fall through and are skipped. For the tags A,
        // B, /A the last does not match /B, so B stays open to the end of the tokens and A ends
        // there too.
        if (tag && !t.text.empty() && t.text[0] != L'/') {
            XMLNode* child = new XMLNode();
            build(*child, tokens, i);
            node.addChild(child);
        } else if (t.kind == XMLToken::VALUE) {
            // Decoding here and attribute parsing below call the library's own functions, so the
            // comparison with the real reader checks tokens and the shape of the tree, while the
            // escapes need the tests of their own.
            node.addProperty(new XMLProperty(unescapeXMLValue(t.text)));
        } else if (t.kind == XMLToken::ATTRIBUTE) {
            XMLAttribute* attribute = new XMLAttribute(std::wstring());
            // parse() gets a copy of the index, so nothing it does with it can move the cursor of
            // this loop.
            unsigned at = unsigned(i);
            attribute->parse(tokens, at);
            node.addAttribute(attribute);
        }
    }
    return true;
}

std::wstring readDump(const std::wstring& text)
{
    std::vector<XMLToken> tokens = tokenize(text);
    XMLNode root;
    size_t i = 0;
    return !tokens.empty() && build(root, tokens, i) ? dumpXML(root) : L"FAIL";
}

} // namespace plain

// Texts made of the characters the rules care about, from a fixed seed.
std::vector<std::wstring> generatedTexts()
{
    // Whole openers and closers are in the list beside single characters, because drawing
    // character by character would hardly ever form a comment or a declaration.
    const std::wstring pieces[] = {L"<",  L">",   L"\"", L"|",   L"/",   L"=",    L" ",    L"\t",  L"A",
                                   L"B",  L"<A",  L"</A>", L"<B/>", L"\"|", L"|\"", L"<!--", L"-->", L"<?xml",
                                   L"?>", L"&#34;", L"&#124;", L"&", L"x", L"\n"};
    std::vector<std::wstring> texts;
    unsigned state = 12345;
    for (int n = 0; n < 30000; ++n) {
        std::wstring text;
        // A linear congruential generator on an unsigned value, which may wrap round, gives the
        // same texts on each run. The upper bits are used since the low bits of such a generator
        // repeat after short periods.
        state = state * 214013u + 2531011u;
        int length = int((state >> 16) % 24);
        for (int i = 0; i < length; ++i) {
            state = state * 214013u + 2531011u;
            text += pieces[(state >> 16) % std::size(pieces)];
        }
        texts.push_back(text);
    }
    return texts;
}

TEST(XMLFileRead, AgreesWithAPlainReadingOfTheRules)
{
    int differences = 0;
    for (const std::wstring& text : generatedTexts()) {
        std::vector<XMLToken> expected = plain::tokenize(text);
        std::vector<XMLToken> actual = tokenizeXML(text);
        bool sameTokens = expected.size() == actual.size();
        for (size_t i = 0; sameTokens && i < actual.size(); ++i)
            sameTokens = expected[i].text == actual[i].text && expected[i].kind == actual[i].kind &&
                         expected[i].line == actual[i].line;
        std::wstring tree = readDump(text);
        // The count goes up only for a text that differs, since && evaluates its right side last.
        // All differences are counted, but only the first five are printed.
        if ((!sameTokens || tree != plain::readDump(text)) && ++differences <= 5)
            ADD_FAILURE() << "text: " << toUtf8(text) << "\nplain: " << toUtf8(plain::readDump(text))
                          << "\nreader: " << toUtf8(tree);
    }
    EXPECT_EQ(differences, 0);
}

// [SECTION] Deep nesting

// The number of levels below `node` along the first children.
int depthBelow(const XMLNode& node)
{
    int depth = 0;
    // Follows first children only, which is enough for nestedText: its chain of D elements comes
    // before After. A loop needs no stack however deep the tree is.
    for (const XMLNode* at = node.getChild(L"", 0); at; at = at->getChild(L"", 0))
        ++depth;
    return depth;
}

TEST(XMLFileRead, NestingIsKeptUpToTheLimit)
{
    XMLNode root;
    // One less than the limit, because R takes the first level: with 256 levels, 255 nested D
    // elements just fit.
    ASSERT_TRUE(readXML(root, nestedText(int(XML_MAX_DEPTH) - 1), 1));
    EXPECT_EQ(depthBelow(root), int(XML_MAX_DEPTH) - 1);
    const XMLNode* innermost = &root;
    while (innermost->getChild(L"D"))
        innermost = innermost->getChild(L"D");
    ASSERT_EQ(innermost->getPropertyCount(), 1u);
    EXPECT_EQ(innermost->getProperty(0)->getValue(), L"deep");
    EXPECT_NE(root.getChild(L"After"), nullptr);
}

TEST(XMLFileRead, DeeperNestingIsSkippedWithoutOverflowingTheStack)
{
    XMLNode root;
    LogCapture log;
    ASSERT_TRUE(readXML(root, L"\n\n" + nestedText(200000), 1));
    EXPECT_EQ(depthBelow(root), int(XML_MAX_DEPTH) - 1) << "the root is the first level";
    EXPECT_NE(log.text.find("property text:3: elements nested deeper than 256 levels are skipped"), std::string::npos)
        << log.text;
    // The skipped elements still close in order, so what follows them lands where it belongs.
    EXPECT_NE(root.getChild(L"After"), nullptr);
    XMLNode copy(root); // copying and destroying the bounded tree is safe
    EXPECT_EQ(dumpXML(copy), dumpXML(root));
    EXPECT_EQ(roundTripDump(root), dumpXML(root));
}

// [SECTION] Writing

TEST(XMLFileWrite, WritesThisExactLayout)
{
    // An element with children takes the layout over several lines: its bare values come on a line
    // of their own and its children one tab deeper. The child C has neither attributes nor content
    // and is written as a start tag, a blank and an end tag.
    XMLNode root(L"R");
    root.addAttribute(new XMLAttribute(L"N", L"v"));
    root.addProperty(new XMLProperty(L"1"));
    root.addChild(new XMLNode(L"C"));
    EXPECT_EQ(formatXML(root), utf16File(L"<R N=\"v\">\n\"|1|\"\n\t<C> </C>\n</R>"));
}

TEST(XMLFileWrite, LayoutOfEachKindOfElement)
{
    auto element = [](const wchar_t* name, std::vector<std::wstring> attributes, std::vector<std::wstring> values) {
        XMLNode* node = new XMLNode(name);
        for (const std::wstring& a : attributes)
            node->addAttribute(new XMLAttribute(a, L"1"));
        for (const std::wstring& v : values)
            node->addProperty(new XMLProperty(v));
        return node;
    };
    struct Case {
        XMLNode* tree;
        const wchar_t* written; // after the byte-order mark
    } cases[] = {
        {element(L"A", {}, {}), L"<A> </A>"},
        {element(L"A", {L"X", L"Y"}, {}), L"<A X=\"1\" Y=\"1\"/>"},
        {element(L"A", {}, {L"a", L"b"}), L"<A> \"|a|\" \"|b|\" </A>"},
        {element(L"A", {L"X"}, {L"a"}), L"<A X=\"1\"> \"|a|\" </A>"},
        {element(L"A", {}, {L""}), L"<A> \"||\" </A>"},
    };
    for (Case& c : cases) {
        EXPECT_EQ(formatXML(*c.tree), utf16File(c.written));
        delete c.tree;
    }

    // Bare values beside children stand back to back on the element's first line, indented
    // like the element, and a line end follows the last of them.
    XMLNode root(L"R");
    XMLNode* b = element(L"B", {}, {L"1", L"2"});
    b->addChild(element(L"C", {L"X"}, {}));
    b->addChild(element(L"D", {}, {}));
    root.addChild(b);
    EXPECT_EQ(formatXML(root), utf16File(L"<R>\n\t<B>\n\t\"|1|\"\"|2|\"\n\t\t<C X=\"1\"/>\n\t\t<D> </D>\n\t</B>\n</R>"));
    EXPECT_EQ(roundTripDump(root), L"R(B(\"1\", \"2\", C(X=\"1\"), D()))");
}

TEST(XMLFileWrite, EscapesOnlyWhereAValueWouldNotReadBack)
{
    // A quote would end an attribute's value and > its tag, so both are escaped there only. A bar
    // matters only in a bare value. < is escaped in both, as it could open a comment or
    // declaration, which are removed before values are recognised. An & changes only where it
    // starts one of the five escapes: in &&#34; the first stays and the second becomes &#38;.
    struct Case {
        const wchar_t* value;
        const wchar_t* asAttribute;
        const wchar_t* asBareValue;
    } cases[] = {
        {L"plain text = 1, 2; R&D", L"plain text = 1, 2; R&D", L"plain text = 1, 2; R&D"},
        {L"a\"b", L"a&#34;b", L"a\"b"},
        {L"a>b", L"a&#62;b", L"a>b"},
        {L"a<b", L"a&#60;b", L"a&#60;b"},
        {L"a|b", L"a|b", L"a&#124;b"},
        {L"&#34;&#60;&#62;&#124;&#38;", L"&#38;#34;&#38;#60;&#38;#62;&#38;#124;&#38;#38;",
         L"&#38;#34;&#38;#60;&#38;#62;&#38;#124;&#38;#38;"},
        {L"&lt; &amp; &#35; &#34", L"&lt; &amp; &#35; &#34", L"&lt; &amp; &#35; &#34"},
        {L"&&#34;", L"&&#38;#34;", L"&&#38;#34;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeXMLValue(c.value, false), c.asAttribute);
        EXPECT_EQ(escapeXMLValue(c.value, true), c.asBareValue);
        EXPECT_EQ(unescapeXMLValue(c.asAttribute), c.value);
        EXPECT_EQ(unescapeXMLValue(c.asBareValue), c.value);
    }
    XMLNode root(L"R");
    root.addAttribute(new XMLAttribute(L"A", L"x\"<|>"));
    root.addProperty(new XMLProperty(L"x\"<|>"));
    EXPECT_EQ(formatXML(root), utf16File(L"<R A=\"x&#34;&#60;|&#62;\"> \"|x\"&#60;&#124;>|\" </R>"));
}

// [SECTION] Round trips

TEST(XMLFileRoundTrip, EveryValueReadsBackAsWritten)
{
    // The list goes after what the format itself uses: delimiters, block openers, end-tag texts
    // such as /R and /C, and texts that already look escaped. Unless its < is escaped, a value of
    // <!-- would cut off the rest of the file.
    const std::wstring values[] = {
        L"",
        L"\"",
        L"|",
        L"||",
        L"|\"",
        L"\"|",
        L"a|b|",
        L">",
        L"<",
        L"<!-- not a comment -->",
        L"<!--",
        L"-->",
        L"<?xml version=\"1.0\"?>",
        L"?>",
        L"<R>",
        L"</R>",
        L"/R",
        L"/C",
        L"&",
        L"&&",
        L"&#34;",
        L"&#38;",
        L"&#38;#34;",
        L"&#124;&#60;&#62;",
        L"&&#60;",
        L"&amp;&lt;",
        L"\t",
        L"\n",
        L"\r\n",
        L"  blanks at both ends  ",
        L"a=\"b\" c=\"d\"",
        L"N=\"v\"/>",
        L"\U0001F0A1 \U0001F600",
        L"\u00E4\u00F6\u00FC\u00DF \u20AC",
        L"\uFEFF",
        L"\"|inner|\"",
    };
    for (const std::wstring& value : values) {
        XMLNode root(L"R");
        root.addAttribute(new XMLAttribute(L"A", value));
        root.addProperty(new XMLProperty(value));
        XMLNode* child = new XMLNode(L"C");
        child->addAttribute(new XMLAttribute(L"A", value));
        child->addProperty(new XMLProperty(value));
        child->addProperty(new XMLProperty(value));
        child->addChild(new XMLNode(L"Leaf"));
        root.addChild(child);
        // Leaf and After follow the values, so a value that closed an element early or swallowed
        // text would change the tree even if the value itself looked right.
        root.addChild(new XMLNode(L"After"));
        EXPECT_EQ(roundTripDump(root), dumpXML(root)) << "value: " << toUtf8(value);
    }
}

TEST(XMLFileRoundTrip, ReadWriteReadKeepsTheTreeOf8BitAndUtf16Files)
{
    const std::wstring text = L"<?xml version=\"1.0\"?>\r\n<!-- settings -->\r\n"
                              L"<CONFIG VERSION=\"3\">\r\n"
                              L"\t<GRAPHICS WIDTH=\"1024\" HEIGHT=\"768\" FULLSCREEN=\"0\"/>\r\n"
                              L"\t<PLAYER NAME=\"J\u00F6rg\"> \"|first|\" \"|a||b|\" </PLAYER>\r\n"
                              L"\t<EMPTY></EMPTY>\r\n"
                              L"</CONFIG>";
    std::string latin1;
    for (wchar_t c : text)
        latin1 += char(c);
    for (const std::string& file : {latin1, utf16File(text)}) {
        XMLNode root;
        ASSERT_TRUE(readXML(root, decodeFile(file), 1));
        // The value written as a||b comes in as a|b, since the first bar of a run is dropped. The
        // writer then puts &#124; for the bar that is left, so the second reading gives a|b again.
        EXPECT_EQ(dumpXML(root), L"CONFIG(VERSION=\"3\", GRAPHICS(WIDTH=\"1024\", HEIGHT=\"768\", FULLSCREEN=\"0\"), "
                                 L"PLAYER(NAME=\"J\u00F6rg\", \"first\", \"a|b\"), EMPTY())");
        EXPECT_EQ(roundTripDump(root), dumpXML(root));
    }
}

// [SECTION] Files

// A fresh folder under the system's temporary folder, removed after each test.
class XMLFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path()
            / ("XMLFileTest-" + std::to_string(::getpid()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended without TearDown may have left a folder of the same name if its process
        // id is used again; old files would then upset the tests of backups and missing files.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // The hook is reset here as well, so that it cannot reach the next test if a test ends
        // before doing so itself.
        Platform::setAtomicWriteHook(nullptr);
        std::filesystem::remove_all(folder);
    }

    std::wstring widePath(const char* name) const { return fromUtf8((folder / name).string()); }

    static std::string readBytes(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static XMLNode sample(const wchar_t* value)
    {
        XMLNode root(L"PROFILE");
        root.addAttribute(new XMLAttribute(L"NAME", value));
        root.addChild(new XMLNode(L"STATS"));
        return root;
    }

    std::filesystem::path folder;
};

TEST_F(XMLFileOnDisk, WritesAFileThatReadsBackThroughTheFileLayer)
{
    XMLNode root = sample(L"Ann \"the Ace\" <3");
    ASSERT_TRUE(writeXML(root, widePath("profile.xml"), false));
    EXPECT_EQ(readBytes(folder / "profile.xml"), formatXML(root)) << "UTF-16 whatever the flag says";

    XMLNode back;
    ASSERT_TRUE(readXML(back, widePath("profile.xml"), 0));
    EXPECT_EQ(dumpXML(back), dumpXML(root));
}

TEST_F(XMLFileOnDisk, ReadsAn8BitFileThroughTheFileLayer)
{
    // The file has no mark, so its byte E4 has to come back as U+00E4. The temporary stream closes
    // the file at the end of this statement, before it is read.
    std::ofstream(folder / "data.txt", std::ios::binary) << "<A X=\"\xE4\"/>";
    XMLNode root;
    ASSERT_TRUE(readXML(root, widePath("data.txt"), 0));
    EXPECT_EQ(dumpXML(root), L"A(X=\"\u00E4\")");
    XMLNode missing;
    EXPECT_FALSE(readXML(missing, widePath("missing.txt"), 0));
    EXPECT_FALSE(readXML(missing, L"<A/>", 7)) << "an unknown source kind";
}

TEST_F(XMLFileOnDisk, BackslashesInThePathBecomeFolderSeparators)
{
    std::filesystem::create_directories(folder / "sub");
    XMLNode root = sample(L"x");
    // On POSIX a backslash is an ordinary character in a file name, so without the conversion the
    // file would land in the outer folder under the name sub\out.xml.
    ASSERT_TRUE(writeXML(root, widePath("sub") + L"\\out.xml", true));
    EXPECT_TRUE(std::filesystem::exists(folder / "sub" / "out.xml"));
}

TEST_F(XMLFileOnDisk, ASecondSaveKeepsThePreviousFileAsBackup)
{
    XMLNode first = sample(L"first");
    XMLNode second = sample(L"second");
    ASSERT_TRUE(writeXML(first, widePath("p.xml"), true));
    ASSERT_TRUE(writeXML(second, widePath("p.xml"), true));
    EXPECT_EQ(readBytes(folder / "p.xml"), formatXML(second));
    EXPECT_EQ(readBytes(folder / "p.xml.bak"), formatXML(first));
}

TEST_F(XMLFileOnDisk, AFailedSaveReturnsFalseAndLeavesTheOldFile)
{
    XMLNode old = sample(L"old");
    ASSERT_TRUE(writeXML(old, widePath("p.xml"), true));

    XMLNode newer = sample(L"new");
    // Returning false makes the write step fail while the hook lets the other steps go on. Only
    // EXPECT checks run until it is cleared, so the test cannot leave early with it set.
    Platform::setAtomicWriteHook([](Platform::AtomicWriteStep step) { return step != Platform::AtomicWriteStep::Write; });
    EXPECT_FALSE(writeXML(newer, widePath("p.xml"), true));
    Platform::setAtomicWriteHook(nullptr);

    XMLNode back;
    ASSERT_TRUE(readXML(back, widePath("p.xml"), 0));
    EXPECT_EQ(dumpXML(back), dumpXML(old));

    EXPECT_FALSE(writeXML(newer, widePath("no-such-folder") + L"/p.xml", true));
    EXPECT_FALSE(writeXML(newer, widePath(""), true)) << "the path of a folder";
}

} // namespace
