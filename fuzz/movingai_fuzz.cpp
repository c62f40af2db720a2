/*
 * The import of a MovingAI map and scenario. The input is the map, a line "----",
 * then the scenario (without that line, all of it is the map and the scenario is empty).
 *
 * Promises checked: the import either refuses the files with a code and a message or hands back an
 * instance the library can work on (fuzz/tool_checks.h) whose robots stand on distinct cells of
 * the grid; the instance file written from it reads back as the same instance.
 */
#include "fuzz/fuzz_support.h"
#include "fuzz/tool_checks.h"
#include "varno/io/movingai.h"

#include <unistd.h>

#include <string>

using namespace sVarno;

namespace
{

std::string g_Written;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silence_Stdout();
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    g_Written = base + "/varno-movingai-fuzz-" + std::to_string(getpid()) + ".txt";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::MemoryFile map("map");
    static fuzz::MemoryFile scenario("scenario");
    std::string text(reinterpret_cast<const char *>(data), size);
    size_t split = text.find("\n----\n");
    map.write(text.substr(0, split));
    scenario.write(split == std::string::npos ? std::string() : text.substr(split + 6));

    sGridInstance instance;
    std::string error;
    if (import_MovingAI(map.path(), scenario.path(), -1, 0, instance, &error) < 0)
    {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    // A map without a passable cell is refused: an instance without vertices could be written
    // but not read back.
    FUZZ_CHECK(instance.m_instance.m_environment.get_VertexCount() > 0);
    fuzz::check_Instance(instance);
    FUZZ_CHECK(instance.m_grid.is_Grid());

    FUZZ_CHECK(write_InstanceFile(g_Written, instance, {}, {}, &error) == 0);
    sGridInstance reread;
    FUZZ_CHECK(read_InstanceFile(g_Written, reread, &error) == 0);
    unlink(g_Written.c_str());
    FUZZ_CHECK(fuzz::same_Instance(instance, reread));
    return 0;
}
