// A profile's campaign records: reading and writing KAMPAGNE, setting up the chapters of the
// campaign, and opening levels as the player wins them.
//
// [SECTION] Lookups
// [SECTION] Reading and writing
// [SECTION] Opening levels

#include "game/progress/Profil.h"

#include "game/progress/LevelResult.h"

#include <algorithm>
#include <climits>
#include <set>

using Lanthorn::XMLAttribute;
using Lanthorn::XMLNode;

namespace Solitaire {

namespace {

const wchar_t* const KEY_KAPITEL = L"KAPITEL";
const wchar_t* const KEY_LEVEL = L"LEVEL";
const wchar_t* const KEY_RESULT = L"RESULT";
const wchar_t* const KEY_STARS_FOUND = L"STARS_FOUND";

// The first record of the list whose number is `number`; null when none (or negative).
template <class Record>
Record* findNumbered(std::vector<Record>& records, const int& number)
{
    if (number < 0)
        return nullptr;
    for (Record& record : records)
        if (record.number == unsigned(number))
            return &record;
    return nullptr;
}

// The attribute read as unsigned, or 0 when it is missing.
unsigned readUnsigned(const XMLNode& element, const wchar_t* key)
{
    const XMLAttribute* value = element.getAttribute(key);
    return value ? value->getUnsigned() : 0;
}

// The attribute read as int, or 0 when it is missing.
int readInt(const XMLNode& element, const wchar_t* key)
{
    const XMLAttribute* value = element.getAttribute(key);
    return value ? value->getInt() : 0;
}

// Raises a locked result to open; medals stay.
void open(int& result)
{
    result = std::max(result, int(RESULT_OPEN));
}

} // namespace

// [SECTION] Lookups

Profil::Level* Profil::Kapitel::getLevel(const int& number)
{
    return findNumbered(levels, number);
}

Profil::Kapitel* Profil::getKapitel(const int& number)
{
    return findNumbered(kapitel, number);
}

// [SECTION] Reading and writing

void Profil::loadKampagne(const XMLNode& kampagne)
{
    kapitel.clear();
    for (const XMLNode* chapterElement : kampagne.children()) {
        if (chapterElement->getNameView() != KEY_KAPITEL)
            continue;
        Kapitel chapter;
        chapter.number = readUnsigned(*chapterElement, KEY_KAPITEL);
        chapter.result = readInt(*chapterElement, KEY_RESULT);
        for (const XMLNode* levelElement : chapterElement->children()) {
            if (levelElement->getNameView() != KEY_LEVEL)
                continue;
            Level level;
            level.number = readUnsigned(*levelElement, KEY_LEVEL);
            level.result = readInt(*levelElement, KEY_RESULT);
            level.starsFound = readUnsigned(*levelElement, KEY_STARS_FOUND);
            level.starsFoundRun = level.starsFound;
            chapter.levels.push_back(level);
        }
        kapitel.push_back(chapter);
    }
}

// Results are written as the signed numbers they are read as: the same text for every result
// the game gives (0 to 5), and one a file may hold below 0 reads back unchanged.
void Profil::saveKampagne(XMLNode& profil) const
{
    XMLNode* kampagne = new XMLNode(KEY_KAMPAGNE);
    for (const Kapitel& chapter : kapitel) {
        XMLNode* chapterElement = new XMLNode(KEY_KAPITEL);
        chapterElement->addAttribute(new XMLAttribute(KEY_KAPITEL, chapter.number));
        chapterElement->addAttribute(new XMLAttribute(KEY_RESULT, chapter.result));
        for (const Level& level : chapter.levels) {
            XMLNode* levelElement = new XMLNode(KEY_LEVEL);
            levelElement->addAttribute(new XMLAttribute(KEY_LEVEL, level.number));
            levelElement->addAttribute(new XMLAttribute(KEY_RESULT, level.result));
            levelElement->addAttribute(new XMLAttribute(KEY_STARS_FOUND, level.starsFound));
            chapterElement->addChild(levelElement);
        }
        kampagne->addChild(chapterElement);
    }
    profil.addChild(kampagne);
}

// [SECTION] Opening levels

void Profil::initKampagne(const std::vector<std::vector<std::wstring>>& chapters)
{
    std::set<unsigned> numbers;
    for (const Kapitel& chapter : kapitel)
        numbers.insert(chapter.number);
    unsigned next = 0;
    while (kapitel.size() < chapters.size()) {
        // The smallest chapter number no record carries; it is below the chapter count,
        // since there are fewer records than chapters.
        while (numbers.count(next))
            ++next;
        Kapitel chapter;
        chapter.number = next;
        for (unsigned i = 0; i < chapters[next].size(); ++i) {
            Level level;
            level.number = i;
            chapter.levels.push_back(level);
        }
        kapitel.push_back(chapter);
        numbers.insert(next);
    }
    if (kapitel.empty())
        return;
    Kapitel& first = kapitel.front();
    if (first.result == 0)
        first.result = RESULT_OPEN;
    Level* firstLevel = first.getLevel(0);
    if (firstLevel && firstLevel->result == 0)
        firstLevel->result = RESULT_OPEN;
}

void Profil::unlockAllLevels()
{
    for (Kapitel& chapter : kapitel) {
        open(chapter.result);
        for (Level& level : chapter.levels)
            open(level.result);
    }
}

bool Profil::unlockNextLevel(const int& kapitelNumber, const int& level, int& outKapitel, int& outLevel,
                             const bool& intoNextKapitel)
{
    Kapitel* chapter = getKapitel(kapitelNumber);
    Level* nextLevel = chapter && level < INT_MAX ? chapter->getLevel(level + 1) : nullptr;
    if (nextLevel) {
        open(nextLevel->result);
        outKapitel = kapitelNumber;
        outLevel = level + 1;
        return true;
    }
    if (!intoNextKapitel || kapitelNumber == INT_MAX)
        return false;
    Kapitel* nextChapter = getKapitel(kapitelNumber + 1);
    Level* firstLevel = nextChapter ? nextChapter->getLevel(0) : nullptr;
    if (!firstLevel)
        return false;
    open(firstLevel->result);
    if (chapter)
        open(nextChapter->result);
    outKapitel = kapitelNumber + 1;
    outLevel = 0;
    return true;
}

void Profil::mergeStarsFound()
{
    for (Kapitel& chapter : kapitel)
        for (Level& level : chapter.levels) {
            const unsigned best = std::max(level.starsFound, level.starsFoundRun);
            level.starsFound = best;
            level.starsFoundRun = best;
        }
}

} // namespace Solitaire
