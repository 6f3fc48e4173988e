#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <string>

namespace qor
{

// The host's questions about colour maps: top-level objects of the category "colourmap". They
// only read the database.
namespace ColourMaps
{

// The colour map that "Colour Map Name" of the top-level object "Default Colour Map" names when
// such a top-level object exists, otherwise that parameter's rules default (not checked).
// Throws data::notFound when there is no "Default Colour Map" object.
VDNCORE_EXPORT std::string getDefaultName();

// The names of the top-level colour maps in child order, joined by ","; "Minimal Map" and
// "Default Colour Map" are left out. "" when there are none.
VDNCORE_EXPORT std::string getNames();

} // namespace ColourMaps
} // namespace qor
