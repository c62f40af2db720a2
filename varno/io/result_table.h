/*
 * The result table of benchmark runs: CSV with one header line and one row per run.
 *
 *   map, scen, agents, solver, compress, seed,     the key: what names a run, with rule
 *   solved, makespan, makespan_lb, soc, soc_lb, moves, runtime_s, sat_calls, peak_rss_mb,
 *   status, rule (the movement rule; a table written before this column reads as strict)
 *
 *   csv_Line / parse_CsvLine     one record, fields quoted where they hold , " or a line end
 *                                (or start or end with a space); parse is false for an
 *                                unterminated quote
 *   read_ResultTable(path, must_exist, rows, error)
 *                                the rows, the header checked; a missing file gives none
 *                                unless must_exist; sIO_FORMAT_ERROR for other columns or a
 *                                line of another field count; every row has all the columns
 *   table_Text(rows)             header and rows, ready to write
 *   key_Of(row)                  the key columns of a row: map … seed, then rule
 */
#ifndef VARNO_IO_RESULT_TABLE_H
#define VARNO_IO_RESULT_TABLE_H

#include <string>
#include <vector>

namespace sVarno
{

const int BENCH_COLUMN_COUNT = 17;
extern const char *const BENCH_COLUMNS[BENCH_COLUMN_COUNT];
const int BENCH_KEY_COLUMNS = 6;
const int BENCH_RULE_COLUMN = 16;

std::string csv_Line(const std::vector<std::string> &fields);
bool parse_CsvLine(const std::string &line, std::vector<std::string> &fields);

int read_ResultTable(const std::string &path, bool must_exist, std::vector<std::vector<std::string>> &rows,
                     std::string *error);
std::string table_Text(const std::vector<std::vector<std::string>> &rows);
std::vector<std::string> key_Of(const std::vector<std::string> &row);

} // namespace sVarno

#endif
