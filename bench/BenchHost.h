#pragma once

// A host as the application builds one, reduced to what the benchmarks drive: the facade with
// its singletons, the executive, a registry with the update, undo, redo and delete commands, and
// the types of bench/rules/BenchRules.vdn loaded through the interpreter's rules start-up. One
// host per measured step: the constructor brings up fresh singletons, the destructor tears
// them down, so no step sees what an earlier one left.

#include "QORVDNCore/ActionRegistry.h"
#include "QORVDNCore/Executive.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qor
{
namespace bench
{

class BenchHost
{
public:
    BenchHost();
    ~BenchHost();
    BenchHost(const BenchHost&) = delete;
    BenchHost& operator=(const BenchHost&) = delete;

    // One command text through VDNCoreAPI::processVDN in the base update mode. Returns the first
    // error the library reported for it, or "" when it ran clean.
    std::string run(const std::string& p_text);

    // The create step of the workload.
    std::string createObjects(std::int64_t p_count);

    // "" when the database holds the parent and exactly p_count items, else what is wrong.
    static std::string checkItems(std::int64_t p_count);

private:
    Executive m_executive;
    std::unique_ptr<ActionRegistry> m_registry;
};

// The one action line that deletes every item of the workload.
std::string deleteText(std::int64_t p_count);

} // namespace bench
} // namespace qor
