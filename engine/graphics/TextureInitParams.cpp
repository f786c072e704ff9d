#include "engine/graphics/TextureInitParams.h"

#include "engine/core/XMLNode.h"
#include "platform/Clock.h"
#include "platform/Memory.h"

#include <algorithm>

namespace Lanthorn {

TextureSystemSettings& TextureSystemSettings::get()
{
    static TextureSystemSettings settings;
    return settings;
}

void advanceTextureClock(double realSeconds)
{
    TextureSystemSettings& settings = TextureSystemSettings::get();
    if (!(realSeconds > 0.0))
        return;
    // A whole update is far below this; the bound keeps a corrupt time from overflowing.
    constexpr double MAX_STEP_MS = 1e12;
    settings.textureClock += static_cast<std::uint64_t>(std::min(realSeconds * 1000.0, MAX_STEP_MS));
    settings.checkAccumulator += realSeconds;
    const bool check = settings.checkAccumulator > 1.0;
    if (check) {
        settings.checkAccumulator = 0.0;
        settings.textureCheck.emit();
    }
    // The C library keeps the pixels of suspended textures and a decode's buffers for later
    // allocations; at the table they are not asked for again, so they leave the process: a
    // large decode's at once, the rest at the check.
    if (settings.decodedBytes >= TextureSystemSettings::RELEASE_AT_ONCE_BYTES ||
        (check && (settings.suspendedSinceCheck > 0 || settings.decodedBytes > 0))) {
        Platform::releaseFreeMemory();
        ++settings.memoryReleases;
        settings.decodedBytes = 0;
        settings.suspendedSinceCheck = 0;
    }
    if (check)
        settings.suspendedSinceCheck = 0;
}

bool TextureInitParams::read(XMLNode& node)
{
    if (XMLAttribute* a = node.getAttribute(L"SUSPEND_ON_TEX_CREATE"))
        suspendOnCreate = a->getBool();
    if (XMLAttribute* a = node.getAttribute(L"SUSPEND_ON_TEX_LOAD"))
        suspendOnLoad = a->getBool();
    if (XMLAttribute* a = node.getAttribute(L"OVERRIDE_AUTO_SUSPEND"))
        overrideAutoSuspend = a->getBool();
    if (XMLAttribute* a = node.getAttribute(L"OVERRIDE_AUTO_SUSPEND_TIME"))
        overrideAutoSuspendTime = a->getUnsigned();
    if (XMLAttribute* a = node.getAttribute(L"ACTUAL_TICKCOUNT"))
        actualTickCount = a->getUnsigned();
    return true;
}

bool TextureInitParams::write(XMLNode& node)
{
    node.addAttribute(new XMLAttribute(L"SUSPEND_ON_TEX_CREATE", suspendOnCreate));
    node.addAttribute(new XMLAttribute(L"SUSPEND_ON_TEX_LOAD", suspendOnLoad));
    node.addAttribute(new XMLAttribute(L"OVERRIDE_AUTO_SUSPEND", overrideAutoSuspend));
    node.addAttribute(new XMLAttribute(L"OVERRIDE_AUTO_SUSPEND_TIME", overrideAutoSuspendTime));
    node.addAttribute(new XMLAttribute(L"ACTUAL_TICKCOUNT", actualTickCount));
    return true;
}

void TextureInitParams::apply()
{
    TextureSystemSettings& settings = TextureSystemSettings::get();
    settings.suspendOnLoad = suspendOnLoad;
    settings.suspendOnCreate = suspendOnCreate;
    settings.autoSuspendDefault = overrideAutoSuspend;
    settings.autoSuspendTimeDefault = overrideAutoSuspendTime;
    settings.textureClock = actualTickCount == USE_TICK_COUNT
                                ? Platform::tickCountMs()
                                : actualTickCount;
}

} // namespace Lanthorn
