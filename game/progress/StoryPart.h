#pragma once
// Solitaire::StoryPart: one part of the campaign's story, the pictures, texts and sounds the
// player clicks through before a level.
//
// What it does not do yet: it holds nothing of the story file and plays nothing; it takes the
// player's clicks on the story window, which finish nothing yet.

#include "engine/core/NamedObject.h"
#include "platform/D3DXMath.h"

#include <string>

namespace Solitaire {

// See the file comment. The story manager owns its parts.
class StoryPart : public Lanthorn::NamedObject {
public:
    explicit StoryPart(const std::wstring& name) : Lanthorn::NamedObject(name) {}

    // A click at a point of the story window's unit square (0 at its left and top edge, 1 at
    // its right and bottom edge); true when the part finished with it.
    virtual bool onClick(const D3DXVECTOR2& point);
};

} // namespace Solitaire
