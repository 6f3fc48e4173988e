// The identity and path routines of VDNObject: setting the path once, the header text, and the
// walk that resolves a path seen from an object.

#include "QORVDNCore/VDNObject.h"

#include "QORVDNCore/ObjectDB.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUtilities/PathUtils.h"
#include "QORUtilities/StringUtilities.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>

namespace qor
{
namespace
{
const char* const s_className = "VDNObject";

std::string identityPath(const std::string& p_path)
{
    return p_path;
}

[[noreturn]] void throwNotFound(const char* p_method, const std::string& p_message)
{
    throw data::notFound(s_className, p_method, p_message, errtype::error);
}

[[noreturn]] void throwInvalidPath(const char* p_method, const std::string& p_message)
{
    throw data::invalid(s_className, p_method, p_message, errtype::error);
}
} // namespace

VDNObject::PathNormaliseFun VDNObject::m_pathNormaliseFun = &identityPath;

void VDNObject::supportOldStylePaths()
{
    m_pathNormaliseFun = &PathUtils::normalisePathBwdComp;
}

void testsupport::restoreNewStyleObjectPaths()
{
    VDNObject::m_pathNormaliseFun = &identityPath;
}

// The texts are never freed: an object may be destroyed after every static of the library, and
// a caller may keep the reference getType gave. The name given last is asked first (a type's
// clones, and the prototypes of one rules file, come in a row). Objects made on several threads
// gave each its own text before; the set is shared, so it is locked (only a type being given
// pays it: a clone of the library's calculated class copies its source's pointer).
const std::string* VDNObject::sharedType(const std::string& p_type)
{
    static auto* const s_types = new std::unordered_set<std::string>();
    static auto* const s_lock = new std::mutex();
    static const std::string* s_last = nullptr;
    const std::lock_guard<std::mutex> locked(*s_lock);
    if (s_last != nullptr && *s_last == p_type)
        return s_last;
    s_last = &*s_types->insert(p_type).first;
    return s_last;
}

const std::string* VDNObject::noType()
{
    static const std::string* const s_none = sharedType(std::string());
    return s_none;
}

void VDNObject::setType(const std::string& p_type, bool p_isSingleton)
{
    m_type = &p_type == m_type ? m_type : sharedType(p_type);
    m_isSingleton = p_isSingleton;
}

void VDNObject::setPath(const std::string& p_parentPath, const std::string& p_name)
{
    if (m_type->empty())
        throwInvalidPath("setPath", SystemMsg("Attempt to set object path from parent '%1' and "
                                              "name '%2' before type is known.")
                                        .addArg(p_parentPath)
                                        .addArg(p_name));
    if (!m_name.empty())
        throwInvalidPath("setPath", SystemMsg("Object '%1' already initialized.").addArg(m_name));
    if (p_name.empty())
        throwInvalidPath("setPath", emptyInputMessage("p_name"));
    if (m_isSingleton && p_name != *m_type)
        throwInvalidPath("initialize",
                         SystemMsg("'%1' is a singleton object, but name '%2' does not equal type.")
                             .addArg(*m_type)
                             .addArg(p_name));
    // Built in place; the parent path is copied only when it needs normalising.
    const bool asGiven = m_pathNormaliseFun == &identityPath;
    const std::string normalisedParent = asGiven ? std::string() : m_pathNormaliseFun(p_parentPath);
    const std::string& parent = asGiven ? p_parentPath : normalisedParent;
    // Sized once and filled by copies: no growth checks between the pieces.
    const std::size_t nameSize = m_isSingleton ? 0 : p_name.size() + 1;
    std::string path(parent.size() + 1 + m_type->size() + nameSize, '/');
    char* out = std::copy(parent.begin(), parent.end(), &path[0]) + 1; // past the '/'
    out = std::copy(m_type->begin(), m_type->end(), out);
    if (!m_isSingleton) {
        *out++ = ':';
        std::copy(p_name.begin(), p_name.end(), out);
    }
    m_name = p_name;
    m_path = std::move(path);
}

std::string VDNObject::getTypeNameString() const
{
    return *m_type + ":" + (m_isSingleton ? std::string() : m_name);
}

std::pair<std::string, std::string> VDNObject::splitObjectTypeAndName(const std::string& p_text)
{
    std::string header = StringUtilities::removeComment(p_text, '#');
    std::size_t colon = header.find(':');
    if (colon == std::string::npos)
        throw vdn::invalid(s_className, "splitObjectTypeAndName",
                           SystemMsg("Invalid object definition, expected: '%1', received: '%2'")
                               .addArg("<objectType>:<objectName>")
                               .addArg(p_text),
                           errtype::error);
    std::string type = StringUtilities::removeWhitespace(header.substr(0, colon));
    std::string name = StringUtilities::removeWhitespace(header.substr(colon + 1));
    if (name.empty())
        name = type;
    return std::make_pair(type, name);
}

VDNObject* VDNObject::getChildObjectByNameAndType(const std::string& p_typeAndName) const
{
    std::pair<std::string, std::string> typeAndName =
        StringUtilities::splitObjectTypeAndName(p_typeAndName);
    for (VDNObject* child : getChildObjectsByName(typeAndName.second)) {
        if (child->typeIs(typeAndName.first))
            return child;
    }
    throwNotFound("getChildObjectByNameAndType",
                  SystemMsg("Object '%1' does not exist.").addArg(p_typeAndName));
}

VDNObject* VDNObject::getRelativeObject(const std::string& p_path) const
{
    // Read from where this object stands among its siblings: its parent walks the path.
    std::string path = m_pathNormaliseFun(StringUtilities::simplifyPath(p_path));
    return getParentObject()->getRelativeObjectInternal(path);
}

VDNObject* VDNObject::getRelativeObjectInternal(const std::string& p_path) const
{
    if (p_path.empty())
        return const_cast<VDNObject*>(this);
    if (p_path[0] == '/')
        return ObjectDB::instance()->getRoot()->getRelativeObjectInternal(p_path.substr(1));

    std::size_t slash = p_path.find('/');
    std::string component = p_path.substr(0, slash);
    std::string rest = slash == std::string::npos ? std::string() : p_path.substr(slash + 1);
    if (component == ".")
        return getRelativeObjectInternal(rest);
    if (component == "..")
        return getParentObject()->getRelativeObjectInternal(rest);
    if (component.find(':') != std::string::npos)
        return getChildObjectByNameAndType(component)->getRelativeObjectInternal(rest);
    return walkBareName(component, rest, p_path);
}

VDNObject* VDNObject::walkBareName(const std::string& p_component, const std::string& p_rest,
                                   const std::string& p_fullPath) const
{
    std::vector<VDNObject*> children = getChildObjectsByName(p_component);
    if (children.size() == 1)
        return children.front()->getRelativeObjectInternal(p_rest);
    if (children.size() > 1)
        throwNotFound("getRelativeObjectInternal",
                      SystemMsg("More than one object with name '%1' exists.").addArg(p_component));
    // Searching up goes on from this object's parent with the same path, for as long as each
    // object reached has its flag set; the root ends it.
    if (m_searchUp && this != ObjectDB::instance()->getRoot())
        return getRelativeObject(p_fullPath);
    throwNotFound("getRelativeObjectInternal",
                  SystemMsg("No object with name '%1' exists.").addArg(p_component));
}
} // namespace qor
