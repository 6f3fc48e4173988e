#include "QORVDNCore/VDNInterface.h"

#include "CommandPreParser.h"
#include "InterpreterCatchLadder.h"
#include "QORVDNCore/BackCompatibilityFunctor.h"
#include "QORVDNCore/Executive.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "ScopeExit.h"

#include "QORError/ErrorReporter.h"
#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUtilities/RawAction.h"
#include "QORVDNAPI/ChangeListModifierIF.h"
#include "QORVDNAPI/VDNAPI.h"
#include "QORVDNAPI/VDNActionHandler.h"

#include <algorithm>
#include <new>

namespace qor
{

// The first error of the current outermost text, shared by the parse levels and the action
// handler.
// The first error of the outermost text. Out of memory, building the error's message may fail
// too; the record then takes a message built in advance ("Insufficient memory", type 1), moved in
// without allocating, so that the failure is still reported and the text still recovered. The
// reserve is built again when the next outermost text begins.
struct VDNInterface::PendingError
{
    bool hasError = false;
    ErrorMsg firstError;
    ErrorMsg outOfMemory;
    bool hasReserve = false;

    // Later errors of the same outermost text are dropped.
    void keepFirst(const ErrorMsg& p_error)
    {
        if (hasError)
            return;
        firstError = p_error;
        hasError = true;
    }

    // Keeps the error of the exception being handled; never throws.
    void keepCurrent(const char* p_method) noexcept
    {
        if (hasError)
            return;
        try {
            keepFirst(errorMsgOfCurrentException(p_method));
        } catch (...) {
            if (hasReserve)
                firstError = std::move(outOfMemory);
            hasReserve = false;
            hasError = true;
        }
    }

    void refillReserve() noexcept
    {
        if (hasReserve)
            return;
        try {
            outOfMemory = ErrorMsg("VDNInterface", "parseVDN",
                                   "Operation failed. Insufficient memory.", errtype::fatal);
            hasReserve = true;
        } catch (...) {
        }
    }

    void clear() noexcept
    {
        hasError = false;
        firstError = ErrorMsg();
    }
};

// Receives every action line the parser reads and runs it through the executive; an error is
// kept as the text's first error (if it is the first) and the parser is told the action failed.
class VDNInterface::ActionHandler : public VDNActionHandler
{
public:
    ActionHandler(VDNInterface& p_owner, PendingError& p_pending)
        : m_owner(p_owner), m_pending(p_pending)
    {
    }

    bool handleAction(const RawAction& p_action) override
    {
        try {
            m_owner.requireExecutive("invoke")->doAction(p_action);
            return true;
        } catch (...) {
            m_pending.keepCurrent("invoke");
            return false;
        }
    }

private:
    VDNInterface& m_owner;
    PendingError& m_pending;
};

VDNInterface* VDNInterface::m_instance = nullptr;

VDNInterface* VDNInterface::instance()
{
    if (!m_instance)
        m_instance = new VDNInterface();
    return m_instance;
}

void VDNInterface::destroyInstance()
{
    delete m_instance;
    m_instance = nullptr;
}

VDNInterface::VDNInterface()
    : m_vdnAPI(std::make_unique<VDNAPI>()), m_pendingError(std::make_unique<PendingError>()),
      m_actionHandler(std::make_unique<ActionHandler>(*this, *m_pendingError)), m_undoMode(NORMAL),
      m_entryCount(0), m_executive(nullptr), m_backFunctor(nullptr), m_bwc(true),
      m_bwcNextOnly(false), m_savedBwc(true), m_parseStartTopSerial(0)
{
    m_vdnAPI->registerDefaultActionHandler(m_actionHandler.get());
    m_updateModes.push_back(VDN_UPDATE_MODE_ENCLOSING);
    auto noteWrite = [this](const HistoryStack& p_stack, std::uint64_t p_serial,
                            std::size_t p_size) { noteHistoryWrite(p_stack, p_serial, p_size); };
    m_undoStack.setWriteObserver(noteWrite);
    m_redoStack.setWriteObserver(noteWrite);
}

// The parser goes first, as it holds the action handler; the history entries before the
// modifier that was handed to them.
VDNInterface::~VDNInterface()
{
    m_vdnAPI.reset();
    m_actionHandler.reset();
    m_pendingError.reset();
    m_setAside.clear();
    m_undoStack.clear();
    m_redoStack.clear();
    m_recoveryStack.clear();
    m_changeListModifier.reset();
}

void VDNInterface::setExecutive(Executive* p_executive)
{
    m_executive = p_executive;
}

Executive* VDNInterface::getExecutive() const
{
    return m_executive;
}

void VDNInterface::initialize()
{
    m_vdnAPI->readLibraries();
}

void VDNInterface::initialize(const std::string& p_first, const std::string& p_second)
{
    m_vdnAPI->readNamedLibraries(p_first, p_second);
}

void VDNInterface::setBackFunctor(BackCompatibilityFunctor* p_functor)
{
    m_backFunctor = p_functor;
}

bool VDNInterface::setBWC(bool p_bwc)
{
    const bool previous = m_bwc;
    m_bwc = p_bwc;
    return previous;
}

void VDNInterface::setBWCForNextProcessVDN(bool p_bwc)
{
    m_savedBwc = m_bwc;
    m_bwc = p_bwc;
    m_bwcNextOnly = true;
}

void VDNInterface::registerChangeListModifier(ChangeListModifierIF* p_modifier)
{
    // The modifier already owned is kept, not destroyed and then held on to.
    if (p_modifier != m_changeListModifier.get())
        m_changeListModifier.reset(p_modifier);
    setChangeListModifier();
}

void VDNInterface::setChangeListModifier()
{
    m_undoStack.registerChangeListModifier(m_changeListModifier.get());
}

void VDNInterface::forceUpdate(const std::vector<std::string>& p_names)
{
    requireExecutive("forceUpdate")->forceUpdate(p_names);
}

void VDNInterface::doAction(const RawAction& p_action)
{
    requireExecutive("doAction")->doAction(p_action);
}

// An action reached before the host set the executive is the host's usage error; it fails the
// text like any internal error instead of dereferencing null.
Executive* VDNInterface::requireExecutive(const char* p_method) const
{
    if (!m_executive)
        throw internal::nullPointer("VDNInterface", p_method,
                                    SystemMsg("Pointer to Executive not set.").str(),
                                    errtype::error);
    return m_executive;
}

VDNAPI* VDNInterface::getVDNAPI() const
{
    return m_vdnAPI.get();
}

int VDNInterface::getEntryCount() const
{
    return m_entryCount;
}

vdnUpdateMode VDNInterface::getUpdateModeInForce() const
{
    return m_updateModes.back();
}

std::size_t VDNInterface::getUpdateModeDepth() const
{
    return m_updateModes.size();
}

bool VDNInterface::hasPendingError() const
{
    return m_pendingError->hasError;
}

bool VDNInterface::isActionLine(const std::string& p_line)
{
    return CommandPreParser::isActionLine(p_line);
}

// ---- parse cycle ----------------------------------------------------------------------------

void VDNInterface::parseVDN(const std::string& p_vdn, vdnUpdateMode p_mode)
{
    beginNewParse(p_mode);
    auto closeLevel = onScopeExit([this] { endParse(); });
    // A text started while an error is pending belongs to a failing outermost text: skip it.
    if (m_pendingError->hasError)
        return;
    try {
        doParseVDN(p_vdn, p_mode);
    } catch (...) {
        m_pendingError->keepCurrent("parseVDN");
        handleParseException(false);
    }
}

namespace
{
const std::size_t s_baseReserveBytes = std::size_t(8) << 20;
// What the recovery needs per record the text wrote (the reversed copy, the parser's records
// and journal, the inverses of the replay), measured with the reference host under an address
// space limit on a text of 50,000 children: with 256 bytes some limits still left the recovery
// short, with 512 every limit either ran the text whole or failed it with nothing kept.
const std::size_t s_reserveBytesPerRecord = 512;
} // namespace

// Short of memory, the reserve stays as it is and the answer is false.
bool VDNInterface::refillMemoryReserve(std::size_t p_bytes) noexcept
{
    if (m_memoryReserve && m_memoryReserveBytes >= p_bytes)
        return true;
    try {
        // The old reserve goes first: the new one takes its room.
        m_memoryReserve.reset();
        m_memoryReserveBytes = 0;
        m_memoryReserve.reset(new char[p_bytes]);
        m_memoryReserveBytes = p_bytes;
        return true;
    } catch (...) {
        return false;
    }
}

// Grows by doubling, so that a text of many updates reallocates it a few times only. The
// reserve is kept only while a text runs.
void VDNInterface::reserveForRecovery(std::size_t p_records)
{
    if (m_entryCount == 0)
        return;
    const std::size_t needed =
        s_baseReserveBytes + (writtenRecords() + p_records) * s_reserveBytesPerRecord;
    if (needed <= m_memoryReserveBytes)
        return;
    if (!refillMemoryReserve(std::max(needed, 2 * m_memoryReserveBytes)) &&
        !refillMemoryReserve(needed)) {
        refillMemoryReserve(s_baseReserveBytes);
        throw std::bad_alloc();
    }
}

std::size_t VDNInterface::writtenRecords() const
{
    std::size_t records = 0;
    for (const WrittenPart& part : m_written) {
        const VDNChangeList* entry = part.stack->findEntry(part.serial);
        if (entry && entry->size() > part.begin)
            records += entry->size() - part.begin;
    }
    return records;
}

void VDNInterface::beginNewParse(vdnUpdateMode p_mode)
{
    m_updateModes.push_back(p_mode == VDN_UPDATE_MODE_ENCLOSING ? m_updateModes.back() : p_mode);
    if (m_entryCount == 0) {
        // A nested text that ran during the previous text's recovery may have left an error
        // behind; it must not silence this text.
        m_pendingError->clear();
        m_pendingError->refillReserve();
        refillMemoryReserve(s_baseReserveBytes);
        if (m_undoMode == NORMAL)
            m_parseStartTopSerial = m_undoStack.topSerial();
        m_undoStartSerial = m_undoStack.lastSerial();
        m_redoStartSerial = m_redoStack.lastSerial();
        m_written.clear();
    }
    ++m_entryCount;
}

template <class Lines> void VDNInterface::processVDN(Lines& p_lines)
{
    auto clearChanges = onScopeExit([this] { m_vdnAPI->clearVDNChangeList(); });
    try {
        m_vdnAPI->loadVDNLines(p_lines);
    } catch (...) {
        // The parser's own complaint is a consequence of the failure already pending.
        throwIfErrorPending();
        throw;
    }
    throwIfErrorPending();
    applyChangesLeftAfterTheLastUpdate();
}

// The lines are views, classified by the pre-parser as the parser reads them: into the caller's
// text until the first line that runs a command, then into the pre-parser's copy of the rest,
// which stays put whatever the command does to the caller's string, and into the pre-parser's
// rewritten lines. Strings of the lines are built only for a host's back-compatibility functor,
// which may rewrite them.
void VDNInterface::doParseVDN(const std::string& p_vdn, vdnUpdateMode p_mode)
{
    CommandPreParser preParser(getUpdateModeInForce());
    preParser.start(p_vdn);
    // An unbalanced text fails before the one-parse override is consumed.
    if (m_bwcNextOnly)
        preParser.checkBalance();
    if (hostRewritesLines()) {
        std::vector<std::string> rewritten;
        rewritten.reserve(preParser.size());
        while (const MiniVDNParser::ReadLine* line = preParser.next())
            rewritten.emplace_back(line->text);
        (*m_backFunctor)(rewritten, p_mode == VDN_UPDATE_MODE_ENCLOSING);
        std::vector<std::string_view> views(rewritten.begin(), rewritten.end());
        processVDN(views);
    } else {
        try {
            processVDN(preParser);
        } catch (...) {
            // A parse that failed before its first command ran fails with the balance error if
            // there is one: the balance is checked before the parse.
            preParser.checkBalance();
            throw;
        }
    }
    if (m_entryCount == 1)
        VDNCoreAPI::instance()->notify(VDN_PARSE_SUCCESS);
}

// A one-parse override is consumed by the level that reaches this step, nested or not. The
// library's own functor changes nothing, so only a host's functor is called.
bool VDNInterface::hostRewritesLines()
{
    const bool enabled = m_bwc;
    if (m_bwcNextOnly) {
        m_bwc = m_savedBwc;
        m_bwcNextOnly = false;
    }
    return enabled && m_backFunctor;
}

// A text whose last line begins with "> update" gets no closing update line, "> updatemode"
// included; the changes read before such a line would otherwise stay in the parser's data
// without ever reaching the database (or its undo step). They are applied as the closing
// "> update" would have applied them.
void VDNInterface::applyChangesLeftAfterTheLastUpdate()
{
    if (m_vdnAPI->getVDNChangeList().empty())
        return;
    m_actionHandler->handleAction(RawAction("update", {}));
    throwIfErrorPending();
}

void VDNInterface::throwIfErrorPending() const
{
    if (m_pendingError->hasError)
        throw AbortException(m_pendingError->firstError);
}

void VDNInterface::undoOnError()
{
    if (m_pendingError->hasError)
        handleParseException(true);
}

// A nested level passes the first error up to the command that started it; the outermost
// level (or a forced handling) reports it once and reverts the failed step.
void VDNInterface::handleParseException(bool p_force)
{
    if (m_entryCount != 1 && !p_force)
        throw AbortException(m_pendingError->firstError);
    // Moved out, not copied: out of memory, the report and the recovery must still run.
    const ErrorMsg firstError = std::move(m_pendingError->firstError);
    m_pendingError->clear();
    ErrorReporter::instance()->report(firstError);
    attemptErrorRecovery();
}

void VDNInterface::endParse()
{
    --m_entryCount;
    if (m_entryCount == 0)
        closeOutermostLevel();
    m_updateModes.pop_back();
}

// Closes the text's history entry as one undo step. The undo and redo stacks are delimited too:
// a failed step can leave an empty open entry in a stack that is not the current one, and a
// later text must not write into it as if it were its own. Steps undone or redone by the text
// and not given back by a recovery are gone for good now.
void VDNInterface::closeOutermostLevel()
{
    getHistoryStack()->delimit();
    m_undoStack.delimit();
    m_redoStack.delimit();
    if (m_undoMode == NORMAL && m_undoStack.topSerial() != m_parseStartTopSerial)
        m_redoStack.clear();
    m_recoveryStack.clear();
    m_setAside.clear();
    m_written.clear();
    // What a large text needed is given back; the next text takes the base reserve again.
    if (m_memoryReserveBytes > s_baseReserveBytes) {
        m_memoryReserve.reset();
        m_memoryReserveBytes = 0;
    }
    m_undoMode = NORMAL;
}

} // namespace qor
