#pragma once
// The check of a menus file after loading: every name the file uses for a menu, shared link,
// event, window or key must find one. A name that finds nothing is still skipped where it is
// used; the check logs it once, with the file and the line of the element that holds it, so a
// broken menus file shows where it is broken. Elements the menus file does not know are logged
// too.

namespace Lanthorn {

class XMLNode;

// Checks the root of a menus file that the menu manager has just loaded (the file named by
// the innermost GUIReadScope).
void checkMenusFile(const XMLNode& root);

} // namespace Lanthorn
