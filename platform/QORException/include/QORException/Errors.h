#pragma once

// Every error family of the framework. Each family is a distinct class so a catch ladder can
// select it; each is built from (className, methodName, message, errorType) and is copyable.
// Catch the most derived class first, and Error before std::exception (see Error.h).

#include "QORException/Error.h"

// Declares family <name> with base <base> and the base's four-argument constructor. Its
// destructor and kind() are defined in the library, so each family's type information lives
// there once and a catch in any library or host matches it.
#define QOR_DECLARE_ERROR_FAMILY(name, base)                                                       \
    class QOR_EXCEPTION_API name : public base                                                     \
    {                                                                                              \
    public:                                                                                        \
        name(const std::string& p_className, const std::string& p_methodName,                      \
             const std::string& p_message, ::qor::errorType p_errorType)                           \
            : base(p_className, p_methodName, p_message, p_errorType)                              \
        {                                                                                          \
        }                                                                                          \
        ~name() override;                                                                          \
        const char* kind() const override;                                                         \
    }

namespace qor
{

namespace data
{
QOR_DECLARE_ERROR_FAMILY(error, ::qor::Error);
QOR_DECLARE_ERROR_FAMILY(invalid, error);
QOR_DECLARE_ERROR_FAMILY(notFound, error);
QOR_DECLARE_ERROR_FAMILY(duplicate, error);
} // namespace data

namespace internal
{
QOR_DECLARE_ERROR_FAMILY(error, ::qor::Error);
QOR_DECLARE_ERROR_FAMILY(badParam, error);
QOR_DECLARE_ERROR_FAMILY(nullPointer, error);
} // namespace internal

namespace vdn
{
QOR_DECLARE_ERROR_FAMILY(error, ::qor::Error);
QOR_DECLARE_ERROR_FAMILY(invalid, error);
QOR_DECLARE_ERROR_FAMILY(cyclicRef, error);
} // namespace vdn

namespace file
{
QOR_DECLARE_ERROR_FAMILY(error, ::qor::Error);
} // namespace file

namespace expressions
{
QOR_DECLARE_ERROR_FAMILY(error, ::qor::Error);
QOR_DECLARE_ERROR_FAMILY(fundvars, error);
QOR_DECLARE_ERROR_FAMILY(eval, error);
} // namespace expressions

namespace extsub
{
namespace error
{
// What an exported C function turns every failure of its body into.
QOR_DECLARE_ERROR_FAMILY(ExtExecutionError, ::qor::Error);
} // namespace error
} // namespace extsub

// A user's request to stop a long calculation; schedulers pass it on even where they report and
// swallow other errors, so it must be caught before Error.
QOR_DECLARE_ERROR_FAMILY(Interrupt, ::qor::Error);

} // namespace qor
