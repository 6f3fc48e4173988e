#pragma once

#include "QORVDNCore/ReportModeControl.h"

#include "QORUtilities/ObserverSubject.h"

#include <ostream>

namespace vdnhost
{

// The host's verbose reporting, switched by "> debug verbose_on" / "> debug verbose_off" (and the
// --verbose option). While it is on, every notification of the facade is printed as one line,
// "verbose: notification <n> (<meaning>)", on the given stream (standard error), so a user can
// see each command text, update pass, undo, redo and error recovery as it happens.
//
// The host attaches it to the facade for every notification the library sends and detaches it
// before the facade goes.
class VerboseReport : public qor::ReportModeControl, public qor::Observer
{
public:
    explicit VerboseReport(std::ostream& p_out);

    void setVerboseMode(bool p_verbose) override;
    bool isVerbose() const { return m_verbose; }

    void update(qor::NotifyType p_type) override;

    // What a notification means, in the words printed; "other" for a number the library does
    // not send.
    static const char* meaningOf(qor::NotifyType p_type);

private:
    std::ostream& m_out;
    bool m_verbose = false;
};

} // namespace vdnhost
