#include "varno/core/memory_budget.h"

#include <algorithm>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>

namespace sVarno
{

namespace
{

// The share of the budget one search may store: the rest is for the instance, its distance
// tables, the plan and whatever else the run holds at the same time.
const double SEARCH_SHARE = 0.25;

void take_Lower(double &budget, double bytes)
{
    if (bytes > 0.0 && (budget == 0.0 || bytes < budget))
        budget = bytes;
}

void take_Limit(double &budget, int resource)
{
    struct rlimit limit;
    if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        take_Lower(budget, double(limit.rlim_cur));
}

} // namespace

double sMemory_Budget(void)
{
    double budget = 0.0;
    const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && page_size > 0)
        take_Lower(budget, double(pages) * double(page_size));
    take_Limit(budget, RLIMIT_AS);
    take_Limit(budget, RLIMIT_DATA);
    return budget;
}

size_t sSearch_ByteLimit(uint64_t states, size_t state_bytes)
{
    double limit = 0.0;
    if (states != 0)
        take_Lower(limit, double(states) * double(state_bytes > 0 ? state_bytes : 1));
    take_Lower(limit, sMemory_Budget() * SEARCH_SHARE);
    if (limit <= 0.0)
        return 0;
    const double largest = double(std::numeric_limits<size_t>::max() / 2);
    return limit >= largest ? size_t(largest) : std::max<size_t>(1, size_t(limit));
}

} // namespace sVarno
