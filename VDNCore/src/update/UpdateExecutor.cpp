/*
 * Takes the pending change list from the parser and passes it to the executive, which applies it
 * together with the top history entry. Once handed over, the changes are settled with true on
 * success or when there are none, and with false on failure, which takes them back out of the
 * parser's data.
 */
#include "QORVDNCore/UpdateExecutor.h"

#include "ParserRevert.h"
#include "QORVDNCore/Executive.h"
#include "QORVDNCore/HistoryStack.h"
#include "QORVDNCore/VDNInterface.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORVDNAPI/VDNAPI.h"
#include "QORVDNAPI/VDNChangeList.h"
#include "QORVDNAPI/VDNChangeProcessor.h"

#include <algorithm>

namespace qor
{

namespace
{
const char* const s_className = "UpdateExecutor";

void requireExecutive(const Executive* p_executive)
{
    if (p_executive == nullptr) {
        throw internal::error(s_className, "invoke", SystemMsg("Pointer to Executive not set."),
                              errtype::error);
    }
}
} // namespace

UpdateExecutor::UpdateExecutor(Executive* p_executive) : m_executive(p_executive) {}

UpdateExecutor::~UpdateExecutor() = default;

void UpdateExecutor::invoke(const std::vector<std::string>& p_words)
{
    requireExecutive(m_executive);
    checkActionWords(p_words, s_className, {"update"});
    applyParserChanges(std::find(p_words.begin(), p_words.end(), "noaction") != p_words.end());
}

void UpdateExecutor::applyParserChanges(bool p_noAction)
{
    // Checked before the handover, so a missing executive leaves the changes with the parser.
    requireExecutive(m_executive);
    VDNInterface* interpreter = VDNInterface::instance();
    VDNAPI* api = interpreter->getVDNAPI();
    VDNChangeList changes(api->handOverVDNChangeList());
    if (changes.empty()) {
        // An empty handover is settled too, but skips validation and leaves the history alone.
        api->settleHandedOver(true);
        return;
    }
    try {
        // The inverses of these changes are what a recovery would replay.
        interpreter->reserveForRecovery(changes.size());
        api->validateVDNData();
        HistoryStack* history = interpreter->getHistoryStack();
        if (p_noAction) {
            m_executive->updateNoAction(&changes, history->writeableTop(), api);
        } else {
            m_executive->update(&changes, history->writeableTop(), api);
            // An update that recorded nothing would otherwise leave an empty entry on the stack.
            if (history->top() != nullptr && history->top()->empty()) {
                history->pop();
            }
        }
    } catch (...) {
        // The parser's journal takes its data back without allocating; a replay of the records
        // is the way left when a nested text reset that journal meanwhile.
        if (!api->settleHandedOver(false))
            revertParserData(api, changes);
        // Passes on the original error; revertParserData is noexcept and cannot replace it.
        throw;
    }
    api->settleHandedOver(true);
    // Moves the list away, so it comes last: the failure path still needs the records for a
    // replay.
    api->recycleVDNChangeList(std::move(changes));
}

} // namespace qor
