#include "ParserRevert.h"

#include "QORVDNAPI/VDNAPI.h"
#include "QORVDNAPI/VDNChangeList.h"
#include "QORVDNAPI/VDNChangeProcessor.h"

namespace qor
{

namespace
{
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

} // namespace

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

} // namespace qor
