/*
 * Records the command texts of a session in a file that can be replayed. The action words,
 * completed by the SESSION object when there is one, decide between starting and stopping;
 * starting opens the file, stores the settings and writes a header. From then on writeSessionVDN
 * appends each text it is given, until a stop, terminateSession or a write error ends the
 * recording. m_recording and the stream change together: the flag is raised only once the header
 * is written.
 */
#include "QORVDNCore/WriteSessionExecutor.h"

#include "CommandArguments.h"
#include "ScopeExit.h"

#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNObject.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORSystem/QORFile.h"
#include "QORUtilities/StringUtilities.h"
#include "QORUtilities/cTime.h"
#include "QORVDNParseUtilities/VDNBuilder.h"

#include <cerrno>

namespace qor
{

namespace
{
const char* const s_className = "WriteSessionExecutor";
const char* const s_actionName = "session";
const char* const s_banner = "VYK-13.0 build 2010.10.03-23.02";
const std::size_t s_lineWidth = 80;

[[noreturn]] void throwInvalid(const UserMsg& p_message)
{
    throw vdn::invalid(s_className, "invoke", p_message, errtype::error);
}

[[noreturn]] void throwDuplicate(const char* p_word)
{
    throwInvalid(UserMsg("%1 duplicately specified.").addArg(p_word));
}

[[noreturn]] void throwStartAndStop()
{
    throwInvalid(UserMsg("Cannot %1 & %2 session at same time.").addArg("START").addArg("STOP"));
}

// The status is either a fixed text or the failure text of the stream.
[[noreturn]] void throwFileStatus(const std::string& p_status, const std::string& p_fileName)
{
    UserMsg message("File status error: '%1' - %2.");
    message.addArg(p_status).addArg(p_fileName);
    throw file::error(s_className, "invoke", message, errtype::error);
}

// Lines of a host text that a replay must not repeat: starting or stopping a recording, and the
// viewer's own echo lines.
bool isDroppedLine(const std::string& p_line)
{
    const std::string simple = StringUtilities::simplifyWhitespace(p_line);
    for (const char* prefix : {"> session ", ">session ", "> autolegend", "Send To Viewer"})
        if (StringUtilities::startsWith(simple, prefix))
            return true;
    return false;
}

// Half the leading blanks; -1 for a line without text.
int nestingLevel(const std::string& p_line)
{
    // Counts blanks only, rounding down: 4 or 5 leading blanks give level 2. For an empty or
    // all-blank line this is npos, which the next test keeps away from the division.
    const std::string::size_type first = p_line.find_first_not_of(' ');
    if (p_line.find_first_not_of(" \t\r\n\v\f") == std::string::npos)
        return -1;
    return static_cast<int>(first / 2);
}
} // namespace

// Shared by all executors and read when a header is written, so a new preamble affects only
// sessions started later.
std::string WriteSessionExecutor::m_preamble;

struct WriteSessionExecutor::Request
{
    bool start = false;
    bool stop = false;
    // Set by any named argument, so that a stop carrying one can be refused.
    bool otherParameters = false;
    // Whether a SESSION object existed; only then does a start write the file name and mode back
    // to it.
    bool hasSettings = false;
    std::string fileName;
    std::string mode;
};

WriteSessionExecutor::WriteSessionExecutor()
    : m_validNames{"filename", "mode"}, m_validModes{"none", "overwrite", "append"}
{
    // The facade holds one session writer, so an executor created later takes the place of this
    // one.
    VDNCoreAPI::instance()->setSessionWriter(this);
}

WriteSessionExecutor::~WriteSessionExecutor()
{
    // Gives up the registration only if it is still this executor's, leaving a successor in place.
    // The instance is tested first because the facade may already be gone at shutdown.
    if (VDNCoreAPI::hasInstance() && VDNCoreAPI::instance()->getSessionWriter() == this)
        VDNCoreAPI::instance()->setSessionWriter(nullptr);
}

void WriteSessionExecutor::setFilePreamble(const std::string& p_preamble)
{
    m_preamble = p_preamble;
}

void WriteSessionExecutor::invoke(const std::vector<std::string>& p_words)
{
    checkActionWords(p_words, s_className, {s_actionName});
    const Request request = readRequest(p_words);
    if (request.start) {
        startSession(request.fileName, request.mode, request.hasSettings);
        return;
    }
    if (!request.stop)
        throwInvalid(UserMsg("Must specify %1 or %2 session.").addArg("START").addArg("STOP"));
    // Reached only by "stopsilently", since readRequest refuses a plain "stop" when nothing is
    // recorded. It succeeds without doing anything, even with other parameters present.
    if (!m_recording)
        return;
    if (request.otherParameters)
        throwInvalid(UserMsg("STOP session cannot take other parameters."));
    stopSession();
}

WriteSessionExecutor::Request
WriteSessionExecutor::readRequest(const std::vector<std::string>& p_words) const
{
    Request request;
    // The stored settings serve as defaults; the words read below override them.
    if (const VDNObject* settings = ObjectDB::instance()->getObjectByName("SESSION")) {
        request.hasSettings = true;
        request.fileName = settings->getValue("Session Filename");
        request.mode = settings->getValue("Write Session Mode");
    }
    // Skips the action word, so p_words must hold at least one word; invoke has the words checked
    // first.
    for (auto word = p_words.begin() + 1; word != p_words.end(); ++word) {
        if (*word == "start") {
            if (request.start)
                throwDuplicate("'start'");
            if (request.stop)
                throwStartAndStop();
            if (m_recording)
                throwInvalid(UserMsg("%1 already in progress.").addArg("Session write"));
            request.start = true;
        } else if (*word == "stop" || *word == "stopsilently") {
            if (request.stop)
                throwDuplicate("'stop'");
            if (request.start)
                throwStartAndStop();
            // The one difference between the two stop words: only "stop" complains when no
            // recording is running.
            if (*word == "stop" && !m_recording)
                throwInvalid(UserMsg("%1 is not in progress.").addArg("Session write"));
            request.stop = true;
        } else {
            request.otherParameters = true;
            const NamedArgument argument = parseNamedArgument(*word, s_className, s_actionName);
            requireValidName(argument, m_validNames, s_className, s_actionName);
            if (argument.name == "filename") {
                request.fileName = argument.value;
                continue;
            }
            // Only "mode" gets this far. The accepted words are lower case, whereas modes taken
            // from SESSION do not pass this test and are judged in openSessionFile.
            if (m_validModes.count(argument.value) == 0)
                throw data::invalid(
                    s_className, "invoke",
                    UserMsg("Invalid parameter value: '%1'.").addArg(argument.value),
                    errtype::error);
            request.mode = argument.value;
        }
    }
    return request;
}

void WriteSessionExecutor::startSession(const std::string& p_fileName, std::string p_mode,
                                        bool p_updateSettings)
{
    if (p_mode.empty())
        p_mode = "none";
    // Also rewrites p_mode to its capitalised form, which the settings update below stores.
    openSessionFile(p_fileName, p_mode);
    // A start that fails from here on must not leave the file open: the next start would find
    // the stream busy.
    bool started = false;
    auto closeOnFailure = onScopeExit([&] {
        if (!started)
            m_stream.abandon();
    });
    // Recording is still off, so writeSessionVDN would ignore this update and the header stays the
    // first thing written for the session.
    if (p_updateSettings) {
        VDNBuilder settings("/SESSION");
        settings.addParam("Session Filename", p_fileName);
        settings.addParam("Write Session Mode", p_mode);
        settings.popAll();
        VDNCoreAPI::instance()->processVDN(settings.getVDN(), VDN_UPDATE_MODE_ENCLOSING);
    }
    writeHeader();
    m_recording = true;
    started = true;
}

// Opens the file for the mode and turns the mode into the form SESSION keeps ("None",
// "Overwrite", "Append").
void WriteSessionExecutor::openSessionFile(const std::string& p_fileName, std::string& p_mode)
{
    int openMode = 0;
    // Both spellings are needed: lower case comes from the action words, the capitalised one from
    // an earlier start that stored it in SESSION.
    if (p_mode == "none" || p_mode == "None") {
        const int status = sys::QORFile::statusError(p_fileName);
        // A status of 0 means that the file exists, which this mode refuses to overwrite. Only
        // ENOENT lets the start go on; any other status, such as a denied access, is an error of
        // its own.
        if (status == 0)
            throw file::error(s_className, "invoke",
                              UserMsg("Overwrite not allowed: %1").addArg(p_fileName),
                              errtype::error);
        if (status != ENOENT)
            throwFileStatus("Bad Status", p_fileName);
        openMode = sys::QORStream::writeMode;
        p_mode = "None";
    } else if (p_mode == "overwrite" || p_mode == "Overwrite") {
        openMode = sys::QORStream::writeTruncateMode;
        p_mode = "Overwrite";
    } else if (p_mode == "append" || p_mode == "Append") {
        openMode = sys::QORStream::appendMode;
        p_mode = "Append";
    } else {
        throwInvalid(UserMsg("Invalid parameter value: %1.").addArg("mode"));
    }
    m_stream.open(p_fileName, openMode, false);
    if (!m_stream.isOpen())
        throwFileStatus(m_stream.failure(), p_fileName);
}

// In append mode this follows the earlier contents, so one file may hold several headers. The
// preamble is written as given, without a "#" in front.
void WriteSessionExecutor::writeHeader()
{
    m_stream << "# Session file started: " << cTime().toString() << "\n";
    m_stream << "# " << s_banner << "\n\n";
    m_stream << m_preamble << "\n";
    m_stream.flush();
}

void WriteSessionExecutor::stopSession()
{
    // Cleared before the last write, so that a failure there does not leave a recording in
    // progress.
    m_recording = false;
    m_stream << "# Session file stopped: " << cTime().toString() << "\n\n";
    m_stream.close();
}

// Ends a running recording and does nothing otherwise, so unlike the stop action it can be called
// at any time.
void WriteSessionExecutor::terminateSession()
{
    if (m_recording)
        stopSession();
}

void WriteSessionExecutor::writeSessionVDN(const std::string& p_text)
{
    // A text that mentions the automatic state file anywhere is left out as a whole, not only the
    // line naming it.
    if (!m_recording || p_text.find("AutoSaveState.kst") != std::string::npos)
        return;
    try {
        writeRecord(p_text);
    } catch (const Error& error) {
        // One failed write ends the recording for good: with the flag lowered, later texts pass
        // through unrecorded instead of failing again. The text that hit the error is given up by
        // the exception.
        m_recording = false;
        m_stream.abandon();
        UserMsg message("Session recording stopped: %1 The text was not processed.");
        message.addArg(error.getMessage());
        throw file::error(s_className, "writeSessionVDN", message, errtype::error);
    }
}

void WriteSessionExecutor::writeRecord(const std::string& p_text)
{
    // "a\nb\n" splits into "a", "b" and an empty string, and the last is removed. Only one is
    // taken, so "a\n\n" keeps its blank line.
    std::vector<std::string> lines = StringUtilities::stringToVector(p_text, '\n');
    // The line feed that ends the text ends its last line; it starts no further one.
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    // Indentation must come first, because nestingLevel reads the level of each line from the
    // leading blanks.
    lines = StringUtilities::indentVDN(lines);
    for (const std::string& line : lines) {
        if (isDroppedLine(line))
            continue;
        m_stream << StringUtilities::splitStringToSize(line, nestingLevel(line), s_lineWidth)
                 << "\n";
    }
    // A blank line separates the records, and the flush hands each one to the file before the next
    // text arrives.
    m_stream << "\n";
    m_stream.flush();
}

} // namespace qor
