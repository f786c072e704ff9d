// Tests of the property tree: lookups by name and position, typed getters and setters, value
// lists, deep copies and clearing, and trees the reader built taking changes like built ones.

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"

#include "engine/core/Numbers.h"
#include "engine/core/Text.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace Lanthorn;

namespace {

// A node named "R" with the children A, B, A, C (in that order), each carrying its position
// as attribute "I", so tests can tell which one a lookup found.
class XMLNodeLookup : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so root starts out with exactly these four
    // children every time and a test may change it freely.
    void SetUp() override
    {
        const wchar_t* names[] = {L"A", L"B", L"A", L"C"};
        for (int i = 0; i < 4; ++i) {
            XMLNode* child = new XMLNode(names[i]);
            // The int constructor writes the position as text and positionOf reads it back with
            // getInt, so the children end up with I="0" to I="3".
            child->addAttribute(new XMLAttribute(L"I", i));
            root.addChild(child);
        }
    }

    // The position attribute of the child found, -1 for none.
    static int positionOf(const XMLNode* child)
    {
        // A child without an "I" attribute would crash here, because the result of getAttribute is
        // used unchecked. The value -1 cannot be mistaken for a position, since those run from 0
        // to 3.
        return child ? child->getAttribute(L"I")->getInt() : -1;
    }

    XMLNode root{L"R"};
};

TEST_F(XMLNodeLookup, GetChildByNameCountsMatchesAndTreatsNegativeAsFirst)
{
    // The index counts among the matching children, not among all of them: "A" with index 1 passes
    // over position 0 and the B and finds position 2. Index 2 asks for a third A and finds none.
    struct Case {
        const wchar_t* name;
        int index;
        int expected; // position of the child found, -1 for none
    } cases[] = {
        {L"A", -1, 0}, {L"A", 0, 0}, {L"A", 1, 2}, {L"A", 2, -1}, {L"A", -100, 0},
        {L"a", -1, -1}, // names compare case-sensitively
        {L"C", 0, 3},   {L"AB", 0, -1},
        {L"", 2, 2},  // empty name: by position, whatever the name
        {L"", -5, 0}, // empty name and a negative index: the first child
        {L"", 4, -1},
    };
    // EXPECT lets the loop go on after a wrong row, so one run reports all wrong rows, each with
    // its name and index.
    for (const Case& c : cases)
        EXPECT_EQ(positionOf(root.getChild(c.name, c.index)), c.expected) << "name \"" << c.name << "\" index " << c.index;
}

TEST_F(XMLNodeLookup, CountsAllChildrenOrThoseOfOneName)
{
    // An empty name counts children whatever they are called, just as it selects by position in
    // getChild. The other rows count exact matches, so "b" does not count the B.
    EXPECT_EQ(root.getChildCount(L""), 4u);
    EXPECT_EQ(root.getChildCount(L"A"), 2u);
    EXPECT_EQ(root.getChildCount(L"B"), 1u);
    EXPECT_EQ(root.getChildCount(L"b"), 0u);
}

TEST(XMLNode, LookupsOnAnEmptyNodeFindNothing)
{
    // A negative index means the first match, but only if there is one: here -5 and -1 give null
    // just as an index past the end does.
    XMLNode node(L"N");
    EXPECT_EQ(node.getChild(L"", 2), nullptr);
    EXPECT_EQ(node.getChild(L"", -5), nullptr);
    EXPECT_EQ(node.getChild(L"A", -1), nullptr);
    EXPECT_EQ(node.getChildCount(), 0u);
    EXPECT_EQ(node.getProperty(0), nullptr);
    EXPECT_EQ(node.getAttribute(L"X"), nullptr);
    EXPECT_TRUE(node.isEmpty()) << "a name alone does not make a node non-empty";
}

// The first attribute added under a name wins, and a prefix is no match: "XY" is found under its
// full name and does not disturb the lookup of "X". Unlike getChild, getAttribute does not treat
// an empty name as a wildcard and gives null for it.
TEST(XMLNode, GetAttributeFindsTheFirstOfRepeatedNamesExactly)
{
    XMLNode node(L"N");
    node.addAttribute(new XMLAttribute(L"X", L"first"));
    node.addAttribute(new XMLAttribute(L"X", L"second"));
    node.addAttribute(new XMLAttribute(L"XY", L"long"));
    EXPECT_EQ(node.getAttribute(L"X")->getValue(), L"first");
    EXPECT_EQ(node.getAttribute(L"XY")->getValue(), L"long");
    EXPECT_EQ(node.getAttribute(L"x"), nullptr);
    EXPECT_EQ(node.getAttribute(L""), nullptr);
    EXPECT_FALSE(node.isEmpty());
}

TEST(XMLNode, DeepCopyOwnsNewObjectsAndLeavesTheSourceAlone)
{
    XMLNode source(L"R");
    source.addAttribute(new XMLAttribute(L"X", L"1"));
    source.addProperty(new XMLProperty(L"bare"));
    XMLNode* child = new XMLNode(L"C");
    child->addAttribute(new XMLAttribute(L"Y", L"2"));
    source.addChild(child);
    // This dump serves twice: the copy must equal it right after copying, and the source must
    // still equal it after the copy has been changed.
    const std::wstring before = dumpXML(source);

    XMLNode copy(source);
    EXPECT_EQ(dumpXML(copy), before);
    // Equal dumps would also come from a copy that shared its objects with the source, so the
    // pointers themselves have to differ for an attribute, a bare value and a child.
    EXPECT_NE(copy.getAttribute(L"X"), source.getAttribute(L"X"));
    EXPECT_NE(copy.getProperty(0), source.getProperty(0));
    EXPECT_NE(copy.getChild(L"C"), source.getChild(L"C"));

    // The four changes touch each level: an attribute, a bare value, an attribute of a child and a
    // new grandchild. If any level were shared, its change would appear in the dump of the source.
    copy.getAttribute(L"X")->setValue(L"changed");
    copy.getProperty(0)->setValue(L"changed");
    copy.getChild(L"C")->getAttribute(L"Y")->setValue(L"changed");
    copy.getChild(L"C")->addChild(new XMLNode(L"New"));
    EXPECT_EQ(dumpXML(source), before);
}

TEST(XMLNode, AssignmentReplacesTheOldContentAndClearMakesTheNodeReusable)
{
    XMLNode source(L"S");
    source.addProperty(new XMLProperty(L"v"));
    XMLNode target(L"T");
    target.addAttribute(new XMLAttribute(L"Old", L"1"));
    target.addChild(new XMLNode(L"OldChild"));

    // Assignment takes over the name as well, so T becomes S, and both the old attribute and the
    // old child must be gone from the dump.
    target = source;
    EXPECT_EQ(dumpXML(target), L"S(\"v\")");
    // An assignment that dropped the old content before copying would empty the node here, because
    // source and target are the same object.
    target = target; // self-assignment keeps the content
    EXPECT_EQ(dumpXML(target), L"S(\"v\")");

    // clear drops the name along with the content, so a node that is to be used again needs
    // setName before it is written.
    target.clear();
    EXPECT_EQ(target.getName(), L"");
    EXPECT_TRUE(target.isEmpty());
    target.setName(L"Next");
    target.addChild(new XMLNode(L"C"));
    EXPECT_EQ(dumpXML(target), L"Next(C())");
}

// [SECTION] Trees the reader built

// The tree of a text, read into a node made with new.
std::unique_ptr<XMLNode> readTree(const wchar_t* text)
{
    // The caller gets a unique_ptr so that a test can destroy the tree at a chosen moment with
    // reset. The check below is an EXPECT because an ASSERT returns without a value and does not
    // compile in a function that returns one; after a failed read the caller still gets a node.
    auto root = std::make_unique<XMLNode>();
    EXPECT_TRUE(readXML(*root, text, 1)) << text;
    return root;
}

TEST(XMLNode, AReadTreeTakesChangesAndObjectsMadeWithNew)
{
    std::unique_ptr<XMLNode> root = readTree(L"<R A=\"1 2\"><C B=\"x\"> \"|v|\" </C></R>");
    XMLNode* c = root->getChild(L"C");
    ASSERT_NE(c, nullptr);

    // A reference to a value stays valid and sees later changes.
    const std::wstring& b = c->getAttribute(L"B")->getValue();
    // The reference b was taken before this call, so the new text has to appear through it. The
    // name checks that follow show that setting a value leaves the names of the attribute and its
    // node alone.
    c->getAttribute(L"B")->setValue(L"changed");
    EXPECT_EQ(b, L"changed");
    EXPECT_EQ(c->getAttribute(L"B")->getName(), L"B");
    EXPECT_EQ(c->getName(), L"C");
    // This replaces the bare value "v" that was read from the text, so the dump below shows "7" in
    // its place.
    c->getProperty(0)->setInt(7);
    {
        // The inner block matters: the list writes its pieces back to the attribute when it is
        // destroyed. The index unsigned(-1) appends, so A goes from "1 2" to "1 2 3" at the
        // closing brace.
        std::unique_ptr<XMLValueList> list(root->getAttribute(L"A")->getValueList(L' '));
        list->insert(new XMLProperty(L"3"), unsigned(-1));
    }

    // Objects made with new join read nodes, at the root and below it.
    XMLNode* added = new XMLNode(L"N");
    added->addAttribute(new XMLAttribute(L"K", L"k"));
    c->addChild(added);
    c->addProperty(new XMLProperty(L"w"));
    c->addAttribute(new XMLAttribute(L"D", 4));
    root->addChild(new XMLNode(L"E"));
    root->addAttribute(new XMLAttribute(L"F", L"f"));

    // The dump groups by kind, not by time of adding: attributes first, then bare values, then
    // children. D was added after "w" and N, yet it stands before "7".
    const std::wstring expected = L"R(A=\"1 2 3\", F=\"f\", C(B=\"changed\", D=\"4\", \"7\", \"w\", N(K=\"k\")), E())";
    EXPECT_EQ(dumpXML(*root), expected);
    // The changed tree must also survive saving. formatXML gives bytes, decodeUtf16Le turns them
    // into text again, and the reader has to build a tree with the same dump from it.
    const std::string bytes = formatXML(*root);
    XMLNode back;
    ASSERT_TRUE(readXML(back, decodeUtf16Le(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), 1));
    EXPECT_EQ(dumpXML(back), expected);
}

// A copy gets an arena sized to what it copies: every shape of tree comes over whole, texts
// that became strings by a change included, and the copy grows past that size.
TEST(XMLNode, CopiesOfReadTreesAreWholeAndGrow)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* why;
    };
    const Case cases[] = {
        {L"<T NAME=\"CARD\" L=\"0\" T=\"0\" W=\"98\" H=\"140\"><FILE FILENAME=\"a\\b.png\"/></T>", L"a texture's description"},
        {L"<R/>", L"nothing below the root"},
        {L"<R A=\"\" B=\"\">\"||\"<C/><D></D></R>", L"empty texts and empty children"},
        {L"<R><A><B><C><D X=\"deep\"/></C></B></A></R>", L"deep nesting"},
        {L"<R V=\"0123456789012345678901234567890123456789012345678901234567890123456789\">\"|a|\" \"|b|\"</R>", L"long value and bare values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::unique_ptr<XMLNode> source = readTree(c.text);
        // Two of the five roots have no attribute, so the null check skips them. For the others
        // the first value grows by one character: "CARD" becomes "CARD!" and the empty A becomes
        // "!".
        if (XMLAttribute* first = source->getAttributeAt(0))
            first->setValue(first->getValue() + L"!"); // now a string, not a view into the arena
        // The dump is taken after the change above, so the copies are also measured against the
        // changed value.
        const std::wstring before = dumpXML(*source);
        XMLNode copy(*source);
        EXPECT_EQ(dumpXML(copy), before);
        XMLNode assigned;
        assigned = *source;
        EXPECT_EQ(dumpXML(assigned), before);
        // A node inside the read tree copies out into an arena of its own.
        if (XMLNode* inner = source->getChild(L"", 0)) {
            XMLNode innerCopy(*inner);
            EXPECT_EQ(dumpXML(innerCopy), dumpXML(*inner));
        }
        // Forty more children take the copy well beyond what it was sized for when it was made.
        for (int i = 0; i < 40; ++i)
            copy.addChild(new XMLNode(L"ADDED_" + std::to_wstring(i)));
        // This has to come after the loop: the copy of <R/> has no child before it, and the
        // unchecked getChild would give null. There the attribute goes to ADDED_0, in trees with
        // children to the first copied child.
        copy.getChild(L"", 0)->addAttribute(new XMLAttribute(L"Z", L"z"));
        EXPECT_EQ(copy.getChildCount(), source->getChildCount() + 40);
        // The source must show none of the additions, neither the forty children nor the attribute
        // Z on a child that was copied from it.
        EXPECT_EQ(dumpXML(*source), before);
    }
}

TEST(XMLNode, ReadingIntoANodeAddsToWhatItHoldsUntilItIsCleared)
{
    XMLNode root;
    ASSERT_TRUE(readXML(root, L"<A X=\"1\"><B/></A>", 1));
    ASSERT_TRUE(readXML(root, L"<Z Y=\"2\"/>", 1));
    // The second read replaces the name A with Z and puts Y after X, while the child B stays from
    // the first read.
    EXPECT_EQ(dumpXML(root), L"Z(X=\"1\", Y=\"2\", B())");

    // A node of a read tree takes a second file the same way.
    ASSERT_TRUE(readXML(*root.getChild(L"B"), L"<Q>\"|q|\"<S/></Q>", 1));
    // Reading into the inner node renames B to Q and gives it a bare value and a child; the root
    // around it stays as it was.
    EXPECT_EQ(dumpXML(root), L"Z(X=\"1\", Y=\"2\", Q(\"q\", S()))");

    root.clear();
    EXPECT_TRUE(root.isEmpty());
    EXPECT_EQ(root.getName(), L"");
    ASSERT_TRUE(readXML(root, L"<N/>", 1));
    EXPECT_EQ(dumpXML(root), L"N()");
}

TEST(XMLNode, CopiesOfAReadTreeOutliveIt)
{
    std::unique_ptr<XMLNode> source = readTree(L"<R A=\"1\"><C>\"|v|\"<D E=\"e\"/></C></R>");
    const std::wstring before = dumpXML(*source);

    XMLNode copy(*source);
    // The target of the assignment starts with a name and a child of its own, so the test also
    // sees that old content is dropped when the source is a read tree.
    XMLNode assigned(L"Old");
    assigned.addChild(new XMLNode(L"X"));
    assigned = *source;
    std::unique_ptr<XMLNode> other = readTree(L"<O><P Q=\"q\"/></O>");
    *other->getChild(L"P") = *source->getChild(L"C"); // into a node of another read tree
    // The source is destroyed before the comparisons. A copy that still pointed at texts or nodes
    // of the source would now read freed memory.
    source.reset();

    EXPECT_EQ(dumpXML(copy), before);
    EXPECT_EQ(dumpXML(assigned), before);
    // The node P took over the name, value and child of C, and its own attribute Q is gone; the
    // root O of the other tree is untouched.
    EXPECT_EQ(dumpXML(*other), L"O(C(\"v\", D(E=\"e\")))");
    // The two copies of one source must be independent of each other too, so a change deep in one
    // may not show in the other.
    copy.getChild(L"C")->getChild(L"D")->getAttribute(L"E")->setValue(L"changed");
    EXPECT_EQ(dumpXML(assigned), before);
}

// [SECTION] Typed getters and setters

TEST(XMLProperty, GettersConvertLikeTheCLibraryAndNeverFail)
{
    // Conversion takes the leading number and ignores what follows, so "12abc" gives 12; text that
    // does not start with a number gives 0.
    EXPECT_EQ(XMLProperty(L"12abc").getInt(), 12);
    EXPECT_EQ(XMLProperty(L"abc").getInt(), 0);
    EXPECT_EQ(XMLProperty(L"  -7").getInt(), -7);
    // getBool goes by the number in the text: "true" holds none and counts as 0, while any nonzero
    // number such as -1 is true.
    EXPECT_FALSE(XMLProperty(L"true").getBool()) << "words are false; data files write 1 and 0";
    EXPECT_FALSE(XMLProperty(L"").getBool());
    EXPECT_FALSE(XMLProperty(L"0").getBool());
    EXPECT_TRUE(XMLProperty(L"1").getBool());
    EXPECT_TRUE(XMLProperty(L"-1").getBool());
    // The negative number wraps round modulo 2^32, so -1 becomes 4294967296 - 1 = 4294967295.
    EXPECT_EQ(XMLProperty(L"-1").getUnsigned(), 4294967295u) << "-1 means 'no limit' in data files";
    // The 0x prefix is optional and the case of the digits does not matter: 15 * 16 + 15 = 255.
    EXPECT_EQ(XMLProperty(L"ff").getHex(), 255u);
    EXPECT_EQ(XMLProperty(L"0xFF").getHex(), 255u);
    // In base 8 the text stands for 7 * 64 + 7 * 8 + 7 = 511.
    EXPECT_EQ(XMLProperty(L"777").getUnsignedBase(8), 511u);
    EXPECT_FLOAT_EQ(XMLProperty(L"1.5e2").getFloat(), 150.0f);
    EXPECT_DOUBLE_EQ(XMLProperty(L"x").getDouble(), 0.0);
}

TEST(XMLProperty, SettersWriteTheEngineNumberForm)
{
    // Floating-point values keep six significant digits, so 123456.789 becomes 123457 and one
    // million switches to an exponent. Exponents have at least three digits, as in 2.5e-005. The
    // constructor with a short argument leaves the decimal point standing, so 12.0f becomes "12.".
    struct Case {
        XMLProperty property;
        const wchar_t* expected;
    } cases[] = {
        {XMLProperty(0.1f), L"0.1"},
        {XMLProperty(1000000.0f), L"1e+006"},
        {XMLProperty(123456.789), L"123457"},
        {XMLProperty(2.5e-5), L"2.5e-005"},
        {XMLProperty(-42), L"-42"},
        {XMLProperty(4294967295u), L"4294967295"},
        {XMLProperty(true), L"1"},
        {XMLProperty(false), L"0"},
        {XMLProperty(12.0f, short(5)), L"12."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.property.getValue(), c.expected);

    XMLProperty hex;
    // The hex form has small letters and no 0x prefix; getHex reads it back as 255.
    hex.setHex(255);
    EXPECT_EQ(hex.getValue(), L"ff");
    XMLAttribute attribute(L"N", 1.5);
    EXPECT_EQ(attribute.getName(), L"N");
    EXPECT_EQ(attribute.getValue(), L"1.5");
}

TEST(XMLProperty, NumbersThatAreNotFiniteAreNeverWritten)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The float, double and short-argument constructors are each tried, since each of them has to
    // turn such a value into "0" by itself.
    EXPECT_EQ(XMLProperty(inf).getValue(), L"0");
    EXPECT_EQ(XMLProperty(-std::numeric_limits<double>::infinity()).getValue(), L"0");
    EXPECT_EQ(XMLProperty(nan, short(5)).getValue(), L"0");
    EXPECT_EQ(formatFloatRoundTrip(nan), L"0");
    EXPECT_EQ(formatFloatRoundTrip(-inf), L"0");
    EXPECT_EQ(formatG(double(inf)), L"inf") << "only the savers refuse: %g itself still spells infinity";
}

TEST(ReadingKeys, ReadFloatTakesOnlyFiniteNumbers)
{
    // The last row lies between the two ranges: 1e39 fits a double but exceeds the largest float,
    // about 3.4e38, so the check has to cover the narrowing as well as the parsing.
    struct Case {
        const wchar_t* value;
        bool taken;
        float expected;
        const char* why;
    } cases[] = {
        {L"1.5", true, 1.5f, "a number"},
        {L"-2e3", true, -2000.0f, "an exponent"},
        {L"x", true, 0.0f, "no number reads as 0, as getFloat reads it"},
        {L"nan", false, 7.0f, "NaN is refused"},
        {L"-INFINITY", false, 7.0f, "an infinity is refused"},
        {L"1e999", false, 7.0f, "beyond double"},
        {L"1e39", false, 7.0f, "finite as a double, but beyond float"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        XMLNode node(L"PROFIL");
        node.setLine(4);
        node.addAttribute(new XMLAttribute(L"POINTS", c.value));
        // No accepted row yields 7, so a field that still holds 7 afterwards shows that readFloat
        // did not write to it.
        float field = 7.0f;
        // A new capture for each row keeps the messages of earlier rows out of the search below.
        LogCapture capture;
        EXPECT_EQ(readFloat(node, L"POINTS", field), c.taken);
        EXPECT_EQ(field, c.expected);
        // Both sides are booleans: a refused row must log the message with its line, node, key and
        // text, and an accepted row must not log it.
        EXPECT_EQ(capture.text.find("line 4: PROFIL POINTS \"" + toUtf8(c.value) + "\" is no finite number; keeping 7") !=
                      std::string::npos,
                  !c.taken)
            << capture.text;
    }
    float field = 7.0f;
    EXPECT_FALSE(readFloat(XMLNode(L"PROFIL"), L"POINTS", field)) << "a missing key";
    EXPECT_EQ(field, 7.0f);
    EXPECT_FALSE(readFloat(XMLProperty(L"inf"), L"PERCENT_GODS", field)) << "a bare value";
    EXPECT_EQ(field, 7.0f);
}

TEST(XMLProperty, ToStringGivesTheUnescapedWrittenForm)
{
    EXPECT_EQ(XMLProperty(L"a b").toString(), L"\"|a b|\"");
    EXPECT_EQ(XMLAttribute(L"N", L"v").toString(), L"N=\"v\"");
}

// [SECTION] Value lists

TEST(XMLValueList, SplittingDropsEmptyPiecesAndDestroyingJoinsBack)
{
    // Empty pieces are lost for good: "a;;b;" splits into a, nothing, b, nothing, and the two that
    // remain join as "a;b". Just opening and destroying a list can therefore change the bound
    // value.
    struct Case {
        const wchar_t* value;
        wchar_t separator;
        std::vector<std::wstring> pieces;
        const wchar_t* joined; // the bound value after the list is destroyed
    } cases[] = {
        {L"a;;b;", L';', {L"a", L"b"}, L"a;b"},
        {L"  1  2 ", L' ', {L"1", L"2"}, L"1 2"},
        {L"1, 2", L',', {L"1", L" 2"}, L"1, 2"}, // no trimming besides the separator
        {L"", L' ', {}, L""},
        {L";;;", L';', {}, L""},
        {L"single", L' ', {L"single"}, L"single"},
    };
    for (const Case& c : cases) {
        XMLAttribute attribute(L"L", c.value);
        // The list writes to the attribute when it is destroyed, so the attribute must live longer
        // than the list.
        std::unique_ptr<XMLValueList> list(attribute.getValueList(c.separator));
        // This is an ASSERT because the loop below indexes c.pieces by the size of the list and
        // would run past its end if the list were longer.
        ASSERT_EQ(list->size(), c.pieces.size()) << "value \"" << c.value << "\"";
        for (unsigned i = 0; i < list->size(); ++i)
            EXPECT_EQ(list->get(i)->getValue(), c.pieces[i]);
        EXPECT_EQ(list->get(list->size()), nullptr);
        list.reset();
        EXPECT_EQ(attribute.getValue(), c.joined) << "value \"" << c.value << "\"";
    }
}

TEST(XMLValueList, InsertPutsPiecesBeforeAnIndexOrAppendsAndBuildsListValues)
{
    XMLAttribute attribute(L"L", L"b c");
    {
        std::unique_ptr<XMLValueList> list(attribute.getValueList(L' '));
        // Index 0 puts "a" before "b". Any index past the end appends, so 99 works like
        // unsigned(-1), and the null pointer is ignored, which leaves two pieces read and three
        // added.
        list->insert(new XMLProperty(L"a"), 0);
        list->insert(new XMLProperty(L"d"), unsigned(-1));
        list->insert(new XMLProperty(L"e"), 99);
        list->insert(nullptr, 0);
        EXPECT_EQ(list->size(), 5u);
    }
    EXPECT_EQ(attribute.getValue(), L"a b c d e");

    // How savers build a list value: an empty attribute, typed pieces appended.
    XMLAttribute built(L"SCALE");
    {
        // An attribute without a value gives an empty list. The pieces take the engine's number
        // form, so 2.0 is written as "2".
        std::unique_ptr<XMLValueList> list(built.getValueList(L' '));
        list->insert(new XMLProperty(0.5f), unsigned(-1));
        list->insert(new XMLProperty(1), unsigned(-1));
        list->insert(new XMLProperty(2.0), unsigned(-1));
    }
    EXPECT_EQ(built.getValue(), L"0.5 1 2");
}

} // namespace
