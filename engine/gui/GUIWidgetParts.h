#pragma once
// The construction steps widgets share for the windows they build in as parts.
//
// Frames, progress bars and check boxes own plain windows, labels and buttons as parts: each
// part takes over its owner's look without the pictures, lets the mouse through to its owner
// and joins its owner's children for the owner's whole life. Widgets also apply their
// VORLAGE_PRE template a second time once their parts exist, so that the template reaches them.

#include <string>

namespace Lanthorn {

class GUIWindow;

// Applies the window's VORLAGE_PRE template again by name, when there is one the GUI system
// knows (the window's constructor already logged an unknown one).
void reapplyTemplatePre(GUIWindow& window);

// The part's draw options become a copy of the owner's with every texture and animation slot
// emptied.
void copyLookWithoutPictures(GUIWindow& part, const GUIWindow& owner);

// The part hands marking and dragging to its owner and the hit test passes over it
// (ACTIVATE_PARENT, INPUT_IGNORE 1, MOVE_PARENT); its goals take its present state.
void makePassivePart(GUIWindow& part);

// Sets the relative and pixel terms of the part's position and size blocks; the screen terms
// keep their values.
void placePart(GUIWindow& part, float relX, float relY, float offX, float offY, float sizeRelX, float sizeRelY,
               float sizeOffX, float sizeOffY);

} // namespace Lanthorn
