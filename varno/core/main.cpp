/*
 * Calls one solver test and returns 0 as soon as that call comes back.
 */
#include "varno/core/gecode_test.h"

int main(void)
{
    sVarno::test_gecode_solver_1();
    return 0;
}
