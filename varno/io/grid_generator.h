/*
 * Random grid instances: obstacles scattered over a W x H grid, then starts and goals drawn
 * from the largest connected region of free cells, all starts distinct and all goals
 * distinct. The draws use only the raw output of std::mt19937, so a seed gives the same
 * instance with every standard library.
 *
 *   generate_Grid(width, height, obstacle_percent, robots, seed, instance, error)
 *       sIO_ARGUMENT_ERROR for a size, percentage or robot count that gives no such instance
 */
#ifndef VARNO_IO_GRID_GENERATOR_H
#define VARNO_IO_GRID_GENERATOR_H

#include "varno/io/instance_file.h"

#include <cstdint>
#include <string>

namespace sVarno
{

int generate_Grid(int width, int height, double obstacle_percent, int robots, uint32_t seed, sGridInstance &instance,
                  std::string *error);

} // namespace sVarno

#endif
