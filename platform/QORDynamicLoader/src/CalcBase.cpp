#include "QORDynamicLoader/CalcBase.h"

namespace qor
{
// Out of line so that the class's type information lives in this library alone and every
// calculate-function library shares it.
CalcBase::~CalcBase() = default;

} // namespace qor
