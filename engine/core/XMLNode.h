#pragma once
// The property tree: the in-memory form of every data file and save file of the engine and
// the game.
//
// An `XMLNode` has a name, named values (`XMLAttribute`), unnamed "bare" values
// (`XMLProperty`) and child nodes, each in its own ordered list; the node owns all of them.
// Values are kept as wide text and converted by the typed getters, which never fail: a
// loader looks a key up and, only when it is there, reads it into its field, so a missing key
// keeps the field's default. `readXML` and `writeXML` (XMLFile.h) turn trees into files and back.
//
// Every lookup by name marks what it found as read, so a data checker can list the keys that
// no loader asked for (`collectUnread`).
//
// A node that the reader built knows the line of the text where its element starts, so
// loaders can name it in their log lines (`getLine`).
//
// A tree that the reader builds, and a copy of a node, keep their nodes, values and texts in
// an arena (XMLArena.h) held by the node they were read into or copied to, and are freed
// with it at once; nodes and values that callers make with new can be added to such trees
// as to any other. Either way a node owns everything in its lists: nothing may be kept past
// the life of the node that holds them, and nothing may be added to two nodes.
//
// [SECTION] XMLProperty and XMLAttribute
// [SECTION] XMLValueList
// [SECTION] XMLToken
// [SECTION] XMLNode
// [SECTION] Reading keys into fields

#include "engine/core/XMLArena.h"
#include "engine/core/XMLList.h"
#include "engine/core/XMLText.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Lanthorn {

class XMLValueList;
struct XMLToken;

// [SECTION] XMLProperty and XMLAttribute

// One bare value of a node: a text, converted on demand by the typed getters.
class XMLProperty {
public:
    XMLProperty() = default;
    explicit XMLProperty(const std::wstring& value) : m_value(value) {}
    explicit XMLProperty(const wchar_t* value) : m_value(value) {}
    explicit XMLProperty(const int& value) { setInt(value); }
    explicit XMLProperty(const unsigned& value) { setUnsigned(value); }
    explicit XMLProperty(const float& value) { setFloat(value); }
    explicit XMLProperty(const double& value) { setDouble(value); }
    explicit XMLProperty(const bool& value) { setBool(value); }
    // A float written with the given number of significant digits (the gcvt form).
    XMLProperty(const float& value, const short& digits) { setFloatDigits(value, digits); }
    virtual ~XMLProperty() = default;
    XMLProperty(const XMLProperty&) = delete;
    XMLProperty& operator=(const XMLProperty&) = delete;

    // The value text.
    const std::wstring& getValue() const { return m_value.string(m_home); }
    std::wstring getValueCopy() const { return std::wstring(m_value.view()); }
    void setValue(const std::wstring& value) { m_value.set(value, m_home); }
    // The value text without making a string of it; valid until the value changes.
    std::wstring_view getValueView() const { return m_value.view(); }

    // A new list of the value's pieces split at the separator; the caller deletes it, which
    // writes the joined pieces back into this value.
    XMLValueList* getValueList(const wchar_t& separator);

    // Typed getters; malformed text gives what the C conversions give (0 for no number).
    int getInt() const;
    bool getBool() const; // true when getInt() is not 0: "true" reads as false
    unsigned getUnsigned() const; // "-1" reads as 4294967295
    unsigned getHex() const;      // "ff" and "0xFF" read as 255
    unsigned getUnsignedBase(const int& base) const;
    double getDouble() const;
    float getFloat() const;

    // Typed setters; each replaces the value text with the engine's number form. A float that
    // is no finite number (NaN, an infinity) is written as 0: no saved file holds one.
    void setInt(const int& value);
    void setUnsigned(const unsigned& value);
    void setBool(const bool& value); // "1" or "0"
    void setHex(const unsigned& value); // lower case, no prefix: 255 gives "ff"
    void setFloat(const float& value);  // %g form with three-digit exponents: 1e+006
    void setDouble(const double& value);
    void setFloatDigits(const float& value, const short& digits); // "12." and "1.e-005"

    // The written form without escaping: "|value|" for a bare value, NAME="value" for an attribute.
    virtual std::wstring toString() const;
    // Takes the value from the reader's token at `index`; false when the token is of another kind.
    virtual bool parse(const std::vector<XMLToken>& tokens, unsigned& index);
    // Appends the written form (values escaped so they read back) as UTF-16LE bytes.
    virtual void writeRaw(std::string& bytes) const;

protected:
    friend class XMLArena;
    friend class XMLNode;

    XMLText m_value;
    XMLArena* m_home = nullptr; // the arena the value was made in; null for one made with new
};

// One named value of a node.
class XMLAttribute : public XMLProperty {
public:
    explicit XMLAttribute(const std::wstring& name) : m_name(name) {}
    XMLAttribute(const std::wstring& name, const std::wstring& value) : XMLProperty(value), m_name(name) {}
    XMLAttribute(const std::wstring& name, const wchar_t* value) : XMLProperty(std::wstring(value)), m_name(name) {}
    XMLAttribute(const std::wstring& name, const int& value) : XMLProperty(value), m_name(name) {}
    XMLAttribute(const std::wstring& name, const unsigned& value) : XMLProperty(value), m_name(name) {}
    XMLAttribute(const std::wstring& name, const float& value) : XMLProperty(value), m_name(name) {}
    XMLAttribute(const std::wstring& name, const double& value) : XMLProperty(value), m_name(name) {}
    XMLAttribute(const std::wstring& name, const bool& value) : XMLProperty(value), m_name(name) {}

    const std::wstring& getName() const { return m_name.string(m_home); }
    void setName(const std::wstring& name) { m_name.set(name, m_home); }
    // The name without making a string of it; valid until the name changes.
    std::wstring_view getNameView() const { return m_name.view(); }

    // Whether a lookup by name has found this attribute since it was created.
    bool wasRead() const { return m_read; }
    void markRead() const { m_read = true; }

    std::wstring toString() const override;
    bool parse(const std::vector<XMLToken>& tokens, unsigned& index) override;
    void writeRaw(std::string& bytes) const override;

private:
    friend class XMLArena;
    XMLAttribute() = default;

    mutable bool m_read = false;
    XMLText m_name;
};

// [SECTION] XMLValueList

// A temporary view of one value split into pieces at a separator. Empty pieces are dropped.
// Destroying the list joins the pieces back into the value it was made from, so it must not
// outlive that value. Savers use it to build list values ("0.5 1 2").
class XMLValueList {
public:
    XMLValueList(std::wstring& value, wchar_t separator);
    ~XMLValueList();
    XMLValueList(const XMLValueList&) = delete;
    XMLValueList& operator=(const XMLValueList&) = delete;

    // The piece at `index`, null past the end.
    XMLProperty* get(const unsigned& index) const;
    // Inserts a piece before `index`; an index at or past the end (-1) appends. Takes ownership.
    void insert(XMLProperty* piece, const unsigned& index);
    // Writes the pieces, joined by the separator, into the bound value.
    void join();
    // The number of pieces.
    unsigned size() const { return unsigned(m_pieces.size()); }

private:
    std::vector<XMLProperty*> m_pieces;
    wchar_t m_separator;
    std::wstring* m_bound;
};

// [SECTION] XMLToken

// One token of the property-file reader: a tag, a bare value or an attribute's source text.
struct XMLToken {
    enum Kind : int {
        TAG = 0,          // a start tag (the name) or an end tag ("/" and the name)
        VALUE = 1,        // a bare value, without quotes and bars
        ATTRIBUTE = 2,    // NAME="value", quotes included
        SELF_CLOSING = 5, // <NAME .../>
    };
    std::wstring text;
    int kind = TAG;
    int line = 0; // for tags: the line of the text where the tag starts, 1 for the first
};

// [SECTION] XMLNode

// A named node of the property tree with its attributes, bare values and children.
class XMLNode {
public:
    XMLNode() = default;
    explicit XMLNode(const std::wstring& name) : m_name(name) {}
    // Deep copy; the copy's keys count as unread.
    XMLNode(const XMLNode& other);
    XMLNode& operator=(const XMLNode& other);
    ~XMLNode();

    // Deletes every child, bare value and attribute, empties the name and forgets the line,
    // so the node can be reused. Objects made in an arena are freed with their arena: a node that holds one
    // frees it here.
    void clear();

    const std::wstring& getName() const { return m_name.string(m_home); }
    void setName(const std::wstring& name) { m_name.set(name, m_home); }
    // The name without making a string of it; valid until the name changes.
    std::wstring_view getNameView() const { return m_name.view(); }

    // Appends an attribute (no check for one of the same name); the node takes ownership.
    void addAttribute(XMLAttribute* attribute);
    // Appends a bare value; the node takes ownership.
    void addProperty(XMLProperty* property);
    // Appends a child; the node takes ownership.
    void addChild(XMLNode* child);

    // The first attribute named exactly `name`, null when none.
    XMLAttribute* getAttribute(const std::wstring& name) const;
    // With a name: the match number `index` (0 or negative: the first) among the children of
    // that name. With an empty name: the child at position `index` (negative: the first).
    // Null when there is no such child.
    XMLNode* getChild(const std::wstring& name, int index = -1) const;
    // The number of children named `name`, or of all children when `name` is empty.
    unsigned getChildCount(const std::wstring& name = std::wstring()) const;
    // The bare value at `index`, null past the end.
    XMLProperty* getProperty(unsigned index) const;
    unsigned getPropertyCount() const { return unsigned(m_properties.size()); }
    // The attribute at `index`, null past the end.
    XMLAttribute* getAttributeAt(unsigned index) const;
    unsigned getAttributeCount() const { return unsigned(m_attributes.size()); }

    // True when the node has no children, bare values or attributes; the name does not count.
    bool isEmpty() const;

    // Builds this node from the reader's tokens, starting at `index`, which is left on the
    // element's last token; false when the token at `index` is no element.
    bool parse(const std::vector<XMLToken>& tokens, unsigned& index);
    // Appends this element and its subtree at `depth` as UTF-16LE bytes, in the file layout.
    void writeRaw(std::string& bytes, int depth) const;

    // The line of the text where the reader found this element (1 for the first line), kept
    // by copies; 0 for a node made in code or cleared.
    int getLine() const { return m_line; }
    // Sets the line the node names in log lines; the reader calls it.
    void setLine(int line) { m_line = line; }

    // Whether a lookup by name has found this node since it was created.
    bool wasRead() const { return m_read; }
    void markRead() const { m_read = true; }
    // Appends "path/NAME" for every attribute and child below this node that no lookup has
    // found (an unread child is listed once, not its contents). `path` names this node.
    void collectUnread(const std::wstring& path, std::vector<std::wstring>& out) const;

    // The arena where what the reader or a copy adds below this node is made: the one the
    // node lives in, else its own, made on first use and freed when the node is cleared or
    // destroyed.
    XMLArena& arena();

    // Direct access for writers and tools; the node keeps ownership.
    const XMLList<XMLAttribute*>& attributes() const { return m_attributes; }
    const XMLList<XMLProperty*>& properties() const { return m_properties; }
    const XMLList<XMLNode*>& children() const { return m_children; }

private:
    friend class XMLArena;

    void copyFrom(const XMLNode& other);
    // Copies the other node's lists into this node, made in `arena`.
    void copyInto(const XMLNode& other, XMLArena& arena);
    // The arena bytes `copyInto` takes for the other node's lists and everything below them.
    static size_t copyBytes(const XMLNode& other);
    // Takes over an object made with new: the arena the node lives in frees it, else the node.
    void takeHeapObject(XMLNode* child);
    void takeHeapObject(XMLProperty* property);

    XMLText m_name;
    XMLList<XMLAttribute*> m_attributes;
    XMLList<XMLProperty*> m_properties;
    XMLList<XMLNode*> m_children;
    XMLArena* m_home = nullptr;        // the arena the node lives in; null for one made with new or on the stack
    std::unique_ptr<XMLArena> m_arena; // the arena it holds, never for a node that lives in one
    int m_line = 0;                    // the element's line in the text it was read from
    bool m_hasHeapObjects = false;     // whether its lists hold objects made with new
    mutable bool m_read = false;
};

// [SECTION] Reading keys into fields

// Each reads the node's attribute `key` into `field` when the node has it and says whether it
// did; a missing key leaves the field, so the field's default stands.
bool readInt(const XMLNode& node, const std::wstring& key, int& field);
// The value as getInt reads it, converted: "-1" gives 4294967295.
bool readUnsigned(const XMLNode& node, const std::wstring& key, unsigned& field);
// The value as getBool reads it.
bool readBool(const XMLNode& node, const std::wstring& key, bool& field);
// The value as getFloat reads it, taken only when it is a finite number: "nan", "inf" and a
// value beyond the float range ("1e999") leave the field as it was, with a log line naming
// the node, its line and the value. True only when the field took the value.
bool readFloat(const XMLNode& node, const std::wstring& key, float& field);
// The same for a bare value or a piece of a list, named `what` in the log line.
bool readFloat(const XMLProperty& value, const std::wstring& what, float& field);

} // namespace Lanthorn
