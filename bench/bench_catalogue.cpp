// The catalogue: reading "data\Level\Level.dat" from the packed archive and building the
// catalogue from it, as the loading sequence does once (the goal is under 2 ms), and the
// build alone from a tree already read. Run from the build folder, where quindle.gob lies.

#include "engine/core/GOBFile.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "game/progress/SolitaireManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

using namespace Lanthorn;

namespace {

// Mounts quindle.gob of the working folder once; false when it is not there.
bool mountArchive()
{
    static const bool mounted = [] {
        const std::filesystem::path archive = std::filesystem::current_path() / "quindle.gob";
        if (!std::filesystem::exists(archive))
            return false;
        GOBManager::getInstance()->addGOBFile(new GOBFile(L"BASEGOB", archive.wstring(), 0));
        GOBManager::getInstance()->sortDefaultOrder(0);
        return true;
    }();
    return mounted;
}

void BM_ReadAndLoadCatalogue(benchmark::State& state)
{
    if (!mountArchive())
        return state.SkipWithError("no quindle.gob in the working folder");
    for (auto _ : state) {
        XMLNode root;
        if (!readXML(root, Solitaire::CATALOGUE_FILE, 0))
            return state.SkipWithError("the archive holds no catalogue");
        Solitaire::SolitaireManager catalogue;
        catalogue.load(root);
        benchmark::DoNotOptimize(catalogue.getAllVariants().size());
    }
}
BENCHMARK(BM_ReadAndLoadCatalogue)->Unit(benchmark::kMicrosecond);

void BM_LoadCatalogueFromTree(benchmark::State& state)
{
    XMLNode root;
    if (!mountArchive() || !readXML(root, Solitaire::CATALOGUE_FILE, 0))
        return state.SkipWithError("no quindle.gob with a catalogue in the working folder");
    for (auto _ : state) {
        Solitaire::SolitaireManager catalogue;
        catalogue.load(root);
        benchmark::DoNotOptimize(catalogue.getCategories().size());
    }
}
BENCHMARK(BM_LoadCatalogueFromTree)->Unit(benchmark::kMicrosecond);

} // namespace
