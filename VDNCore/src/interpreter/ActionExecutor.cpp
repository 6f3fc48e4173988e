/*
 * Gives command executors their common entry point and the check of their first word.
 * processAndInvoke turns a raw action into words and passes them to invoke, and an executor can
 * call checkActionWords from there before it reads further words. The emptiness test must come
 * first, since the word test reads the front element.
 */
#include "QORVDNCore/ActionExecutor.h"

#include "QORVDNCore/ActionInvocationInterface.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUtilities/RawAction.h"
#include "QORUtilities/StringUtilities.h"

#include <algorithm>

namespace qor
{
namespace
{

void checkNotEmpty(const std::vector<std::string>& p_words, const std::string& p_className,
                   const ActionWordCheck& p_check)
{
    if (!p_words.empty())
        return;
    if (p_check.emptyMessage == ActionWordCheck::EmptyMessage::bare)
        throw internal::badParam(p_className, "invoke", SystemMsg("Input parameter is empty."),
                                 errtype::error);
    // This form of the message names the parameter; the bare form above does not.
    const SystemMsg msg = emptyInputMessage("p_action");
    throw internal::badParam(p_className, "invoke", msg, errtype::error);
}

// Lower-casing applies to the given word only, so the accepted words must themselves be lower
// case: "SaveState" then matches "savestate", but could never match an entry "SaveState".
bool isOwnWord(const std::string& p_word, const std::vector<std::string>& p_actionWords,
               ActionWordCheck::Comparison p_comparison)
{
    const std::string word = p_comparison == ActionWordCheck::Comparison::lowerCased
                                 ? StringUtilities::toLowerCase(p_word)
                                 : p_word;
    return std::find(p_actionWords.begin(), p_actionWords.end(), word) != p_actionWords.end();
}

void checkOwnWord(const std::vector<std::string>& p_words, const std::string& p_className,
                  const std::vector<std::string>& p_actionWords, const ActionWordCheck& p_check)
{
    if (isOwnWord(p_words.front(), p_actionWords, p_check.comparison))
        return;
    SystemMsg msg("Action '%1' cannot be handled by %2.");
    // The word is quoted as it was typed, not in its lower-cased form.
    msg.addArg(p_words.front()).addArg(p_className);
    if (p_check.wrongWordError == ActionWordCheck::WrongWordError::vdnInvalid)
        throw vdn::invalid(p_className, "invoke", msg, errtype::error);
    throw internal::badParam(p_className, "invoke", msg, errtype::error);
}
} // namespace

IActionExecutor::~IActionExecutor() = default;
ActionExecutor::~ActionExecutor() = default;

void ActionExecutor::processAndInvoke(const RawAction& p_raw,
                                      refcnt_ptr<const TreeAndLeafReadModel> /*p_model*/,
                                      ActionInvocationInterface& /*p_invoker*/)
{
    // The model and the invoker are not passed on: executors that rely on this version see the
    // words alone.
    invoke(p_raw.asVector());
}

void ActionExecutor::checkActionWords(const std::vector<std::string>& p_words,
                                      const std::string& p_className,
                                      const std::vector<std::string>& p_actionWords,
                                      const ActionWordCheck& p_check)
{
    checkNotEmpty(p_words, p_className, p_check);
    checkOwnWord(p_words, p_className, p_actionWords, p_check);
}
} // namespace qor
