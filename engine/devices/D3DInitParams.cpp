/*
 * Translates the device settings between an XML node and a D3DInitParams record. The constructor
 * sets the defaults, read() overlays what the node holds, and write() appends child nodes with the
 * names read() looks for. The helpers in the unnamed namespace each handle one kind of value:
 * reading helpers work on the field in place, so a missing key leaves what was there, and writing
 * helpers build new nodes and attributes. Present parameters take an extra step in read(), where
 * they are corrected after all their keys are in, since raw numbers from the file are cast
 * straight to Direct3D enums.
 */
#include "engine/devices/D3DInitParams.h"
#include "engine/core/Text.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/AppWindow.h"

namespace Lanthorn {

namespace {

// The file the node comes from, for log lines.
const wchar_t* const SETTINGS_FILE = L"config.cfg";

// [SECTION] Reading helpers

void readFormat(const XMLNode& node, const wchar_t* key, D3DFORMAT& field)
{
    if (XMLAttribute* attribute = node.getAttribute(key))
        field = formatFromName(attribute->getValue());
}

// A present attribute replaces the whole list and is never merged with it. Text that splits into
// no words leaves the list empty, while a missing attribute keeps the old entries.
void readFormatList(const XMLNode& node, const wchar_t* key, std::vector<D3DFORMAT>& list)
{
    XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return;
    list.clear();
    for (const std::wstring& word : splitWords(attribute->getValue()))
        list.push_back(formatFromName(word));
}

// Replaces the list only if at least one child has the given name; with none, the earlier entries
// stay. Order and duplicates are kept as they stand in the node.
void readResolutionList(const XMLNode& node, const wchar_t* childName, std::vector<ResolutionEntry>& list)
{
    const unsigned count = node.getChildCount(childName);
    if (count == 0)
        return;
    list.clear();
    for (unsigned i = 0; i < count; ++i) {
        XMLNode* child = node.getChild(childName, int(i));
        // A fresh entry for each child starts at 0 x 0, so a missing WIDTH or HEIGHT becomes 0
        // instead of taking the value of the child before.
        ResolutionEntry entry;
        readUnsigned(*child, L"WIDTH", entry.width);
        readUnsigned(*child, L"HEIGHT", entry.height);
        list.push_back(entry);
    }
}

// Decides which formats checkPresentParams lets through. Depth-only formats such as D3DFMT_D16
// pass as well as those with stencil bits. Anything not listed, D3DFMT_UNKNOWN included, is
// replaced there by D3DFMT_D24S8, so support for a further depth format starts with a case here.
bool isDepthFormat(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D32:
    case D3DFMT_D15S1:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D16:
    case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_D24FS8:
        return true;
    default:
        return false;
    }
}

void readPresentParams(const XMLNode& node, D3DPRESENT_PARAMETERS& params)
{
    if (XMLNode* depth = node.getChild(L"AUTO_DEPTH_STENCIL")) {
        bool enable = params.EnableAutoDepthStencil != 0;
        readBool(*depth, L"ENABLE", enable);
        params.EnableAutoDepthStencil = enable ? TRUE : FALSE;
        readFormat(*depth, L"FORMAT", params.AutoDepthStencilFormat);
    }
    // The file stores the opposite of the Direct3D field: FULLSCREEN true gives Windowed FALSE.
    // addPresentParams inverts it back.
    if (XMLAttribute* fullscreen = node.getAttribute(L"FULLSCREEN"))
        params.Windowed = fullscreen->getBool() ? FALSE : TRUE;
    readUnsigned(node, L"BACKBUFFER_COUNT", params.BackBufferCount);
    readUnsigned(node, L"PRESENTATION_INTERVAL", params.PresentationInterval);
    // The enum cannot be passed as an unsigned to fill, so the number goes through a local that
    // starts at the current value, which survives when the key is absent. The cast accepts any
    // number; checkPresentParams does the range check afterwards.
    unsigned swapEffect = params.SwapEffect;
    readUnsigned(node, L"SWAP_EFFECT", swapEffect);
    params.SwapEffect = static_cast<D3DSWAPEFFECT>(swapEffect);
    if (XMLNode* multisample = node.getChild(L"MULTISAMPLE")) {
        unsigned type = params.MultiSampleType;
        readUnsigned(*multisample, L"TYPE", type);
        params.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(type);
        unsigned quality = params.MultiSampleQuality;
        readUnsigned(*multisample, L"QUALITY", quality);
        params.MultiSampleQuality = quality;
    }
}

// Corrects present parameters the renderer cannot work with, with a log line for each.
void checkPresentParams(D3DPRESENT_PARAMETERS& params)
{
    const D3DPRESENT_PARAMETERS defaults = defaultPresentParameters();
    // Out-of-range counts fall back to 1 and are not clamped to the nearest limit: 4 becomes 1,
    // not 3.
    if (params.BackBufferCount == 0 || params.BackBufferCount > 3) {
        logDataError(SETTINGS_FILE, 0, L"D3DINITPARAMS: BACKBUFFER_COUNT must be 1 to 3; using 1");
        params.BackBufferCount = 1;
    }
    // The valid values run from 1 (discard) through 2 (flip) to 3 (copy), so both 0 and 4 end up
    // as discard.
    if (params.SwapEffect < D3DSWAPEFFECT_DISCARD || params.SwapEffect > D3DSWAPEFFECT_COPY) {
        logDataError(SETTINGS_FILE, 0, L"D3DINITPARAMS: unknown SWAP_EFFECT; using 1 (discard)");
        params.SwapEffect = defaults.SwapEffect;
    }
    if (!params.EnableAutoDepthStencil) {
        logDataError(SETTINGS_FILE, 0, L"D3DINITPARAMS: the depth-stencil buffer cannot be switched off; keeping it");
        params.EnableAutoDepthStencil = TRUE;
    }
    if (!isDepthFormat(params.AutoDepthStencilFormat)) {
        logDataError(SETTINGS_FILE, 0, L"D3DINITPARAMS: AUTO_DEPTH_STENCIL FORMAT is no depth format; using D3DFMT_D24S8");
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
    }
    // Quality levels belong to a particular multisample type, so the quality is reset together
    // with the type.
    if (params.MultiSampleType > D3DMULTISAMPLE_16_SAMPLES) {
        logDataError(SETTINGS_FILE, 0, L"D3DINITPARAMS: MULTISAMPLE TYPE above 16; using 0");
        params.MultiSampleType = D3DMULTISAMPLE_NONE;
        params.MultiSampleQuality = 0;
    }
}

// [SECTION] Writing helpers

XMLNode* addChild(XMLNode& parent, const wchar_t* name)
{
    // The node is handed to the parent as a raw pointer and is not deleted here. The returned
    // pointer lets the caller fill the child after it is attached.
    XMLNode* child = new XMLNode(name);
    parent.addChild(child);
    return child;
}

void addInt(XMLNode& node, const wchar_t* key, int value)
{
    node.addAttribute(new XMLAttribute(key, value));
}

void addUnsigned(XMLNode& node, const wchar_t* key, unsigned value)
{
    node.addAttribute(new XMLAttribute(key, value));
}

void addText(XMLNode& node, const wchar_t* key, const std::wstring& value)
{
    node.addAttribute(new XMLAttribute(key, value));
}

std::wstring formatListText(const std::vector<D3DFORMAT>& list)
{
    std::wstring text;
    for (D3DFORMAT format : list) {
        // The separator goes in front of every name but the first, so the text has no stray blank
        // at either end and splitWords can take it apart again in readFormatList.
        if (!text.empty())
            text += L' ';
        text += formatToName(format);
    }
    return text;
}

// Writes one child per entry, directly under the node, which is the form readResolutionList
// counts. An empty list writes nothing.
void addResolutionList(XMLNode& node, const wchar_t* childName, const std::vector<ResolutionEntry>& list)
{
    for (const ResolutionEntry& entry : list) {
        XMLNode* child = addChild(node, childName);
        addUnsigned(*child, L"WIDTH", entry.width);
        addUnsigned(*child, L"HEIGHT", entry.height);
    }
}

void addPresentParams(XMLNode& node, const D3DPRESENT_PARAMETERS& params)
{
    addInt(node, L"FULLSCREEN", params.Windowed ? 0 : 1);
    addInt(node, L"BACKBUFFER_COUNT", int(params.BackBufferCount));
    addInt(node, L"SWAP_EFFECT", int(params.SwapEffect));
    addInt(node, L"PRESENTATION_INTERVAL", int(params.PresentationInterval));
    addInt(node, L"FLAGS", int(params.Flags));
    XMLNode* depth = addChild(node, L"AUTO_DEPTH_STENCIL");
    addInt(*depth, L"ENABLE", params.EnableAutoDepthStencil ? 1 : 0);
    addText(*depth, L"FORMAT", formatToName(params.AutoDepthStencilFormat));
    XMLNode* multisample = addChild(node, L"MULTISAMPLE");
    addInt(*multisample, L"TYPE", int(params.MultiSampleType));
    addInt(*multisample, L"QUALITY", int(params.MultiSampleQuality));
}

} // namespace

// [SECTION] D3DInitParams

D3DPRESENT_PARAMETERS defaultPresentParameters()
{
    // The braces zero every field first, so the back buffer size, flags and multisampling start at
    // 0 and only the fields that differ are set below.
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return params;
}

// The default format arrays are copied into vectors, so each record can have its lists replaced by
// read(). The previous mode and parameters start equal to the current ones, which leaves them
// defined before any mode change.
D3DInitParams::D3DInitParams(AppWindow* window)
    : displayMode{0, 0, 0, D3DFMT_UNKNOWN}
    , presentParams(defaultPresentParameters())
    , window(window)
    , searchFormats(std::begin(DEFAULT_SEARCH_FORMATS), std::end(DEFAULT_SEARCH_FORMATS))
    , skipAfterFormats(std::begin(DEFAULT_SKIP_AFTER_FORMATS), std::end(DEFAULT_SKIP_AFTER_FORMATS))
    , previousDisplayMode{0, 0, 0, D3DFMT_UNKNOWN}
    , previousPresentParams(defaultPresentParameters())
{
}

// The confirmation fields and the previous mode and parameters are not settings from the file;
// reading leaves them as they are.
bool D3DInitParams::read(XMLNode& node)
{
    if (XMLNode* windowNode = node.getChild(L"WINDOW")) {
        if (window)
            window->load(*windowNode);
    }
    if (XMLNode* mode = node.getChild(L"DISP_MODE")) {
        // A DISP_MODE node replaces the mode as a whole: a key it lacks becomes 0 or
        // D3DFMT_UNKNOWN instead of keeping its earlier value. Without the node, displayMode is
        // untouched.
        displayMode = D3DDISPLAYMODE{0, 0, 0, D3DFMT_UNKNOWN};
        readUnsigned(*mode, L"RES_X", displayMode.Width);
        readUnsigned(*mode, L"RES_Y", displayMode.Height);
        readFormat(*mode, L"FORMAT", displayMode.Format);
        readUnsigned(*mode, L"REFRESH_RATE", displayMode.RefreshRate);
    }
    if (XMLNode* formats = node.getChild(L"BACKBUFFER_FORMATS")) {
        readFormatList(*formats, L"SEARCH_FOR", searchFormats);
        readFormatList(*formats, L"SKIP_AFTER", skipAfterFormats);
    }
    if (XMLNode* sizes = node.getChild(L"BACKBUFFER_SIZES")) {
        readBool(*sizes, L"USE_LARGER_RES", useLargerResolutions);
        readBool(*sizes, L"USE_INCLUDE_RES_LIST", useIncludeList);
        readBool(*sizes, L"USE_EXCLUDE_RES_LIST", useExcludeList);
        readResolutionList(*sizes, L"INCLUDE_RES", includeList);
        readResolutionList(*sizes, L"EXCLUDE_RES", excludeList);
    }
    if (XMLNode* present = node.getChild(L"PRESENTER_PARAMS")) {
        readPresentParams(*present, presentParams);
        // The check runs once all keys are in, because it looks at the combined result. It is
        // skipped when the node is absent, as nothing has changed then.
        checkPresentParams(presentParams);
    }
    if (XMLNode* misc = node.getChild(L"MISC")) {
        readInt(*misc, L"MIN_RES_X", minWidth);
        readInt(*misc, L"MIN_RES_Y", minHeight);
        readInt(*misc, L"MAX_RES_X", maxWidth);
        readInt(*misc, L"MAX_RES_Y", maxHeight);
        if (XMLAttribute* degrade = misc->getAttribute(L"AUTO_DEGRADE")) {
            // AUTO_DEGRADE holds one or two words. The first sets autoDegrade and, for lack of a
            // second, autoDegradeApplyNow too: "1" turns both on, while "1 0" limits the mode
            // without switching at once. With no words both keep their values.
            const std::vector<std::wstring> words = splitWords(degrade->getValue());
            if (!words.empty()) {
                autoDegrade = XMLProperty(words[0]).getBool();
                autoDegradeApplyNow = autoDegrade;
            }
            if (words.size() > 1)
                autoDegradeApplyNow = XMLProperty(words[1]).getBool();
        }
    }
    return true;
}

bool D3DInitParams::write(XMLNode& node)
{
    // The WINDOW child is appended even when there is no window; it then stays empty.
    XMLNode* windowNode = addChild(node, L"WINDOW");
    if (window)
        window->save(*windowNode);

    // An unconfirmed mode must not reach the file, or the next start would use a mode the user
    // never accepted. The present parameters below follow the same flag, so that mode and
    // parameters come from the same state.
    const D3DDISPLAYMODE& mode = confirmationPending ? previousDisplayMode : displayMode;
    XMLNode* modeNode = addChild(node, L"DISP_MODE");
    addUnsigned(*modeNode, L"RES_X", mode.Width);
    addUnsigned(*modeNode, L"RES_Y", mode.Height);
    addText(*modeNode, L"FORMAT", formatToName(mode.Format));
    addUnsigned(*modeNode, L"REFRESH_RATE", mode.RefreshRate);

    XMLNode* formats = addChild(node, L"BACKBUFFER_FORMATS");
    addText(*formats, L"SEARCH_FOR", formatListText(searchFormats));
    addText(*formats, L"SKIP_AFTER", formatListText(skipAfterFormats));

    XMLNode* sizes = addChild(node, L"BACKBUFFER_SIZES");
    addInt(*sizes, L"USE_LARGER_RES", useLargerResolutions ? 1 : 0);
    addInt(*sizes, L"USE_INCLUDE_RES_LIST", useIncludeList ? 1 : 0);
    addInt(*sizes, L"USE_EXCLUDE_RES_LIST", useExcludeList ? 1 : 0);
    addResolutionList(*sizes, L"INCLUDE_RES", includeList);
    addResolutionList(*sizes, L"EXCLUDE_RES", excludeList);

    addPresentParams(*addChild(node, L"PRESENTER_PARAMS"), confirmationPending ? previousPresentParams : presentParams);

    XMLNode* misc = addChild(node, L"MISC");
    addInt(*misc, L"MIN_RES_X", minWidth);
    addInt(*misc, L"MIN_RES_Y", minHeight);
    addInt(*misc, L"MAX_RES_X", maxWidth);
    addInt(*misc, L"MAX_RES_Y", maxHeight);
    // Both words are written every time. With autoDegrade on and autoDegradeApplyNow off, a lone
    // "1" would be read back as both on.
    addText(*misc, L"AUTO_DEGRADE", std::wstring(autoDegrade ? L"1" : L"0") + (autoDegradeApplyNow ? L" 1" : L" 0"));
    return true;
}

} // namespace Lanthorn
