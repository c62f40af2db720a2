/*
 * Small helpers shared by the fuzz targets.
 *
 *   FUZZ_CHECK(condition)        a broken promise of a reader: report and abort (a finding)
 *   MemoryInput input(data, n)   the bytes as a read-only FILE* (fmemopen), closed on scope exit
 *   MemoryOutput output          a FILE* writing into memory (open_memstream); text() flushes
 *   MemoryFile file(name)        a memfd: a regular file without a directory entry, reachable
 *                                by path() for readers that take a file name
 *   silence_Stdout()             what the code under test prints goes to /dev/null; the
 *                                fuzzer's own reports stay on standard error
 */
#ifndef VARNO_FUZZ_FUZZ_SUPPORT_H
#define VARNO_FUZZ_FUZZ_SUPPORT_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(condition)                                                               \
    do                                                                                      \
    {                                                                                       \
        if (!(condition))                                                                   \
        {                                                                                   \
            fprintf(stderr, "%s:%d: promise broken: %s\n", __FILE__, __LINE__, #condition); \
            abort();                                                                        \
        }                                                                                   \
    } while (0)

namespace fuzz
{

class MemoryInput
{
public:
    // fmemopen refuses an empty buffer, so the bytes are kept in a string of their own with
    // one spare byte that the stream never shows.
    MemoryInput(const uint8_t *data, size_t size) : m_text(reinterpret_cast<const char *>(data), size)
    {
        m_text.push_back('\0');
        m_file = size == 0 ? fopen("/dev/null", "r") : fmemopen(&m_text[0], size, "r");
    }
    explicit MemoryInput(const std::string &text)
        : MemoryInput(reinterpret_cast<const uint8_t *>(text.data()), text.size())
    {
    }
    ~MemoryInput()
    {
        if (m_file != nullptr)
            fclose(m_file);
    }
    MemoryInput(const MemoryInput &) = delete;
    MemoryInput &operator=(const MemoryInput &) = delete;

    FILE *file() const { return m_file; }

private:
    std::string m_text;
    FILE *m_file;
};

class MemoryOutput
{
public:
    MemoryOutput() : m_buffer(nullptr), m_size(0) { m_file = open_memstream(&m_buffer, &m_size); }
    ~MemoryOutput()
    {
        fclose(m_file);
        free(m_buffer);
    }
    MemoryOutput(const MemoryOutput &) = delete;
    MemoryOutput &operator=(const MemoryOutput &) = delete;

    FILE *file() const { return m_file; }
    std::string text()
    {
        fflush(m_file);
        return std::string(m_buffer, m_size);
    }

private:
    char *m_buffer;
    size_t m_size;
    FILE *m_file;
};

class MemoryFile
{
public:
    explicit MemoryFile(const char *name) : m_fd(memfd_create(name, 0))
    {
        if (m_fd < 0)
        {
            perror("memfd_create");
            abort();
        }
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    ~MemoryFile() { close(m_fd); }
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    void write(const uint8_t *data, size_t size)
    {
        if (ftruncate(m_fd, 0) != 0)
            abort();
        size_t done = 0;
        while (done < size)
        {
            ssize_t got = pwrite(m_fd, data + done, size - done, (off_t)done);
            if (got <= 0)
                abort();
            done += (size_t)got;
        }
    }
    void write(const std::string &text) { write(reinterpret_cast<const uint8_t *>(text.data()), text.size()); }

    const std::string &path() const { return m_path; }

private:
    int m_fd;
    std::string m_path;
};

inline void silence_Stdout()
{
    if (freopen("/dev/null", "w", stdout) == nullptr)
        abort();
}

} // namespace fuzz

#endif
