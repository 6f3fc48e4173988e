/*
 * Collects the values one parameter has in blocks of one object type, with both names stored
 * before parse runs because newParameter filters on them.
 */
#include "QORVDNCore/ParamVDNParser.h"

#include <utility>

namespace qor
{

ParamVDNParser::ParamVDNParser(const std::vector<std::string>& p_lines) : MiniVDNParser(p_lines) {}

ParamVDNParser::ParamVDNParser(const ParamVDNParser& p_other) = default;

ParamVDNParser& ParamVDNParser::operator=(const ParamVDNParser& p_other) = default;

ParamVDNParser::~ParamVDNParser() = default;

void ParamVDNParser::parseForParam(std::string p_objectType, std::string p_paramName)
{
    m_objectType = std::move(p_objectType);
    m_paramName = std::move(p_paramName);
    parse();
}

void ParamVDNParser::newParameter(const std::string& p_name, const std::string& p_value)
{
    if (p_name != m_paramName)
        return;
    const auto& blocks = openBlocks();
    // Searches from the most recently opened block outwards, so with nested blocks of the wanted
    // type the innermost one gets the value.
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
        if (block->first == m_objectType) {
            m_results.emplace(block->second, p_value); // an existing name keeps its first value
            return;
        }
    }
}

} // namespace qor
