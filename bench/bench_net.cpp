// One complete training run per task, the model alone (no picture, no log).
#include "UNNet.h"

#include <benchmark/benchmark.h>

static void BM_Train(benchmark::State& state)
{
    const auto task = static_cast<std::uint8_t>(state.range(0));
    TNet net(task);
    TStringList log;
    net.Memo = &log;
    for (auto _ : state) {
        net.Train();
        benchmark::DoNotOptimize(log.Lines.data());
    }
    state.SetLabel(Tasks[task].Text);
}
BENCHMARK(BM_Train)->DenseRange(0, TaskCount - 1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
