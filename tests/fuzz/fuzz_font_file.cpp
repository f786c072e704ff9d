// Fuzz target of the font file: any bytes are read as a property file and handed to the font
// manager, which must load what it can, log the rest and never crash, hang or allocate
// without bound. The fonts it defines are created (no device is needed for that) and measure
// a text made from the input with flags from its first byte, so sizes, faces and layout get
// exercised too. The shipped fonts are found in the source tree's data folder.

#include "engine/core/File.h"
#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/FontManager.h"
#include "platform/TextFormatFlags.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace Lanthorn;

namespace {

void setUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The repository root, three levels above this file.
    std::string root = __FILE__;
    for (int level = 0; level < 3; ++level)
        root = root.substr(0, root.find_last_of('/'));
    searchFolders().push_back(fromOsPath(root));
    MyLogger_buff::getInstance().setConsoleWriter([](const std::string&) {}, false);
    FontManager::getInstance()->createFonts();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    setUpOnce();
    std::wstring text;
    text.reserve(size);
    for (std::size_t i = 0; i < size; ++i)
        text += wchar_t(data[i]);

    FontManager& manager = *FontManager::getInstance();
    XMLNode root;
    if (readXML(root, text, 1)) {
        manager.load(root, L"fuzz.fnt");
        const unsigned flags = (size > 0 ? data[0] : 0u) | DT_CALCRECT;
        // A few fonts and a short text keep the runs fast (every glyph is rendered anew).
        int measured = 0;
        for (XMLNode* child : root.children()) {
            if (measured == 4)
                break;
            const XMLAttribute* name = child->getAttribute(L"NAME");
            if (!name || !manager.getFont(name->getValue()))
                continue;
            ++measured;
            RECT rect{0, 0, LONG(size % 300), 100};
            manager.drawTextByFontName(name->getValue(), text.substr(size / 2, 48), rect, flags, nullptr);
            if (rect.right < rect.left || rect.bottom < rect.top)
                __builtin_trap(); // a measured extent is never inside out
        }
    }
    manager.clear();
    return 0;
}
