// Exact texts of the analysis tests: what a writer prints, a file, lines under a prefix (all
// from tests/support/).
#ifndef TESTS_VARNO_CORE_ANALYSIS_CAPTURE_H
#define TESTS_VARNO_CORE_ANALYSIS_CAPTURE_H

#include "tests/support/capture.h"
#include "tests/support/files.h"
#include "tests/support/text.h"

#include <string>

using sTestSupport::capture_Stream;
using sTestSupport::prefix_Lines;
using sTestSupport::read_File;

#endif
