/*
 * Takes one reference per listed window on construction and gives each back on destruction, so the
 * pointers seen through windows() stay valid for the holder's whole life.
 */
#include "engine/gui/GUIWindowRefs.h"

#include "engine/gui/GUIWindow.h"

#include <algorithm>

namespace Lanthorn {

GUIWindowRefs::GUIWindowRefs(GUIWindow* window)
{
    if (window) {
        window->addRef();
        m_inPlace[0] = window;
        m_count = 1;
    }
}

GUIWindowRefs::GUIWindowRefs(const std::vector<GUIWindow*>& windows) : m_count(windows.size())
{
    // m_first starts at the in-place array. A list of 9 or more windows has to redirect it to the
    // heap before the copy below writes through it.
    if (m_count > IN_PLACE) {
        m_onHeap.reset(new GUIWindow*[m_count]);
        m_first = m_onHeap.get();
    }
    std::copy(windows.begin(), windows.end(), m_first);
    // A window listed twice gets two references, which matches the one release per entry in the
    // destructor.
    for (std::size_t i = 0; i < m_count; ++i)
        m_first[i]->addRef();
}

GUIWindowRefs::~GUIWindowRefs()
{
    for (std::size_t i = 0; i < m_count; ++i)
        m_first[i]->release();
}

} // namespace Lanthorn
