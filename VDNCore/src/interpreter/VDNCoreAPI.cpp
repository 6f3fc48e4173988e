#include "QORVDNCore/VDNCoreAPI.h"

#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/ProcessVDNCustomAction.h"
#include "QORVDNCore/VDNInterface.h"
#include "VDNCoreAPIPeers.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORVDNAPI/VDNAPI.h"

namespace qor
{

// The facade's private record. The database, factory and interpreter are not kept here: they
// are singletons the host may destroy on its own, so every use goes through their instance().
struct VDNCoreAPI::Record
{
    vdnUpdateMode externalUpdateMode = VDN_UPDATE_MODE_ENCLOSING;
    std::unique_ptr<DBChangeNotify> recorder;
    unsigned parseDepth = 0;
    WriteSessionExecutor* sessionWriter = nullptr;
};

VDNCoreAPI* VDNCoreAPI::m_instance = nullptr;

VDNCoreAPI* VDNCoreAPI::instance()
{
    if (!m_instance)
        m_instance = new VDNCoreAPI();
    return m_instance;
}

void VDNCoreAPI::destroyInstance()
{
    delete m_instance;
    m_instance = nullptr;
}

// Brings the other singletons up in their fixed order: the database (with its root), the
// factory (with its built-in prototypes), then the interpreter.
VDNCoreAPI::VDNCoreAPI() : m_record(std::make_unique<Record>())
{
    ObjectDB::instance();
    ObjectFactory::instance();
    VDNInterface::instance();
}

// The host may have destroyed the database first; then the recorder is no longer registered
// anywhere and only has to be deleted.
VDNCoreAPI::~VDNCoreAPI()
{
    if (m_record->recorder && ObjectDB::hasInstance())
        ObjectDB::instance()->registerChangeNotify(nullptr);
    m_record->recorder.reset();
}

void VDNCoreAPI::processVDN(const std::string& p_VDNStr, vdnUpdateMode p_mode)
{
    if (m_record->parseDepth == 0 && m_record->recorder)
        resetUpdateRecorder(*m_record->recorder);
    if (p_VDNStr.empty())
        throw internal::badParam("VDNCoreAPI", "processVDN", emptyInputMessage("p_VDNStr").str(),
                                 errtype::error);
    try {
        beginParseVDN();
        VDNInterface::instance()->parseVDN(p_VDNStr, p_mode);
    } catch (...) {
        endParseVDNQuietly();
        throw;
    }
    endParseVDN();
}

void VDNCoreAPI::externalProcessVDN(const std::string& p_VDNStr)
{
    std::string record = p_VDNStr + "\n";
    if (m_record->externalUpdateMode == VDN_UPDATE_MODE_CLOSE)
        record += "> update\n";
    if (m_record->sessionWriter)
        writeSessionRecord(*m_record->sessionWriter, record);
    ProcessVDNCustomAction customAction(p_VDNStr);
    processVDN(p_VDNStr, m_record->externalUpdateMode);
}

void VDNCoreAPI::processVDNWithSessionUpdate(const std::string& p_VDNStr,
                                             SessionUpdateStrategy* p_strategy)
{
    processWithSessionUpdater(p_VDNStr, p_strategy);
}

void VDNCoreAPI::setExternalVdnUpdateMode(vdnUpdateMode p_mode)
{
    m_record->externalUpdateMode = p_mode;
}

vdnUpdateMode VDNCoreAPI::getExternalVdnUpdateMode() const
{
    return m_record->externalUpdateMode;
}

void VDNCoreAPI::setSessionWriter(WriteSessionExecutor* p_writer)
{
    m_record->sessionWriter = p_writer;
}

WriteSessionExecutor* VDNCoreAPI::getSessionWriter() const
{
    return m_record->sessionWriter;
}

void VDNCoreAPI::setValidationEnabled(bool p_enabled)
{
    VDNInterface::instance()->getVDNAPI()->enableValidation(p_enabled);
}

void VDNCoreAPI::forceUpdate(const std::vector<std::string>& p_names)
{
    VDNInterface::instance()->forceUpdate(p_names);
}

void VDNCoreAPI::recordVDNChanges(bool p_record)
{
    if (p_record && !m_record->recorder) {
        // Kept only once the database took it: when another listener is registered the
        // refusal reaches the host and the log stays off, so switching off later cannot
        // unregister the other listener.
        std::unique_ptr<DBChangeNotify> recorder = createUpdateRecorder();
        ObjectDB::instance()->registerChangeNotify(recorder.get());
        m_record->recorder = std::move(recorder);
    } else if (!p_record && m_record->recorder) {
        ObjectDB::instance()->registerChangeNotify(nullptr);
        m_record->recorder.reset();
    }
}

const VDNUpdateInfo* VDNCoreAPI::getUpdateInfo() const
{
    return m_record->recorder ? updateInfoOf(*m_record->recorder) : nullptr;
}

unsigned VDNCoreAPI::getParseDepth() const
{
    return m_record->parseDepth;
}

// The depth is counted before observers hear 0, so an observer that throws there still gets
// its 1 and leaves the depth balanced.
void VDNCoreAPI::beginParseVDN()
{
    ++m_record->parseDepth;
    notify(VDN_PARSE_BEGIN);
}

void VDNCoreAPI::endParseVDN()
{
    --m_record->parseDepth;
    notify(VDN_PARSE_END);
}

// On the way out with an exception, the exception that left processVDN is the one the caller
// must see; an observer failing on notification 1 is dropped.
void VDNCoreAPI::endParseVDNQuietly() noexcept
{
    try {
        endParseVDN();
    } catch (...) {
    }
}

} // namespace qor
