#pragma once

#include <cstdint>

namespace qor
{

// How a command text is closed with updates. Callers pass plain integers (0, 1, 2), so the mode
// is an integer type rather than a scoped enumeration; any value other than the named ones is
// read as VDN_UPDATE_MODE_CLOSE.
//
// - 0: the text ends with "> update" unless its last line already begins with "> update".
// - 1: keep the mode of the enclosing text; the interpreter's base mode is 1, and where it is in
//      force "> update" also follows every top-level object block and the balance of "END"
//      lines is tested.
// - 2: the text ends with "> update noaction".
using vdnUpdateMode = std::int32_t;

constexpr vdnUpdateMode VDN_UPDATE_MODE_CLOSE = 0;
constexpr vdnUpdateMode VDN_UPDATE_MODE_ENCLOSING = 1;
constexpr vdnUpdateMode VDN_UPDATE_MODE_NOACTION = 2;

} // namespace qor
