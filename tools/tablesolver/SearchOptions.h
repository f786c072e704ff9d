#pragma once
// TableSolver::Options and TableSolver::Result: what the command line of the search tool
// asks for, and what one search of one game found and spent. Both searches (on the table and
// on the model) take the one and give the other.

#include <string>
#include <vector>

namespace TableSolver {

// What the command line asks for (see the top comment of tablesolver.cpp).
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
    bool model = false;        // search a model of the deal, then check the way on the table
    bool keepGoing = false;    // after a won game, go on with the next (to pick the shortest way)
    bool shortest = false;     // model: after a win, spend the rest of the budget on a shorter way
    int beam = 0;              // model: positions that deal on from one stage to the next (0: no stages)
    int stageNodes = 100000;   // model: the positions one stage may reach
    unsigned pointsWidth = 0;  // window points: the window's size (0: not asked for)
    unsigned pointsHeight = 0;
    int moves = -1;            // window points: only the first moves read (-1: all)
    std::string archive;       // window points: the game's archive (default: the build's)
    std::string config;        // window points: a settings file with the player's choice of look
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

} // namespace TableSolver
