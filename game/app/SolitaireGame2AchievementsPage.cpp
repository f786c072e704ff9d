// Solitaire::SolitaireGame2's achievements page: every achievement of the achievement file as a
// medal window with the animated picture of its present medal, a progress text and a tooltip
// that tells the value reached and the next goal, and the cups whose bars show the average
// progress over all achievements.
//
// The page's windows are named after the achievements: the medal window carries the NAME, its
// progress label "TEXT_" + NAME. The language file words the texts; the page hands them their
// numbers. A window, label, tooltip, text or picture that is missing only skips its own step.
// The page keeps nothing between fills: each entry of its menu fills it anew from the
// achievements' present values (SolitaireGame2Menus.cpp asks for it).
//
// [SECTION] Medals and percentages
// [SECTION] One entry
// [SECTION] fillAchievementsPage

#include "game/app/SolitaireGame2.h"

#include "engine/core/LanthornEngine.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIProgressBar.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUITooltipParam.h"
#include "engine/gui/GUIWindow.h"
#include "game/progress/AchivementManager.h"

#include <algorithm>
#include <cmath>

using namespace Lanthorn;

namespace Solitaire {

namespace {

// [SECTION] Medals and percentages

// Per medal (none, bronze, silver, gold): the word of its standard texts, the goal the texts
// measure against (the next medal's, gold's for gold) and the prefix of its picture.
struct MedalWords {
    const wchar_t* word;
    int goal; // index into Achivement::goals
    const wchar_t* picturePrefix;
};
const MedalWords MEDAL_WORDS[] = {{L"NIX", MEDAL_BRONZE, L"NIX_"},
                                  {L"BRONZE", MEDAL_SILVER, L"BRONZE_"},
                                  {L"SILBER", MEDAL_GOLD, L"SILBER_"},
                                  {L"GOLD", MEDAL_GOLD, L"GOLD_"}};

// The share of the goal the value reached, in percent within 0 and 100; 0 for a goal of 0 (or
// a value or goal that is no number).
double percentOf(const float& value, const float& goal)
{
    if (goal == 0.0f)
        return 0.0;
    const double percent = double(value) / double(goal) * 100.0;
    if (std::isnan(percent))
        return 0.0;
    return std::clamp(percent, 0.0, 100.0);
}

// [SECTION] One entry

// The windows and texts of one achievement's entry on the page.
struct Entry {
    GUIWindow* medal = nullptr;
    GUILabel* label = nullptr;          // "TEXT_" + NAME, or the caption of a button of that name
    Text* labelTemplate = nullptr;      // the label's own text, filled with the percentage
    GUITooltipParam* tooltip = nullptr; // the medal window's tooltip
    Text* tooltipTemplate = nullptr;    // its text id + the achievement's text id for the medal
};

Entry findEntry(GUISystem& gui, LanguageManager& texts, Achivement& achivement, int medal)
{
    Entry entry;
    entry.medal = gui.findWindow(achivement.getName());
    entry.label = labelOf(gui.findWindow(L"TEXT_" + achivement.getName()));
    if (entry.label)
        entry.labelTemplate = texts.getText(entry.label->getTextId());
    if (!entry.medal)
        return entry;
    entry.tooltip = entry.medal->getTooltipParam();
    if (entry.tooltip)
        entry.tooltipTemplate = texts.getText(entry.tooltip->getTextId() + achivement.postTextIds[medal]);
    return entry;
}

// The medal window shows the animated picture of the medal; a missing picture clears it.
void showMedalPicture(GUIWindow& window, const Achivement& achivement, const MedalWords& words)
{
    Texture2DAnimation* picture =
        TextureAnimationLibrary::getInstance()->getAnimation(words.picturePrefix + achivement.getName());
    window.getDrawOptions().setAniBackground(picture);
}

// The progress text and the tooltip of the entry, as the medal words them.
void wordEntry(Entry& entry, LanguageManager& texts, const Achivement& achivement, const MedalWords& words)
{
    const float goal = achivement.goals[words.goal];
    if (entry.label && entry.labelTemplate)
        entry.label->setText(entry.labelTemplate->format({percentOf(achivement.value, goal)}));
    if (entry.tooltip && entry.tooltipTemplate) {
        std::wstring text;
        if (achivement.addPre)
            text += texts.getString(std::wstring(L"ACHIVEMENTS_PRE_") + words.word);
        text += entry.tooltipTemplate->format({double(achivement.value), double(goal)});
        if (achivement.addPost)
            text += texts.getString(std::wstring(L"ACHIVEMENTS_POST_") + words.word);
        entry.tooltip->setText(text);
    }
}

// A locked achievement without a medal says so instead, whatever its value.
void wordLocked(Entry& entry, LanguageManager& texts)
{
    if (Text* locked = entry.label ? texts.getText(L"ACHIVEMENTS_LOCKED") : nullptr)
        entry.label->setText(locked->getBody());
    if (Text* locked = entry.tooltip ? texts.getText(L"ACHIVEMENTS_LOCKED2") : nullptr)
        entry.tooltip->setText(locked->getBody());
}

} // namespace

// [SECTION] fillAchievementsPage

void SolitaireGame2::fillAchievementsPage()
{
    LanguageManager& texts = *engine->getLanguageManager();
    const bool textBox = guiSystem->findWindow(L"ACHIVE_TEXT_BOX") != nullptr;
    double sum = 0.0;
    unsigned count = 0;
    for (Achivement* achivement : achivementManager->getAchivements()) {
        const int medal = std::clamp(int(achivement->getMedal()), int(MEDAL_NONE), int(MEDAL_GOLD));
        Entry entry = findEntry(*guiSystem, texts, *achivement, medal);
        if (!entry.medal)
            continue;
        entry.medal->marked.disconnect(this);
        entry.medal->marked.connect(this, &SolitaireGame2::onAchivementEntryMarked);
        entry.medal->unmarked.disconnect(this);
        entry.medal->unmarked.connect(this, &SolitaireGame2::onAchivementEntryUnmarked);

        sum += percentOf(achivement->value, achivement->goals[MEDAL_GOLD]);
        ++count;
        const MedalWords& words = MEDAL_WORDS[medal];
        showMedalPicture(*entry.medal, *achivement, words);
        wordEntry(entry, texts, *achivement, words);
        if (medal == MEDAL_NONE && !achivement->unlocked)
            wordLocked(entry, texts);
        // A hidden label carries the tooltip's text for the text box, which shows it while the
        // pointer is on the medal; the medal then shows no tooltip of its own.
        if (textBox && entry.label && !entry.label->getOptions().visible && entry.tooltip) {
            std::wstring shown;
            entry.tooltip->getText(shown);
            entry.label->setText(shown);
            entry.tooltip->setText(std::wstring());
        }
    }

    const double average = count > 0 ? sum / double(count) : 100.0;
    std::vector<GUIWindow*> cups;
    guiSystem->findWindows(cups, GUIWindowFilter(L"ACH_CUP_", std::wstring()));
    for (GUIWindow* window : cups) {
        auto* cup = dynamic_cast<GUIProgressBar*>(window);
        if (!cup)
            continue;
        GUITooltipParam* tooltip = cup->getTooltipParam();
        if (Text* text = tooltip ? texts.getText(tooltip->getTextId()) : nullptr)
            tooltip->setText(text->format({average}));
        cup->setValue(float(average));
    }
}

} // namespace Solitaire
