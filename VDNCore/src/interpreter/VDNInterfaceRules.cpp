// Start-up of the rules: the loader reads "/RULES" from the parser's data into the factory, and
// from then on the parser records changes, so that nothing read before is in any change list.

#include "VDNInterface.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORVDNAPI/VDNAPI.h"

#if __has_include("VDNRules.h")
#include "ObjectFactory.h"
#include "VDNRules.h"

namespace qor
{

void VDNInterface::processRules(const AdditionalRules& p_rules)
{
    {
        VDNRules rules(m_vdnAPI->getTreeModel(), p_rules, ObjectFactory::instance());
        rules.process();
    }
    m_vdnAPI->recordChanges();
    m_vdnAPI->clearVDNChangeList();
}

void VDNInterface::processRules()
{
    processRules(AdditionalRules());
}

} // namespace qor

#else

namespace qor
{

namespace
{
[[noreturn]] void throwNoRulesLoader()
{
    throw internal::error("VDNInterface", "processRules",
                          SystemMsg("%1 is not available in this build.")
                              .addArg("The rules loader")
                              .str(),
                          4);
}
} // namespace

void VDNInterface::processRules(const AdditionalRules&)
{
    throwNoRulesLoader();
}

void VDNInterface::processRules()
{
    throwNoRulesLoader();
}

} // namespace qor

#endif
