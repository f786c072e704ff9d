#pragma once
// Lanthorn::GUIMenuPlaySoundN: a menu link that plays a sound.
//
// Its action plays the sound manager's sound CUE once at full volume (a name the manager
// cannot play is skipped), then runs the common action.
//
// Keys (besides the common ones, GUIMenuLinkN.h): CUE (the sound's name).

#include "engine/gui/GUIMenuLinkN.h"

namespace Lanthorn {

class GUIMenuPlaySoundN : public GUIMenuLinkN {
public:
    // Reads the common keys and CUE.
    void load(XMLNode& element) override;
    const std::wstring& getCue() const { return m_cue; }

protected:
    // Plays the sound, then the common action.
    bool execute() override;

private:
    std::wstring m_cue;
};

} // namespace Lanthorn
