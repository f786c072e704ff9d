#pragma once
// The value readers the menus file shares: unsigned numbers and the name lists that menus and
// links keep in the bare values of a child element. Refused values are logged through the GUI
// readers' log line (GUIValues.h), which names the file of the innermost GUIReadScope.

#include <string>
#include <vector>

namespace Lanthorn {

class XMLNode;

// Reads the key's unsigned number into `out` ("-1" reads as 4294967295). False when the key
// is absent; `out` then keeps its value.
bool readMenuUnsigned(const XMLNode& node, const std::wstring& key, unsigned& out);

// Reads the key's signed number into `out`. False when the key is absent.
bool readMenuInt(const XMLNode& node, const std::wstring& key, int& out);

// Appends the bare values of the node's first child named `child` to `out`; when `mask` is
// given, reads the child's ID_MASK into it (kept when the child or the key is absent). False
// when there is no such child.
bool readNameList(const XMLNode& node, const std::wstring& child, std::vector<std::wstring>& out,
                  unsigned* mask = nullptr);

// The bare values of the node itself.
std::vector<std::wstring> bareValuesOf(const XMLNode& node);

} // namespace Lanthorn
