#pragma once
// TableSolver::Search: the best-first search that plays on the card table itself. Each position
// is reached by carrying out the table's own move candidates through the TablePlayer (drags,
// clicks, double clicks at the cards' screen points); free undo steps take it back to an
// earlier position. Used by tablesolver for the variants without a model.
//
// [SECTION] Search tree
// [SECTION] Search

#include "tools/tablesolver/SearchOptions.h"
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

// [SECTION] Search tree

// One position reached: the action that led there from its parent, and what the search
// knows of it.
struct Node {
    int parent = -1;
    std::wstring action;
    int depth = 0;
    int undoPosition = 0; // the manager's undo cursor at the position
    std::size_t hash = 0; // of the table's dump
    double score = 0.0;
};

// The cards lying on goal piles.
inline int kartenOnZiel()
{
    int count = 0;
    for (Kartenstapel* stapel : TablePlayer::km()->getStapel())
        if (stapel->getIsZielStapel() != 0)
            count += int(stapel->getKartenCount());
    return count;
}

// The position's worth: cards on goal piles count most; in the columns, face-down cards and
// cards above low cards cost, empty columns and cards lying in the column's order help; cards
// in cells cost a little. The
// stock and the waste do not count, so turning the stock over gains nothing by itself. Each
// action on the way adds the depth weight (above 0 the search dives deep first, below 0 it
// prefers short ways).
inline double scoreTable(const int& depth, const double& depthWeight)
{
    double score = depthWeight * double(depth);
    std::vector<Karte*> karten;
    for (Kartenstapel* stapel : TablePlayer::km()->getStapel()) {
        stapel->getKarten(karten, true, true);
        if (stapel->getIsZielStapel() != 0) {
            score += 20.0 * double(karten.size());
        } else if (stapel->getStapelTyp() == STAPELTYP_ZELLE) {
            score -= 3.0 * double(karten.size());
        } else if (stapel->getStapelTyp() == STAPELTYP_TABLEAU) {
            if (karten.empty())
                score += 4.0;
            for (size_t i = 0; i < karten.size(); ++i) {
                // Low cards go to the goal piles first: each card above one costs more the
                // lower it is.
                const double low = double(13 - std::min(int(karten[i]->getWert()), 12)) / 13.0;
                score -= 0.5 * low * double(karten.size() - 1 - i);
                if (!karten[i]->isVisible())
                    score -= 4.0;
                else if (i > 0 && karten[i - 1]->isVisible() &&
                         stapel->matchesRule(karten[i - 1], karten[i], stapel->getAcceptKartenFarbe(),
                                             stapel->getAcceptKartenWert(), {}))
                    score += 1.0;
            }
        }
    }
    return score;
}

inline std::size_t hashTable()
{
    return std::hash<std::wstring>()(dumpTable(*TablePlayer::km()));
}

// [SECTION] Search

class Search {
public:
    Search(const Options& options, const unsigned& game) : m_options(options), m_gameName(std::to_wstring(game)) {}

    Result run()
    {
        const auto started = std::chrono::steady_clock::now();
        if (!dealAgain()) {
            std::fprintf(stderr, "%s\n", Lanthorn::toUtf8(m_player.lastError()).c_str());
            return m_result;
        }
        Node root;
        root.undoPosition = TablePlayer::km()->getUndoPosition();
        root.hash = hashTable();
        root.score = scoreTable(0, m_options.depthWeight);
        m_nodes.push_back(root);
        m_seen.insert(root.hash);
        m_queue.push({root.score, 0});
        while (!m_queue.empty() && int(m_nodes.size()) < m_options.nodes && !m_result.won) {
            const int next = m_queue.top().second;
            m_queue.pop();
            if (!goTo(next))
                continue;
            expand(next);
        }
        if (m_options.verbose && !m_result.won) {
            int best = 0;
            for (int i = 0; i < int(m_nodes.size()); ++i)
                if (m_nodes[i].score > m_nodes[best].score)
                    best = i;
            if (goTo(best)) {
                std::printf("best position (score %.1f, depth %d):\n%s\n", m_nodes[best].score, m_nodes[best].depth,
                            Lanthorn::toUtf8(dumpTable(*TablePlayer::km())).c_str());
                for (const MoveCandidate& candidate : TablePlayer::km()->getMoveCandidates())
                    std::printf("  %5.0f %+d  %s\n", candidate.weight, candidate.direction,
                                Lanthorn::toUtf8(TablePlayer::describe(candidate)).c_str());
            }
        }
        m_result.nodes = int(m_nodes.size());
        m_result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return m_result;
    }

private:
    bool dealAgain()
    {
        m_at = 0;
        return m_player.startShipped(m_options.sourceDir, m_options.variant, m_gameName);
    }

    // The actions from the deal to a node.
    std::vector<std::wstring> pathTo(int node) const
    {
        std::vector<std::wstring> path;
        for (; node > 0; node = m_nodes[node].parent)
            path.push_back(m_nodes[node].action);
        return {path.rbegin(), path.rend()};
    }

    bool play(const std::wstring& action)
    {
        ++m_result.actionsPlayed;
        return m_player.perform(action);
    }

    // Deals again and replays the way to the node.
    bool replayTo(const int& node)
    {
        if (!dealAgain())
            return false;
        for (const std::wstring& action : pathTo(node))
            if (!play(action))
                return false;
        m_at = node;
        return hashTable() == m_nodes[node].hash;
    }

    // Brings the table to the node: with undo steps back to the common ancestor and the
    // actions forward from there, else (or when the undo did not give the position back) by
    // replaying from the deal.
    bool goTo(const int& node)
    {
        if (m_dirty) {
            m_dirty = false;
            if (m_options.replay || TablePlayer::km()->getGameStatus() != GAMESTATUS_OPEN || !stepBackTo(m_at))
                return replayTo(node);
        }
        if (node == m_at)
            return true;
        if (m_options.replay || TablePlayer::km()->getGameStatus() != GAMESTATUS_OPEN)
            return replayTo(node);
        int up = m_at;
        std::vector<int> down;
        int target = node;
        while (m_nodes[up].depth > m_nodes[target].depth)
            up = m_nodes[up].parent;
        while (m_nodes[target].depth > m_nodes[up].depth) {
            down.push_back(target);
            target = m_nodes[target].parent;
        }
        while (up != target) {
            up = m_nodes[up].parent;
            down.push_back(target);
            target = m_nodes[target].parent;
        }
        if (!stepBackTo(up))
            return replayTo(node);
        for (auto it = down.rbegin(); it != down.rend(); ++it) {
            if (!play(m_nodes[*it].action) || hashTable() != m_nodes[*it].hash)
                return replayTo(node);
            m_at = *it;
        }
        return true;
    }

    // Free undo steps back to an ancestor's undo cursor; false when the table then differs
    // from the ancestor's.
    bool stepBackTo(const int& ancestor)
    {
        Kartenmanager* km = TablePlayer::km();
        const int steps = m_nodes[ancestor].undoPosition - km->getUndoPosition();
        if (steps != 0) {
            km->undo(steps, true, false);
            m_player.settle();
        }
        m_at = ancestor;
        if (hashTable() == m_nodes[ancestor].hash && km->getUndoPosition() == m_nodes[ancestor].undoPosition)
            return true;
        ++m_result.undoMismatches;
        return false;
    }

    // Tries every candidate of the position; new positions join the queue.
    void expand(const int& node)
    {
        std::vector<std::wstring> actions;
        std::vector<std::pair<Karte*, Kartenstapel*>> emptyTargets;
        const std::vector<MoveCandidate>& candidates = TablePlayer::km()->getMoveCandidates();
        // A card that can go to a goal pile goes there: the only child then.
        const bool toZiel = !m_options.branchZiel && std::any_of(candidates.begin(), candidates.end(),
                                        [](const MoveCandidate& c) { return c.move && c.direction > 0; });
        for (const MoveCandidate& candidate : candidates) {
            if (candidate.direction < 0)
                continue; // cards leave the goal piles only in a later version of this tool
            if (toZiel && !(candidate.move && candidate.direction > 0))
                continue;
            if (toZiel && !actions.empty())
                break;
            if (candidate.move && candidate.target && candidate.target->isEmpty()) {
                // One empty pile of a kind is as good as another.
                bool same = false;
                for (const auto& [karte, target] : emptyTargets)
                    same = same ||
                           (karte == candidate.karte && target->getStapelTyp() == candidate.target->getStapelTyp() &&
                            target->getIsZielStapel() == candidate.target->getIsZielStapel());
                if (same)
                    continue;
                emptyTargets.push_back({candidate.karte, candidate.target});
            }
            const std::wstring action = TablePlayer::describe(candidate);
            if (!action.empty() && std::find(actions.begin(), actions.end(), action) == actions.end())
                actions.push_back(action);
        }
        for (const std::wstring& action : actions) {
            if (!goTo(node))
                return;
            const bool done = play(action);
            if (done && m_player.gameEndedCount() > 0 && m_player.gameWon()) {
                m_result.won = true;
                m_result.actions = pathTo(node);
                m_result.actions.push_back(action);
                return;
            }
            // Refused, without effect, lost or seen before: the next action starts from the
            // node again.
            m_dirty = true;
            if (!done || TablePlayer::km()->getUndoPosition() == m_nodes[node].undoPosition ||
                TablePlayer::km()->getGameStatus() != GAMESTATUS_OPEN)
                continue;
            const std::size_t hash = hashTable();
            if (!m_seen.insert(hash).second)
                continue;
            m_dirty = false;
            Node child;
            child.parent = node;
            child.action = action;
            child.depth = m_nodes[node].depth + 1;
            child.undoPosition = TablePlayer::km()->getUndoPosition();
            child.hash = hash;
            child.score = scoreTable(child.depth, m_options.depthWeight);
            m_result.mostOnZiel = std::max(m_result.mostOnZiel, kartenOnZiel());
            m_nodes.push_back(child);
            m_at = int(m_nodes.size()) - 1;
            m_queue.push({child.score, m_at});
        }
    }

    const Options& m_options;
    std::wstring m_gameName;
    TablePlayer m_player;
    std::vector<Node> m_nodes;
    std::unordered_set<std::size_t> m_seen;
    std::priority_queue<std::pair<double, int>> m_queue;
    int m_at = 0;
    bool m_dirty = false; // the table stands one action past m_at
    Result m_result;
};

} // namespace TableSolver
