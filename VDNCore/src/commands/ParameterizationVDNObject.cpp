/*
 * Implements the input and response fields under "/PARAMETERIZATION" and keeps an external host
 * program informed about them. When a field is calculated, it may first get an initial value, then
 * its parent's fields are sent to the host as XML, one document per kind. Changed expressions send
 * a single-entry update, and destroying a field that is in the database sends a delete request. In
 * the other direction, applyParameterValue writes a value into the field's target parameters
 * through a VDNBuilder. The registered interface and the hold flag are static, shared by all
 * fields.
 */
#include "QORVDNCore/ParameterizationVDNObject.h"

#include "CalculatedValue.h"

#include "QORVDNCore/EngineUnitSystemHandler.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/VDNCoreAPI.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORExpressions/ExpressionEvaluator.h"
#include "QORUnits/Quantity.h"
#include "QORUtilities/StringUtilities.h"
#include "QORUtilities/XMLDocument.h"
#include "QORVDNParseUtilities/VDNBuilder.h"

#include <iostream>
#include <memory>

namespace qor
{
namespace
{
const char* const s_className = "ParameterizationVDNObject";
const char* const s_expression = "Expression";
const char* const s_expressionName = "Expression Name";
const char* const s_error = "ERROR";
const char* const s_parameter = "Parameter";
const char* const s_parameterPath = "Parameter Path";
const char* const s_value = "MV Parameter Value";
const char* const s_variableType = "MV Parameter Variable Type";
const char* const s_method = "Method";
const char* const s_deleteAction = "deleteMVParam";
const char* const s_parameterizationPath = "/PARAMETERIZATION";
const char* const s_inputField = "INPUT FIELD";
const char* const s_responseField = "RESPONSE FIELD";
const char* const s_parameters = "Parameters";
const char* const s_floatVar = "FloatVar";

// The quantity type of a value text such as "2 [m]"; "" without units.
std::string quantityTypeOf(const std::string& p_value)
{
    Quantity quantity;
    // Text that is no literal and a plain number such as "2" both end here, so callers need not
    // test first.
    if (!Quantity::parseLiteral(p_value, quantity) || quantity.getUnits().empty())
        return "";
    return EngineUnitSystemHandler::instance()->getQuantityTypeFromUnits(quantity.getUnits());
}

// An expression's name or definition evaluated for a field, in the preferred units; "ERROR"
// with the reason in p_message when it has no value. Nothing escapes.
std::string evaluateForField(const std::string& p_text, std::string& p_message)
{
    const char* const failed = "Parameter creation or modification failed.\n";
    try {
        Quantity quantity = ExpressionEvaluator::evalSingleValue(p_text, "");
        // An undefined result raises no exception, so it has to be turned into a failure by hand.
        if (ExpressionEvaluator::isUndefined(quantity.getValue())) {
            p_message = UserMsg(std::string(failed) +
                                "Parameter value evaluation resulted in Undefined value.")
                            .str();
            return s_error;
        }
        // Inside the try block on purpose: a failing conversion also ends as "ERROR" with a
        // reason.
        quantity.convertTo(EngineUnitSystemHandler::instance()->getPreferredUnitsFromUnits(
            quantity.getUnits(), ""));
        return quantity.getValUnitsString();
    } catch (const Error& error) {
        p_message =
            UserMsg(std::string(failed) + "Parameter value evaluation failed with message:\n%1")
                .addArg(error.getMessage())
                .str();
    } catch (...) {
        p_message = UserMsg(std::string(failed) +
                            "Parameter value evaluation failed with an unknown error.")
                        .str();
    }
    return s_error;
}

// One Parameter element of the XML: kind and name become its attributes, the rest its child
// elements. Entries are filled by position and the members are all strings, so reordering them
// would still compile but mix up the values.
struct Entry
{
    std::string kind;
    std::string name;
    std::string value;
    std::string quantity;
    std::string variableType;
    std::string method;
};

// Gives Parameters, within it Parameter with its type and name, and within that Value, Quantity,
// Method and VarType. Empty fields are added as well.
void addEntry(XMLDocument& p_document, const Entry& p_entry)
{
    XMLDocument::Path path{XMLElement(s_parameters), XMLElement(s_parameter)};
    path.back().addAttribute("type", p_entry.kind).addAttribute("name", p_entry.name);
    const std::pair<const char*, const std::string*> fields[] = {
        {"Value", &p_entry.value},
        {"Quantity", &p_entry.quantity},
        {"Method", &p_entry.method},
        {"VarType", &p_entry.variableType}};
    for (const auto& field : fields) {
        // Each leaf starts from a fresh copy of the path; appending to the shared one would nest
        // Quantity inside Value.
        XMLDocument::Path leaf = path;
        leaf.emplace_back(field.first);
        p_document.addElement(leaf, *field.second);
    }
}

// Asks hasParam first, so a parameter the object lacks gives the default. One that is present but
// empty gives "".
std::string valueOr(const VDNObject& p_object, const std::string& p_name,
                    const std::string& p_default)
{
    return p_object.hasParam(p_name) ? p_object.getValue(p_name) : p_default;
}

// The entry of one field, or false for a field whose method is neither kind.
bool fieldEntry(const VDNObject& p_field, const std::string& p_kind, Entry& p_entry)
{
    const std::string method = valueOr(p_field, s_method, "");
    // An optional parameter left empty counts as absent.
    std::string variableType = valueOr(p_field, s_variableType, "");
    if (variableType.empty())
        variableType = s_floatVar;
    // Method is preset to "Expression" and neither branch below changes it, so fields of both
    // methods go out with that text.
    p_entry = Entry{p_kind, "", "", "", variableType, s_expression};
    if (method == s_expression) {
        std::string unused;
        p_entry.name = valueOr(p_field, s_expressionName, "");
        const std::string value = evaluateForField(p_entry.name, unused);
        // A failed evaluation still yields an entry, with Value and Quantity left empty, and its
        // reason is dropped.
        if (value != s_error) {
            p_entry.value = value;
            p_entry.quantity = quantityTypeOf(value);
        }
        return true;
    }
    // Here the entry is named after the field itself, not after an expression, and Quantity stays
    // empty.
    if (method == s_parameter) {
        p_entry.name = p_field.getName();
        p_entry.value = valueOr(p_field, s_value, "");
        return true;
    }
    // The field is left out of the document, but the remaining ones are still sent.
    std::cerr << "ERROR - unexpected " << p_kind << " Method: " << method << std::endl;
    return false;
}

// Sends one document holding the fields of one kind. Without fields, or when no field gave an
// entry, nothing is sent, so the host does not receive an empty list.
void processParamVec(const std::vector<VDNObject*>& p_fields, ParamType p_type)
{
    if (p_fields.empty())
        return;
    XMLDocument document(s_parameters);
    bool added = false;
    for (const VDNObject* field : p_fields) {
        Entry entry;
        if (fieldEntry(*field, toString(p_type), entry)) {
            addEntry(document, entry);
            added = true;
        }
    }
    if (added && ParameterizationVDNObject::getExternalInterface() != nullptr)
        ParameterizationVDNObject::getExternalInterface()->setParameters(
            document.writeDocumentString());
}

// "object path/parameter" split at its last "/".
std::pair<std::string, std::string> splitTarget(const std::string& p_target)
{
    // "/A/B:c/Size" gives "/A/B:c" and "Size"; "Size" alone gives an empty object path.
    const std::size_t slash = p_target.rfind('/');
    if (slash == std::string::npos)
        return {"", p_target};
    return {p_target.substr(0, slash), p_target.substr(slash + 1)};
}
} // namespace

// Not owned. The interface's own destructor withdraws it, so this does not outlive the host's
// object.
external::ExternalQORInterface* ParameterizationVDNObject::s_externalInterface = nullptr;
// Holds back delete requests only; setParameters and updateParameter are sent regardless.
bool ParameterizationVDNObject::s_holdMessages = false;

namespace external
{
ExternalQORInterface::~ExternalQORInterface()
{
    ParameterizationVDNObject::withdrawExternalInterface(this);
}
} // namespace external

std::string toString(ParamType p_type)
{
    // Without a default label, compilers that check enum switches can point out an enumerator
    // added later. The last return covers values outside the enum.
    switch (p_type) {
    case ParamType::INPUT_FIELDS:
        return s_inputField;
    case ParamType::RESPONSE_FIELDS:
        return s_responseField;
    }
    return "";
}

ParameterizationVDNObject::~ParameterizationVDNObject()
{
    // The cheap tests come first; the database is searched only when a request could really be
    // sent.
    if (s_holdMessages || s_externalInterface == nullptr || !isInDatabase())
        return;
    try {
        s_externalInterface->deleteParameter(getName());
    } catch (...) {
        // A destructor reports nothing to a host that failed to take the request.
    }
}

// The database takes an object out of its index only after destroying it, except when it is
// torn down itself (then the index goes first): a field is "in the database" exactly when a
// user's delete or undo destroys it.
bool ParameterizationVDNObject::isInDatabase() const
{
    if (!ObjectDB::hasInstance() || getPath().empty())
        return false;
    // The destructor calls this outside its own try block, where an escaping exception would end
    // the program, so a failing lookup counts as "not in the database".
    try {
        // Compared by identity: a clone or temporary with the same path is not the indexed object,
        // and destroying it must not delete the host's parameter.
        return ObjectDB::instance()->getObjectByPath(getPath()) == this;
    } catch (...) {
        return false;
    }
}

void ParameterizationVDNObject::registerExternalInterface(
    external::ExternalQORInterface* p_interface)
{
    s_externalInterface = p_interface;
}

void ParameterizationVDNObject::withdrawExternalInterface(
    const external::ExternalQORInterface* p_interface)
{
    // Clears the pointer only for the registered interface, so destroying an older one leaves its
    // successor in place.
    if (s_externalInterface == p_interface)
        s_externalInterface = nullptr;
}

void ParameterizationVDNObject::holdMessages(bool p_hold)
{
    s_holdMessages = p_hold;
}

void ParameterizationVDNObject::deleteParameter(const std::string& p_name)
{
    if (!s_holdMessages && s_externalInterface != nullptr)
        s_externalInterface->deleteParameter(p_name);
}

void ParameterizationVDNObject::registerBaseType()
{
    // Held by the unique_ptr during registration so that an exception frees it.
    std::unique_ptr<ParameterizationVDNObject> prototype(new ParameterizationVDNObject());
    registerBaseTypeWithFactory(s_className, prototype.get());
    prototype.release(); // the factory owns it now
}

VDNObject* ParameterizationVDNObject::clone() const
{
    // The caller owns the result; until the copy is complete the unique_ptr frees it if a step
    // throws.
    std::unique_ptr<ParameterizationVDNObject> copy(new ParameterizationVDNObject());
    copy->setType(getType(), isSingleton());
    copyInternals(copy.get());
    return copy.release();
}

std::string ParameterizationVDNObject::getParameterPath(const std::string& p_name,
                                                        std::string& p_type, std::string& p_method)
{
    const VDNObject* parameterization =
        VDNCoreAPI::instance()->getObjectByPath(s_parameterizationPath);
    if (parameterization == nullptr)
        return "";
    // Response fields are searched first, so if both kinds have a field of this name the response
    // field is found. expressionValueChanged depends on this, as it goes on only for that type.
    for (const char* type : {s_responseField, s_inputField}) {
        for (const VDNObject* field : parameterization->getChildObjectsByType(type)) {
            if (field->getName() != p_name)
                continue;
            // The two output arguments are set only on a match. For an input field "p1" the result
            // is "/PARAMETERIZATION/INPUT FIELD:p1".
            p_type = field->getType();
            p_method = valueOr(*field, s_method, "");
            std::string path = s_parameterizationPath;
            path += "/";
            path += p_type;
            path += ":";
            path += p_name;
            return path;
        }
    }
    return "";
}

void ParameterizationVDNObject::expressionValueChanged(ParamDefinition* p_expression,
                                                       const std::string& p_expressionText)
{
    if (s_externalInterface == nullptr || p_expressionText.empty() || p_expression == nullptr)
        return;
    const std::string name = p_expression->getName();
    std::string type;
    std::string method;
    // Only an expression that shares its name with a response field concerns the host.
    if (getParameterPath(name, type, method).empty() || type != s_responseField)
        return;
    XMLDocument document(s_parameters);
    std::string message;
    std::string value = evaluateForField(p_expressionText, message);
    // Unlike in fieldEntry, the failure is passed on: the host gets "ERROR", a line break and the
    // reason as the value.
    if (value == s_error)
        value += "\n" + message;
    addEntry(document,
             Entry{s_responseField, name, value, quantityTypeOf(value), s_floatVar, s_expression});
    s_externalInterface->updateParameter(document.writeDocumentString());
}

void ParameterizationVDNObject::calculate(const std::string&)
{
    const VDNObject* parent = getParentObject();
    // sendFieldDocuments uses the parent without a test of its own, so this check has to come
    // first.
    if (parent == nullptr || parent->getPath().empty())
        return;
    // Only an empty value is filled in, so one that is already set is kept. This runs before
    // sending so that the document already carries the new value.
    if (getType() == s_inputField && valueOr(*this, s_value, "").empty())
        initialValue();
    sendFieldDocuments();
}

// An input field without a value takes its expression's, or the first target's.
void ParameterizationVDNObject::initialValue()
{
    const std::string method = valueOr(*this, s_method, "");
    if (method == s_expression) {
        std::string unused;
        const std::string value = evaluateForField(valueOr(*this, s_expressionName, ""), unused);
        if (!value.empty())
            keepCalculatedValue(*this, s_value, value);
        return;
    }
    if (method != s_parameter)
        return;
    // The first target whose object exists supplies the value. A missing object is no error here;
    // the search moves on to the next target.
    for (const std::string& target :
         StringUtilities::splitValue(valueOr(*this, s_parameterPath, ""))) {
        const auto [objectPath, name] = splitTarget(target);
        const VDNObject* object = nullptr;
        try {
            object = getRelativeObject(objectPath);
        } catch (const data::notFound&) {
            object = nullptr;
        }
        if (object != nullptr) {
            keepCalculatedValue(*this, s_value, object->getValue(name));
            return;
        }
    }
}

// Covers all fields of the parent, not just this one, so each field's calculation sends the
// complete lists again.
void ParameterizationVDNObject::sendFieldDocuments() const
{
    const VDNObject* parent = getParentObject();
    processParamVec(parent->getChildObjectsByType(s_inputField), ParamType::INPUT_FIELDS);
    processParamVec(parent->getChildObjectsByType(s_responseField), ParamType::RESPONSE_FIELDS);
}

// Writes p_value to each target that still exists. With p_record set, it also repairs the field's
// own target list through the builder; the field itself is not touched directly, which is why this
// can be const.
void ParameterizationVDNObject::applyParameterValue(const std::string& p_value, bool p_record,
                                                    VDNBuilder& p_builder) const
{
    // Tested before the builder is used, so a wrong call adds nothing to it.
    if (getType() != s_inputField || valueOr(*this, s_method, "") != s_parameter)
        throw internal::error(s_className, "applyParameterValue",
                              SystemMsg("applyParameterValue should only be called for INPUT "
                                        "FIELD parameters with Method 'Parameter'."),
                              4);
    std::vector<std::string> kept;
    bool missing = false;
    for (const std::string& target :
         StringUtilities::splitValue(valueOr(*this, s_parameterPath, ""))) {
        const auto [objectPath, name] = splitTarget(target);
        if (!VDNCoreAPI::instance()->hasObject(objectPath)) {
            missing = true;
            continue;
        }
        p_builder.popAll(); // a block of the builder's caller may be open
        p_builder.pushRoot(objectPath);
        p_builder.addParam(name, p_value);
        p_builder.popAll();
        if (p_record)
            kept.push_back(target);
    }
    // With targets "/A/x" and "/B/y" where "/B" is gone, the list becomes just "/A/x". If both are
    // gone, the field has nothing left to drive and its deletion is requested. If none is missing,
    // the list stays as it is.
    if (!p_record || !missing)
        return;
    if (!kept.empty()) {
        p_builder.popAll();
        p_builder.pushRoot(getPath());
        p_builder.addParam(s_parameterPath, kept);
        p_builder.popAll();
    } else {
        p_builder.addAction(s_deleteAction, {getName()});
    }
}
} // namespace qor
