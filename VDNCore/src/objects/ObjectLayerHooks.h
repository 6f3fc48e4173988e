#pragma once

// What the object layer is given by the layers above it, which it must not include: the base
// types they add to every new factory, and the unit-system handler its unit conversions use.
// The layers above hand these over while the library is loaded (static initialisation), so that
// every factory and every object finds them from the start.

#include <string>

namespace qor
{
class UnitSystemHandler;

namespace objectlayer
{
using BaseTypeRegistrar = void (*)();
using UnitSystemHandlerSource = UnitSystemHandler* (*)();

// Each registrar runs, in the order added, when a factory is created (after the object layer's
// own base types).
bool addBaseTypeRegistrar(BaseTypeRegistrar p_registrar);
void registerAddedBaseTypes();

// Without a source the units library's own handler answers (its preferred system, no variables).
bool setUnitSystemHandlerSource(UnitSystemHandlerSource p_source);
UnitSystemHandler& unitSystemHandler();
} // namespace objectlayer
} // namespace qor
