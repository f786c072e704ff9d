#pragma once
// TableSolver::ModelGame and TableSolver::ModelSearch: the search on a model of the deal for
// Golf, the Spider variants and Forty Thieves. The model reads the dealt table once into
// plain card lists and plays the variant's rules on them, millions of positions in seconds;
// the way found is then played on the table through the mouse path and counts only when the
// table ends the game as won.

#include "tools/tablesolver/SearchOptions.h"
#include "tools/tablesolver/TableSearch.h"
#include "tools/tablesolver/TablePlayer.h"

#include "engine/core/Text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <queue>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace TableSolver {

using namespace Solitaire;

// The variants the model knows the rules of.
enum class ModelRules { Golf, Spider, FortyThieves };

// [SECTION] Campaign levels

// The variant whose rules a file plays by: a campaign level ("Kampagne/GolfLanternPath", a
// file of data/Level/Kampagne) plays by those of the variant its name starts with, so the model
// of Golf, Spider or Forty Thieves searches it too; any other name stands for itself.
inline std::string modelRulesName(const std::string& variant)
{
    const std::string folder = "Kampagne/";
    if (variant.rfind(folder, 0) != 0)
        return variant;
    const std::string level = variant.substr(folder.size());
    for (const char* family : {"Golf", "Spider", "FortyThieves"})
        if (level.rfind(family, 0) == 0)
            return family;
    return level;
}

// One card of the model: the name the table gives it, its suit and its value (0 = ace).
struct ModelKarte {
    std::wstring name;
    int farbe = 0;
    int wert = 0;
    int kind = 0; // the same number for the cards of one name
};

// A move of the model: `count` cards from pile `from` onto pile `to`; a deal from the stock
// has `to` = -1.
struct ModelMove {
    std::int8_t from = -1;
    std::int8_t to = -1;
    std::int8_t count = 0;
};

// The model's piles: per pile the card numbers from bottom to top, each with FACE_UP when the
// card shows.
using ModelPiles = std::vector<std::string>;
inline constexpr unsigned char FACE_UP = 0x80;
inline constexpr unsigned char KARTE_BITS = 0x7f;

// A variant's deal as plain card lists, with its rules, so that a search can try millions of
// positions without the table. It reads the dealt table once, and writes its moves back as the
// player's actions; the table then checks the way found.
class ModelGame {
public:
    // The weights of the score (see score()); the environment can change them for a run.
    struct Weights {
        double spiderFaceDown = 10.0;   // a face-down card
        double spiderBreak = 5.0;       // a card not lying on one a value higher
        double spiderEmpty = 10.0;      // an empty column
        double spiderRun = 1.0;         // times the square of a run's length in one suit
        double spiderFoundation = 40.0; // a card on a foundation
        double stuck = 10.0;            // a card that can no longer be named, for each card under it
        double spiderStock = 3.0;       // a card still in the stock
        double wasteKarte = 2.0;        // Forty Thieves: a card in the waste
        double wasteBuried = 0.5;       // Forty Thieves: a card above a low one in the waste
    } weights;

    // Reads the table as dealt; false for a variant without a model.
    bool load(const std::string& variant)
    {
        if (variant == "Golf")
            m_rules = ModelRules::Golf;
        else if (variant.rfind("Spider", 0) == 0)
            m_rules = ModelRules::Spider;
        else if (variant == "FortyThieves")
            m_rules = ModelRules::FortyThieves;
        else
            return false;
        const int columns = m_rules == ModelRules::Golf ? 7 : 10;
        for (int i = 1; i <= columns; ++i)
            m_names.push_back(L"T" + std::to_wstring(i));
        m_foundationBegin = int(m_names.size());
        if (m_rules == ModelRules::Golf) {
            m_names.push_back(L"F");
        } else {
            for (int i = 1; i <= 8; ++i)
                m_names.push_back(L"F" + std::to_wstring(i));
        }
        m_foundationEnd = int(m_names.size());
        m_stock = int(m_names.size());
        m_names.push_back(L"STOCK");
        if (m_rules == ModelRules::FortyThieves) {
            m_waste = int(m_names.size());
            m_names.push_back(L"WASTE");
        }
        m_columns = columns;
        std::vector<Karte*> karten;
        for (const std::wstring& name : m_names) {
            Kartenstapel* stapel = TablePlayer::findStapel(name);
            if (!stapel)
                return false;
            stapel->getKarten(karten, true, true);
            std::string pile;
            for (Karte* karte : karten) {
                // A star card (a campaign level's) leaves the table by itself once nothing
                // covers it, so the model plays without it.
                if (karte->getFarbe() == FARBE_EXTRA)
                    continue;
                pile.push_back(char(int(m_karten.size()) | (karte->isVisible() ? FACE_UP : 0)));
                m_karten.push_back({karte->getName(), karte->getFarbe(), karte->getWert(),
                                    karte->getFarbe() * 13 + karte->getWert()});
            }
            m_start.push_back(pile);
        }
        m_twoDecks = m_karten.size() > 52;
        return m_karten.size() <= KARTE_BITS;
    }

    const ModelPiles& start() const { return m_start; }

    // The moves of a position, the likely better ones first.
    void moves(const ModelPiles& piles, std::vector<ModelMove>& out, const bool& withStock) const
    {
        out.clear();
        switch (m_rules) {
        case ModelRules::Golf:
            golfMoves(piles, out);
            break;
        case ModelRules::Spider:
            spiderMoves(piles, out);
            if (out.size() == 1 && out[0].count == 13)
                return; // a finished run goes to a foundation before anything else
            break;
        case ModelRules::FortyThieves:
            fortyMoves(piles, out);
            break;
        }
        if (withStock && !piles[m_stock].empty())
            out.push_back({std::int8_t(m_stock), -1, 1});
    }

    // Carries a move out as the table would, turning up a card laid bare.
    void apply(ModelPiles& piles, const ModelMove& move) const
    {
        std::string& stock = piles[m_stock];
        if (move.to < 0) {
            if (m_rules == ModelRules::Spider) {
                for (int i = 0; i < m_columns && !stock.empty(); ++i) {
                    piles[i].push_back(char(stock.back() | FACE_UP));
                    stock.pop_back();
                }
            } else {
                const int onto = m_rules == ModelRules::Golf ? m_foundationBegin : m_waste;
                piles[onto].push_back(char(stock.back() | FACE_UP));
                stock.pop_back();
            }
            return;
        }
        std::string& from = piles[move.from];
        piles[move.to].append(from, from.size() - move.count, move.count);
        from.resize(from.size() - move.count);
        if (!from.empty())
            from.back() = char(from.back() | FACE_UP);
    }

    // True when the position is won.
    bool won(const ModelPiles& piles) const
    {
        if (m_rules == ModelRules::Golf) {
            for (int i = 0; i < m_columns; ++i)
                if (!piles[i].empty())
                    return false;
            return true;
        }
        return onFoundations(piles) == int(m_karten.size());
    }

    // The cards on the foundations (Golf: on its one foundation).
    int onFoundations(const ModelPiles& piles) const
    {
        std::size_t count = 0;
        for (int i = m_foundationBegin; i < m_foundationEnd; ++i)
            count += piles[i].size();
        return int(count);
    }

    // The position's worth for the best-first search (higher is better).
    double score(const ModelPiles& piles) const
    {
        double score = 0.0;
        for (int i = m_foundationBegin; i < m_foundationEnd; ++i)
            score += (m_rules == ModelRules::Spider ? weights.spiderFoundation : 10.0) * double(piles[i].size());
        for (int i = 0; i < m_columns; ++i)
            score += columnScore(piles[i]);
        // Spider: a card still in the stock is worth keeping there while the columns can be
        // put in order first.
        if (m_rules == ModelRules::Spider)
            score += weights.spiderStock * double(piles[m_stock].size());
        // Forty Thieves: a card in the waste waits until every card above it has gone; low
        // cards waiting there cost the most.
        if (m_waste >= 0) {
            const std::string& waste = piles[m_waste];
            for (std::size_t k = 0; k < waste.size(); ++k) {
                const double low = double(13 - kartenOf(waste[k]).wert) / 13.0;
                score -= weights.wasteKarte + weights.wasteBuried * low * double(waste.size() - 1 - k);
            }
        }
        return score;
    }

    // One column's part of the score.
    double columnScore(const std::string& column) const
    {
        if (column.empty())
            return m_rules == ModelRules::Spider ? weights.spiderEmpty : 15.0;
        double score = 0.0;
        int run = 1; // the cards of the run in one suit that ends at card k
        for (std::size_t k = 0; k < column.size(); ++k) {
            const ModelKarte& karte = kartenOf(column[k]);
            if (m_rules == ModelRules::Golf) {
                score -= 10.0 + 0.5 * double(column.size() - 1 - k);
                continue;
            }
            if (!faceUp(column[k])) {
                score -= m_rules == ModelRules::Spider ? weights.spiderFaceDown : 6.0;
                continue;
            }
            // A face-up namesake lower in the column: neither card can be named again, so the
            // cards from here down are stuck while both lie there.
            if (m_twoDecks)
                for (std::size_t j = 0; j < k; ++j)
                    if (faceUp(column[j]) && kartenOf(column[j]).kind == karte.kind)
                        score -= weights.stuck * double(k + 1);
            const bool onNext = k > 0 && faceUp(column[k - 1]) && kartenOf(column[k - 1]).wert == karte.wert + 1;
            const bool sameFarbe = onNext && kartenOf(column[k - 1]).farbe == karte.farbe;
            if (m_rules == ModelRules::Spider) {
                // A card not in order on the one below it has to move again; a long run in one
                // suit is worth more than its pairs.
                if (k > 0 && faceUp(column[k - 1]))
                    score += sameFarbe ? 1.0 : (onNext ? -2.0 : -weights.spiderBreak);
                run = sameFarbe ? run + 1 : 1;
                if (k + 1 == column.size() || !faceUp(column[k + 1]) ||
                    kartenOf(column[k + 1]).farbe != karte.farbe || kartenOf(column[k + 1]).wert + 1 != karte.wert)
                    score += weights.spiderRun * double(run * run);
            } else if (sameFarbe) {
                score += 3.0;
            } else {
                // Low cards go to the foundations first: each card above one costs.
                score -= 0.4 * double(13 - karte.wert) / 13.0 * double(column.size() - 1 - k);
            }
        }
        return score;
    }

    // A hash of the position in which the order of the columns and of the foundations does not
    // count.
    std::size_t key(const ModelPiles& piles) const
    {
        std::vector<std::string_view> columns(piles.begin(), piles.begin() + m_columns);
        std::vector<std::string_view> foundations(piles.begin() + m_foundationBegin, piles.begin() + m_foundationEnd);
        if (m_rules != ModelRules::Golf) {
            std::sort(columns.begin(), columns.end());
            std::sort(foundations.begin(), foundations.end());
        } else if (!foundations[0].empty()) {
            foundations[0] = foundations[0].substr(foundations[0].size() - 1); // only the top card plays on
        }
        std::string text;
        for (const auto* part : {&columns, &foundations})
            for (std::string_view pile : *part) {
                text.append(pile);
                text.push_back('\xff');
            }
        for (std::size_t i = m_foundationEnd; i < piles.size(); ++i)
            text.push_back(char(piles[i].size()));
        return std::hash<std::string>()(text);
    }

    // The player's action for a move from the position.
    std::wstring describe(const ModelPiles& piles, const ModelMove& move) const
    {
        if (move.to < 0)
            return L"click STOCK";
        const std::string& from = piles[move.from];
        // A finished Spider run goes by a right click on its column (its king may share its
        // name with another card there).
        if (m_rules == ModelRules::Spider && move.to >= m_foundationBegin)
            return L"right " + m_names[move.from];
        const char bottom = from[from.size() - move.count];
        if (!nameable(piles, bottom, move.from))
            return L"double " + m_names[move.from];
        return reference(bottom, move.from) + L" > " + m_names[move.to];
    }

    // The position as text, pile by pile ("v" marks a face-down card).
    std::string dump(const ModelPiles& piles) const
    {
        std::string text;
        for (std::size_t i = 0; i < piles.size(); ++i) {
            text += Lanthorn::toUtf8(m_names[i]) + ":";
            for (const char code : piles[i])
                text += " " + Lanthorn::toUtf8(kartenOf(code).name) + (faceUp(code) ? "" : " v");
            text += "\n";
        }
        return text;
    }

    // All piles in one string (to keep a position small), and back.
    static std::string pack(const ModelPiles& piles)
    {
        std::string text;
        for (const std::string& pile : piles) {
            text.append(pile);
            text.push_back('\xff');
        }
        return text;
    }
    static void unpack(const std::string& text, ModelPiles& piles)
    {
        std::size_t begin = 0;
        for (std::string& pile : piles) {
            const std::size_t end = text.find('\xff', begin);
            pile.assign(text, begin, end - begin);
            begin = end + 1;
        }
    }

private:
    static bool faceUp(const char& code) { return (code & FACE_UP) != 0; }
    const ModelKarte& kartenOf(const char& code) const { return m_karten[code & KARTE_BITS]; }

    // How an action names the card on pile `pile` (with "@pile" when there are two decks).
    std::wstring reference(const char& code, const int& pile) const
    {
        const std::wstring& name = kartenOf(code).name;
        return m_twoDecks ? name + L"@" + m_names[pile] : name;
    }

    // False when the action's name of the face-up card `code` on the pile would not single it
    // out (another face-up card of its name lies on the same pile).
    bool nameable(const ModelPiles& piles, const char& code, const int& pile) const
    {
        if (!m_twoDecks)
            return true;
        const int kind = kartenOf(code).kind;
        int named = 0;
        int up = 0;
        for (const char other : piles[pile])
            if (kartenOf(other).kind == kind) {
                ++named;
                up += faceUp(other) ? 1 : 0;
            }
        return named == 1 || up == 1;
    }

    // Where a double click on pile `from` sends its top card: the first pile in the table's
    // order (foundations, then columns) that takes it; -1 when none does.
    int doubleTarget(const ModelPiles& piles, const int& from) const
    {
        const ModelKarte& karte = kartenOf(piles[from].back());
        if (m_rules == ModelRules::FortyThieves)
            for (int f = m_foundationBegin; f < m_foundationEnd; ++f) {
                const std::string& foundation = piles[f];
                if (foundation.empty() ? karte.wert == WERT_ASS
                                       : kartenOf(foundation.back()).farbe == karte.farbe &&
                                             kartenOf(foundation.back()).wert + 1 == karte.wert)
                    return f;
            }
        for (int to = 0; to < m_columns; ++to) {
            if (to == from)
                continue;
            const std::string& target = piles[to];
            if (target.empty())
                return to;
            const ModelKarte& top = kartenOf(target.back());
            if (top.wert == karte.wert + 1 && (m_rules == ModelRules::Spider || top.farbe == karte.farbe))
                return to;
        }
        return -1;
    }

    // False when a card of the `count` on top of pile `from` has a face-up namesake on pile `to`:
    // then neither could be named in an action again while both lie there.
    bool keepsNames(const ModelPiles& piles, const int& from, const int& count, const int& to) const
    {
        if (!m_twoDecks)
            return true;
        const std::string& source = piles[from];
        for (std::size_t i = source.size() - count; i < source.size(); ++i)
            for (const char other : piles[to])
                if (faceUp(other) && kartenOf(other).kind == kartenOf(source[i]).kind)
                    return false;
        return true;
    }

    // Golf: a column's top card onto the foundation, one value higher or lower, nothing on a
    // king.
    void golfMoves(const ModelPiles& piles, std::vector<ModelMove>& out) const
    {
        const std::string& foundation = piles[m_foundationBegin];
        if (foundation.empty())
            return;
        const int top = kartenOf(foundation.back()).wert;
        if (top == WERT_KOENIG)
            return;
        for (int i = 0; i < m_columns; ++i)
            if (!piles[i].empty() && std::abs(kartenOf(piles[i].back()).wert - top) == 1)
                out.push_back({std::int8_t(i), std::int8_t(m_foundationBegin), 1});
    }

    // Spider: a run in one suit onto a card one higher (any suit) or onto an empty column; a
    // finished king-to-ace run must go to a foundation, and then that is the only move.
    void spiderMoves(const ModelPiles& piles, std::vector<ModelMove>& out) const
    {
        int emptyFoundation = -1;
        for (int i = m_foundationBegin; i < m_foundationEnd && emptyFoundation < 0; ++i)
            if (piles[i].empty())
                emptyFoundation = i;
        std::vector<ModelMove> toEmpty;
        for (int from = 0; from < m_columns; ++from) {
            const std::string& column = piles[from];
            const int size = int(column.size());
            if (size == 0 || !faceUp(column.back()))
                continue;
            int run = 1;
            while (run < size && faceUp(column[size - run - 1]) &&
                   kartenOf(column[size - run - 1]).farbe == kartenOf(column[size - run]).farbe &&
                   kartenOf(column[size - run - 1]).wert == kartenOf(column[size - run]).wert + 1)
                ++run;
            if (run == 13 && emptyFoundation >= 0) {
                out.assign(1, {std::int8_t(from), std::int8_t(emptyFoundation), 13});
                return;
            }
            for (int count = 1; count <= run; ++count) {
                const char bottom = column[size - count];
                if (!nameable(piles, bottom, from)) {
                    // No name for it: only a double click on the pile moves its top card.
                    const int to = count == 1 ? doubleTarget(piles, from) : -1;
                    if (to >= 0)
                        out.push_back({std::int8_t(from), std::int8_t(to), 1});
                    continue;
                }
                const int wert = kartenOf(bottom).wert;
                // Part of a run moves only onto a card of its suit; a whole run may leave a
                // card of another suit one higher (to free that card).
                const bool onNext = count < run;
                bool emptyTried = false;
                for (int to = 0; to < m_columns; ++to) {
                    if (to == from)
                        continue;
                    const std::string& target = piles[to];
                    if (target.empty()) {
                        if (emptyTried || count == size || onNext)
                            continue;
                        emptyTried = true;
                        toEmpty.push_back({std::int8_t(from), std::int8_t(to), std::int8_t(count)});
                        continue;
                    }
                    const ModelKarte& top = kartenOf(target.back());
                    if (top.wert != wert + 1)
                        continue;
                    if ((onNext && top.farbe != kartenOf(bottom).farbe) || !keepsNames(piles, from, count, to))
                        continue;
                    ModelMove move{std::int8_t(from), std::int8_t(to), std::int8_t(count)};
                    if (top.farbe == kartenOf(bottom).farbe)
                        out.insert(out.begin(), move);
                    else
                        out.push_back(move);
                }
            }
        }
        out.insert(out.end(), toEmpty.begin(), toEmpty.end());
    }

    // Forty Thieves: the top card of a column or of the waste onto a foundation (ace first, then
    // up in suit), onto a column's card one higher in its suit, or onto an empty column.
    void fortyMoves(const ModelPiles& piles, std::vector<ModelMove>& out) const
    {
        std::vector<ModelMove> later;
        for (int from = 0; from < m_columns || from == m_waste; from = from + 1 == m_columns ? m_waste : from + 1) {
            const std::string& source = piles[from];
            if (source.empty())
                continue;
            if (!nameable(piles, source.back(), from)) {
                // No name for it: only a double click on the pile moves it.
                if (const int to = doubleTarget(piles, from); to >= 0)
                    out.push_back({std::int8_t(from), std::int8_t(to), 1});
                continue;
            }
            const ModelKarte& karte = kartenOf(source.back());
            for (int f = m_foundationBegin; f < m_foundationEnd; ++f) {
                const std::string& foundation = piles[f];
                const bool fits = foundation.empty() ? karte.wert == WERT_ASS
                                                     : kartenOf(foundation.back()).farbe == karte.farbe &&
                                                           kartenOf(foundation.back()).wert + 1 == karte.wert;
                if (fits) {
                    out.push_back({std::int8_t(from), std::int8_t(f), 1});
                    break;
                }
            }
            bool emptyTried = false;
            for (int to = 0; to < m_columns; ++to) {
                if (to == from)
                    continue;
                const std::string& target = piles[to];
                if (target.empty()) {
                    if (emptyTried || (from < m_columns && source.size() == 1))
                        continue;
                    emptyTried = true;
                    later.push_back({std::int8_t(from), std::int8_t(to), 1});
                } else if (kartenOf(target.back()).farbe == karte.farbe &&
                           kartenOf(target.back()).wert == karte.wert + 1 && keepsNames(piles, from, 1, to)) {
                    out.push_back({std::int8_t(from), std::int8_t(to), 1});
                }
            }
        }
        out.insert(out.end(), later.begin(), later.end());
    }

    ModelRules m_rules = ModelRules::Golf;
    std::vector<std::wstring> m_names; // the piles: columns, foundations, stock, waste
    std::vector<ModelKarte> m_karten;
    ModelPiles m_start;
    int m_columns = 0;
    int m_foundationBegin = 0;
    int m_foundationEnd = 0;
    int m_stock = 0;
    int m_waste = -1;
    bool m_twoDecks = false;
};

// Best-first search over the model: the position of the highest score (less a little per
// move) is expanded next; a hash of every position seen keeps it from coming back. Returns
// the actions of the first win found (with --shortest: of the shortest in the budget), made
// shorter where it can be, and checked on the table.
class ModelSearch {
public:
    ModelSearch(const Options& options, const unsigned& game) : m_options(options), m_game(game) {}

    Result run()
    {
        const auto started = std::chrono::steady_clock::now();
        TablePlayer player;
        if (!player.startShipped(m_options.sourceDir, m_options.variant, std::to_wstring(m_game)) ||
            !m_model.load(modelRulesName(m_options.variant))) {
            std::fprintf(stderr, "%s: no model of the deal\n", m_options.variant.c_str());
            return m_result;
        }
        ModelGame::Weights& w = m_model.weights;
        if (const char* text = std::getenv("TABLESOLVER_SPIDER_WEIGHTS"))
            std::sscanf(text, "%lf %lf %lf %lf %lf %lf %lf", &w.spiderFaceDown, &w.spiderBreak, &w.spiderEmpty,
                        &w.spiderRun, &w.spiderFoundation, &w.stuck, &w.spiderStock);
        if (const char* text = std::getenv("TABLESOLVER_WASTE_WEIGHTS"))
            std::sscanf(text, "%lf %lf", &w.wasteKarte, &w.wasteBuried);
        search();
        if (m_result.won)
            check(player);
        m_result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return m_result;
    }

private:
    struct ModelNode {
        int parent = -1;
        ModelMove move;
        int depth = 0;
        double score = 0.0;
    };

    // With a beam, the search goes in stages: each stage searches best first without dealing
    // from the stock, from the positions the stage starts with, until its budget is spent; the
    // best positions of the stage then deal, and they start the next stage. Without a beam it
    // is one best-first search in which a deal is a move like any other.
    void search()
    {
        const ModelPiles& start = m_model.start();
        m_nodes.assign(1, ModelNode());
        m_nodes[0].score = m_model.score(start);
        m_packed.assign(1, ModelGame::pack(start));
        m_seen = {m_model.key(start)};
        std::vector<int> frontier{0};
        ModelPiles piles = start;
        while (!frontier.empty() && !m_result.won && int(m_nodes.size()) < m_options.nodes) {
            std::vector<int> stage = bestFirst(frontier, m_options.beam > 0);
            if (m_result.won || m_options.beam == 0)
                break;
            std::stable_sort(stage.begin(), stage.end(),
                             [this](const int& a, const int& b) { return m_nodes[a].score > m_nodes[b].score; });
            frontier.clear();
            for (const int node : stage) {
                if (int(frontier.size()) >= m_options.beam)
                    break;
                ModelGame::unpack(m_packed[node], piles);
                std::vector<ModelMove> moves;
                m_model.moves(piles, moves, true);
                if (moves.empty() || moves.back().to >= 0)
                    continue; // no stock left
                if (const int child = addChild(node, piles, moves.back()); child >= 0)
                    frontier.push_back(child);
            }
            std::fprintf(stderr, "  stage: %zu positions, best score %.1f, %zu dealt on, %zu positions in all\n",
                         stage.size(), stage.empty() ? 0.0 : m_nodes[stage[0]].score, frontier.size(), m_nodes.size());
            if (m_options.verbose && !stage.empty()) {
                ModelGame::unpack(m_packed[stage[0]], piles);
                std::fprintf(stderr, "%s", m_model.dump(piles).c_str());
            }
            for (const int node : stage)
                std::string().swap(m_packed[node]);
        }
        m_result.nodes = int(m_nodes.size());
        if (m_options.verbose && !m_result.won)
            printBest();
    }

    // Prints the position of the best score the search reached (to see where it got stuck).
    void printBest() const
    {
        int best = 0;
        for (int i = 0; i < int(m_nodes.size()); ++i)
            if (m_nodes[i].score > m_nodes[best].score)
                best = i;
        std::vector<ModelMove> moves;
        for (int node = best; node > 0; node = m_nodes[node].parent)
            moves.push_back(m_nodes[node].move);
        ModelPiles piles = m_model.start();
        for (auto it = moves.rbegin(); it != moves.rend(); ++it)
            m_model.apply(piles, *it);
        std::fprintf(stderr, "best position (score %.1f, depth %d):\n%s", m_nodes[best].score, m_nodes[best].depth,
                     m_model.dump(piles).c_str());
    }

    // One best-first search from the frontier (without deals when `stage`); returns the nodes
    // it reached, the frontier included.
    std::vector<int> bestFirst(const std::vector<int>& frontier, const bool& stage)
    {
        std::vector<int> reached = frontier;
        std::priority_queue<std::pair<double, int>> queue;
        for (const int node : frontier)
            queue.push({m_nodes[node].score, node});
        // The last stage (nothing left to deal) may spend what is left of the whole budget.
        ModelPiles first = m_model.start();
        ModelGame::unpack(m_packed[frontier[0]], first);
        std::vector<ModelMove> moves;
        m_model.moves(first, moves, true);
        const bool last = moves.empty() || moves.back().to >= 0;
        const std::size_t budget = std::size_t(stage && !last ? m_options.stageNodes : m_options.nodes);
        ModelPiles piles = m_model.start();
        while (!queue.empty() && reached.size() < budget && int(m_nodes.size()) < m_options.nodes) {
            const int at = queue.top().second;
            queue.pop();
            ModelGame::unpack(m_packed[at], piles);
            if (!stage)
                std::string().swap(m_packed[at]);
            m_model.moves(piles, moves, !stage);
            for (const ModelMove& move : moves) {
                const int child = addChild(at, piles, move);
                if (child < 0)
                    continue;
                if (m_result.won && !m_options.shortest)
                    return reached;
                reached.push_back(child);
                queue.push({m_nodes[child].score, child});
            }
        }
        return reached;
    }

    // The position a move leads to from a node's position, as a new node; -1 when seen before.
    // A won position ends the search.
    int addChild(const int& parent, const ModelPiles& piles, const ModelMove& move)
    {
        // With --shortest, once a way is known no position as deep as it is worth a look.
        if (m_result.won && m_nodes[parent].depth + 1 >= int(m_result.actions.size()))
            return -1;
        m_next = piles;
        m_model.apply(m_next, move);
        if (!m_seen.insert(m_model.key(m_next)).second)
            return -1;
        ModelNode child{parent, move, m_nodes[parent].depth + 1, 0.0};
        child.score = m_model.score(m_next) + m_options.depthWeight * double(child.depth);
        m_nodes.push_back(child);
        m_packed.push_back(ModelGame::pack(m_next));
        const int index = int(m_nodes.size()) - 1;
        m_result.mostOnZiel = std::max(m_result.mostOnZiel, m_model.onFoundations(m_next));
        if (m_model.won(m_next)) {
            const std::vector<std::wstring> known = m_result.actions;
            m_result.won = true;
            m_result.actions.clear();
            path(index);
            if (!known.empty() && known.size() <= m_result.actions.size())
                m_result.actions = known;
        }
        return index;
    }

    // The actions from the deal to a node, named in the positions they start from.
    void path(int node)
    {
        std::vector<ModelMove> moves;
        for (; node > 0; node = m_nodes[node].parent)
            moves.push_back(m_nodes[node].move);
        std::reverse(moves.begin(), moves.end());
        // (The merging and leaving out try each move against the whole way: only for ways of
        // a sensible length.)
        constexpr std::size_t LONGEST_TO_SHORTEN = 2000;
        if (m_result.won) {
            while (cutDetours(moves) ||
                   (moves.size() <= LONGEST_TO_SHORTEN && (mergeMoves(moves) || dropMoves(moves)))) {
            }
        }
        ModelPiles piles = m_model.start();
        for (const ModelMove& move : moves) {
            m_result.actions.push_back(m_model.describe(piles, move));
            m_model.apply(piles, move);
        }
    }

    static bool sameMove(const ModelMove& a, const ModelMove& b)
    {
        return a.from == b.from && a.to == b.to && a.count == b.count;
    }

    // Cuts the detours of a won way: where the way comes back to a position, or where one move
    // from a position reaches a later position of the way, the moves in between go. True when
    // the way got shorter.
    bool cutDetours(std::vector<ModelMove>& moves) const
    {
        ModelPiles piles = m_model.start();
        std::unordered_map<std::string, int> last{{ModelGame::pack(piles), 0}};
        for (std::size_t i = 0; i < moves.size(); ++i) {
            m_model.apply(piles, moves[i]);
            last[ModelGame::pack(piles)] = int(i) + 1;
        }
        std::vector<ModelMove> shorter;
        std::vector<ModelMove> options;
        ModelPiles at = m_model.start();
        ModelPiles next;
        int i = 0;
        while (i < int(moves.size())) {
            const int again = last[ModelGame::pack(at)];
            if (again > i) {
                i = again;
                continue;
            }
            int reach = i + 1;
            ModelMove chosen = moves[i];
            m_model.moves(at, options, true);
            for (const ModelMove& option : options) {
                next = at;
                m_model.apply(next, option);
                const auto found = last.find(ModelGame::pack(next));
                if (found != last.end() && found->second > reach) {
                    reach = found->second;
                    chosen = option;
                }
            }
            shorter.push_back(chosen);
            m_model.apply(at, chosen);
            i = reach;
        }
        const bool cut = shorter.size() < moves.size();
        moves = shorter;
        return cut;
    }

    // True when the moves can all be made one after the other from the deal and then win.
    bool wins(const std::vector<ModelMove>& moves) const
    {
        ModelPiles piles = m_model.start();
        std::vector<ModelMove> options;
        for (const ModelMove& move : moves) {
            m_model.moves(piles, options, true);
            if (std::none_of(options.begin(), options.end(),
                             [&](const ModelMove& option) { return sameMove(option, move); }))
                return false;
            m_model.apply(piles, move);
        }
        return m_model.won(piles);
    }

    // Where a won way moves the same cards twice (A to B, later B to C), tries them as one move
    // (A to C at the first place). True when the way got shorter.
    bool mergeMoves(std::vector<ModelMove>& moves) const
    {
        // The card at the bottom of each move's cards (-1 for a deal).
        std::vector<int> moved;
        ModelPiles piles = m_model.start();
        for (const ModelMove& move : moves) {
            const std::string& from = piles[move.from];
            moved.push_back(move.to < 0 ? -1 : int(from[from.size() - move.count] & KARTE_BITS));
            m_model.apply(piles, move);
        }
        bool merged = false;
        for (std::size_t i = 0; i < moves.size(); ++i) {
            if (moved[i] < 0)
                continue;
            for (std::size_t j = i + 1; j < moves.size(); ++j) {
                if (moves[j].to < 0 || moves[j].from == moves[i].to || moves[j].to == moves[i].to) {
                    if (moved[j] == moved[i] && moves[j].from == moves[i].to && moves[j].count == moves[i].count &&
                        moves[j].to != moves[i].from) {
                        std::vector<ModelMove> trial = moves;
                        trial[i].to = moves[j].to;
                        trial.erase(trial.begin() + std::ptrdiff_t(j));
                        if (wins(trial)) {
                            moves = trial;
                            moved.erase(moved.begin() + std::ptrdiff_t(j));
                            merged = true;
                        }
                    }
                    break; // the first later move that touches the cards' pile ends the look
                }
            }
        }
        return merged;
    }

    // Leaves out single moves of a won way where the moves after it can still be made and still
    // win. True when the way got shorter.
    bool dropMoves(std::vector<ModelMove>& moves) const
    {
        bool dropped = false;
        std::vector<ModelMove> options;
        for (std::size_t skip = 0; skip < moves.size(); ++skip) {
            ModelPiles piles = m_model.start();
            bool legal = true;
            for (std::size_t i = 0; i < moves.size() && legal; ++i) {
                if (i == skip)
                    continue;
                m_model.moves(piles, options, true);
                legal = std::any_of(options.begin(), options.end(),
                                    [&](const ModelMove& option) { return sameMove(option, moves[i]); });
                if (legal)
                    m_model.apply(piles, moves[i]);
            }
            if (legal && m_model.won(piles)) {
                moves.erase(moves.begin() + std::ptrdiff_t(skip));
                dropped = true;
                --skip;
            }
        }
        return dropped;
    }

    // Plays the way found on the table; it counts only when the table ends the game as won.
    void check(TablePlayer& player)
    {
        for (const std::wstring& action : m_result.actions) {
            ++m_result.actionsPlayed;
            if (!player.perform(action)) {
                std::fprintf(stderr, "game %u: the table refuses \"%s\" (%s)\n", m_game,
                             Lanthorn::toUtf8(action).c_str(),
                             Lanthorn::toUtf8(player.lastError()).c_str());
                m_result.won = false;
                return;
            }
        }
        m_result.won = player.gameEndedCount() > 0 && player.gameWon();
        if (!m_result.won)
            std::fprintf(stderr, "game %u: the table does not end the game as won\n", m_game);
    }

    const Options& m_options;
    unsigned m_game;
    ModelGame m_model;
    Result m_result;
    std::vector<ModelNode> m_nodes;
    std::vector<std::string> m_packed; // the positions still wanted, packed
    std::unordered_set<std::size_t> m_seen;
    ModelPiles m_next;
};

} // namespace TableSolver
