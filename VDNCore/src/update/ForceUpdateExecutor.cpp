/*
 * Carries out the force-update action: the action word is checked and dropped, the remaining words
 * are normalised into paths, and the executive given at construction receives them in one call.
 */
#include "QORVDNCore/ForceUpdateExecutor.h"

#include "QORVDNCore/Executive.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORException/QORAssert.h"
#include "QORUtilities/PathUtils.h"

namespace qor
{

namespace
{
const char* const s_className = "ForceUpdateExecutor";
}

ForceUpdateExecutor::ForceUpdateExecutor(Executive* p_executive) : m_exec(p_executive) {}

ForceUpdateExecutor::~ForceUpdateExecutor() = default;

void ForceUpdateExecutor::invoke(const std::vector<std::string>& p_words)
{
    checkActionWords(p_words, s_className, {"forceupdate", "fu"});
    if (p_words.size() == 1) {
        // The message names the long form whichever alias was used.
        throw vdn::invalid(
            s_className, "invoke",
            UserMsg("Action '%1' requires at least %2 argument(s). Received %3 argument(s).")
                .addArg("forceupdate")
                .addArg(1)
                .addArg(0),
            errtype::error);
    }
    // Skips the action word, so {"fu", "a", "b"} leaves {"a", "b"}. A lone action word has already
    // thrown above, so there is at least one name here.
    const std::vector<std::string> names(p_words.begin() + 1, p_words.end());
    const std::vector<std::string> paths = PathUtils::normalisePathsBwdComp(names);
    // The constructor stores the pointer unchecked, so a null executive shows up only here, after
    // the words have been checked.
    QOR_ASSERT(m_exec);
    m_exec->forceUpdate(paths);
}

} // namespace qor
