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
// [SECTION] XMLProperty and XMLAttribute
// [SECTION] XMLValueList
// [SECTION] XMLToken
// [SECTION] XMLNode

#include <string>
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

    // The value text.
    const std::wstring& getValue() const { return m_value; }
    std::wstring getValueCopy() const { return m_value; }
    void setValue(const std::wstring& value) { m_value = value; }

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

    // Typed setters; each replaces the value text with the engine's number form.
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
    std::wstring m_value;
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

    const std::wstring& getName() const { return m_name; }
    void setName(const std::wstring& name) { m_name = name; }

    // Whether a lookup by name has found this attribute since it was created.
    bool wasRead() const { return m_read; }
    void markRead() const { m_read = true; }

    std::wstring toString() const override;
    bool parse(const std::vector<XMLToken>& tokens, unsigned& index) override;
    void writeRaw(std::string& bytes) const override;

private:
    std::wstring m_name;
    mutable bool m_read = false;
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

    // Deletes every child, bare value and attribute and empties the name.
    void clear();

    const std::wstring& getName() const { return m_name; }
    void setName(const std::wstring& name) { m_name = name; }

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

    // Whether a lookup by name has found this node since it was created.
    bool wasRead() const { return m_read; }
    void markRead() const { m_read = true; }
    // Appends "path/NAME" for every attribute and child below this node that no lookup has
    // found (an unread child is listed once, not its contents). `path` names this node.
    void collectUnread(const std::wstring& path, std::vector<std::wstring>& out) const;

    // Direct access for writers and tools; the node keeps ownership.
    const std::vector<XMLAttribute*>& attributes() const { return m_attributes; }
    const std::vector<XMLProperty*>& properties() const { return m_properties; }
    const std::vector<XMLNode*>& children() const { return m_children; }

private:
    void copyFrom(const XMLNode& other);

    std::wstring m_name;
    std::vector<XMLAttribute*> m_attributes;
    std::vector<XMLProperty*> m_properties;
    std::vector<XMLNode*> m_children;
    mutable bool m_read = false;
};

} // namespace Lanthorn
