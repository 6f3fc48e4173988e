// The floor: the least any implementation of the create step has to do with its command text.
// The text is split into lines, each "name = value" line into its two halves, and every value is
// kept in a hash map under its object's header and its name. Nothing is checked, nothing is
// recorded for undo, no object is built.

#include "BenchMemory.h"
#include "BenchWorkload.h"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qor
{
namespace bench
{
namespace
{

std::string_view trimmed(std::string_view p_text)
{
    const auto first = p_text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = p_text.find_last_not_of(' ');
    return p_text.substr(first, last - first + 1);
}

std::vector<std::string_view> splitLines(const std::string& p_text)
{
    std::vector<std::string_view> lines;
    std::string_view rest(p_text);
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        lines.push_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return lines;
}

// Values by "header" + "\n" + "name"; the last header line seen names the object.
using ValueMap = std::unordered_map<std::string, std::string>;

ValueMap loadPairs(const std::string& p_text)
{
    ValueMap values;
    std::string_view header;
    for (std::string_view line : splitLines(p_text)) {
        line = trimmed(line);
        const auto equals = line.find(" = ");
        if (equals == std::string_view::npos) {
            header = line;
            continue;
        }
        std::string key(header);
        key += '\n';
        key += line.substr(0, equals);
        values.emplace(std::move(key), std::string(line.substr(equals + 3)));
    }
    return values;
}

void floorCreate(benchmark::State& p_state)
{
    const std::int64_t count = p_state.range(0);
    const std::string text = createText(count);
    for (auto _ : p_state) {
        ValueMap values;
        timeOnce(p_state, [&] { values = loadPairs(text); });
        if (values.size() != static_cast<std::size_t>(count * s_paramsPerObject)) {
            p_state.SkipWithError("the floor lost pairs");
            break;
        }
        benchmark::DoNotOptimize(values);
    }
    reportPerObject(p_state, count);
}

// The memory of the floor's create step: the text is in the baseline (see BenchMemory.h).
void floorCreateMemory(benchmark::State& p_state)
{
    const std::int64_t count = p_state.range(0);
    const std::string text = createText(count);
    for (auto _ : p_state) {
        ValueMap values;
        const MemoryStep step;
        timeOnce(p_state, [&] { values = loadPairs(text); });
        step.finish(p_state);
        if (values.size() != static_cast<std::size_t>(count * s_paramsPerObject)) {
            p_state.SkipWithError("the floor lost pairs");
            break;
        }
        benchmark::DoNotOptimize(values);
    }
    reportPerObject(p_state, count);
}

} // namespace

// Registered in the order of the table that bench/run prints.
const bool s_registered = [] {
    registerCase("floor", floorCreate);
    registerMemoryCase("memory_floor", floorCreateMemory);
    return true;
}();

} // namespace bench
} // namespace qor
