#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <string>

namespace qor
{
class VDNObject;
class ParamDefinition;

// A record that one parameter of another object refers to the object holding the record. It keeps
// the referring object's path and the parameter's name, not pointers, so that a record outlives
// the referring object safely. Ordered by object path, then parameter name (byte-wise).
class VDNCORE_EXPORT Dependent
{
public:
    Dependent() = default;
    Dependent(const VDNObject* p_object, const ParamDefinition* p_param);

    std::string getObjPath() const { return m_objPath; }
    std::string getParamName() const { return m_paramName; }
    // The referring object in the database, or null when it is gone.
    VDNObject* getObject() const;
    // The referring parameter, or null when the object is gone or no longer has it.
    const ParamDefinition* getParam() const;

    bool operator<(const Dependent& p_other) const;
    bool operator==(const Dependent& p_other) const;

private:
    std::string m_objPath;
    std::string m_paramName;
};
} // namespace qor
