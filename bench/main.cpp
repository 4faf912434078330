// springhare-bench: Google Benchmark's runner, plus the scratch folder in the context.
#include <benchmark/benchmark.h>

#include "bench_support.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::AddCustomContext("scratch", sh::bench::scratchDir().string());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
