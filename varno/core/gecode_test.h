/*
 * The smoke test of the Gecode constraint library that the program entry runs.
 *
 *   test_gecode_solver_1()   prints its two fixed lines; constructs no space
 *   sGecodeTestSpace         an abstract Space with three IntVars and two rel constraints;
 *                            compiled and linked, never instantiated
 */
#ifndef VARNO_CORE_GECODE_TEST_H
#define VARNO_CORE_GECODE_TEST_H

#include <gecode/int.hh>

namespace sVarno
{

class sGecodeTestSpace : public Gecode::Space
{
public:
    sGecodeTestSpace(int, int);
    // copy() stays the base class's pure virtual: the class is abstract on purpose.

public:
    Gecode::IntVar m_first;
    Gecode::IntVar m_second;
    Gecode::IntVar m_third;
};

void test_gecode_solver_1(void);

} // namespace sVarno

#endif
