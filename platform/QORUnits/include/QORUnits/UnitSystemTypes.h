#pragma once

namespace qor
{
namespace UnitSystemTypes
{
// In which units values are handed out: converted to the units the user sees, or as stored.
// Unscoped on purpose: callers that take a plain int receive these values unchanged.
enum UnitsType
{
    USER_UNITS = 0,
    STORED_UNITS = 1
};
} // namespace UnitSystemTypes
} // namespace qor
