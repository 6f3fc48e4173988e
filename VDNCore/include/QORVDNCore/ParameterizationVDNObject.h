#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include "QORVDNCore/ExternalQORInterface.h"
#include "QORVDNCore/GenericVDNObject.h"

#include <string>
#include <vector>

namespace qor
{
class ParamDefinition;
class UserMsg;
class VDNBuilder;

// The kinds of project-parameter fields.
enum class ParamType : int
{
    INPUT_FIELDS = 0,
    RESPONSE_FIELDS = 1
};
// "INPUT FIELD", "RESPONSE FIELD", "" for any other value.
VDNCORE_EXPORT std::string toString(ParamType p_type);

// The class of the fields under "PARAMETERIZATION" through which the host's project environment
// drives a study: "INPUT FIELD" (a value set from outside that flows into an expression or into
// object parameters) and "RESPONSE FIELD" (the value of an expression, read from outside).
// Whenever a field calculates, the fields of its parent are described in XML documents handed
// to the host's interface; a field that leaves the database asks the host to delete its
// parameter.
//
// Decisions of this implementation:
// - Copy construction and assignment are not offered (see GenericVDNObject).
// - A delete request is sent only by a field that is in the database when it is destroyed (a
//   user's delete or undo), never by a prototype, a clone that was never added, or the objects
//   the database destroys when it is itself torn down; and never once the interface was
//   withdrawn (registerExternalInterface(nullptr), withdrawExternalInterface, or the interface's
//   own destruction).
// - NaN, either infinity and the largest float are all undefined values ("ERROR").
class VDNCORE_EXPORT ParameterizationVDNObject : public GenericVDNObject
{
public:
    ParameterizationVDNObject() = default;
    ParameterizationVDNObject(const ParameterizationVDNObject&) = delete;
    ParameterizationVDNObject& operator=(const ParameterizationVDNObject&) = delete;
    ~ParameterizationVDNObject() override;

    static void registerExternalInterface(external::ExternalQORInterface* p_interface);
    // Switches sending off when p_interface is the one registered.
    static void withdrawExternalInterface(const external::ExternalQORInterface* p_interface);
    static external::ExternalQORInterface* getExternalInterface() { return s_externalInterface; }
    static void deleteParameter(const std::string& p_name);
    static void registerBaseType();
    // The path of the field named p_name (a response field first), or "".
    static std::string getParameterPath(const std::string& p_name, std::string& p_type,
                                        std::string& p_method);
    static void expressionValueChanged(ParamDefinition* p_expression,
                                       const std::string& p_expressionText);

    VDNObject* clone() const override;
    void calculate(const std::string& p_schedulerType) override;
    void applyParameterValue(const std::string& p_value, bool p_record,
                             VDNBuilder& p_builder) const;

private:
    static void holdMessages(bool p_hold);
    bool isInDatabase() const;
    void initialValue();
    void sendFieldDocuments() const;

    static external::ExternalQORInterface* s_externalInterface;
    static bool s_holdMessages;
};
} // namespace qor
