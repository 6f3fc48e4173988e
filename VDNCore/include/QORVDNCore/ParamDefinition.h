#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include "QORUnits/Quantity.h"
#include "QORUtilities/TripletBase.h"
#include "QORUtilities/refcnt_ptr.h"
#include "QORVDNCore/ParamDefRules.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qor
{
class ParamChangeObserver;

// One named parameter of an object: the value exactly as the user wrote it, three flags, at most
// one observer (the owning object, not owned) and the rules it shares with every parameter made
// from the same definition.
//
// Values are stored as text and parsed anew by every typed read. Literals follow a fixed grammar
// (any C white space may surround the parts):
//   integer   [sign]digits                         a 32-bit signed int; other values are refused
//   quantity  number | number [units] | number []  the number is read as a 32-bit float, the
//                                                   units text (at most 79 characters) as written
// Numbers are decimal ("3", "3.5", ".5", "1e3") and read under the C locale whatever the host's
// locale is; "inf", "nan" and hexadecimal forms are not literals and go to the expression
// evaluator like any other text. A units text of 80 or more characters makes the text no literal.
// Boolean texts are those StringUtilities::isTrue recognises.
class VDNCORE_EXPORT ParamDefinition
{
public:
    enum ExtraRuleType
    {
        EXTRA_SINGLE_VALUE_RULE = 0,
        EXTRA_LIST_RULE = 1
    };
    using RulesPtr = refcnt_ptr<const ParamDefRules>;

    // Empty value and a new default definition.
    ParamDefinition();
    // A new definition from the six texts; the value is the default.
    ParamDefinition(const std::string& p_name, const std::string& p_localType,
                    const std::string& p_remoteType, const std::string& p_type,
                    const std::string& p_default, const std::string& p_category);
    // Shares the rules; the value is the rules' default.
    explicit ParamDefinition(const RulesPtr& p_rules);
    // Copy value, flags and observer pointer; share the other's rules.
    ParamDefinition(const ParamDefinition& p_other);
    ParamDefinition& operator=(const ParamDefinition& p_other);
    ~ParamDefinition();

    // A new parameter (owned by the caller) sharing the rules, at the rules' DEFAULT value, with
    // hasBeenSet and internal copied, changed false and no observer.
    ParamDefinition* clone() const;
    // The same clone built in p_storage (room and alignment for one ParamDefinition, which the
    // caller owns): it is ended with ~ParamDefinition(), not deleted.
    ParamDefinition* cloneAt(void* p_storage) const;
    // Replaces the shared rules; value and flags stay.
    void setRules(const RulesPtr& p_rules);
    const RulesPtr& getRules() const { return m_rules; }

    // Reads of the rules, inline: every value set and every object made reads some of them.
    const std::string& getName() const { return m_rules->m_name; }
    const std::string& getType() const { return m_rules->m_type; }
    bool typeIs(const std::string& p_type) const { return m_rules->m_type == p_type; }
    const std::string& getDefaultValue() const { return m_rules->m_default; }
    const std::set<std::string>& getAllowedValues() const { return m_rules->m_allowedValues; }
    const std::string& getCategory() const { return m_rules->m_category; }
    bool categoryIs(const std::string& p_category) const
    {
        return m_rules->m_category == p_category;
    }
    const std::string& getLocalType() const { return m_rules->m_localType; }
    const std::string& getRemoteType() const { return m_rules->m_remoteType; }
    const std::string& getRemotePath() const { return m_rules->m_remotePath; }
    bool hasExtraRule(const std::string& p_key, int p_type) const;
    std::string getExtraRulesString(const std::string& p_key) const;
    std::vector<std::string> getExtraRulesStrList(const std::string& p_key) const;

    // Flags.
    void setInternal(bool p_internal) { m_internal = p_internal; }
    bool isInternal() const { return m_internal; }
    bool hasBeenSet() const { return m_hasBeenSet; }
    void setChanged() { m_changed = true; }
    bool isChanged() const { return m_changed; }
    void clearChanged() { m_changed = false; }

    // A second observer is refused with internal::error, even the same one; null clears it.
    void registerChangeObserver(ParamChangeObserver* p_observer);
    ParamChangeObserver* getChangeObserver() const { return m_observer; }

    // Sets the value (refused with data::invalid when not allowed; nothing changes then), marks the
    // parameter set and changed, tells the observer, returns the previous value text.
    std::string setValue(const std::string& p_value);
    // setValue without the previous value: the same check, value, flags and notification, for a
    // caller that would drop the text (the database's updater records its own inverses).
    void assign(const std::string& p_value);
    // Clears hasBeenSet (the value stays) and tells the observer.
    void unset();
    bool isAllowedValue(const std::string& p_value) const;
    const std::string& getExpression() const
    {
        return m_valueIsDefault ? m_rules->m_default : m_value;
    }
    std::string getUnits() const { return std::string(); }
    // The value text, with quantity literals converted when asked for. A literal whose units the
    // converter refuses is kept as it was written (number and units), never as a bare number.
    std::string getValue(bool p_convert, const std::string& p_units, bool p_flag) const;

    // Typed reads of the current value; each throws data::invalid for a text it cannot read.
    int getIntValue() const;
    float getFloatValue() const;
    float getFloatValue(const std::string& p_units) const;
    Quantity getQuantityValue() const;
    bool getBoolValue() const;
    bool getBoolValue(const std::string& p_text) const;
    std::vector<int> getIntArray() const;
    std::vector<float> getFloatArray() const;
    std::vector<float> getFloatArray(const std::string& p_units) const;
    TripletBase<float> getTripletValue() const;
    TripletBase<float> getTripletValue(const std::string& p_units) const;
    std::vector<std::string> splitValue() const;
    std::vector<std::string> getExpressionArray() const;
    bool isPureNumeric() const;

    // Reads a boolean without throwing: false when the text is no recognised boolean. This is the
    // reading "is this value's meaning unchanged" tests rely on.
    static bool readBoolean(const std::string& p_text, bool& p_value);

    // Utilities on texts.
    static std::vector<std::string> splitValue(const std::string& p_text);
    static std::pair<std::string, std::string> splitNameValue(const std::string& p_text);
    // When a name occurs twice the first value stays.
    static std::map<std::string, std::string>
    createNameValueMap(const std::vector<std::string>& p_texts);

private:
    struct CloneTag
    {
    };
    // The clone cloneAt makes: the rules' default, the original's internal and set flags.
    ParamDefinition(const ParamDefinition& p_original, CloneTag);
    void takeCloneFlags(const ParamDefinition& p_original);
    // data::invalid unless the rules allow the value (method "setValue").
    void requireAllowed(const std::string& p_value) const;
    // Set and changed, and the observer told.
    void markSet();
    static bool isInteger(const std::string& p_text, int& p_value);
    static bool isInteger(const std::string& p_text);
    static bool isQuantity(const std::string& p_text, Quantity& p_quantity);
    static bool isQuantity(const std::string& p_text);
    int getIntValueInternal(const std::string& p_text) const;
    Quantity getQuantityValueInternal(const std::string& p_text) const;
    std::string convertValues(const std::string& p_text, const std::string& p_units,
                              bool p_flag) const;
    float convertedNumber(const std::string& p_text, const std::string& p_units) const;
    int toInt(double p_number, const std::string& p_text) const;

    // The value text, unless m_valueIsDefault: a clone starts at the rules' default and reads it
    // there until its first set, instead of holding a copy of its own.
    std::string m_value;
    bool m_valueIsDefault = false;
    bool m_internal = false;
    bool m_hasBeenSet = false;
    bool m_changed = false;
    ParamChangeObserver* m_observer = nullptr;
    RulesPtr m_rules;
};
} // namespace qor
