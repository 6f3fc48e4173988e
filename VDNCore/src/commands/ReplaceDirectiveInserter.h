#pragma once

#include "QORUtilities/VDNPath.h"
#include "QORVDNParseUtilities/MiniVDNParser.h"

#include <set>
#include <string>
#include <vector>

namespace qor
{

// Writes VDN lines again, indented by two blanks per level, with "&replace " in front of the
// header of every object whose path is in the set. Parameter values are written so that they
// read back unchanged ("#" protected).
class ReplaceDirectiveInserter : public MiniVDNParser
{
public:
    ReplaceDirectiveInserter(const std::set<VDNPath>* p_replacedPaths,
                             const std::vector<std::string>& p_lines);

    const std::vector<std::string>& getOutput() const { return m_output; }

protected:
    void newObject(const std::string& p_type, const std::string& p_name) override;
    void newParameter(const std::string& p_name, const std::string& p_value) override;
    void endObject() override;
    void newAction(const std::string& p_line) override;

private:
    const std::set<VDNPath>* m_replacedPaths;
    std::vector<std::string> m_output;
    VDNPath m_path;
    std::string m_indent;
};

} // namespace qor
