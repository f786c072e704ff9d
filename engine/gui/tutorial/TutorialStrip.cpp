// A tutorial strip: reading, copying, starting, stepping and hiding (see TutorialStrip.h).

#include "engine/gui/tutorial/TutorialStrip.h"

#include "engine/core/XMLNode.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "engine/gui/tutorial/TutorialPage.h"

namespace Lanthorn {

TutorialStrip::TutorialStrip(XMLNode& node) : NamedObject(node)
{
    // The template is copied before the element's own keys are read, so its pages and window names
    // come first and the element's own are appended behind them.
    if (const XMLAttribute* name = node.getAttribute(L"VORLAGE")) {
        if (TutorialStrip* source = TutorialManager::getInstance()->findStripTemplate(name->getValue()))
            copyFrom(*source);
        else
            logGUIValueError(node, L"VORLAGE: no strip template \"" + name->getValue() + L"\"");
    }
    for (XMLNode* child : node.children())
        if (child->getName() == L"PAGE")
            m_pages.push_back(new TutorialPage(*child, this));
    for (XMLProperty* value : node.properties()) {
        // The name is kept even when no such window exists yet; the check below only logs.
        m_windowNames.push_back(value->getValue());
        if (!GUISystem::getInstance()->findWindow(value->getValue()))
            logGUIValueError(node, L"no window \"" + value->getValue() + L"\"");
    }
    if (XMLNode* list = node.getChild(L"BLEND_ON_SHOW"))
        readTutorialBlendList(*list, m_blendOnShow);
    if (XMLNode* list = node.getChild(L"BLEND_ON_HIDE"))
        readTutorialBlendList(*list, m_blendOnHide);
    readGUINumber(node, L"BLENDSPEED_SHOW", m_blendSpeedShow);
    readGUINumber(node, L"BLENDSPEED_HIDE", m_blendSpeedHide);
    readGUIFlag(node, L"CAN_RESET", m_canReset);
}

TutorialStrip::TutorialStrip(const TutorialStrip& source) : NamedObject(source)
{
    copyFrom(source);
}

TutorialStrip::~TutorialStrip()
{
    // The list is emptied before the first release, so a call coming back into the strip finds no
    // pages. The owner is cleared first because a page with other holders outlives the strip.
    std::vector<TutorialPage*> pages;
    pages.swap(m_pages);
    for (TutorialPage* page : pages) {
        page->m_owner = nullptr;
        page->release();
    }
}

void TutorialStrip::copyFrom(const TutorialStrip& source)
{
    m_windowNames = source.m_windowNames;
    m_blendOnShow = source.m_blendOnShow;
    m_blendOnHide = source.m_blendOnHide;
    m_blendSpeedShow = source.m_blendSpeedShow;
    m_blendSpeedHide = source.m_blendSpeedHide;
    m_canReset = source.m_canReset;
    // Pages are copied, not shared: a page points back to one owner, and the destructor releases
    // one reference per entry.
    for (TutorialPage* page : source.m_pages)
        m_pages.push_back(new TutorialPage(*page, this));
}

void TutorialStrip::addPage(TutorialPage* page)
{
    // Null is dropped here because the destructor and copyFrom use the entries unchecked.
    if (page)
        m_pages.push_back(page);
}

TutorialPage* TutorialStrip::findPage(const std::wstring& name) const
{
    return findByName(m_pages, name);
}

TutorialPage* TutorialStrip::getCurrentPage() const
{
    return m_position < m_pages.size() ? m_pages[m_position] : nullptr;
}

void TutorialStrip::hideCurrentPage()
{
    if (TutorialPage* page = getCurrentPage())
        page->show(false);
}

void TutorialStrip::start()
{
    // The extra reference keeps the strip alive to the last line, even if showing a page or moving
    // windows drops another holder's reference.
    addRef();
    blendTutorialWindows(m_blendOnShow, m_blendSpeedShow);
    // Needed on a restart, where a later page may still be showing. Without pages the windows are
    // still switched on, and isFinished() is true at once.
    hideCurrentPage();
    m_position = 0;
    if (TutorialPage* page = getCurrentPage())
        page->show(true);
    setTutorialWindowsGoal(m_windowNames, TutorialPage::SHOWN_GOAL);
    release();
}

void TutorialStrip::nextPage()
{
    addRef();
    hideCurrentPage();
    ++m_position; // from none it wraps to 0
    if (TutorialPage* page = getCurrentPage())
        page->show(true);
    // With 3 pages, stepping on from position 2 gives 3: there is no page to show and the strip
    // ends.
    if (m_position >= m_pages.size())
        end();
    release();
}

void TutorialStrip::hide()
{
    addRef();
    hideCurrentPage();
    // Forgotten before end(), so isFinished() already holds while the windows are switched off.
    m_position = NO_PAGE;
    end();
    release();
}

void TutorialStrip::end()
{
    setTutorialWindowsGoal(m_windowNames, TutorialPage::HIDDEN_GOAL);
    blendTutorialWindows(m_blendOnHide, m_blendSpeedHide);
}

} // namespace Lanthorn
