#pragma once
// The device settings of the settings file: the node "D3DINITPARAMS".
//
// One record lives in the engine's settings block; the settings file fills it (`read`) and
// gets it back at exit (`write`). The device interface (engine/devices/D3DInterface.h)
// creates the device from it and keeps the mode in use in it: after start-up and after every
// display-mode change, `displayMode` and `presentParams` hold what is in use. The size limits,
// the include and exclude lists and the format lists decide which display modes may be chosen.

#include "engine/devices/D3DTypes.h"

#include <cstdint>
#include <vector>

namespace Lanthorn {

class AppWindow;
class XMLNode;

// The adapter formats searched for display modes when the settings name none, in order, and
// those of them that end the search once they gave modes.
inline constexpr D3DFORMAT DEFAULT_SEARCH_FORMATS[] = {D3DFMT_A2R10G10B10, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,
                                                       D3DFMT_A8R8G8B8,    D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5};
inline constexpr D3DFORMAT DEFAULT_SKIP_AFTER_FORMATS[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};

// A width and height of the include and exclude lists.
struct ResolutionEntry {
    unsigned width = 0;
    unsigned height = 0;
};

// The device settings record; see the file comment.
class D3DInitParams {
public:
    // Every field at its default; the window is the one the device will render into.
    explicit D3DInitParams(AppWindow* window = nullptr);

    // Reads the "D3DINITPARAMS" node: each child and key only when present, everything absent
    // keeps its value. Present parameters are checked after reading (at least one back buffer,
    // a depth-stencil buffer), with a log line for each correction. Always true.
    bool read(XMLNode& node);
    // Appends the node's children. While a display-mode change waits for confirmation, the
    // mode and present parameters written are the previous ones. Always true.
    bool write(XMLNode& node);

    D3DDISPLAYMODE displayMode;          // the mode asked for; after start-up the mode in use
    D3DPRESENT_PARAMETERS presentParams; // handed to device creation and reset
    AppWindow* window;                   // the window the device renders into
    int minWidth = 0;                    // smallest mode that may be chosen (compared unsigned)
    int minHeight = 0;
    int maxWidth = -1;                   // largest mode that may be chosen; -1 for no limit
    int maxHeight = -1;
    bool autoDegrade = false;            // limit the mode to the work area when windowed
    bool autoDegradeApplyNow = false;    // and switch at once when the limit changes
    bool useLargerResolutions = true;    // modes at least as large as the screen may be chosen
    bool useIncludeList = false;
    bool useExcludeList = true;
    std::vector<ResolutionEntry> includeList;
    std::vector<ResolutionEntry> excludeList;
    std::vector<D3DFORMAT> searchFormats;    // adapter formats searched for modes, in order
    std::vector<D3DFORMAT> skipAfterFormats; // formats that end the search once they gave modes
    unsigned confirmationTime = 10000;       // milliseconds before an unconfirmed change reverts
    bool confirmationPending = false;
    std::uint64_t confirmationStart = 0;     // tick count (ms) when the countdown started
    D3DDISPLAYMODE previousDisplayMode;      // what an unconfirmed change returns to
    D3DPRESENT_PARAMETERS previousPresentParams;
};

// The present parameters of a new record: one back buffer, discard, windowed, a 24-bit depth
// and 8-bit stencil buffer, immediate presentation; everything else 0.
D3DPRESENT_PARAMETERS defaultPresentParameters();

} // namespace Lanthorn
