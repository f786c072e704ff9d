#pragma once
// Lanthorn::GUIMenuEventN: a named event of the menus file (a GUIEVENT element with NAME). Links
// that name it in CALL_EVENTS emit its `called` signal with themselves; the game listens.

#include "engine/core/NamedObject.h"
#include "engine/core/Signals.h"

namespace Lanthorn {

class GUIMenuLinkN;
class XMLNode;

class GUIMenuEventN : public NamedObject {
public:
    // A link named the event in its CALL_EVENTS and acted.
    signal1<GUIMenuLinkN&> called;

    // An event named by the element's NAME (else after its id).
    explicit GUIMenuEventN(XMLNode& element) : NamedObject(element) {}
};

} // namespace Lanthorn
