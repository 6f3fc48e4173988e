#include "QORVDNCore/ColourMaps.h"

#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNObject.h"

#include "QORError/Messages.h"
#include "QORException/Error.h"
#include "QORException/Errors.h"
#include "QORUtilities/StringUtilities.h"

#include <vector>

namespace qor
{

namespace
{
const std::string s_minimalMap = "Minimal Map";
const std::string s_defaultColourMap = "Default Colour Map";
const std::string s_colourMapName = "Colour Map Name";
const char* const s_category = "colourmap";
} // namespace

std::string ColourMaps::getDefaultName()
{
    VDNCoreAPI* facade = VDNCoreAPI::instance();
    const VDNObject* defaultMap = facade->getTopObjectByName(s_defaultColourMap);
    if (defaultMap == nullptr)
        throw data::notFound(
            "ColourMaps", "getDefaultName",
            UserMsg("Default Colour Map Object [%1] does not exist.").addArg(s_defaultColourMap),
            errtype::error);
    std::string name = defaultMap->getValue(s_colourMapName);
    // The lookup reads a text beginning with "/" as a path, which may name an object at any
    // depth: only a top-level object of exactly that name is a colour map to answer with.
    const VDNObject* named = facade->getTopObjectByName(name);
    if (named != nullptr && named->getName() == name)
        return name;
    return defaultMap->getParam(s_colourMapName)->getDefaultValue();
}

std::string ColourMaps::getNames()
{
    std::vector<std::string> names;
    for (const VDNObject* map : VDNCoreAPI::instance()->getTopObjectsByCategory(s_category)) {
        if (map->getName() != s_minimalMap && map->getName() != s_defaultColourMap)
            names.push_back(map->getName());
    }
    return StringUtilities::vectorToString(names, ",");
}

} // namespace qor
