// Start-up of the rules: the loader reads "/RULES" from the parser's data into the factory, and
// from then on the parser records changes, so that nothing read before is in any change list.

#include "QORVDNCore/VDNInterface.h"

#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/VDNRules.h"

#include "QORVDNAPI/VDNAPI.h"

namespace qor
{

// A failed load leaves the parser not recording, so the host sees the rules as not loaded.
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
