// Calculate functions for the tests, loaded at run time from libQORTestCalc.
//   sumCalc:     "Sum" = "A" + "B" (numbers), and "Calculated By" = the scheduler type
//   failingCalc: throws a standard exception

#include "QORDynamicLoader/CalcBase.h"
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/VDNObject.h"

#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

namespace
{
double readNumber(qor::VDNObject* p_object, const std::string& p_name)
{
    std::istringstream in(p_object->getParam(p_name)->getExpression());
    in.imbue(std::locale::classic());
    double value = 0.0;
    if (!(in >> value))
        throw std::runtime_error("parameter '" + p_name + "' is not a number");
    return value;
}

std::string writeNumber(double p_value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << p_value;
    return out.str();
}

class SumCalc : public qor::CalcBase
{
public:
    void calculate(qor::VDNObject* p_object, const std::string& p_schedulerType) override
    {
        const double sum = readNumber(p_object, "A") + readNumber(p_object, "B");
        p_object->setValueWithoutPending("Sum", writeNumber(sum));
        p_object->setValueWithoutPending("Calculated By", p_schedulerType);
    }
};

class FailingCalc : public qor::CalcBase
{
public:
    void calculate(qor::VDNObject*, const std::string&) override
    {
        throw std::runtime_error("test calculation failed");
    }
};
} // namespace

QORDYNAMICLOADER_CALC_FACTORY(sumCalc, SumCalc)
QORDYNAMICLOADER_CALC_FACTORY(failingCalc, FailingCalc)
