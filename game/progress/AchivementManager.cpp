// Achievements: reading a definition, medals and their signal, a profile's state, and the list
// with its lookup.
//
// [SECTION] Achivement
// [SECTION] AchivementManager

#include "game/progress/AchivementManager.h"

#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"
#include "game/progress/CatalogueReader.h"

#include <algorithm>

namespace Solitaire {

// [SECTION] Achivement

namespace {

// The element name, NAME and UNLOCKED serve both the definition file and the profile's saved
// state, so changing one of them also changes which saved profiles can be read.
const wchar_t* const KEY_ACHIVEMENT = L"ACHIVEMENT";
const wchar_t* const KEY_NAME = L"NAME";
const wchar_t* const KEY_VALUE = L"VALUE";
const wchar_t* const KEY_UNLOCKED = L"UNLOCKED";
const wchar_t* const KEY_GOALS = L"GOALS";

// Logs what a definition holds that cannot be read as meant: no NAME, or GOALS numbers that
// are none (read as 0, so their medal comes at once).
void checkDefinition(const Lanthorn::XMLNode& element, const std::wstring& fileName)
{
    if (!element.getAttribute(KEY_NAME))
        Lanthorn::logDataError(fileName, element.getLine(), L"an ACHIVEMENT without NAME; it is named by its number");
    const Lanthorn::XMLAttribute* goals = element.getAttribute(KEY_GOALS);
    // Missing GOALS is not logged: the goals stay 0, so an unlocked achievement without them has
    // gold at value 0.
    if (!goals)
        return;
    for (const std::wstring& piece : Lanthorn::splitWords(goals->getValue()))
        if (!startsWithNumber(piece))
            Lanthorn::logDataError(fileName, element.getLine(),
                                   L"GOALS \"" + goals->getValue() + L"\" holds \"" + piece + L"\", no number; read as 0");
}

} // namespace

Achivement::Achivement(Lanthorn::XMLNode& element) : Lanthorn::NamedObject(element)
{
    if (Lanthorn::XMLAttribute* goalList = element.getAttribute(KEY_GOALS)) {
        // With "100 500", medals 1 to 3 take pieces 0, 1 and 1, giving goals 100, 500 and 500. An
        // empty list has to end the loop before the index is formed, since numbers.size() - 1
        // would wrap to a huge value.
        const std::vector<std::wstring> numbers = Lanthorn::splitWords(goalList->getValue());
        // One number serves all three goals; a second one serves silver and gold.
        for (size_t medal = 1; medal <= 3 && !numbers.empty(); ++medal)
            goals[medal] = Lanthorn::XMLProperty(numbers[std::min(medal - 1, numbers.size() - 1)]).getFloat();
        goals[0] = goals[1];
    }
    if (Lanthorn::XMLAttribute* unlockedAttribute = element.getAttribute(KEY_UNLOCKED))
        unlockedDefault = unlockedAttribute->getBool();
    // The lock starts from the file's default, which is kept apart so that reset can restore it
    // after a profile has changed it.
    unlocked = unlockedDefault;
    if (Lanthorn::XMLAttribute* pre = element.getAttribute(L"ADD_PRE"))
        addPre = pre->getBool();
    if (Lanthorn::XMLAttribute* post = element.getAttribute(L"ADD_POST"))
        addPost = post->getBool();
    if (Lanthorn::XMLNode* names = element.getChild(L"NAMEN"))
        for (unsigned i = 0; i < names->getPropertyCount(); ++i)
            aliases.push_back(names->getProperty(i)->getValue());
    // Bounded by both the array and the file: with two values given, entries 2 and 3 stay empty,
    // and a fifth value is ignored.
    if (Lanthorn::XMLNode* textIds = element.getChild(L"POST_TEXT_ID"))
        for (unsigned medal = 0; medal < 4 && medal < textIds->getPropertyCount(); ++medal)
            postTextIds[medal] = textIds->getProperty(medal)->getValue();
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

// Tests from gold down, so the highest goal reached wins: with goals 10, 50 and 100 a value of 60
// fails gold and gets silver. Reaching a goal exactly is enough. With all goals equal, only gold
// or none can result.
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
    // The old medal has to be taken before the value is stored, as getMedal works from the stored
    // value.
    const AchivementMedal before = getMedal();
    value = newValue;
    const AchivementMedal after = getMedal();
    // At most one signal goes out per call, even when the value jumps from none to gold, and a
    // value that falls below a goal signals the lower medal. Listeners already see the new value.
    if (after != before)
        medalChanged.emit(*this, after);
}

void Achivement::reset()
{
    value = 0.0f;
    unlocked = unlockedDefault;
}

void Achivement::load(Lanthorn::XMLNode& state)
{
    // A key the state lacks leaves its field as it is, so values of an earlier profile survive
    // unless reset ran before.
    Lanthorn::readFloat(state, KEY_VALUE, value);
    if (Lanthorn::XMLAttribute* saved = state.getAttribute(KEY_UNLOCKED))
        unlocked = saved->getBool();
}

void Achivement::save(Lanthorn::XMLNode& state)
{
    // Six digits would round counters above 999999 (seconds played, points) at every save.
    state.addAttribute(new Lanthorn::XMLAttribute(KEY_VALUE, Lanthorn::formatFloatRoundTrip(value)));
    state.addAttribute(new Lanthorn::XMLAttribute(KEY_UNLOCKED, unlocked));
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

// Adds to the present list; a second load without clear in between would list every definition
// twice.
void AchivementManager::load(Lanthorn::XMLNode& root, const std::wstring& fileName)
{
    for (Lanthorn::XMLNode* child : root.children()) {
        if (child->getNameView() != KEY_ACHIVEMENT)
            continue;
        child->markRead();
        checkDefinition(*child, fileName);
        auto* achivement = new Achivement(*child);
        // Looked up before the new entry is appended, otherwise it would find itself. An earlier
        // entry's alias counts as a clash too, and the clashing entry still joins the list.
        if (findAchivement(achivement->getName()))
            Lanthorn::logDataError(fileName, child->getLine(),
                                   L"the name " + achivement->getName() +
                                       L" already names an earlier achievement; the game raises that one");
        m_achivements.push_back(achivement);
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

// The achievement a saved state belongs to: the one of that NAME, else the first with that
// alias. An alias never takes the state of an achievement whose own name it shadows, so every
// state written reads back into the achievement that wrote it.
Achivement* AchivementManager::findState(const std::wstring& name) const
{
    // If an earlier entry has the alias X and a later one the name X, the state X goes to the
    // later one, where findAchivement would return the earlier.
    for (Achivement* achivement : m_achivements)
        if (achivement->getName() == name)
            return achivement;
    return findAchivement(name);
}

void AchivementManager::loadState(Lanthorn::XMLNode& achivementData)
{
    for (Lanthorn::XMLNode* child : achivementData.children()) {
        if (child->getNameView() != KEY_ACHIVEMENT)
            continue;
        const Lanthorn::XMLAttribute* name = child->getAttribute(KEY_NAME);
        if (Achivement* achivement = name ? findState(name->getValue()) : nullptr)
            achivement->load(*child);
        else
            Lanthorn::logDataError(L"profile.prf", child->getLine(),
                                   L"the state of an achievement there is none of (" +
                                       (name ? name->getValue() : std::wstring(L"no NAME")) + L"); skipped");
    }
}

void AchivementManager::saveState(Lanthorn::XMLNode& achivementData)
{
    for (Achivement* achivement : m_achivements) {
        auto* state = new Lanthorn::XMLNode(KEY_ACHIVEMENT);
        // The achievement's own name is written even if its state was found by an alias, so a
        // state stored under an alias moves to the own name at the next save.
        state->addAttribute(new Lanthorn::XMLAttribute(KEY_NAME, achivement->getName()));
        achivement->save(*state);
        achivementData.addChild(state);
    }
}

void AchivementManager::clear()
{
    std::vector<Achivement*> old;
    // The list is emptied before the first release, so code running during a release finds no
    // half-released entries in the manager.
    old.swap(m_achivements);
    for (Achivement* achivement : old)
        achivement->release();
}

void raiseAchivement(const std::wstring& name, const float& amount)
{
    // setValue does the storing, so a crossed goal is signalled. A locked achievement counts on as
    // well, but its medal stays none and nothing is signalled.
    if (Achivement* achivement = AchivementManager::getInstance()->findAchivement(name))
        achivement->setValue(achivement->value + amount);
}

} // namespace Solitaire
