/*
 * The private working directory of the program back end: the compressor writes its query files
 * under compress/ of the directory it is given (setup_WorkDirectory), so a run in a directory
 * of its own leaves the caller's directory untouched, and the process's working directory is
 * never changed (other threads keep theirs).
 *
 *   sPrivateWorkDirectory    $TMPDIR/prefix-XXXXXX, removed with everything in it at the end
 *   sRemove_Directory        a directory and all it holds (symbolic links are not followed)
 *
 * A watcher process waits on a pipe that only this process holds and removes the directory
 * when the pipe closes: a process that ends without the destructor (kill -9) leaves nothing.
 */
#ifndef VARNO_COMPRESSOR_WORKDIR_H
#define VARNO_COMPRESSOR_WORKDIR_H

#include <string>
#include <sys/types.h>

namespace sVarno
{

void sRemove_Directory(const std::string &path);

class sPrivateWorkDirectory
{
public:
    sPrivateWorkDirectory();
    ~sPrivateWorkDirectory();

    sPrivateWorkDirectory(const sPrivateWorkDirectory &) = delete;
    sPrivateWorkDirectory &operator=(const sPrivateWorkDirectory &) = delete;

    // Makes $TMPDIR/prefix-XXXXXX (/tmp when TMPDIR is not an absolute path) and, unless
    // with_compress is false, compress/ in it; 0, or sCOMPRESSOR_WORKDIR_ERROR (errno says why;
    // nothing is left).
    int create(const std::string &prefix, bool with_compress = true);
    // Its absolute path, "" before create.
    const std::string &path(void) const { return m_path; }

private:
    void start_Watcher(void);

    std::string m_path;
    int m_watch_fd;
    pid_t m_watcher;
};

} // namespace sVarno

#endif
