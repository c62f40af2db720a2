/*
 * What the SAT-based calls (Plan.compress and the "sat" solver) share: their back end, solver
 * program and encoding arguments, and the place their queries run.
 *
 *   SatChoice read_SatChoice(backend, sat_solver, encoding, function)
 *                          the checked arguments; ValueError naming function otherwise. The
 *                          solver program is resolved only for the program back end
 *   SatWorkplace(choice)   for its lifetime, on the thread that runs the queries: with the
 *                          program back end, this process's turn (its query files are named
 *                          after the process, so two at once would share names) in a private
 *                          working directory that is removed with everything in it afterwards;
 *                          with the in-process back end nothing at all. A ToolError when the
 *                          directory cannot be made.
 */
#ifndef VARNO_PYTHON_SAT_SETUP_H
#define VARNO_PYTHON_SAT_SETUP_H

#include "tools/varno-tool/workdir.h"

#include "varno/compressor/compressor.h"
#include "varno/compressor/encoding_table.h"

#include <memory>
#include <mutex>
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

private:
    std::unique_lock<std::mutex> m_turn;
    std::unique_ptr<varno_tool::PrivateWorkingDirectory> m_directory;
};

} // namespace varno_python

#endif
