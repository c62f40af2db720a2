/*
 * Library work off the Python thread, so that other Python threads run meanwhile and Ctrl-C
 * still stops a long call.
 *
 *   set_OutputTarget(target)   where the library's text goes: None drops it (the default), a
 *                              callable receives each piece as a str, any other object gets
 *                              target.write(str)
 *   get_OutputTarget()         the current target
 *   run_Released(work)         runs work(stop) on a thread of its own with the GIL released;
 *                              the calling thread waits in short slices and between them hands
 *                              the text the work printed to the target and runs Python's signal
 *                              handlers. When a handler raises (KeyboardInterrupt), stop is set,
 *                              the work is awaited and the exception goes on. An exception that
 *                              work throws is rethrown in the caller.
 *
 * Call run_Released with the GIL held. The work must not touch Python objects; it should end
 * soon after stop turns true (solvers take it as their stop flag).
 */
#ifndef VARNO_PYTHON_BACKGROUND_CALL_H
#define VARNO_PYTHON_BACKGROUND_CALL_H

#include <pybind11/pybind11.h>

#include <atomic>
#include <functional>

namespace varno_python
{

void set_OutputTarget(pybind11::object target);
pybind11::object get_OutputTarget(void);

void run_Released(const std::function<void(const std::atomic<bool> &stop)> &work);

} // namespace varno_python

#endif
