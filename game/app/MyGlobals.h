#pragma once
// PLACEHOLDER (replaced by the real user-settings class at merge): Solitaire::MyGlobals with
// only what the game application object calls.

#include "engine/core/LanthornEngine.h"
#include "engine/core/XMLNode.h"
#include "platform/WinTypes.h"

namespace Solitaire {

class MyGlobals : public Lanthorn::UserGlobals {
public:
    int getMouseCursor() const { return m_mouseCursor; }
    void setMouseCursor(const int& style) { m_mouseCursor = style; }
    int getGodCount() const { return m_godCount; }
    void setGodCount(int count) { m_godCount = count; }
    Lanthorn::XMLNode& getGameNode() { return m_gameNode; }
    void drawFramedBox(RECT target, int corner, DWORD colour1, DWORD colour3, DWORD colour2, int row, int set1,
                       int set3, int set2)
    {
    }

private:
    int m_mouseCursor = 3;
    int m_godCount = 3;
    Lanthorn::XMLNode m_gameNode;
};

} // namespace Solitaire
