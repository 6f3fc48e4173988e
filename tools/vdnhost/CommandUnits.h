#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vdnhost
{

// Cuts a script into the command texts an interactive host sends: each top-level object block
// (its header line to the matching "END") and each top-level action line is one text. Lines are
// fed one at a time, so a terminal can send a unit as soon as it is complete.
//
// Decisions:
// - Blank and comment lines outside any block go with the unit that follows them; those after
//   the last unit are dropped (they would make a text that does nothing).
// - A line continued with a "\" at its end belongs to the same unit as the lines it continues
//   into; the lines are passed on unchanged, the library joins them.
// - Every other top-level line (a "name = value" line of the root, a stray "END", a malformed
//   line) is a unit of its own, so the library reports it with its own message and the units
//   around it are not affected.
// - A block still open at the end of the input is sent as it is; the library reports the missing
//   "END".
// Lines are classified with the parser library's own line syntax, the one place it is defined.
class CommandUnits
{
public:
    // Adds one line (without its line end); returns the unit this line completes, if any.
    std::optional<std::string> addLine(std::string_view p_line);
    // The end of the input: the unit still open, if it holds anything but blank lines.
    std::optional<std::string> finish();

    // True while a unit has begun but is not complete (an open block or a continued line).
    bool inUnit() const;
    // The lines (counted from 1 over every line fed) of the unit returned last, from its first
    // line that is not blank or a comment to its last line.
    std::size_t firstLine() const { return m_unitFirst; }
    std::size_t lastLine() const { return m_unitLast; }

    // All units of one text, in order.
    static std::vector<std::string> split(const std::string& p_text);

private:
    std::optional<std::string> takeUnit();
    void classifyLogicalLine();

    std::string m_unit;             // the lines of the unit being gathered, joined by line feeds
    std::size_t m_unitLines = 0;    // how many
    std::string m_logicalLine;      // the current line with its continuations joined
    bool m_continued = false;       // the last line ended in "\"
    bool m_hasContent = false;      // the unit holds more than blank and comment lines
    bool m_complete = false;        // the last logical line completed the unit
    int m_depth = 0;                // open blocks
    std::size_t m_lineCount = 0;    // lines fed so far
    std::size_t m_logicalStart = 0; // the line where the current logical line began
    std::size_t m_contentFirst = 0; // the first content line of the unit being gathered
    std::size_t m_contentLast = 0;  // its last content line so far
    std::size_t m_unitFirst = 0;
    std::size_t m_unitLast = 0;
};

} // namespace vdnhost
