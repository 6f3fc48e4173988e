#pragma once

// The process-wide state of the platform libraries that every suite links, brought back to the
// state of a fresh process. The error reporter goes last: the other tear-downs may report.

#include "QORError/ErrorReporter.h"
#include "QORException/QORAssert.h"
#include "QORSystem/FileSystem.h"
#include "QORUtilities/OperationTimer.h"

namespace qor
{
namespace test
{

// keep: a caller that holds the reporter's sink (the command fuzzer) keeps the reporter.
enum class ReporterReset
{
    destroy,
    keep
};

inline void resetPlatformState(ReporterReset p_reporter = ReporterReset::destroy)
{
    sys::FileSystem::destroyInstance();
    OperationTimer::clearRecords();
    QORAssertImpl::setHandler(nullptr);
    if (p_reporter == ReporterReset::destroy) {
        ErrorReporter::destroyInstance();
    }
}

} // namespace test
} // namespace qor
