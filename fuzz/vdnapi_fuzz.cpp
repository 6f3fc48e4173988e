// Feeds arbitrary text to the line parser and to VDNAPI::loadVDNData, with an action handler that
// re-enters the parser (nested loads, clears, undo, deletions), and checks the promises that
// hold for any text: errors are library errors, a failed load changes nothing, undo empties what
// was loaded, the expanded text of the data is a fixed point of loading, and the records are
// enough to rebuild the data elsewhere and to take it back there.

#include "ChangeListInverter.h"

#include "QORAbstractDataModels/TreeAndLeafReadModel.h"
#include "QORException/Errors.h"
#include "QORUtilities/RawAction.h"
#include "QORUtilities/StringUtilities.h"
#include "QORUtilities/VDNPath.h"
#include "QORVDNAPI/VDNAPI.h"
#include "QORVDNAPI/VDNAPIUpdateProcessor.h"
#include "QORVDNAPI/VDNActionHandler.h"
#include "QORVDNAPI/VDNChangeProcessor.h"
#include "QORVDNParseUtilities/MiniVDNParser.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using qor::VDNAPI;

class ReentrantHandler : public qor::VDNActionHandler
{
public:
    explicit ReentrantHandler(VDNAPI& p_api) : m_api(p_api) {}

    bool committed = false; // the journal was reset: the load is no longer all-or-nothing

    bool handleAction(const qor::RawAction& p_action) override
    {
        const std::string& name = p_action.getName();
        if (name == "fail")
            return false;
        if (name == "clear" || name == "undo") {
            committed = true;
            name == "clear" ? m_api.clearVDNChangeList() : m_api.undo();
        } else if (name == "delete")
            deleteAll(std::vector<std::string>(p_action.getArguments()));
        else if (name == "nest" && m_depth < 4)
            return nest(std::vector<std::string>(p_action.getArguments()));
        return true;
    }

private:
    void deleteAll(const std::vector<std::string>& p_paths)
    {
        for (const std::string& path : p_paths) {
            try {
                m_api.deleteObj(path);
            } catch (const qor::vdn::error&) {
            }
        }
    }

    // Each argument is one line of the nested text.
    bool nest(const std::vector<std::string>& p_lines)
    {
        ++m_depth;
        bool ok = true;
        try {
            m_api.loadVDNData(p_lines);
        } catch (const qor::Error&) {
            ok = false;
        }
        --m_depth;
        return ok;
    }

    VDNAPI& m_api;
    int m_depth = 0;
};

void require(bool p_condition)
{
    if (!p_condition)
        std::abort();
}

void parseWithLineParser(const std::vector<std::string>& p_lines)
{
    qor::MiniVDNParser parser(p_lines);
    try {
        parser.parse();
    } catch (const qor::vdn::invalid&) {
    }
    for (const std::string& line : p_lines) {
        const int kind = qor::MiniVDNParser::determineLineType(line);
        require(kind >= 0 && kind <= 5);
        require(qor::MiniVDNParser::splitAction(line).empty() ==
                (kind != qor::MiniVDNParser::ACTION_LINE));
    }
}

std::vector<std::string> expandAfterLoading(const std::vector<std::string>& p_lines)
{
    VDNAPI api;
    api.loadVDNData(p_lines); // the expanded text holds no action lines
    return api.getExpandedVDN();
}

// Every object path in the data's order, each followed by its parameters.
void describe(const qor::TreeAndLeafReadModel& p_model, const qor::VDNPath& p_path,
              std::vector<std::string>& p_out)
{
    std::vector<std::string> names;
    p_model.getParameterNames(p_path, names);
    for (const std::string& name : names)
        p_out.push_back(p_path.getFullPath() + " " + name + "=" +
                        p_model.getParameterValue(p_path, name));
    std::vector<qor::VDNPath> children;
    p_model.getChildObjectPaths(p_path, children);
    for (const qor::VDNPath& child : children) {
        p_out.push_back(child.getFullPath());
        describe(p_model, child, p_out);
    }
}

std::vector<std::string> describe(const VDNAPI& p_api)
{
    std::vector<std::string> lines;
    describe(*p_api.getTreeModel(), qor::VDNPath(""), lines);
    return lines;
}

// The records of a load that nothing committed, replayed into an empty parser, give the same
// objects and parameters in the same order; the inverse replayed in reverse empties it again.
void replayRecords(const VDNAPI& p_api)
{
    VDNAPI mirror;
    qor::VDNAPIUpdateProcessor apply(&mirror, false);
    p_api.getVDNChangeList().process(0, apply);
    require(describe(mirror) == describe(p_api));
    qor::test::Inverter inverter;
    p_api.getVDNChangeList().process(0, inverter);
    inverter.inverse.process(1, apply);
    require(mirror.objectCount() == 0 && describe(mirror).empty());
}

void loadIntoParser(const std::vector<std::string>& p_lines)
{
    VDNAPI api;
    ReentrantHandler handler(api);
    api.registerDefaultActionHandler(&handler);
    api.recordChanges();
    try {
        api.loadVDNData(p_lines);
    } catch (const qor::Error&) {
        if (!handler.committed)
            require(api.objectCount() == 0 && api.getVDNChangeList().empty());
        return;
    }
    const std::vector<std::string> once = expandAfterLoading(api.getExpandedVDN());
    require(expandAfterLoading(once) == once);
    if (!handler.committed) {
        replayRecords(api);
        api.undo();
        require(api.objectCount() == 0 && api.getVDNChangeList().empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p_data, std::size_t p_size)
{
    const std::string text(reinterpret_cast<const char*>(p_data), p_size);
    const std::vector<std::string> lines = qor::StringUtilities::stringToVector(text, '\n');
    parseWithLineParser(lines);
    loadIntoParser(lines);
    return 0;
}
