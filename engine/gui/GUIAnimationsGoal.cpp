// A named window state to blend to (see GUIAnimationsGoal.h).

#include "engine/gui/GUIAnimationsGoal.h"

#include "engine/core/XMLNode.h"
#include "engine/gui/GUIValues.h"

#include <algorithm>

namespace Lanthorn {

GUIAnimationsGoal::GUIAnimationsGoal(XMLNode& node, const GUIRect* startRect,
                                     const GUIDrawOptions* startDrawOptions, const GUIWindowOptions* startOptions)
{
    // The start values must be copied before `readKeys`, which then overwrites only what the node
    // sets. A null pointer leaves the member at its default.
    if (startRect)
        rect = *startRect;
    if (startDrawOptions)
        drawOptions = *startDrawOptions;
    if (startOptions)
        options = *startOptions;
    readKeys(node);
}

namespace {

// The mode words of "INTERPOLATE_GUIRECT_MODE", applied in order from 0.
int readRectMode(const XMLNode& node, const std::vector<std::wstring>& words)
{
    // The order of words matters because "NONE" clears what came before it: POS, NONE, SIZE leaves
    // only the size bit.
    int mode = 0;
    for (const std::wstring& word : words) {
        if (word == L"POS")
            mode |= GUIRect::MODE_POSITION;
        else if (word == L"SIZE")
            mode |= GUIRect::MODE_SIZE;
        else if (word == L"PARAM")
            mode |= GUIRect::MODE_PARAMS;
        else if (word == L"ALL")
            mode |= GUIRect::MODE_POSITION | GUIRect::MODE_SIZE | GUIRect::MODE_PARAMS;
        else if (word == L"NONE")
            mode = 0;
        else
            logGUIValueError(node, L"INTERPOLATE_GUIRECT_MODE: unknown word \"" + word + L"\" is ignored");
    }
    return mode;
}

// The texture mode of a word of "INTERPOLATE_TEXTURES"; -1 for an unknown word.
int textureMode(const std::wstring& word)
{
    // The position in this array is the mode number, so "STATIC_GOAL" is 2; reordering the names
    // would change the stored modes.
    static const wchar_t* names[] = {L"STATIC", L"START_GOAL", L"STATIC_GOAL", L"START_STATIC"};
    for (int mode = 0; mode < 4; ++mode)
        if (word == names[mode])
            return mode;
    return -1;
}

} // namespace

void GUIAnimationsGoal::readKeys(XMLNode& node)
{
    if (const XMLAttribute* attribute = node.getAttribute(L"NAME"))
        name = attribute->getValue();
    readGUIFlag(node, L"INTERPOLATE_DRAWOPTIONS", interpolateDrawOptions);
    readGUIFlag(node, L"INTERPOLATE_GUIRECTS", interpolateRects);
    // The key is tested first because `readRectMode` starts from 0: without the test a missing key
    // would wipe the current mode.
    if (node.getAttribute(L"INTERPOLATE_GUIRECT_MODE"))
        rectMode = readRectMode(node, readGUIWords(node, L"INTERPOLATE_GUIRECT_MODE"));
    readGUIFlag(node, L"INTERPOLATE_OPTIONS", interpolateOptions);
    readGUINumber(node, L"SPEED", speed);
    readGUINumber(node, L"UEBERSCHWING_PERC", overshootPercent);
    readGUINumber(node, L"UEBERSCHWING_TIME", overshootTime);
    // Clamped only when the key was read, so the share stays within 0 to 1 whatever the element
    // says.
    if (readGUINumber(node, L"UEBERSCHWING_TIME_VERH", overshootShare))
        overshootShare = std::clamp(overshootShare, 0.0f, 1.0f);
    const std::vector<std::wstring> words = readGUIWords(node, L"INTERPOLATE_TEXTURES");
    // The first word sets the state mode, the second the layer mode. A single word leaves the
    // layers unchanged, words after the second are ignored, and an unknown word still uses up its
    // place.
    int* modes[2] = {&textureModeState, &textureModeLayers};
    for (size_t i = 0; i < words.size() && i < 2; ++i) {
        const int mode = textureMode(words[i]);
        if (mode >= 0)
            *modes[i] = mode;
        else
            logGUIValueError(node, L"INTERPOLATE_TEXTURES: unknown word \"" + words[i] + L"\" is ignored");
    }
    // Child elements load into the members already filled with the start values; a missing child
    // leaves its member as it was.
    if (XMLNode* child = node.getChild(L"GUIRECT"))
        rect.load(*child);
    if (XMLNode* child = node.getChild(L"OPTIONS"))
        options.load(*child);
    if (XMLNode* child = node.getChild(L"DRAWOPTIONS"))
        drawOptions.load(*child);
}

namespace {

// A switch blended between two goals: on above 0.5.
bool mixSwitch(bool from, bool to, double t)
{
    // The switches become 1.0 or 0.0 so that `mix` can blend them; a result of exactly 0.5 counts
    // as off.
    return mix(from ? 1.0 : 0.0, to ? 1.0 : 0.0, t) > 0.5;
}

} // namespace

void GUIAnimationsGoal::interpolate(GUIAnimationsGoal& out, const GUIAnimationsGoal& from,
                                    const GUIAnimationsGoal& to, const GUIAnimationsGoal& fixed,
                                    const GUIAnimationsGoal& fallback, const double& t)
{
    // Built in a local and assigned at the end, so `out` may be the same object as one of the
    // inputs without spoiling values still to be read.
    GUIAnimationsGoal result;
    // Names and modes cannot be blended, so they come whole from the nearer goal; at exactly 0.5
    // that is still `from`.
    const GUIAnimationsGoal& side = t <= 0.5 ? from : to;
    result.name = side.name;
    result.rectMode = side.rectMode;
    result.textureModeState = side.textureModeState;
    result.textureModeLayers = side.textureModeLayers;

    // When only one goal blends its rectangle, that goal is applied in full, with 1.0 in place of
    // `t`, so the rectangle does not move with `t`. The mode still comes from the nearer goal,
    // which may be the other one.
    if (from.interpolateRects && to.interpolateRects)
        result.rect = GUIRect::interpolate(from.rect, to.rect, fallback.rect, t, result.rectMode);
    else if (to.interpolateRects)
        result.rect = GUIRect::interpolate(fallback.rect, to.rect, fallback.rect, 1.0, result.rectMode);
    else if (from.interpolateRects)
        result.rect = GUIRect::interpolate(fallback.rect, from.rect, fallback.rect, 1.0, result.rectMode);
    else
        result.rect = fallback.rect;

    // The blend uses the texture modes of `from` for the whole range of `t`, although the modes
    // stored in the result change over after 0.5. With only one goal taking part, its options are
    // copied unblended, and with neither, those of `fallback`.
    if (from.interpolateDrawOptions && to.interpolateDrawOptions)
        result.drawOptions = GUIDrawOptions::interpolate(from.drawOptions, to.drawOptions, fixed.drawOptions, t,
                                                         from.textureModeState, from.textureModeLayers);
    else if (to.interpolateDrawOptions)
        result.drawOptions = to.drawOptions;
    else if (from.interpolateDrawOptions)
        result.drawOptions = from.drawOptions;
    else
        result.drawOptions = fallback.drawOptions;

    // The same four cases as for the draw options; `fixed` matters only when both goals take part.
    if (from.interpolateOptions && to.interpolateOptions)
        result.options = GUIWindowOptions::interpolate(from.options, to.options, fixed.options, t);
    else if (to.interpolateOptions)
        result.options = to.options;
    else if (from.interpolateOptions)
        result.options = from.options;
    else
        result.options = fallback.options;

    result.speed = mix(from.speed, to.speed, t);
    // The result carries blended switches of its own, so it can serve as a goal in a further call.
    result.interpolateRects = mixSwitch(from.interpolateRects, to.interpolateRects, t);
    result.interpolateDrawOptions = mixSwitch(from.interpolateDrawOptions, to.interpolateDrawOptions, t);
    result.interpolateOptions = mixSwitch(from.interpolateOptions, to.interpolateOptions, t);
    out = result;
}

} // namespace Lanthorn
