// Whole processes as contenders: the program runs once per iteration and,
// beside the wall time, the benchmark reports the CPU time of its processes
// (user and system, children included), the fair figure on a shared machine
// whose load changes between contenders.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "platform/system/HelperProgram.h"

inline double ChildCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the program once per iteration and reports its mean CPU time.
inline void RunProcesses(benchmark::State& state, const std::vector<std::string>& argv, const char* failure) {
  const double before = ChildCpuSeconds();
  for (auto _ : state)
    if (plat::RunHelperProgram(argv) != 0) state.SkipWithError(failure);
  state.counters["process_cpu_s"] = (ChildCpuSeconds() - before) / static_cast<double>(state.iterations());
}
