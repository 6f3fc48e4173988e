/*
 * Ties a file path held in an object's parameter to an optional external file manager. The
 * constructor derives a key from object path and parameter name; path resolution and release both
 * identify the reference to the manager by that key. Without a manager the stored value is used as
 * it is.
 */
#include "QORVDNCore/ExternalFileReference.h"

#include "QORVDNCore/ExternalFileManagerIF.h"
#include "QORVDNCore/VDNObject.h"

#include "QORError/Messages.h"
#include "QORException/Error.h"
#include "QORException/Errors.h"
#include "QORUtilities/StringUtilities.h"

namespace qor
{

namespace external
{
ExternalFileManagerIF::~ExternalFileManagerIF() = default;
}

namespace
{
const char* const s_className = "ExternalFileReference";

void checkArguments(const VDNObject* p_object, const std::string& p_paramName)
{
    if (p_object == nullptr)
        throw internal::error(s_className, s_className,
                              SystemMsg("A pointer to a VDNObject must be passed in to the "
                                        "ExternalFileReference constructor."),
                              errtype::error);
    if (p_paramName.empty())
        throw internal::error(s_className, s_className,
                              SystemMsg("A parameter name must be passed in to the "
                                        "ExternalFileReference constructor."),
                              errtype::error);
}

std::string makeKey(const VDNObject& p_object, const std::string& p_paramName)
{
    // Path "/X:x" with parameter "file" gives the key "/X x file".
    return StringUtilities::replaceSubstring(p_object.getPath() + " " + p_paramName, ":", " ");
}
} // namespace

ExternalFileReference::ExternalFileReference(VDNObject* p_object, const std::string& p_paramName,
                                             external::ExternalFileManagerIF* p_manager)
    : m_object(p_object), m_manager(p_manager), m_paramName(p_paramName)
{
    // Must precede makeKey, which dereferences the object. A throw here also means the destructor
    // never runs, so nothing is released.
    checkArguments(p_object, p_paramName);
    m_key = makeKey(*p_object, p_paramName);
}

ExternalFileReference::ExternalFileReference(const ExternalFileReference& p_other) = default;

// The reference this object held ends here: without its release the manager would count it for
// ever.
ExternalFileReference& ExternalFileReference::operator=(const ExternalFileReference& p_other)
{
    // Self-assignment would otherwise release a reference that this object goes on holding.
    if (this == &p_other)
        return *this;
    // Has to come before the copies below, since it needs the old manager and key.
    release();
    m_object = p_other.m_object;
    m_manager = p_other.m_manager;
    m_paramName = p_other.m_paramName;
    m_key = p_other.m_key;
    return *this;
}

ExternalFileReference::~ExternalFileReference()
{
    release();
}

void ExternalFileReference::release() noexcept
{
    if (m_manager == nullptr)
        return;
    try {
        m_manager->releaseFileReference(m_key);
    } catch (...) {
        // A destructor must not throw; the manager's complaint has nowhere to go.
    }
}

std::string ExternalFileReference::getFilepath() const
{
    // The object is held by plain pointer, so it must outlive this reference.
    std::string stored = m_object->getValue(m_paramName);
    if (m_manager == nullptr)
        return stored;
    std::string resolved = m_manager->resolveFilePath(m_key, stored);
    if (resolved == stored)
        return stored;
    // Writes the resolved path back to the parameter, so this const getter can change the object;
    // an unchanged path skips the write.
    m_object->setValueWithoutPending(m_paramName, resolved);
    return resolved;
}

} // namespace qor
