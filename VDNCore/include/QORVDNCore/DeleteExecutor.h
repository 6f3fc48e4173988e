#pragma once

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <memory>
#include <string>
#include <vector>

namespace qor
{

class DeletionProcessorIF;

// "delete" / "d": removes the objects its words name (a path beginning with "/", or the name of
// a top-level object), each with its subtree. Names that find nothing are skipped silently; a
// name below another one of the same command is dropped, as its ancestor takes it along.
//
// The deletions are applied, recorded for undo and followed by the dependents' rewrites like any
// typed change, and then "> update" runs. Observers hear 6 before and 7 after, 7 also when the
// command fails. After the update it runs ">setViewportView cmd=update" and ">autolegend",
// which the host provides.
//
// Decisions:
// - The deletion is recorded from the database, not from the parser's data: the database is
//   what undo and the recovery of a failed text must restore, and it holds objects the parser
//   never saw (added by the host or by a calculation, at the top or below an object the parser
//   holds). The records describe each subtree as the parser would (children last first, then
//   each object's set parameters, then the object) and go through the executive into the
//   current history entry; the parser's data then lose the subtree without a record. So every
//   deleted object comes back with undo with the parameters that were set on it. An object
//   without any set parameter is recorded as setting and unsetting its first parameter, since
//   a replay creates objects only through their parameters; it comes back with that parameter
//   unset again. An object without any parameter at all cannot be recreated by a replay.
// - The word list is not checked for ",": the action line splits at every ",", so a name that
//   holds one never reaches the command whole.
//
// The processor is optional and owned; the command is not copyable, so it has one owner.
class VDNCORE_EXPORT DeleteExecutor : public ActionExecutor
{
public:
    explicit DeleteExecutor(DeletionProcessorIF* p_processor = nullptr);
    DeleteExecutor(const DeleteExecutor&) = delete;
    DeleteExecutor& operator=(const DeleteExecutor&) = delete;
    ~DeleteExecutor() override;

    void invoke(const std::vector<std::string>& p_words) override;

private:
    void deleteNamedObjects(const std::vector<std::string>& p_names);

    std::unique_ptr<DeletionProcessorIF> m_processor;
};

} // namespace qor
