#pragma once

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <string>
#include <vector>

namespace qor
{

class ActionRegistry;
class Executive;
class GenericVDNObject;

// "updatemode" / "um": suspends and resumes the calculation of objects, e.g.
//   > updatemode object=/VIEW:v mode=suspend
// Arguments are "param=value" texts: "object" (repeatable), "mode" ("suspend",
// "suspendchildren", "normal", "update"; any letter case) and "update" (a boolean, default
// true). Objects that do not exist or cannot be suspended are reported and skipped.
//
// The constructor registers the command under both its names with the registry, which owns it
// from then on. The executive is not owned.
//
// Decisions:
// - "update" is read with StringUtilities::isTrue; an unrecognised value is false.
// - A null registry is refused at construction (internal::nullPointer); a recalculation without
//   an executive fails with "Pointer to Executive not set.".
class VDNCORE_EXPORT SuspendUpdatesExecutor : public ActionExecutor
{
public:
    SuspendUpdatesExecutor(ActionRegistry* p_registry, Executive* p_executive);
    ~SuspendUpdatesExecutor() override;

    void invoke(const std::vector<std::string>& p_words) override;

private:
    struct Request;

    Request readArguments(const std::vector<std::string>& p_words) const;
    void applyMode(const Request& p_request, const std::string& p_path) const;
    void recalculate(GenericVDNObject& p_object) const;

    std::vector<std::string> m_actionNames;
    Executive* m_executive;
};

} // namespace qor
