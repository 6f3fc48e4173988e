#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <vector>

namespace qor
{

// Sorts items that nearly always come in a few ascending runs (objects are filed and touched in
// the order of their text, which is path order or a few runs of it: "Item 9" sorts after
// "Item 10"), by merging the runs pairwise, each merge linear. Items in more than a few runs are
// sorted as a whole. Not stable across runs.
template <class T, class Less> void sortAscendingRuns(std::vector<T>& p_items, Less p_less)
{
    constexpr std::size_t fewRuns = 32;
    // Where each run begins, and the end: runs [bounds[k], bounds[k + 1]).
    std::array<std::size_t, fewRuns + 1> bounds{};
    std::size_t runs = 1;
    for (std::size_t i = 1; i < p_items.size(); ++i) {
        if (p_less(p_items[i], p_items[i - 1])) {
            if (runs == fewRuns) {
                std::sort(p_items.begin(), p_items.end(), p_less);
                return;
            }
            bounds[runs++] = i;
        }
    }
    bounds[runs] = p_items.size();
    std::vector<T> merged;
    while (runs > 1) {
        merged.clear();
        merged.reserve(p_items.size());
        const auto from = [&](std::size_t p_bound) {
            return std::make_move_iterator(p_items.begin() +
                                           static_cast<std::ptrdiff_t>(bounds[p_bound]));
        };
        // Runs 2k and 2k + 1 become run k; an odd last run is carried over as it is.
        std::size_t merges = 0;
        for (std::size_t k = 0; k < runs; k += 2) {
            const std::size_t last = std::min(k + 2, runs);
            std::merge(from(k), from(k + 1), from(k + 1), from(last), std::back_inserter(merged),
                       p_less);
            bounds[++merges] = bounds[last];
        }
        runs = merges;
        p_items.swap(merged);
    }
}

} // namespace qor
