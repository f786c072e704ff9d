// Fuzz target of the language manager: property-file bytes (decoded as the file layer decodes
// them) are read into a tree, loaded as a language file, and every text of every language
// is formatted with a few arguments of each type. Nothing may crash, hang or allocate
// without bound, and the used characters must be distinct.

#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/LanguageManager.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Lanthorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool quiet = (MyLogger_buff::getInstance().showConsole(false), true); // skipped texts are expected
    (void)quiet;

    std::wstring text = decodeFileText(data, size);
    XMLNode root;
    if (!readXML(root, text, 1))
        return 0;
    LanguageManager manager;
    manager.load(root, L"fuzz.lng");
    manager.load(root, L"fuzz.lng"); // a second load merges: every key is a duplicate

    const std::vector<FormatArg> args = {7, 2.5, L"name", L'x', 4294967295u, -3, 1e300};
    for (const std::wstring& name : manager.getLanguageNames()) {
        for (const Text* entry : manager.getLanguage(name)->getTexts()) {
            std::wstring filled = entry->format(args);
            std::wstring empty = entry->format({});
            if (entry->getBody().find(L'%') == std::wstring::npos && (filled != entry->getBody() || empty != filled))
                __builtin_trap(); // a text without conversions formats to itself
            manager.getString(entry->getName());
        }
    }

    std::vector<bool> seen(0x10000, false);
    for (char16_t c : manager.getUsedCharacters()) {
        if (seen[c])
            __builtin_trap(); // each character once
        seen[c] = true;
    }
    return 0;
}
