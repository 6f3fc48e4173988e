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
class VDNCORE_EXPORT UpdateExecutor : public ActionExecutor
{
public:
    explicit UpdateExecutor(Executive* p_executive);
    ~UpdateExecutor() override;

    void invoke(const std::vector<std::string>& p_words) override;

private:
    Executive* m_executive;
};

} // namespace qor
