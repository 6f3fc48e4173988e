#pragma once

#include "QORUtilities/ObserverSubject.h"

namespace qor
{

// The numbers the facade's observers receive (ObserverSubject's NotifyType is a plain integer).
// The values are part of the host interface and never change; 2, 3, 12 and 13 are not sent by
// the library (a command may still send any value through a status notification item).
constexpr NotifyType VDN_PARSE_BEGIN = 0;  // before every command text
constexpr NotifyType VDN_PARSE_END = 1;    // after it, also one left by an error
constexpr NotifyType VDN_MODIFY_BEGIN = 4; // before an update pass
constexpr NotifyType VDN_MODIFY_END = 5;   // after an update pass
constexpr NotifyType VDN_DELETE_BEGIN = 6; // around the "delete" command
constexpr NotifyType VDN_DELETE_END = 7;
constexpr NotifyType VDN_UNDO_BEGIN = 8; // around "undo"
constexpr NotifyType VDN_UNDO_END = 9;
constexpr NotifyType VDN_REDO_BEGIN = 10; // around "redo"
constexpr NotifyType VDN_REDO_END = 11;
constexpr NotifyType VDN_ERROR_RECOVERY_BEGIN = 14; // around the recovery of a failed text
constexpr NotifyType VDN_ERROR_RECOVERY_END = 15;
constexpr NotifyType VDN_UNDO_ERROR_RECOVERY_BEGIN = 16; // around the recovery of a failed undo
constexpr NotifyType VDN_UNDO_ERROR_RECOVERY_END = 17;
constexpr NotifyType VDN_PARSE_SUCCESS = 18; // an outermost text ended without error

} // namespace qor
