// The main function of the page benchmarks: Google Benchmark's, with the database options taken
// out of the arguments first (`--data=DIR`, where the generated databases stay for the next run,
// `--database=FILE`, `--mails=N`: see TakeDatabaseOptions). Each case
// takes the number of addresses as its argument; choose sizes with --benchmark_filter.
#pragma once

#include "bench/page_host.h"

#include <benchmark/benchmark.h>

namespace pagebench {

// A case at each of the sizes.
inline void AtEverySize(benchmark::internal::Benchmark* b)
{
    b->ArgName("addresses")->Unit(benchmark::kMillisecond);
    for (const int addresses : kSizes)
        b->Arg(addresses);
}

inline int RunPageBenchmarks(int argc, char** argv)
{
    TakeDatabaseOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace pagebench
