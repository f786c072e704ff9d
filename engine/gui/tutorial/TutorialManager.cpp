// The tutorial manager: tutorial files, templates, strips and the frame update (see
// TutorialManager.h).

#include "engine/gui/tutorial/TutorialManager.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/tutorial/TutPoint.h"
#include "engine/gui/tutorial/TutorialPage.h"
#include "engine/gui/tutorial/TutorialStrip.h"

namespace Lanthorn {

namespace {

// Reads tutorial files into lists of strips and templates, finds them again by name, and drives
// the strips frame by frame. Each list entry stands for one counted reference, while the current
// strip is a plain pointer that adds none. Templates have to be in their lists before the strips
// of the same file are built, because elements look up their VORLAGE in this manager while they
// are being constructed.
const wchar_t* const TUTORIAL_ROOT_ELEMENTS[] = {L"ANIMATIONEN", L"VORLAGEN", L"STRIP"};
const wchar_t* const TEMPLATE_ELEMENTS[] = {L"STRIP_VORLAGE", L"PAGE_VORLAGE", L"PTS_VORLAGE"};

template <std::size_t N>
bool isListed(const wchar_t* const (&names)[N], const std::wstring& name)
{
    for (const wchar_t* listed : names)
        if (name == listed)
            return true;
    return false;
}

} // namespace

TutorialManager* TutorialManager::getInstance()
{
    // The pages hold GUI windows: the GUI system is made first, so it is destroyed last.
    GUISystem::getInstance();
    static TutorialManager instance;
    return &instance;
}

TutorialManager::~TutorialManager()
{
    reset();
}

void TutorialManager::reset()
{
    // Cleared before the lists, since it holds no reference of its own and would otherwise point
    // at a strip that may be gone.
    m_currentStrip = nullptr;
    releaseAll(m_strips);
    releaseAll(m_pageTemplates);
    releaseAll(m_stripTemplates);
    releaseAll(m_pointTemplates);
}

// [SECTION] Loading

bool TutorialManager::loadFile(const std::wstring& path)
{
    XMLNode root;
    bool recovered = false;
    if (!readXML(root, path, 0, recovered)) {
        logDataError(path, 0, L"tutorial file cannot be read (" + describeReadFailure(path) + L"); nothing loaded from it");
        return false;
    }
    if (recovered)
        logDataError(path, 0, L"the tutorial file is damaged; what could be read is loaded");
    load(root, path);
    return true;
}

void TutorialManager::load(XMLNode& root, const std::wstring& file)
{
    GUIReadScope scope(file);
    // This pass only logs. The loading steps below pick children by name, so an unknown element is
    // passed over without stopping the rest.
    for (XMLNode* child : root.children())
        if (!isListed(TUTORIAL_ROOT_ELEMENTS, child->getName()))
            logGUIValueError(*child, L"is no element of a tutorial file; ignored");
    loadAnimations(root);
    loadTemplates(root);
    // The reference a strip is created with becomes the list's own, so there is no addRef here,
    // unlike in addStrip.
    for (XMLNode* child : root.children())
        if (child->getName() == L"STRIP")
            m_strips.push_back(new TutorialStrip(*child));
}

void TutorialManager::loadAnimations(XMLNode& root)
{
    for (XMLNode* child : root.children()) {
        if (child->getName() != L"ANIMATIONEN")
            continue;
        if (const XMLAttribute* file = child->getAttribute(L"FILE"))
            TextureAnimationLibrary::getInstance()->loadFile(file->getValue());
        else
            logGUIValueError(*child, L"names no animation file (FILE); skipped");
    }
}

void TutorialManager::loadTemplates(XMLNode& root)
{
    XMLNode* templates = root.getChild(L"VORLAGEN");
    if (!templates)
        return;
    for (XMLNode* child : templates->children())
        if (!isListed(TEMPLATE_ELEMENTS, child->getName()))
            logGUIValueError(*child, L"is no kind of tutorial template; ignored");
    // One pass per kind makes the order in the file irrelevant between kinds. Point templates come
    // last, so a page template's points can only use point templates from files loaded earlier.
    for (XMLNode* child : templates->children())
        if (child->getName() == L"STRIP_VORLAGE")
            m_stripTemplates.push_back(new TutorialStrip(*child));
    for (XMLNode* child : templates->children())
        if (child->getName() == L"PAGE_VORLAGE")
            m_pageTemplates.push_back(new TutorialPage(*child, nullptr));
    for (XMLNode* child : templates->children())
        if (child->getName() == L"PTS_VORLAGE")
            m_pointTemplates.push_back(new TutPoint(*child));
}

void TutorialManager::addStrip(TutorialStrip* strip)
{
    if (!strip)
        return;
    // The caller keeps its own reference. A strip added twice is held twice and released twice by
    // reset.
    strip->addRef();
    m_strips.push_back(strip);
}

// [SECTION] Lookups

TutorialStrip* TutorialManager::findStrip(const std::wstring& name) const
{
    return findByName(m_strips, name);
}

TutorialStrip* TutorialManager::findStripTemplate(const std::wstring& name) const
{
    return findByName(m_stripTemplates, name);
}

TutorialPage* TutorialManager::findPageTemplate(const std::wstring& name) const
{
    return findByName(m_pageTemplates, name);
}

TutPoint* TutorialManager::findPointTemplate(const std::wstring& name) const
{
    return findByName(m_pointTemplates, name);
}

// [SECTION] Showing

TutorialStrip* TutorialManager::showStrip(const std::wstring& name)
{
    TutorialStrip* strip = findStrip(name);
    if (!strip)
        return nullptr;
    // Set before start, so code that runs during the start already sees this strip as current. The
    // previous current strip is not hidden here, and update still serves its page.
    m_currentStrip = strip;
    strip->start();
    return strip;
}

void TutorialManager::hideStrip()
{
    TutorialStrip* strip = m_currentStrip;
    // Cleared before hide, so a strip that is shown in reaction to the hiding stays the current
    // one.
    m_currentStrip = nullptr;
    if (strip)
        strip->hide();
}

TutorialPage* TutorialManager::getCurrentPage() const
{
    return m_currentStrip ? m_currentStrip->getCurrentPage() : nullptr;
}

void TutorialManager::update(const double& seconds)
{
    // Pages may start, hide or register strips while they update: walk a held copy.
    std::vector<TutorialStrip*> strips = m_strips;
    // Every strip is held before the first page runs, as a page may drop a strip whose turn is
    // still to come. Strips registered meanwhile get their first update in the next call.
    for (TutorialStrip* strip : strips)
        strip->addRef();
    // The page is asked for at the strip's turn, so a page change made earlier in this loop
    // already counts.
    for (TutorialStrip* strip : strips)
        if (TutorialPage* page = strip->getCurrentPage())
            page->update(seconds);
    for (TutorialStrip* strip : strips)
        strip->release();
}

void TutorialManager::recordPicture(PictureRecord& record) const
{
    // Only a page that is shown hangs on its window, and only such a page draws.
    for (const TutorialStrip* strip : m_strips)
        for (const TutorialPage* page : strip->getPages())
            page->recordPicture(record);
}

} // namespace Lanthorn
