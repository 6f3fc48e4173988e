#pragma once

#include <string>

namespace qor
{
class VDNObject;

// A calculate function: one computation of an object for one scheduler type, supplied by a
// shared library that the RULES name. The loader hands out a new instance for every calculation
// and the caller deletes it afterwards, so an implementation may keep state for one call only.
//
// A calculate-function library exports, for every function name the RULES use, an
// `extern "C" qor::CalcBase* <functionName>()` factory (see QORDYNAMICLOADER_CALC_FACTORY).
// Such a library is usually built apart from the object database and sees only what it is
// handed: it must reach the object through its virtual operations.
class CalcBase
{
public:
    CalcBase() = default;
    CalcBase(const CalcBase&) = delete;
    CalcBase& operator=(const CalcBase&) = delete;
    virtual ~CalcBase();

    // Computes p_object for the scheduler type p_schedulerType: reads the object's parameters
    // and sets its results itself. May throw; the caller decides whether the error is reported.
    virtual void calculate(VDNObject* p_object, const std::string& p_schedulerType) = 0;
};

// The factory a calculate-function library exports under the function name.
using CalcFactoryFunction = CalcBase* (*)();

} // namespace qor

// Defines the exported factory p_function that creates a new p_class.
#define QORDYNAMICLOADER_CALC_FACTORY(p_function, p_class)                                         \
    extern "C" __attribute__((visibility("default"))) qor::CalcBase* p_function()                  \
    {                                                                                              \
        return new p_class();                                                                      \
    }
