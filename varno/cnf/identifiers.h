/*
 * The vocabulary in which encodings name CNF variables.
 *
 *   sVariableStore_CNF          hands out consecutive variable numbers from 1
 *       get_Last_CNFVariable, alloc_CNFVariables
 *   sIndex / sIntegerIndex      an index value: clone, step, compare, difference, text
 *   sIndexScope / sIntegerScope an inclusive range of index values: size, begin, end
 *   sIndex_iterator             owning iterator over a scope
 *   sIndexableIdentifier        a named family of Boolean variables over index scopes, laid out
 *                               row-major (first scope most significant) in one block
 *       calc_CNF(indices...)    the number of a tuple
 *       calc_String(indices...) its name: N, N_i, N_i^j, N_i^j/k, N.i.j.k.l
 *       translate_CNFVariable   number -> family and indices (empty when outside)
 *       to_Screen / to_Stream
 *   sIndexableStateIdentifier   a family of finite-domain variables in base 2: the bit family
 *                               has the caller's scopes plus a last bit scope 0 .. bits - 1
 *       calc_CNF(indices..., bit), calc_String(indices..., bit), translate_CNFVariable
 *       calc_Log2, calc_Exp2
 *   sSpecifiedIdentifier        one member of a family: family plus index tuple
 *   sSpecifiedStateIdentifier   one state variable: state family plus index tuple
 *
 * Constructing a family allocates its variables from the store at once and counts them under
 * "Produced CNF variables"; copying a family never allocates (the copy names the same numbers).
 * A family with an empty or reversed scope, or one too large for int numbers, has no variables,
 * so the store never runs backwards and families never overlap.
 */
#ifndef VARNO_CNF_IDENTIFIERS_H
#define VARNO_CNF_IDENTIFIERS_H

#include <cstdio>
#include <string>
#include <vector>

namespace sVarno
{

class sIndex_iterator;

/*----------------------------------------------------------------------------*/

class sIndex
{
public:
    virtual sIndex *clone(void) const = 0;

    virtual void increment(void) = 0;
    virtual void decrement(void) = 0;
    virtual void increment(int n) = 0;
    virtual void decrement(int n) = 0;

    virtual bool operator==(const sIndex &index) const = 0;
    virtual bool operator!=(const sIndex &index) const = 0;
    virtual bool operator<=(const sIndex &index) const = 0;
    virtual bool operator<(const sIndex &index) const = 0;
    virtual int operator-(const sIndex &index) const = 0;

    virtual bool operator>=(const sIndex &index) const;
    virtual bool operator>(const sIndex &index) const;

    virtual std::string to_String(void) const = 0;
    virtual void to_Screen(void) const = 0;
    virtual void to_Stream(FILE *output) const = 0;

    // Clones are released through base pointers.
    virtual ~sIndex() {}
};

class sIntegerIndex : public sIndex
{
public:
    sIntegerIndex(int value = 0);

    int get_Value(void) const { return m_value; }
    void set_Value(int value) { m_value = value; }

    virtual sIndex *clone(void) const;

    virtual void increment(void);
    virtual void decrement(void);
    virtual void increment(int n);
    virtual void decrement(int n);

    virtual bool operator==(const sIndex &index) const;
    virtual bool operator!=(const sIndex &index) const;
    virtual bool operator<=(const sIndex &index) const;
    virtual bool operator<(const sIndex &index) const;
    virtual int operator-(const sIndex &index) const;

    using sIndex::operator>=;
    using sIndex::operator>;

    // The value's decimal text as an unsigned 32-bit number.
    virtual std::string to_String(void) const;
    // "Integer index (value = %d)\n"
    virtual void to_Screen(void) const;
    virtual void to_Stream(FILE *output) const;

public:
    int m_value;
};

/*----------------------------------------------------------------------------*/

class sIndexScope
{
public:
    virtual sIndexScope *clone(void) const = 0;
    virtual int get_Size(void) const = 0;
    virtual sIndex_iterator get_Begin(void) const = 0;
    virtual sIndex_iterator get_End(void) const = 0;

    // index - first value of the scope; the default goes through get_Begin().
    virtual int calc_Offset(const sIndex &index) const;

    virtual ~sIndexScope() {}
};

class sIntegerScope : public sIndexScope
{
public:
    sIntegerScope();
    sIntegerScope(int first, int last);

    virtual sIndexScope *clone(void) const;
    // last - first + 1, not clamped.
    virtual int get_Size(void) const;
    virtual sIndex_iterator get_Begin(void) const;
    virtual sIndex_iterator get_End(void) const;
    virtual int calc_Offset(const sIndex &index) const;

public:
    int m_first;
    int m_last;
};

/*----------------------------------------------------------------------------*/

class sIndex_iterator
{
public:
    sIndex_iterator(const sIndex &index);
    sIndex_iterator(const sIndex_iterator &iterator);
    sIndex_iterator &operator=(const sIndex_iterator &iterator);
    ~sIndex_iterator();

    sIndex_iterator &operator++(void);
    sIndex_iterator &operator--(void);
    sIndex_iterator &operator+=(int n);
    sIndex_iterator &operator-=(int n);

    bool operator==(const sIndex_iterator &iterator) const;
    bool operator!=(const sIndex_iterator &iterator) const;

    const sIndex &operator*(void) const { return *m_index; }

public:
    sIndex *m_index;
};

/*----------------------------------------------------------------------------*/

class sVariableStore_CNF
{
public:
    sVariableStore_CNF();

    // One more than the highest number handed out so far.
    int get_Last_CNFVariable(void) const { return m_last_CNFVariable; }
    // Hands out n further numbers; a negative n, or one that would pass the largest int,
    // hands out nothing.
    void alloc_CNFVariables(int n);

public:
    int m_last_CNFVariable;
};

/*----------------------------------------------------------------------------*/

class sSpecifiedIdentifier;

class sIndexableIdentifier
{
public:
    sIndexableIdentifier();
    sIndexableIdentifier(sVariableStore_CNF *variable_store, const std::string &base_name);
    sIndexableIdentifier(sVariableStore_CNF *variable_store, const std::string &base_name, const sIndexScope &scope);
    sIndexableIdentifier(sVariableStore_CNF *variable_store, const std::string &base_name, const sIndexScope &scope_1,
                         const sIndexScope &scope_2);
    sIndexableIdentifier(sVariableStore_CNF *variable_store, const std::string &base_name, const sIndexScope &scope_1,
                         const sIndexScope &scope_2, const sIndexScope &scope_3);
    sIndexableIdentifier(sVariableStore_CNF *variable_store, const std::string &base_name,
                         const std::vector<const sIndexScope *> &index_scopes);

    sIndexableIdentifier(const sIndexableIdentifier &identifier);
    sIndexableIdentifier &operator=(const sIndexableIdentifier &identifier);
    ~sIndexableIdentifier();

    int calc_CNF(void) const;
    int calc_CNF(const sIndex &index_1) const;
    int calc_CNF(const sIndex &index_1, const sIndex &index_2) const;
    int calc_CNF(const sIndex &index_1, const sIndex &index_2, const sIndex &index_3) const;
    int calc_CNF(const std::vector<const sIndex *> &scope_indices) const;

    std::string calc_String(void) const;
    std::string calc_String(const sIndex &index_1) const;
    std::string calc_String(const sIndex &index_1, const sIndex &index_2) const;
    std::string calc_String(const sIndex &index_1, const sIndex &index_2, const sIndex &index_3) const;
    std::string calc_String(const std::vector<const sIndex *> &scope_indices) const;

    sSpecifiedIdentifier translate_CNFVariable(int cnf_variable) const;

    virtual void to_Screen(const std::string &indent = "") const;
    virtual void to_Screen_identifiers(const std::vector<const sIndex *> &scope_indices,
                                       const std::string &indent = "") const;
    virtual void to_Stream(FILE *output, const std::string &indent = "") const;
    virtual void to_Stream_identifiers(FILE *output, const std::vector<const sIndex *> &scope_indices,
                                       const std::string &indent = "") const;

private:
    void alloc_Family(void);
    void release_Scopes(void);
    int calc_Number(const sIndex *const *indices, int index_count) const;

public:
    sVariableStore_CNF *m_variable_Store;
    std::string m_base_Name;
    int m_first_CNFVariable;
    int m_CNF_Count;
    std::vector<sIndexScope *> m_index_Scopes;
};

/*----------------------------------------------------------------------------*/

class sIndexableStateIdentifier
{
public:
    sIndexableStateIdentifier();
    sIndexableStateIdentifier(sVariableStore_CNF *variable_store, const std::string &base_name, int state_count);
    sIndexableStateIdentifier(sVariableStore_CNF *variable_store, const std::string &base_name, int state_count,
                              const sIndexScope &scope);
    sIndexableStateIdentifier(sVariableStore_CNF *variable_store, const std::string &base_name, int state_count,
                              const sIndexScope &scope_1, const sIndexScope &scope_2);
    sIndexableStateIdentifier(sVariableStore_CNF *variable_store, const std::string &base_name, int state_count,
                              const sIndexScope &scope_1, const sIndexScope &scope_2, const sIndexScope &scope_3);
    sIndexableStateIdentifier(sVariableStore_CNF *variable_store, const std::string &base_name, int state_count,
                              const std::vector<const sIndexScope *> &index_scopes);

    int calc_CNF(int bit) const;
    int calc_CNF(const sIndex &index_1, int bit) const;
    int calc_CNF(const sIndex &index_1, const sIndex &index_2, int bit) const;
    int calc_CNF(const sIndex &index_1, const sIndex &index_2, const sIndex &index_3, int bit) const;
    int calc_CNF(const std::vector<const sIndex *> &scope_indices, int bit) const;

    std::string calc_String(int bit) const;
    std::string calc_String(const sIndex &index_1, int bit) const;
    std::string calc_String(const sIndex &index_1, const sIndex &index_2, int bit) const;
    std::string calc_String(const sIndex &index_1, const sIndex &index_2, const sIndex &index_3, int bit) const;
    std::string calc_String(const std::vector<const sIndex *> &scope_indices, int bit) const;

    // Names the bit family, the state variable's indices and, last, the bit.
    sSpecifiedIdentifier translate_CNFVariable(int cnf_variable) const;

    // Smallest b with 2^b >= n (0 for n <= 1); 2^n (1 for n <= 0).
    static int calc_Log2(int n);
    static int calc_Exp2(int n);

    virtual void to_Screen(const std::string &indent = "") const;
    virtual void to_Stream(FILE *output, const std::string &indent = "") const;

private:
    static std::vector<const sIndexScope *> with_BitScope(const std::vector<const sIndexScope *> &scopes,
                                                          const sIndexScope &bit_scope);

public:
    int m_state_Count;
    int m_bit_Count;
    sIndexableIdentifier m_bit_Identifier;
};

/*----------------------------------------------------------------------------*/

class sSpecifiedIdentifier
{
public:
    sSpecifiedIdentifier();
    sSpecifiedIdentifier(const sIndexableIdentifier *indexable_identifier);
    sSpecifiedIdentifier(const sIndexableIdentifier *indexable_identifier, const sIndex &index_1);
    sSpecifiedIdentifier(const sIndexableIdentifier *indexable_identifier, const sIndex &index_1,
                         const sIndex &index_2);
    sSpecifiedIdentifier(const sIndexableIdentifier *indexable_identifier, const sIndex &index_1, const sIndex &index_2,
                         const sIndex &index_3);
    sSpecifiedIdentifier(const sIndexableIdentifier *indexable_identifier,
                         const std::vector<const sIndex *> &scope_indices);

    sSpecifiedIdentifier(const sSpecifiedIdentifier &identifier);
    sSpecifiedIdentifier &operator=(const sSpecifiedIdentifier &identifier);
    ~sSpecifiedIdentifier();

    // The empty result of a translation has no family.
    bool is_Null(void) const { return m_indexable_Identifier == nullptr; }

    int calc_CNF(void) const;
    std::string calc_String(void) const;

public:
    const sIndexableIdentifier *m_indexable_Identifier;
    std::vector<const sIndex *> m_scope_Indices;
};

class sSpecifiedStateIdentifier
{
public:
    sSpecifiedStateIdentifier();
    sSpecifiedStateIdentifier(const sIndexableStateIdentifier *indexable_identifier);
    sSpecifiedStateIdentifier(const sIndexableStateIdentifier *indexable_identifier, const sIndex &index_1);
    sSpecifiedStateIdentifier(const sIndexableStateIdentifier *indexable_identifier, const sIndex &index_1,
                              const sIndex &index_2);
    sSpecifiedStateIdentifier(const sIndexableStateIdentifier *indexable_identifier, const sIndex &index_1,
                              const sIndex &index_2, const sIndex &index_3);
    sSpecifiedStateIdentifier(const sIndexableStateIdentifier *indexable_identifier,
                              const std::vector<const sIndex *> &scope_indices);

    sSpecifiedStateIdentifier(const sSpecifiedStateIdentifier &identifier);
    sSpecifiedStateIdentifier &operator=(const sSpecifiedStateIdentifier &identifier);
    ~sSpecifiedStateIdentifier();

    int calc_CNF(int bit) const;
    std::string calc_String(int bit) const;

public:
    const sIndexableStateIdentifier *m_indexable_Identifier;
    std::vector<const sIndex *> m_scope_Indices;
};

} // namespace sVarno

#endif
