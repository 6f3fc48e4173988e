#pragma once

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/VDNCoreExport.h"

#include "QORSystem/QORStream.h"

#include <set>
#include <string>
#include <vector>

namespace qor
{

// "session" start|stop|stopsilently [filename=FILE] [mode=none|overwrite|append], and the
// recorder the facade hands every host text to while recording is on. SESSION's "Session
// Filename" and "Write Session Mode" are the defaults and are written back at every start.
//
// The file: a header ("# Session file started: " and the time, the banner line, an empty line,
// the preamble and a line end), then per recorded text its kept lines and an empty line, then at
// a stop the trailer ("# Session file stopped: " and the time, two line ends). Lines longer than
// 80 columns are broken with continuation marks that the reader joins. Session command lines,
// "> autolegend" and "Send To Viewer" lines are left out, and so is every text naming
// "AutoSaveState.kst".
//
// Decisions:
// - A start that cannot open its file fails with file::error and leaves recording off; the file
//   is closed on every failure path of a start.
// - The file is flushed after each text. When writing or flushing a text fails, recording stops
//   (nothing can be appended behind a partial text) and the text is refused with file::error:
//   the host's text is then not processed, so the file never lacks a text the database got.
// - The writer registers itself with the facade when constructed and withdraws itself when
//   destroyed, if it is still the one registered (the facade may already be gone).
// - File names are opened as written (UTF-8 bytes); see QORSystem/QORFile.h.
class VDNCORE_EXPORT WriteSessionExecutor : public ActionExecutor
{
public:
    WriteSessionExecutor();
    WriteSessionExecutor(const WriteSessionExecutor&) = delete;
    WriteSessionExecutor& operator=(const WriteSessionExecutor&) = delete;
    // Closes the file without a trailer.
    ~WriteSessionExecutor() override;

    void invoke(const std::vector<std::string>& p_words) override;

    // The text written after every header, for every writer.
    static void setFilePreamble(const std::string& p_preamble);
    // Records one host text; the facade calls it before the text is processed.
    void writeSessionVDN(const std::string& p_text);
    // Writes the trailer and closes the file when recording; otherwise does nothing.
    void terminateSession();
    bool isRecording() const { return m_recording; }

private:
    struct Request;

    Request readRequest(const std::vector<std::string>& p_words) const;
    void startSession(const std::string& p_fileName, std::string p_mode, bool p_updateSettings);
    void openSessionFile(const std::string& p_fileName, std::string& p_mode);
    void stopSession();
    void writeHeader();
    void writeRecord(const std::string& p_text);

    std::set<std::string> m_validNames;
    std::set<std::string> m_validModes;
    sys::QORStream m_stream;
    bool m_recording = false;

    static std::string m_preamble;
};

} // namespace qor
