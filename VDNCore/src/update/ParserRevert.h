#pragma once

namespace qor
{

class VDNAPI;
class VDNChangeList;

// The parser already holds the changes it handed over to the database (a "> update", or the
// mirror of an undo or redo step); when they fail to reach the database, the parser must lose
// them again, or its next change list would record changes against values the database never
// had (and undo would restore those). What did reach the database is taken back by the error
// recovery, which mirrors its replay into the parser's data as well: its inverses only restore
// old values, so replaying them over data already reverted changes nothing more.
//
// Takes every record of p_changes back out of the parser's data, without recording, and moves
// the parser's roll-back mark past the revert. Never throws: the error being propagated is the
// one to report.
void revertParserData(VDNAPI* p_api, const VDNChangeList& p_changes) noexcept;

} // namespace qor
