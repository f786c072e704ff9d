/*
 * Turns a template reference's words into a name and a set of group bits. The value is split at
 * blanks, the first word becomes the name, and the rest are folded into the flags from left to
 * right, so later words override earlier ones.
 */
#include "engine/gui/GUITemplateRef.h"

#include <algorithm>
#include <sstream>

namespace Lanthorn {

namespace {

struct FlagWord {
    const wchar_t* word;
    int flag;
};

const FlagWord FLAG_WORDS[] = {
    {L"POSITION", TEMPLATE_POSITION},   {L"SIZE", TEMPLATE_SIZE},
    {L"TEXTURES", TEMPLATE_TEXTURES},   {L"TIMES", TEMPLATE_TIMES},
    {L"COLORS", TEMPLATE_COLORS},       {L"TEXTIDS", TEMPLATE_TEXTIDS},
    {L"OPTIONS", TEMPLATE_OPTIONS},     {L"ANIMATION_GOALS", TEMPLATE_ANIMATION_GOALS},
    {L"FONTSTYLES", TEMPLATE_FONTSTYLES}, {L"DRAWTYPES", TEMPLATE_DRAWTYPES},
};

// The bit of a group word, 0 for any other word.
int groupFlagOfWord(const std::wstring& word)
{
    for (const FlagWord& entry : FLAG_WORDS)
        if (word == entry.word)
            return entry.flag;
    return 0;
}

} // namespace

int parseTemplateFlags(const std::vector<std::wstring>& words, const unsigned& start, const unsigned& limit)
{
    int flags = 0;
    const size_t end = std::min<size_t>(words.size(), limit);
    for (size_t i = start; i < end; ++i) {
        const std::wstring& word = words[i];
        // Order counts: "ALL !SIZE" gives -1 & ~2 = -3, every group but the size, while "!SIZE
        // ALL" ends as -1 again.
        if (word == L"ALL")
            flags = TEMPLATE_ALL;
        else if (!word.empty() && word[0] == L'!')
            flags &= ~groupFlagOfWord(word.substr(1));
        else
            flags |= groupFlagOfWord(word);
    }
    return flags;
}

GUITemplateRef parseTemplateRef(const std::wstring& value)
{
    std::wistringstream stream(value);
    std::vector<std::wstring> words;
    for (std::wstring word; stream >> word;)
        words.push_back(word);
    GUITemplateRef ref;
    if (!words.empty())
        ref.name = words[0];
    // The limit becomes the largest unsigned value, so the word count decides the end; an empty
    // value runs no loop and keeps flags 0.
    ref.flags = parseTemplateFlags(words, 1, unsigned(-1));
    return ref;
}

} // namespace Lanthorn
