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
//   tablesolver VARIANT --model [--first N] [--count K] [--nodes B] [--depth-weight W]
//               [--beam K --stage-nodes B] [--keep-going] [--shortest] [--verbose] [--source DIR]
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
// --model (Golf, the Spider variants, FortyThieves): the search does not play on the table but
// on a model of the deal: plain card lists per pile read from the dealt table, with the
// variant's rules written out here. A model position costs microseconds where a table action
// costs milliseconds, so a search tries a million positions in seconds. The way found is then
// played on the table through the mouse path, and counts only when the table ends the game as
// won. The model names each card as the player's actions do ("PIK 7@T2"); a card whose name
// would not single it out (a face-up namesake on its pile) moves only as a double click on its
// pile ("double T2": the table sends the top card to the first pile that takes it), and a
// finished Spider run goes to a foundation by a right click on its column ("right T2").
// --keep-going prints every won game of the range, not only the first (to pick the shortest
// way); --shortest spends the rest of a game's budget after its first win on shorter ways (only
// positions less deep than the best way so far). A small --depth-weight above 0 (0.01) makes
// the model search dive, a small one below 0 (-0.05) prefers short ways; -100 searches
// breadth first (Golf). --beam K searches in stages between two deals from the stock (each
// stage best first over at most --stage-nodes positions, its K best positions deal on). The
// model's score weights can be tried out without a rebuild through the environment:
// TABLESOLVER_SPIDER_WEIGHTS="face-down break empty run foundation stuck stock" and
// TABLESOLVER_WASTE_WEIGHTS="card buried" (Forty Thieves' waste); see ModelGame::score.
//
// The table search lives in TableSearch.h, the model search in ModelSearch.h.

#include "tools/tablesolver/ModelSearch.h"
#include "tools/tablesolver/SearchOptions.h"
#include "tools/tablesolver/TableSearch.h"
#include "tools/tablesolver/TablePlayer.h"

#include "engine/core/Text.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Solitaire;
using namespace TableSolver;

namespace {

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
        else if (arg == "--model")
            options.model = true;
        else if (arg == "--keep-going")
            options.keepGoing = true;
        else if (arg == "--shortest")
            options.shortest = true;
        else if (arg == "--beam" && hasValue)
            options.beam = std::atoi(argv[++i]);
        else if (arg == "--stage-nodes" && hasValue)
            options.stageNodes = std::atoi(argv[++i]);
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
                             "[--depth-weight W] [--verbose] [--branch-ziel] [--model] [--keep-going] [--shortest] "
                             "[--beam K] "
                             "[--stage-nodes B] [--show]\n");
        return 2;
    }
    if (options.show)
        return showDeal(options);
    for (unsigned game = options.first; game < options.first + options.count; ++game) {
        const Result result = options.model ? ModelSearch(options, game).run() : Search(options, game).run();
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
        std::fflush(stdout);
        if (!options.keepGoing)
            return 0;
    }
    return 1;
}
