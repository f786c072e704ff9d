// The highscore entry chosen on a highscore page, held by one reference (see HighscoreSelection.h).

#include "game/app/HighscoreSelection.h"

#include "game/progress/HighscoreEintrag.h"

namespace Solitaire {

HighscoreSelection::~HighscoreSelection()
{
    if (m_entry)
        m_entry->release();
}

HighscoreSelection& HighscoreSelection::operator=(HighscoreEintrag* entry)
{
    if (entry)
        entry->addRef();
    if (m_entry)
        m_entry->release();
    m_entry = entry;
    return *this;
}

} // namespace Solitaire
