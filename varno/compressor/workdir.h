/*
 * The private working directory of the program back end: the compressor writes its query files
 * under compress/ of the directory it is given (setup_WorkDirectory), so a run in a directory
 * of its own leaves the caller's directory untouched, and the process's working directory is
 * never changed (other threads keep theirs).
 *
 *   sPrivateWorkDirectory
 *     create(prefix, with_compress)
 *                           makes $TMPDIR/prefix-XXXXXX (/tmp when TMPDIR is not an absolute
 *                           path) and, unless with_compress is false, compress/ in it; 0, or
 *                           sCOMPRESSOR_WORKDIR_ERROR (errno says why; nothing is left)
 *     path()                its absolute path, "" before create
 *     ~                     removes it with everything in it
 *   A watcher process waits on a pipe that only this process holds and removes the directory
 *   when the pipe closes: a process that ends without the destructor (kill -9) leaves nothing.
 *
 *   sRemove_Directory(path) a directory and all it holds (symbolic links are not followed)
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

    int create(const std::string &prefix, bool with_compress = true);
    const std::string &path(void) const { return m_path; }

private:
    void start_Watcher(void);

    std::string m_path;
    int m_watch_fd;
    pid_t m_watcher;
};

} // namespace sVarno

#endif
