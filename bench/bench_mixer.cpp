// The mixer's cost on the audio thread: 32 voices mixed into 48 kHz stereo, in callbacks of
// 1024 frames as the audio device asks for them. Each voice plays a 16-bit WAVE-sized clip
// in a loop, half of them at the device rate and half at 44.1 kHz (resampled), mono and
// stereo mixed. The counter "core_share_percent" is the share of one core the mix takes in
// real time (the time to mix one second of output, in percent of a second); the goal is
// under 1%.

#include "platform/Mixer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

using Platform::AudioClip;
using Platform::Mixer;

namespace {

constexpr unsigned kOutputRate = 48000;
constexpr std::size_t kCallbackFrames = 1024;

std::shared_ptr<AudioClip> makeTone(unsigned channels, unsigned rate, double hertz)
{
    auto clip = std::make_shared<AudioClip>();
    clip->channels = channels;
    clip->sampleRate = rate;
    const std::size_t frames = rate / 2; // half a second
    clip->samples.resize(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        for (unsigned c = 0; c < channels; ++c)
            clip->samples[i * channels + c] = float(0.2 * std::sin(6.283185 * hertz * double(i) / rate));
    }
    return clip;
}

void BM_Mix32Voices(benchmark::State& state)
{
    const bool resample = state.range(0) != 0;
    Mixer mixer(kOutputRate);
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (int i = 0; i < 32; ++i) {
        const unsigned rate = resample && i % 2 ? 44100 : kOutputRate;
        clips.push_back(makeTone(1 + unsigned(i % 2), rate, 220.0 + 20.0 * i));
        Mixer::VoiceId voice = mixer.createVoice(clips.back());
        mixer.setVolume(voice, -600 - 50 * i);
        mixer.play(voice, true);
    }
    std::vector<float> out(kCallbackFrames * 2);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        mixer.mixInto(out.data(), kCallbackFrames);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const double busySeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Seconds of work per second of audio mixed, in percent: the share of one core.
    const double audioSeconds = double(state.iterations()) * kCallbackFrames / kOutputRate;
    state.counters["core_share_percent"] = 100.0 * busySeconds / audioSeconds;
    state.SetItemsProcessed(std::int64_t(state.iterations() * kCallbackFrames));
}

} // namespace

// Argument 0: every voice at the device rate; 1: half of them resampled from 44.1 kHz.
BENCHMARK(BM_Mix32Voices)->Arg(0)->Arg(1);
