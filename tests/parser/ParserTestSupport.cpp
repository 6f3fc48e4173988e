/*
 * Splits a text at its line feeds into the lines the parsers take.
 */
#include "ParserTestSupport.h"

#include "QORUtilities/StringUtilities.h"

namespace qor
{
namespace parsertest
{

std::vector<std::string> lines(const std::string& p_text)
{
    return StringUtilities::stringToVector(p_text, '\n');
}

} // namespace parsertest
} // namespace qor
