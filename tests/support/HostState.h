#pragma once

// What the test hosts and the command fuzzer share beyond the command list: bringing the
// library's singletons down, and the database and the parser's data as text, which a failed or
// undone text must leave exactly as they were.

#include "LibraryState.h"

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/Category.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"
#include "QORVDNCore/VDNObject.h"

#include "QORVDNAPI/VDNAPI.h"

#include <string>
#include <utility>
#include <vector>

namespace qor
{
namespace test
{

// The one reset, except for the error reporter: its callers (the command fuzzer, the benchmark
// host) hold the reporter's sink across hosts.
inline void destroyLibrarySingletons()
{
    resetLibraryState(ReporterReset::keep);
}

// Every object of the database with every parameter (value and whether it was set), in path
// order.
inline std::string databaseState()
{
    std::string state;
    for (const VDNObject* found : ObjectDB::instance()->getAllObjects()) {
        state += found->getPath() + "\n";
        for (const std::string& name : found->getParamNames(VDNObject::ALL_PARAMS)) {
            const ParamDefinition* param = found->getParam(name);
            state +=
                "  " + name + (param->hasBeenSet() ? " = " : " ~ ") + found->getValue(name) + "\n";
        }
    }
    return state;
}

// The interpreter's parser data as text, a line each.
inline std::string parserState()
{
    std::string state;
    for (const std::string& line : VDNInterface::instance()->getVDNAPI()->getExpandedVDN()) {
        state += line + "\n";
    }
    return state;
}

} // namespace test
} // namespace qor
