#include "QORVDNCore/UpdateExecutor.h"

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

// Takes the replayed records back out of the parser's data, one inverse per record (replay it in
// reverse order). Applied without recording: the database never received these changes.
class ParserRevertProcessor final : public VDNChangeProcessor
{
public:
    explicit ParserRevertProcessor(VDNAPI* p_api) : m_api(p_api) {}

    void newObject(const std::string& p_path) override { m_api->applyDeleteObject(p_path, false); }
    void deletedObject(const std::string& p_path) override
    {
        m_api->applyCreateObject(p_path, false);
    }
    void newParam(const std::string& p_path, const std::string& p_name, const std::string&) override
    {
        m_api->applyDeleteParam(p_path, p_name, false);
    }
    void modifiedParam(const std::string& p_path, const std::string& p_name, const std::string&,
                       const std::string& p_oldValue) override
    {
        m_api->applySetParam(p_path, p_name, p_oldValue, false);
    }
    void deletedParam(const std::string& p_path, const std::string& p_name,
                      const std::string& p_value) override
    {
        m_api->applySetParam(p_path, p_name, p_value, false);
    }

private:
    VDNAPI* m_api;
};

// The parser already holds the changes it handed over; when they fail to reach the database, the
// parser must lose them again, or its next change list would record changes against values the
// database never had (and undo would restore those). What did reach the database is taken back
// by the error recovery, which mirrors its replay into the parser's data as well.
void revertParserData(VDNAPI* p_api, const VDNChangeList& p_changes) noexcept
{
    try {
        ParserRevertProcessor revert(p_api);
        p_changes.process(VDNChangeList::REVERSE_ORDER, revert);
        // Moves the parser's own roll-back mark past the revert, so that the failing load does
        // not take the revert back again.
        p_api->clearVDNChangeList();
    } catch (...) {
        // The error being propagated is the one to report.
    }
}
} // namespace

UpdateExecutor::UpdateExecutor(Executive* p_executive) : m_executive(p_executive) {}

UpdateExecutor::~UpdateExecutor() = default;

void UpdateExecutor::invoke(const std::vector<std::string>& p_words)
{
    if (m_executive == nullptr) {
        throw internal::error(s_className, "invoke", SystemMsg("Pointer to Executive not set."),
                              errtype::error);
    }
    checkActionWords(p_words, s_className, {"update"});
    const bool noAction = std::find(p_words.begin(), p_words.end(), "noaction") != p_words.end();

    VDNInterface* interpreter = VDNInterface::instance();
    VDNAPI* api = interpreter->getVDNAPI();
    const VDNChangeList changes(api->takeVDNChangeList());
    if (changes.empty()) {
        return;
    }
    try {
        api->validateVDNData();
        HistoryStack* history = interpreter->getHistoryStack();
        if (noAction) {
            m_executive->updateNoAction(&changes, history->writeableTop(), api);
            return;
        }
        m_executive->update(&changes, history->writeableTop(), api);
        if (history->top() != nullptr && history->top()->empty()) {
            history->pop();
        }
    } catch (...) {
        revertParserData(api, changes);
        throw;
    }
}

} // namespace qor
