/*
 * The record the public MAPF results tracker keeps of one solution of a grid instance: the
 * map and scenario it solves, the agents, the bound and the cost, and the move strings of
 * varno/io/plan_formats.h, one per agent, joined by line ends inside one field.
 *
 *   map_name, scen_type, type_id, agents, lower_cost, solution_cost, solution_plan
 *
 *   map_name        the map file's base name without ".map"
 *   scen_type       the scenario name between the map name and its number ("random",
 *                   "even"; "gen" for the scenarios varno's generator writes)
 *   type_id         the scenario's number
 *   lower_cost      the sum of the agents' shortest start-to-goal distances
 *   solution_cost   the sum of costs
 *
 *   tracker_Names / write_TrackerRecord / read_TrackerRecord
 */
#ifndef VARNO_IO_TRACKER_RECORD_H
#define VARNO_IO_TRACKER_RECORD_H

#include "varno/io/plan_formats.h"

#include <cstdio>
#include <string>

namespace sVarno
{

// map_name, scen_type and type_id.
struct sTrackerNames
{
    std::string m_map_name;
    std::string m_scen_type;
    long long m_type_id = 0;
};

// From the file names (directories ignored); sIO_ARGUMENT_ERROR for a scenario name without a
// type and a number ("…-random-1.scen").
int tracker_Names(const std::string &map_file, const std::string &scen_file, sTrackerNames &names, std::string *error);
// A CSV header line and the record (RFC 4180 quoting), or with json one JSON object; the
// solution must be a plan of the instance under the rule.
int write_TrackerRecord(FILE *output, const sGridInstance &instance, const sMultirobotSolution &solution,
                        const sTrackerNames &names, bool json, sMoveRule rule, std::string *error);
// The plan of a CSV file of one record back to a timeline; columns are found by name (others
// ignored), and an agents column must match the instance.
int read_TrackerRecord(const std::string &path, const sGridInstance &instance, sTimeline &timeline, std::string *error);

} // namespace sVarno

#endif
