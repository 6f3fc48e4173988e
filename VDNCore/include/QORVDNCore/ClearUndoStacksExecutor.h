#pragma once

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <string>
#include <vector>

namespace qor
{

class Executive;

// "clearundo": empties the undo and redo history, the open step of the running text included;
// what the text changes after the command forms a new step.
//
// The executive is not owned; a null one is refused at construction.
class VDNCORE_EXPORT ClearUndoStacksExecutor : public ActionExecutor
{
public:
    explicit ClearUndoStacksExecutor(Executive* p_executive);
    ~ClearUndoStacksExecutor() override;

    void invoke(const std::vector<std::string>& p_words) override;

private:
    // Kept as the host handed it; the command reaches the history through the interpreter.
    [[maybe_unused]] Executive* m_executive;
};

} // namespace qor
