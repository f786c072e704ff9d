#pragma once
// One text of the property tree: a node's or an attribute's name, or a value.
//
// A tree that the reader builds keeps its texts in its arena (XMLArena.h), and such a text
// only points there. The first request for it as a std::wstring, and any change, gives the
// text a string, which it keeps from then on, so a reference handed out stays valid and sees
// later changes. Lookups, comparisons and the writer read the view and never need a string,
// so the reader allocates nothing per text.
//
// The text does not know where its object lives; the object passes its arena (null for an
// object made with new or on the stack) wherever a string may be made, and the string of a
// text in an arena belongs to the arena and goes with it.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace Lanthorn {

class XMLArena;

class XMLText {
public:
    XMLText() = default;
    explicit XMLText(const std::wstring& text) { set(text, nullptr); }
    ~XMLText();
    XMLText(const XMLText&) = delete;
    XMLText& operator=(const XMLText&) = delete;

    // The characters, wherever they are kept.
    std::wstring_view view() const { return m_state == BORROWED ? std::wstring_view(m_data, m_size) : std::wstring_view(*m_string); }
    bool empty() const { return view().empty(); }

    // The text as a string, made on the first call.
    const std::wstring& string(XMLArena* arena) const;
    // The string, for changing the text in place.
    std::wstring& edit(XMLArena* arena);
    // Replaces the text.
    void set(std::wstring_view text, XMLArena* arena);

    // Points the fresh text of an object in `arena` at characters the arena keeps.
    void borrow(std::wstring_view text, XMLArena* arena)
    {
        if (text.size() > std::numeric_limits<uint32_t>::max()) {
            set(text, arena); // too long to point at: a string
            return;
        }
        m_data = text.data();
        m_size = uint32_t(text.size());
    }

private:
    enum State : uint8_t {
        BORROWED,     // m_data and m_size; the characters are someone else's (or there are none)
        OWN_STRING,   // m_string, deleted with the text
        ARENA_STRING, // m_string, kept by the arena
    };

    void makeString(XMLArena* arena) const;

    union {
        const wchar_t* m_data = nullptr;
        mutable std::wstring* m_string;
    };
    uint32_t m_size = 0;
    mutable State m_state = BORROWED;
};

} // namespace Lanthorn
