/*
 * Gives each error family its destructor and its kind() text, one macro line per family. Since
 * these are the first virtual functions not defined inline, the compiler places the family's
 * virtual table and type information here, which lets handlers in different libraries match the
 * same class.
 */
#include "QORException/Errors.h"

// The key functions of the families: destructor and kind() of each, defined once here.
#define QOR_DEFINE_ERROR_FAMILY(qualified, name, kindText)                                         \
    qualified::~name() = default;                                                                  \
    const char* qualified::kind() const                                                            \
    {                                                                                              \
        return kindText;                                                                           \
    }

namespace qor
{

// The class name is passed twice because the destructor needs it without its namespace after the
// tilde. The text carries the namespace, as several families are called just "error" and a report
// must tell them apart. A family declared in the header needs its line here too, or its destructor
// and kind() stay undefined at link time.
QOR_DEFINE_ERROR_FAMILY(data::error, error, "data::error")
QOR_DEFINE_ERROR_FAMILY(data::invalid, invalid, "data::invalid")
QOR_DEFINE_ERROR_FAMILY(data::notFound, notFound, "data::notFound")
QOR_DEFINE_ERROR_FAMILY(data::duplicate, duplicate, "data::duplicate")
QOR_DEFINE_ERROR_FAMILY(internal::error, error, "internal::error")
QOR_DEFINE_ERROR_FAMILY(internal::badParam, badParam, "internal::badParam")
QOR_DEFINE_ERROR_FAMILY(internal::nullPointer, nullPointer, "internal::nullPointer")
QOR_DEFINE_ERROR_FAMILY(vdn::error, error, "vdn::error")
QOR_DEFINE_ERROR_FAMILY(vdn::invalid, invalid, "vdn::invalid")
QOR_DEFINE_ERROR_FAMILY(vdn::cyclicRef, cyclicRef, "vdn::cyclicRef")
QOR_DEFINE_ERROR_FAMILY(file::error, error, "file::error")
QOR_DEFINE_ERROR_FAMILY(expressions::error, error, "expressions::error")
QOR_DEFINE_ERROR_FAMILY(expressions::fundvars, fundvars, "expressions::fundvars")
QOR_DEFINE_ERROR_FAMILY(expressions::eval, eval, "expressions::eval")
QOR_DEFINE_ERROR_FAMILY(extsub::error::ExtExecutionError, ExtExecutionError,
                        "extsub::error::ExtExecutionError")
QOR_DEFINE_ERROR_FAMILY(Interrupt, Interrupt, "Interrupt")

} // namespace qor
