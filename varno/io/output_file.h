/*
 * The one writing scheme of varno/io: an output is replaced only by a complete, checked write.
 *
 *   sOutputFile::open(target, inputs, error)
 *       for a regular file (or a new one) a temporary beside it, which commit() renames over
 *       it; a device or FIFO is written through, and so is a descriptor this process holds
 *       (/dev/stdout, /dev/fd/N); a symbolic link is followed; a target naming one of the
 *       inputs is refused (sIO_ARGUMENT_ERROR); sIO_WRITE_ERROR when it cannot be created
 *   finish(error) / commit(error)
 *       flush, check every write and close (then rename); on a failure the target is as it
 *       was and the temporary is gone; outputs that go together are all finished first
 *   refuse_InputAsOutput(target, inputs, error)   sIO_ARGUMENT_ERROR for an output that is
 *                                   one of the inputs, however spelled
 *   check_OutputPath(target, inputs, error)       that, and whether the output can be created
 *                                   (for work that is long: nothing is run on a bad path)
 *   write_TextFile(path, text, inputs, error)     the whole text through an sOutputFile
 *   init_NewFileMode()              once, before any output: new files get 0666 less umask
 *                                   (0644 until then)
 */
#ifndef VARNO_IO_OUTPUT_FILE_H
#define VARNO_IO_OUTPUT_FILE_H

#include <cstdio>
#include <string>
#include <vector>

namespace sVarno
{

class sOutputFile
{
public:
    sOutputFile() {}
    ~sOutputFile();

    sOutputFile(const sOutputFile &) = delete;
    sOutputFile &operator=(const sOutputFile &) = delete;

    int open(const std::string &target, const std::vector<std::string> &inputs, std::string *error);
    FILE *stream(void) const { return m_stream; }
    const std::string &target_Path(void) const { return m_target; }
    // The file written until commit(); empty when written through.
    const std::string &temporary_Path(void) const { return m_temporary; }
    bool is_WrittenThrough(void) const { return m_temporary.empty(); }
    // Free bytes on the file system that receives a regular file; -1 when unknown or not one.
    long long free_Bytes(void) const;
    int finish(std::string *error);
    int commit(std::string *error);
    // Closes and removes the temporary; the target stays as it was.
    void discard(void);

private:
    std::string m_target;
    // The file that is really written: the target with its symbolic links followed.
    std::string m_resolved;
    std::string m_temporary;
    FILE *m_stream = nullptr;
    bool m_committed = false;
};

int refuse_InputAsOutput(const std::string &target, const std::vector<std::string> &inputs, std::string *error);
int check_OutputPath(const std::string &target, const std::vector<std::string> &inputs, std::string *error);
int write_TextFile(const std::string &path, const std::string &text, const std::vector<std::string> &inputs,
                   std::string *error);
void init_NewFileMode(void);

} // namespace sVarno

#endif
