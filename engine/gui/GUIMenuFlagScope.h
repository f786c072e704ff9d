#pragma once
// Lanthorn::GUIMenuFlagScope: sets a flag for the length of a scope, so that menus and links
// can tell that they are inside their own switching or action and refuse to re-enter it.

namespace Lanthorn {

class GUIMenuFlagScope {
public:
    // Sets the flag; the destructor clears it.
    explicit GUIMenuFlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~GUIMenuFlagScope() { m_flag = false; }
    GUIMenuFlagScope(const GUIMenuFlagScope&) = delete;
    GUIMenuFlagScope& operator=(const GUIMenuFlagScope&) = delete;

private:
    bool& m_flag;
};

} // namespace Lanthorn
