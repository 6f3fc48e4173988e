#pragma once

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <string>
#include <vector>

namespace qor
{

class Executive;

// "update": applies the changes the interpreter's parser has collected so far to the database
// and runs the update pass; "update noaction" only sets parameter values of existing objects.
// The inverses go into the writeable top of the interpreter's current history stack, which is
// popped again when the update left it empty (never in no-action mode).
//
// The executive is not owned. The host registers the command under "update".
//
// The executive hands the library's own "update" (the one the pre-parser adds after each
// top-level block) straight to applyParserChanges, without building its words again; a host
// that registers an "update" of its own still gets it through invoke.
class VDNCORE_EXPORT UpdateExecutor : public ActionExecutor
{
public:
    explicit UpdateExecutor(Executive* p_executive);
    ~UpdateExecutor() override;

    void invoke(const std::vector<std::string>& p_words) override;
    // What invoke does once the words are checked: "update", or "update noaction" when
    // p_noAction is true.
    void applyParserChanges(bool p_noAction);

private:
    Executive* m_executive;
};

} // namespace qor
