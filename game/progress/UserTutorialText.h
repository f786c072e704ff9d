#pragma once
// Solitaire::UserTutorialText: one text of a user tutorial page (a TEXT element of a tutorial
// file): a language text used as a format, filled with up to ten parts, each a language text
// or a literal. Also the mode words shared by pages and texts, and the coordinate overrides
// (Solitaire::UserCoords) of the tutorial files.

#include <cstdint>
#include <string>
#include <vector>

namespace Lanthorn {
class XMLNode;
} // namespace Lanthorn

namespace Solitaire {

// Mode bits of pages and texts: a text is asked for in short mode (for a label) or in long
// mode (for a strip page).
constexpr std::uint8_t USER_TUTORIAL_SHORT = 1;
constexpr std::uint8_t USER_TUTORIAL_LONG = 2;
constexpr std::uint8_t USER_TUTORIAL_ALL_MODES = 0xFF;

// The mode bit of a request: long or short.
inline std::uint8_t userTutorialModeBit(bool longMode)
{
    return longMode ? USER_TUTORIAL_LONG : USER_TUTORIAL_SHORT;
}

// Reads the USE_MODE attribute of the node into `flags`: when present the flags start empty
// and each word adds its bits ("ALL" every bit, "SHORT", "LONG"); other words are ignored.
void readUserTutorialModes(const Lanthorn::XMLNode& node, std::uint8_t& flags);

// One part of a text: a language text by key, or a literal.
class UserTutorialTextPart {
public:
    // The part's string: the language text of the key (empty when missing) or the literal.
    std::wstring resolve() const;

    std::wstring string;
    bool isTextId = false;
};

// One TEXT element: the key of its format, its parts and its modes.
class UserTutorialText {
public:
    // The most parts a text may have; a text with more shows nothing.
    static constexpr std::size_t MAX_PARTS = 10;

    UserTutorialText() = default;
    // Reads a TEXT element: TEXT_ID, USE_MODE and its TEXT_PART children in order.
    explicit UserTutorialText(const Lanthorn::XMLNode& node);

    // The text in that mode: empty when its modes lack the mode, when the key has no language
    // text or when it has more than ten parts; the format unchanged without parts, else filled
    // with the parts as strings.
    void getText(std::wstring& out, bool longMode) const;

    std::vector<UserTutorialTextPart> parts;
    std::wstring textId;
    std::uint8_t modes = USER_TUTORIAL_ALL_MODES;
};

// A coordinate override: a request of the strip with coordinates moves this point of this
// page to them.
struct UserCoords {
    std::wstring strip;
    std::wstring page;
    std::wstring point;
};

} // namespace Solitaire
