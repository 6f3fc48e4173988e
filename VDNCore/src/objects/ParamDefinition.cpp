/*
 * Keeps one parameter's value as text next to a rules object that clones share, and checks,
 * converts or evaluates the text when it is asked for. Both ways to set a value run requireAllowed
 * before storing and markSet after it, so a refused value changes nothing and reaches no observer.
 * The numeric reads try the text as a plain literal first and hand anything else to
 * ExpressionEvaluator. While m_valueIsDefault is true the value is the default in the rules and
 * m_value is not in use, so code that replaces either must keep that flag in step.
 */
#include "QORVDNCore/ParamDefinition.h"

#include "ObjectLayerHooks.h"
#include "QORUnits/UnitSystemHandler.h"

#include "NumberText.h"
#include "QORVDNCore/ParamChangeObserver.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORExpressions/ExpressionEvaluator.h"
#include "QORUnits/UnitsConverter.h"
#include "QORUtilities/StringUtilities.h"

#include <new>

namespace qor
{
namespace
{
const char* const s_className = "ParamDefinition";

// Being [[noreturn]], it can end a switch case: the out-of-range case in isInteger relies on it
// not to run on into the next one.
[[noreturn]] void throwInvalid(const char* p_method, const std::string& p_message)
{
    throw data::invalid(s_className, p_method, p_message, errtype::error);
}

// Called from the initialiser list, so a null pointer throws before m_default is read through it;
// a check in the constructor body would come too late.
const ParamDefRules& requireRules(const ParamDefinition::RulesPtr& p_rules)
{
    if (!p_rules)
        throw internal::nullPointer(s_className, "ParamDefinition", nullInputMessage("p_rules"),
                                    errtype::error);
    return *p_rules;
}
} // namespace

ParamDefinition::ParamDefinition() : m_rules(new ParamDefRules()) {}

ParamDefinition::ParamDefinition(const std::string& p_name, const std::string& p_localType,
                                 const std::string& p_remoteType, const std::string& p_type,
                                 const std::string& p_default, const std::string& p_category)
    : m_value(p_default),
      m_rules(new ParamDefRules(p_name, p_localType, p_remoteType, p_type, p_default, p_category))
{
}

// The value starts as a copy of the default, made in place rather than assigned afterwards.
ParamDefinition::ParamDefinition(const RulesPtr& p_rules)
    : m_value(requireRules(p_rules).m_default), m_rules(p_rules)
{
}

ParamDefinition::ParamDefinition(const ParamDefinition& p_other) = default;
ParamDefinition& ParamDefinition::operator=(const ParamDefinition& p_other) = default;
ParamDefinition::~ParamDefinition() = default;

// The clone starts from the default, not from the current value, but takes over the has-been-set
// mark. A parameter with default 1 that was set to 5 gives a clone that reads 1 and still counts
// as set. The observer is not carried over.
ParamDefinition* ParamDefinition::clone() const
{
    auto* copy = new ParamDefinition(m_rules);
    copy->takeCloneFlags(*this);
    return copy;
}

// The caller provides storage large and aligned enough for a ParamDefinition. The result must be
// ended by a destructor call, never by delete, as VDNObject::destroyParam does for parameters in
// its block.
ParamDefinition* ParamDefinition::cloneAt(void* p_storage) const
{
    return new (p_storage) ParamDefinition(*this, CloneTag());
}

// Every parameter has rules (each constructor and setRules see to it), so the clone reads the
// default without the check the constructor from rules makes. Nearly every clone is set soon
// after it is made: it reads the default in its rules until then instead of copying it.
ParamDefinition::ParamDefinition(const ParamDefinition& p_original, CloneTag)
    : m_valueIsDefault(true), m_internal(p_original.m_internal),
      m_hasBeenSet(p_original.m_hasBeenSet), m_rules(p_original.m_rules)
{
}

void ParamDefinition::takeCloneFlags(const ParamDefinition& p_original)
{
    m_internal = p_original.m_internal;
    m_hasBeenSet = p_original.m_hasBeenSet;
}

// Swaps the rules without telling the observer or touching the set and changed marks.
void ParamDefinition::setRules(const RulesPtr& p_rules)
{
    if (!p_rules)
        throw internal::nullPointer(s_className, "setRules", nullInputMessage("p_rules"),
                                    errtype::error);
    if (m_valueIsDefault) { // the value stays that of the rules it was made with
        // Must come before m_rules is replaced, while the old default can still be reached. If the
        // old default is 1 and the new one 2, an untouched clone goes on reading 1. The flag is
        // cleared last, so a failed copy leaves the parameter as it was.
        m_value = m_rules->m_default;
        m_valueIsDefault = false;
    }
    m_rules = p_rules;
}

// --- reads of the rules ---------------------------------------------------------------------

bool ParamDefinition::hasExtraRule(const std::string& p_key, int p_type) const
{
    if (p_type == EXTRA_SINGLE_VALUE_RULE)
        return m_rules->m_extraRules.count(p_key) != 0;
    if (p_type == EXTRA_LIST_RULE)
        return m_rules->m_extraListRules.count(p_key) != 0;
    // A type other than the two known kinds is answered with false, not with an error.
    return false;
}

// An absent key gives an empty string, the same as a rule whose text is empty; hasExtraRule tells
// the two apart.
std::string ParamDefinition::getExtraRulesString(const std::string& p_key) const
{
    auto found = m_rules->m_extraRules.find(p_key);
    return found == m_rules->m_extraRules.end() ? std::string() : found->second;
}

std::vector<std::string> ParamDefinition::getExtraRulesStrList(const std::string& p_key) const
{
    auto found = m_rules->m_extraListRules.find(p_key);
    return found == m_rules->m_extraListRules.end() ? std::vector<std::string>() : found->second;
}

// --- observer and value ---------------------------------------------------------------------

void ParamDefinition::registerChangeObserver(ParamChangeObserver* p_observer)
{
    // Null is accepted at any time and detaches the current observer. To replace one observer by
    // another, register null first.
    if (m_observer && p_observer)
        throw internal::error(
            s_className, "registerChangeObserver",
            SystemMsg("Attempt to register observer when one is already registered."),
            errtype::error);
    m_observer = p_observer;
}

// An empty set of allowed values means no restriction. The check only reads, so callers run it
// before they change anything.
void ParamDefinition::requireAllowed(const std::string& p_value) const
{
    if (!m_rules->m_allowedValues.empty() && !isAllowedValue(p_value))
        throwInvalid(
            "setValue",
            UserMsg("Parameter '%1' cannot have value '%2'.").addArg(getName()).addArg(p_value));
}

// Both marks are set before the observer is called because it may read them: VDNObject reports a
// parameter that is empty and not set as deleted rather than changed.
void ParamDefinition::markSet()
{
    m_hasBeenSet = true;
    m_changed = true;
    if (m_observer)
        m_observer->paramChanged(this);
}

// Returns the text that was in force before, which for an untouched clone is the default in its
// rules. The observer runs after the new value is stored, so an exception from it leaves the new
// value in place.
std::string ParamDefinition::setValue(const std::string& p_value)
{
    requireAllowed(p_value);
    std::string previous;
    if (m_valueIsDefault) {
        previous = m_rules->m_default;
        m_value = p_value; // a failed copy leaves the value the default
        m_valueIsDefault = false;
    } else if (&p_value == &m_value) {
        previous = m_value; // the value set again: it must not be moved away first
    } else {
        previous = std::move(m_value);
        try {
            m_value = p_value;
        } catch (...) {
            m_value = std::move(previous); // a failed set keeps the value
            throw;
        }
    }
    markSet();
    return previous;
}

// No previous text to keep: the value is copied over (a failed copy leaves the value as it
// was, the default included) and the default mark dropped only once the copy stands.
void ParamDefinition::assign(const std::string& p_value)
{
    requireAllowed(p_value);
    if (&p_value != &m_value)
        m_value = p_value;
    m_valueIsDefault = false;
    markSet();
}

// Drops only the has-been-set mark; the value text and the changed mark stay. The observer is
// still told, since an empty value that is no longer set counts as deleted for VDNObject.
void ParamDefinition::unset()
{
    m_hasBeenSet = false;
    if (m_observer)
        m_observer->paramChanged(this);
}

bool ParamDefinition::isAllowedValue(const std::string& p_value) const
{
    const std::set<std::string>& allowed = m_rules->m_allowedValues;
    if (allowed.empty())
        return true;
    // Only a String List is checked item by item. With A and B allowed, the text A,B passes for a
    // String List but fails for another type, where the whole text is looked up as one value.
    if (!typeIs("String List"))
        return allowed.count(p_value) != 0;
    for (const std::string& item : splitValue(p_value)) {
        if (allowed.count(item) == 0)
            return false;
    }
    return true;
}

// Conversion is requested by p_convert or by non-empty p_units; either is enough. With neither,
// the text comes back exactly as stored, expressions included.
std::string ParamDefinition::getValue(bool p_convert, const std::string& p_units, bool p_flag) const
{
    const std::string& value = getExpression();
    if (!p_convert && p_units.empty())
        return value;
    std::vector<std::string> items = splitValue(value);
    if (items.size() == 1)
        return isQuantity(value) ? convertValues(value, p_units, p_flag) : value;
    // Items are converted one at a time, so each may have its own units. An item that is not a
    // quantity literal keeps its text and its place in the list.
    std::vector<std::string> converted;
    converted.reserve(items.size());
    for (const std::string& item : items)
        converted.push_back(isQuantity(item) ? convertValues(item, p_units, p_flag) : item);
    return StringUtilities::vectorToString(converted, ",");
}

std::string ParamDefinition::convertValues(const std::string& p_text, const std::string& p_units,
                                           bool p_flag) const
{
    Quantity quantity;
    if (!isQuantity(p_text, quantity))
        return p_text;
    float number = static_cast<float>(quantity.getValue());
    const std::string& from = quantity.getUnits();
    // A number without units has nothing to convert from, so it is only written again in the
    // standard float format, even when target units were given.
    if (from.empty())
        return number_text::floatToText(number);
    // Units given by the caller win; otherwise the unit system chooses the preferred ones for the
    // units in the literal.
    std::string target = p_units.empty()
                             ? objectlayer::unitSystemHandler().getPreferredUnitsFromUnits(from, "")
                             : p_units;
    float convertedNumber = 0.0f;
    // A refused conversion keeps the literal as written: a bare number here would look like a
    // value in the target units.
    if (!UnitsConverter::instance()->convertUnits(from, target, number, convertedNumber, p_flag))
        return p_text;
    return number_text::floatToText(convertedNumber);
}

// --- literals --------------------------------------------------------------------------------

bool ParamDefinition::isInteger(const std::string& p_text, int& p_value)
{
    // Out of range throws instead of answering false, because getIntValueInternal would take false
    // to mean an expression and evaluate the text. The overload without a value argument can throw
    // for the same reason.
    switch (number_text::parseIntegerLiteral(p_text, p_value)) {
    case number_text::IntegerLiteral::Valid:
        return true;
    case number_text::IntegerLiteral::OutOfRange:
        throwInvalid("getIntValue",
                     UserMsg("Integer parameter value %1 is out of range.").addArg(p_text));
    case number_text::IntegerLiteral::NotInteger:
        break;
    }
    return false;
}

bool ParamDefinition::isInteger(const std::string& p_text)
{
    int value = 0;
    return isInteger(p_text, value);
}

// The output is written only on success. Narrowing to float can change the number: 16777217 is
// kept as 16777216.
bool ParamDefinition::isQuantity(const std::string& p_text, Quantity& p_quantity)
{
    Quantity literal;
    if (!Quantity::parseLiteral(p_text, literal))
        return false;
    // Literal numbers are single precision.
    p_quantity.set(static_cast<float>(literal.getValue()), literal.getUnits(), "");
    return true;
}

bool ParamDefinition::isQuantity(const std::string& p_text)
{
    Quantity quantity;
    return isQuantity(p_text, quantity);
}

// --- typed reads -----------------------------------------------------------------------------

int ParamDefinition::getIntValueInternal(const std::string& p_text) const
{
    if (p_text.empty())
        throwInvalid("getIntValueInternal",
                     SystemMsg("No value for parameter %1.").addArg(getName()));
    int value = 0;
    // Whole-number literals are returned here and skip the single-precision step in toInt, so
    // 16777217 stays exact instead of becoming 16777216.
    if (isInteger(p_text, value))
        return value;
    Quantity result = ExpressionEvaluator::evalSingleValue(p_text, getName());
    if (!result.getUnits().empty())
        throwInvalid("getIntValue",
                     UserMsg("Integer parameter value %1 must be Dimensionless.").addArg(p_text));
    return toInt(result.getValue(), p_text);
}

int ParamDefinition::toInt(double p_number, const std::string& p_text) const
{
    // Truncation toward zero of a single-precision number; anything that does not fit an int
    // (NaN included) is refused rather than left to undefined behaviour.
    double number = static_cast<float>(p_number);
    // Both bounds are exclusive: -2147483648 passes, while 2147483647 has already been rounded up
    // to 2147483648 by the float cast and is refused. Within them the cast drops the fraction, so
    // 2.9 gives 2 and -2.9 gives -2. Keep the negated form, since NaN fails every comparison and
    // must end in the throw.
    if (!(number > -2147483649.0 && number < 2147483648.0))
        throwInvalid("getIntValue",
                     UserMsg("Integer parameter value %1 is out of range.").addArg(p_text));
    return static_cast<int>(number);
}

// Empty text is refused before the evaluator sees it. The array reads pass their items through
// here too, so one empty item makes the whole read throw.
Quantity ParamDefinition::getQuantityValueInternal(const std::string& p_text) const
{
    if (p_text.empty())
        throwInvalid("getQuantityValueInternal",
                     UserMsg("Value for parameter '%1' is empty.").addArg(getName()));
    Quantity quantity;
    if (isQuantity(p_text, quantity))
        return quantity;
    return ExpressionEvaluator::evalSingleValue(p_text, getName());
}

float ParamDefinition::convertedNumber(const std::string& p_text, const std::string& p_units) const
{
    Quantity quantity = getQuantityValueInternal(p_text);
    quantity.convertTo(p_units);
    return static_cast<float>(quantity.getValue());
}

int ParamDefinition::getIntValue() const
{
    return getIntValueInternal(getExpression());
}

// The number is in whatever units the quantity has, and these are dropped; use the overload with
// p_units when the scale matters.
float ParamDefinition::getFloatValue() const
{
    return static_cast<float>(getQuantityValue().getValue());
}

float ParamDefinition::getFloatValue(const std::string& p_units) const
{
    return convertedNumber(getExpression(), p_units);
}

Quantity ParamDefinition::getQuantityValue() const
{
    return getQuantityValueInternal(getExpression());
}

// Leaves p_value alone when the text is not recognised, so a caller can preset a fallback. The
// separate flag is needed because isTrue alone cannot tell false from unreadable.
bool ParamDefinition::readBoolean(const std::string& p_text, bool& p_value)
{
    bool recognised = false;
    bool value = StringUtilities::isTrue(p_text, &recognised);
    if (recognised)
        p_value = value;
    return recognised;
}

bool ParamDefinition::getBoolValue(const std::string& p_text) const
{
    bool value = false;
    if (!readBoolean(p_text, value))
        throwInvalid("getBoolValue",
                     UserMsg("Parameter '%1' (of type boolean) cannot have value '%2'.")
                         .addArg(getName())
                         .addArg(p_text));
    return value;
}

bool ParamDefinition::getBoolValue() const
{
    return getBoolValue(getExpression());
}

std::vector<int> ParamDefinition::getIntArray() const
{
    std::vector<int> numbers;
    for (const std::string& item : splitValue())
        numbers.push_back(getIntValueInternal(item));
    return numbers;
}

std::vector<float> ParamDefinition::getFloatArray() const
{
    return getFloatArray("");
}

std::vector<float> ParamDefinition::getFloatArray(const std::string& p_units) const
{
    std::vector<float> numbers;
    for (const std::string& item : splitValue())
        numbers.push_back(convertedNumber(item, p_units));
    return numbers;
}

TripletBase<float> ParamDefinition::getTripletValue() const
{
    return getTripletValue("");
}

TripletBase<float> ParamDefinition::getTripletValue(const std::string& p_units) const
{
    // Checked first because the three index reads below rely on it: getFloatArray gives one number
    // for each item of this same split.
    if (splitValue().size() != 3)
        throwInvalid("getTripletValue",
                     UserMsg("Parameter %1 must have exactly three values.").addArg(getName()));
    std::vector<float> numbers = getFloatArray(p_units);
    return TripletBase<float>(numbers[0], numbers[1], numbers[2]);
}

std::vector<std::string> ParamDefinition::splitValue() const
{
    return splitValue(getExpression());
}

std::vector<std::string> ParamDefinition::getExpressionArray() const
{
    return splitValue(getExpression());
}

// Looks at the form of the text and evaluates nothing, so an expression gives false even if its
// result would be a number. Literals with units count as numeric.
bool ParamDefinition::isPureNumeric() const
{
    for (const std::string& item : splitValue()) {
        if (!isQuantity(item))
            return false;
    }
    return true;
}

// --- utilities on texts ----------------------------------------------------------------------

std::vector<std::string> ParamDefinition::splitValue(const std::string& p_text)
{
    return StringUtilities::splitValue(p_text, ',');
}

std::pair<std::string, std::string> ParamDefinition::splitNameValue(const std::string& p_text)
{
    return StringUtilities::splitNameValue(p_text);
}

std::map<std::string, std::string>
ParamDefinition::createNameValueMap(const std::vector<std::string>& p_texts)
{
    std::map<std::string, std::string> result;
    // emplace does not overwrite: if two texts name the same key with 1 and then 2, the map keeps
    // 1.
    for (const std::string& text : p_texts)
        result.emplace(splitNameValue(text));
    return result;
}
} // namespace qor
