/*
 * Turns a solved grid instance into one tracker record, as CSV or JSON, and the CSV form back into
 * a timeline. tracker_Names derives the naming fields from file names, and the caller passes them
 * to write_TrackerRecord, which checks the plan, computes its costs and prints. read_TrackerRecord
 * loads the file up to a size bound, cuts it into records, splits these with parse_CsvLine and
 * hands one move string per agent to timeline_Of_Moves.
 */
#include "varno/io/tracker_record.h"

#include "varno/core/plan_figures.h"
#include "varno/core/types.h"
#include "varno/io/file_text.h"
#include "varno/io/result_table.h"

#include <cstdlib>

namespace sVarno
{

namespace
{

// The CSV record in write_TrackerRecord lists its values in this order. The JSON branch spells the
// same names out in its format string, so a renamed column has to be changed in both places, and
// in the column_Of calls if it is read back.
const char *const TRACKER_COLUMNS[7] = {"map_name",   "scen_type",     "type_id",      "agents",
                                        "lower_cost", "solution_cost", "solution_plan"};

// The largest record file read: a plan of the most robot positions a timeline may hold, as
// one letter each, with room for the other fields.
const long long MAX_RECORD_BYTES = (1LL << 27) + (1LL << 20);

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the name.
// The extension is dropped only if something remains: "maps/room-32.map" gives "room-32", while
// ".map" stays ".map".
std::string base_Name(const std::string &path, const std::string &extension)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() > extension.size()
        && name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
        name.resize(name.size() - extension.size());
    return name;
}

// Returns the text with its surrounding quotes. Line ends get the short escape, which matters for
// the plan field; bytes from 0x20 up pass through unchanged, UTF-8 sequences included.
std::string json_String(const std::string &text)
{
    std::string result = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            result += std::string("\\") + c;
        else if (c == '\n')
            result += "\\n";
        else if ((unsigned char)c < 0x20)
        {
            char escape[8];
            snprintf(escape, sizeof(escape), "\\u%04x", (unsigned char)c);
            result += escape;
        }
        else
            result += c;
    }
    return result + "\"";
}

// Puts line ends between the strings and none after the last, so an agent without moves still
// shows as an empty line.
std::string joined_Lines(const std::vector<std::string> &lines)
{
    std::string text;
    for (size_t r = 0; r < lines.size(); ++r)
        text += (r ? "\n" : "") + lines[r];
    return text;
}

// The file in one bounded read.
int read_RecordFile(const std::string &path, std::string &text, std::string *error)
{
    int code = check_PathText(path, error);
    if (code < 0)
        return code;
    FILE *input = fopen(path.c_str(), "rb");
    if (input == nullptr)
        return io_Fail(error, sIO_OPEN_ERROR, "cannot read " + quote_Path(path) + ": " + errno_Text());
    text.clear();
    char buffer[65536];
    size_t count;
    // The size is tested before a block is appended, so the text can pass the limit by at most one
    // buffer; being over it is what the check below recognizes.
    while ((count = fread(buffer, 1, sizeof(buffer), input)) > 0 && (long long)text.size() <= MAX_RECORD_BYTES)
        text.append(buffer, count);
    // The error flag has to be read before fclose, after which the stream may no longer be used.
    bool failed = ferror(input) != 0;
    fclose(input);
    if (failed)
        return io_Fail(error, sIO_OPEN_ERROR, "cannot read " + quote_Path(path) + ": " + errno_Text());
    if ((long long)text.size() > MAX_RECORD_BYTES)
        return io_Fail(error, sIO_SIZE_ERROR,
                       "tracker record " + quote_Path(path) + ": larger than " + std::to_string(MAX_RECORD_BYTES >> 20)
                           + " MB");
    return sRESULT_SUCCESS;
}

// The records of a CSV text: a line end inside quotes belongs to its field. Blank lines are
// left out; first_lines receives the line each record starts on.
std::vector<std::string> csv_Records(const std::string &text, std::vector<int> &first_lines)
{
    std::vector<std::string> records;
    std::string record;
    bool quoted = false;
    int line = 1, first = 1;
    // Closes the record collected so far. The start line moves on even when the record is blank
    // and dropped, so blank lines do not shift the line numbers of later records.
    auto end_Record = [&]() {
        if (!record.empty() && record.back() == '\r')
            record.pop_back();
        if (!record.empty())
        {
            records.push_back(record);
            first_lines.push_back(first);
        }
        record.clear();
        first = line;
    };
    for (char c : text)
    {
        // A doubled quote flips the state twice and leaves it unchanged, so escaped quotes need no
        // special case here; the quotes stay in the record for parse_CsvLine to resolve.
        if (c == '"')
            quoted = !quoted;
        // Counted before end_Record runs, because that takes the new value as the start of the
        // next record. Line ends inside quotes count too.
        if (c == '\n')
            ++line;
        if (c == '\n' && !quoted)
            end_Record();
        else
            record += c;
    }
    // Takes in a last record without a line end. A record whose quote never closes also ends up
    // here, and parse_CsvLine then rejects it.
    end_Record();
    return records;
}

// Gives the first match when a name occurs twice, and -1 when it is absent.
int column_Of(const std::vector<std::string> &header, const std::string &name)
{
    for (size_t k = 0; k < header.size(); ++k)
        if (header[k] == name)
            return int(k);
    return -1;
}

} // namespace

int tracker_Names(const std::string &map_file, const std::string &scen_file, sTrackerNames &result, std::string *error)
{
    sTrackerNames names;
    names.m_map_name = base_Name(map_file, ".map");
    if (names.m_map_name.empty())
        return io_Fail(error, sIO_ARGUMENT_ERROR, "the tracker record needs the map's file name");
    const std::string scenario = base_Name(scen_file, ".scen");
    const std::string expected = "the scenario name " + quote_Path(scen_file)
        + " does not end in a type and a number (MAP-random-1.scen, MAP-even-1.scen)";
    size_t dash = scenario.find_last_of('-');
    // Allows one to nine digits after the last dash: the tail measured here includes the dash,
    // hence the 10. Nine digits also keep atoll well within range.
    if (dash == std::string::npos || dash + 1 == scenario.size() || scenario.size() - dash > 10
        || scenario.find_first_not_of("0123456789", dash + 1) != std::string::npos)
        return io_Fail(error, sIO_ARGUMENT_ERROR, expected);
    names.m_type_id = atoll(scenario.c_str() + dash + 1);
    std::string rest = scenario.substr(0, dash);
    const std::string map_prefix = names.m_map_name + "-";
    // With map "room-32" and scenario "room-32-even-7", rest is "room-32-even" and the type is
    // "even". Matching the whole map name lets a type contain dashes itself. If the scenario does
    // not start with the map's name, the type is only the part after the last dash.
    if (rest.size() > map_prefix.size() && rest.compare(0, map_prefix.size(), map_prefix) == 0)
        names.m_scen_type = rest.substr(map_prefix.size());
    else
        names.m_scen_type = rest.substr(rest.find_last_of('-') + 1);
    // Reached by names such as "-7.scen", where nothing stands before the number.
    if (names.m_scen_type.empty())
        return io_Fail(error, sIO_ARGUMENT_ERROR, expected);
    result = names;
    return sRESULT_SUCCESS;
}

int write_TrackerRecord(FILE *output, const sGridInstance &instance, const sMultirobotSolution &solution,
                        const sTrackerNames &names, bool json, sMoveRule rule, std::string *error)
{
    // The plan and its costs are checked before the first fprintf, so a refused solution leaves
    // the output untouched.
    int code = check_GridPlan(instance, solution, rule, error);
    if (code < 0)
        return code;
    sPlanFigures figures;
    code = calc_PlanFigures(instance.m_instance, solution, figures);
    if (code < 0)
        return io_Fail(error, code,
                       "no lower bound: a robot's goal cannot be reached (library code " + std::to_string(code) + ")");
    const std::string plan = joined_Lines(move_Strings(instance, solution));
    const int agents = instance.m_instance.m_initial_arrangement.get_RobotCount();
    if (json)
    {
        fprintf(output,
                "{\n  \"map_name\": %s,\n  \"scen_type\": %s,\n  \"type_id\": %lld,\n  \"agents\": %d,\n"
                "  \"lower_cost\": %lld,\n  \"solution_cost\": %lld,\n  \"solution_plan\": %s\n}\n",
                json_String(names.m_map_name).c_str(), json_String(names.m_scen_type).c_str(), names.m_type_id, agents,
                figures.m_soc_lb, figures.m_soc, json_String(plan).c_str());
        return sRESULT_SUCCESS;
    }
    const std::vector<std::string> header(TRACKER_COLUMNS, TRACKER_COLUMNS + 7);
    // The plan of two or more agents contains line ends, so csv_Line quotes it, and csv_Records
    // keeps it in one record when reading.
    const std::vector<std::string> record = {names.m_map_name,
                                             names.m_scen_type,
                                             std::to_string(names.m_type_id),
                                             std::to_string(agents),
                                             std::to_string(figures.m_soc_lb),
                                             std::to_string(figures.m_soc),
                                             plan};
    fprintf(output, "%s\n%s\n", csv_Line(header).c_str(), csv_Line(record).c_str());
    return sRESULT_SUCCESS;
}

int read_TrackerRecord(const std::string &path, const sGridInstance &instance, sTimeline &timeline, std::string *error)
{
    int code = check_GridInstance(instance, error);
    if (code < 0)
        return code;
    std::string text;
    if ((code = read_RecordFile(path, text, error)) < 0)
        return code;
    const std::string file = "tracker record " + quote_Path(path);
    std::vector<int> first_lines;
    const std::vector<std::string> records = csv_Records(text, first_lines);
    // Two records are the header and the one solution; blank lines are already gone.
    if (records.size() != 2)
        return io_Fail(error, sIO_FORMAT_ERROR,
                       file + ": " + std::to_string(records.empty() ? 0 : records.size() - 1)
                           + " records after the header where one was expected");
    std::vector<std::vector<std::string>> fields(2);
    for (size_t k = 0; k < 2; ++k)
        if (!parse_CsvLine(records[k], fields[k]))
            return io_Fail(error, sIO_FORMAT_ERROR,
                           file + ", line " + std::to_string(first_lines[k]) + ": a quoted field is not closed");
    const std::vector<std::string> &header = fields[0], &record = fields[1];
    // Equal widths make a column index found in the header valid for the record as well.
    if (record.size() != header.size())
        return io_Fail(error, sIO_FORMAT_ERROR,
                       file + ", line " + std::to_string(first_lines[1]) + ": " + std::to_string(record.size())
                           + " fields where the header has " + std::to_string(header.size()));
    // The plan column is required; a file without an agents column is accepted and skips the
    // comparison with the instance.
    const int plan_column = column_Of(header, "solution_plan"), agents_column = column_Of(header, "agents");
    if (plan_column < 0)
        return io_Fail(error, sIO_FORMAT_ERROR, file + ": the header has no solution_plan column");
    const int robots = instance.m_instance.m_initial_arrangement.get_RobotCount();
    if (agents_column >= 0)
    {
        const std::string &agents = record[size_t(agents_column)];
        // The digit limit keeps atoi within the range of int.
        if (agents.empty() || agents.size() > 9 || agents.find_first_not_of("0123456789") != std::string::npos)
            return io_Fail(error, sIO_FORMAT_ERROR, file + ": agents needs a number, not " + quote_Path(agents));
        if (atoi(agents.c_str()) != robots)
            return io_Fail(error, sIO_CONTENT_ERROR,
                           file + ": the record has " + agents + " agents, the instance " + std::to_string(robots)
                               + " robots");
    }
    const std::string &plan = record[size_t(plan_column)];
    // One line per agent, an agent that never moves an empty one; a line end after the last
    // agent is taken as the end of the field.
    std::vector<std::string> lines(1);
    for (char c : plan)
        if (c == '\n')
            lines.push_back(std::string());
        else if (c != '\r')
            lines.back() += c;
    // With three robots, the lines "r", "", "u" and a final line end split into four entries, and
    // the empty fourth is dropped. "r" followed by two line ends splits into exactly three, and
    // its empty entries stay, as they belong to agents that do not move.
    if (int(lines.size()) == robots + 1 && lines.back().empty())
        lines.pop_back();
    return timeline_Of_Moves(instance, lines, file + ", solution_plan", timeline, error);
}

} // namespace sVarno
