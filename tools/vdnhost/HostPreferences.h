#pragma once

#include "QORVDNCore/PreferencesExecutorBase.h"

#include <iosfwd>

namespace vdnhost
{

// The host's "setPreferences": the library applies the unit and viewer settings; a real
// application would then act on every setting it receives (colours of its own widgets, paths).
// This host prints them, one "preference NAME = VALUE" line each in name order, so that a user
// sees what an application would get. The stream is not owned.
class HostPreferences : public qor::PreferencesExecutorBase
{
public:
    explicit HostPreferences(std::ostream& p_out) : m_out(&p_out) {}

    void handleOtherPreferences(Settings& p_settings) override;

private:
    std::ostream* m_out;
};

} // namespace vdnhost
