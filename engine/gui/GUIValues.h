#pragma once
// The value rules every GUI definition reader shares.
//
// GUI readers (window records, drawers, widgets) read numbers through these helpers so that one
// rule holds everywhere: a value "a b" means a / b, a divisor of 0 is ignored (the value stays
// undivided), and a number that is not finite is refused with a log line "file:line: what" and
// the field keeps what it had. The file in log lines is the one the innermost `GUIReadScope`
// names; the GUI system opens one around every file it loads.

#include "platform/D3DXMath.h"

#include <string>
#include <vector>

namespace Lanthorn {

class XMLNode;

// Names the GUI file being read for the log lines of the readers while it lives; scopes nest.
class GUIReadScope {
public:
    explicit GUIReadScope(const std::wstring& file);
    ~GUIReadScope();
    GUIReadScope(const GUIReadScope&) = delete;
    GUIReadScope& operator=(const GUIReadScope&) = delete;

    // The file of the innermost open scope, "GUI definition" when none is open.
    static const std::wstring& currentFile();

private:
    std::wstring m_outer;
};

// Logs a refused or unresolved GUI value as "file:line: <node name>: what".
void logGUIValueError(const XMLNode& node, const std::wstring& what);

// The division every GUI key that divides uses: value / divisor, or value itself when the
// divisor is 0. False, with a log line naming the node and key, when the result is not a
// finite float; `out` is then left alone.
bool divideGUIValue(const XMLNode& node, const std::wstring& key, double value, double divisor, float& out);

// Reads the key's value "a" or "a b" (a / b, see divideGUIValue; further words are ignored)
// into `out`. False when the key is absent or the value refused; `out` then keeps its value.
bool readGUIQuotient(const XMLNode& node, const std::wstring& key, float& out);

// Reads the key's number into `out`; a value that is not finite is refused with a log line.
// False when the key is absent or the value refused; `out` then keeps its value.
bool readGUINumber(const XMLNode& node, const std::wstring& key, double& out);
bool readGUINumber(const XMLNode& node, const std::wstring& key, float& out);

// Reads the key's flag into `out`: an integer, any non-zero number being true ("true" reads
// as false). False when the key is absent.
bool readGUIFlag(const XMLNode& node, const std::wstring& key, bool& out);

// The key's value split at blanks (empty when the key is absent).
std::vector<std::wstring> readGUIWords(const XMLNode& node, const std::wstring& key);

// Reads the key's blank-separated numbers into `out`. False when the key is absent or empty,
// or when one of its numbers is not a finite float (logged, the whole key is refused); `out`
// then keeps its values.
bool readGUINumbers(const XMLNode& node, const std::wstring& key, std::vector<float>& out);

// Reads a range key "a [b]" into `range` (x the lower end, y the upper; one number gives
// both). False when the key is absent, empty or refused; `range` then keeps its value.
bool readGUIRange(const XMLNode& node, const std::wstring& key, D3DXVECTOR2& range);

// A random value between the ends of a range read by readGUIRange, both ends possible.
float randomInGUIRange(const D3DXVECTOR2& range);

// Reads a colour pair key "AARRGGBB [AARRGGBB]" (hexadecimal; one colour gives both). False
// when the key is absent or empty; the pair then keeps its colours.
bool readGUIColorPair(const XMLNode& node, const std::wstring& key, D3DXCOLOR& first, D3DXCOLOR& second);

} // namespace Lanthorn
