#pragma once
// The texture system's settings from the settings file (node "TEXINITPARAMS") and its clock.
//
// `TextureInitParams` is one of the four records of the engine's settings block: the engine
// reads and writes it with the settings file and, during initialisation, `apply` hands it to
// the texture system before the first texture exists. `TextureSystemSettings` is what every
// texture reads when it is made, together with the texture clock: the game advances it with
// `advanceTextureClock` each update, and about once a second the texture-check signal lets
// textures with automatic suspension give up their pixels when unused.

#include "engine/core/Signals.h"

#include <cstddef>
#include <cstdint>

namespace Lanthorn {

class XMLNode;

// The process-wide settings every new texture starts from (set by TextureInitParams::apply).
struct TextureSystemSettings {
    bool suspendOnCreate = false;          // every new texture starts suspended
    bool suspendOnLoad = false;            // texture lists suspend each 2D texture before loading it
    bool autoSuspendDefault = false;       // new textures suspend themselves when unused
    unsigned autoSuspendTimeDefault = 5000; // ms without use before they do
    std::uint64_t textureClock = 0;        // the texture system's "now" in ms (never wraps)

    // Size overrides for every load; fixed off (no settings key sets them), kept so that a
    // build can turn them on for low-memory machines.
    bool useMinimumOverride = false;
    unsigned minimumOverride = 0;
    bool useMaximumOverride = false;
    unsigned maximumOverride = 0xFFFFFFFFu;
    bool useScaleOverride = false;
    float scaleOverride = 1.0f;

    // Real seconds since the last texture check.
    double checkAccumulator = 0.0;
    // Textures that gave up their pixels since the last texture check.
    unsigned suspendedSinceCheck = 0;
    // Bytes of pictures decoded since freed memory last went back to the system: the decoded
    // pixels (and the file's bytes) were freed once the device took them.
    std::size_t decodedBytes = 0;
    // Decodes of at least this many bytes give their memory back at the next update, smaller
    // ones at the next texture check.
    static constexpr std::size_t RELEASE_AT_ONCE_BYTES = std::size_t(1) << 20;
    // How many times advanceTextureClock gave freed memory back to the system.
    unsigned memoryReleases = 0;
    // Emitted about once a second of real time by advanceTextureClock; textures with
    // automatic suspension listen to it.
    signal0 textureCheck;

    // Whether any of the size overrides is on.
    bool anySizeOverride() const { return useMinimumOverride || useMaximumOverride || useScaleOverride; }

    // The one instance of the process.
    static TextureSystemSettings& get();
};

// Advances the texture clock by an update's real time (milliseconds, truncated) and emits the
// texture-check signal each time more than one second has gathered. Memory that suspended
// textures and decodes freed goes back to the system: at the check, or at once after 1 MiB
// or more of pictures was decoded. The game calls it from its update with the real seconds
// of that update.
void advanceTextureClock(double realSeconds);

// The "TEXINITPARAMS" record: how textures suspend themselves to save video memory.
class TextureInitParams {
public:
    // Means "take the system tick count" in actualTickCount.
    static constexpr unsigned USE_TICK_COUNT = 0xFFFFFFFFu;

    bool suspendOnLoad = false;
    bool suspendOnCreate = false;
    bool overrideAutoSuspend = false;
    unsigned overrideAutoSuspendTime = 5000;   // ms
    unsigned actualTickCount = USE_TICK_COUNT; // start value of the texture clock

    // Reads the keys present in the node ("SUSPEND_ON_TEX_CREATE", "SUSPEND_ON_TEX_LOAD",
    // "OVERRIDE_AUTO_SUSPEND", "OVERRIDE_AUTO_SUSPEND_TIME", "ACTUAL_TICKCOUNT"); absent
    // keys keep their values. Always true.
    bool read(XMLNode& node);
    // Appends the five keys in that order. Always true.
    bool write(XMLNode& node);
    // Copies the record into the process-wide texture settings and sets the texture clock
    // (USE_TICK_COUNT: the program's tick count now).
    void apply();
};

} // namespace Lanthorn
