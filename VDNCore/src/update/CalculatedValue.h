#pragma once

#include <string>

namespace qor
{

class VDNObject;

// Sets a parameter to a value the object's own calculation gives and keeps until it calculates
// again (a result that a later failed calculation leaves in place, a value an object takes once).
//
// Such a value belongs to the running command text as much as the values the text set itself:
// while a text runs, the inverse of the set joins the text's undo step and the parser's data take
// the value, so that undo takes it away with the text and redo, which replays the text's changes
// in one go, gives it back as the text made it instead of what one calculation from the text's
// end would give. Outside a text, and when the value does not change, only the value is set.
void keepCalculatedValue(VDNObject& p_object, const std::string& p_name,
                         const std::string& p_value);

} // namespace qor
