#include "engine/devices/SoundManager.h"

#include "engine/core/XMLNode.h"

namespace Lanthorn {

bool SoundInitParams::read(XMLNode& node)
{
    if (XMLAttribute* a = node.getAttribute(L"SOUND_VOLUME"))
        soundVolume = a->getDouble();
    if (XMLAttribute* a = node.getAttribute(L"MUSIC_VOLUME"))
        musicVolume = a->getDouble();
    if (XMLAttribute* a = node.getAttribute(L"MAX_SOUND_BUFFERS_PER_SAMPLE"))
        maxSoundBuffersPerSample = a->getUnsigned();
    return true;
}

bool SoundInitParams::write(XMLNode& node)
{
    node.addAttribute(new XMLAttribute(L"SOUND_VOLUME", soundVolume));
    node.addAttribute(new XMLAttribute(L"MUSIC_VOLUME", musicVolume));
    node.addAttribute(new XMLAttribute(L"MAX_SOUND_BUFFERS_PER_SAMPLE", maxSoundBuffersPerSample));
    return true;
}

SoundManager* SoundManager::getInstance()
{
    static SoundManager manager;
    return &manager;
}

bool SoundManager::init(SoundInitParams* params)
{
    if (!params || m_initialised)
        return false;
    m_params = params;
    m_initialised = true;
    return true;
}

} // namespace Lanthorn
