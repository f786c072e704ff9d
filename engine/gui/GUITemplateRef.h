#pragma once
// Lanthorn::GUITemplateRef: a window's reference to a template window and the groups it copies.
//
// A template ("VORLAGE") is a window of a GUI file whose properties other windows copy, group
// by group; each group is a bit of a flag set. A window names a template it copies before its
// own keys are read ("VORLAGE_PRE") and one it copies after the whole file is loaded
// ("VORLAGE_POST"); a template says which groups it offers ("IS_VORLAGE_FOR"). The values are
// blank-separated words: the template's name, then flag words ("POSITION", "SIZE", ..., "ALL";
// a "!" in front clears the group).

#include <string>
#include <vector>

namespace Lanthorn {

// The template groups.
enum GUITemplateFlag : int {
    TEMPLATE_POSITION = 1,
    TEMPLATE_SIZE = 2,
    TEMPLATE_TEXTURES = 4,
    TEMPLATE_TIMES = 8,
    TEMPLATE_COLORS = 16,
    TEMPLATE_TEXTIDS = 32,
    TEMPLATE_OPTIONS = 64,
    TEMPLATE_ANIMATION_GOALS = 128,
    TEMPLATE_FONTSTYLES = 256,
    TEMPLATE_DRAWTYPES = 512,
    TEMPLATE_ALL = -1
};

struct GUITemplateRef {
    std::wstring name; // empty: no template
    int flags = 0;
};

// The flags of the words from index `start` on, up to index `limit` (exclusive; -1 means no
// limit): "ALL" sets every bit, a group word sets its bit, "!" and a group word clears it, in
// word order; other words change nothing.
int parseTemplateFlags(const std::vector<std::wstring>& words, const unsigned& start, const unsigned& limit);

// Reads a "VORLAGE_PRE" or "VORLAGE_POST" value: the first word is the name, the flags come
// from the second word on (a name alone copies nothing).
GUITemplateRef parseTemplateRef(const std::wstring& value);

} // namespace Lanthorn
