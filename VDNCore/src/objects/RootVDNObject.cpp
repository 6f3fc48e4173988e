/*
 * Implements the root of the object tree, which answers hasPending and write harmlessly and throws
 * internal::error from the scheduling, dependent, cloning, initialising and parameter operations
 * defined here.
 */
#include "QORVDNCore/RootVDNObject.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"

namespace qor
{

namespace
{

// Being [[noreturn]], it lets the overrides that return a value end with this call and have no
// return statement.
[[noreturn]] void refuse(const char* p_method)
{
    throw internal::error("RootVDNObject", p_method,
                          SystemMsg("This function should never be called for this object."),
                          errtype::error);
}

} // namespace

RootVDNObject::RootVDNObject()
{
    setType("ROOT", true);
}

RootVDNObject::~RootVDNObject() = default;

std::string RootVDNObject::getSchedulerInfo() const
{
    refuse("getSchedulerInfo");
}

void RootVDNObject::calculate(const std::string&)
{
    refuse("calculate");
}

void RootVDNObject::update()
{
    refuse("update");
}

SchedulerObject* RootVDNObject::getSchedulerObject(const std::string& p_schedulerType)
{
    // Throws directly rather than through refuse, whose fixed message has no place for the
    // requested scheduler type.
    throw internal::error("RootVDNObject", "getSchedulerObject",
                          SystemMsg("This function should never be called for this object. "
                                    "(Scheduler type requested: '%1'.)")
                              .addArg(p_schedulerType),
                          errtype::error);
}

void RootVDNObject::addDependent(VDNObject*, ParamDefinition*)
{
    refuse("addDependent");
}

void RootVDNObject::delDependent(VDNObject*, ParamDefinition*)
{
    refuse("delDependent");
}

// Refusing here means a second root cannot be made by cloning the first.
VDNObject* RootVDNObject::clone() const
{
    refuse("clone");
}

void RootVDNObject::initialize(const std::string&, const std::string&)
{
    refuse("initialize");
}

void RootVDNObject::initialize(const std::string&)
{
    refuse("initialize");
}

std::string RootVDNObject::setValue(const std::string&, const std::string&)
{
    refuse("setValue");
}

std::string RootVDNObject::setValueWithoutPending(const std::string&, const std::string&)
{
    refuse("setValueWithoutPending");
}

const ParamDefinition* RootVDNObject::getParam(const std::string&) const
{
    refuse("getParam");
}

void RootVDNObject::setPending()
{
    refuse("setPending");
}

// Answers instead of throwing, and false is the fitting answer because setPending refuses on this
// object.
bool RootVDNObject::hasPending() const
{
    return false;
}

// Writes nothing and does not throw, so a dump that reaches the root can carry on.
void RootVDNObject::write(std::ostream&) const {}

std::string RootVDNObject::getDependentVDN() const
{
    refuse("getDependentVDN");
}

} // namespace qor
