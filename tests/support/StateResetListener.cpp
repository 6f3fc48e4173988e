// Linked into every test suite: after each test (its fixture already destroyed) the process-wide
// state goes back to that of a fresh process, so tests pass in any order (--gtest_shuffle).

#ifdef QOR_TEST_LINKS_LIBRARY
#include "LibraryState.h"
#else
#include "PlatformState.h"
#endif

#include <gtest/gtest.h>

namespace
{

class StateResetListener : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo&) override
    {
#ifdef QOR_TEST_LINKS_LIBRARY
        qor::test::resetLibraryState();
#else
        qor::test::resetPlatformState();
#endif
    }
};

const bool s_installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new StateResetListener);
    return true;
}();

} // namespace
