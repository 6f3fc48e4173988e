#include "QORVDNCore/DataVDNObject.h"

#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/ParamDefinition.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"

#include <memory>

namespace qor
{

namespace
{

const char* const s_className = "DataVDNObject";

// Compared with the type of every parameter set: made once rather than for each comparison.
const std::string& logicalType()
{
    static const std::string s_logicalType("Logical");
    return s_logicalType;
}

// "path/name = value", built in storage of its final size: every value set makes one.
std::string undoLine(const std::string& p_path, const std::string& p_name,
                     const std::string& p_value)
{
    std::string line;
    line.reserve(p_path.size() + p_name.size() + p_value.size() + 4);
    line.append(p_path).append("/").append(p_name).append(" = ").append(p_value);
    return line;
}
} // namespace

DataVDNObject::DataVDNObject() = default;

DataVDNObject::~DataVDNObject() = default;

std::string DataVDNObject::getSchedulerInfo() const
{
    return "\nScheduler list for " + getType() + ":" + getName() + "\n";
}

void DataVDNObject::calculate(const std::string&) {}

void DataVDNObject::update() {}

void DataVDNObject::setPending() {}

bool DataVDNObject::hasPending() const
{
    return false;
}

SchedulerObject* DataVDNObject::getSchedulerObject(const std::string& p_schedulerType)
{
    throw data::notFound(s_className, "getSchedulerObject",
                         SystemMsg("Scheduler type '%1' for object type '%2' not found.")
                             .addArg(p_schedulerType)
                             .addArg(getType()),
                         errtype::error);
}

VDNObject* DataVDNObject::clone() const
{
    // One allocation for the object and the block of its parameters.
    const ParamRoom room = paramRoomForClone();
    std::unique_ptr<DataVDNObject> copy(new (room) DataVDNObject());
    copy->offerParamRoom(sizeof(DataVDNObject), room);
    copy->setType(getType(), isSingleton());
    copyInternals(copy.get());
    return copy.release();
}

void DataVDNObject::initialize(const std::string& p_parentPath, const std::string& p_name)
{
    setPath(p_parentPath, p_name);
}

void DataVDNObject::initialize(const std::string& p_name)
{
    initialize("", p_name);
}

ParamDefinition* DataVDNObject::requireParam(const std::string& p_name, bool p_nameObject)
{
    ParamDefinition* param = findParam(p_name);
    if (param == nullptr) {
        SystemMsg message(p_nameObject ? "Parameter '%1' is not recognized on object '%2'."
                                       : "Parameter '%1' is not recognized.");
        message.addArg(p_name);
        if (p_nameObject) {
            message.addArg(getName());
        }
        throw data::notFound(s_className, "setValue", message, errtype::error);
    }
    return param;
}

// Whether a "Logical" parameter keeps its meaning under the new text. The new text must be a
// boolean (its error leaves everything unchanged); a current value that is none (a parameter
// whose default is empty) counts as a change, so that such a parameter can be set at all. For
// the same reason the rules' own default is always accepted back, boolean or not: unsetting the
// parameter, and undoing its first set, restore it. Nearly every parameter is told by its
// type's length.
bool DataVDNObject::keepsLogicalMeaning(const ParamDefinition& p_param, const std::string& p_value)
{
    return p_param.typeIs(logicalType()) && logicalMeaningKept(p_param, p_value);
}

bool DataVDNObject::logicalMeaningKept(const ParamDefinition& p_param, const std::string& p_value)
{
    bool newMeaning = false;
    const bool isBoolean = ParamDefinition::readBoolean(p_value, newMeaning);
    if (!isBoolean && p_value == p_param.getDefaultValue()) {
        return false;
    }
    newMeaning = p_param.getBoolValue(p_value);
    bool oldMeaning = false;
    return ParamDefinition::readBoolean(p_param.getExpression(), oldMeaning) &&
           oldMeaning == newMeaning;
}

// A "Logical" value that keeps its meaning is stored without going through setValueInternal,
// so it starts no update of the object (nothing that depends on it changes).
std::string DataVDNObject::applyValue(const std::string& p_name, const std::string& p_value)
{
    ParamDefinition* param = requireParam(p_name, true);
    if (keepsLogicalMeaning(*param, p_value)) {
        param->setValue(p_value);
        return p_value;
    }
    return setValueInternal(param, p_value);
}

std::string DataVDNObject::setValue(const std::string& p_name, const std::string& p_value)
{
    return undoLine(getPath(), p_name, applyValue(p_name, p_value));
}

// applyValue's steps without handing the previous text back through it: the updater drops it.
void DataVDNObject::assignValue(const std::string& p_name, const std::string& p_value)
{
    ParamDefinition* param = requireParam(p_name, true);
    if (keepsLogicalMeaning(*param, p_value))
        param->assign(p_value);
    else
        setValueInternal(param, p_value);
}

// Without a local type there is no scheduler to mark and no link to keep, which is all that
// the library classes' setValueInternal adds to the set.
void DataVDNObject::assignLibraryClassValue(const std::string& p_name, const std::string& p_value)
{
    ParamDefinition* param = requireParam(p_name, true);
    // The logical test first: it refuses a text that is no boolean, whatever the local type.
    // Its type test written out here: the updater's every set asks it.
    if ((param->typeIs(logicalType()) && logicalMeaningKept(*param, p_value)) ||
        param->getLocalType().empty())
        param->assign(p_value);
    else
        setValueInternal(param, p_value);
}

std::string DataVDNObject::setValueWithoutPending(const std::string& p_name,
                                                  const std::string& p_value)
{
    ParamDefinition* param = requireParam(p_name, false);
    std::string previous = param->getExpression();
    param->setValue(p_value);
    return previous;
}

std::string DataVDNObject::setValueInternal(ParamDefinition* p_param, const std::string& p_value)
{
    if (p_param == nullptr) {
        throw internal::nullPointer(s_className, "setValue", nullInputMessage("p_param"),
                                    errtype::error);
    }
    return p_param->setValue(p_value); // the previous text, taken once
}

void DataVDNObject::addScheduler(const std::string&)
{
    throw data::invalid(s_className, "addScheduler",
                        SystemMsg("Cannot add scheduler to type DataVDNObject."), errtype::error);
}

void DataVDNObject::addSchedulerLink(const std::string&, const std::string&)
{
    throw data::invalid(s_className, "addScheduler",
                        SystemMsg("Cannot add scheduler to type DataVDNObject."), errtype::error);
}

void DataVDNObject::addFunction(const std::string&, const std::string&, const std::string&)
{
    throw data::invalid(s_className, "addScheduler",
                        SystemMsg("Cannot add function to type DataVDNObject."), errtype::error);
}

void DataVDNObject::setCategory(const std::string& p_name)
{
    m_cat.setCategory(p_name);
}

void DataVDNObject::registerBaseType()
{
    std::unique_ptr<DataVDNObject> prototype(new DataVDNObject());
    ObjectFactory::instance()->registerBaseType("DataVDNObject", prototype.get());
    prototype.release();
}

} // namespace qor
