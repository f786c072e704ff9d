// Decoding one second of music, as the audio output pulls it from a music player: a 48 kHz
// stereo Ogg Vorbis file (a chord with a little noise, encoded at quality 4, the range game
// music is shipped at) decoded from its start to its end in pieces of 1024 frames, the
// volume applied. The time per iteration is the cost of one second of music; the counter
// "time_per_music_second" is that time per second of music, also for the game's menu track.

#include "engine/devices/MusicPlayer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

using namespace Lanthorn;

namespace {

// Decodes the music file (a name below the repository root) from start to end per iteration.
void decodeWholeTrack(benchmark::State& state, const wchar_t* fileName)
{
    std::filesystem::path repository = std::filesystem::path(__FILE__).parent_path().parent_path();
    MusicPlayer player;
    if (player.open(fileName, repository.string()) != 0) {
        state.SkipWithError("the music file did not open");
        return;
    }
    player.setVolume(-998);
    std::vector<float> buffer(2 * 1024);
    std::uint64_t frames = 0;
    for (auto _ : state) {
        player.rewind();
        player.run();
        while (unsigned got = player.readFrames(buffer.data(), 1024))
            frames += got;
        benchmark::DoNotOptimize(buffer.data());
    }
    double seconds = double(frames) / double(player.getSampleRate());
    state.counters["music_seconds"] = benchmark::Counter(seconds, benchmark::Counter::kAvgIterations);
    // Decoding time over music time: the time one second of music costs.
    state.counters["time_per_music_second"] = benchmark::Counter(
        seconds, benchmark::Counter::Flags(benchmark::Counter::kIsRate | benchmark::Counter::kInvert));
    state.SetItemsProcessed(std::int64_t(frames));
}

// The one-second test file: 48 kHz stereo, quality 4.
void BM_DecodeOneSecondOfMusic(benchmark::State& state)
{
    decodeWholeTrack(state, L"tests\\data\\music\\chord_48k_stereo_1s.ogg");
}
BENCHMARK(BM_DecodeOneSecondOfMusic)->Unit(benchmark::kMillisecond);

// The game's menu track, as shipped.
void BM_DecodeMenuTrack(benchmark::State& state)
{
    decodeWholeTrack(state, L"data\\Music\\menu.ogg");
}
BENCHMARK(BM_DecodeMenuTrack)->Unit(benchmark::kMillisecond);

} // namespace
