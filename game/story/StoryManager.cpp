/*
 * Turns the story file into owned lists of templates and parts, and picks the part a profile plays
 * next. Templates are loaded before parts, because reading a part's elements copies from them by
 * name, and every part gets a pointer back to this manager for its music signals. Starting a part
 * records unlocks in the profile and applies the part's first switch. Both lists hold raw pointers
 * that clear() releases.
 */
#include "game/story/StoryManager.h"

#include "engine/core/XMLNode.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "game/progress/Profil.h"
#include "game/story/StoryPart.h"
#include "game/story/StoryPartPart.h"
#include "game/story/StoryReader.h"

#include <algorithm>

namespace Solitaire {

StoryManager* StoryManager::getInstance()
{
    static StoryManager manager;
    return &manager;
}

StoryManager::~StoryManager()
{
    clear();
}

// [SECTION] Loading

void StoryManager::load(Lanthorn::XMLNode& root, const std::wstring& fileName)
{
    const StoryReader reader(fileName, this);
    for (const Lanthorn::XMLNode* child : reader.children(root, L"ANIMATIONEN_FILE")) {
        std::wstring file;
        if (!reader.readText(*child, L"FILE", file))
            reader.report(*child, L"an ANIMATIONEN_FILE without FILE; skipped");
        else if (!Lanthorn::TextureAnimationLibrary::getInstance()->loadFile(file))
            reader.report(*child, L"the animation file \"" + file + L"\" could not be read");
    }
    // A template joins the list once it has been read, so its own VORLAGE can find templates that
    // stand before it in the file, not later ones.
    if (const Lanthorn::XMLNode* templates = root.getChild(L"VORLAGEN"))
        for (const Lanthorn::XMLNode* child : reader.children(*templates, L"PART_PART"))
            m_templates.push_back(new StoryPartPart(*child, reader));
    for (const Lanthorn::XMLNode* child : reader.children(root, L"STORY_PART")) {
        auto* part = new StoryPart(*child, reader);
        part->manager = this;
        m_parts.push_back(part);
    }
}

StoryPartPart* StoryManager::findTemplate(const std::wstring& name) const
{
    return Lanthorn::findByName(m_templates, name);
}

void StoryManager::addPart(std::unique_ptr<StoryPart> part)
{
    if (!part)
        return;
    part->manager = this;
    m_parts.push_back(part.release());
}

void StoryManager::clear()
{
    for (StoryPart* part : m_parts)
        part->release();
    m_parts.clear();
    for (StoryPartPart* templ : m_templates)
        templ->release();
    m_templates.clear();
}

// [SECTION] Playing

StoryPart* StoryManager::startNextPart(Profil* profil)
{
    if (!profil)
        return nullptr;
    for (StoryPart* part : m_parts) {
        if (profil->isUnlocked(part->getName()))
            continue;
        const bool due = std::all_of(part->neededUnlocks.begin(), part->neededUnlocks.end(),
                                     [profil](const std::wstring& name) { return profil->isUnlocked(name); });
        if (!due)
            continue;
        // doSwitch() counts up before it applies, so -1 leads to switch 0. Unlocks granted by a
        // part that ends here already count for the parts after it in this pass, while earlier
        // ones wait for the next call.
        part->currentSwitch = -1;
        profil->addUnlock(part->getName(), part->temporary);
        part->applyPreUnlocks(profil);
        if (!part->doSwitch(0.0f))
            return part;
    }
    return nullptr;
}

} // namespace Solitaire
