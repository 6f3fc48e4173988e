#pragma once

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <memory>
#include <string>
#include <vector>

namespace qor
{

class VDNCopyImpl;

// "rename from=PATH, to=PATH|NAME": deletes the source and copies it under the target in one
// text (">delete, SOURCE" then the copy text). Since it is a delete and a copy, the parameters of
// other objects that referred to the source lose that reference, as for any deletion; they do
// not follow the object to its new path.
//
// Owns its VDNCopyImpl as CopyExecutor does.
class VDNCORE_EXPORT RenameExecutor : public ActionExecutor
{
public:
    RenameExecutor();
    explicit RenameExecutor(VDNCopyImpl* p_impl);
    RenameExecutor(const RenameExecutor& p_other);
    RenameExecutor& operator=(const RenameExecutor& p_other);
    ~RenameExecutor() override;

    void invoke(const std::vector<std::string>& p_words) override;

private:
    std::unique_ptr<VDNCopyImpl> m_impl;
};

} // namespace qor
