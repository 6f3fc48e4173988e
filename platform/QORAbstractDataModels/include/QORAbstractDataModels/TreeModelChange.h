#pragma once

#include "QORUtilities/VDNPath.h"

#include <string>

namespace qor
{

// What a tree model tells its observers: one object or parameter changed, or everything did.
struct TreeModelChange
{
    enum Kind
    {
        OBJECT_ADDED,
        OBJECT_REMOVED,
        PARAMETER_CHANGED,
        MODEL_RESET
    };

    Kind kind = MODEL_RESET;
    VDNPath path;              // the object
    std::string parameterName; // PARAMETER_CHANGED only
};

} // namespace qor
