/*
 * The reader of benchmark result tables (CSV with a fixed header).
 *
 * Promises checked: a table is refused with a code and a message or gives rows of the sixteen columns,
 * and those rows written again read back as the same rows.
 */
#include "fuzz/fuzz_support.h"
#include "varno/io/result_table.h"

#include <string>
#include <vector>

using namespace sVarno;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silence_Stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::MemoryFile file("table");
    file.write(data, size);
    std::vector<std::vector<std::string>> rows, again;
    std::string error;
    if (read_ResultTable(file.path(), true, rows, &error) < 0)
    {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    for (const auto &row : rows)
        FUZZ_CHECK(row.size() == size_t(BENCH_COLUMN_COUNT));
    file.write(table_Text(rows));
    FUZZ_CHECK(read_ResultTable(file.path(), true, again, &error) == 0 && again == rows);
    return 0;
}
