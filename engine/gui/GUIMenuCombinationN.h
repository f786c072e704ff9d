#pragma once
// Lanthorn::GUIMenuCombinationN: a menu link that triggers nested links.
//
// Its action triggers each nested link in order (each with its own wait; their conditions are
// not asked), then runs the common action. Its update counts its own waits, then updates the
// nested links.
//
// Keys (besides the common ones, GUIMenuLinkN.h): GUIMENULINK children, the nested links.

#include "engine/gui/GUIMenuLinkN.h"

namespace Lanthorn {

class GUIMenuCombinationN : public GUIMenuLinkN {
public:
    // Releases the nested links.
    ~GUIMenuCombinationN() override;

    // Reads the common keys and creates the nested links.
    void load(XMLNode& element) override;
    // Its own waits, then the nested links' update.
    void update(const double& seconds) override;
    const std::vector<GUIMenuLinkN*>& getLinks() const { return m_links; }

protected:
    // Triggers the nested links, then the common action.
    bool execute() override;

private:
    std::vector<GUIMenuLinkN*> m_links; // one reference each
};

} // namespace Lanthorn
