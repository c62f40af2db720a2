/*
 * Names paired with the values they select, so that no code depends on the order in which a
 * front end lists them.
 *
 *   sChoice<T>                       one accepted name and the value it stands for
 *   sFind_Choice(table, name, value) true and the value of a name; false for any other name
 *   sChoice_Names(table)             the names in table order
 *   sChoice_List(table)              the names joined by ", ", for messages
 */
#ifndef VARNO_CORE_CHOICES_H
#define VARNO_CORE_CHOICES_H

#include <cstddef>
#include <string>
#include <vector>

namespace sVarno
{

template <typename T> struct sChoice
{
    const char *m_name;
    T m_value;
};

template <typename T, size_t N> bool sFind_Choice(const sChoice<T> (&table)[N], const std::string &name, T &value)
{
    for (const sChoice<T> &choice : table)
    {
        if (name == choice.m_name)
        {
            value = choice.m_value;
            return true;
        }
    }
    return false;
}

template <typename T, size_t N> std::vector<std::string> sChoice_Names(const sChoice<T> (&table)[N])
{
    std::vector<std::string> names;
    for (const sChoice<T> &choice : table)
    {
        names.push_back(choice.m_name);
    }
    return names;
}

template <typename T, size_t N> std::string sChoice_List(const sChoice<T> (&table)[N])
{
    std::string list;
    for (const sChoice<T> &choice : table)
    {
        list += std::string(list.empty() ? "" : ", ") + choice.m_name;
    }
    return list;
}

} // namespace sVarno

#endif
