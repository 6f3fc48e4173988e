#pragma once

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <string>
#include <vector>

namespace qor
{

class Executive;

// "undo": replays the last undo step in reverse between notifications 8 and 9. Refused while a
// session file is being replayed ("/FILE PROCESSING" in "Session" mode), since the state a
// session left behind is not one the history knows. "Nothing to undo" is a notice, not an error.
//
// The executive is not owned; a null one is refused at construction. The commands reach the
// interpreter through VDNInterface::instance().
//
// Decision: notification 9 is sent also when the replay fails, before the error propagates, so
// that observers always see 8 and 9 in pairs.
class VDNCORE_EXPORT UndoExecutor : public ActionExecutor
{
public:
    explicit UndoExecutor(Executive* p_executive);
    ~UndoExecutor() override;

    void invoke(const std::vector<std::string>& p_words) override;

private:
    // Kept as the host handed it; the command reaches the history through the interpreter.
    [[maybe_unused]] Executive* m_executive;
};

} // namespace qor
