// A long test over a corpus runs as a few tests, each over a contiguous run
// of the corpus's sorted items, so that CTest runs them side by side and
// none comes near its time limit on a loaded machine. Every shard holds its
// items to the same committed figures the whole test did.
#pragma once

#include <cstddef>
#include <vector>

// The shard-th of `shards` contiguous runs of the items; the runs together
// hold every item once, in order.
template <class T>
std::vector<T> ShardOf(const std::vector<T>& all, int shard, int shards) {
  const size_t from = all.size() * size_t(shard) / size_t(shards);
  const size_t to = all.size() * size_t(shard + 1) / size_t(shards);
  return std::vector<T>(all.begin() + std::ptrdiff_t(from), all.begin() + std::ptrdiff_t(to));
}
