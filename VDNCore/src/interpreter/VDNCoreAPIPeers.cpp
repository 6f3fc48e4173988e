#include "VDNCoreAPIPeers.h"

#include "QORVDNCore/ObjectDB.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"

#if __has_include("VDNUpdateRecorder.h")
#include "VDNUpdateRecorder.h"
#define QOR_HAVE_UPDATE_RECORDER 1
#endif
#if __has_include("WriteSessionExecutor.h")
#include "WriteSessionExecutor.h"
#define QOR_HAVE_SESSION_WRITER 1
#endif
#if __has_include("SessionUpdater.h")
#include "SessionUpdater.h"
#define QOR_HAVE_SESSION_UPDATER 1
#endif

namespace qor
{

namespace
{
// Until the part that provides a feature is linked into the library, asking for it is an
// internal error of the host's set-up, reported like any other.
[[maybe_unused]] [[noreturn]] void throwNotAvailable(const char* p_method, const char* p_feature)
{
    throw internal::error("VDNCoreAPI", p_method,
                          SystemMsg("%1 is not available in this build.").addArg(p_feature).str(),
                          errtype::error);
}
} // namespace

#ifdef QOR_HAVE_UPDATE_RECORDER
std::unique_ptr<DBChangeNotify> createUpdateRecorder()
{
    return std::make_unique<VDNUpdateRecorder>();
}

void resetUpdateRecorder(DBChangeNotify& p_recorder)
{
    static_cast<VDNUpdateRecorder&>(p_recorder).reset();
}

const VDNUpdateInfo* updateInfoOf(const DBChangeNotify& p_recorder)
{
    return &static_cast<const VDNUpdateRecorder&>(p_recorder);
}
#else
std::unique_ptr<DBChangeNotify> createUpdateRecorder()
{
    throwNotAvailable("recordVDNChanges", "The change log");
}

void resetUpdateRecorder(DBChangeNotify&) {}

const VDNUpdateInfo* updateInfoOf(const DBChangeNotify&)
{
    return nullptr;
}
#endif

#ifdef QOR_HAVE_SESSION_WRITER
void writeSessionRecord(WriteSessionExecutor& p_writer, const std::string& p_record)
{
    p_writer.writeSessionVDN(p_record);
}
#else
void writeSessionRecord(WriteSessionExecutor&, const std::string&)
{
    throwNotAvailable("externalProcessVDN", "Session recording");
}
#endif

#ifdef QOR_HAVE_SESSION_UPDATER
void processWithSessionUpdater(const std::string& p_vdn, SessionUpdateStrategy* p_strategy)
{
    SessionUpdater updater(p_strategy);
    updater.updateVDN(p_vdn);
}
#else
void processWithSessionUpdater(const std::string&, SessionUpdateStrategy*)
{
    throwNotAvailable("processVDNWithSessionUpdate", "Session updating");
}
#endif

} // namespace qor
