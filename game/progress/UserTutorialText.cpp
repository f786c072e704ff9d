/*
 * Reads the texts of tutorial pages from XML and builds their display strings on request. The
 * constructor stores only keys, literals and mode bits. The language manager is asked in getText,
 * through resolve for keyed parts, so a result follows the texts it holds at that moment.
 */
#include "game/progress/UserTutorialText.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/LanguageManager.h"

namespace Solitaire {

namespace {

Lanthorn::LanguageManager* languages()
{
    return Lanthorn::LanthornEngine::getInstance()->getLanguageManager();
}

} // namespace

void readUserTutorialModes(const Lanthorn::XMLNode& node, std::uint8_t& flags)
{
    const Lanthorn::XMLAttribute* attribute = node.getAttribute(L"USE_MODE");
    if (!attribute)
        return;
    // Clearing first makes a present attribute replace the caller's default: "SHORT LONG" gives 1
    // | 2 = 3, while an attribute without a known word leaves 0, which matches no mode.
    flags = 0;
    for (const std::wstring& word : Lanthorn::splitWords(attribute->getValue(), L" \t\r\n")) {
        if (word == L"ALL")
            flags = USER_TUTORIAL_ALL_MODES;
        else if (word == L"SHORT")
            flags |= USER_TUTORIAL_SHORT;
        else if (word == L"LONG")
            flags |= USER_TUTORIAL_LONG;
    }
}

std::wstring UserTutorialTextPart::resolve() const
{
    return isTextId ? languages()->getString(string) : string;
}

UserTutorialText::UserTutorialText(const Lanthorn::XMLNode& node)
{
    if (const Lanthorn::XMLAttribute* id = node.getAttribute(L"TEXT_ID"))
        textId = id->getValue();
    readUserTutorialModes(node, modes);
    for (const Lanthorn::XMLNode* child : node.children()) {
        if (child->getName() != L"TEXT_PART")
            continue;
        UserTutorialTextPart part;
        // A literal wins over a key; with neither the part is an empty literal.
        if (const Lanthorn::XMLAttribute* literal = child->getAttribute(L"TEXT")) {
            part.string = literal->getValue();
        } else if (const Lanthorn::XMLAttribute* key = child->getAttribute(L"TEXT_ID")) {
            part.string = key->getValue();
            part.isTextId = true;
        }
        parts.push_back(part);
    }
}

void UserTutorialText::getText(std::wstring& out, bool longMode) const
{
    // Cleared before the checks, so each early return hands back an empty string and not the
    // caller's old text.
    out.clear();
    if (!(modes & userTutorialModeBit(longMode)) || parts.size() > MAX_PARTS)
        return;
    const Lanthorn::Text* format = languages()->getText(textId);
    if (!format)
        return;
    // Without parts the body bypasses format, so whatever placeholders it has stay as written.
    if (parts.empty()) {
        out = format->getBody();
        return;
    }
    // Arguments keep the order of the TEXT_PART children, so reordering those changes which
    // placeholder each one fills.
    std::vector<Lanthorn::FormatArg> args;
    for (const UserTutorialTextPart& part : parts)
        args.emplace_back(part.resolve());
    out = format->format(args);
}

} // namespace Solitaire
