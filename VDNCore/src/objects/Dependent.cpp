/*
 * Remembers an object and one of its parameters by path and name instead of by pointer. Each
 * getter looks them up afresh through ObjectDB, so a target deleted in the meantime gives null,
 * not a dangling pointer.
 */
#include "QORVDNCore/Dependent.h"

#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/VDNObject.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"

#include <tuple>

namespace qor
{
Dependent::Dependent(const VDNObject* p_object, const ParamDefinition* p_param)
{
    // When both are null, the message names p_object.
    if (!p_object || !p_param)
        throw internal::nullPointer("Dependent", "Dependent",
                                    nullInputMessage(p_object ? "p_param" : "p_object"),
                                    errtype::error);
    m_objPath = p_object->getPath();
    m_paramName = p_param->getName();
}

VDNObject* Dependent::getObject() const
{
    return ObjectDB::instance()->getObjectByPath(m_objPath);
}

const ParamDefinition* Dependent::getParam() const
{
    VDNObject* object = getObject();
    if (!object)
        return nullptr;
    try {
        // Only notFound becomes null; other errors reach the caller.
        return object->getParam(m_paramName);
    } catch (const data::notFound&) {
        return nullptr;
    }
}

bool Dependent::operator<(const Dependent& p_other) const
{
    // Path decides first, then name: ("/a", "z") sorts before ("/b", "a").
    return std::tie(m_objPath, m_paramName) < std::tie(p_other.m_objPath, p_other.m_paramName);
}

bool Dependent::operator==(const Dependent& p_other) const
{
    return m_objPath == p_other.m_objPath && m_paramName == p_other.m_paramName;
}
} // namespace qor
