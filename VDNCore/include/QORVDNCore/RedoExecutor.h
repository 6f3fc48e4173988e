#pragma once

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <string>
#include <vector>

namespace qor
{

class Executive;

// "redo": replays the last redo step in reverse between notifications 10 and 11.
// "Nothing to redo" is a notice, not an error.
//
// The executive is not owned; a null one is refused at construction.
//
// Decision: notification 11 is sent also when the replay fails, before the error propagates, so
// that observers always see 10 and 11 in pairs.
class VDNCORE_EXPORT RedoExecutor : public ActionExecutor
{
public:
    explicit RedoExecutor(Executive* p_executive);
    ~RedoExecutor() override;

    void invoke(const std::vector<std::string>& p_words) override;

private:
    // Kept as the host handed it; the command reaches the history through the interpreter.
    [[maybe_unused]] Executive* m_executive;
};

} // namespace qor
