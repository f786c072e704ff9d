#include "game/progress/SolCategorie.h"

#include "engine/core/XMLNode.h"
#include "game/progress/SolSolitaire.h"

namespace Solitaire {

SolCategorie::SolCategorie(Lanthorn::XMLNode& node, const CatalogueReader& reader) : Lanthorn::NamedObject(node)
{
    textId = L"CAT_" + getName();
    for (Lanthorn::XMLNode* child : node.children()) {
        if (child->getName() != L"GAME")
            continue;
        child->markRead();
        m_games.push_back(new SolSolitaire(*child, reader));
    }
    reader.readText(node, L"TEXT_ID", textId);
    reader.readBool(node, L"SHOW_EXTRA_BANNER", showExtraBanner);
    reader.readBool(node, L"SHOW_IN_AUSWAHL", showInAuswahl);
    reader.readBool(node, L"IS_STORY", isStory);
    reader.readOverrides(node, overrides);
    reader.readInt16(node, L"ALTERNATIV_HG", alternativHg);
}

SolCategorie::~SolCategorie()
{
    for (SolSolitaire* game : m_games)
        game->release();
}

} // namespace Solitaire
