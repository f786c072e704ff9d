#pragma once
// A set of 32 flags in one unsigned word, readable from a property node.
//
// Splines, piles and other loaders keep switches as a FlagSet and read them from a node
// whose "SET" child lists the bit numbers to set and whose "UNSET" child lists those to
// clear, as bare values: <FLAG> <SET> "|3|""|5|" </SET> <UNSET> "|4|" </UNSET> </FLAG>.
// Bit numbers are always taken modulo 32, so 35 names bit 3.

namespace Lanthorn {

class XMLNode;

class FlagSet {
public:
    // The flag bits; bit n is flag n.
    unsigned bits = 0;

    // An empty set.
    FlagSet() = default;
    // A set holding exactly the bits of `value`.
    explicit FlagSet(unsigned value) : bits(value) {}

    // Sets every bit listed under the node's "SET" child, then clears every bit listed under
    // its "UNSET" child; other bits keep their values (nothing is cleared first). A value
    // that is no whole number is skipped with a log line.
    void load(XMLNode& node);

    // Replaces all bits by `value`.
    void assign(unsigned value) { bits = value; }
    // Clears every bit.
    void clear() { bits = 0; }

    // Whether flag `bit` (modulo 32) is set.
    bool isSet(int bit) const { return (bits & maskOf(unsigned(bit))) != 0; }

    // Sets flag `bit` (modulo 32) when `on`, else clears it.
    void setBit(unsigned bit, bool on);

    // With `set` true, sets every bit of the mask. With `set` false, clears every bit outside
    // the mask, so that only the mask's bits keep their values.
    void applyMask(unsigned mask, bool set);

private:
    // The one-bit mask of a bit number, taken modulo 32.
    static unsigned maskOf(unsigned bit) { return 1u << (bit & 31u); }
};

} // namespace Lanthorn
