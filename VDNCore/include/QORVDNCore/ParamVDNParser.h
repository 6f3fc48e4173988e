#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include "QORVDNParseUtilities/MiniVDNParser.h"

#include <map>
#include <string>
#include <vector>

namespace qor
{

// Reads VDN text without touching the database and collects, for every object of one type that
// the text defines, the value the text gives to one parameter.
//
// A parameter line counts for the nearest enclosing block of the wanted type, so "Visibility"
// inside a LEGEND block inside a VIEW block counts for that VIEW when VIEW is collected; a line
// with no enclosing block of the type is ignored. When an object name comes twice, its first
// value stays. Results are keyed by object name in byte-wise order and stay from one run to the
// next until resetResults(); the base parser's errors (an invalid line, unbalanced END lines)
// pass through unchanged, and the results collected before the bad line are kept.
class VDNCORE_EXPORT ParamVDNParser : public MiniVDNParser
{
public:
    using Results = std::map<std::string, std::string>;

    explicit ParamVDNParser(const std::vector<std::string>& p_lines);
    ParamVDNParser(const ParamVDNParser& p_other);
    ParamVDNParser& operator=(const ParamVDNParser& p_other);
    ~ParamVDNParser() override;

    void parseForParam(std::string p_objectType, std::string p_paramName);
    Results& getResults() { return m_results; }
    const Results& getResults() const { return m_results; }
    void resetResults() { m_results.clear(); }

private:
    void newParameter(const std::string& p_name, const std::string& p_value) override;

    std::string m_objectType;
    std::string m_paramName;
    Results m_results;
};

} // namespace qor
