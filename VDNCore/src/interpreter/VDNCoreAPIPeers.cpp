/*
 * Forwards the facade's requests to the concrete recorder, session writer and session updater,
 * whose headers are needed only here.
 */
#include "VDNCoreAPIPeers.h"

#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/WriteSessionExecutor.h"
#include "SessionUpdater.h"

#include "VDNUpdateRecorder.h"

namespace qor
{

std::unique_ptr<DBChangeNotify> createUpdateRecorder()
{
    return std::make_unique<VDNUpdateRecorder>();
}

void resetUpdateRecorder(DBChangeNotify& p_recorder)
{
    // The cast is unchecked: p_recorder must come from createUpdateRecorder().
    static_cast<VDNUpdateRecorder&>(p_recorder).reset();
}

const VDNUpdateInfo* updateInfoOf(const DBChangeNotify& p_recorder)
{
    // The result is the recorder itself, so it is valid only while the recorder lives.
    return &static_cast<const VDNUpdateRecorder&>(p_recorder);
}

void writeSessionRecord(WriteSessionExecutor& p_writer, const std::string& p_record)
{
    p_writer.writeSessionVDN(p_record);
}

void processWithSessionUpdater(const std::string& p_vdn, SessionUpdateStrategy* p_strategy)
{
    SessionUpdater updater(p_strategy);
    updater.updateVDN(p_vdn);
}

} // namespace qor
