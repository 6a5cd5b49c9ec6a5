#pragma once
// Helpers shared by the benchmarks: timing with medians, and the query plans
// of every statement an operation runs.

#include <cstddef>
#include <functional>
#include <string>

#include "store/store.hpp"

namespace quillery::bench {

struct Timing {
    std::string name;
    double median_us;
    double p90_us;
    std::size_t runs;
};

// Runs op(0) .. op(runs - 1) and reports the median and 90th percentile.
Timing measure(const std::string& name, std::size_t runs, const std::function<void(std::size_t)>& op);
void print_timings(const std::vector<Timing>& timings);

// Runs `op` once with statement tracing on and prints EXPLAIN QUERY PLAN of
// every statement it ran, marking full scans of drafts and temporary sorts.
void print_plans(Store& store, const std::string& name, const std::function<void()>& op);

}  // namespace quillery::bench
