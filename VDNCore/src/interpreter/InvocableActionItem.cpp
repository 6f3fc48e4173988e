// The library's action items. Each hands itself to the invocation interface, which chooses how
// it is applied.
#include "QORVDNCore/InvocableActionItem.h"
#include "QORVDNCore/ApplicationActionItem.h"
#include "QORVDNCore/NewDataObjectActionItem.h"
#include "QORVDNCore/OutputStreamActionItem.h"
#include "QORVDNCore/StateUpdateActionItem.h"
#include "QORVDNCore/StatusNotificationActionItem.h"
#include "QORVDNCore/WriteDataObjectActionItem.h"

#include "QORVDNCore/ActionInvocationInterface.h"

#include <utility>

namespace qor
{
InvocableActionItem::~InvocableActionItem() = default;
ActionInvocationInterface::~ActionInvocationInterface() = default;
GenericDataProvider::~GenericDataProvider() = default;

ApplicationActionItem::~ApplicationActionItem() = default;

// The static type of *this selects the overload of p_interface.invoke() meant for this class. That
// is why the same line stands in every item class: a single body in the base class would see only
// the base type and could not tell the items apart.
void ApplicationActionItem::invoke(ActionInvocationInterface& p_interface)
{
    p_interface.invoke(*this);
}

StatusNotificationActionItem::StatusNotificationActionItem(NotifyType p_type) : m_type(p_type) {}
StatusNotificationActionItem::~StatusNotificationActionItem() = default;

void StatusNotificationActionItem::invoke(ActionInvocationInterface& p_interface)
{
    p_interface.invoke(*this);
}

// With a path alone, m_name and m_value keep their defaults.
WriteDataObjectActionItem::WriteDataObjectActionItem(const VDNPath& p_path) : m_path(p_path) {}

WriteDataObjectActionItem::WriteDataObjectActionItem(const VDNPath& p_path,
                                                     const std::string& p_name,
                                                     const std::string& p_value)
    : m_path(p_path), m_name(p_name), m_value(p_value)
{
}

WriteDataObjectActionItem::~WriteDataObjectActionItem() = default;

void WriteDataObjectActionItem::invoke(ActionInvocationInterface& p_interface)
{
    p_interface.invoke(*this);
}

// Without a parent path m_parentPath keeps its default. Type comes before name in both
// constructors; both are strings, so swapping them at a call still compiles.
NewDataObjectActionItem::NewDataObjectActionItem(const std::string& p_type,
                                                 const std::string& p_name)
    : m_name(p_name), m_type(p_type)
{
}

NewDataObjectActionItem::NewDataObjectActionItem(const std::string& p_parentPath,
                                                 const std::string& p_type,
                                                 const std::string& p_name)
    : m_parentPath(p_parentPath), m_name(p_name), m_type(p_type)
{
}

NewDataObjectActionItem::~NewDataObjectActionItem() = default;

void NewDataObjectActionItem::invoke(ActionInvocationInterface& p_interface)
{
    p_interface.invoke(*this);
}

// m_fileName keeps its default here; the other constructor is the one that takes a file name.
OutputStreamActionItem::OutputStreamActionItem(refcnt_ptr<const GenericDataProvider> p_provider,
                                               GlobalOstream p_stream)
    : m_provider(std::move(p_provider)), m_stream(p_stream)
{
}

// A file name implies the stream, so m_stream is fixed to GLOBAL_OSTREAM_FILE and the caller
// cannot pair the name with another stream.
OutputStreamActionItem::OutputStreamActionItem(refcnt_ptr<const GenericDataProvider> p_provider,
                                               const std::string& p_fileName)
    : m_provider(std::move(p_provider)), m_stream(GLOBAL_OSTREAM_FILE), m_fileName(p_fileName)
{
}

OutputStreamActionItem::~OutputStreamActionItem() = default;

void OutputStreamActionItem::invoke(ActionInvocationInterface& p_interface)
{
    p_interface.invoke(*this);
}

// Tells only whether a provider was given. A provider that yields an empty text still counts as
// data.
bool OutputStreamActionItem::hasData() const
{
    return m_provider.get() != nullptr;
}

// The text is not stored in the item: the provider is asked on each call, with the context of that
// call. Without a provider the result is an empty string.
std::string OutputStreamActionItem::data(const IGenericDataProviderContext& p_context) const
{
    return hasData() ? m_provider->getData(p_context) : std::string();
}

StateUpdateActionItem::StateUpdateActionItem(refcnt_ptr<const GenericDataProvider> p_provider)
    : m_provider(std::move(p_provider))
{
}

StateUpdateActionItem::~StateUpdateActionItem() = default;

void StateUpdateActionItem::invoke(ActionInvocationInterface& p_interface)
{
    p_interface.invoke(*this);
}

// A missing provider is tolerated and gives an empty string, so the caller cannot tell it from a
// provider whose text is empty.
std::string StateUpdateActionItem::stateUpdate(const IGenericDataProviderContext& p_context) const
{
    return m_provider.get() != nullptr ? m_provider->getData(p_context) : std::string();
}
} // namespace qor
