/*
 * Holds a text as borrowed characters until a string is needed, then makes one: kept by the arena
 * when there is one, else on the heap, where the destructor deletes it.
 */
#include "engine/core/XMLText.h"

#include "engine/core/XMLArena.h"


namespace Lanthorn {

XMLText::~XMLText()
{
    if (m_state == OWN_STRING)
        delete m_string;
}

const std::wstring& XMLText::string(XMLArena* arena) const
{
    if (m_state == BORROWED)
        makeString(arena);
    return *m_string;
}

std::wstring& XMLText::edit(XMLArena* arena)
{
    string(arena);
    return *m_string;
}

void XMLText::set(std::wstring_view text, XMLArena* arena)
{
    if (m_state == BORROWED) {
        // With the size at 0, clearing needs no string, and makeString does not copy characters
        // that assign would replace.
        m_size = 0;
        if (text.empty())
            return;
        makeString(arena);
    }
    m_string->assign(text);
}

// Gives the text a string holding its characters: the arena's when it has one.
void XMLText::makeString(XMLArena* arena) const
{
    const std::wstring_view text(m_data, m_size);
    if (arena) {
        m_string = arena->keepString(text);
        m_state = ARENA_STRING;
    } else {
        m_string = new std::wstring(text);
        m_state = OWN_STRING;
    }
}

} // namespace Lanthorn
