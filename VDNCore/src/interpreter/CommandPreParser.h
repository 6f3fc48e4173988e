#pragma once

#include "QORVDNCore/VDNUpdateMode.h"
#include "QORVDNParseUtilities/MiniVDNParser.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace qor
{

// Turns one command text into the lines the parser loads: joins continuation lines (a trailing
// backslash), simplifies whitespace, drops empty lines, brackets every action line that is not
// itself an update with "> update" lines, and closes the text with the update line of the mode
// in force. Under mode 1 it also puts "> update" after every top-level object block and throws
// data::error when object headers and "END" lines do not balance.
//
// The lines are read in place and classified once: each line comes with its kind and parts
// (MiniVDNParser::ReadLine), as views into the text wherever a line reads as it is written (the
// usual indented "name = value" line is only trimmed), and into storage of the pre-parser for the
// few lines it has to rewrite (inner runs of white space, continuations, an action word without
// its blank, a value with "\#"). The views stay valid while both the pre-parser and the text
// live unchanged. The text is read where the caller keeps it until a line that runs a command
// (an action, an update) is read; the rest is read from a copy, as the command may change or
// free the caller's string.
//
// start() and next() hand the lines over one at a time, read as the parser asks for them, so that
// a large text's lines never exist all at once; nextRun() hands over up to 16 plain lines at once.
// Under mode 1 an unbalanced text fails as if the balance had been checked before the parse: next()
// checks it before it hands over the first line that runs a command (or the closing line), from the
// depth of the lines read so far and the headers and "END" lines of the rest, and a parse that
// failed before that checks it then (checkBalance). read() gives all the lines at once, run() the
// same lines as strings.
//
// One pre-parse per command text; it holds no state beyond the call.
class CommandPreParser : public MiniVDNParser::LineSource
{
public:
    explicit CommandPreParser(vdnUpdateMode p_modeInForce);

    // p_vdn must stay as it is until the first line that runs a
    // command (an action, an update) has been handed over: the rest is read from a copy.
    void start(const std::string& p_vdn);
    // Throws the balance error of mode 1 before the first line that runs a command.
    const MiniVDNParser::ReadLine* next() override;
    // The plain lines that follow (MiniVDNParser::readPlainLine) up to the next line of another
    // kind or that runs a command, read ahead at once; otherwise the line of next().
    std::size_t nextRun(const MiniVDNParser::ReadLine*& p_first) override;
    // Throws the balance error of mode 1 unless checked already: where the parse failed before
    // any command ran, this is the error of the text, as the check comes first.
    void checkBalance();
    // About as many lines as next() gives, as room to make ahead.
    std::size_t size() const override { return m_sizeHint; }

    const std::vector<MiniVDNParser::ReadLine>& read(const std::string& p_vdn);
    std::vector<std::string> run(const std::string& p_vdn);

    // A line is an action line when, its comment removed, it begins with ">".
    static bool isActionLine(std::string_view p_line);
    // The prefix test shared by the bracketing and the closing line ("> updatemode" passes too).
    static bool isUpdateLine(std::string_view p_line);

private:
    static std::size_t rawLineEnd(std::string_view p_vdn, std::size_t p_begin);
    bool takeLogicalLine(const std::string& p_vdn, std::size_t& p_next,
                         MiniVDNParser::ReadLine& p_out);
    [[gnu::noinline]] bool takeUnusualLine(const std::string& p_vdn, std::size_t& p_next,
                                           MiniVDNParser::ReadLine& p_out);
    bool readRawLine(const std::string& p_vdn, std::size_t p_begin, std::size_t p_end,
                     MiniVDNParser::ReadLine& p_out);
    [[gnu::noinline]] bool joinContinuation(const std::string& p_vdn, std::size_t p_begin,
                                            std::size_t p_end, std::size_t& p_next,
                                            MiniVDNParser::ReadLine& p_out);
    [[gnu::noinline]] void readRewrittenLine(const std::string& p_vdn, std::size_t p_begin,
                                             std::size_t p_end, MiniVDNParser::ReadLine& p_out);
    std::string_view keep(std::string&& p_line);
    void classify(std::string_view p_line, MiniVDNParser::ReadLine& p_out);
    // Keeps the parts of a line unescaped into the scratch string.
    void adopt(MiniVDNParser::ReadLine& p_classified);
    bool readNextLine();
    std::size_t readPlainRun();
    static std::size_t sizeHint(const std::string& p_vdn);
    static bool hasContinuation(std::string_view p_text);
    int depthOfRest();
    int logicalLineBlockKind(std::size_t& p_next);
    void emitActionLine(MiniVDNParser::ReadLine p_line);
    void queue(const MiniVDNParser::ReadLine& p_line);
    // p_kind: the line's kind by MiniVDNParser::determineLineType.
    void trackBlockBalance(int p_kind);
    void queueClosingLine();
    void detachFromCaller();
    void checkBlockBalance(int p_depth) const;

    vdnUpdateMode m_mode;
    bool m_balanceMode;
    int m_depth;
    const std::string* m_vdn = nullptr;
    std::size_t m_next = 0;
    std::size_t m_sizeHint = 0;
    bool m_closed = false;
    bool m_lastIsUpdate = false;
    bool m_detached = false;
    bool m_balanceChecked = false;
    // The lines not read yet when the first command ran (detachFromCaller).
    std::string m_rest;
    bool m_readAny = false;
    // The lines read and not yet handed over: a line with the updates placed around or after it.
    static constexpr std::size_t s_mostQueued = 3;
    MiniVDNParser::ReadLine m_queue[s_mostQueued];
    std::size_t m_queued = 0;
    std::size_t m_handed = 0;
    // The plain lines of the last run (nextRun).
    static constexpr std::size_t s_runLines = 16;
    MiniVDNParser::ReadLine m_run[s_runLines];
    std::vector<MiniVDNParser::ReadLine> m_out;
    std::string m_scratch;
    // The rewritten lines; a deque, so that growing it moves none of them.
    std::deque<std::string> m_owned;
};

} // namespace qor
