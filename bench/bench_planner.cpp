// Plan times of the autopilot's path planner on the lots its tests use.

#include <benchmark/benchmark.h>

#include "../tests/platform/vehicle/parking_scenarios.hpp"
#include "platform/vehicle/path_planner.hpp"

namespace {

using namespace lumi::vehicle;

// Plans the same request in every iteration. The request is built before the call, so its cost is
// not timed.
void plan(benchmark::State& state, const PlanRequest& request) {
    int expansions = 0;
    for (auto _ : state) {
        const PlanResult result = planPath(request);
        if (!result.found) {
            state.SkipWithError(result.failure.c_str());
            // SkipWithError does not leave a range-based loop by itself, hence the break.
            break;
        }
        // Copied out because the result dies with the iteration; the counter shows the last
        // successful plan's count, or 0 if the first one failed.
        expansions = result.expansions;
        // Uses the path, so that the compiler cannot drop the planning as unused work.
        benchmark::DoNotOptimize(result.points.data());
    }
    state.counters["expansions"] = expansions;
}

void ReverseIntoBay(benchmark::State& state) {
    plan(state, scenarios::reverseBay());
}
void ForwardIntoBay(benchmark::State& state) {
    plan(state, scenarios::forwardBay());
}
void ParallelPark(benchmark::State& state) {
    plan(state, scenarios::parallelPark());
}
void LongRoute(benchmark::State& state) {
    plan(state, scenarios::longRoute());
}

}  // namespace

BENCHMARK(ReverseIntoBay)->Unit(benchmark::kMillisecond);
BENCHMARK(ForwardIntoBay)->Unit(benchmark::kMillisecond);
BENCHMARK(ParallelPark)->Unit(benchmark::kMillisecond);
BENCHMARK(LongRoute)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
