// Order statistics of a sample: what the benchmark reports instead of means, which a single
// slow run would drag.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace bench {

struct Summary {
    std::size_t n = 0;
    double min = 0, p25 = 0, median = 0, p75 = 0, p95 = 0, max = 0;
};

// The q-quantile (0 <= q <= 1) of a sorted, non-empty sample, interpolating linearly between
// neighbouring values.
inline double quantile(const std::vector<double>& sorted, double q) {
    const double pos = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(pos));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double frac = pos - static_cast<double>(below);
    return sorted[below] + (sorted[above] - sorted[below]) * frac;
}

inline Summary summarize(std::vector<double> values) {
    Summary s;
    s.n = values.size();
    if (values.empty()) {
        return s;
    }
    std::sort(values.begin(), values.end());
    s.min = values.front();
    s.max = values.back();
    s.p25 = quantile(values, 0.25);
    s.median = quantile(values, 0.5);
    s.p75 = quantile(values, 0.75);
    s.p95 = quantile(values, 0.95);
    return s;
}

}  // namespace bench
