// The state text of an object: which parameters belong in it, the traversal that feeds a
// visitor, the text the default visitor writes, and the name-to-value maps with units.

#include "QORVDNCore/VDNObject.h"

#include "ObjectLayerHooks.h"
#include "QORUnits/UnitSystemHandler.h"

#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/VDNStateLogger.h"

#include "QORUtilities/VDNPath.h"
#include "QORVDNParseUtilities/VDNValueText.h"

namespace qor
{
namespace
{
// Writes the state text: two blanks of indentation per level, one "name = value" line per
// parameter (an empty value only when it is essential), "END" to close each block. Values are
// written so that the parser reads them back unchanged: ordinary ones as they are, a "#" or a
// final backslash protected (VDNValueText).
class GetStateLogger : public VDNStateLogger
{
public:
    // Starts with p_indentation blanks and appends to the caller's string through a pointer, so
    // that string must outlive the logger.
    GetStateLogger(std::size_t p_indentation, std::string& p_text)
        : m_indentation(p_indentation, ' '), m_text(&p_text)
    {
    }

    void beginObject(const VDNObject* p_object) override
    {
        *m_text += m_indentation + VDNPath::headerLine(p_object->getTypeNameString()) + "\n";
        // Deepened only after the header is written, so parameters and nested objects stand two
        // blanks to the right of it.
        m_indentation += "  ";
    }

    void logParameter(const VDNObject*, const ParamDefinition* p_param, bool p_essential) override
    {
        std::string value = p_param->getValue(false, "", false);
        // An essential parameter with no value still gets its line, ending after the equals sign.
        if (value.empty() && !p_essential)
            return;
        *m_text += m_indentation + p_param->getName() + " = ";
        *m_text += VDNValueText::escape(value) + "\n";
    }

    void endObject(const VDNObject*) override
    {
        // Shrinks before END is written, which lines it up with its header. The size test keeps
        // the unsigned subtraction from wrapping around when fewer than two blanks are left.
        m_indentation.resize(m_indentation.size() >= 2 ? m_indentation.size() - 2 : 0);
        *m_text += m_indentation + "END\n";
    }

private:
    std::string m_indentation;
    std::string* m_text;
};
} // namespace

std::string VDNObject::getState(ParamFilter p_filter) const
{
    return buildState(p_filter, false);
}

// Takes external parameters only, then drops those of category "application-param" and child
// objects that are an "application-object". The object it is called on is written whatever its own
// kind.
std::string VDNObject::getAppStrippedState() const
{
    return buildState(EXTERNAL_PARAMS, true);
}

// Wraps the object's own block in the opening and closing text made from its parent's path; with
// an empty parent path both stay empty. If parentPath.size() is 2, the header starts at 4 blanks,
// its parameters at 6 and its END at 4.
std::string VDNObject::buildState(ParamFilter p_filter, bool p_appStripped) const
{
    VDNPath parentPath(getParentObject()->getPath());
    std::string opening;
    std::string closing;
    if (!parentPath.empty())
        parentPath.makeVDNPathAndEnd(opening, closing, 2);
    std::string text = opening;
    GetStateLogger logger(2 * parentPath.size(), text);
    // The logger appends behind the opening already in text, so the closing may be added only once
    // the traversal has returned.
    traverseState(p_filter, p_appStripped, &logger);
    return text + closing;
}

// The context is the value of the parameter that the object's rules name for it. It is empty when
// there are no rules or they name none.
std::string VDNObject::getContextValue() const
{
    const ObjectRules* rules = getObjectRules();
    if (!rules || rules->getContextRuleName().empty())
        return std::string();
    return getValue(rules->getContextRuleName());
}

// Tests run from cheap exclusions to the rules: the filter, then application stripping, then
// whether the parameter is essential or optional in the given context.
bool VDNObject::isParamInState(const ParamDefinition* p_param, const std::string& p_context,
                               ParamFilter p_filter, bool p_appStripped,
                               const ObjectRules* p_rules) const
{
    // The filter is a bit mask, so a parameter passes when the bit for its own kind is set in it.
    int selector = p_param->isInternal() ? INTERNAL_PARAMS : EXTERNAL_PARAMS;
    if (!(p_filter & selector))
        return false;
    if (p_appStripped && p_param->categoryIs("application-param"))
        return false;
    // The rules are not asked about internal parameters; for these, and for objects without rules,
    // having been set is enough.
    if (!p_rules || p_param->isInternal())
        return p_param->hasBeenSet();
    const std::string& name = p_param->getName();
    // An essential parameter belongs in the state even if it was never set. An optional one must
    // have been set, and one that is neither in this context stays out even when it has a value.
    if (p_rules->isParamEssential(name, p_context))
        return true;
    return p_rules->isParamOptional(name, p_context) && p_param->hasBeenSet();
}

bool VDNObject::isParameterInState(const std::string& p_name, ParamFilter p_filter,
                                   bool p_appStripped) const
{
    const ParamDefinition* param = findParam(p_name);
    return param &&
           isParamInState(param, getContextValue(), p_filter, p_appStripped, getObjectRules());
}

// Applies the same test as the traversal but without application stripping, so "application-param"
// parameters are listed too.
std::vector<std::string> VDNObject::getParamNamesInContext(ParamFilter p_filter) const
{
    std::string context = getContextValue();
    std::vector<std::string> names;
    forEachParam([&](const std::string& p_name, const ParamDefinition* p_param) {
        if (isParamInState(p_param, context, p_filter, false, getObjectRules()))
            names.push_back(p_name);
    });
    return names;
}

// Walks depth first: begin, the object's own parameters, each child's complete block, end.
// Visitors can rely on begin and end being properly nested.
void VDNObject::traverseState(ParamFilter p_filter, bool p_appStripped,
                              VDNStateLogger* p_logger) const
{
    const ObjectRules* rules = getObjectRules();
    p_logger->beginObject(this);
    // Read once per object, since it is the same for all its parameters; each child works out its
    // own in the recursive call.
    std::string context = getContextValue();
    forEachParam([&](const std::string& p_name, const ParamDefinition* p_param) {
        if (!isParamInState(p_param, context, p_filter, p_appStripped, rules))
            return;
        // Without rules nothing counts as essential, so the text logger leaves out empty values.
        bool essential = rules && (context.empty() ? rules->isParamEssential(p_name)
                                                   : rules->isParamEssential(p_name, context));
        p_logger->logParameter(this, p_param, essential);
    });
    for (const VDNObject* child : getChildObjects()) {
        // Skipping the child here drops its whole subtree, as the recursion never enters it.
        if (p_appStripped && child->isA("application-object"))
            continue;
        child->traverseState(p_filter, p_appStripped, p_logger);
    }
    p_logger->endObject(this);
}

// The parameter's expression is taken as a variable name, and that variable's preferred units are
// returned. An object without the parameter gives an empty string.
std::string VDNObject::unitsOfVariableIn(const std::string& p_param) const
{
    const ParamDefinition* param = findParam(p_param);
    return param ? objectlayer::unitSystemHandler().getPreferredUnitsForVariable(
                       param->getExpression())
                 : std::string();
}

// Units follow from what the value measures. For example, "Max" with "Colour Mode" set to
// "Variable" takes the units of the variable named in "Colour Variable", while "Value 1" goes
// straight to "Variable". Names not handled here give an empty string.
std::string VDNObject::getPreferredUnits(const std::string& p_name) const
{
    if (p_name == "Value 1" || p_name == "Value 2" || p_name == "Value")
        return unitsOfVariableIn("Variable");
    if (p_name != "Min" && p_name != "Max")
        return std::string();
    const ParamDefinition* mode = findParam("Colour Mode");
    std::string modeText = mode ? mode->getExpression() : std::string();
    if (modeText == "Use Plot Variable")
        return unitsOfVariableIn("Variable");
    if (modeText == "Variable")
        return unitsOfVariableIn("Colour Variable");
    if (modeText == "Time")
        return objectlayer::unitSystemHandler().getPreferredUnitFor("Time");
    // "Constant", "Unique" and any other mode: no units of their own.
    return std::string();
}

// A units type of 0 asks for converted values; any other number returns the raw expressions and
// ignores p_flag.
std::map<std::string, std::string> VDNObject::paramValues(bool p_internal, int p_unitsType,
                                                          bool p_flag) const
{
    bool convert = p_unitsType == 0;
    const ParamDefinition* userUnitsParam = convert ? findParam("User Units") : nullptr;
    std::string userUnits = userUnitsParam ? userUnitsParam->getExpression() : std::string();
    std::map<std::string, std::string> values;
    forEachParam([&](const std::string& p_name, const ParamDefinition* p_param) {
        if (p_param->isInternal() != p_internal)
            return;
        if (!convert) {
            // The end hint makes insertion cheap when names arrive in ascending order; in another
            // order the map is still correct, only slower to fill.
            values.emplace_hint(values.end(), p_name, p_param->getExpression());
            return;
        }
        // A non-empty "User Units" overrides the preferred units for every parameter of the
        // object, not just the plotted value.
        std::string target = userUnits.empty() ? getPreferredUnits(p_name) : userUnits;
        values.emplace_hint(values.end(), p_name, p_param->getValue(true, target, p_flag));
    });
    return values;
}

std::map<std::string, std::string> VDNObject::getParams(int p_unitsType, bool p_flag) const
{
    return paramValues(false, p_unitsType, p_flag);
}

std::map<std::string, std::string> VDNObject::getInternalParams(int p_unitsType, bool p_flag) const
{
    return paramValues(true, p_unitsType, p_flag);
}
} // namespace qor
