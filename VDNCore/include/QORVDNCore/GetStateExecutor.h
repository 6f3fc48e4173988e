#pragma once

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <string>
#include <vector>

namespace qor
{
// "getstate" / "s": the state text of the named objects (names, or paths beginning with "/"),
// printed on standard output or appended to a file:
//
//   > getstate NAME, /PATH, filename = FILE
//
// Objects that do not exist are reported (type 16) and the others still written.
//
// Decision: the file is appended to as a whole, through sys::AtomicFileWriter: its previous
// content followed by the new text, or, when anything fails, its previous content unchanged.
// A file that cannot be written fails the command with file::error naming the file.
class VDNCORE_EXPORT GetStateExecutor : public ActionExecutor
{
public:
    GetStateExecutor();
    GetStateExecutor(const GetStateExecutor&);
    ~GetStateExecutor() override;

    void invoke(const std::vector<std::string>& p_words) override;
};
} // namespace qor
