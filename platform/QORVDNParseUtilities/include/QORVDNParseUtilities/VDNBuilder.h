#pragma once

#include <string>
#include <vector>

namespace qor
{

// Builds VDN text that, processed, sets parameters on objects and runs actions. Objects are
// opened with pushRoot (every component of an absolute path, "/VIEW:View 1/LEGEND:L" or
// "/SESSION") or pushObject, and closed with popObject / popAll; getVDN() closes nothing by
// itself, so text taken while blocks are open lacks their "END" lines. Each nesting level indents
// by two blanks. A singleton's component (type alone) is written "TYPE:".
//
// addParam with a list joins the items with ", ". addAction writes "> name a, b": the arguments
// joined with ", " after one blank. Parameter lines protect "#" and a final backslash
// (MiniVDNParser::parameterLine); a value holding a line feed, and action arguments holding ","
// or a "#" outside double quotes, do not survive the round trip.
class VDNBuilder
{
public:
    VDNBuilder();
    explicit VDNBuilder(const std::string& p_objectPath);

    // Opens every component of the path; "" or "/" opens nothing.
    void pushRoot(const std::string& p_path);
    void pushObject(const std::string& p_type, const std::string& p_name);
    void addParam(const std::string& p_name, const std::string& p_value);
    void addParam(const std::string& p_name, const std::vector<std::string>& p_values);
    void addAction(const std::string& p_name, const std::vector<std::string>& p_arguments);
    void addAction(const std::string& p_name, const std::string& p_arguments = std::string());
    // Closes the innermost open object; vdn::error when none is open.
    void popObject();
    void popAll();

    std::string getVDN() const;
    std::size_t depth() const { return m_depth; }

private:
    std::string indent() const;

    std::vector<std::string> m_lines;
    std::size_t m_depth = 0;
};

} // namespace qor
