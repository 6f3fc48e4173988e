#pragma once

#include "QORVDNCore/NotifyType.h"
#include "QORVDNCore/ObjectSearchCacheList.h"
#include "QORVDNCore/VDNCoreExport.h"
#include "QORVDNCore/VDNUpdateMode.h"

#include "QORUtilities/NonCopyable.h"
#include "QORUtilities/ObserverSubject.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qor
{

class SessionUpdateStrategy;
class VDNObject;
class VDNUpdateInfo;
class WriteSessionExecutor;

// The host's door into the library, and the one object through which commands start further
// command texts. A process-wide singleton: the first instance() brings up the database, the
// factory and the interpreter (in that order); destroyInstance() destroys the facade only.
//
// Observers attach per NotifyType; every processVDN is bracketed by notifications 0 and 1. Every
// error inside a command text is caught and reported by the interpreter; only an empty text is
// thrown back to the caller.
//
// Decision: the facade never reaches the database through a stored pointer when it is destroyed.
// The change log is unregistered through ObjectDB's own instance state, and only when that
// database still exists, so the host may destroy the database before the facade.
class VDNCORE_EXPORT VDNCoreAPI : public ObserverSubject, private NonCopyable
{
public:
    static VDNCoreAPI* instance();
    static void destroyInstance();
    static bool hasInstance() { return m_instance != nullptr; }
    ~VDNCoreAPI() override;

    // One command text. An empty text throws internal::badParam; every other error is reported
    // by the interpreter. Mode 1 follows the enclosing text.
    void processVDN(const std::string& p_VDNStr, vdnUpdateMode p_mode);
    // The host's entry for a text the user gave: recorded in the session file when a writer is
    // set, and bracketed by the custom-action hook.
    void externalProcessVDN(const std::string& p_VDNStr);
    void processVDNWithSessionUpdate(const std::string& p_VDNStr,
                                     SessionUpdateStrategy* p_strategy);
    void setExternalVdnUpdateMode(vdnUpdateMode p_mode);
    vdnUpdateMode getExternalVdnUpdateMode() const;
    // Not owned; null stops recording.
    void setSessionWriter(WriteSessionExecutor* p_writer);
    WriteSessionExecutor* getSessionWriter() const;
    void setValidationEnabled(bool p_enabled);
    void forceUpdate(const std::vector<std::string>& p_names);

    // The host's change log: one VDNUpdateRecorder per switch-on, reset per outermost text.
    void recordVDNChanges(bool p_record);
    const VDNUpdateInfo* getUpdateInfo() const;

    // Number of processVDN calls in progress.
    unsigned getParseDepth() const;

    // Read queries, forwarded to the database, the factory and the objects. Absent objects give
    // null, false, "" or an empty list; the arguments named in the messages ("p_path", "p_param",
    // "p_type") must not be empty (data::invalid).
    using ObjectList = std::vector<VDNObject*>;
    using NameList = std::vector<std::string>;
    using PathValueList = std::vector<std::pair<std::string, std::string>>;

    VDNObject* getObjectByPath(const std::string& p_path) const;
    VDNObject* getTopObjectByName(const std::string& p_name) const;
    VDNObject* getOneObjectByName(const std::string& p_name) const;
    const CachedObjectList& getAllObjectsByName(const std::string& p_name) const;
    const CachedObjectList& getAllObjectsByType(const std::string& p_type) const;
    const CachedObjectList& getObjectsByCategory(const std::string& p_category) const;
    const CachedPathList& getObjectPathsByType(const std::string& p_type) const;
    const CachedPathList& getObjectPathsByCategory(const std::string& p_category) const;
    void getObjectsWithParameter(const std::string& p_param, PathValueList& p_out) const;
    // A new object not yet in the database, owned by the caller.
    VDNObject* createObject(const std::string& p_parentPath, const std::string& p_type,
                            const std::string& p_name) const;
    VDNObject* createObject(const std::string& p_type, const std::string& p_name) const;
    bool hasObject(const std::string& p_path) const;
    bool hasObjectGotParam(const std::string& p_path, const std::string& p_param) const;

    ObjectList getObjectsByType(const std::string& p_type) const;
    ObjectList getTopObjectsByType(const std::string& p_type) const;
    ObjectList getChildObjectsByType(const std::string& p_parentPath,
                                     const std::string& p_type) const;
    ObjectList getChildObjectsByCategory(const std::string& p_parentPath,
                                         const std::string& p_category) const;
    ObjectList getTopObjectsByCategory(const std::string& p_category) const;
    NameList getChildObjectPathsByType(const std::string& p_parentPath,
                                       const std::string& p_type) const;
    NameList getTopObjectPathsByType(const std::string& p_type) const;
    NameList getChildObjectPathsByCategory(const std::string& p_parentPath,
                                           const std::string& p_category) const;
    NameList getTopObjectPathsByCategory(const std::string& p_category) const;
    NameList getChildObjectNamesByType(const std::string& p_parentPath,
                                       const std::string& p_type) const;
    NameList getTopObjectNamesByType(const std::string& p_type) const;
    // "TYPE:name" of each object, a singleton's as its type alone.
    NameList getChildObjectTypeNamesByCategory(const std::string& p_parentPath,
                                               const std::string& p_category) const;
    NameList getTopObjectTypeNamesByCategory(const std::string& p_category) const;

    // A text beginning with "/" is a path: true when an object has it. Any other text is the name
    // of a top-level object: when one has it, the text is replaced by its full path and the
    // result is true; a name that several top-level objects share throws data::invalid. An empty
    // text gives false.
    bool toValidatedPath(std::string& p_text) const;
    std::string getState(const std::vector<std::string>& p_paths) const;
    // One text of comma-separated paths.
    std::string getState(const std::string& p_paths) const;

    NameList getTypesByCategory(const std::string& p_category) const;
    NameList getCategories() const;
    NameList getObjectTypes() const;
    // The object's state text with external and internal parameters, or "" when absent.
    std::string getObjectVDN(const std::string& p_path) const;
    // The same with external parameters only.
    std::string getObjectExternalVDN(const std::string& p_path) const;
    // Parameter name to value in the units type; an empty map when the object is absent.
    std::map<std::string, std::string> getObjectParamsByPath(const std::string& p_path,
                                                             int p_unitsType, bool p_flag) const;
    std::map<std::string, std::string> getObjectParams(const std::string& p_name, int p_unitsType,
                                                       bool p_flag) const;
    std::map<std::string, std::string>
    getObjectInternalParamsByPath(const std::string& p_path, int p_unitsType, bool p_flag) const;
    std::map<std::string, std::string> getObjectInternalParams(const std::string& p_name,
                                                               int p_unitsType, bool p_flag) const;

    // Parameter name to default value, in the units type the factory reads.
    std::map<std::string, std::string> getParamsForObjectType(const std::string& p_type,
                                                              int p_unitsType) const;

private:
    struct Record;

    VDNCoreAPI();
    void beginParseVDN();
    void endParseVDN();
    void endParseVDNQuietly() noexcept;

    std::unique_ptr<Record> m_record;

    static VDNCoreAPI* m_instance;
};

} // namespace qor
