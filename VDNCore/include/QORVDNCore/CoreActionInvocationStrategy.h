#pragma once

#include "QORVDNCore/ActionInvocationStrategy.h"
#include "QORVDNCore/VDNCoreExport.h"

namespace qor
{
class ActionInvocationInterface;
class IGenericDataProviderContext;
class ObjectDB;
class ObjectFactory;
class VDNCoreAPI;

// Applies action items to the library's own database:
// - application items go on to the application interface;
// - output items write their provider's text, unchanged, to the standard output or error stream
//   or append it to their file (closed again at once); an item without a provider, a file item
//   without a file name or an unknown stream writes nothing. A file that cannot be opened or
//   written (judged once it is closed) throws file::error (class
//   "CoreActionInvocationStrategy", method "apply"), so that no output is lost without a word;
// - state-update items process their text, when not empty, as a nested command text in update
//   mode 0;
// - new-object items create the object through the factory and add it to the database; when the
//   database refuses it, the new object is deleted and the error passes on;
// - write items set one parameter of the object at their path, and do nothing when there is no
//   such object;
// - status items send their notification to the facade's observers.
// Apart from the missing objects and providers named above, errors pass on to the caller.
// The five collaborators are used, not owned; copies use the same five.
class VDNCORE_EXPORT CoreActionInvocationStrategy : public ActionInvocationStrategy
{
public:
    CoreActionInvocationStrategy(VDNCoreAPI& p_facade, ObjectDB& p_database,
                                 ObjectFactory& p_factory,
                                 const IGenericDataProviderContext& p_context,
                                 ActionInvocationInterface& p_application);
    CoreActionInvocationStrategy(const CoreActionInvocationStrategy&) = default;
    ~CoreActionInvocationStrategy() override;

    void apply(const ApplicationActionItem& p_item) override;
    void apply(const OutputStreamActionItem& p_item) override;
    void apply(const StateUpdateActionItem& p_item) override;
    void apply(const NewDataObjectActionItem& p_item) override;
    void apply(const WriteDataObjectActionItem& p_item) override;
    void apply(const StatusNotificationActionItem& p_item) override;

private:
    VDNCoreAPI& m_facade;
    ObjectDB& m_database;
    ObjectFactory& m_factory;
    const IGenericDataProviderContext& m_context;
    ActionInvocationInterface& m_application;
};
} // namespace qor
