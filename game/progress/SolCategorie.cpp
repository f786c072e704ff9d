#include "game/progress/SolCategorie.h"

#include "engine/core/XMLNode.h"
#include "game/progress/SolSolitaire.h"

namespace Solitaire {

namespace {

// The campaign's chapters and levels are numbered twice: by their place (the map's rows and the
// profile's records) and by their names "KAPITEL_<n>" and "LEVEL_<m>" (starting a level, the
// tooltips). A chapter or level whose name does not carry its place is logged.
void checkNumbering(const Lanthorn::XMLNode& node, const CatalogueReader& reader, const wchar_t* element,
                    const std::wstring& prefix)
{
    std::size_t place = 0;
    for (const Lanthorn::XMLNode* child : node.children()) {
        if (child->getName() != element)
            continue;
        const std::wstring expected = prefix + std::to_wstring(place++);
        const Lanthorn::XMLAttribute* name = child->getAttribute(L"NAME");
        const std::wstring actual = name ? name->getValue() : std::wstring();
        if (actual != expected)
            reader.report(*child, L"\"" + actual + L"\" stands at the campaign's place of \"" + expected +
                                      L"\": the map counts by place, a level starts by name, so they will not agree");
    }
}

} // namespace

SolCategorie::SolCategorie(Lanthorn::XMLNode& node, const CatalogueReader& reader) : Lanthorn::NamedObject(node)
{
    textId = L"CAT_" + getName();
    for (Lanthorn::XMLNode* child : node.children()) {
        if (child->getName() != L"GAME")
            continue;
        child->markRead();
        m_games.push_back(new SolSolitaire(*child, reader));
    }
    if (getName() == L"KAMPAGNE") {
        checkNumbering(node, reader, L"GAME", L"KAPITEL_");
        for (const Lanthorn::XMLNode* child : node.children())
            if (child->getName() == L"GAME")
                checkNumbering(*child, reader, L"VARIANTE", L"LEVEL_");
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
