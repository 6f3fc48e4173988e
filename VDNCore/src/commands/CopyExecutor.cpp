// "copy" and "rename": both write their text with VDNCopyImpl and hand it to the facade.
#include "QORVDNCore/CopyExecutor.h"
#include "QORVDNCore/RenameExecutor.h"

#include "QORVDNCore/VDNCopyImpl.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "VDNCoreTreeAndLeafModel.h"

#include "QORError/Messages.h"
#include "QORException/Error.h"
#include "QORException/Errors.h"

namespace qor
{

namespace
{
// Takes ownership of the pointer. Null is replaced by a plain VDNCopyImpl, so the executors can
// use m_impl without testing it.
std::unique_ptr<VDNCopyImpl> ownImpl(VDNCopyImpl* p_impl)
{
    return p_impl != nullptr ? std::unique_ptr<VDNCopyImpl>(p_impl)
                             : std::make_unique<VDNCopyImpl>();
}

// The text goes to the facade also when it is empty (a copy onto itself): the facade's
// empty-text error is then what the user sees.
template <class Obtain> void processCopyText(Obtain p_obtain)
{
    VDNCoreAPI* facade = VDNCoreAPI::instance();
    // The local reference keeps the model alive until processVDN has returned; the callback only
    // borrows the bare pointer.
    const refcnt_ptr<VDNCoreTreeAndLeafModel> model =
        VDNCoreTreeAndLeafModel::create(facade, false);
    // The callback builds the whole text before the facade processes any of it. Mode 1 keeps the
    // update mode of the enclosing text.
    facade->processVDN(p_obtain(model.get()), 1);
}
} // namespace

CopyExecutor::CopyExecutor() : m_impl(std::make_unique<VDNCopyImpl>()) {}

CopyExecutor::CopyExecutor(VDNCopyImpl* p_impl) : m_impl(ownImpl(p_impl)) {}

// The copy gets an implementation of its own, made from the other's, so the two executors never
// share one.
CopyExecutor::CopyExecutor(const CopyExecutor& p_other)
    : ActionExecutor(p_other), m_impl(std::make_unique<VDNCopyImpl>(*p_other.m_impl))
{
}

CopyExecutor& CopyExecutor::operator=(const CopyExecutor& p_other)
{
    // The new implementation is complete before it replaces the old one, so a copy that throws
    // leaves m_impl as it was. The test spares self-assignment a needless copy.
    if (this != &p_other)
        m_impl = std::make_unique<VDNCopyImpl>(*p_other.m_impl);
    return *this;
}

CopyExecutor::~CopyExecutor() = default;

void CopyExecutor::invoke(const std::vector<std::string>& p_words)
{
    // Selects the vdnInvalid error for a wrong action word; rename keeps the default of the check.
    ActionWordCheck check;
    check.wrongWordError = ActionWordCheck::WrongWordError::vdnInvalid;
    checkActionWords(p_words, "CopyExecutor", {"copy"}, check);
    processCopyText([this, &p_words](const TreeAndLeafReadModel* p_model) {
        return m_impl->obtainCopyVDN(p_model, p_words);
    });
}

void CopyExecutor::modifyCopiedVDN(VDNObject*, std::vector<std::string>&) {}

RenameExecutor::RenameExecutor() : m_impl(std::make_unique<VDNCopyImpl>()) {}

RenameExecutor::RenameExecutor(VDNCopyImpl* p_impl) : m_impl(ownImpl(p_impl)) {}

RenameExecutor::RenameExecutor(const RenameExecutor& p_other)
    : ActionExecutor(p_other), m_impl(std::make_unique<VDNCopyImpl>(*p_other.m_impl))
{
}

RenameExecutor& RenameExecutor::operator=(const RenameExecutor& p_other)
{
    if (this != &p_other)
        m_impl = std::make_unique<VDNCopyImpl>(*p_other.m_impl);
    return *this;
}

RenameExecutor::~RenameExecutor() = default;

void RenameExecutor::invoke(const std::vector<std::string>& p_words)
{
    checkActionWords(p_words, "RenameExecutor", {"rename"});
    // A single word is the command without arguments. It is refused here, before a model is built,
    // while copy leaves its arguments to obtainCopyVDN.
    if (p_words.size() == 1)
        throw vdn::invalid("RenameExecutor", "invoke",
                           UserMsg("Did not specify correct number of parameters"), errtype::error);
    processCopyText([this, &p_words](const TreeAndLeafReadModel* p_model) {
        return m_impl->obtainRenameVDN(p_model, p_words);
    });
}

} // namespace qor
