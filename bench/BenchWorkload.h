#pragma once

// The logical work every benchmark of this folder measures, shared by the library's cases, the
// floor and the SQLite peer so that all three handle the same objects, names and values: N
// objects of the rules type "ITEM" with five parameters each, under one parent "GROUP:Bench".

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace qor
{
namespace bench
{

constexpr int s_paramsPerObject = 5;
// The five parameters of an ITEM, as the RULES file declares them.
inline const std::vector<std::string>& paramNames()
{
    static const std::vector<std::string> names{"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};
    return names;
}

inline const std::string& parentType()
{
    static const std::string type("GROUP");
    return type;
}
inline const std::string& parentName()
{
    static const std::string name("Bench");
    return name;
}
inline const std::string& itemType()
{
    static const std::string type("ITEM");
    return type;
}
inline std::string parentPath()
{
    return "/" + parentType() + ":" + parentName();
}
inline std::string itemName(std::int64_t p_index)
{
    return "Item " + std::to_string(p_index);
}
inline std::string itemPath(std::int64_t p_index)
{
    return parentPath() + "/" + itemType() + ":" + itemName(p_index);
}

// The value of parameter p_param of object p_index when created, and after the modify step.
inline std::string createdValue(std::int64_t p_index, int p_param)
{
    return std::to_string(p_index * s_paramsPerObject + p_param) + ".5";
}
inline std::string modifiedValue(std::int64_t p_index)
{
    return std::to_string(p_index) + ".25";
}

// The command text of the create step: one block of the parent holding N blocks of ITEM with
// five "name = value" lines each, indented as state files are.
inline std::string createText(std::int64_t p_count)
{
    std::string text = parentType() + ":" + parentName() + "\n";
    for (std::int64_t index = 0; index < p_count; ++index) {
        text += "  " + itemType() + ":" + itemName(index) + "\n";
        for (int param = 0; param < s_paramsPerObject; ++param) {
            text += "    " + paramNames()[static_cast<std::size_t>(param)] + " = " +
                    createdValue(index, param) + "\n";
        }
        text += "  END\n";
    }
    text += "END\n";
    return text;
}

// The create step as a state file of many top-level blocks writes it: each item in a block of
// its own that reopens the parent, so every block ends in an update of its own.
inline std::string createBlocksText(std::int64_t p_count)
{
    std::string text;
    for (std::int64_t index = 0; index < p_count; ++index) {
        text += parentType() + ":" + parentName() + "\n";
        text += "  " + itemType() + ":" + itemName(index) + "\n";
        for (int param = 0; param < s_paramsPerObject; ++param) {
            text += "    " + paramNames()[static_cast<std::size_t>(param)] + " = " +
                    createdValue(index, param) + "\n";
        }
        text += "  END\nEND\n";
    }
    return text;
}

// The command text of the modify step: a new value for the first parameter of every object.
inline std::string modifyText(std::int64_t p_count)
{
    std::string text = parentType() + ":" + parentName() + "\n";
    for (std::int64_t index = 0; index < p_count; ++index) {
        text += "  " + itemType() + ":" + itemName(index) + "\n";
        text += "    " + paramNames()[0] + " = " + modifiedValue(index) + "\n";
        text += "  END\n";
    }
    text += "END\n";
    return text;
}

// Registers a case at every size (1,000, 10,000 and 100,000 objects). Each iteration builds its
// data afresh outside the timed part, so the iteration count falls with the size to keep the
// untimed set-up of the large sizes bounded. For profiling, QOR_BENCH_ITERATIONS sets the count
// of every case (1 under callgrind or perf).
inline void registerCase(const char* p_name, void (*p_case)(benchmark::State&))
{
    const char* forced = std::getenv("QOR_BENCH_ITERATIONS");
    for (std::int64_t count : {1000, 10000, 100000}) {
        const std::int64_t iterations = forced != nullptr ? std::max(1, std::atoi(forced))
                                        : count >= 100000 ? 5
                                        : count >= 10000  ? 20
                                                          : 100;
        benchmark::RegisterBenchmark(p_name, p_case)
            ->Arg(count)
            ->Iterations(iterations)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

// Reports the time per object beside the time per iteration.
inline void reportPerObject(benchmark::State& p_state, std::int64_t p_count)
{
    p_state.counters["per_object"] = benchmark::Counter(
        static_cast<double>(p_count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The calls of operator new the program has made so far (AllocationCount.cpp).
std::uint64_t allocationsSoFar();

// Times one call and hands the elapsed time to the manual timer; the counter "allocations" sums
// the calls of operator new of the timed calls of all iterations. Kept out of line so that a
// profiler can collect the timed part alone (callgrind --toggle-collect='*timeOnce*').
template <typename Work> [[gnu::noinline]] void timeOnce(benchmark::State& p_state, Work&& p_work)
{
    const std::uint64_t allocations = allocationsSoFar();
    const auto start = std::chrono::steady_clock::now();
    p_work();
    const auto stop = std::chrono::steady_clock::now();
    p_state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    p_state.counters["allocations"].value += static_cast<double>(allocationsSoFar() - allocations);
}

} // namespace bench
} // namespace qor
