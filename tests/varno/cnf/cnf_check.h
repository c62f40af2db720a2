/*
 * Test helpers for clause output: capture what a writer prints, parse DIMACS clause lines, and
 * decide satisfiability of small clause sets under a fixed assignment of some variables.
 */
#ifndef TESTS_VARNO_CNF_CNF_CHECK_H
#define TESTS_VARNO_CNF_CNF_CHECK_H

#include "tests/support/capture.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace cnf_check
{

using sTestSupport::capture_Stream;

// Turns clause text into integer clauses and decides whether they can be satisfied once some
// variables have given values. Text goes through split_Lines and split_Tokens into parse_Clauses,
// and the resulting clauses feed a Solver. The solver renumbers the variables once and can then be
// queried repeatedly, because each query works on its own vector of values. The search is
// exponential in the worst case, so it suits small clause sets.
inline std::vector<std::string> split_Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
    {
        lines.push_back(line);
    }
    return lines;
}

// A run of white space counts as one separator, so the two spaces before the 0 of an alignment
// line give no empty token.
inline std::vector<std::string> split_Tokens(const std::string &line)
{
    std::vector<std::string> tokens;
    std::istringstream in(line);
    std::string token;
    while (in >> token)
    {
        tokens.push_back(token);
    }
    return tokens;
}

// The closing 0 is not stored, so a line with nothing but 0 becomes an empty clause, which no
// assignment satisfies.
typedef std::vector<int> Clause;

// Every line must hold integers closed by a single 0 at its end and be ended by a newline;
// ok is cleared otherwise.
inline std::vector<Clause> parse_Clauses(const std::string &text, bool &ok)
{
    // Assigned here and not just cleared later, so the caller's old value does not matter. Empty
    // text is valid and gives no clauses.
    ok = text.empty() || text.back() == '\n';
    std::vector<Clause> clauses;
    for (const std::string &line : split_Lines(text))
    {
        std::vector<std::string> tokens = split_Tokens(line);
        // The last character is tested besides the last token because splitting hides trailing
        // spaces.
        if (tokens.empty() || tokens.back() != "0" || line.back() != '0')
        {
            ok = false;
            continue;
        }
        Clause clause;
        for (size_t i = 0; i + 1 < tokens.size(); ++i)
        {
            char *end = nullptr;
            long value = strtol(tokens[i].c_str(), &end, 10);
            // Catches a name as well as a 0 in the middle of a line. The value is stored all the
            // same, so the clauses mean something only while ok is true.
            if (*end != '\0' || value == 0)
            {
                ok = false;
            }
            clause.push_back((int)value);
        }
        clauses.push_back(clause);
    }
    return clauses;
}

// Backtracking with unit propagation; fixed holds the values of the variables decided outside.
class Solver
{
public:
    // Maps the numbers in use to 1 .. m_count so that values fit a dense vector. With the literals
    // 7 and -20 the clauses end up holding 1 and -2; the + 1 is needed because 0 cannot carry a
    // sign.
    Solver(const std::vector<Clause> &clauses) : m_clauses(clauses)
    {
        for (const Clause &clause : clauses)
        {
            for (int literal : clause)
            {
                m_variables[std::abs(literal)] = 0;
            }
        }
        int index = 0;
        for (auto &entry : m_variables)
        {
            entry.second = index++;
        }
        for (Clause &clause : m_clauses)
        {
            for (int &literal : clause)
            {
                int v = m_variables[std::abs(literal)] + 1;
                literal = literal > 0 ? v : -v;
            }
        }
        m_count = index;
    }

    bool is_Satisfiable(const std::map<int, bool> &fixed) const
    {
        std::vector<int> value(m_count, -1);
        for (const auto &entry : fixed)
        {
            auto found = m_variables.find(entry.first);
            // A fixed variable that occurs in no clause has no slot in the vector and cannot
            // change the answer.
            if (found != m_variables.end())
            {
                value[found->second] = entry.second ? 1 : 0;
            }
        }
        return search(value);
    }

private:
    // 1 true, 0 false, -1 open
    static int literal_Value(const std::vector<int> &value, int literal)
    {
        int v = value[std::abs(literal) - 1];
        if (v < 0)
        {
            return -1;
        }
        return literal > 0 ? v : 1 - v;
    }

    // Repeats whole passes, because a value set late in a pass can leave an earlier clause with
    // one open literal. Each change fills an open variable, so the loop ends. False means that
    // some clause has neither a true nor an open literal.
    bool propagate(std::vector<int> &value) const
    {
        bool changed = true;
        while (changed)
        {
            changed = false;
            for (const Clause &clause : m_clauses)
            {
                int open = 0, last_Open = 0;
                bool satisfied = false;
                for (int literal : clause)
                {
                    int v = literal_Value(value, literal);
                    if (v == 1)
                    {
                        satisfied = true;
                        break;
                    }
                    if (v < 0)
                    {
                        ++open;
                        last_Open = literal;
                    }
                }
                if (satisfied)
                {
                    continue;
                }
                if (open == 0)
                {
                    return false;
                }
                if (open == 1)
                {
                    value[std::abs(last_Open) - 1] = last_Open > 0 ? 1 : 0;
                    changed = true;
                }
            }
        }
        return true;
    }

    // Takes the vector by value, so everything a failed branch assigned is dropped with its copy.
    bool search(std::vector<int> value) const
    {
        if (!propagate(value))
        {
            return false;
        }
        for (int v = 0; v < m_count; ++v)
        {
            if (value[v] < 0)
            {
                std::vector<int> branch = value;
                branch[v] = 1;
                if (search(branch))
                {
                    return true;
                }
                // True has failed for v, so false is the last choice and its result is final.
                value[v] = 0;
                return search(value);
            }
        }
        // Every variable has a value and no clause is violated. An empty clause set also ends
        // here.
        return true;
    }

    std::vector<Clause> m_clauses;
    std::map<int, int> m_variables;
    int m_count;
};

} // namespace cnf_check

#endif
