// A link that plays a sound (see GUIMenuPlaySoundN.h).

#include "engine/gui/GUIMenuPlaySoundN.h"

#include "engine/core/XMLNode.h"
#include "engine/devices/SoundManager.h"

namespace Lanthorn {

// Reads a cue next to the common link keys and plays it whenever the link's action runs.
void GUIMenuPlaySoundN::load(XMLNode& element)
{
    GUIMenuLinkN::load(element);
    if (const XMLAttribute* cue = element.getAttribute(L"CUE"))
        m_cue = cue->getValue();
}

bool GUIMenuPlaySoundN::execute()
{
    if (std::shared_ptr<PlayingSound> sound = SoundManager::getInstance()->play(m_cue))
        sound->play(1.0, false);
    // The result comes from the common action alone, whether or not a sound played.
    return GUIMenuLinkN::execute();
}

} // namespace Lanthorn
