/*
 * Shared by every part of the library: the indentation unit of the writers, the scalar
 * conversions, the two clocks and the table of result codes.
 *
 *   sVARNO_INDENT                      four spaces, one level of indentation
 *   sInt_8 … sUInt_64, sBool           _to_Screen / _to_String / _from_String
 *   sGet_WC_Seconds, sGet_CPU_Seconds  wall clock (monotonic: for differences only) and
 *                                      process (+ children) CPU time
 *   sClose_Written(file)               flushes and closes a written file; false when any
 *                                      write, the flush or the close failed (a full disk)
 *   result codes                       0 success, negative by thousands group
 */
#ifndef VARNO_CORE_TYPES_H
#define VARNO_CORE_TYPES_H

#include <cstdio>
#include <string>

namespace sVarno
{

extern const std::string sVARNO_INDENT;

/*----------------------------------------------------------------------------*/
// Result codes. The thousands digit names the group: 1 graph, 2 arrangement, 3 solution,
// 4 multirobot instance, 5 hierarchical instance, 6 compressor, 7 search solvers, 8 files of
// varno/io. 0 is success.

const int sRESULT_SUCCESS = 0;

const int sGRAPH_OPEN_ERROR = -1001;
// An edge line names a vertex that is not below the vertex count.
const int sGRAPH_EDGE_VERTEX_ERROR = -1002;
// A write to the file failed (a full disk, a closed pipe); what it holds is incomplete.
const int sGRAPH_WRITE_ERROR = -1003;
// Distance rows beyond the byte limit of their service (a table that would not fit in memory).
const int sGRAPH_DISTANCE_SIZE_LIMIT = -1004;
// A fill of distance rows abandoned by its stop check (a deadline).
const int sGRAPH_DISTANCE_STOPPED = -1005;

const int sARRANGEMENT_OPEN_ERROR = -2001;
const int sARRANGEMENT_SEEK_ERROR = -2002;
// The column to read is none of 0, 1 and 2.
const int sARRANGEMENT_COLUMN_ERROR = -2003;
// A robot number above the robots counted in the first pass, or a robot listed twice.
const int sARRANGEMENT_ROBOT_ERROR = -2004;
// A vertex line whose number is outside 0 … lines - 1, or a robot on a vertex that an earlier
// line already put a robot on.
const int sARRANGEMENT_VERTEX_ERROR = -2005;
const int sARRANGEMENT_WRITE_ERROR = -2006;

const int sSOLUTION_OPEN_ERROR = -3001;
// A move line that does not scan, or whose robot or step is negative, or whose step is above
// sSOLUTION_MAX_STEP.
const int sSOLUTION_MOVE_ERROR = -3002;
const int sSOLUTION_WRITE_ERROR = -3003;
// The highest step a solution reader accepts: it bounds the steps one line can create.
const int sSOLUTION_MAX_STEP = 16777215;

const int sINSTANCE_OPEN_ERROR = -4001;
const int sINSTANCE_PDDL_OPEN_ERROR = -4002;
const int sINSTANCE_CNF_OPEN_ERROR = -4003;
// A CNF file writer was handed a context that is not ready (fewer than one layer, or no variable
// store); nothing is created, since an empty file would read as a satisfiable formula.
const int sINSTANCE_CNF_LAYER_ERROR = -4004;
// Plan figures were asked for an instance where some robot's goal cannot be reached from its
// start (no lower bound exists) or a robot is not placed.
const int sINSTANCE_FIGURES_ERROR = -4005;
// A write to a dump, PDDL or CNF file failed; what it holds is incomplete.
const int sINSTANCE_WRITE_ERROR = -4006;

const int sHIERARCHICAL_PDDL_OPEN_ERROR = -5002;
const int sHIERARCHICAL_CNF_OPEN_ERROR = -5003;
const int sHIERARCHICAL_WRITE_ERROR = -5004;

const int sCOMPRESSOR_SAT_SOLVER_ERROR = -6001;
const int sCOMPRESSOR_OPEN_ERROR = -6002;
const int sCOMPRESSOR_PTHREAD_ATTR_ERROR = -6003;
const int sCOMPRESSOR_PTHREAD_CREATE_ERROR = -6004;
const int sCOMPRESSOR_PTHREAD_JOIN_ERROR = -6005;
const int sCOMPRESSOR_UNLINK_ERROR = -6006;
// The compressor was configured with a value that is none of the six encodings.
const int sCOMPRESSOR_ENCODING_ERROR = -6007;
// A threaded pass was asked for with fewer than one thread or a makespan cap below one (the
// fixed split divides by the cap); it returns before entering any phase.
const int sCOMPRESSOR_CONFIGURATION_ERROR = -6008;
// A CNF query file was opened but could not be written completely (a full disk or TMPDIR); the
// partial file is removed and no solver runs on it.
const int sCOMPRESSOR_CNF_WRITE_ERROR = -6009;
// The SAT solver path is empty or holds a character a shell would interpret.
const int sCOMPRESSOR_SOLVER_PATH_ERROR = -6010;
// The in-process SAT solver could not be set up or fed (an unknown encoding family, a formula
// that cannot be built).
const int sCOMPRESSOR_BACKEND_ERROR = -6011;
// A worker thread of a pass ran out of memory; the pass stops as after any worker's error.
const int sCOMPRESSOR_MEMORY_ERROR = -6012;
// A query's formula would be larger than the configured limit, so it was not written.
const int sCOMPRESSOR_CNF_SIZE_LIMIT = -6030;
// No child process could be made (fork failed: the process limit, or no memory).
const int sCOMPRESSOR_CHILD_ERROR = -6040;
// The private working directory of the program back end could not be made.
const int sCOMPRESSOR_WORKDIR_ERROR = -6041;
// The solver program's answer could not be read (neither SAT, UNSAT nor INDET): its
// convention is not the one it was called by; asking it again would not help.
const int sCOMPRESSOR_ANSWER_ERROR = -6042;
// The SAT solver program is not an executable regular file (or not on PATH).
const int sCOMPRESSOR_SOLVER_NOT_FOUND = -6043;
// A SAT back end name that is neither "program" nor "cadical".
const int sCOMPRESSOR_BACKEND_NAME_ERROR = -6044;
// A plan handed to the improvement pass does not replay on its graph from its start.
const int sCOMPRESSOR_PLAN_ERROR = -6031;
// The movement rule asked for is one the chosen encoding does not keep (only the compact
// encoding keeps the standard rule).
const int sCOMPRESSOR_RULE_ERROR = -6045;

// Why a search solver ended without a plan (sMultirobotSolver::get_Result).
// No plan exists: a goal lies outside the component of its robot's start, or the reachable
// arrangements of a component do not include the goal.
const int sSEARCH_NO_PLAN_EXISTS = -7001;
// The wall-clock deadline (or a stop request) came before a plan was found.
const int sSEARCH_TIME_LIMIT = -7002;
// The cap on stored search states was reached before a plan was found.
const int sSEARCH_STATE_LIMIT = -7003;
// An incomplete solver gave up: a plan may exist, but this solver did not find one.
const int sSEARCH_NOT_FOUND = -7004;
// The instance is not sound: the arrangements do not place the same robots on distinct
// vertices of the graph.
const int sSEARCH_INSTANCE_ERROR = -7005;
// The solver catalog knows no solver of that name.
const int sSEARCH_SOLVER_NAME_ERROR = -7006;
// A catalog option is out of range for the named solver (an unknown heuristic, a window or
// window limit below 1, a time limit that is not a number).
const int sSEARCH_OPTION_ERROR = -7007;
// A plan handed to the parallelising routine breaks the movement rule from its initial
// arrangement.
const int sSEARCH_PLAN_ERROR = -7008;
// The solver asked for has no form under the movement rule asked for.
const int sSEARCH_RULE_ERROR = -7009;
// A plan handed to the serializer has a step whose following moves close a cycle (a rotation,
// a swap included): no order of sub-steps keeps every entered vertex empty.
const int sSEARCH_ROTATION = -7020;
// A plan handed to the serializer breaks the rule even with following allowed: a robot not
// where its move starts, not an edge, a robot moving twice in a step, two robots entering one
// vertex, or a robot entering a vertex whose occupant stays.
const int sSEARCH_FOLLOWING_ERROR = -7021;
// Guide paths (guide_paths.h) stopped at their deadline before every robot had one.
const int sSEARCH_GUIDE_STOPPED = -7040;
// Guide paths would need more memory than their byte bound.
const int sSEARCH_GUIDE_SIZE_LIMIT = -7041;

// The files of varno/io; each reader and writer also gives its one-line message.
// A file cannot be opened or read.
const int sIO_OPEN_ERROR = -8001;
// A line or field is not in the format; nothing is handed back.
const int sIO_FORMAT_ERROR = -8002;
// The file asks for more than the reader's bound (grid cells, robot positions, line length, a
// solution's empty steps) or a written plan would exceed the export bound.
const int sIO_SIZE_ERROR = -8003;
// What the file holds does not fit what it goes with: a scenario and its map, a plan and its
// instance, a plan that breaks the movement rule, a goal that cannot be reached.
const int sIO_CONTENT_ERROR = -8004;
// An output cannot be created or completely written; an existing file is left unchanged.
const int sIO_WRITE_ERROR = -8005;
// An argument is out of range: a selection of agents, an output that names an input, a path
// holding a NUL byte.
const int sIO_ARGUMENT_ERROR = -8006;

/*----------------------------------------------------------------------------*/
// Conversions. to_Screen prints without a newline; from_String parses as the C library does
// (leading blanks, optional sign, stops at the first non-digit, no digits give 0) and narrows.

void sInt_8_to_Screen(char value);
std::string sInt_8_to_String(char value);
char sInt_8_from_String(const std::string &text);

void sUInt_8_to_Screen(unsigned char value);
std::string sUInt_8_to_String(unsigned char value);
unsigned char sUInt_8_from_String(const std::string &text);

void sInt_16_to_Screen(short value);
std::string sInt_16_to_String(short value);
short sInt_16_from_String(const std::string &text);

void sUInt_16_to_Screen(unsigned short value);
std::string sUInt_16_to_String(unsigned short value);
unsigned short sUInt_16_from_String(const std::string &text);

void sInt_32_to_Screen(int value);
std::string sInt_32_to_String(int value);
int sInt_32_from_String(const std::string &text);

void sUInt_32_to_Screen(unsigned int value);
std::string sUInt_32_to_String(unsigned int value);
unsigned int sUInt_32_from_String(const std::string &text);

void sInt_64_to_Screen(long long value);
std::string sInt_64_to_String(long long value);
long long sInt_64_from_String(const std::string &text);

void sUInt_64_to_Screen(unsigned long long value);
std::string sUInt_64_to_String(unsigned long long value);
unsigned long long sUInt_64_from_String(const std::string &text);

// "True" / "False"; only "True", "true" and "TRUE" parse as true.
void sBool_to_Screen(bool value);
std::string sBool_to_String(bool value);
bool sBool_from_String(const std::string &text);

/*----------------------------------------------------------------------------*/
// Clocks. A failed system call gives 1.0 (sPhaseStatistics::SECONDS_UNDEFINED).

double sGet_WC_Seconds(void);
double sGet_CPU_Seconds(void);

// Closes the file in every case.
bool sClose_Written(FILE *output);

} // namespace sVarno

#endif
