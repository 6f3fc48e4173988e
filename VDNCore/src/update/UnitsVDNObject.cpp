/*
 * Brings unit-dependent output up to date when the "top" scheduler calculates. It first processes
 * the autolegend command and forces updates of the top LEGEND and TEXT objects, then processes one
 * text that clears the variables' own units and sets the view length unit to the preferred one.
 */
#include "QORVDNCore/UnitsVDNObject.h"

#include "QORVDNCore/EngineUnitSystemHandler.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/VDNCoreAPI.h"

#include "QORUtilities/VDNPath.h"
#include "QORVDNParseUtilities/VDNBuilder.h"

#include <memory>

namespace qor
{
namespace
{
const char* const s_viewportManagerPath = "VIEWPORT MANAGER";
const char* const s_viewLengthUnits = "View Length Units";
} // namespace

UnitsVDNObject::UnitsVDNObject() = default;

UnitsVDNObject::~UnitsVDNObject() = default;

void UnitsVDNObject::registerBaseType()
{
    std::unique_ptr<UnitsVDNObject> prototype(new UnitsVDNObject());
    ObjectFactory::instance()->registerBaseType("UnitsVDNObject", prototype.get());
    // Released only after registration has returned, so a throwing registration still frees the
    // prototype.
    prototype.release(); // the factory owns it now
}

// The caller owns the returned object; until then the unique_ptr frees it if copying throws.
VDNObject* UnitsVDNObject::clone() const
{
    std::unique_ptr<UnitsVDNObject> copy(new UnitsVDNObject());
    copy->setType(getType(), isSingleton());
    copyInternals(static_cast<GenericVDNObject*>(copy.get()));
    return copy.release();
}

void UnitsVDNObject::calculate(const std::string& p_schedulerType)
{
    if (p_schedulerType != "top")
        return;
    VDNCoreAPI* facade = VDNCoreAPI::instance();
    facade->processVDN(">autolegend", 1);
    forceUpdateTopObjectsOfType("LEGEND");
    forceUpdateTopObjectsOfType("TEXT");
    // The whole text is built before it is processed, so the objects are not changed while
    // unitResetText still walks them.
    std::string text = unitResetText();
    if (!text.empty())
        facade->processVDN(text, 1);
}

void UnitsVDNObject::forceUpdateTopObjectsOfType(const std::string& p_type)
{
    VDNCoreAPI* facade = VDNCoreAPI::instance();
    std::vector<std::string> names = facade->getTopObjectNamesByType(p_type);
    if (!names.empty())
        facade->forceUpdate(names);
}

// A variable of type T named N with a non-empty value contributes "T:N", an empty "User Units ="
// and "END". Variables without a value are left out, so the result can be empty and calculate then
// processes nothing.
std::string UnitsVDNObject::unitResetText()
{
    std::string text;
    for (const VDNObject* variable : VDNCoreAPI::instance()->getTopObjectsByCategory("variable")) {
        if (variable->hasParam("User Units") && !variable->getValue("User Units").empty())
            text += variable->getType() + ":" + variable->getName() + "\nUser Units =\nEND\n";
    }
    std::string viewportPath = VDNPath(s_viewportManagerPath).getFullPath();
    const VDNObject* viewport = ObjectDB::instance()->getObjectByPath(viewportPath);
    if (viewport && viewport->hasParam(s_viewLengthUnits)) {
        VDNBuilder builder(viewportPath);
        // Written without comparing it with the present value.
        builder.addParam(s_viewLengthUnits,
                         EngineUnitSystemHandler::instance()->getPreferredUnitFor("Length"));
        builder.popAll();
        text += builder.getVDN();
    }
    return text;
}
} // namespace qor
