#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <string>

namespace qor
{

class VDNObject;

namespace external
{
class ExternalFileManagerIF;
}

// Ties a parameter that holds a file path to the host's file manager. getFilepath() asks the
// manager which path to use and, when the answer differs, writes it back into the parameter
// without starting an update and without an undo record.
//
// The object and the manager are not owned. The key is the object's path, one blank and the
// parameter name, with every ":" replaced by a blank ("/VIEW:View 1" and "Background Image"
// give "/VIEW View 1 Background Image").
//
// Every object releases its key when destroyed, copies included: a copy is one more reference
// for the manager, which must count per object (one resolve or none, always one release).
class VDNCORE_EXPORT ExternalFileReference
{
public:
    // Throws internal::error for a null object or an empty parameter name.
    ExternalFileReference(VDNObject* p_object, const std::string& p_paramName,
                          external::ExternalFileManagerIF* p_manager);
    ExternalFileReference(const ExternalFileReference& p_other);
    ExternalFileReference& operator=(const ExternalFileReference& p_other);
    ~ExternalFileReference();

    // The path to use; passes on the errors of reading and writing the parameter.
    std::string getFilepath() const;
    const std::string& getKey() const { return m_key; }

private:
    void release() noexcept;

    VDNObject* m_object;
    external::ExternalFileManagerIF* m_manager;
    std::string m_paramName;
    std::string m_key;
};

} // namespace qor
