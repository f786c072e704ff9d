#pragma once
// Lanthorn::TextSpriteScope: while it lives, sprite text is drawn through the GUI's sprite, so
// that the glyphs join the GUI's batch in drawing order instead of landing under pictures that
// are flushed later.

#include "engine/graphics/FontManager.h"
#include "engine/gui/GUISystem.h"

namespace Lanthorn {

// Makes the GUI sprite the text sprite for its lifetime and restores the previous one after.
class TextSpriteScope {
public:
    TextSpriteScope() : m_previous(FontManager::textSprite)
    {
        if (BaseSprite* sprite = GUISystem::getInstance()->getGUISprite())
            FontManager::textSprite = sprite;
    }
    ~TextSpriteScope() { FontManager::textSprite = m_previous; }
    TextSpriteScope(const TextSpriteScope&) = delete;
    TextSpriteScope& operator=(const TextSpriteScope&) = delete;

private:
    BaseSprite* m_previous;
};

} // namespace Lanthorn
