#pragma once

#include <cstdint>

#include "text/json_text.h"

namespace rr {

// Converts an argument to a whole number: an integer as it is, a fraction cut toward zero, true
// and false as 1 and 0, and a text that is, once Unicode White_Space is trimmed at both ends, an
// optional sign and one or more decimal digits of any script (general category Nd, so Persian and
// Arabic-Indic digits count and mix with ASCII). Anything else, or a value outside the signed
// 64-bit range, throws std::invalid_argument with a readable message.
int64_t to_whole_number(const json& value);

}  // namespace rr
