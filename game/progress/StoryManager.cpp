/*
 * Starts story parts in the order they were added and keeps progress in the profile instead of in
 * the parts. Starting a part stores its name as an unlock, which startNextPart later reads to pass
 * over it. The unlocks a part grants follow only when the caller applies them.
 */
#include "game/progress/StoryManager.h"

#include "game/progress/Profil.h"

namespace Solitaire {

namespace {

void grant(Profil* profil, const std::vector<std::wstring>& unlocks)
{
    if (!profil)
        return;
    for (const std::wstring& unlock : unlocks)
        profil->addUnlock(unlock, false);
}

} // namespace

// [SECTION] StoryPart

void StoryPart::applyPostUnlocks(Profil* profil)
{
    grant(profil, postUnlocks);
}

void StoryPart::applyPostPostUnlocks(Profil* profil)
{
    grant(profil, postPostUnlocks);
}

// [SECTION] StoryManager

StoryManager* StoryManager::getInstance()
{
    static StoryManager manager;
    return &manager;
}

void StoryManager::load(Lanthorn::XMLNode& root)
{
}

bool StoryPart::onClick(const D3DXVECTOR2& point)
{
    return false;
}

void StoryManager::addPart(std::unique_ptr<StoryPart> part)
{
    if (part)
        m_parts.push_back(std::move(part));
}

StoryPart* StoryManager::startNextPart(Profil* profil)
{
    if (!profil)
        return nullptr;
    for (const std::unique_ptr<StoryPart>& part : m_parts) {
        if (profil->isUnlocked(part->name))
            continue;
        if (!part->neededUnlock.empty() && !profil->isUnlocked(part->neededUnlock))
            continue;
        // Recorded at the start, not at the end, so the next call moves on even if this part is
        // never finished.
        profil->addUnlock(part->name, false);
        return part.get();
    }
    return nullptr;
}

} // namespace Solitaire
