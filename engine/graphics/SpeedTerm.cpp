/*
 * Turns a formula text into a tree of nodes and computes its value, as often as needed, from that
 * tree. The text is split into tokens, TermBuilder recursively divides the token range into nodes,
 * and setToken resolves each word to a kind, so evaluate works without comparing strings.
 * Operators have no precedence: the leftmost one outside parentheses splits a range. Each node
 * gets its random number when it is built, so a tree keeps its random values from one evaluation
 * to the next, while the time words follow the clock.
 */
#include "engine/graphics/SpeedTerm.h"
#include "engine/core/Text.h"

// [SECTION] Nodes
// [SECTION] Tokenising
// [SECTION] Building the tree
// [SECTION] Evaluating
// [SECTION] Printing

#include "engine/core/LanthornEngine.h"
#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/PerfTimer.h"
#include "engine/core/Random.h"

#include <cmath>

namespace Lanthorn {

namespace {

using TokenList = std::vector<std::wstring>;

// Exact and case-sensitive, with no ranking among the operators. A new operator has to be added
// both here, where it makes build split a range, and in setToken's table, where it gets its kind.
bool isBinaryOperator(const std::wstring& token)
{
    return token == L"+" || token == L"-" || token == L"*" || token == L"/" || token == L"MIN" ||
           token == L"MAX" || token == L"MOD";
}

// The bracket is part of the name because the tokeniser leaves it attached to the word before it.
// With a blank in between, as in "sin [", the word is not recognised as a function.
bool isFunctionName(const std::wstring& token)
{
    return token == L"sin[" || token == L"cos[" || token == L"asin[" || token == L"acos[" ||
           token == L"rand[";
}

// A decimal number's value: the longest valid prefix of digits, point and exponent. Words
// (misspelt names, "inf", "nan") count as 0; signs never reach a token.
double numberValue(const std::wstring& token)
{
    if (token.empty())
        return 0.0;
    const wchar_t first = token[0];
    if (!(first >= L'0' && first <= L'9') && first != L'.')
        return 0.0;
    return parseDouble(token);
}

} // namespace

// [SECTION] Nodes

SpeedTermNode::SpeedTermNode(const SpeedTermNode& other)
    : token(other.token)
    , left(other.left ? std::make_unique<SpeedTermNode>(*other.left) : nullptr)
    , right(other.right ? std::make_unique<SpeedTermNode>(*other.right) : nullptr)
    , random(other.random)
    , kind(other.kind)
    , number(other.number)
{
}

SpeedTermNode& SpeedTermNode::operator=(const SpeedTermNode& other)
{
    if (this != &other) {
        // The full copy is made before anything is replaced, so a node can be assigned from its
        // own subtree: replacing left would otherwise destroy the source halfway. If copying
        // throws, the node is unchanged.
        SpeedTermNode copy(other);
        token = std::move(copy.token);
        left = std::move(copy.left);
        right = std::move(copy.right);
        random = copy.random;
        kind = copy.kind;
        number = copy.number;
    }
    return *this;
}

void SpeedTermNode::setToken(const std::wstring& text)
{
    struct Word {
        const wchar_t* text;
        Kind kind;
    };
    static const Word words[] = {
        {L"+", ADD}, {L"-", SUBTRACT}, {L"*", MULTIPLY}, {L"/", DIVIDE},
        {L"MIN", MINIMUM}, {L"MAX", MAXIMUM}, {L"MOD", MODULO},
        {L"sin[", SINE}, {L"cos[", COSINE}, {L"asin[", ARC_SINE}, {L"acos[", ARC_COSINE},
        {L"rand[", RANDOM},
        {L"TIME", GAME_TIME}, {L"D_TIME", GAME_DELTA}, {L"TIME_UP", REAL_TIME},
        {L"D_TIME_UP", REAL_DELTA},
    };
    token = text;
    kind = NUMBER;
    number = 0.0;
    // Only an exact match counts, so "time" in lower case falls through to numberValue and becomes
    // 0. The children are not touched here.
    for (const Word& word : words)
        if (text == word.text) {
            kind = word.kind;
            return;
        }
    number = numberValue(text);
}

// [SECTION] Tokenising

std::vector<std::wstring> tokenizeSpeedTerm(const std::wstring& text)
{
    std::wstring spaced;
    // Three characters for each one is the worst case, an operator that gains a blank on either
    // side.
    spaced.reserve(text.size() * 3);
    for (wchar_t c : text) {
        switch (c) {
        case L'(': case L')': case L'+': case L'-': case L'*': case L'/': case L']': case L',':
            spaced += L' ';
            spaced += c;
            spaced += L' ';
            break;
        // The blank goes only after the bracket, which keeps it joined to the function name:
        // "2*sin[TIME]" becomes the tokens "2", "*", "sin[", "TIME", "]". MIN, MAX and MOD get no
        // blanks of their own, so the text has to set them apart.
        case L'[':
            spaced += L"[ ";
            break;
        default:
            spaced += c;
        }
    }
    return splitAtBlanks(spaced);
}

std::vector<std::wstring> splitAtBlanks(const std::wstring& text) { return splitWords(text); }

// [SECTION] Building the tree

namespace {

// Builds trees from a token list, marking when the depth limit cut a subterm off.
class TermBuilder {
public:
    // Keeps a reference, so the token list has to outlive the builder.
    explicit TermBuilder(const TokenList& tokens) : m_tokens(tokens) {}

    // The node for tokens [begin, end) at nesting `depth`.
    std::unique_ptr<SpeedTermNode> build(std::size_t begin, std::size_t end, unsigned depth)
    {
        auto node = std::make_unique<SpeedTermNode>();
        // Drawn for every node although evaluate reads it only for rand[, so the shape of a term
        // decides how many numbers it takes from the generator.
        node->random = randomDouble(0.0, 1.0);
        // Checked before any recursion, which bounds the stack use of building and also that of
        // evaluating, copying and printing the finished tree.
        if (depth >= SPEED_TERM_MAX_DEPTH) {
            m_cutOff = true;
            node->setToken(L"0");
            return node;
        }
        stripParentheses(begin, end);
        // An empty range counts as 0, and this is how a leading sign works: "-5" has nothing left
        // of the minus and becomes 0 - 5.
        if (begin == end) {
            node->setToken(L"0");
            return node;
        }
        if (end - begin == 1) {
            node->setToken(m_tokens[begin]);
            return node;
        }
        int parenthesisDepth = 0;
        // The first operator from the left takes everything after it as its right operand, so
        // chains group to the right: "2 * 3 + 4" is 2 * (3 + 4) = 14 and "10 - 3 - 2" is 10 - (3 -
        // 2) = 9. Parentheses are needed for any other grouping.
        for (std::size_t i = begin; i < end; ++i) {
            const std::wstring& token = m_tokens[i];
            if (token == L"(") {
                ++parenthesisDepth;
            } else if (token == L")") {
                --parenthesisDepth;
            } else if (parenthesisDepth == 0 && isBinaryOperator(token)) {
                node->setToken(token);
                node->left = build(begin, i, depth + 1);
                node->right = build(i + 1, end, depth + 1);
                return node;
            } else if (parenthesisDepth == 0 && isFunctionName(token)) {
                node->setToken(token);
                // Reached when a function name comes before any operator. The node then stands for
                // the whole range, and tokens after the closing bracket are not read.
                buildFunctionArguments(*node, i, end, depth);
                return node;
            }
        }
        // Two operands side by side and no operator: the node stays empty (the number 0).
        node->setToken(L"");
        return node;
    }

    bool wasCutOff() const { return m_cutOff; }

private:
    // Removes parentheses that enclose the whole range, repeatedly.
    void stripParentheses(std::size_t& begin, std::size_t& end) const
    {
        // Matching first and last tokens are not enough: in "(a) + (b)" the count returns to 0 at
        // the first closing parenthesis, so nothing is removed. "((a))" loses one pair on each
        // pass, without using up nesting depth.
        while (end - begin >= 2 && m_tokens[begin] == L"(" && m_tokens[end - 1] == L")") {
            int count = 0;
            for (std::size_t i = begin; i < end - 1; ++i) {
                if (m_tokens[i] == L"(")
                    ++count;
                else if (m_tokens[i] == L")")
                    --count;
                if (count == 0)
                    return; // the first group closes before the end
            }
            ++begin;
            --end;
        }
    }

    // Fills the function node at `nameIndex`: commas at bracket level 1 separate arguments,
    // the last argument becomes left, the one before it right; "]" at level 0 ends the scan.
    void buildFunctionArguments(SpeedTermNode& node, std::size_t nameIndex, std::size_t end, unsigned depth)
    {
        // Starts at 1 because the name token already contains the opening bracket.
        int level = 1;
        std::size_t separator = nameIndex;
        std::size_t scanEnd = end;
        for (std::size_t j = nameIndex + 1; j < end; ++j) {
            const std::wstring& token = m_tokens[j];
            if (token == L"," && level == 1) {
                // For "rand[ 2 , 5 ]" the comma stores 2 in right, and the 5 goes to left after
                // the loop. Each further comma overwrites right, so only the last two arguments
                // are kept.
                node.right = build(separator + 1, j, depth + 1);
                separator = j;
            } else if (token == L"]") {
                if (--level == 0) {
                    scanEnd = j;
                    break;
                }
            } else if (isFunctionName(token)) {
                // A nested function opens its own bracket, so its commas are skipped here and
                // handled when its range is built.
                ++level;
            }
        }
        // Without a closing bracket scanEnd is still the end of the range, so the last argument
        // runs to there.
        node.left = build(separator + 1, scanEnd, depth + 1);
    }

    const TokenList& m_tokens;
    bool m_cutOff = false;
};

} // namespace

std::unique_ptr<SpeedTermNode> parseSpeedTerm(const std::wstring& text)
{
    // Checked before tokenising, so an overlong text costs no further work. The result is a usable
    // node in this case too, never null.
    if (text.size() > SPEED_TERM_MAX_LENGTH) {
        logMessage(1, 100, L"speed term of " + std::to_wstring(text.size()) + L" characters is longer than " +
                               std::to_wstring(SPEED_TERM_MAX_LENGTH) + L"; using 0");
        auto node = std::make_unique<SpeedTermNode>();
        node->random = randomDouble(0.0, 1.0);
        node->setToken(L"0");
        return node;
    }
    const TokenList tokens = tokenizeSpeedTerm(text);
    TermBuilder builder(tokens);
    std::unique_ptr<SpeedTermNode> root = builder.build(0, tokens.size(), 0);
    if (builder.wasCutOff())
        logMessage(1, 100, L"speed term \"" + text.substr(0, 80) + L"\" is nested deeper than " +
                               std::to_wstring(SPEED_TERM_MAX_DEPTH) + L" levels; the deeper parts count as 0");
    return root;
}

// [SECTION] Evaluating

double evaluate(const SpeedTermNode& node, const PerfTimer* clock)
{
    // A missing child counts as 0, so "rand[ 5 ]", which has no right child, ranges between 0 and
    // 5.
    const auto operand = [clock](const std::unique_ptr<SpeedTermNode>& child) {
        return child ? evaluate(*child, clock) : 0.0;
    };
    switch (node.kind) {
    case SpeedTermNode::GAME_TIME:
        return clock ? clock->getGameTime() : 0.0;
    case SpeedTermNode::GAME_DELTA:
        return clock ? clock->getGameDelta() : 0.0;
    case SpeedTermNode::REAL_TIME:
        return clock ? clock->getRealTime() : 0.0;
    case SpeedTermNode::REAL_DELTA:
        return clock ? clock->getRealDelta() : 0.0;
    case SpeedTermNode::SINE:
        // Angles are in radians, as the standard library functions take them; asin and acos give
        // NaN for an argument outside -1 to 1.
        return std::sin(operand(node.left));
    case SpeedTermNode::COSINE:
        return std::cos(operand(node.left));
    case SpeedTermNode::ARC_SINE:
        return std::asin(operand(node.left));
    case SpeedTermNode::ARC_COSINE:
        return std::acos(operand(node.left));
    case SpeedTermNode::RANDOM: {
        const double l = operand(node.left);
        const double r = operand(node.right);
        // right holds the first argument and left the last: "rand[ 2 , 5 ]" with a stored random
        // of 0.5 gives 2 + (5 - 2) * 0.5 = 3.5.
        return r + (l - r) * node.random;
    }
    case SpeedTermNode::ADD:
        return operand(node.left) + operand(node.right);
    case SpeedTermNode::SUBTRACT:
        return operand(node.left) - operand(node.right);
    case SpeedTermNode::MULTIPLY:
        return operand(node.left) * operand(node.right);
    case SpeedTermNode::DIVIDE:
        // IEEE division: a zero divisor gives an infinity or NaN, never a trap.
        return operand(node.left) / operand(node.right);
    case SpeedTermNode::MINIMUM: {
        const double l = operand(node.left);
        const double r = operand(node.right);
        // The form of the comparison decides what NaN does: here a NaN on either side selects the
        // right operand, while MAX below selects the left one.
        return l <= r ? l : r;
    }
    case SpeedTermNode::MAXIMUM: {
        const double l = operand(node.left);
        const double r = operand(node.right);
        return !(r > l) ? l : r;
    }
    case SpeedTermNode::MODULO:
        // The result takes the sign of the left operand, so -7 MOD 3 is -1; a zero divisor gives
        // NaN.
        return std::fmod(operand(node.left), operand(node.right));
    case SpeedTermNode::NUMBER:
        break;
    }
    return node.number;
}

double evaluate(const SpeedTermNode& node)
{
    // Reads the clock from the engine object, which therefore has to exist even for a term without
    // time words.
    return evaluate(node, LanthornEngine::getInstance()->getPerfTimer());
}

// [SECTION] Printing

std::wstring dumpSpeedTerm(const SpeedTermNode& node)
{
    if (!node.left && !node.right)
        return node.token.empty() ? std::wstring(L"<empty>") : node.token;
    if (isFunctionName(node.token)) {
        std::wstring text = node.token;
        // right is printed first because it holds the earlier argument, which restores the order
        // of the source text.
        if (node.right)
            text += L" " + dumpSpeedTerm(*node.right) + L" ,";
        if (node.left)
            text += L" " + dumpSpeedTerm(*node.left);
        return text + L" ]";
    }
    // Every operator gets its own parentheses, which shows how the term was grouped: "2*3+4"
    // prints as "(2 * (3 + 4))" and "-5" as "(0 - 5)".
    return L"(" + (node.left ? dumpSpeedTerm(*node.left) : std::wstring()) + L" " + node.token + L" " +
           (node.right ? dumpSpeedTerm(*node.right) : std::wstring()) + L")";
}

} // namespace Lanthorn
