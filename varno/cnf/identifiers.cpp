/*
 * Hands out blocks of consecutive CNF variable numbers to named families indexed over scopes, and
 * converts between index tuples, numbers and printable names. A family clones its scopes and takes
 * its block from the shared sVariableStore_CNF while it is constructed, so the order of
 * construction on one store fixes the numbers. After that a number is computed from the position
 * in the block, and translate_CNFVariable goes the other way. State identifiers add a last scope
 * for the bits of a state's code. Specified identifiers pair a family with chosen indices: they
 * own the indices but only point to the family, which must outlive them.
 */
#include "varno/cnf/identifiers.h"
#include "varno/core/output.h"

#include <climits>

#include "varno/core/statistics.h"
#include "varno/core/types.h"

namespace sVarno
{

/*----------------------------------------------------------------------------*/
// sIndex

bool sIndex::operator>=(const sIndex &index) const { return index <= *this; }
// Both reversed comparisons swap the operands, so a concrete index class only has to supply <= and
// <.
bool sIndex::operator>(const sIndex &index) const { return index < *this; }

/*----------------------------------------------------------------------------*/
// sIntegerIndex

namespace
{
// The system knows one kind of index, so the other operand is read as an integer index.
inline int value_Of(const sIndex &index) { return static_cast<const sIntegerIndex &>(index).m_value; }
}

// An index is a bare value that knows no scope, so nothing here checks a range.
sIntegerIndex::sIntegerIndex(int value) : m_value(value) {}

// The copy is on the heap and belongs to the caller; iterators, families and specified identifiers
// each delete the clones they take.
sIndex *sIntegerIndex::clone(void) const { return new sIntegerIndex(m_value); }

// Stepping is unchecked on purpose of use: an iterator has to be able to stand one past the last
// value of its scope to meet get_End().
void sIntegerIndex::increment(void) { ++m_value; }
void sIntegerIndex::decrement(void) { --m_value; }
void sIntegerIndex::increment(int n) { m_value += n; }
void sIntegerIndex::decrement(int n) { m_value -= n; }

bool sIntegerIndex::operator==(const sIndex &index) const { return m_value == value_Of(index); }
bool sIntegerIndex::operator!=(const sIndex &index) const { return m_value != value_Of(index); }
bool sIntegerIndex::operator<=(const sIndex &index) const { return m_value <= value_Of(index); }
bool sIntegerIndex::operator<(const sIndex &index) const { return m_value < value_Of(index); }
// Subtracts in long long because an int subtraction that overflows is undefined; the result is
// exact as long as the difference itself fits an int.
int sIntegerIndex::operator-(const sIndex &index) const
{
    return (int)((long long)m_value - (long long)value_Of(index));
}

std::string sIntegerIndex::to_String(void) const { return sUInt_32_to_String((unsigned int)m_value); }
void sIntegerIndex::to_Screen(void) const { to_Stream(sGet_Output()); }
void sIntegerIndex::to_Stream(FILE *output) const { fprintf(output, "Integer index (value = %d)\n", m_value); }

/*----------------------------------------------------------------------------*/
// Scopes

int sIndexScope::calc_Offset(const sIndex &index) const { return index - *get_Begin(); }

// The default scope is not empty: both bounds are inclusive, so 0 to 0 holds the single value 0.
sIntegerScope::sIntegerScope() : m_first(0), m_last(0) {}
sIntegerScope::sIntegerScope(int first, int last) : m_first(first), m_last(last) {}

sIndexScope *sIntegerScope::clone(void) const { return new sIntegerScope(m_first, m_last); }
// Both bounds count, so 2 to 5 has size 4. A scope from 0 to -1 has size 0, which is how a state
// without bits is expressed.
int sIntegerScope::get_Size(void) const { return (int)((long long)m_last - m_first + 1); }
sIndex_iterator sIntegerScope::get_Begin(void) const { return sIndex_iterator(sIntegerIndex(m_first)); }
// One past the inclusive last value, so 2 to 5 ends at 6 and a loop that runs until it equals
// get_End() still visits 5.
sIndex_iterator sIntegerScope::get_End(void) const { return sIndex_iterator(sIntegerIndex(m_last + 1)); }

// Position counted from 0 within the scope: in 2 to 5 the index 3 has offset 1. An index outside
// the scope is not rejected and gives a negative or too large offset.
int sIntegerScope::calc_Offset(const sIndex &index) const
{
    // The same difference as against get_Begin(), without an iterator on the heap.
    return index - sIntegerIndex(m_first);
}

/*----------------------------------------------------------------------------*/
// sIndex_iterator

sIndex_iterator::sIndex_iterator(const sIndex &index) : m_index(index.clone()) {}
// Each iterator owns its index, so a copy gets a clone of its own and advancing one never moves
// the other.
sIndex_iterator::sIndex_iterator(const sIndex_iterator &iterator) : m_index(iterator.m_index->clone()) {}

sIndex_iterator &sIndex_iterator::operator=(const sIndex_iterator &iterator)
{
    if (this != &iterator)
    {
        // Clone first, delete second: if the clone throws, this iterator still holds its old
        // index.
        sIndex *index = iterator.m_index->clone();
        delete m_index;
        m_index = index;
    }
    return *this;
}

sIndex_iterator::~sIndex_iterator() { delete m_index; }

// Changes the owned index in place, so a reference obtained from this iterator earlier sees the
// new value too.
sIndex_iterator &sIndex_iterator::operator++(void)
{
    m_index->increment();
    return *this;
}

// Also used to step back from get_End() to the last value of a scope, which the printing code
// needs to detect the final row.
sIndex_iterator &sIndex_iterator::operator--(void)
{
    m_index->decrement();
    return *this;
}

sIndex_iterator &sIndex_iterator::operator+=(int n)
{
    m_index->increment(n);
    return *this;
}

sIndex_iterator &sIndex_iterator::operator-=(int n)
{
    m_index->decrement(n);
    return *this;
}

// Compares the index values and not the pointers, so a loop may ask for a fresh get_End() in every
// test.
bool sIndex_iterator::operator==(const sIndex_iterator &iterator) const { return *m_index == *iterator.m_index; }
bool sIndex_iterator::operator!=(const sIndex_iterator &iterator) const { return *m_index != *iterator.m_index; }

/*----------------------------------------------------------------------------*/
// sVariableStore_CNF

sVariableStore_CNF::sVariableStore_CNF() : m_last_CNFVariable(1) {}

// Moves the counter past a block of n numbers. The counter is the next free number rather than the
// last one used: it starts at 1, since 0 closes a clause in DIMACS, and after a request for 12 it
// stands at 13.
void sVariableStore_CNF::alloc_CNFVariables(int n)
{
    // The store only grows, and never past the largest number DIMACS readers accept.
    if (n < 0 || (long long)m_last_CNFVariable + n > INT_MAX)
    {
        // A refused request changes neither the counter nor the statistics, and the caller is not
        // told; alloc_Family makes the same range test beforehand so that its request is accepted.
        return;
    }
    m_last_CNFVariable += n;
    s_GlobalPhaseStatistics.increment_Counter(&sPhaseStatistics::Phase::m_produced_CNF_Variables, n);
}

/*----------------------------------------------------------------------------*/
// sIndexableIdentifier

sIndexableIdentifier::sIndexableIdentifier() : m_variable_Store(nullptr), m_first_CNFVariable(0), m_CNF_Count(0) {}

// Without scopes the product of sizes is the empty product 1, so the family is exactly one
// variable.
sIndexableIdentifier::sIndexableIdentifier(sVariableStore_CNF *variable_store, const std::string &base_name)
    : m_variable_Store(variable_store), m_base_Name(base_name), m_first_CNFVariable(0), m_CNF_Count(0)
{
    alloc_Family();
}

sIndexableIdentifier::sIndexableIdentifier(sVariableStore_CNF *variable_store, const std::string &base_name,
                                           const sIndexScope &scope)
    : m_variable_Store(variable_store), m_base_Name(base_name), m_first_CNFVariable(0), m_CNF_Count(0)
{
    // The scope is cloned, so the caller may pass a temporary. All scopes must be in place before
    // alloc_Family runs, as it multiplies their sizes.
    m_index_Scopes.push_back(scope.clone());
    alloc_Family();
}

sIndexableIdentifier::sIndexableIdentifier(sVariableStore_CNF *variable_store, const std::string &base_name,
                                           const sIndexScope &scope_1, const sIndexScope &scope_2)
    : m_variable_Store(variable_store), m_base_Name(base_name), m_first_CNFVariable(0), m_CNF_Count(0)
{
    m_index_Scopes.push_back(scope_1.clone());
    m_index_Scopes.push_back(scope_2.clone());
    alloc_Family();
}

sIndexableIdentifier::sIndexableIdentifier(sVariableStore_CNF *variable_store, const std::string &base_name,
                                           const sIndexScope &scope_1, const sIndexScope &scope_2,
                                           const sIndexScope &scope_3)
    : m_variable_Store(variable_store), m_base_Name(base_name), m_first_CNFVariable(0), m_CNF_Count(0)
{
    m_index_Scopes.push_back(scope_1.clone());
    m_index_Scopes.push_back(scope_2.clone());
    m_index_Scopes.push_back(scope_3.clone());
    alloc_Family();
}

// The general form for any number of scopes. The pointers are only borrowed for the call and must
// not be null; the family keeps clones.
sIndexableIdentifier::sIndexableIdentifier(sVariableStore_CNF *variable_store, const std::string &base_name,
                                           const std::vector<const sIndexScope *> &index_scopes)
    : m_variable_Store(variable_store), m_base_Name(base_name), m_first_CNFVariable(0), m_CNF_Count(0)
{
    for (const sIndexScope *scope : index_scopes)
    {
        m_index_Scopes.push_back(scope->clone());
    }
    alloc_Family();
}

// A copy stands for the same variables: it takes over the block's first number and size and
// requests nothing from the store. Only the scopes are duplicated, as each family deletes its own.
sIndexableIdentifier::sIndexableIdentifier(const sIndexableIdentifier &identifier)
    : m_variable_Store(identifier.m_variable_Store), m_base_Name(identifier.m_base_Name),
      m_first_CNFVariable(identifier.m_first_CNFVariable), m_CNF_Count(identifier.m_CNF_Count)
{
    for (const sIndexScope *scope : identifier.m_index_Scopes)
    {
        m_index_Scopes.push_back(scope->clone());
    }
}

// Makes this family an alias of the other one's block. The block held before is not given back,
// because the store only grows.
sIndexableIdentifier &sIndexableIdentifier::operator=(const sIndexableIdentifier &identifier)
{
    if (this != &identifier)
    {
        std::vector<sIndexScope *> index_scopes;
        for (const sIndexScope *scope : identifier.m_index_Scopes)
        {
            index_scopes.push_back(scope->clone());
        }
        // The new scopes are complete by now, so an exception while cloning leaves the old scopes
        // untouched. After the release the member vector is empty, and the swap just hands the
        // clones over.
        release_Scopes();
        m_index_Scopes.swap(index_scopes);

        m_variable_Store = identifier.m_variable_Store;
        m_base_Name = identifier.m_base_Name;
        m_first_CNFVariable = identifier.m_first_CNFVariable;
        m_CNF_Count = identifier.m_CNF_Count;
    }
    return *this;
}

sIndexableIdentifier::~sIndexableIdentifier() { release_Scopes(); }

void sIndexableIdentifier::release_Scopes(void)
{
    for (sIndexScope *scope : m_index_Scopes)
    {
        delete scope;
    }
    // Clearing leaves no dangling pointers behind, so operator= can go on using the vector after
    // the release.
    m_index_Scopes.clear();
}

// Fixes the family's size and first number, once per construction. With scopes of sizes 3 and 4 on
// a fresh store the count is 12, the family owns 1 to 12, and the next family starts at 13.
void sIndexableIdentifier::alloc_Family(void)
{
    // An empty or reversed scope leaves the family without variables; a block that would not
    // fit below the largest int is not handed out either, so families never overlap.
    long long count = 1;
    for (const sIndexScope *scope : m_index_Scopes)
    {
        long long size = scope->get_Size();
        if (size <= 0)
        {
            count = 0;
            break;
        }
        // Before each multiplication count and size both fit an int, so the product fits a long
        // long; testing after every factor keeps that true for the next one.
        count *= size;
        if (count > INT_MAX)
        {
            count = 0;
            break;
        }
    }
    // Without a store the size is still recorded but the first number stays 0, so calc_CNF yields
    // plain offsets from 0.
    if (m_variable_Store == nullptr)
    {
        m_CNF_Count = (int)count;
        return;
    }
    // Set even when the family ends up empty. Its first number is then also the first number of
    // the next family, so m_CNF_Count is what tells whether a number belongs here.
    m_first_CNFVariable = m_variable_Store->get_Last_CNFVariable();
    if ((long long)m_first_CNFVariable + count > INT_MAX)
    {
        count = 0;
    }
    m_CNF_Count = (int)count;
    // Uses the count after the range test, so the store advances by exactly the size this family
    // records.
    m_variable_Store->alloc_CNFVariables(m_CNF_Count);
}

// With scopes 0 to 2 and 0 to 3 and a block from 1, the indices (2, 1) give 2, then 2 * 4 + 1 = 9,
// and so the number 10. Indices must lie within their scopes, as nothing is checked here: (0, 5)
// would give the same number as (1, 1).
int sIndexableIdentifier::calc_Number(const sIndex *const *indices, int index_count) const
{
    // Row-major by Horner's rule: the same number as summing offset times the sizes of all
    // later scopes, without dividing by a size (which may be 0). Missing indices count as the
    // scope's first value and surplus ones are ignored.
    long long number = 0;
    int scope_count = (int)m_index_Scopes.size();
    for (int k = 0; k < scope_count; ++k)
    {
        const sIndexScope *scope = m_index_Scopes[k];
        // The multiplication also happens for a missing index, so a partial tuple names the start
        // of its sub-block: in the 3 by 4 example the single index 2 gives 1 + 2 * 4 = 9.
        number *= scope->get_Size();
        if (k < index_count)
        {
            number += scope->calc_Offset(*indices[k]);
        }
    }
    return (int)(m_first_CNFVariable + number);
}

// The null array is never read because the index count is 0; the result is the first number of the
// block.
int sIndexableIdentifier::calc_CNF(void) const { return calc_Number(nullptr, 0); }

int sIndexableIdentifier::calc_CNF(const sIndex &index_1) const
{
    const sIndex *indices[] = {&index_1};
    return calc_Number(indices, 1);
}

int sIndexableIdentifier::calc_CNF(const sIndex &index_1, const sIndex &index_2) const
{
    const sIndex *indices[] = {&index_1, &index_2};
    return calc_Number(indices, 2);
}

int sIndexableIdentifier::calc_CNF(const sIndex &index_1, const sIndex &index_2, const sIndex &index_3) const
{
    const sIndex *indices[] = {&index_1, &index_2, &index_3};
    return calc_Number(indices, 3);
}

int sIndexableIdentifier::calc_CNF(const std::vector<const sIndex *> &scope_indices) const
{
    return calc_Number(scope_indices.data(), (int)scope_indices.size());
}

// The fixed-arity names separate indices by "_", "^" and "/" in that order, as in x_3, x_3^1 and
// x_3^1/2. The indices are not checked against the family's scopes.
std::string sIndexableIdentifier::calc_String(void) const { return m_base_Name; }

std::string sIndexableIdentifier::calc_String(const sIndex &index_1) const
{
    return m_base_Name + "_" + index_1.to_String();
}

std::string sIndexableIdentifier::calc_String(const sIndex &index_1, const sIndex &index_2) const
{
    return m_base_Name + "_" + index_1.to_String() + "^" + index_2.to_String();
}

std::string sIndexableIdentifier::calc_String(const sIndex &index_1, const sIndex &index_2, const sIndex &index_3) const
{
    return m_base_Name + "_" + index_1.to_String() + "^" + index_2.to_String() + "/" + index_3.to_String();
}

// Uses dots for every index, so the same tuple is named differently here than by the fixed-arity
// overloads: x.3.1 instead of x_3^1. Callers that need matching names must go through the same
// overload.
std::string sIndexableIdentifier::calc_String(const std::vector<const sIndex *> &scope_indices) const
{
    std::string name = m_base_Name;
    for (const sIndex *index : scope_indices)
    {
        name += ".";
        name += index->to_String();
    }
    return name;
}

// The inverse of calc_Number, peeling off the indices from the first scope to the last. For the
// number 10 in a block of 3 by 4 from 1 the remainder is 9: block 12 / 3 = 4 gives offset 2 and
// remainder 1, then block 4 / 4 = 1 gives offset 1, hence (2, 1). The result points to this
// family, which must stay alive and in place while the result is used.
sSpecifiedIdentifier sIndexableIdentifier::translate_CNFVariable(int cnf_variable) const
{
    if (cnf_variable < m_first_CNFVariable || (long long)cnf_variable >= (long long)m_first_CNFVariable + m_CNF_Count)
    {
        // A number outside the block yields an identifier without a family, whose calc_CNF() is 0
        // and whose name is empty. An empty family answers this for every number.
        return sSpecifiedIdentifier();
    }
    // A number inside the block implies every scope size is positive.
    int remainder = cnf_variable - m_first_CNFVariable;
    // Size of the sub-block covered by one value of the scope at hand, once divided by that
    // scope's size; it reaches 1 at the last scope.
    int block = m_CNF_Count;

    std::vector<const sIndex *> indices;
    for (const sIndexScope *scope : m_index_Scopes)
    {
        block /= scope->get_Size();
        sIndex_iterator index = scope->get_Begin();
        // The quotient is an offset, so it is added to the scope's first value: offset 1 in a
        // scope from 2 to 5 means the index 3.
        index += remainder / block;
        // The iterator's own index dies at the end of this round, so a clone is kept until the
        // result is built.
        indices.push_back((*index).clone());
        remainder %= block;
    }
    // The result clones the indices again for itself, which is why the temporary ones are deleted
    // right after.
    sSpecifiedIdentifier result(this, indices);
    for (const sIndex *index : indices)
    {
        delete index;
    }
    return result;
}

/*----------------------------------------------------------------------------*/
// Screen output

namespace
{
// Each text also closes the parenthesis and opens the bracket, so the header line is finished
// here; nullptr makes the caller print the number of scopes instead.
const char *arity_Text(int scope_count)
{
    switch (scope_count)
    {
    case 0:
        return "0-ary) [\n";
    case 1:
        return "unary) [\n";
    case 2:
        return "binary) [\n";
    case 3:
        return "ternary) [\n";
    default:
        return nullptr;
    }
}
}

void sIndexableIdentifier::to_Screen(const std::string &indent) const { to_Stream(sGet_Output(), indent); }

void sIndexableIdentifier::to_Screen_identifiers(const std::vector<const sIndex *> &scope_indices,
                                                 const std::string &indent) const
{
    to_Stream_identifiers(sGet_Output(), scope_indices, indent);
}

// Prints every member with its number. Up to three scopes have a layout of their own, with the
// last scope running along a row; more scopes are handled by the recursion in
// to_Stream_identifiers.
void sIndexableIdentifier::to_Stream(FILE *output, const std::string &indent) const
{
    int scope_count = (int)m_index_Scopes.size();

    fprintf(output, "%sIndexable identifier (type = ", indent.c_str());
    const char *arity = arity_Text(scope_count);
    if (arity != nullptr)
    {
        fputs(arity, output);
    }
    else
    {
        fprintf(output, "%d-ary) [\n", scope_count);
    }

    switch (scope_count)
    {
    case 0:
        fprintf(output, "%s%s%s->%d\n", sVARNO_INDENT.c_str(), indent.c_str(), m_base_Name.c_str(), calc_CNF());
        break;
    case 1:
    {
        const sIndexScope &scope = *m_index_Scopes[0];
        fprintf(output, "%s%s", sVARNO_INDENT.c_str(), indent.c_str());
        for (sIndex_iterator i = scope.get_Begin(); i != scope.get_End(); ++i)
        {
            fprintf(output, "%s -> %d\t", calc_String(*i).c_str(), calc_CNF(*i));
        }
        fprintf(output, "\n");
        break;
    }
    case 2:
    {
        const sIndexScope &scope_1 = *m_index_Scopes[0];
        const sIndexScope &scope_2 = *m_index_Scopes[1];
        for (sIndex_iterator i = scope_1.get_Begin(); i != scope_1.get_End(); ++i)
        {
            fprintf(output, "%s%s", sVARNO_INDENT.c_str(), indent.c_str());
            for (sIndex_iterator j = scope_2.get_Begin(); j != scope_2.get_End(); ++j)
            {
                fprintf(output, "%s -> %d\t", calc_String(*i, *j).c_str(), calc_CNF(*i, *j));
            }
            fprintf(output, "\n");
        }
        break;
    }
    case 3:
    {
        const sIndexScope &scope_1 = *m_index_Scopes[0];
        const sIndexScope &scope_2 = *m_index_Scopes[1];
        const sIndexScope &scope_3 = *m_index_Scopes[2];
        // The last value of the outer scope, found by stepping back from the end; it keeps the
        // blank line between blocks from being printed after the final block.
        sIndex_iterator last_1 = scope_1.get_End();
        --last_1;
        for (sIndex_iterator i = scope_1.get_Begin(); i != scope_1.get_End(); ++i)
        {
            for (sIndex_iterator j = scope_2.get_Begin(); j != scope_2.get_End(); ++j)
            {
                fprintf(output, "%s%s", sVARNO_INDENT.c_str(), indent.c_str());
                for (sIndex_iterator k = scope_3.get_Begin(); k != scope_3.get_End(); ++k)
                {
                    fprintf(output, "%s -> %d\t", calc_String(*i, *j, *k).c_str(), calc_CNF(*i, *j, *k));
                }
                fprintf(output, "\n");
            }
            if (i != last_1)
            {
                fprintf(output, "\n");
            }
        }
        break;
    }
    default:
        // Starts the recursion with an empty prefix. The recursion leaves its last row open, so
        // the newline after it is supplied here.
        to_Stream_identifiers(output, std::vector<const sIndex *>(), indent);
        fprintf(output, "\n");
        break;
    }
    fprintf(output, "%s]\n", indent.c_str());
}

// Prints all members whose indices begin with the given prefix, extending it by one scope per
// level. A prefix that covers every scope is a single member and ends the recursion.
void sIndexableIdentifier::to_Stream_identifiers(FILE *output, const std::vector<const sIndex *> &scope_indices,
                                                 const std::string &indent) const
{
    size_t depth = scope_indices.size();
    if (depth >= m_index_Scopes.size())
    {
        fprintf(output, "%s -> %d\t", calc_String(scope_indices).c_str(), calc_CNF(scope_indices));
        return;
    }
    // Only the last scope is left, so this call prints one whole row and the indentation belongs
    // here, once per row.
    if (depth + 1 == m_index_Scopes.size())
    {
        fprintf(output, "%s%s", indent.c_str(), sVARNO_INDENT.c_str());
    }

    const sIndexScope &scope = *m_index_Scopes[depth];
    std::vector<const sIndex *> prefix = scope_indices;
    // A slot for this level's index, overwritten in each round of the loop.
    prefix.push_back(nullptr);
    for (sIndex_iterator i = scope.get_Begin(); i != scope.get_End(); ++i)
    {
        // Borrowed from the iterator, not cloned: the deeper calls only read it and return before
        // the iterator moves on.
        prefix.back() = &*i;
        to_Stream_identifiers(output, prefix, indent);
    }

    // A newline follows unless every index of the prefix is at its last value. With four scopes of
    // 0 to 1, the row (0, 0, 1) ends with one newline, and the enclosing call for (0, 0) adds
    // another, giving a blank line between blocks. The row (1, 1, 1) adds none, nor does any call
    // around it, so the output ends without trailing blank lines.
    bool prefix_Continues = false;
    for (size_t k = 0; k < depth; ++k)
    {
        sIndex_iterator last = m_index_Scopes[k]->get_End();
        --last;
        if (*scope_indices[k] != *last)
        {
            prefix_Continues = true;
            break;
        }
    }
    if (prefix_Continues)
    {
        fprintf(output, "\n");
    }
}

/*----------------------------------------------------------------------------*/
// sIndexableStateIdentifier

sIndexableStateIdentifier::sIndexableStateIdentifier() : m_state_Count(0), m_bit_Count(0) {}

// The bit count is computed anew for the scope instead of being read from m_bit_Count, so it does
// not depend on the order in which the members are initialised. One state needs no bits: the scope
// becomes 0 to -1 and the family gets no variables.
sIndexableStateIdentifier::sIndexableStateIdentifier(sVariableStore_CNF *variable_store, const std::string &base_name,
                                                     int state_count)
    : m_state_Count(state_count), m_bit_Count(calc_Log2(state_count)),
      m_bit_Identifier(variable_store, base_name, sIntegerScope(0, calc_Log2(state_count) - 1))
{
}

// The bit scope goes last, so the bits of one state are consecutive numbers, which clause writing
// relies on when it adds i to the number of bit 0. With 5 states, an index scope 0 to 1 and a
// block from 1 there are 3 bits each, and bit 1 of index 1 is 1 + 1 * 3 + 1 = 5.
sIndexableStateIdentifier::sIndexableStateIdentifier(sVariableStore_CNF *variable_store, const std::string &base_name,
                                                     int state_count, const sIndexScope &scope)
    : m_state_Count(state_count), m_bit_Count(calc_Log2(state_count)),
      m_bit_Identifier(variable_store, base_name, scope, sIntegerScope(0, calc_Log2(state_count) - 1))
{
}

sIndexableStateIdentifier::sIndexableStateIdentifier(sVariableStore_CNF *variable_store, const std::string &base_name,
                                                     int state_count, const sIndexScope &scope_1,
                                                     const sIndexScope &scope_2)
    : m_state_Count(state_count), m_bit_Count(calc_Log2(state_count)),
      m_bit_Identifier(variable_store, base_name, scope_1, scope_2, sIntegerScope(0, calc_Log2(state_count) - 1))
{
}

// With the bit scope there are four scopes, more than the fixed constructors take, so they travel
// as a vector. The pointers to temporaries in it stay valid until the member is constructed, and
// the family clones the scopes by then.
sIndexableStateIdentifier::sIndexableStateIdentifier(sVariableStore_CNF *variable_store, const std::string &base_name,
                                                     int state_count, const sIndexScope &scope_1,
                                                     const sIndexScope &scope_2, const sIndexScope &scope_3)
    : m_state_Count(state_count), m_bit_Count(calc_Log2(state_count)),
      m_bit_Identifier(variable_store, base_name,
                       with_BitScope({&scope_1, &scope_2, &scope_3}, sIntegerScope(0, calc_Log2(state_count) - 1)))
{
}

sIndexableStateIdentifier::sIndexableStateIdentifier(sVariableStore_CNF *variable_store, const std::string &base_name,
                                                     int state_count,
                                                     const std::vector<const sIndexScope *> &index_scopes)
    : m_state_Count(state_count), m_bit_Count(calc_Log2(state_count)),
      m_bit_Identifier(variable_store, base_name,
                       with_BitScope(index_scopes, sIntegerScope(0, calc_Log2(state_count) - 1)))
{
}

// Returns borrowed pointers, the last one to bit_scope, so the result must be used up before the
// scopes passed in go away.
std::vector<const sIndexScope *> sIndexableStateIdentifier::with_BitScope(
    const std::vector<const sIndexScope *> &scopes, const sIndexScope &bit_scope)
{
    std::vector<const sIndexScope *> all = scopes;
    all.push_back(&bit_scope);
    return all;
}

// The bit is just the last index of the underlying family; as there, a bit outside 0 to
// m_bit_Count - 1 is not rejected and would run into other numbers.
int sIndexableStateIdentifier::calc_CNF(int bit) const { return m_bit_Identifier.calc_CNF(sIntegerIndex(bit)); }

int sIndexableStateIdentifier::calc_CNF(const sIndex &index_1, int bit) const
{
    return m_bit_Identifier.calc_CNF(index_1, sIntegerIndex(bit));
}

int sIndexableStateIdentifier::calc_CNF(const sIndex &index_1, const sIndex &index_2, int bit) const
{
    return m_bit_Identifier.calc_CNF(index_1, index_2, sIntegerIndex(bit));
}

int sIndexableStateIdentifier::calc_CNF(const sIndex &index_1, const sIndex &index_2, const sIndex &index_3,
                                        int bit) const
{
    // A named local, because the vector holds its address for the length of the call.
    sIntegerIndex bit_index(bit);
    return m_bit_Identifier.calc_CNF(std::vector<const sIndex *>{&index_1, &index_2, &index_3, &bit_index});
}

int sIndexableStateIdentifier::calc_CNF(const std::vector<const sIndex *> &scope_indices, int bit) const
{
    sIntegerIndex bit_index(bit);
    // Copies the pointers and not the indices, so the caller's vector stays as it is while the bit
    // is appended.
    std::vector<const sIndex *> indices = scope_indices;
    indices.push_back(&bit_index);
    return m_bit_Identifier.calc_CNF(indices);
}

std::string sIndexableStateIdentifier::calc_String(int bit) const
{
    return m_bit_Identifier.calc_String(sIntegerIndex(bit));
}

std::string sIndexableStateIdentifier::calc_String(const sIndex &index_1, int bit) const
{
    return m_bit_Identifier.calc_String(index_1, sIntegerIndex(bit));
}

std::string sIndexableStateIdentifier::calc_String(const sIndex &index_1, const sIndex &index_2, int bit) const
{
    return m_bit_Identifier.calc_String(index_1, index_2, sIntegerIndex(bit));
}

// Four indices in total, so the name takes the dotted form, such as x.1.2.3.0, while states with
// fewer indices use the "_", "^" and "/" form.
std::string sIndexableStateIdentifier::calc_String(const sIndex &index_1, const sIndex &index_2, const sIndex &index_3,
                                                   int bit) const
{
    sIntegerIndex bit_index(bit);
    return m_bit_Identifier.calc_String(std::vector<const sIndex *>{&index_1, &index_2, &index_3, &bit_index});
}

std::string sIndexableStateIdentifier::calc_String(const std::vector<const sIndex *> &scope_indices, int bit) const
{
    sIntegerIndex bit_index(bit);
    std::vector<const sIndex *> indices = scope_indices;
    indices.push_back(&bit_index);
    return m_bit_Identifier.calc_String(indices);
}

// The last index of the result is the bit. The result refers to the inner bit family and not to
// this object, yet it depends on this object's lifetime all the same.
sSpecifiedIdentifier sIndexableStateIdentifier::translate_CNFVariable(int cnf_variable) const
{
    return m_bit_Identifier.translate_CNFVariable(cnf_variable);
}

// Rounds up: the number of bits needed to tell n states apart. For 5 the power goes 1, 2, 4, 8 and
// the result is 3; for 8 it is 3 as well, and for 1 or less it is 0.
int sIndexableStateIdentifier::calc_Log2(int n)
{
    int bits = 0;
    // Wider than int because for n above 2^30 the loop only stops at 2^31, which an int cannot
    // hold.
    long long power = 1;
    while (power < n)
    {
        power *= 2;
        ++bits;
    }
    return bits;
}

// Negative exponents are treated like 0 and give 1, so the shift below only sees 1 to 30.
int sIndexableStateIdentifier::calc_Exp2(int n)
{
    if (n <= 0)
    {
        return 1;
    }
    // 2^31 and above do not fit; they saturate.
    if (n >= 31)
    {
        return INT_MAX;
    }
    return 1 << n;
}

void sIndexableStateIdentifier::to_Screen(const std::string &indent) const { to_Stream(sGet_Output(), indent); }

void sIndexableStateIdentifier::to_Stream(FILE *output, const std::string &indent) const
{
    fprintf(output, "%sIndexable identifier (|States| = %d, log_2|States| = %d) [\n", indent.c_str(), m_state_Count,
            m_bit_Count);
    m_bit_Identifier.to_Stream(output, indent + sVARNO_INDENT);
    fprintf(output, "%s]\n", indent.c_str());
}

/*----------------------------------------------------------------------------*/
// Specified identifiers

namespace
{
// Appends to target without clearing it, so it is meant for a vector that is still empty; the
// clones belong to whoever owns target.
void clone_Indices(std::vector<const sIndex *> &target, const std::vector<const sIndex *> &source)
{
    for (const sIndex *index : source)
    {
        target.push_back(index->clone());
    }
}

// Deletes and empties, so a second release of the same vector does nothing.
void release_Indices(std::vector<const sIndex *> &indices)
{
    for (const sIndex *index : indices)
    {
        delete index;
    }
    indices.clear();
}

void assign_Indices(std::vector<const sIndex *> &target, const std::vector<const sIndex *> &source)
{
    // Copying before releasing keeps the old indices if a clone throws. After the swap copy holds
    // only the emptied vector, so nothing is deleted twice.
    std::vector<const sIndex *> copy;
    clone_Indices(copy, source);
    release_Indices(target);
    target.swap(copy);
}
}

// Belongs to no family; this is the value translate_CNFVariable returns for a foreign number.
sSpecifiedIdentifier::sSpecifiedIdentifier() : m_indexable_Identifier(nullptr) {}

// The family is pointed to and not owned. Without indices the identifier stands for the first
// variable of the family's block.
sSpecifiedIdentifier::sSpecifiedIdentifier(const sIndexableIdentifier *indexable_identifier)
    : m_indexable_Identifier(indexable_identifier)
{
}

// Clones the index, so it may be a temporary or an iterator's current value that changes later.
sSpecifiedIdentifier::sSpecifiedIdentifier(const sIndexableIdentifier *indexable_identifier, const sIndex &index_1)
    : m_indexable_Identifier(indexable_identifier)
{
    m_scope_Indices.push_back(index_1.clone());
}

sSpecifiedIdentifier::sSpecifiedIdentifier(const sIndexableIdentifier *indexable_identifier, const sIndex &index_1,
                                           const sIndex &index_2)
    : m_indexable_Identifier(indexable_identifier)
{
    m_scope_Indices.push_back(index_1.clone());
    m_scope_Indices.push_back(index_2.clone());
}

sSpecifiedIdentifier::sSpecifiedIdentifier(const sIndexableIdentifier *indexable_identifier, const sIndex &index_1,
                                           const sIndex &index_2, const sIndex &index_3)
    : m_indexable_Identifier(indexable_identifier)
{
    m_scope_Indices.push_back(index_1.clone());
    m_scope_Indices.push_back(index_2.clone());
    m_scope_Indices.push_back(index_3.clone());
}

sSpecifiedIdentifier::sSpecifiedIdentifier(const sIndexableIdentifier *indexable_identifier,
                                           const std::vector<const sIndex *> &scope_indices)
    : m_indexable_Identifier(indexable_identifier)
{
    clone_Indices(m_scope_Indices, scope_indices);
}

// The copy shares the family but gets indices of its own, as each destructor deletes the ones it
// holds.
sSpecifiedIdentifier::sSpecifiedIdentifier(const sSpecifiedIdentifier &identifier)
    : m_indexable_Identifier(identifier.m_indexable_Identifier)
{
    clone_Indices(m_scope_Indices, identifier.m_scope_Indices);
}

sSpecifiedIdentifier &sSpecifiedIdentifier::operator=(const sSpecifiedIdentifier &identifier)
{
    if (this != &identifier)
    {
        assign_Indices(m_scope_Indices, identifier.m_scope_Indices);
        m_indexable_Identifier = identifier.m_indexable_Identifier;
    }
    return *this;
}

sSpecifiedIdentifier::~sSpecifiedIdentifier() { release_Indices(m_scope_Indices); }

// Returns 0 without a family, a value that is never a variable number in DIMACS. Every branch
// leads to the same calculation; the fixed arities merely avoid the vector overload.
int sSpecifiedIdentifier::calc_CNF(void) const
{
    if (m_indexable_Identifier == nullptr)
    {
        return 0;
    }
    const std::vector<const sIndex *> &x = m_scope_Indices;
    switch (x.size())
    {
    case 0:
        return m_indexable_Identifier->calc_CNF();
    case 1:
        return m_indexable_Identifier->calc_CNF(*x[0]);
    case 2:
        return m_indexable_Identifier->calc_CNF(*x[0], *x[1]);
    case 3:
        return m_indexable_Identifier->calc_CNF(*x[0], *x[1], *x[2]);
    default:
        return m_indexable_Identifier->calc_CNF(x);
    }
}

// Here the choice of branch shows in the result: up to three indices are named as in x_3^1, and
// only longer tuples get the dotted form.
std::string sSpecifiedIdentifier::calc_String(void) const
{
    if (m_indexable_Identifier == nullptr)
    {
        return "";
    }
    const std::vector<const sIndex *> &x = m_scope_Indices;
    switch (x.size())
    {
    case 0:
        return m_indexable_Identifier->calc_String();
    case 1:
        return m_indexable_Identifier->calc_String(*x[0]);
    case 2:
        return m_indexable_Identifier->calc_String(*x[0], *x[1]);
    case 3:
        return m_indexable_Identifier->calc_String(*x[0], *x[1], *x[2]);
    default:
        return m_indexable_Identifier->calc_String(x);
    }
}

sSpecifiedStateIdentifier::sSpecifiedStateIdentifier() : m_indexable_Identifier(nullptr) {}

// Mirrors sSpecifiedIdentifier for states: the indices select the state variable, and the bit is
// left open until calc_CNF or calc_String is called.
sSpecifiedStateIdentifier::sSpecifiedStateIdentifier(const sIndexableStateIdentifier *indexable_identifier)
    : m_indexable_Identifier(indexable_identifier)
{
}

sSpecifiedStateIdentifier::sSpecifiedStateIdentifier(const sIndexableStateIdentifier *indexable_identifier,
                                                     const sIndex &index_1)
    : m_indexable_Identifier(indexable_identifier)
{
    m_scope_Indices.push_back(index_1.clone());
}

sSpecifiedStateIdentifier::sSpecifiedStateIdentifier(const sIndexableStateIdentifier *indexable_identifier,
                                                     const sIndex &index_1, const sIndex &index_2)
    : m_indexable_Identifier(indexable_identifier)
{
    m_scope_Indices.push_back(index_1.clone());
    m_scope_Indices.push_back(index_2.clone());
}

sSpecifiedStateIdentifier::sSpecifiedStateIdentifier(const sIndexableStateIdentifier *indexable_identifier,
                                                     const sIndex &index_1, const sIndex &index_2,
                                                     const sIndex &index_3)
    : m_indexable_Identifier(indexable_identifier)
{
    m_scope_Indices.push_back(index_1.clone());
    m_scope_Indices.push_back(index_2.clone());
    m_scope_Indices.push_back(index_3.clone());
}

sSpecifiedStateIdentifier::sSpecifiedStateIdentifier(const sIndexableStateIdentifier *indexable_identifier,
                                                     const std::vector<const sIndex *> &scope_indices)
    : m_indexable_Identifier(indexable_identifier)
{
    clone_Indices(m_scope_Indices, scope_indices);
}

sSpecifiedStateIdentifier::sSpecifiedStateIdentifier(const sSpecifiedStateIdentifier &identifier)
    : m_indexable_Identifier(identifier.m_indexable_Identifier)
{
    clone_Indices(m_scope_Indices, identifier.m_scope_Indices);
}

// Indices first, family pointer second: the cloning can throw, and then neither member has
// changed.
sSpecifiedStateIdentifier &sSpecifiedStateIdentifier::operator=(const sSpecifiedStateIdentifier &identifier)
{
    if (this != &identifier)
    {
        assign_Indices(m_scope_Indices, identifier.m_scope_Indices);
        m_indexable_Identifier = identifier.m_indexable_Identifier;
    }
    return *this;
}

sSpecifiedStateIdentifier::~sSpecifiedStateIdentifier() { release_Indices(m_scope_Indices); }

// Without a family every bit yields 0. Otherwise the bit follows the stored indices, so for a
// valid bit i the result is calc_CNF(0) + i.
int sSpecifiedStateIdentifier::calc_CNF(int bit) const
{
    if (m_indexable_Identifier == nullptr)
    {
        return 0;
    }
    const std::vector<const sIndex *> &x = m_scope_Indices;
    switch (x.size())
    {
    case 0:
        return m_indexable_Identifier->calc_CNF(bit);
    case 1:
        return m_indexable_Identifier->calc_CNF(*x[0], bit);
    case 2:
        return m_indexable_Identifier->calc_CNF(*x[0], *x[1], bit);
    case 3:
        return m_indexable_Identifier->calc_CNF(*x[0], *x[1], *x[2], bit);
    default:
        return m_indexable_Identifier->calc_CNF(x, bit);
    }
}

// The bit counts as one more index in the name: bit 0 of a state with index 1 reads x_1^0, and
// with indices 1 and 2 it reads x_1^2/0. From three indices on the name is dotted.
std::string sSpecifiedStateIdentifier::calc_String(int bit) const
{
    if (m_indexable_Identifier == nullptr)
    {
        return "";
    }
    const std::vector<const sIndex *> &x = m_scope_Indices;
    switch (x.size())
    {
    case 0:
        return m_indexable_Identifier->calc_String(bit);
    case 1:
        return m_indexable_Identifier->calc_String(*x[0], bit);
    case 2:
        return m_indexable_Identifier->calc_String(*x[0], *x[1], bit);
    case 3:
        return m_indexable_Identifier->calc_String(*x[0], *x[1], *x[2], bit);
    default:
        return m_indexable_Identifier->calc_String(x, bit);
    }
}

} // namespace sVarno
