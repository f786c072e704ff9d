// Readable dumps of cards and of the table (see TableDump.h).

#include "game/table/TableDump.h"

#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenstapel.h"
#include "game/table/RuleWords.h"

#include <vector>

namespace Solitaire {

// Turns cards and piles into plain text that can be compared. dumpKarte builds one bracketed text
// from a card's state, adding marks in a fixed order. dumpTable strings these together pile by
// pile, then collects the cards without a pile.
std::wstring dumpKarte(const Karte& karte)
{
    std::wstring text = L"[" + farbeToString(karte.getFarbe()) + L" ";
    if (karte.getFarbe() == FARBE_EXTRA)
        text += std::to_wstring(int(karte.getWert()));
    else
        text += wertToString(karte.getWert());
    text += karte.isVisible() ? L" ^" : L" v";
    if (karte.isLocked())
        text += L" L";
    if (karte.isWildcard())
        text += L" W";
    if (karte.isJoker())
        text += L" J";
    if (!karte.getUserName().empty())
        text += L" " + karte.getUserName();
    return text + L"]";
}

std::wstring dumpTable(const Kartenmanager& manager)
{
    std::wstring text;
    std::vector<Karte*> karten;
    for (Kartenstapel* stapel : manager.getStapel()) {
        // Even an empty, nameless pile writes its colon, so the text is empty only before the
        // first pile.
        if (!text.empty())
            text += L"\n";
        text += stapel->getName() + L":";
        stapel->getKarten(karten, true, true);
        if (!karten.empty())
            text += L" ";
        for (Karte* karte : karten)
            text += dumpKarte(*karte);
    }
    std::wstring loose;
    for (Karte* karte : manager.getKarten())
        if (!karte->getStapel())
            loose += dumpKarte(*karte);
    // The std::wstring in the middle makes the + signs join strings, since both choices before it
    // are plain literals.
    if (!loose.empty())
        text += (text.empty() ? L"" : L"\n") + std::wstring(L"(none): ") + loose;
    return text;
}

} // namespace Solitaire
