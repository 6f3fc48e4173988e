#pragma once

#include "QORVDNCore/IActionExecutor.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <string>
#include <vector>

namespace qor
{
// How a command's first two checks behave where commands differ. The defaults are those of
// nearly every command: the "p_action" message for an empty list, an exact word comparison, and
// internal::badParam for a word that is not the command's.
struct VDNCORE_EXPORT ActionWordCheck
{
    enum class EmptyMessage
    {
        namingAction, // "Input parameter p_action is empty."
        bare          // "Input parameter is empty."
    };
    enum class Comparison
    {
        exact,
        lowerCased // the word is lower-cased before it is compared
    };
    enum class WrongWordError
    {
        badParam,  // internal::badParam
        vdnInvalid // vdn::invalid
    };

    EmptyMessage emptyMessage = EmptyMessage::namingAction;
    Comparison comparison = Comparison::exact;
    WrongWordError wrongWordError = WrongWordError::badParam;
};

// The base of every command of the library. processAndInvoke hands the action's words (the
// action word first, then the arguments as written) to invoke and uses neither the model nor the
// invoker.
//
// Every invoke begins with checkActionWords, before it reads any argument. The empty-list test
// is made by every command: a list without the action word cannot come through processAndInvoke,
// and a command called directly with one gets a clear error instead of reading past its end.
class VDNCORE_EXPORT ActionExecutor : public IActionExecutor
{
public:
    ActionExecutor() = default;
    ActionExecutor(const ActionExecutor&) = default;
    ActionExecutor& operator=(const ActionExecutor&) = default;
    ~ActionExecutor() override;

    void processAndInvoke(const RawAction& p_raw, refcnt_ptr<const TreeAndLeafReadModel> p_model,
                          ActionInvocationInterface& p_invoker) override;

    virtual void invoke(const std::vector<std::string>& p_words) = 0;

    // The two checks that begin every command's invoke, with the command's class name as the
    // errors' class and "invoke" as their method:
    // 1. an empty list throws internal::badParam "Input parameter %1 is empty." with "p_action"
    //    (or "Input parameter is empty." where p_check says so);
    // 2. a first word that is not one of p_actionWords throws "Action '%1' cannot be handled by
    //    %2." with the word as given, then the class name.
    static void checkActionWords(const std::vector<std::string>& p_words,
                                 const std::string& p_className,
                                 const std::vector<std::string>& p_actionWords,
                                 const ActionWordCheck& p_check = ActionWordCheck());
};
} // namespace qor
