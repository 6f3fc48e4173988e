#pragma once

#include "QORUtilities/VDNPath.h"
#include "QORVDNAPI/VDNActionHandler.h"
#include "QORVDNAPI/VDNReplaceModeHandler.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qor
{

class SessionUpdateStrategy;
class VDNAPI;

// Replays one session text through a strategy that adapts it. The text is loaded into a private
// parser; at every action line, the object data loaded since the previous action are rewritten
// by the strategy, objects given in "&replace" mode are deleted from the main parser and emitted
// again with the directive, the strategy's translation of the action follows, and the whole is
// processed in the main database as one command text. The data after the last action make a
// final text. A piece that fails stops the pieces after it: the action reports false, which
// ends the private load.
//
// Decisions:
// - A failed piece processed as an outermost text (the host called the updater directly) has
//   been reported by the interpreter; the updater then stops with vdn::error, so that the host
//   learns that the pieces after it were not processed.
// - A replaced object whose rewritten data are empty is not deleted, since nothing would
// create it again and the deletion would strike at some later, unrelated update.
class SessionUpdater : public VDNActionHandler, public VDNReplaceModeHandler
{
public:
    // internal::error "Null pointer passed to constructor." for a null strategy.
    explicit SessionUpdater(SessionUpdateStrategy* p_strategy);
    SessionUpdater(const SessionUpdater&) = delete;
    SessionUpdater& operator=(const SessionUpdater&) = delete;
    ~SessionUpdater() override;

    void updateVDN(const std::string& p_text);

    bool handleAction(const RawAction& p_action) override;
    void addReplacedObject(const std::string& p_path) override;

private:
    std::vector<std::string> flushLoadedData();
    void processUpdatedLines(const std::vector<std::string>& p_lines, bool p_morePieces = true);
    void processPiece(const std::string& p_text, bool p_morePieces);
    void recordFailure();

    std::unique_ptr<VDNAPI> m_private;
    VDNAPI* m_main;
    bool m_mainProcessing = false;
    std::string m_errorText;
    SessionUpdateStrategy* m_strategy;
    std::set<VDNPath> m_replacedPaths;
};

} // namespace qor
