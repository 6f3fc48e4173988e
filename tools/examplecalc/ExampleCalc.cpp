// The calculate functions of the default RULES, loaded at run time from libQORExampleCalc.
//   legendLevels: "Level Values" of a legend = "Number of Levels" values spread evenly from "Min"
//                 to "Max", both included, written as a comma-separated list.

#include "QORDynamicLoader/CalcBase.h"
#include "QORException/Errors.h"
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/VDNObject.h"

#include <locale>
#include <sstream>
#include <string>

namespace
{
const char* const s_className = "LegendLevelsCalc";

[[noreturn]] void refuse(const std::string& p_message)
{
    throw qor::data::invalid(s_className, "calculate", p_message, qor::errtype::error);
}

// The whole text must be one number; blanks around it are allowed.
double readNumber(qor::VDNObject* p_object, const std::string& p_name)
{
    const std::string& text = p_object->getParam(p_name)->getExpression();
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0.0;
    if (!(in >> value) || !(in >> std::ws).eof())
        refuse("Parameter '" + p_name + "' = '" + text + "' is not a number.");
    return value;
}

std::string writeNumber(double p_value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << p_value;
    return out.str();
}

std::string levelValues(double p_min, double p_max, int p_count)
{
    std::string levels;
    for (int level = 0; level < p_count; ++level) {
        const double value = p_min + (p_max - p_min) * level / (p_count - 1);
        levels += (level == 0 ? "" : ", ") + writeNumber(value);
    }
    return levels;
}

class LegendLevelsCalc : public qor::CalcBase
{
public:
    // A legend needs at least its two ends, and a bounded count keeps a typing slip from
    // building a huge value.
    static constexpr int s_maxLevels = 256;

    void calculate(qor::VDNObject* p_object, const std::string&) override
    {
        const double min = readNumber(p_object, "Min");
        const double max = readNumber(p_object, "Max");
        const double count = readNumber(p_object, "Number of Levels");
        if (count < 2 || count > s_maxLevels || count != static_cast<int>(count))
            refuse("Number of Levels must be a whole number from 2 to " +
                   std::to_string(s_maxLevels) + ", not " + writeNumber(count) + ".");
        if (!(min < max))
            refuse("Min (" + writeNumber(min) + ") must be less than Max (" + writeNumber(max) +
                   ").");
        p_object->setValueWithoutPending("Level Values",
                                         levelValues(min, max, static_cast<int>(count)));
    }
};
} // namespace

QORDYNAMICLOADER_CALC_FACTORY(legendLevels, LegendLevelsCalc)
