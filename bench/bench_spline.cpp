// Evaluating 10,000 points along a spline, by parameter and by distance, as pile layouts
// and card flights do every frame. The argument is the number of control points; the second
// argument picks the interpolator of every point (0 linear, 1 Catmull-Rom).

#include "engine/core/Spline.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace Lanthorn;

namespace {

constexpr int kPoints = 10000;

// A wavy open path of `count` control points, each interpolated with `function`.
Spline makeSpline(int count, SplineInterpolator function)
{
    Spline spline;
    for (int i = 0; i < count; ++i) {
        SplinePoint point;
        point.position = D3DXVECTOR3(float(i) * 10.0f, 0.0f, 5.0f * std::sin(float(i)));
        point.interpolators[0].function = function;
        spline.getControlPoints().push_back(point);
    }
    spline.rebuild();
    return spline;
}

SplineInterpolator interpolatorOf(int64_t kind)
{
    return kind == 0 ? splineLinear : splineCatmull;
}

void BM_SplinePointsByParameter(benchmark::State& state)
{
    const Spline spline = makeSpline(int(state.range(0)), interpolatorOf(state.range(1)));
    const float end = float(spline.getControlPoints().size() - 1);
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) {
            SplinePoint point = spline.getPoint(end * float(i) / float(kPoints));
            benchmark::DoNotOptimize(point);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_SplinePointsByDistance(benchmark::State& state)
{
    const Spline spline = makeSpline(int(state.range(0)), interpolatorOf(state.range(1)));
    const float length = spline.getLength();
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) {
            SplinePoint point = spline.getPoint(spline.getParameterAtDistance(length * float(i) / float(kPoints)));
            benchmark::DoNotOptimize(point);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

} // namespace

BENCHMARK(BM_SplinePointsByParameter)->ArgsProduct({{8, 64}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplinePointsByDistance)->ArgsProduct({{8, 64}, {0, 1}})->Unit(benchmark::kMicrosecond);
