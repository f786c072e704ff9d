#pragma once
// The memory of a property tree that the reader built or a node copied: its nodes, values,
// texts and lists stand side by side in a few large blocks instead of one allocation each.
// The arena is held by the node the tree was read into or copied to and freed with it.
//
// Objects made in an arena are never destroyed one by one: what they hold besides arena
// memory is handed to the arena (the strings their texts make, objects that callers made
// with new and added to them) and freed with it. So freeing a tree of any size costs a few
// frees, and a node of the arena that is cleared keeps its memory until the arena goes.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Lanthorn {

class XMLNode;
class XMLProperty;
class XMLAttribute;

class XMLArena {
public:
    XMLArena() = default;
    // An arena whose first block has room for `firstBlockBytes` of pieces (a copy of a tree
    // whose size is known); later blocks grow from there.
    explicit XMLArena(size_t firstBlockBytes);
    ~XMLArena();

    // The bytes `allocate` takes for a piece of `size` bytes.
    static size_t pieceBytes(size_t size) { return (size + ALIGNMENT - 1) & ~(ALIGNMENT - 1); }
    XMLArena(const XMLArena&) = delete;
    XMLArena& operator=(const XMLArena&) = delete;

    // A node with the given name, made in the arena. The name must be the arena's text.
    XMLNode* newNode(std::wstring_view name);
    // A bare value with the given text, made in the arena. The text must be the arena's.
    XMLProperty* newProperty(std::wstring_view value);
    // An attribute with the given name and value, made in the arena. Both must be the arena's texts.
    XMLAttribute* newAttribute(std::wstring_view name, std::wstring_view value);

    // Room for `size` characters, kept until the arena is freed.
    wchar_t* newText(size_t size) { return static_cast<wchar_t*>(allocate(size * sizeof(wchar_t))); }
    // A copy of the characters, kept until the arena is freed.
    std::wstring_view copyText(std::wstring_view text);
    // `size` bytes for any object of the tree, kept until the arena is freed.
    void* allocate(size_t size)
    {
        size = pieceBytes(size);
        if (size_t(m_end - m_at) < size)
            addBlock(size);
        void* piece = m_at;
        m_at += size;
        return piece;
    }

    // A new string holding the text, kept until the arena is freed.
    std::wstring* keepString(std::wstring_view text);
    // Takes over an object made with new that was added to a node of the arena.
    void adopt(XMLNode* node);
    void adopt(XMLProperty* property);

    // Destroys an object that a node owns: deletes it when it was made with new; an
    // object made in an arena is left to its arena.
    static void destroy(XMLNode* node);
    static void destroy(XMLProperty* property);

private:
    // Every piece of an arena starts at a multiple of this, enough for any tree object.
    static constexpr size_t ALIGNMENT = alignof(void*);

    // One block of memory; the objects follow its header.
    struct Block {
        Block* previous;
    };

    void addBlock(size_t size);
    // The bytes of a block's header, before its first piece.
    static size_t headerBytes() { return pieceBytes(sizeof(Block)); }

    Block* m_last = nullptr;
    char* m_at = nullptr; // the free room of the last block
    char* m_end = nullptr;
    size_t m_nextSize = 4096;
    std::vector<std::wstring*> m_strings;
    std::vector<XMLNode*> m_nodes;
    std::vector<XMLProperty*> m_properties;
};

} // namespace Lanthorn
