#pragma once

#include <utility>

namespace qor
{

// Runs a clean-up when the scope is left, normally or by an exception. The clean-up must not
// throw: it may run during unwinding.
template <class F> class ScopeExit
{
public:
    explicit ScopeExit(F p_cleanup) : m_cleanup(std::move(p_cleanup)) {}
    ~ScopeExit() { m_cleanup(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F m_cleanup;
};

template <class F> ScopeExit<F> onScopeExit(F p_cleanup)
{
    return ScopeExit<F>(std::move(p_cleanup));
}

} // namespace qor
