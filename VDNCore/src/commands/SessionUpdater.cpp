/*
 * Replays a session text piece by piece: loading it into the private parser calls back into this
 * object, and the action callback turns the data gathered so far, plus the translated action, into
 * one text for the main database. updateVDN starts the load and then processes whatever remains
 * after the last action. The callbacks and updateVDN share the replaced paths, the error text and
 * the main-processing flag; the last two decide whether a failure gets a new message, passes on
 * unchanged or just ends the load.
 */
#include "SessionUpdater.h"

#include "ReplaceDirectiveInserter.h"

#include "QORVDNCore/NotifyType.h"
#include "QORVDNCore/SessionUpdateStrategy.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUtilities/RawAction.h"
#include "QORUtilities/StringUtilities.h"
#include "QORVDNAPI/VDNAPI.h"

namespace qor
{

namespace
{
const char* const s_className = "SessionUpdater";

// Called from the initialiser list, so a null strategy is refused before the handlers are
// registered.
SessionUpdateStrategy* requireStrategy(SessionUpdateStrategy* p_strategy)
{
    if (p_strategy == nullptr)
        throw internal::error(s_className, s_className,
                              SystemMsg("Null pointer passed to constructor."), errtype::error);
    return p_strategy;
}

// Whether an outermost command text succeeded: the interpreter reports the failure of such a
// text itself and throws nothing, so the updater listens for the success notification.
class OutermostOutcome : public Observer
{
public:
    OutermostOutcome() { VDNCoreAPI::instance()->attach(this, VDN_PARSE_SUCCESS); }
    ~OutermostOutcome() override { VDNCoreAPI::instance()->detach(this); }
    // A copy would detach in its destructor without ever having attached.
    OutermostOutcome(const OutermostOutcome&) = delete;
    OutermostOutcome& operator=(const OutermostOutcome&) = delete;

    void update(NotifyType) override { m_succeeded = true; }
    bool succeeded() const { return m_succeeded; }

private:
    bool m_succeeded = false;
};

// The message of the exception being handled, for the updater's error text.
std::string currentFailure()
{
    try {
        // Rethrows the exception in flight to sort it by type, so the function may be called only
        // while one is being handled; a bare throw without one terminates the program.
        throw;
    } catch (const Error& error) {
        return error.getMessage();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unrecognised system error encountered.";
    }
}
} // namespace

SessionUpdater::SessionUpdater(SessionUpdateStrategy* p_strategy)
    : m_private(std::make_unique<VDNAPI>()), m_main(VDNInterface::instance()->getVDNAPI()),
      m_strategy(requireStrategy(p_strategy))
{
    m_private->registerDefaultActionHandler(this);
    m_private->registerReplaceModeHandler(this);
}

// Defined here, where VDNAPI is complete: the header only declares it, and unique_ptr needs the
// full type to delete it.
SessionUpdater::~SessionUpdater() = default;

void SessionUpdater::updateVDN(const std::string& p_text)
{
    m_mainProcessing = false;
    m_errorText.clear();
    try {
        const std::vector<std::string> lines = StringUtilities::stringToVector(p_text, '\n');
        if (!lines.empty())
            m_private->loadVDNData(lines);
        // Data after the last action have no callback of their own. The false marks the final
        // piece.
        processUpdatedLines(flushLoadedData(), false);
    } catch (...) {
        // A recorded text means that handleAction failed outside main processing, and it becomes
        // the message; without one the original exception goes on unchanged.
        if (m_errorText.empty())
            throw;
        throw vdn::error(s_className, "updateVDN", m_errorText, errtype::error);
    }
}

void SessionUpdater::addReplacedObject(const std::string& p_path)
{
    m_replacedPaths.insert(VDNPath(p_path));
}

bool SessionUpdater::handleAction(const RawAction& p_action)
{
    try {
        // The loaded data open the piece and the translated action follows them, which keeps the
        // order of the session text.
        std::vector<std::string> lines = flushLoadedData();
        const std::vector<std::string> translated =
            m_strategy->translateAction(m_private.get(), m_main, p_action.getName(),
                                        std::vector<std::string>(p_action.getArguments()));
        lines.insert(lines.end(), translated.begin(), translated.end());
        processUpdatedLines(lines);
    } catch (...) {
        m_errorText = "Session file read failed: " + currentFailure();
    }
    // Done after a failure as well as a success, so that the next piece does not inherit this
    // one's data and replaced paths.
    m_replacedPaths.clear();
    m_private->undo();
    // The main database reported its own failure; it must not be reported twice.
    if (m_mainProcessing)
        m_errorText.clear();
    return !m_mainProcessing && m_errorText.empty();
}

std::vector<std::string> SessionUpdater::flushLoadedData()
{
    std::set<VDNPath> mapped;
    for (const VDNPath& path : m_replacedPaths)
        mapped.insert(VDNPath(m_strategy->mapObjectPath(m_main, path.getFullPath())));
    // The deletion below and the directive inserter both work with main database paths, so the
    // mapped set takes the place of the loaded one. Two paths mapped to the same object merge into
    // one entry.
    m_replacedPaths = mapped;
    m_strategy->updateLoadedData(m_private.get(), m_main);
    std::vector<std::string> lines = m_strategy->updateLines(m_private->getExpandedVDN());
    if (lines.empty())
        return lines;
    for (const VDNPath& path : m_replacedPaths)
        if (m_main->doesPathExist(path.getFullPath()))
            m_main->deleteObj(path.getFullPath());
    return lines;
}

void SessionUpdater::processUpdatedLines(const std::vector<std::string>& p_lines, bool p_morePieces)
{
    // Lowered again only on normal return: an exception leaves it set, which is how handleAction
    // tells a failure of main processing from one of its own.
    m_mainProcessing = true;
    if (!p_lines.empty()) {
        std::vector<std::string> lines = p_lines;
        if (!m_replacedPaths.empty()) {
            ReplaceDirectiveInserter inserter(&m_replacedPaths, p_lines);
            inserter.parse();
            lines = inserter.getOutput();
        }
        processPiece(StringUtilities::vectorToString(lines, "\n"), p_morePieces);
    }
    m_mainProcessing = false;
}

// A piece processed inside another command text throws when it fails; a piece processed as an
// outermost text has been reported and rolled back by the interpreter, and must stop the pieces
// after it all the same (the last piece has none).
void SessionUpdater::processPiece(const std::string& p_text, bool p_morePieces)
{
    VDNCoreAPI* facade = VDNCoreAPI::instance();
    if (facade->getParseDepth() > 0 || !p_morePieces) {
        facade->processVDN(p_text, m_strategy->getReplayUpdateMode());
        return;
    }
    // Starts as not succeeded, so a piece that sends no success notification counts as failed.
    OutermostOutcome outcome;
    facade->processVDN(p_text, m_strategy->getReplayUpdateMode());
    if (!outcome.succeeded())
        throw vdn::error(s_className, "updateVDN",
                         SystemMsg("A piece of the session failed; the pieces after it were not "
                                   "processed."),
                         errtype::error);
}

} // namespace qor
