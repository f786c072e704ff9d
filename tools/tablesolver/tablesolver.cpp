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
//   tablesolver VARIANT --points WIDTHxHEIGHT [--first N] [--moves M] [--archive FILE]
//               [--config FILE] < actions
//
// VARIANT is a file name of data/Level without ".sol" (e.g. KlondikeDrawOne); a campaign level
// is named with its folder (Kampagne/GolfLanternPath), and --model searches it by the rules of
// the variant its name starts with (Golf, Spider..., FortyThieves). The search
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
// --points lays game N out as the game does in a window of WIDTH x HEIGHT (an offscreen device
// of that size, the shipped screens and look from the game's archive, by default the build's
// quindle.gob; --config names a settings file whose "SOLITAIRE" node holds the player's choice
// of card set and size), plays the actions read from standard input (with --moves only the
// first M) and prints the window's points where a player presses and lets go, the piles'
// points and the rectangles of the table screen's windows (WindowPoints.h): the end-to-end
// scripts drive the game's window with them.
//
// The table search lives in TableSearch.h, the model search in ModelSearch.h, the window
// points in WindowPoints.h.

#include "tools/tablesolver/ModelSearch.h"
#include "tools/tablesolver/SearchOptions.h"
#include "tools/tablesolver/TableSearch.h"
#include "tools/tablesolver/TablePlayer.h"
#include "tools/tablesolver/WindowPoints.h"

#include "engine/core/GOBFile.h"
#include "engine/core/Text.h"
#include "engine/devices/AppWindow.h"
#include "engine/devices/D3DInitParams.h"
#include "engine/devices/D3DInterface.h"
#include "platform/Display.h"
#include "platform/Video.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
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
        else if (arg == "--points" && hasValue) {
            if (std::sscanf(argv[++i], "%ux%u", &options.pointsWidth, &options.pointsHeight) != 2 ||
                options.pointsWidth < 320 || options.pointsHeight < 240 || options.pointsWidth > 8192 ||
                options.pointsHeight > 8192)
                return false;
        } else if (arg == "--moves" && hasValue)
            options.moves = std::atoi(argv[++i]);
        else if (arg == "--archive" && hasValue)
            options.archive = argv[++i];
        else if (arg == "--config" && hasValue)
            options.config = argv[++i];
        else if (arg.rfind("--", 0) != 0 && options.variant.empty())
            options.variant = arg;
        else
            return false;
    }
    return !options.variant.empty() && options.nodes > 0;
}

// The lines of standard input without their line ends, empty lines skipped.
std::vector<std::wstring> readActions()
{
    std::vector<std::wstring> actions;
    char line[512];
    while (std::fgets(line, sizeof line, stdin)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (!text.empty())
            actions.push_back(Lanthorn::fromUtf8(text));
    }
    return actions;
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
    for (const std::wstring& action : readActions()) {
        const bool done = player.perform(action);
        std::printf("%s: %s %s\n", Lanthorn::toUtf8(action).c_str(), done ? "done" : "FAILED",
                    Lanthorn::toUtf8(player.lastError()).c_str());
    }
    std::printf("%s\nscore %.1f, status %d, ended %d\n", Lanthorn::toUtf8(dumpTable(*TablePlayer::km())).c_str(),
                TablePlayer::km()->getScore(), int(TablePlayer::km()->getGameStatus()), player.gameEndedCount());
    for (const MoveCandidate& candidate : TablePlayer::km()->getMoveCandidates())
        std::printf("  %5.0f %+d  %s\n", candidate.weight, candidate.direction,
                    Lanthorn::toUtf8(TablePlayer::describe(candidate)).c_str());
    return 0;
}

// Starts a windowed device of width x height on SDL's offscreen driver, on a display of that
// size; false (said on stderr) when it cannot.
bool startOffscreenDevice(unsigned width, unsigned height)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("QUINDLE_NO_DIALOGS", "1", 1);
    std::string error;
    if (!Platform::initVideo(&error)) {
        std::fprintf(stderr, "no offscreen video: %s\n", error.c_str());
        return false;
    }
    auto display = std::make_shared<Platform::FakeDisplay>();
    display->setDesktopSize(width, height);
    display->modeList = {{width, height, 60, 22}};
    Platform::setDisplay(display);
    // Kept to the end of the program: the device interface keeps pointers to them.
    auto* window = new Lanthorn::AppWindow();
    auto* settings = new Lanthorn::D3DInitParams(window);
    settings->displayMode = D3DDISPLAYMODE{width, height, 60, D3DFMT_X8R8G8B8};
    settings->presentParams.Windowed = TRUE;
    return Lanthorn::D3DInterface::getInstance()->init(settings);
}

// Reads the player's choice of look (the node "SOLITAIRE" of its settings file's "API_PARAMS")
// into `choice`; false when the file or the node is missing.
bool readChoice(const std::string& osPath, Lanthorn::XMLNode& choice)
{
    Lanthorn::XMLNode root;
    if (!Lanthorn::readXML(root, Lanthorn::fromOsPath(osPath), 0))
        return false;
    Lanthorn::XMLNode* api = root.getChild(L"API_PARAMS");
    Lanthorn::XMLNode* game = api ? api->getChild(L"SOLITAIRE") : nullptr;
    if (!game)
        return false;
    choice = *game;
    return true;
}

// Prints the window points of the first game for the actions on standard input (see the top).
int printWindowPoints(const Options& options)
{
    WindowPointsRequest request;
    request.variant = options.variant;
    request.gameName = std::to_wstring(options.first);
    request.actions = readActions();
    if (options.moves >= 0 && request.actions.size() > std::size_t(options.moves))
        request.actions.resize(std::size_t(options.moves));
    Lanthorn::XMLNode choice;
    if (!options.config.empty()) {
        if (!readChoice(options.config, choice)) {
            std::fprintf(stderr, "%s holds no choice of look (API_PARAMS/SOLITAIRE)\n", options.config.c_str());
            return 1;
        }
        request.choice = &choice;
    }
    if (!startOffscreenDevice(options.pointsWidth, options.pointsHeight))
        return 1;
    const std::string archive = options.archive.empty() ? std::string(QUINDLE_BINARY_DIR "/quindle.gob") : options.archive;
    auto* gob = new Lanthorn::GOBFile(L"BASEGOB", Lanthorn::fromOsPath(archive), 0);
    if (!gob->isOpen()) {
        std::fprintf(stderr, "the archive %s cannot be opened\n", archive.c_str());
        delete gob;
        return 1;
    }
    Lanthorn::GOBManager::getInstance()->addGOBFile(gob);
    Lanthorn::GOBManager::getInstance()->sortDefaultOrder(0);
    std::string text;
    std::wstring error;
    if (!writeWindowPoints(request, text, error)) {
        std::fprintf(stderr, "%s\n", Lanthorn::toUtf8(error).c_str());
        return 1;
    }
    std::fputs(text.c_str(), stdout);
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
                             "[--stage-nodes B] [--show] [--points WxH [--moves M] [--archive FILE] [--config FILE]]\n");
        return 2;
    }
    if (options.show)
        return showDeal(options);
    if (options.pointsWidth > 0)
        return printWindowPoints(options);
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
