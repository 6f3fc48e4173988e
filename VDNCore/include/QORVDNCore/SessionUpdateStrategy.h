#pragma once

#include "QORVDNCore/VDNUpdateMode.h"

#include <string>
#include <vector>

namespace qor
{

class VDNAPI;

// The host's way of adapting a recorded session before it is replayed (object data, object
// paths, actions). The private VDNAPI holds the session's object data loaded since the last
// action; the main VDNAPI is the interpreter's. The library never deletes a strategy.
class SessionUpdateStrategy
{
public:
    // Adjusts the object data loaded so far in the private VDNAPI.
    virtual void updateLoadedData(VDNAPI* p_private, VDNAPI* p_main) = 0;
    // The lines to process in place of the private data's expanded lines.
    virtual std::vector<std::string> updateLines(const std::vector<std::string>& p_lines) = 0;
    // Lines (action lines or object data) that stand for the action.
    virtual std::vector<std::string> translateAction(VDNAPI* p_private, VDNAPI* p_main,
                                                     const std::string& p_name,
                                                     const std::vector<std::string>& p_args) = 0;
    // The update mode with which each rewritten piece is processed.
    virtual vdnUpdateMode getReplayUpdateMode() = 0;
    // The path the object of p_path has now.
    virtual std::string mapObjectPath(VDNAPI* p_main, const std::string& p_path) = 0;

protected:
    ~SessionUpdateStrategy() = default;
};

} // namespace qor
