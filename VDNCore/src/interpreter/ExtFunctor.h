#pragma once

#include "ExtExecutionLadders.h"

#include "QORSystem/Memory.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace qor
{
namespace extexec
{

// One argument of an exported query as the C caller gave it, with the name a report uses.
struct CArgument
{
    const char* name;
    const char* text;
};

// The call wrapper of the exported C queries: copies the C arguments into strings, calls the
// query's implementation and hands the result across the C boundary, a string as a new copy
// from extsub::memory::newString and a bool as 1 or 0. Whatever the call throws (the converted
// error of the implementation's own ladder, or anything thrown while the arguments or the result
// are copied) is reported by the second ladder, and the caller gets NULL or 0.
//
// Decision: a plain template over the result type stands for a generic functor, type list and
// functor handler: each query is an ordinary function of strings, and the reports and results
// are those the generic wrapper gives. A null argument is refused (internal::nullPointer,
// "Input parameter %1 is a null pointer.", by checkArguments) before the implementation runs,
// instead of being read.
inline char* toCResult(const std::string& p_result)
{
    return extsub::memory::newString(p_result);
}

inline int toCResult(bool p_result)
{
    return p_result ? 1 : 0;
}

void checkArguments(std::initializer_list<CArgument> p_arguments);

template <typename Result> class ExtFunctor
{
public:
    // char* for a string result, int for a bool; its value-initialised form (NULL, 0) is failure.
    using CResult = decltype(toCResult(std::declval<Result>()));

    template <typename Implementation, typename... Arguments>
    CResult operator()(Implementation p_implementation,
                       const Arguments&... p_arguments) const noexcept
    {
        try {
            checkArguments({p_arguments...});
            return toCResult(p_implementation(std::string(p_arguments.text)...));
        } catch (...) {
            reportExtFunctorFailure();
            return CResult();
        }
    }
};

} // namespace extexec
} // namespace qor
