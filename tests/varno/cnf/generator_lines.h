/*
 * The fixture of the exact-line tests of a clause generator: state variables without scopes
 * placed at chosen numbers of one store, and the text one generator call writes.
 *
 *   GeneratorLines<G>                 a store and a G over it
 *     place(name, states, first)      a variable of that many states whose bit 0 is first
 *     run(call, expected_Lines)       what call(FILE *) writes; its result must equal
 *                                     expected_Lines (the count of lines it says it wrote)
 */
#ifndef TESTS_VARNO_CNF_GENERATOR_LINES_H
#define TESTS_VARNO_CNF_GENERATOR_LINES_H

#include "tests/support/capture.h"
#include "varno/cnf/identifiers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cnf_check
{

template <typename Generator> class GeneratorLines : public ::testing::Test
{
protected:
    typedef sVarno::sSpecifiedStateIdentifier S;

    GeneratorLines() : m_generator(&m_store) {}

    S place(const std::string &name, int states, int first)
    {
        m_store.alloc_CNFVariables(first - m_store.get_Last_CNFVariable());
        m_families.emplace_back(new sVarno::sIndexableStateIdentifier(&m_store, name, states));
        return S(m_families.back().get());
    }

    std::string run(const std::function<int(FILE *)> &call, int expected_Lines)
    {
        int lines = -1;
        std::string text = sTestSupport::capture_Stream([&](FILE *f) { lines = call(f); });
        EXPECT_EQ(expected_Lines, lines) << text;
        return text;
    }

    sVarno::sVariableStore_CNF m_store;
    std::vector<std::unique_ptr<sVarno::sIndexableStateIdentifier>> m_families;
    Generator m_generator;
};

} // namespace cnf_check

#endif
