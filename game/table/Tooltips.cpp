// The tooltips of cards and piles: the texts the table shows when the cursor rests on a card
// or a pile, telling the player what the object is, whether a card can be moved and what may
// be put on it.
//
// The texts come from the language manager by key, the rule words turn into player texts
// through RuleWords, and a pile's rules are resolved against the card the next card would lie
// on. The per-frame table update asks for the text of the object under the cursor and hands
// it to the screens. Lines are joined with `tooltipSeparator`, which the game keeps in step
// with the style manager's tooltip placement.
//
// [SECTION] Separator and texts
// [SECTION] Pile tooltip
// [SECTION] Card tooltip

#include "game/table/Anordnung.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenstapel.h"
#include "game/table/StyleManager.h"

#include "engine/core/Text.h"
#include "engine/graphics/LanguageManager.h"

#include <algorithm>

namespace Solitaire {

// [SECTION] Separator and texts

std::wstring tooltipSeparator = L"\n";

namespace {

// The language manager the tooltips read (not owned); null: every text is empty.
Lanthorn::LanguageManager* g_tooltipLanguages = nullptr;

// The largest room a pile tooltip still mentions; more room counts as plenty.
constexpr unsigned MAX_ROOM_SHOWN = 13;

// The current language's text of a key; empty when the key is missing.
std::wstring tooltipStringOf(const wchar_t* key)
{
    return g_tooltipLanguages ? g_tooltipLanguages->getString(key) : std::wstring();
}

// Appends the text of a formatted key filled with one count, then the separator. Nothing is
// appended when the key is missing. The text goes through the typed formatter, so a
// translation that asks for other arguments shows a placeholder instead of reading garbage.
void appendCountLine(std::wstring& text, const wchar_t* key, const unsigned& count)
{
    if (!g_tooltipLanguages)
        return;
    const Lanthorn::Text* found = g_tooltipLanguages->getText(key);
    if (!found)
        return;
    text += found->format({count});
    text += tooltipSeparator;
}

// Removes the separator from the end of the text as long as the text ends with it.
void trimSeparators(std::wstring& text)
{
    const std::wstring& sep = tooltipSeparator;
    if (sep.empty())
        return;
    while (Lanthorn::endsWith(text, sep))
        text.erase(text.size() - sep.size());
}

// "<suit>, <suit>": the texts of the first `count` suits joined by ", ".
std::wstring joinFarben(const Farbe farben[3], const int& count)
{
    std::wstring text = farbeToText(farben[0]);
    for (int i = 1; i < count; ++i)
        text += L", " + farbeToText(farben[i]);
    return text;
}

// "<value>, <value>": the texts of the first `count` values joined by ", ".
std::wstring joinWerte(const Wert werte[3], const int& count)
{
    std::wstring text = wertToText(werte[0]);
    for (int i = 1; i < count; ++i)
        text += L", " + wertToText(werte[i]);
    return text;
}

// The cards lying under the card in its chain: the longest downward walk of the card graph.
int chainDepth(Karte& karte)
{
    int depth = 0;
    for (const Karte::KarteDistance& entry : karte.getRun(false, Kartenstapel::UNLIMITED, 0))
        depth = std::max(depth, entry.second);
    return depth;
}

} // namespace

std::wstring tooltipString(const std::wstring& key)
{
    return tooltipStringOf(key.c_str());
}

void useLanguageForTooltips(Lanthorn::LanguageManager* languages)
{
    g_tooltipLanguages = languages;
    if (!languages) {
        setRuleTextLookup(nullptr);
        return;
    }
    setRuleTextLookup([languages](const std::wstring& key) { return languages->getString(key); });
}

std::wstring tooltipSeparatorFor(const TooltipType& type)
{
    switch (type) {
    case TOOLTIP_TOP_WINDOW:
        return L" | ";
    case TOOLTIP_AT_CURSOR:
        return L"\n";
    default:
        return L" ";
    }
}

// [SECTION] Pile tooltip

std::wstring Kartenstapel::getTooltipText(const bool&, const bool& withRules, bool& acceptsMore)
{
    m_tooltipOutdated = false;
    const std::wstring& sep = tooltipSeparator;

    std::wstring text = tooltipStringOf(stapelTypToString(m_stapelTyp).c_str()) + sep;

    std::vector<Karte*> karten;
    getKarten(karten, true, true);
    const unsigned count = unsigned(karten.size());
    appendCountLine(text, count == 1 ? L"KARTENSTAPELSIZE_EZ" : L"KARTENSTAPELSIZE", count);

    const unsigned room = m_rootAnordnung ? m_rootAnordnung->getCapacity(true) : 0u;
    if (room != UNLIMITED && room <= MAX_ROOM_SHOWN)
        appendCountLine(text, room == 1 ? L"KARTENSTAPELRESTSIZE_EZ" : L"KARTENSTAPELRESTSIZE", room);

    if (withRules) {
        if (room == 0) {
            text += tooltipStringOf(L"AKZEPTIERT") + wertToText(WERT_NICHTS) + sep;
        } else {
            const Farbe f = m_acceptKartenFarbeLeer;
            const Wert w = m_acceptKartenWertLeer;
            if (f != FARBE_NICHTS && w != WERT_NICHTS)
                text += tooltipStringOf(L"AKZEPTIERT");
            if (f == FARBE_ALLES && w == WERT_ALLES)
                text += farbeToText(f) + sep;
            else if (f == FARBE_ALLES)
                text += wertToText(w) + sep;
            else if (w == WERT_ALLES)
                text += farbeToText(f) + sep;
            else if (f != FARBE_NICHTS && w != WERT_NICHTS)
                text += farbeToText(f) + L" " + wertToText(w) + sep;
        }
    }

    acceptsMore = room != 0;
    trimSeparators(text);
    return text;
}

// [SECTION] Card tooltip

namespace {

// Whether the pile pairs neighbouring cards the accordion way: pairs within the pile under
// the accordion suit and value rules.
bool isAccordionPairing(const Kartenstapel& stapel)
{
    return stapel.isPairs() && stapel.getAcceptInnerhalbStapel() &&
           stapel.getAcceptKartenFarbe() == FARBE_PAIR_ACCORDION &&
           stapel.getAcceptKartenWert() == WERT_PAIR_ACCORDION;
}

// The accordion line: "takes <suit> or <value> ( side by side or three cards apart )".
std::wstring accordionLine(const Karte& karte)
{
    const std::wstring oder = tooltipStringOf(L"ODER");
    return tooltipStringOf(L"AKZEPTIERT") + L" " + farbeToText(karte.getFarbe()) + L" " + oder + L" " +
           wertToText(karte.getWert()) + L" ( " + tooltipStringOf(L"BENACHBART") + L" " + oder + L" " +
           tooltipStringOf(L"3_KARTEN_ENTFERNT") + L" )";
}

// The accept line of the top card of a pile with room: what its pile's rules allow on it.
// Empty when the rules allow nothing there.
std::wstring acceptLine(Karte& karte, const Kartenstapel& stapel)
{
    Farbe farben[3] = {FARBE_NICHTS, FARBE_NICHTS, FARBE_NICHTS};
    const int farbenCount =
        std::clamp(resolveFarbeRule(stapel.getAcceptKartenFarbe(), karte.getFarbe(), stapel.isPairs(), farben), 1, 3);
    Wert werte[3] = {WERT_NICHTS, WERT_NICHTS, WERT_NICHTS};
    int werteCount = resolveWertRule(stapel.getAcceptKartenWert(), karte.getWert(), stapel.getWrapRange(),
                                     stapel.isPairs(), werte, chainDepth(karte));
    if (werteCount <= 0) {
        // A rule that sets no concrete value here (a limit such as "at most 7"): its own text.
        werte[0] = stapel.getAcceptKartenWert();
        werteCount = 1;
    }
    werteCount = std::min(werteCount, 3);

    if (farben[0] == FARBE_NICHTS || werte[0] == WERT_NICHTS)
        return std::wstring();
    std::wstring line = tooltipStringOf(L"AKZEPTIERT");
    if (farben[0] == FARBE_ALLES && werte[0] == WERT_ALLES)
        line += joinFarben(farben, farbenCount);
    else if (farben[0] == FARBE_ALLES)
        line += joinWerte(werte, werteCount);
    else if (werte[0] == WERT_ALLES)
        line += joinFarben(farben, farbenCount);
    else
        line += joinFarben(farben, farbenCount) + L" " + joinWerte(werte, werteCount);
    return line;
}

} // namespace

std::wstring Karte::getTooltipText(const bool& withPile, const bool& withRules, bool& acceptsMore)
{
    m_tooltipOutdated = false;
    const std::wstring& sep = tooltipSeparator;
    Kartenstapel* stapel = m_stapel;

    std::wstring text;
    bool acceptFlag = true;
    if (withPile && stapel)
        text = stapel->getTooltipText(false, false, acceptFlag);

    if (!isVisible() || m_farbe == FARBE_EXTRA) {
        trimSeparators(text);
        return text;
    }

    if (withPile && stapel)
        text += sep;
    text += farbeToText(m_farbe) + L" " + wertToText(m_wert);

    if (stapel) {
        text += sep + tooltipStringOf(stapel->canPickUp(this) ? L"VERSCHIEBBAR" : L"NICHT_VERSCHIEBBAR");
        if (isAccordionPairing(*stapel)) {
            text += sep + L"\n" + accordionLine(*this);
        } else if (m_kartenAbove.empty() && withRules && acceptsMore) {
            if (!acceptFlag) {
                text += sep + tooltipStringOf(L"AKZEPTIERT") + wertToText(WERT_NICHTS);
            } else {
                const std::wstring line = acceptLine(*this, *stapel);
                if (!line.empty())
                    text += sep + line;
            }
        }
    }

    trimSeparators(text);
    return text;
}

} // namespace Solitaire
