// Speed of the conversions that read and write whole data and save files: decoding and
// encoding UTF-16LE, and writing numbers in the %g form, each over about 10 MB.

#include "engine/core/Numbers.h"
#include "engine/core/Text.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

const size_t TEN_MB = 10u * 1024u * 1024u;

// About 10 MB of UTF-16LE text like a property file: mostly ASCII, some umlauts, and now and
// then a character outside the BMP.
std::string sampleUtf16Le()
{
    std::wstring line = L"\t<CARD NAME=\"K\u00F6nig\" X=\"0.5\" Y=\"1234.57\"> \"|\U0001F0A1|\" </CARD>\n";
    std::wstring text;
    while (text.size() * 2 < TEN_MB)
        text += line;
    std::string bytes;
    appendUtf16Le(bytes, text);
    return bytes;
}

void BM_DecodeUtf16Le(benchmark::State& state)
{
    const std::string bytes = sampleUtf16Le();
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeUtf16Le(raw, bytes.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_DecodeUtf16Le)->Unit(benchmark::kMillisecond);

void BM_AppendUtf16Le(benchmark::State& state)
{
    const std::string bytes = sampleUtf16Le();
    const std::wstring text =
        decodeUtf16Le(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    for (auto _ : state) {
        std::string out;
        appendUtf16Le(out, text);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_AppendUtf16Le)->Unit(benchmark::kMillisecond);

// Writes about 10 MB of numbers (as UTF-16LE), the way a large save file is written.
void BM_FormatG(benchmark::State& state)
{
    std::vector<double> values;
    for (int i = 0; i < 1000; ++i)
        values.push_back((i - 500) * 1.2345678 / (1 + i % 7) * (i % 3 == 0 ? 1e-6 : 1e3));
    for (auto _ : state) {
        std::string out;
        out.reserve(TEN_MB + 64);
        size_t count = 0;
        while (out.size() < TEN_MB) {
            appendUtf16Le(out, formatG(values[count % values.size()]));
            out += ' ';
            out += '\0';
            ++count;
        }
        benchmark::DoNotOptimize(out);
        state.counters["numbers"] = double(count);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TEN_MB));
}
BENCHMARK(BM_FormatG)->Unit(benchmark::kMillisecond);

} // namespace
