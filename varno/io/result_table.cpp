/*
 * Converts between rows of strings and the CSV text of a table whose columns are fixed. Reading
 * collects physical lines into one record until parse_CsvLine finds its quotes closed; the first
 * record, the header, then settles how many fields the later ones must have. Writing sends the
 * header and the rows through csv_Line, whose quoting parse_CsvLine undoes. Calls share nothing
 * but the constant column names.
 */
#include "varno/io/result_table.h"

#include "varno/core/types.h"
#include "varno/io/file_text.h"

#include <algorithm>
#include <cerrno>
#include <fstream>

namespace sVarno
{

// The order is part of the file format: a header is compared with it position by position, key_Of
// takes the first six entries, and "rule" has to stay at index BENCH_RULE_COLUMN, the last one.
const char *const BENCH_COLUMNS[BENCH_COLUMN_COUNT] = {
    "map", "scen",   "agents", "solver",    "compress",  "seed",        "solved", "makespan", "makespan_lb",
    "soc", "soc_lb", "moves",  "runtime_s", "sat_calls", "peak_rss_mb", "status", "rule"};

namespace
{

std::string header_Text(void)
{
    return csv_Line(std::vector<std::string>(BENCH_COLUMNS, BENCH_COLUMNS + BENCH_COLUMN_COUNT));
}

} // namespace

std::string csv_Line(const std::vector<std::string> &fields)
{
    std::string line;
    for (size_t k = 0; k < fields.size(); ++k)
    {
        const std::string &field = fields[k];
        if (k)
            line += ',';
        // A line end inside an unquoted field would split the record on reading. An empty field
        // stays unquoted, so a row of one empty field gives an empty line, which read_ResultTable
        // skips as blank.
        bool quote = field.find_first_of(",\"\r\n") != std::string::npos
            || (!field.empty() && (field.front() == ' ' || field.back() == ' '));
        if (!quote)
        {
            line += field;
            continue;
        }
        line += '"';
        for (char c : field)
        {
            // A quote inside a field is doubled: a"b is written as "a""b".
            if (c == '"')
                line += '"';
            line += c;
        }
        line += '"';
    }
    return line;
}

bool parse_CsvLine(const std::string &line, std::vector<std::string> &fields)
{
    // Starting with one empty field means an empty line yields one field, not none; the blank line
    // test in read_ResultTable relies on that.
    fields.assign(1, std::string());
    bool quoted = false;
    for (size_t k = 0; k < line.size(); ++k)
    {
        char c = line[k];
        if (quoted)
        {
            // Two quotes in a row inside a quoted field stand for one; the second is stepped over
            // so that it does not close the field.
            if (c == '"' && k + 1 < line.size() && line[k + 1] == '"')
            {
                fields.back() += '"';
                ++k;
            }
            else if (c == '"')
                quoted = false;
            else
                fields.back() += c;
        }
        else if (c == '"')
            quoted = true;
        else if (c == ',')
            fields.push_back(std::string());
        else
            fields.back() += c;
    }
    return !quoted;
}

int read_ResultTable(const std::string &path, bool must_exist, std::vector<std::vector<std::string>> &result,
                     std::string *error)
{
    std::vector<std::vector<std::string>> rows;
    int code = check_PathText(path, error);
    if (code < 0)
        return code;
    std::ifstream input(path.c_str(), std::ios::binary);
    if (!input)
    {
        // With must_exist false, only a file that does not exist counts as an empty table; other
        // failures to open, such as denied permission, are still errors.
        if (must_exist || errno != ENOENT)
            return io_Fail(error, sIO_OPEN_ERROR, "cannot read " + quote_Path(path));
        result.clear();
        return sRESULT_SUCCESS;
    }
    std::string line, record;
    int number = 0;
    bool header = true;
    int columns = BENCH_COLUMN_COUNT;
    std::vector<std::string> fields;
    while (std::getline(input, line))
    {
        // Counts physical lines, so a message about a record that spans several lines names its
        // last one.
        ++number;
        // A quoted field may hold a line end, and a carriage return is then part of its text;
        // only the one that ends a whole record is the line end of a CRLF file.
        record += record.empty() ? line : "\n" + line;
        if (!parse_CsvLine(record, fields))
            continue;
        if (!record.empty() && record.back() == '\r')
        {
            // The fields are parsed again without the carriage return; otherwise the last header
            // field would be "rule\r" and the comparison below would fail.
            record.pop_back();
            parse_CsvLine(record, fields);
        }
        record.clear();
        if (header)
        {
            // A table of the columns before the rule's: every run of it kept the strict rule.
            columns = fields.size() == BENCH_RULE_COLUMN ? BENCH_RULE_COLUMN : BENCH_COLUMN_COUNT;
            if (fields.size() != size_t(columns) || !std::equal(fields.begin(), fields.end(), BENCH_COLUMNS))
                return io_Fail(error, sIO_FORMAT_ERROR,
                               quote_Path(path) + " is not a result table (its header is not " + header_Text() + ")");
            header = false;
            continue;
        }
        if (fields.size() == 1 && fields[0].empty())
            continue;
        if (fields.size() != size_t(columns))
            return io_Fail(error, sIO_FORMAT_ERROR,
                           quote_Path(path) + ", line " + std::to_string(number) + ": " + std::to_string(fields.size())
                               + " fields, the table has " + std::to_string(columns) + " columns");
        // Rows of a 16-column table get their 17th field here, so callers can index the rule in
        // each row whichever table was read.
        if (columns == BENCH_RULE_COLUMN)
            fields.push_back("strict");
        rows.push_back(fields);
    }
    // The loop clears the record whenever its quotes close, so text left over means an open quote.
    if (!record.empty())
        return io_Fail(error, sIO_FORMAT_ERROR, quote_Path(path) + ": the last record ends inside a quoted field");
    // Assigned only after the whole file has passed, so a format error leaves the caller's rows as
    // they were.
    result = rows;
    return sRESULT_SUCCESS;
}

std::string table_Text(const std::vector<std::vector<std::string>> &rows)
{
    std::string text = header_Text() + "\n";
    for (const auto &row : rows)
        text += csv_Line(row) + "\n";
    return text;
}

std::vector<std::string> key_Of(const std::vector<std::string> &row)
{
    // The row must hold at least BENCH_KEY_COLUMNS fields; a shorter one would put the end
    // iterator past the row.
    std::vector<std::string> key(row.begin(), row.begin() + BENCH_KEY_COLUMNS);
    key.push_back(row.size() > size_t(BENCH_RULE_COLUMN) ? row[BENCH_RULE_COLUMN] : "strict");
    return key;
}

} // namespace sVarno
