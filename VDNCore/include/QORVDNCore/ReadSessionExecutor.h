#pragma once

#include "QORVDNCore/VDNCoreExport.h"
#include "QORVDNCore/VDNFileReadExecutor.h"

#include <set>
#include <string>
#include <vector>

namespace qor
{

class SessionUpdateStrategy;

// "readsession" / "rs" [filename=FILE]: replays a session file. Without filename= the file is
// SESSION's "Session Filename". The file's text is processed from inside the command, so it is
// part of the command's undo step, it is not recorded again, and "undo" inside it is refused.
// With a strategy (not owned) the text goes through the session updater instead.
class VDNCORE_EXPORT ReadSessionExecutor : public VDNFileReadExecutor
{
public:
    explicit ReadSessionExecutor(SessionUpdateStrategy* p_strategy = nullptr,
                                 bool p_keepCatchMode = true);
    ReadSessionExecutor(const ReadSessionExecutor&) = default;
    ReadSessionExecutor& operator=(const ReadSessionExecutor&) = default;
    ~ReadSessionExecutor() override;

protected:
    void validateAction(const std::vector<std::string>& p_words) override;
    std::string processParams(const std::vector<std::string>& p_words) override;
    void processContents(std::vector<std::string>& p_lines,
                         const std::vector<std::string>& p_words) override;

private:
    std::set<std::string> m_validNames;
    SessionUpdateStrategy* m_strategy;
};

} // namespace qor
