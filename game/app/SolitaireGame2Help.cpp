// Solitaire::SolitaireGame2's help pages and credits: the help screen shows pictures grouped
// into topics, one button per topic, a previous and a next button that step through every page
// of every topic, and after the last page the credits with the program's version.
//
// The content is named by a scheme: the page pictures are the textures "H_HELP_S<t>_P<p>", the
// topic buttons the windows "H_HELP_S<t>", the topic texts the windows "H_HELP_FENSTER_S<t>"
// (both numbers from 0, without gaps); the credits are topic -1 with the button
// "H_HELP_CREDITS". The page frame "H_HELP_FENSTER" shows the picture. A selected topic button
// looks pressed: it keeps its own normal and mark textures in its disable and press-mark slots
// so that deselecting gives them back. Missing windows, textures and texts are skipped.
// The file also fits the tutorial and help labels to their text inside their scroll panels.
//
// [SECTION] Helpers
// [SECTION] Stepping and showing pages
// [SECTION] Fitting the help texts

#include "game/app/SolitaireGame2.h"

#include "engine/core/ApplicationInfo.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/Text.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/GUIDrawOptions.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIScrollPanel.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"

#include <string>

using namespace Lanthorn;

namespace Solitaire {

namespace {

// [SECTION] Helpers

// The credits page's topic number and the most topics or pages a search looks at.
constexpr int CREDITS_TOPIC = -1;
constexpr int MOST_NUMBERS = 256;

// The time the topic windows take to blend to their goals.
constexpr double TOPIC_BLEND = 1.0;

const wchar_t* const CREDITS_BUTTON = L"H_HELP_CREDITS";

// Re-entry guards: changing a label's size emits its rectChanged again, which must do nothing.
bool g_fittingHelpText = false;
bool g_fittingLabel = false;

std::wstring topicButtonName(int topic)
{
    return topic == CREDITS_TOPIC ? std::wstring(CREDITS_BUTTON) : L"H_HELP_S" + std::to_wstring(topic);
}

std::wstring topicWindowName(int topic)
{
    return L"H_HELP_FENSTER_S" + std::to_wstring(topic);
}

// The page picture of that topic and page, or null.
Texture2D* pagePicture(D3DInterface* device, int topic, int page)
{
    if (!device || !device->getTextureManager())
        return nullptr;
    return device->getTextureManager()->getTexture2D(L"H_HELP_S" + std::to_wstring(topic) + L"_P" +
                                                      std::to_wstring(page));
}

// The last page of the topic that has a picture; `page` stays when page 0 has none.
void lastPageOf(D3DInterface* device, int topic, int& page)
{
    for (int n = 0; n < MOST_NUMBERS && pagePicture(device, topic, n); ++n)
        page = n;
}

// The topic button gives back the textures it kept while it was selected.
void deselectTopicButton(GUIWindow& button)
{
    GUIDrawOptions& looks = button.getDrawOptions();
    looks.setTexture(GUIDrawOptions::TEX_NORMAL, looks.getTexture(GUIDrawOptions::TEX_DISABLE));
    if (looks.getTexture(GUIDrawOptions::TEX_PRESS))
        looks.setTexture(GUIDrawOptions::TEX_MARK, looks.getTexture(GUIDrawOptions::TEX_PRESS_MARK));
}

// The topic button looks pressed (also under the mouse), keeping its own textures aside.
void selectTopicButton(GUIWindow& button)
{
    GUIDrawOptions& looks = button.getDrawOptions();
    looks.setTexture(GUIDrawOptions::TEX_DISABLE, looks.getTexture(GUIDrawOptions::TEX_NORMAL));
    if (Texture2D* pressed = looks.getTexture(GUIDrawOptions::TEX_PRESS)) {
        looks.setTexture(GUIDrawOptions::TEX_NORMAL, pressed);
        looks.setTexture(GUIDrawOptions::TEX_PRESS_MARK, looks.getTexture(GUIDrawOptions::TEX_MARK));
        looks.setTexture(GUIDrawOptions::TEX_MARK, pressed);
    } else {
        looks.setTexture(GUIDrawOptions::TEX_NORMAL, looks.getTexture(GUIDrawOptions::TEX_MARK));
    }
}

// The label's height made that of its text (at least `least`); true when it changed.
bool fitHeight(GUILabel& label, float least)
{
    RECT text;
    label.calcTextRect(text);
    const float height = float(text.bottom - text.top);
    GUIRectParams& size = label.getGuiRect().getSize();
    const GUIRectParams before = size;
    size.Y_REL = 0.0f;
    size.Y_REL_SCREEN = 0.0f;
    size.Y_OFF = height > least ? height : least;
    return !(size == before);
}

// The label's rectangle and its parent's are renewed, and the scroll bars of the scroll panel
// that holds the parent.
void renewAround(GUILabel& label)
{
    label.updateRect();
    GUIWindow* parent = label.getParent();
    if (!parent)
        return;
    parent->updateRect();
    if (auto* panel = dynamic_cast<GUIScrollPanel*>(parent->getParent()))
        panel->updateScrollbars();
}

// The parent's height on the screen; true without a parent.
bool parentHasHeight(const GUIWindow& window, float& height)
{
    height = 0.0f;
    const GUIWindow* parent = window.getParent();
    if (!parent)
        return true;
    height = parent->getAbsoluteRect().bottom - parent->getAbsoluteRect().top;
    return height > 0.0f;
}

} // namespace

// [SECTION] Stepping and showing pages

void SolitaireGame2::stepHelpPage(int& topic, int& page, const bool& forward)
{
    if (forward) {
        if (pagePicture(d3dInterface, topic, page + 1))
            ++page;
        else if (guiSystem->findWindow(topicButtonName(topic + 1))) {
            ++topic;
            page = 0;
        } else if (guiSystem->findWindow(CREDITS_BUTTON)) {
            topic = CREDITS_TOPIC;
            page = 0;
        }
        return;
    }
    if (topic == CREDITS_TOPIC) {
        for (int n = 0; n < MOST_NUMBERS && guiSystem->findWindow(topicButtonName(n)); ++n)
            topic = n;
        lastPageOf(d3dInterface, topic, page);
        return;
    }
    if (page > 0 && pagePicture(d3dInterface, topic, page - 1))
        --page;
    else if (topic > 0 && guiSystem->findWindow(topicButtonName(topic - 1))) {
        --topic;
        lastPageOf(d3dInterface, topic, page);
    }
}

void SolitaireGame2::showHelpPage(const int& topic, const int& page)
{
    // Copies: the caller may pass the stored position itself.
    const int shownTopic = topic;
    const int shownPage = page;
    const int oldTopic = helpTopic;
    const bool credits = shownTopic == CREDITS_TOPIC;

    if (oldTopic != -2) {
        if (GUIWindow* oldButton = guiSystem->findWindow(topicButtonName(oldTopic)))
            deselectTopicButton(*oldButton);
    }
    if (GUIWindow* button = guiSystem->findWindow(topicButtonName(shownTopic)))
        selectTopicButton(*button);
    if (GUIWindow* oldWindow = guiSystem->findWindow(topicWindowName(oldTopic)))
        oldWindow->blendToGoal(GOAL_HIDDEN, TOPIC_BLEND, false);
    if (GUIWindow* window = guiSystem->findWindow(topicWindowName(shownTopic)))
        window->blendToGoal(GOAL_SHOWN, TOPIC_BLEND, false);

    for (const wchar_t* name : {L"H_C_Credits", L"H_C_Version"})
        if (GUIWindow* window = guiSystem->findWindow(name))
            window->getOptions().visible = credits;
    if (auto* version = dynamic_cast<GUILabel*>(guiSystem->findWindow(L"H_C_Version"))) {
        int major = 0, minor = 0, build = 0, revision = 0;
        engine->getAppInfo()->getFileVersion(major, minor, build, revision);
        Text* text = engine->getLanguageManager()->getText(L"VERSION");
        version->setText(text ? text->format({major, minor}) : std::wstring());
    }

    Texture2D* picture = credits ? nullptr : pagePicture(d3dInterface, shownTopic, shownPage);
    if (GUIWindow* previous = guiSystem->findWindow(L"H_PREV")) {
        const bool before = (shownPage > 0 && pagePicture(d3dInterface, shownTopic, shownPage - 1)) ||
                            (shownTopic > 0 && guiSystem->findWindow(topicButtonName(shownTopic - 1)));
        previous->getOptions().enabled = credits || before;
    }
    if (GUIWindow* next = guiSystem->findWindow(L"H_NEXT"))
        next->getOptions().enabled = !credits;
    if (GUIWindow* frame = guiSystem->findWindow(L"H_HELP_FENSTER"))
        frame->getDrawOptions().setTexture(GUIDrawOptions::TEX_BACKGROUND, picture);

    helpPage = shownPage;
    helpTopic = shownTopic;
}

// [SECTION] Fitting the help texts

void SolitaireGame2::resetHelpScrolls()
{
    for (const wchar_t* name : {L"T_HELP_SCROLL", L"T_SOLITAIREHELP_SCROLL"}) {
        auto* panel = dynamic_cast<GUIScrollPanel*>(guiSystem->findWindow(name));
        if (!panel)
            continue;
        panel->updateScrollbars();
        panel->updateRect();
        panel->update(0.0);
        panel->setScrollPosition(SCROLL_TO_END);
        panel->update(0.0);
    }
}

void SolitaireGame2::fitHelpText(GUIWindow& window)
{
    auto* label = dynamic_cast<GUILabel*>(&window);
    if (!label || g_fittingHelpText)
        return;
    g_fittingHelpText = true;
    float parentHeight = 0.0f;
    if (parentHasHeight(*label, parentHeight)) {
        const float least = label->getParent() ? parentHeight - 1.0f : 0.0f;
        if (fitHeight(*label, least)) {
            renewAround(*label);
            resetHelpScrolls();
        }
    }
    g_fittingHelpText = false;
}

void SolitaireGame2::onHelpTextChanged(GUILabel& label)
{
    fitHelpText(label);
    resetHelpScrolls();
}

void SolitaireGame2::fitLabelToText(GUIWindow& window)
{
    auto* label = dynamic_cast<GUILabel*>(&window);
    if (!label || g_fittingLabel)
        return;
    g_fittingLabel = true;
    float parentHeight = 0.0f;
    if (parentHasHeight(*label, parentHeight)) {
        fitHeight(*label, 0.0f);
        renewAround(*label);
    }
    g_fittingLabel = false;
}

} // namespace Solitaire
