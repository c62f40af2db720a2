#include "varno/core/memory_budget.h"

#include <sys/resource.h>
#include <unistd.h>

namespace sVarno
{

namespace
{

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

} // namespace sVarno
