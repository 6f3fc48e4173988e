#pragma once

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <memory>
#include <string>
#include <vector>

namespace qor
{

class VDNCopyImpl;
class VDNObject;

// "copy from=PATH, to=PATH|NAME": duplicates an object with its whole subtree under the target
// path by handing the copy text (VDNCopyImpl) to the facade, so that the copy is parsed,
// applied, recorded for undo and updated like typed text. Copying an object onto itself hands
// the facade an empty text, which it refuses.
//
// Owns its VDNCopyImpl; a copy of the executor gets a copy of it (same modifier).
class VDNCORE_EXPORT CopyExecutor : public ActionExecutor
{
public:
    CopyExecutor();
    // Takes ownership; null means a VDNCopyImpl without modifier.
    explicit CopyExecutor(VDNCopyImpl* p_impl);
    CopyExecutor(const CopyExecutor& p_other);
    CopyExecutor& operator=(const CopyExecutor& p_other);
    ~CopyExecutor() override;

    void invoke(const std::vector<std::string>& p_words) override;

protected:
    // A hook for subclasses; the library never calls it.
    virtual void modifyCopiedVDN(VDNObject* p_object, std::vector<std::string>& p_lines);

private:
    std::unique_ptr<VDNCopyImpl> m_impl;
};

} // namespace qor
