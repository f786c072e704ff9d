// The profile manager: the list of profiles, the active profile and the campaign set-up.
// Reading and writing the profile file is in ProfilManagerFile.cpp.
//
// [SECTION] The list and the active profile
// [SECTION] Campaign

#include "game/progress/ProfilManager.h"

#include <algorithm>

namespace Solitaire {

// [SECTION] The list and the active profile

ProfilManager* ProfilManager::getInstance()
{
    static ProfilManager instance;
    return &instance;
}

ProfilManager::~ProfilManager()
{
    releaseProfiles();
}

void ProfilManager::releaseProfiles()
{
    std::vector<Profil*> old;
    old.swap(m_profiles);
    for (Profil* profil : old)
        profil->release();
}

Profil* ProfilManager::getProfil(const unsigned& index) const
{
    return index < m_profiles.size() ? m_profiles[index] : nullptr;
}

Profil* ProfilManager::findProfil(const std::wstring& name) const
{
    return Lanthorn::findByName(m_profiles, name);
}

void ProfilManager::addProfil(Profil* profil)
{
    if (!profil || std::find(m_profiles.begin(), m_profiles.end(), profil) != m_profiles.end())
        return;
    m_profiles.push_back(profil);
    profilesChanged.emit();
    if (!m_activeProfil) {
        m_activeProfil = profil;
        activeProfilChanged.emit(nullptr, profil);
    }
}

void ProfilManager::removeProfil(Profil* profil)
{
    const auto removed = std::remove(m_profiles.begin(), m_profiles.end(), profil);
    if (removed == m_profiles.end())
        return; // not listed: the list holds no reference to release
    m_profiles.erase(removed, m_profiles.end());
    if (profil == m_activeProfil) {
        m_activeProfil = nullptr;
        activeProfilChanged.emit(profil, nullptr);
    }
    profilesChanged.emit();
    profil->release();
}

void ProfilManager::setActiveProfil(Profil* profil)
{
    Profil* old = m_activeProfil;
    m_activeProfil = profil;
    activeProfilChanged.emit(old, profil);
}

// [SECTION] Campaign

void ProfilManager::initKampagne(const std::vector<std::vector<std::wstring>>& chapters)
{
    for (Profil* profil : m_profiles)
        profil->initKampagne(chapters);
}

} // namespace Solitaire
