#include "varno/core/memory_budget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/resource.h>

using namespace sVarno;

// A search's bytes: its states at their size, never above a quarter of the budget.
TEST(MemoryBudget, SearchBytesComeFromTheStatesAndTheBudget)
{
    const double quarter = sMemory_Budget() / 4.0;
    ASSERT_GT(quarter, 1.0e6);
    EXPECT_EQ(sSearch_ByteLimit(10, 100), 1000u);
    EXPECT_EQ(sSearch_ByteLimit(10, 0), 10u);
    EXPECT_NEAR((double)sSearch_ByteLimit(0, 100), quarter, 1.0);
    EXPECT_NEAR((double)sSearch_ByteLimit(UINT64_MAX, 1u << 30), quarter, 1.0);
}

// A soft limit on the address space (ulimit -v) lowers the bound; in a child, so that the
// limit does not bind the test run itself.
TEST(MemoryBudget, TheAddressSpaceLimitBoundsASearch)
{
    EXPECT_EXIT(
        {
            struct rlimit limit;
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = (rlim_t)1 << 30;
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                std::_Exit(2);
            std::_Exit(sSearch_ByteLimit(0, 1) == ((size_t)1 << 28) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
