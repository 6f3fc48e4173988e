#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qor
{

// The callback parser of VDN lines, and the one place where the line syntax is defined.
//
// A line is trimmed; a comment runs from the first "#" outside double quotes to the end of the
// line. A "#" written "\#" starts no comment, and a parameter value is read with that backslash
// removed (VDNValueText, which also says how values are written to be read back). Kinds
// (determineLineType):
//   1 EMPTY_LINE      blank or comment only
//   2 ACTION_LINE     begins with ">"
//   3 OBJECT_LINE     "[&replace ]TYPE:NAME", recognised when a ":" comes before any "="; type
//                     and name trimmed, the type not empty, neither holding "/"
//   4 PARAMETER_LINE  "NAME = VALUE", split at the first "=", both trimmed, the name not empty
//   5 END_LINE        "END" alone
//   0 INVALID_LINE    anything else
//
// parse() walks the lines in order and calls newObject / newParameter / endObject / newAction.
// While it runs, openBlocks() holds the blocks open at the current line as (type, name) pairs,
// outermost first (the name as written, possibly empty). An invalid line, an "END" with no open
// block and blocks still open after the last line throw vdn::invalid (class "MiniVDNParser",
// method "parse"), before any further callback.
//
// During newObject the new block is already the innermost open block; during endObject the block
// being closed still is.
//
// The parser keeps its own copy of the lines and its own block stack, so a callback may start
// another parse with another parser object freely; parse(), parseLines() or setCommands() on the
// same object while it parses throws vdn::error. parseLines() reads lines it does not copy: views
// that must stay valid and unchanged until it returns (a host's text is read in place that way).
// The callbacks receive strings of the parser's own that it reuses from line to line: valid
// until the callback returns.
class MiniVDNParser
{
public:
    enum LineType
    {
        INVALID_LINE = 0,
        EMPTY_LINE = 1,
        ACTION_LINE = 2,
        OBJECT_LINE = 3,
        PARAMETER_LINE = 4,
        END_LINE = 5
    };

    // One classified line. first/second: (type, name) of a header, (name, value) of a
    // parameter, (action word, rest of the line) of an action; empty otherwise.
    struct ParsedLine
    {
        LineType type = INVALID_LINE;
        std::string first;
        std::string second;
        bool replace = false; // a header written with "&replace"
    };

    // ParsedLine with views for parts: into the line, or into the scratch string handed to
    // parseLineView when the value had to be unescaped (a "#" in the text).
    struct LineView
    {
        LineType type = INVALID_LINE;
        std::string_view first;
        std::string_view second;
        bool replace = false;
        bool inScratch = false; // the parts are views into the scratch string
    };

    // A line classified ahead of the parse (a pre-parser classifies every line once): the line
    // as given and its parts, which must stay valid and unchanged until the parse returns.
    struct ReadLine
    {
        std::string_view text;
        LineView parsed;
    };
    // p_scratch: where the parts of a line with a "#" may be unescaped; it is left holding them
    // (parsed.inScratch) until the next call.
    static ReadLine readLine(std::string_view p_line, std::string& p_scratch);

    // What one pass over a raw line (no line feed in it) finds, for a reader of many lines: the
    // range of the line trimmed, whether that range is in simplified form already (no white
    // space inside it but single blanks) and where the first "#" and the first ":" or "=" of it
    // stand (npos for none). Positions count from the start of the raw line.
    struct LineScan
    {
        std::size_t begin = 0;
        std::size_t end = 0;
        bool simplified = true;
        std::size_t hash = std::string_view::npos;
        std::size_t separator = std::string_view::npos;
    };
    static LineScan scanLine(std::string_view p_raw);
    // readLine of the trimmed range of a line that scanLine found simplified, using what it found
    // instead of searching the line again: the same line, kind and parts, written to p_out.
    static void readScannedLine(std::string_view p_raw, const LineScan& p_scan,
                                std::string& p_scratch, ReadLine& p_out);
    // readLine of the raw line that starts at p_begin of p_text (it runs to the next line feed or
    // the end of the text) when it has one of the usual shapes a state file writes, read byte by
    // byte, its end found on the way: indented by blanks, "NAME = VALUE" (a name without "/"),
    // "TYPE:NAME" or "END", with no white space but single blanks inside, no "#", nothing after
    // the last word and no backslash at the end (a continued line). The same line, kind and parts
    // as scanLine and readScannedLine give it, written to p_out, and where the line ends (its line
    // feed or the end of the text); npos, p_out left as it was, for any other line.
    static std::size_t readPlainLine(std::string_view p_text, std::size_t p_begin, ReadLine& p_out);
    // readPlainLine of a line of a string, the same reading in fewer steps: the NUL a string
    // keeps after its last character ends the searches of a line's runs instead of a test of the
    // size at every character.
    static std::size_t readPlainLineOfString(const std::string& p_text, std::size_t p_begin,
                                             ReadLine& p_out);
    // The kind of a raw line that is a line of its own (no line feed in it, not continued), as
    // far as the nesting of blocks goes: OBJECT_LINE, END_LINE or, for every other kind,
    // EMPTY_LINE. What the line reads as once its white space is simplified, found without
    // simplifying it or building its parts.
    static LineType blockKind(std::string_view p_raw);
    // The headers less the "END" lines among the raw lines of p_text, none of them continued:
    // the sum of blockKind over its lines. Only the lines that hold a ":" or "END" are read, and
    // most of those only as far as it takes to tell (a header's first ":" before any "=", an
    // "END" with nothing but white space around it).
    static int blockDepth(std::string_view p_text);

    // Lines handed over one at a time, for a reader that need not hold them all at once:
    // next() gives the following line (null after the last), valid with its views until next()
    // is called again (a callback may have run a command that changed the text a line was read
    // from: what is kept of a line is copied); size() is about how many there are, as room to
    // make.
    class LineSource
    {
    public:
        virtual const ReadLine* next() = 0;
        virtual std::size_t size() const = 0;
        // The following lines as p_first[0] to p_first[count - 1] (none after the last), valid
        // with their views until next() or nextRun() is called again: a source that reads several
        // lines ahead hands them over at once. By default the one line of next().
        virtual std::size_t nextRun(const ReadLine*& p_first)
        {
            p_first = next();
            return p_first == nullptr ? 0 : 1;
        }

    protected:
        LineSource() = default;
        LineSource(const LineSource&) = default;
        LineSource& operator=(const LineSource&) = default;
        ~LineSource() = default;
    };

    MiniVDNParser();
    explicit MiniVDNParser(const std::vector<std::string>& p_lines);
    MiniVDNParser(const MiniVDNParser&) = default;
    MiniVDNParser& operator=(const MiniVDNParser&) = default;
    virtual ~MiniVDNParser();

    void setCommands(const std::vector<std::string>& p_lines);
    const std::vector<std::string>& getCommands() const { return m_lines; }
    void parse();
    // parse() over the given lines instead of the stored ones, which stay as they are.
    void parseLines(const std::vector<std::string_view>& p_lines);
    void parseLines(const std::vector<ReadLine>& p_lines);
    void parseLines(LineSource& p_lines);

    // Classification of one line; the two out-parts receive ParsedLine::first and ::second.
    static int determineLineType(const std::string& p_line);
    static int determineLineType(const std::string& p_line, std::string& p_first,
                                 std::string& p_second);
    static ParsedLine parseLine(const std::string& p_line);
    // The same classifications without copies; p_scratch holds the unescaped text when needed.
    static int lineKind(std::string_view p_line);
    static LineView parseLineView(std::string_view p_line, std::string& p_scratch);
    // The range of the line that stripComment keeps.
    static std::string_view commentFree(std::string_view p_line);

    // The words of an action line, action word first: the word runs from after ">" and any
    // blanks to the first blank or ","; the text after that one delimiter is split at every ",",
    // each word trimmed, empty words kept; nothing after the word gives no argument words.
    // The comment is removed first. A line that is not an action line gives no words.
    static std::vector<std::string> splitAction(const std::string& p_line);
    // The same words into p_words; false (no words) when the line is not an action line. The
    // strings p_words held are reused.
    static bool splitAction(std::string_view p_line, std::vector<std::string>& p_words);

    // The line without its comment ("#" outside double quotes), trimmed.
    static std::string stripComment(const std::string& p_line);

    // A "NAME = VALUE" line (unindented) that parseLine reads back as exactly this name and
    // value: "#" and a final backslash are protected as VDNValueText says.
    static std::string parameterLine(const std::string& p_name, const std::string& p_value);

protected:
    virtual void newObject(const std::string& p_type, const std::string& p_name);
    virtual void newParameter(const std::string& p_name, const std::string& p_value);
    virtual void endObject();
    // The line as given (untrimmed, comment kept).
    virtual void newAction(const std::string& p_line);
    // A header written with "&replace"; by default the same as newObject.
    virtual void newReplaceObject(const std::string& p_type, const std::string& p_name);
    // newParameter with views, valid until the callback returns, for a subclass that copies the
    // parts itself; by default it hands newParameter strings of them.
    virtual void newParameterView(std::string_view p_name, std::string_view p_value);

    const std::vector<std::pair<std::string, std::string>>& openBlocks() const
    {
        return m_openBlocks;
    }

    static std::string invalidLineMessage(const std::string& p_line);

private:
    void parseOneLine(std::string_view p_line);
    void parseOneLine(const ReadLine& p_line);
    void closeBlock();
    template <class Lines> void parseAll(const Lines& p_lines);
    // Runs p_readLines (which hands each line to parseOneLine) as one parse.
    template <class ReadLines> void runParse(const ReadLines& p_readLines);

    std::vector<std::string> m_lines;
    // What the callbacks receive, reused from line to line.
    std::string m_first;
    std::string m_second;
    std::string m_scratch;
    std::vector<std::pair<std::string, std::string>> m_openBlocks;
    bool m_parsing = false;
};

} // namespace qor
