#pragma once

#include "QORVDNCore/VDNUpdateMode.h"

#include <string>
#include <vector>

namespace qor
{

// Turns one command text into the lines the parser loads: joins continuation lines (a trailing
// backslash), simplifies whitespace, drops empty lines, brackets every action line that is not
// itself an update with "> update" lines, and closes the text with the update line of the mode
// in force. Under mode 1 it also puts "> update" after every top-level object block and throws
// data::error when object headers and "END" lines do not balance.
//
// One pre-parse per command text; it holds no state beyond the call.
class CommandPreParser
{
public:
    explicit CommandPreParser(vdnUpdateMode p_modeInForce);

    std::vector<std::string> run(const std::string& p_vdn);

    // A line is an action line when, its comment removed, it begins with ">".
    static bool isActionLine(const std::string& p_line);
    // The prefix test shared by the bracketing and the closing line ("> updatemode" passes too).
    static bool isUpdateLine(const std::string& p_line);

private:
    static std::size_t rawLineEnd(const std::string& p_vdn, std::size_t p_begin);
    std::string takeLogicalLine(const std::string& p_vdn, std::size_t& p_next) const;
    void emitLine(std::string&& p_line);
    void emitActionLine(std::string p_line);
    // p_kind: the line's kind by MiniVDNParser::determineLineType.
    void trackBlockBalance(int p_kind);
    void appendClosingLine();
    void checkBlockBalance() const;

    vdnUpdateMode m_mode;
    bool m_balanceMode;
    int m_depth;
    std::vector<std::string> m_out;
};

} // namespace qor
