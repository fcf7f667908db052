#pragma once

#include <string>

namespace rr {

// Writes the message and a line feed to standard output, shows it in an error box (caption
// "خطا"), and ends the process normally with status 1.
[[noreturn]] void fatal_error(const std::string& message);

// Returns at once; 0.3 s later the process ends immediately with status 0, running no clean-up.
void force_exit_process();

}  // namespace rr
