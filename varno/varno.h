/*
 * Umbrella header: every public class, function and constant of the varno library.
 */
#ifndef VARNO_VARNO_H
#define VARNO_VARNO_H

#include "varno/core/types.h"
#include "varno/core/statistics.h"
#include "varno/core/gecode_test.h"

#endif
