/*
 * Maps action names to executors and owns those executors. Several names may lead to one executor,
 * so m_executors holds plain pointers while m_owned holds each executor once. Registration checks
 * everything first and changes the registry only when nothing can fail any more; lookups then hand
 * out pointers that stay valid as long as the registry lives.
 */
#include "QORVDNCore/ActionRegistry.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUtilities/RawAction.h"

#include <algorithm>
#include <set>

namespace qor
{
namespace
{
const char* const s_className = "ActionRegistry";

[[noreturn]] void throwEmptyAction(const char* p_method)
{
    const SystemMsg msg = emptyInputMessage("p_action");
    throw internal::badParam(s_className, p_method, msg, errtype::error);
}

[[noreturn]] void throwDuplicate(const std::string& p_name)
{
    SystemMsg msg("Duplicate data: Action '%1' already exists.");
    msg.addArg(p_name);
    throw internal::error(s_className, "registerExecutor", msg, errtype::error);
}
} // namespace

ActionRegistry::ActionRegistry() = default;

ActionRegistry::~ActionRegistry()
{
    // The names go first, so that a command whose destructor looks into the registry finds
    // nothing that is being deleted.
    m_executors.clear();
    // Deletes one at a time from the back, so executors go in the reverse order of their
    // registration.
    while (!m_owned.empty())
        m_owned.pop_back();
}

// Tests all names before any is mapped, so a refusal leaves no partial registration. The local set
// catches repeats within the list: {"a", "a"} is refused although "a" is not registered yet.
void ActionRegistry::checkRegistration(const std::vector<std::string>& p_names,
                                       const IActionExecutor* p_executor) const
{
    if (p_executor == nullptr) {
        const SystemMsg msg = nullInputMessage("p_executor");
        throw internal::nullPointer(s_className, "registerExecutor", msg, errtype::error);
    }
    if (p_names.empty())
        throwEmptyAction("registerExecutor");
    std::set<std::string> seen;
    for (const std::string& name : p_names) {
        if (name.empty())
            throwEmptyAction("registerExecutor");
        if (m_executors.count(name) > 0 || !seen.insert(name).second)
            throwDuplicate(name);
    }
}

// The argument is a reference, so ownership passes only at the end; after a refusal, the caller's
// pointer still holds an executor that is new to the registry. An executor already owned may come
// again to gain further names.
void ActionRegistry::registerExecutor(const std::vector<std::string>& p_names,
                                      std::unique_ptr<IActionExecutor>&& p_executor)
{
    const bool held = isOwned(p_executor.get());
    try {
        checkRegistration(p_names, p_executor.get());
    } catch (...) {
        // A command the registry holds stays the registry's, refused names or not.
        if (held)
            p_executor.release();
        throw;
    }
    // Room for the owner first: once the names are mapped nothing may fail any more.
    if (!held)
        m_owned.reserve(m_owned.size() + 1);
    // Works on a copy, so a failed insertion leaves m_executors intact; the swap itself does not
    // throw.
    std::map<std::string, IActionExecutor*> mapped = m_executors;
    for (const std::string& name : p_names)
        mapped.emplace(name, p_executor.get());
    m_executors.swap(mapped);
    if (held)
        p_executor.release(); // the registry owns it already; one owner, one deletion
    else
        m_owned.push_back(std::move(p_executor));
}

bool ActionRegistry::isOwned(const IActionExecutor* p_executor) const
{
    return std::any_of(m_owned.begin(), m_owned.end(),
                       [p_executor](const std::unique_ptr<IActionExecutor>& owned) {
                           return owned.get() == p_executor;
                       });
}

void ActionRegistry::registerExecutor(const std::string& p_name,
                                      std::unique_ptr<IActionExecutor>&& p_executor)
{
    registerExecutor(std::vector<std::string>{p_name}, std::move(p_executor));
}

// The object must have been created with new, because after success the registry deletes it.
void ActionRegistry::registerSelf(const std::vector<std::string>& p_names, IActionExecutor& p_self)
{
    std::unique_ptr<IActionExecutor> self(&p_self);
    try {
        registerExecutor(p_names, std::move(self));
    } catch (...) {
        self.release(); // refused: still the constructor's, which is failing
        throw;
    }
}

IActionExecutor* ActionRegistry::getExecutor(const std::string& p_name) const
{
    if (p_name.empty())
        throwEmptyAction("getExecutor");
    return findExecutor(p_name);
}

// Makes no separate test for an empty name: as empty names cannot be registered, it ends as an
// unrecognized action.
IActionExecutor* ActionRegistry::getExecutor(const RawAction& p_raw) const
{
    return findExecutor(p_raw.getName());
}

bool ActionRegistry::hasExecutor(const std::string& p_name) const
{
    return m_executors.count(p_name) > 0;
}

// The result is never null, since null executors are refused at registration. The caller must not
// delete it.
IActionExecutor* ActionRegistry::findExecutor(const std::string& p_name) const
{
    const auto found = m_executors.find(p_name);
    if (found != m_executors.end())
        return found->second;
    SystemMsg msg("Action %1 is not recognized.");
    msg.addArg(p_name);
    throw internal::error(s_className, "getExecutor", msg, errtype::error);
}
} // namespace qor
