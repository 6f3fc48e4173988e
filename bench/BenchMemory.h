#pragma once

// The memory side of the benchmarks (bench/run --memory): how much memory one step takes at its
// peak, measured the same way for the library, the floor and the SQLite peer.
//
// Each measurement runs in a process of its own (bench/run starts one per side), so no side
// inherits another's heap. Everything the step needs is built first (for us the host with its
// RULES and the command text, for the peer the open database with its tables and prepared
// statements, for the floor the text); then freed heap is handed back to the system, the
// kernel's high-water mark of the resident set is reset to the current resident set, and that
// resident set is the baseline. After the step, the peak (getrusage's ru_maxrss) minus the
// baseline is what the step took at its worst, transient buffers included; the resident set
// after the step minus the baseline is what it still holds. The input (our command text, the
// floor's text) is in the baseline and so excluded on every side alike; the peer builds each
// row's few bytes as it binds them, which is within the noise.
//
// The cases are registered only when QOR_BENCH_MEMORY is set (to the number of objects), so the
// timed runs and the instruction counts never see them.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qor
{
namespace bench
{

// The resident set now, in KiB (Linux: /proc/self/statm); -1 when it cannot be read.
inline std::int64_t residentKiB()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr) {
        return -1;
    }
    long size = 0;
    long resident = 0;
    const bool read = std::fscanf(file, "%ld %ld", &size, &resident) == 2;
    std::fclose(file);
    if (!read) {
        return -1;
    }
    return static_cast<std::int64_t>(resident) * (sysconf(_SC_PAGESIZE) / 1024);
}

// The peak resident set since the start or the last resetPeak, in KiB.
inline std::int64_t peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::int64_t>(usage.ru_maxrss);
}

// Resets the kernel's high-water mark to the current resident set (Linux 4.0 on); false when
// that is not possible, and the peak then still holds whatever the set-up reached.
inline bool resetPeak()
{
    std::FILE* file = std::fopen("/proc/self/clear_refs", "w");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fputs("5", file) >= 0;
    return std::fclose(file) == 0 && written;
}

// One measured step: constructed right before it, finished right after it.
class MemoryStep
{
public:
    MemoryStep()
    {
#if defined(__GLIBC__)
        malloc_trim(0); // freed set-up memory would otherwise be reused unseen by the step
#endif
        m_peakReset = resetPeak();
        m_baseline = residentKiB();
        if (m_baseline < 0 || !m_peakReset) {
            m_baseline = peakKiB(); // an upper bound of the resident set: the step is understated
        }
    }

    // Puts the step's figures into the case's counters (KiB; bench/run divides by N).
    void finish(benchmark::State& p_state) const
    {
        const std::int64_t held = residentKiB(); // read first: the peak is at least this
        const std::int64_t peak = peakKiB();
        p_state.counters["baseline_kib"] = static_cast<double>(m_baseline);
        p_state.counters["peak_kib"] = static_cast<double>(peak - m_baseline);
        p_state.counters["held_kib"] = held < 0 ? -1.0 : static_cast<double>(held - m_baseline);
        p_state.counters["exact"] = m_peakReset ? 1.0 : 0.0;
    }

private:
    std::int64_t m_baseline = 0;
    bool m_peakReset = false;
};

// The number of objects of the memory cases, or 0 when they are not to be registered.
inline std::int64_t memoryCount()
{
    const char* text = std::getenv("QOR_BENCH_MEMORY");
    if (text == nullptr) {
        return 0;
    }
    const long long count = std::atoll(text);
    return count > 0 ? static_cast<std::int64_t>(count) : 1000000;
}

// Registers a memory case at QOR_BENCH_MEMORY objects, run once, when that variable is set.
inline void registerMemoryCase(const char* p_name, void (*p_case)(benchmark::State&))
{
    const std::int64_t count = memoryCount();
    if (count == 0) {
        return;
    }
    benchmark::RegisterBenchmark(p_name, p_case)
        ->Arg(count)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace bench
} // namespace qor
