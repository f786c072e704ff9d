// tablesolver: looks for won games of a shipped variant, played through the table's mouse.
//
// For each game number of a range it deals the variant and searches best first over the
// table's own move candidates (the list the hints show), each carried out as a player would
// through the TablePlayer: drags, clicks and double clicks at the cards' screen points. A hash
// of every table seen keeps the search from coming back to a position, and a node budget ends
// it. The first won game is printed as its game number and its named actions, ready to paste
// into a test as a table. A developer tool: it is never run by the test suite.
//
//   tablesolver VARIANT [--first N] [--count K] [--nodes B] [--replay] [--source DIR]
//               [--depth-weight W] [--verbose] [--branch-ziel]
//   tablesolver VARIANT --show [--first N] < actions
//
// VARIANT is a file name of data/Level without ".sol" (e.g. KlondikeDrawOne). The search
// goes back to a position with free undo steps (the table's own undo), or with --replay by
// dealing the game again and replaying the actions from the start; undo is the faster by far
// (Yukon game 4: 810 actions in 0.8 s against 12,749 in 12 s by replay; FreeCell game 7:
// 7,143 actions in 7 s against 99,508 in 212 s). --show prints game N's table and candidates
// after the actions read from standard input (one a line).
//
// To keep the tree small: when a card can go to a goal pile, that move is the only child;
// cards are never taken off goal piles; and of several empty piles of one kind only the
// first is tried. With --branch-ziel a move to a goal pile is only one child among the others:
// for variants where every move goes to a goal pile (Golf) the rule would leave one way only.
//
// [SECTION] Search tree
// [SECTION] Search
// [SECTION] Command line

#include "tools/tablesolver/TablePlayer.h"

#include "engine/core/Text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <queue>
#include <string>
#include <unordered_set>
#include <vector>

using namespace Solitaire;

namespace {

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

struct Options {
    std::string variant;
    std::string sourceDir = QUINDLE_SOURCE_DIR;
    unsigned first = 1;
    unsigned count = 20;
    int nodes = 20000;
    bool replay = false;
    bool show = false;         // print the dealt table and its candidates, then stop
    bool verbose = false;      // print the best position of a search that failed
    double depthWeight = -0.1; // worth of one more action: above 0 the search dives deep first
    bool branchZiel = false;   // a move to a goal pile is one child among all (Golf, TriPeaks)
};

// What one search found and spent.
struct Result {
    bool won = false;
    std::vector<std::wstring> actions;
    int nodes = 0;
    long actionsPlayed = 0;
    int undoMismatches = 0;
    int mostOnZiel = 0; // the most cards on goal piles in any position seen
    double seconds = 0.0;
};

// The cards lying on goal piles.
int kartenOnZiel()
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
double scoreTable(const int& depth, const double& depthWeight)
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

std::size_t hashTable()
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

    // The action for a candidate. A click on the top card of a pile is written as a click on
    // the pile: with two decks the stock may hold both cards of a name face down, and the card
    // reference then names neither.
    static std::wstring actionFor(const MoveCandidate& candidate)
    {
        if (candidate.clickOnVerdeckt && candidate.karte && candidate.karte->getStapel()) {
            std::vector<Karte*> free;
            candidate.karte->getStapel()->getFreeKarten(free);
            if (!free.empty() && free.back() == candidate.karte)
                return L"click " + candidate.karte->getStapel()->getName();
        }
        return TablePlayer::describe(candidate);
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
            const std::wstring action = actionFor(candidate);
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

// [SECTION] Command line

bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--first" && hasValue)
            options.first = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--count" && hasValue)
            options.count = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--nodes" && hasValue)
            options.nodes = std::atoi(argv[++i]);
        else if (arg == "--source" && hasValue)
            options.sourceDir = argv[++i];
        else if (arg == "--replay")
            options.replay = true;
        else if (arg == "--show")
            options.show = true;
        else if (arg == "--verbose")
            options.verbose = true;
        else if (arg == "--branch-ziel")
            options.branchZiel = true;
        else if (arg == "--depth-weight" && hasValue)
            options.depthWeight = std::atof(argv[++i]);
        else if (arg.rfind("--", 0) != 0 && options.variant.empty())
            options.variant = arg;
        else
            return false;
    }
    return !options.variant.empty() && options.nodes > 0;
}

// Prints the first game's table and the actions its candidates offer; with further words on
// standard input (one action a line) plays them first.
int showDeal(const Options& options)
{
    TablePlayer player;
    if (!player.startShipped(options.sourceDir, options.variant, std::to_wstring(options.first))) {
        std::fprintf(stderr, "%s\n", Lanthorn::toUtf8(player.lastError()).c_str());
        return 1;
    }
    char line[512];
    while (std::fgets(line, sizeof line, stdin)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (text.empty())
            continue;
        const bool done = player.perform(Lanthorn::fromUtf8(text));
        std::printf("%s: %s %s\n", text.c_str(), done ? "done" : "FAILED",
                    Lanthorn::toUtf8(player.lastError()).c_str());
    }
    std::printf("%s\nscore %.1f, status %d, ended %d\n", Lanthorn::toUtf8(dumpTable(*TablePlayer::km())).c_str(),
                TablePlayer::km()->getScore(), int(TablePlayer::km()->getGameStatus()), player.gameEndedCount());
    for (const MoveCandidate& candidate : TablePlayer::km()->getMoveCandidates())
        std::printf("  %5.0f %+d  %s\n", candidate.weight, candidate.direction,
                    Lanthorn::toUtf8(TablePlayer::describe(candidate)).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: tablesolver VARIANT [--first N] [--count K] [--nodes B] [--replay] [--source DIR] "
                             "[--depth-weight W] [--verbose] [--branch-ziel] [--show]\n");
        return 2;
    }
    if (options.show)
        return showDeal(options);
    for (unsigned game = options.first; game < options.first + options.count; ++game) {
        Search search(options, game);
        const Result result = search.run();
        std::printf("game %u: %s, %d positions, %ld actions played, %d undo mismatches, at most %d cards on goal "
                    "piles, %.2f s\n",
                    game, result.won ? "won" : "not won", result.nodes, result.actionsPlayed, result.undoMismatches,
                    result.mostOnZiel, result.seconds);
        if (!result.won) {
            std::fflush(stdout);
            continue;
        }
        std::printf("// %s, game %u, %zu actions (found by tools/tablesolver)\n", options.variant.c_str(), game,
                    result.actions.size());
        for (const std::wstring& action : result.actions)
            std::printf("L\"%s\",\n", Lanthorn::toUtf8(action).c_str());
        return 0;
    }
    return 1;
}
