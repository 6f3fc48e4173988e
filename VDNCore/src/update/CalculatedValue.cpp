#include "CalculatedValue.h"

#include "QORVDNCore/HistoryStack.h"
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/VDNInterface.h"
#include "QORVDNCore/VDNObject.h"

#include "QORVDNAPI/VDNAPI.h"
#include "QORVDNAPI/VDNChangeList.h"

namespace qor
{

void keepCalculatedValue(VDNObject& p_object, const std::string& p_name, const std::string& p_value)
{
    VDNInterface* interpreter = VDNInterface::hasInstance() ? VDNInterface::instance() : nullptr;
    const ParamDefinition* previous =
        p_object.hasParam(p_name) ? p_object.getParam(p_name) : nullptr;
    const bool wasSet = previous != nullptr && previous->hasBeenSet();
    if (interpreter == nullptr || interpreter->getEntryCount() == 0 ||
        (wasSet && previous->getExpression() == p_value)) {
        p_object.setValue(p_name, p_value);
        return;
    }
    const std::string& path = p_object.getPath();
    // Recorded before the value is set: should the set fail, a replay of the inverse gives the
    // object the value it still has.
    VDNChangeList* step = interpreter->getHistoryStack()->writeableTop();
    if (wasSet)
        step->changeParam(path, p_name, previous->getExpression(), p_value);
    else
        step->deleteParam(path, p_name, p_value);
    p_object.setValue(p_name, p_value);
    interpreter->getVDNAPI()->applySetParam(path, p_name, p_value, false);
}

} // namespace qor
