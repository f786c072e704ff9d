// Achievements: reading a definition, medals and their signal, and the list with its lookup.
//
// [SECTION] Achivement
// [SECTION] AchivementManager

#include "game/progress/AchivementManager.h"

#include "engine/core/XMLNode.h"

#include <algorithm>
#include <cwctype>

namespace Solitaire {

// [SECTION] Achivement

namespace {

// The numbers of a blank-separated list, in order; pieces that are no number read as 0.
std::vector<float> splitNumbers(const std::wstring& text)
{
    std::vector<float> numbers;
    std::wstring piece;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !std::iswspace(text[i])) {
            piece += text[i];
            continue;
        }
        if (!piece.empty())
            numbers.push_back(Lanthorn::XMLProperty(piece).getFloat());
        piece.clear();
    }
    return numbers;
}

} // namespace

Achivement::Achivement(Lanthorn::XMLNode& element) : Lanthorn::NamedObject(element)
{
    if (Lanthorn::XMLAttribute* goalList = element.getAttribute(L"GOALS")) {
        const std::vector<float> numbers = splitNumbers(goalList->getValue());
        // One number serves all three goals; a second one serves silver and gold.
        for (size_t medal = 1; medal <= 3 && !numbers.empty(); ++medal)
            goals[medal] = numbers[std::min(medal - 1, numbers.size() - 1)];
        goals[0] = goals[1];
    }
    if (Lanthorn::XMLAttribute* unlockedAttribute = element.getAttribute(L"UNLOCKED"))
        unlockedDefault = unlockedAttribute->getBool();
    unlocked = unlockedDefault;
    if (Lanthorn::XMLNode* names = element.getChild(L"NAMEN"))
        for (unsigned i = 0; i < names->getPropertyCount(); ++i)
            aliases.push_back(names->getProperty(i)->getValue());
}

Achivement::Achivement(const std::wstring& name, const float& bronze, const float& silver, const float& gold,
                       const bool& unlocked_)
    : Lanthorn::NamedObject(name), unlocked(unlocked_), unlockedDefault(unlocked_)
{
    goals[0] = bronze;
    goals[1] = bronze;
    goals[2] = silver;
    goals[3] = gold;
}

AchivementMedal Achivement::medalFor(const float& v) const
{
    if (!unlocked)
        return MEDAL_NONE;
    if (v >= goals[MEDAL_GOLD])
        return MEDAL_GOLD;
    if (v >= goals[MEDAL_SILVER])
        return MEDAL_SILVER;
    if (v >= goals[MEDAL_BRONZE])
        return MEDAL_BRONZE;
    return MEDAL_NONE;
}

AchivementMedal Achivement::getMedal() const
{
    return medalFor(value);
}

void Achivement::setValue(const float& newValue)
{
    const AchivementMedal before = getMedal();
    value = newValue;
    const AchivementMedal after = getMedal();
    if (after != before)
        medalChanged.emit(*this, after);
}

void Achivement::reset()
{
    value = 0.0f;
    unlocked = unlockedDefault;
}

bool Achivement::isNamed(const std::wstring& name) const
{
    if (getName() == name)
        return true;
    for (const std::wstring& alias : aliases)
        if (alias == name)
            return true;
    return false;
}

// [SECTION] AchivementManager

AchivementManager* AchivementManager::getInstance()
{
    static AchivementManager instance;
    return &instance;
}

AchivementManager::~AchivementManager()
{
    clear();
}

void AchivementManager::load(Lanthorn::XMLNode& root)
{
    for (Lanthorn::XMLNode* child : root.children())
        if (child->getName() == L"ACHIVEMENT") {
            child->markRead();
            m_achivements.push_back(new Achivement(*child));
        }
}

void AchivementManager::addAchivement(Achivement* achivement)
{
    if (achivement)
        m_achivements.push_back(achivement);
}

Achivement* AchivementManager::findAchivement(const std::wstring& name) const
{
    for (Achivement* achivement : m_achivements)
        if (achivement->isNamed(name))
            return achivement;
    return nullptr;
}

void AchivementManager::reset()
{
    for (Achivement* achivement : m_achivements)
        achivement->reset();
}

void AchivementManager::clear()
{
    std::vector<Achivement*> old;
    old.swap(m_achivements);
    for (Achivement* achivement : old)
        achivement->release();
}

} // namespace Solitaire
