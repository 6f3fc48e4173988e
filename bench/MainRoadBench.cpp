// The main road of the library at N objects: every step goes through VDNCoreAPI::processVDN (or
// the database's own lookups) on a fresh host whose types come from the RULES file, and only the
// step itself is timed. Each case checks what the step must have left, so a fast wrong answer
// fails the case instead of looking good.

#include "BenchHost.h"
#include "BenchMemory.h"
#include "BenchWorkload.h"

#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNObject.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace qor
{
namespace bench
{
namespace
{

// Skips the case with the message when there is one; true when the case may go on.
bool ok(benchmark::State& p_state, const std::string& p_error)
{
    if (!p_error.empty()) {
        p_state.SkipWithError(p_error.c_str());
    }
    return p_error.empty();
}

std::string checkValue(std::int64_t p_index, const std::string& p_name, const std::string& p_value)
{
    VDNObject* item = ObjectDB::instance()->getObjectByPath(itemPath(p_index));
    if (item == nullptr) {
        return "missing " + itemPath(p_index);
    }
    const std::string value = item->getValue(p_name);
    return value == p_value ? std::string()
                            : itemPath(p_index) + " " + p_name + " is '" + value + "'";
}

// A fresh host holding the N objects of the create step.
std::unique_ptr<BenchHost> hostWithObjects(benchmark::State& p_state, std::int64_t p_count)
{
    auto host = std::make_unique<BenchHost>();
    if (!ok(p_state, host->createObjects(p_count)) ||
        !ok(p_state, BenchHost::checkItems(p_count))) {
        return nullptr;
    }
    return host;
}

// Runs the timed text of a step on a host prepared by p_prepare, then checks the result.
template <typename Prepare, typename Check>
void timeText(benchmark::State& p_state, const std::string& p_text, Prepare p_prepare,
              Check p_check)
{
    for (auto _ : p_state) {
        std::unique_ptr<BenchHost> host = p_prepare();
        if (host == nullptr) {
            break;
        }
        std::string error;
        timeOnce(p_state, [&] { error = host->run(p_text); });
        if (!ok(p_state, error) || !ok(p_state, p_check())) {
            break;
        }
    }
    reportPerObject(p_state, p_state.range(0));
}

void libraryCreate(benchmark::State& p_state)
{
    const std::int64_t count = p_state.range(0);
    timeText(
        p_state, createText(count), [] { return std::make_unique<BenchHost>(); },
        [count] {
            const std::string error = BenchHost::checkItems(count);
            return error.empty()
                       ? checkValue(count - 1, paramNames()[4], createdValue(count - 1, 4))
                       : error;
        });
}

void libraryBlocks(benchmark::State& p_state)
{
    const std::int64_t count = p_state.range(0);
    timeText(
        p_state, createBlocksText(count), [] { return std::make_unique<BenchHost>(); },
        [count] {
            const std::string error = BenchHost::checkItems(count);
            return error.empty()
                       ? checkValue(count - 1, paramNames()[4], createdValue(count - 1, 4))
                       : error;
        });
}

void libraryModify(benchmark::State& p_state)
{
    const std::int64_t count = p_state.range(0);
    timeText(
        p_state, modifyText(count), [&] { return hostWithObjects(p_state, count); },
        [count] { return checkValue(count - 1, paramNames()[0], modifiedValue(count - 1)); });
}

void libraryUndo(benchmark::State& p_state)
{
    const std::int64_t count = p_state.range(0);
    timeText(
        p_state, "> undo\n", [&] { return hostWithObjects(p_state, count); },
        [] {
            const std::int32_t left = ObjectDB::instance()->getSize();
            return left == 0 ? std::string() : "undo left " + std::to_string(left) + " objects";
        });
}

void libraryRedo(benchmark::State& p_state)
{
    const std::int64_t count = p_state.range(0);
    auto undone = [&]() -> std::unique_ptr<BenchHost> {
        std::unique_ptr<BenchHost> host = hostWithObjects(p_state, count);
        if (host == nullptr || !ok(p_state, host->run("> undo\n"))) {
            return nullptr;
        }
        return host;
    };
    timeText(p_state, "> redo\n", undone, [count] {
        const std::string error = BenchHost::checkItems(count);
        return error.empty() ? checkValue(0, paramNames()[2], createdValue(0, 2)) : error;
    });
}

void libraryDelete(benchmark::State& p_state)
{
    const std::int64_t count = p_state.range(0);
    timeText(
        p_state, deleteText(count), [&] { return hostWithObjects(p_state, count); },
        [] { return BenchHost::checkItems(0); });
}

void libraryLookup(benchmark::State& p_state)
{
    const std::int64_t count = p_state.range(0);
    std::unique_ptr<BenchHost> host = hostWithObjects(p_state, count);
    std::vector<std::string> paths;
    for (std::int64_t index = 0; index < count; ++index) {
        paths.push_back(itemPath(index));
    }
    for (auto _ : p_state) {
        if (host == nullptr) {
            break;
        }
        std::int64_t found = 0;
        timeOnce(p_state, [&] {
            ObjectDB* db = ObjectDB::instance();
            for (const std::string& path : paths) {
                found += db->getObjectByPath(path) != nullptr ? 1 : 0;
            }
        });
        if (found != count) {
            p_state.SkipWithError("a lookup by path missed its object");
            break;
        }
    }
    reportPerObject(p_state, count);
}

// The first getAllObjectsByType after the objects were created: the search cache has to build
// the type's list, which later calls only return.
void libraryByType(benchmark::State& p_state)
{
    const std::int64_t count = p_state.range(0);
    for (auto _ : p_state) {
        std::unique_ptr<BenchHost> host = hostWithObjects(p_state, count);
        if (host == nullptr) {
            break;
        }
        std::size_t found = 0;
        timeOnce(p_state,
                 [&] { found = ObjectDB::instance()->getAllObjectsByType(itemType()).size(); });
        if (found != static_cast<std::size_t>(count)) {
            p_state.SkipWithError("getAllObjectsByType missed objects");
            break;
        }
    }
    reportPerObject(p_state, count);
}

void libraryState(benchmark::State& p_state)
{
    const std::int64_t count = p_state.range(0);
    std::unique_ptr<BenchHost> host = hostWithObjects(p_state, count);
    const std::string lastLine = createdValue(count - 1, 4);
    for (auto _ : p_state) {
        if (host == nullptr) {
            break;
        }
        std::string state;
        timeOnce(p_state, [&] { state = VDNCoreAPI::instance()->getObjectVDN(parentPath()); });
        if (state.find(lastLine) == std::string::npos) {
            p_state.SkipWithError("the state text lacks the last object's values");
            break;
        }
    }
    reportPerObject(p_state, count);
}

// The memory of the create step (bench/run --memory): the host with its RULES and the command
// text are in the baseline, the step is processVDN of the text (see BenchMemory.h).
void libraryCreateMemory(benchmark::State& p_state)
{
    const std::int64_t count = p_state.range(0);
    const std::string text = createText(count);
    for (auto _ : p_state) {
        BenchHost host;
        const MemoryStep step;
        std::string error;
        timeOnce(p_state, [&] { error = host.run(text); });
        step.finish(p_state);
        if (!ok(p_state, error) || !ok(p_state, BenchHost::checkItems(count))) {
            break;
        }
    }
    reportPerObject(p_state, count);
}

} // namespace

// Registered in the order of the table that bench/run prints.
const bool s_registered = [] {
    registerCase("create", libraryCreate);
    registerCase("blocks", libraryBlocks);
    registerCase("modify", libraryModify);
    registerCase("undo", libraryUndo);
    registerCase("redo", libraryRedo);
    registerCase("lookup", libraryLookup);
    registerCase("bytype", libraryByType);
    registerCase("delete", libraryDelete);
    registerCase("state", libraryState);
    registerMemoryCase("memory_create", libraryCreateMemory);
    return true;
}();

} // namespace bench
} // namespace qor
