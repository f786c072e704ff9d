// Reducing a decoded picture to the size the screen draws it (area averaging), as the card atlas
// and the backgrounds are reduced on their first draw: the atlas (1976 x 1043, with alpha) to a
// 1024 x 768 screen's 1482 x 782, and a 1920 x 1080 background (no alpha) to 1365 x 768. Both
// happen in the frame that first shows a dealt table (about 25 ms each here).

#include "engine/graphics/ImageFile.h"

#include <benchmark/benchmark.h>

#include <cstdint>

using namespace Lanthorn;

namespace {

// A picture of the size with a pattern in every channel (and a varying alpha when it has one).
DecodedImage patterned(unsigned width, unsigned height, bool alpha)
{
    DecodedImage image;
    image.width = width;
    image.height = height;
    image.format = alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    image.pixels.resize(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = std::uint8_t((i * 37) ^ (i >> 9));
    if (!alpha)
        for (std::size_t i = 3; i < image.pixels.size(); i += 4)
            image.pixels[i] = 0xFF;
    return image;
}

void BM_ReduceCardAtlas(benchmark::State& state)
{
    const DecodedImage atlas = patterned(1976, 1043, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(reduceImage(atlas, 1482, 782));
}
BENCHMARK(BM_ReduceCardAtlas)->Unit(benchmark::kMillisecond);

void BM_ReduceBackground(benchmark::State& state)
{
    const DecodedImage background = patterned(1920, 1080, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(reduceImage(background, 1365, 768));
}
BENCHMARK(BM_ReduceBackground)->Unit(benchmark::kMillisecond);

} // namespace
