/*
 * Holds three bounded integers in one space, with m_first equal to m_third, so they share -5 to
 * 10, and m_second different; the test function only prints.
 */
#include "varno/core/gecode_test.h"
#include "varno/core/output.h"

#include <cstdio>

namespace sVarno
{

sGecodeTestSpace::sGecodeTestSpace(int, int)
    : Gecode::Space(), m_first(*this, -10, 10), m_second(*this, -10, 20), m_third(*this, -5, 10)
{
    Gecode::rel(*this, m_second, Gecode::IRT_NQ, m_first);
    Gecode::rel(*this, m_first, Gecode::IRT_EQ, m_third);
}

void test_gecode_solver_1(void)
{
    sPrintf("Gecode solver test 1 ...\n");
    sPrintf("Gecode solver test 1 ... finished\n");
}

} // namespace sVarno
