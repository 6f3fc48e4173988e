// Fuzzes the RULES loader: each input is read as VDN text by a parser of its own and loaded with
// VDNRules into a fresh object factory, once with the basic rules and once with the extended
// rules and the extra keys of the viewer's host (whose own object class is registered first). Any
// text must load or fail with an Error of the library; another exception, a crash or a leak is a
// finding. The factory and the category map are destroyed after every input, so that a prototype or
// rule the loader lost shows as a leak of that input.

#include "ViewerHostClasses.h"

#include "QORVDNCore/AdditionalRules.h"
#include "QORVDNCore/Category.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/VDNRules.h"

#include "QORException/Error.h"
#include "QORVDNAPI/VDNAPI.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace
{
using namespace qor;

std::vector<std::string> splitLines(const std::string& p_text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start <= p_text.size()) {
        const std::string::size_type end = p_text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(p_text.substr(start));
            break;
        }
        lines.push_back(p_text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

[[noreturn]] void finding(const char* p_what, const std::string& p_detail,
                          const std::string& p_input)
{
    std::fprintf(stderr, "\n==== rules_fuzz: %s: %s\n---- input (%zu bytes):\n%s\n", p_what,
                 p_detail.c_str(), p_input.size(), p_input.c_str());
    std::abort();
}

// Parses the text; false when the parser refuses it (that is not the loader's business).
bool parse(VDNAPI& p_api, const std::string& p_text)
{
    try {
        p_api.loadVDNData(splitLines(p_text));
        return true;
    } catch (const Error&) {
        return false;
    }
}

void load(const VDNAPI& p_api, const AdditionalRules& p_switches, const std::string& p_input)
{
    try {
        viewerhost::registerHostClasses();
        VDNRules rules(p_api.getTreeModel(), p_switches, ObjectFactory::instance());
        rules.process();
    } catch (const Error&) {
        // A refused definition: the loader's documented outcome.
    } catch (const std::exception& p_error) {
        finding("the loader threw a non-library exception", p_error.what(), p_input);
    } catch (...) {
        finding("the loader threw an unknown exception", "", p_input);
    }
    ObjectFactory::destroyInstance();
    Category::resetCategories();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p_data, std::size_t p_size)
{
    const std::string input(reinterpret_cast<const char*>(p_data), p_size);
    VDNAPI api;
    if (!parse(api, input)) {
        return 0;
    }
    load(api, AdditionalRules(), input);
    load(api, viewerhost::viewerRules(), input);
    return 0;
}
