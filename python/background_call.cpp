#include "python/background_call.h"

#include "varno/core/output.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace py = pybind11;

namespace varno_python
{

namespace
{

// Held (and only touched) with the GIL; a leaked reference keeps it alive through interpreter
// shutdown, when static destructors no longer may release Python objects.
py::object *s_output_target = nullptr;

py::object &output_Target(void)
{
    if (s_output_target == nullptr)
        s_output_target = new py::object(py::none());
    return *s_output_target;
}

struct Shared
{
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_done = false;
    std::string m_text;
    std::exception_ptr m_error;
    std::atomic<bool> m_stop{false};
};

// With the GIL held. Text that is not valid UTF-8 is passed on with replacement characters
// rather than lost.
void deliver(const py::object &target, const std::string &text)
{
    if (text.empty() || target.is_none())
        return;
    py::object piece = py::reinterpret_steal<py::object>(
        PyUnicode_DecodeUTF8(text.data(), py::ssize_t(text.size()), "replace"));
    if (!piece)
        throw py::error_already_set();
    if (PyCallable_Check(target.ptr()) && !py::hasattr(target, "write"))
        target(piece);
    else
        target.attr("write")(piece);
}

} // namespace

void set_OutputTarget(py::object target)
{
    if (!target.is_none() && !PyCallable_Check(target.ptr()) && !py::hasattr(target, "write"))
        throw py::type_error("set_output: expected None, a callable or an object with a write method");
    output_Target() = std::move(target);
}

py::object get_OutputTarget(void) { return output_Target(); }

void run_Released(const std::function<void(const std::atomic<bool> &stop)> &work)
{
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    py::object target = output_Target();
    const bool capture = !target.is_none();

    std::thread worker([shared, &work, capture]() {
        try
        {
            if (capture)
            {
                sVarno::sOutputScope scope([shared](const char *data, size_t size) {
                    std::lock_guard<std::mutex> guard(shared->m_lock);
                    shared->m_text.append(data, size);
                });
                work(shared->m_stop);
            }
            else
            {
                sVarno::sOutputScope scope(nullptr);
                work(shared->m_stop);
            }
        }
        catch (...)
        {
            shared->m_error = std::current_exception();
        }
        std::lock_guard<std::mutex> guard(shared->m_lock);
        shared->m_done = true;
        shared->m_changed.notify_all();
    });

    // The first Python error wins (an interrupt, or a target whose write failed); the work is
    // asked to stop and always awaited, because it uses objects of the caller's frame.
    bool failed = false;
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    bool done = false;
    while (!done)
    {
        std::string text;
        {
            py::gil_scoped_release release;
            std::unique_lock<std::mutex> guard(shared->m_lock);
            shared->m_changed.wait_for(guard, std::chrono::milliseconds(50), [&]() { return shared->m_done; });
            done = shared->m_done;
            text.swap(shared->m_text);
        }
        if (!failed)
        {
            try
            {
                deliver(target, text);
                if (PyErr_CheckSignals() != 0)
                    throw py::error_already_set();
            }
            catch (py::error_already_set &error)
            {
                failed = true;
                shared->m_stop = true;
                error.restore();
                PyErr_Fetch(&type, &value, &traceback);
            }
        }
    }
    {
        py::gil_scoped_release release;
        worker.join();
    }
    if (failed)
    {
        PyErr_Restore(type, value, traceback);
        throw py::error_already_set();
    }
    if (shared->m_error)
        std::rethrow_exception(shared->m_error);
}

} // namespace varno_python
