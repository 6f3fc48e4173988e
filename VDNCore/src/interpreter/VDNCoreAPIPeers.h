#pragma once

#include <memory>
#include <string>

namespace qor
{

class DBChangeNotify;
class SessionUpdateStrategy;
class VDNUpdateInfo;
class WriteSessionExecutor;

// The facade's calls into the change log, the session writer and the session updater, kept in
// one place so that the facade itself depends on none of their headers.
std::unique_ptr<DBChangeNotify> createUpdateRecorder();
void resetUpdateRecorder(DBChangeNotify& p_recorder);
const VDNUpdateInfo* updateInfoOf(const DBChangeNotify& p_recorder);
void writeSessionRecord(WriteSessionExecutor& p_writer, const std::string& p_record);
void processWithSessionUpdater(const std::string& p_vdn, SessionUpdateStrategy* p_strategy);

} // namespace qor
