#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <string>

namespace qor
{
namespace external
{
// The host's side of its project environment: it receives the documents of the project
// parameters and the requests to delete one. An interface withdraws itself from
// ParameterizationVDNObject when it is destroyed, so the library never calls one that is gone.
class VDNCORE_EXPORT ExternalQORInterface
{
public:
    ExternalQORInterface() = default;
    ExternalQORInterface(const ExternalQORInterface&) = delete;
    ExternalQORInterface& operator=(const ExternalQORInterface&) = delete;
    virtual ~ExternalQORInterface();

    // The document of the fields of one kind under a parent.
    virtual void setParameters(const std::string& p_xml) = 0;
    // The document of one response field whose expression changed.
    virtual void updateParameter(const std::string& p_xml) = 0;
    virtual void deleteParameter(const std::string& p_name) = 0;
};
} // namespace external
} // namespace qor
