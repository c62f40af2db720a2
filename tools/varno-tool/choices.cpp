/*
 * Pairs each compression method's command-line name with its library enumerator; the table's order
 * is the order names_Of lists the names in.
 */
#include "tools/varno-tool/commands.h"

namespace varno_tool
{

const Choice<CompressMethod> METHODS[7] = {
    {"shorten", CompressMethod::SHORTEN},   {"prime-shorten", CompressMethod::PRIME_SHORTEN},
    {"optimize", CompressMethod::OPTIMIZE}, {"prime-optimize", CompressMethod::PRIME_OPTIMIZE},
    {"compress", CompressMethod::COMPRESS}, {"deflate", CompressMethod::DEFLATE},
    {"improve", CompressMethod::IMPROVE}};

} // namespace varno_tool
