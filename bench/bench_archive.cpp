// Archive lookups: 10,000 names asked of an archive of 10,000 entries, through the default
// order (fileExists and File::open, as loaders do) and as the bare cost of finding an entry
// (the hash index beside a linear scan of the directory, which it replaces).

#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/core/GOBWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Lanthorn;
namespace fs = std::filesystem;

namespace {

constexpr int ENTRY_COUNT = 10000;

// A data name as the game writes it, for entry i.
std::wstring nameOf(int i)
{
    return L"Data\\Level" + std::to_wstring(i % 37) + L"\\Card" + std::to_wstring(i) + L".dat";
}

// Builds and mounts the archive once, with the archive as the only entry of the default
// order, so every lookup reaches it (the disk is left out: it would measure the OS).
struct ArchiveFixture {
    ArchiveFixture()
    {
        folder = fs::temp_directory_path() / ("quindle-bench-archive-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        GOBWriter writer;
        std::string error;
        for (int i = 0; i < ENTRY_COUNT; ++i) {
            names.push_back(nameOf(i));
            writer.addData(names.back(), "0123456789abcdef", error);
        }
        std::string path = (folder / "bench.gob").string();
        writer.write(path, error);
        archive = new GOBFile(L"BENCH", fromOsPath(path), 0);
        GOBManager::getInstance()->addGOBFile(archive);
        GOBManager::getInstance()->getDefaultOrder().getEntries().assign(1, archive);
    }
    ~ArchiveFixture()
    {
        GOBManager::getInstance()->reset();
        fs::remove_all(folder);
    }

    fs::path folder;
    std::vector<std::wstring> names;
    GOBFile* archive = nullptr;
};

ArchiveFixture& fixture()
{
    static ArchiveFixture instance;
    return instance;
}

void BM_FileExists(benchmark::State& state)
{
    ArchiveFixture& f = fixture();
    GOBOrder& order = GOBManager::getInstance()->getOrder(L"DEFAULT");
    for (auto _ : state)
        for (const std::wstring& name : f.names)
            benchmark::DoNotOptimize(fileExists(name, order));
    state.SetItemsProcessed(state.iterations() * ENTRY_COUNT);
}
BENCHMARK(BM_FileExists)->Unit(benchmark::kMillisecond);

void BM_FileOpen(benchmark::State& state)
{
    ArchiveFixture& f = fixture();
    GOBOrder& order = GOBManager::getInstance()->getOrder(L"DEFAULT");
    for (auto _ : state)
        for (const std::wstring& name : f.names) {
            File file(L"BENCH_FILE");
            benchmark::DoNotOptimize(file.open(name, order));
        }
    state.SetItemsProcessed(state.iterations() * ENTRY_COUNT);
}
BENCHMARK(BM_FileOpen)->Unit(benchmark::kMillisecond);

// The index alone: normalising each name and one hash lookup.
void BM_IndexLookup(benchmark::State& state)
{
    ArchiveFixture& f = fixture();
    for (auto _ : state)
        for (const std::wstring& name : f.names)
            benchmark::DoNotOptimize(f.archive->findEntry(name));
    state.SetItemsProcessed(state.iterations() * ENTRY_COUNT);
}
BENCHMARK(BM_IndexLookup)->Unit(benchmark::kMillisecond);

// What the index replaces: normalising each name and comparing it with the directory's
// names in order until one is equal.
void BM_LinearScan(benchmark::State& state)
{
    ArchiveFixture& f = fixture();
    const std::vector<GOBFile::Entry>& entries = f.archive->getEntries();
    for (auto _ : state)
        for (const std::wstring& name : f.names) {
            std::string wanted = GOBFile::normalizeName(name);
            int found = -1;
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].name == wanted) {
                    found = int(i);
                    break;
                }
            benchmark::DoNotOptimize(found);
        }
    state.SetItemsProcessed(state.iterations() * ENTRY_COUNT);
}
BENCHMARK(BM_LinearScan)->Unit(benchmark::kMillisecond);

} // namespace
