// Fuzz target of the game's settings node "API_PARAMS": any bytes are read as a property file
// and its node "API_PARAMS" (or the root when it has none) is read by the game's settings,
// which must keep a cursor style the game has a cursor for and volumes a float holds. What
// they write must read back into settings that write the same again, byte for byte.

#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "game/app/MyGlobals.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Lanthorn;
using Solitaire::MyGlobals;

namespace {

void setUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MyLogger_buff::getInstance().setConsoleWriter([](const std::string&) {}, false);
}

// The settings written into a fresh node, as the bytes of the settings file.
std::string written(MyGlobals& globals)
{
    XMLNode node(L"API_PARAMS");
    globals.saveParams(node);
    std::string bytes;
    node.writeRaw(bytes, 0);
    return bytes;
}

void check(const MyGlobals& globals)
{
    if (globals.getMouseCursor() < 0 || globals.getMouseCursor() > MyGlobals::CURSOR_SYSTEM_ARROW)
        std::abort();
    if (!std::isfinite(globals.getSoundVolume()) || !std::isfinite(globals.getMusicVolume()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    setUpOnce();
    XMLNode root;
    if (!readXML(root, decodeFileText(data, size), 1))
        return 0;
    XMLNode* apiParams = root.getChild(L"API_PARAMS");
    MyGlobals first;
    first.loadParams(apiParams ? *apiParams : root);
    check(first);

    XMLNode saved(L"API_PARAMS");
    first.saveParams(saved);
    MyGlobals second;
    second.loadParams(saved);
    check(second);
    if (written(first) != written(second))
        std::abort();
    return 0;
}
