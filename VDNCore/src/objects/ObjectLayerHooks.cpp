/*
 * Holds two hand-overs from higher layers: a list of registrar functions, run in turn by
 * registerAddedBaseTypes, and one source function that unitSystemHandler asks for the handler on
 * each call.
 */
#include "ObjectLayerHooks.h"

#include "QORUnits/UnitSystemHandler.h"

#include <vector>

namespace qor
{
namespace objectlayer
{
namespace
{
// Function-local: filled during static initialisation, whatever the order of the files.
std::vector<BaseTypeRegistrar>& registrars()
{
    static std::vector<BaseTypeRegistrar> s_registrars;
    return s_registrars;
}

UnitSystemHandlerSource& handlerSource()
{
    // Null until a source is set; a later source replaces the earlier one.
    static UnitSystemHandlerSource s_source = nullptr;
    return s_source;
}
} // namespace

bool addBaseTypeRegistrar(BaseTypeRegistrar p_registrar)
{
    registrars().push_back(p_registrar);
    return true;
}

void registerAddedBaseTypes()
{
    for (BaseTypeRegistrar registrar : registrars())
        registrar();
}

bool setUnitSystemHandlerSource(UnitSystemHandlerSource p_source)
{
    handlerSource() = p_source;
    return true;
}

UnitSystemHandler& unitSystemHandler()
{
    // The source must return a non-null pointer, since its result is dereferenced unchecked.
    if (UnitSystemHandlerSource source = handlerSource())
        return *source();
    static UnitSystemHandler s_plain;
    return s_plain;
}
} // namespace objectlayer
} // namespace qor
