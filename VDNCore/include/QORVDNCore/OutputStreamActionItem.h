#pragma once

#include "QORVDNCore/GenericDataProvider.h"
#include "QORVDNCore/InvocableActionItem.h"
#include "QORVDNCore/VDNCoreExport.h"

#include "QORUtilities/refcnt_ptr.h"

#include <cstdint>
#include <string>

namespace qor
{
// Where an output-stream item writes.
enum GlobalOstream : std::int32_t
{
    GLOBAL_OSTREAM_FILE = 0,   // the item's file, appended to
    GLOBAL_OSTREAM_STDOUT = 1, // the process's standard output stream
    GLOBAL_OSTREAM_STDERR = 2  // the process's standard error stream
};

// Asks that the text of a provider be written to a standard stream or appended to a file.
class VDNCORE_EXPORT OutputStreamActionItem : public InvocableActionItem
{
public:
    OutputStreamActionItem(refcnt_ptr<const GenericDataProvider> p_provider,
                           GlobalOstream p_stream);
    // Stream GLOBAL_OSTREAM_FILE on the named file.
    OutputStreamActionItem(refcnt_ptr<const GenericDataProvider> p_provider,
                           const std::string& p_fileName);
    ~OutputStreamActionItem() override;

    void invoke(ActionInvocationInterface& p_interface) override;

    bool hasData() const;
    GlobalOstream outputStream() const { return m_stream; }
    std::string outputFileStreamName() const { return m_fileName; }
    // The provider's text; "" when no provider is held.
    std::string data(const IGenericDataProviderContext& p_context) const;

private:
    refcnt_ptr<const GenericDataProvider> m_provider;
    GlobalOstream m_stream;
    std::string m_fileName;
};
} // namespace qor
