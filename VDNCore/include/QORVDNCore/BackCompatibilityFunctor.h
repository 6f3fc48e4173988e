#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <string>
#include <vector>

namespace qor
{

// Rewrites the pre-parsed lines of a parse level before the parser sees them, so that old texts
// (replayed session and state files) can be brought up to date. The library's own functor
// changes nothing; a host derives from it, overrides componentBackCompatibilityChanges and hands
// it to VDNInterface::setBackFunctor (not owned).
//
// The flag is true when the parse level was started with update mode 1.
class VDNCORE_EXPORT BackCompatibilityFunctor
{
public:
    BackCompatibilityFunctor() = default;
    BackCompatibilityFunctor(const BackCompatibilityFunctor&) = default;
    BackCompatibilityFunctor& operator=(const BackCompatibilityFunctor&) = default;
    virtual ~BackCompatibilityFunctor();

    virtual void operator()(std::vector<std::string>& p_lines, bool p_flag);

protected:
    virtual void componentBackCompatibilityChanges(std::vector<std::string>& p_lines, bool p_flag);
    // Offered to hosts as a shared step of their own; the library never calls it.
    void commonBackCompatibilityChanges(std::vector<std::string>& p_lines, bool p_flag);
};

} // namespace qor
