/*
 * What the SAT-based calls (Plan.compress and the "sat" solver) share: their back end, solver
 * program and encoding arguments, and the place their queries run.
 *
 *   SatChoice read_SatChoice(backend, sat_solver, encoding, function)
 *                          the checked arguments; ValueError naming function otherwise. The
 *                          solver program is resolved only for the program back end
 *   SatWorkplace(choice)   for its lifetime, with the program back end, a private directory
 *                          (removed with everything in it afterwards) whose path() the
 *                          compressor is given; the process's working directory is never
 *                          changed, so other threads keep theirs. With the in-process back end
 *                          nothing at all. error() says why the directory could not be made.
 */
#ifndef VARNO_PYTHON_SAT_SETUP_H
#define VARNO_PYTHON_SAT_SETUP_H

#include "varno/compressor/compressor.h"
#include "varno/compressor/encoding_table.h"
#include "varno/compressor/workdir.h"

#include <string>

namespace varno_python
{

struct SatChoice
{
    sVarno::sSATBackend m_backend = sVarno::sSAT_BACKEND_CADICAL;
    std::string m_solver_path;
    const sVarno::sEncodingEntry *m_encoding = nullptr;
};

SatChoice read_SatChoice(const std::string &backend, const std::string &sat_solver, const std::string &encoding,
                         const std::string &function);

class SatWorkplace
{
public:
    explicit SatWorkplace(const SatChoice &choice);

    SatWorkplace(const SatWorkplace &) = delete;
    SatWorkplace &operator=(const SatWorkplace &) = delete;

    const std::string &path(void) const { return m_directory.path(); }
    const std::string &error(void) const { return m_error; }

private:
    sVarno::sPrivateWorkDirectory m_directory;
    std::string m_error;
};

} // namespace varno_python

#endif
