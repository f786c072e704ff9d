// Fuzz target for the effect source reader: any bytes must parse or fail with a message,
// never crash, hang or allocate without bound. Includes are served from a tiny in-memory
// set, one of which includes itself, so the depth limit is exercised too.

#include "engine/graphics/EffectFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    Lanthorn::EffectIncludeLoader loader = [&text](const std::string& name, std::string& out) {
        if (name == "self.fxh") {
            out = text;
            return true;
        }
        if (name == "common.fxh") {
            out = "param float g_Common = 1\ncode Common\nfloat common() { return g_Common; }\nend\n";
            return true;
        }
        return false;
    };
    Lanthorn::EffectFileData parsed;
    std::string error;
    bool ok = Lanthorn::parseEffectFile(text, "fuzz.fx", {{"TEX_COUNT", "8"}}, loader, parsed, error);
    if (!ok && error.empty())
        __builtin_trap(); // a failure must always say why
    return 0;
}
