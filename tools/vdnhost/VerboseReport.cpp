/*
 * Turns each notification received from the observed facade into one line of text while the
 * verbose switch is on. The switch only filters the printing; attaching and detaching are left to
 * the owner.
 */
#include "VerboseReport.h"

#include "QORVDNCore/NotifyType.h"

namespace vdnhost
{

VerboseReport::VerboseReport(std::ostream& p_out) : m_out(p_out) {}

void VerboseReport::setVerboseMode(bool p_verbose)
{
    m_verbose = p_verbose;
}

void VerboseReport::update(qor::NotifyType p_type)
{
    // The host attaches this observer even without --verbose, so testing the switch at each
    // notification lets a command turn it on or off in the middle of a run.
    if (!m_verbose)
        return;
    m_out << "verbose: notification " << p_type << " (" << meaningOf(p_type) << ")\n";
    // Flushed at once so that the line is out before the step it announces goes on.
    m_out.flush();
}

const char* VerboseReport::meaningOf(qor::NotifyType p_type)
{
    // A type without a case here still prints, with its number and "other".
    switch (p_type) {
    case qor::VDN_PARSE_BEGIN:
        return "command text begins";
    case qor::VDN_PARSE_END:
        return "command text ends";
    case qor::VDN_MODIFY_BEGIN:
        return "update pass begins";
    case qor::VDN_MODIFY_END:
        return "update pass ends";
    case qor::VDN_DELETE_BEGIN:
        return "delete begins";
    case qor::VDN_DELETE_END:
        return "delete ends";
    case qor::VDN_UNDO_BEGIN:
        return "undo begins";
    case qor::VDN_UNDO_END:
        return "undo ends";
    case qor::VDN_REDO_BEGIN:
        return "redo begins";
    case qor::VDN_REDO_END:
        return "redo ends";
    case qor::VDN_ERROR_RECOVERY_BEGIN:
        return "error recovery begins";
    case qor::VDN_ERROR_RECOVERY_END:
        return "error recovery ends";
    case qor::VDN_UNDO_ERROR_RECOVERY_BEGIN:
        return "recovery of a failed undo begins";
    case qor::VDN_UNDO_ERROR_RECOVERY_END:
        return "recovery of a failed undo ends";
    case qor::VDN_PARSE_SUCCESS:
        return "command text succeeded";
    default:
        return "other";
    }
}

} // namespace vdnhost
