#pragma once
// Speed terms: small arithmetic expressions over the game clock that scale a texture
// animation's speed on every update ("( sin[ TIME ] ) * 2").
//
// A texture animation parses its ANIMSPEED_TERM once, when it loads, into a tree of
// `SpeedTermNode`s and evaluates the tree on each update (Texture2DAnimation.h). The grammar
// is deliberately plain: every binary operator has the same precedence and the first operator
// at the outer level splits the term, so terms bind from the right (2 * 3 + 4 is 14).
// Parentheses group, "sin[", "cos[", "asin[", "acos[" and "rand[" are functions closed by "]",
// and "TIME", "D_TIME", "TIME_UP", "D_TIME_UP" read the game clock. Random values are drawn
// once, when a node is built, and travel with copies of the tree.
//
// Hostile terms are safe: the text is capped in length, the tree in depth (deeper parts count
// as 0, with a log line), and evaluation only walks the finished tree without allocating.
// Division by zero and asin/acos outside [-1, 1] give the floating-point results (infinities
// and NaN); the animation decides what to do with a speed that is no finite number.
//
// [SECTION] SpeedTermNode
// [SECTION] Parsing and evaluation

#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {

class PerfTimer;

// [SECTION] SpeedTermNode

// One node of a parsed speed term: an operator with its operands, a function with its
// argument(s), a clock variable or a number. A node owns its children; copying copies the
// whole subtree with its random values, so copies of a term agree on every random outcome.
struct SpeedTermNode {
    // What the token means, decided once when the node is built.
    enum Kind : unsigned char {
        NUMBER, ADD, SUBTRACT, MULTIPLY, DIVIDE, MINIMUM, MAXIMUM, MODULO,
        SINE, COSINE, ARC_SINE, ARC_COSINE, RANDOM,
        GAME_TIME, GAME_DELTA, REAL_TIME, REAL_DELTA,
    };

    std::wstring token;                   // operator, function name, variable or number text
    std::unique_ptr<SpeedTermNode> left;  // left operand; a function's (last) argument
    std::unique_ptr<SpeedTermNode> right; // right operand; the first argument of "rand[ a , b ]"
    double random = 0.0;                  // drawn in [0, 1] when the node is built
    Kind kind = NUMBER;
    double number = 0.0;                  // the value of a NUMBER token

    SpeedTermNode() = default;
    // Deep copy, random values included.
    SpeedTermNode(const SpeedTermNode& other);
    SpeedTermNode& operator=(const SpeedTermNode& other);

    // Sets the token and works out its kind (and number value).
    void setToken(const std::wstring& text);
};

// [SECTION] Parsing and evaluation

// The longest term text that is parsed; a longer one is logged and counts as the constant 0.
constexpr std::size_t SPEED_TERM_MAX_LENGTH = 4096;
// The deepest tree that is built; deeper subterms are logged and count as 0.
constexpr unsigned SPEED_TERM_MAX_DEPTH = 64;

// Parses a term text into a new tree owned by the caller; never null. An empty text gives
// the constant 0. Each node draws its random value from the engine's generator.
std::unique_ptr<SpeedTermNode> parseSpeedTerm(const std::wstring& text);

// The term's value with the clock variables read from `clock` (game time and delta, real
// time and delta). A null clock reads every variable as 0.
double evaluate(const SpeedTermNode& node, const PerfTimer* clock);

// The term's value read against the engine's game clock.
double evaluate(const SpeedTermNode& node);

// The words of a text split at blanks (U+0020 only), empty pieces dropped. Terms and the
// number and word lists of animation definitions are split this way.
std::vector<std::wstring> splitAtBlanks(const std::wstring& text);

// The term's tokens: the operator characters spaced out, then split at blanks (empty pieces
// dropped). "sin[TIME]" gives "sin[", "TIME", "]".
std::vector<std::wstring> tokenizeSpeedTerm(const std::wstring& text);

// The tree in one line with explicit grouping, e.g. "(2 * (3 + 4))", for tests and debugging.
std::wstring dumpSpeedTerm(const SpeedTermNode& node);

} // namespace Lanthorn
