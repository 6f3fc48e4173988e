#pragma once

#include "QORVDNCore/ActionParamDescription.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <cstdint>
#include <vector>

namespace qor
{
// A group of parameters of which an action must be given at least one. A fixed group also
// requires that the argument at its position (counted from 0, the action word not counted) be
// one of the group's names. A group without parameters can never be satisfied.
class VDNCORE_EXPORT EssentialActionParamGroup
{
public:
    using Parameters = std::vector<ActionParamDescription>;

    EssentialActionParamGroup() = default;
    explicit EssentialActionParamGroup(const Parameters& p_params);
    EssentialActionParamGroup(const Parameters& p_params, std::uint64_t p_position);
    explicit EssentialActionParamGroup(std::uint64_t p_position);

    void push_back(const ActionParamDescription& p_param) { m_params.push_back(p_param); }

    bool isFixedPos() const { return m_fixed; }
    std::uint64_t getFixedPos() const { return m_position; }

    const Parameters& getParameters() const { return m_params; }
    operator const Parameters&() const { return m_params; }
    const Parameters& operator*() const { return m_params; }
    const Parameters* operator->() const { return &m_params; }

private:
    Parameters m_params;
    bool m_fixed = false;
    std::uint64_t m_position = 0;
};
} // namespace qor
